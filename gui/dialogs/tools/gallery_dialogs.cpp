/*
 * Builds the dialog that goes with a short name and hands it to the caller, who owns it and must
 * show it. The setting sheets and the wizard open on the requested page; the other dialogs ignore
 * the page number. An unknown name gives a null pointer, which the caller must test.
 */
#include "gallery_dialogs.h"

#include "event_view.h"
#include "handset_setting_sheet.h"
#include "native_device_dialogs.h"
#include "phone_event_dialog.h"
#include "push_history_views.h"
#include "java_setting_sheet.h"
#include "option_setting_sheet.h"
#include "project_wizard.h"
#include "status_setting_sheet.h"

namespace {

// Works for a sheet type with a caption and parent constructor and SetActivePage. The null parent
// leaves the returned pointer as the only owner.
template <typename Sheet>
std::unique_ptr<QWidget> SheetAt(unsigned caption, int page) {
  auto sheet = std::make_unique<Sheet>(caption, nullptr);
  sheet->SetActivePage(page);
  return sheet;
}

}  // namespace

std::unique_ptr<QWidget> MakeGalleryDialog(const std::string& name, int page) {
  if (name == "handset") return SheetAt<CHandsetSettingSheet>(32012, page);
  if (name == "java") return SheetAt<CJavaSettingSheet>(32011, page);
  if (name == "option") return SheetAt<COptionSettingSheet>(32013, page);
  if (name == "status") return SheetAt<CStatusSettingSheet>(32010, page);
  if (name == "wizard") {
    auto wizard = std::make_unique<CProjectWizard>(nullptr);
    wizard->Init();
    wizard->SetWizardMode();
    wizard->SetActivePage(page);
    return wizard;
  }
  if (name == "about") return std::make_unique<CAboutDialog>(nullptr);
  if (name == "event") return std::make_unique<CEventView>();
  if (name == "push") return std::make_unique<CPush_Notify>();
  if (name == "history") return std::make_unique<CHistoryLaunchS>();
  if (name == "phone") {
    auto dialog = std::make_unique<CPhoneEventDialog>(nullptr);
    // The dialog gets a pointer into the current project, so SetCurrentProject must have been
    // called before and the project must outlive the dialog.
    dialog->SetEventRecord(&GetCurrentProject()->m_status.m_event);
    return dialog;
  }
  if (name == "barcode") return std::make_unique<CBarcodeDlg>(nullptr);
  if (name == "camera") return std::make_unique<CCameraDlg>(nullptr);
  if (name == "security") return std::make_unique<CSecurityDlg>(nullptr);
  if (name == "fep") {
    auto dialog = std::make_unique<CFepDlg>(nullptr);
    dialog->m_style = 6;
    dialog->m_mode = 4;
    dialog->m_maxLength = 20;
    dialog->m_descriptionMask = 7;
    return dialog;
  }
  return nullptr;
}
