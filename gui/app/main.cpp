// quor_emulator: the emulator window.
//   quor_emulator [project.cjp] [-direct] [-shutdown]
// The handset runs the platform main of ams/appbase; the emulator's dialogs
// (gui/dialogs) are installed before the application object starts.
#include <QApplication>

#include <csignal>
#include <string>
#include <vector>

#include "ams/appbase/platform_main.h"
#include "ams/rms/rk_file.h"
#include "ams_gui_services.h"
#include "display_check.h"
#include "emulator_app.h"
#include "program_folder_lock.h"
#include "gui/dialogs/settings_commands.h"
#include "settings/project_data.h"
#include "vm/platform/VirtualPlatformThread.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed peer must not end the emulator
  // A file-size limit is a full disk for the file it stops: the write fails (EFBIG) to its
  // store, which reports it, and the emulator goes on.
  std::signal(SIGXFSZ, SIG_IGN);
  SetVirtualPlatformMain(&NAppPlatformMain);
  InstallAmsGuiServices();
  // The record-store quota is the open project's handset setting, read at each power-on.
  RkFileSetRecordStoreLimitSource([] {
    CProjectData* project = GetCurrentProject();
    return project ? project->m_handset.m_javaVm.m_recordStoreLimitKb : kRkFileDefaultLimitKb;
  });
  HoldStartupMessagesUntilDisplayOpens();
  QApplication application(argc, argv);
  ReleaseStartupMessages();
  std::vector<std::string> args(argv, argv + argc);
  InstallEmulatorDialogs();
  if (!HoldProgramFolder()) return 1;
  CEmulatorApp app;
  if (!app.InitInstance(args)) return 1;
  int code = application.exec();
  return app.ExitInstance(code);
}
