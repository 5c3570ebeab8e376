#include "gallery_dialogs.h"

#include "handset_setting_sheet.h"
#include "java_setting_sheet.h"
#include "option_setting_sheet.h"
#include "project_wizard.h"
#include "status_setting_sheet.h"

namespace {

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
  return nullptr;
}
