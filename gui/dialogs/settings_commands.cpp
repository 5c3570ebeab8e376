/*
 * Connects the main frame's commands to the settings sheets and carries the results into the open
 * project. InstallEmulatorDialogs registers the command handlers; the four settings handlers go
 * through RunSheet, which runs a modal sheet and calls the matching Apply function only after OK.
 * Each Apply function copies the edited record into the project and marks it modified. Changed
 * display sizes also reset the main LCD, and battery and signal are passed on to the device
 * services.
 */
#include "settings_commands.h"

#include "dialog_strings.h"
#include "emulator_app.h"
#include "handset_setting_sheet.h"
#include "java_setting_sheet.h"
#include "main_frame.h"
#include "option_setting_sheet.h"
#include "native_device_records.h"
#include "project_wizard.h"
#include "push_history_views.h"
#include "voice_recognition.h"
#include "status_setting_sheet.h"
#include "ui_responders.h"

namespace {

bool SameDisplay(const MainDisplay& a, const MainDisplay& b) {
  return a.m_width == b.m_width && a.m_height == b.m_height && a.m_fullScreenHeight == b.m_fullScreenHeight &&
         a.m_extraHeight == b.m_extraHeight;
}

QWidget* MainWindow() {
  CEmulatorApp* app = GetEmulatorApp();
  return app ? app->GetMainFrame() : nullptr;
}

// Runs a sheet on the open project and applies it after OK.
template <typename Sheet, typename Apply>
void RunSheet(unsigned captionId, Apply apply) {
  CProjectData* project = GetCurrentProject();
  if (!project) return;
  Sheet sheet(captionId, MainWindow());
  if (sheet.DoModal() != IDOK) return;
  // The modal sheet runs an event loop in which the open project can change or close, so the
  // pointer is fetched again.
  if ((project = GetCurrentProject())) apply(sheet, *project);
}

}  // namespace

SettingsDeviceServices& GetSettingsDeviceServices() {
  // Handed out by reference, so replacing a member here changes what later commands call.
  static SettingsDeviceServices services;
  return services;
}

void ApplyHandsetSettingSheet(CHandsetSettingSheet& sheet, CProjectData& project) {
  const CHandsetSetting& edited = sheet.GetEditedHandsetSetting();
  // Compared before Copy overwrites the old sizes; the LCD is reset only once the project holds
  // the new ones.
  bool displaysChanged = !SameDisplay(edited.m_mainDisplay, project.m_handset.m_mainDisplay) ||
                         !SameDisplay(edited.m_landscapeDisplay, project.m_handset.m_landscapeDisplay);
  project.OnTvKindsChanged(edited.m_ext.m_tvKinds);
  // The message appears only when the generation changes while an engine is loaded; the new
  // setting is stored either way.
  if (edited.m_ext.m_3dEngineGeneration != project.m_handset.m_ext.m_3dEngineGeneration &&
      GetSettingsDeviceServices().loaded3dGeneration() != 0)
    AfxMessageBox(DialogString(32224));
  project.m_handset.Copy(edited);
  project.SetResourceFolder(sheet.GetResourceFolderText());
  if (displaysChanged) {
    if (CEmulatorApp* app = GetEmulatorApp()) app->ResetMainLcdSize();
  }
  project.SetModified(true);
}

void ApplyJavaSettingSheet(CJavaSettingSheet& sheet, CProjectData& project) {
  project.m_java.Copy(sheet.GetEditedJavaSetting());
  project.SetModified(true);
}

void ApplyOptionSettingSheet(COptionSettingSheet& sheet, CProjectData& project) {
  project.m_option.Copy(sheet.GetEditedOptionSetting());
  project.SetModified(true);
}

void ApplyStatusSettingSheet(CStatusSettingSheet& sheet, CProjectData& project) {
  project.m_status.Copy(sheet.GetEditedStatusSetting());
  project.SetModified(true);
  // Read after the copy, so the device gets the new values.
  GetSettingsDeviceServices().setBatteryAndSignal(project.m_status.m_handset.m_battery, project.m_status.m_handset.m_signal);
}

void InstallEmulatorDialogs() {
  InstallNativeDeviceHandlers();
  InstallEmulatorViews();
  VoiceRecogReset();
  CEmulatorApp::SetNewProjectWizard(RunNewProjectWizard);
  CEmulatorApp::SetSaveAsDialog(RunSaveProjectDialog);
  CEmulatorApp::SetCommandHandler(57664, [] {
    CAboutDialog about(MainWindow());
    about.DoModal();
  });
  CEmulatorApp::SetCommandHandler(48300, [] { RunSheet<CStatusSettingSheet>(32010, ApplyStatusSettingSheet); });
  CEmulatorApp::SetCommandHandler(48301, [] { RunSheet<CJavaSettingSheet>(32011, ApplyJavaSettingSheet); });
  CEmulatorApp::SetCommandHandler(48302, [] { RunSheet<CHandsetSettingSheet>(32012, ApplyHandsetSettingSheet); });
  CEmulatorApp::SetCommandHandler(48303, [] { RunSheet<COptionSettingSheet>(32013, ApplyOptionSettingSheet); });
}
