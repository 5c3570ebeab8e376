/*
 * Answers the platform layer's requests by looking up the project, the application or the VM
 * interface anew on each call. Nothing is kept between calls, so each may be absent: the answer is
 * then an empty folder, false, a null frame or no action, and closing a thread handle falls back
 * to the base class.
 */
#include "gui_services.h"

#include "console_view.h"
#include "emulator_app.h"
#include "file_functions.h"
#include "project_data.h"
#include "win_vm_interface.h"

std::string CQtGuiServices::programFolder() {
  // Repeated slashes at the end are cut to one, so "/opt/app//" becomes "/opt/app/".
  std::string folder = GetProgramFilePath("");
  while (folder.size() > 1 && folder.back() == '/' && folder[folder.size() - 2] == '/') folder.pop_back();
  return folder;
}

// Read on platform threads; the project changes only while the handset is off.
std::string CQtGuiServices::projectAppFolder() {
  CProjectData* project = GetCurrentProject();
  return project ? project->GetPath(kPathInstalledApplications) + "/" : std::string();
}

void CQtGuiServices::consoleAppend(const char* text, std::size_t length) {
  if (CEmulatorApp* app = GetEmulatorApp())
    if (CConsoleView* view = app->GetConsoleView()) view->AppendText(text, length);
}

bool CQtGuiServices::getTime(std::uint32_t* high, std::uint32_t* low) {
  CWinVMInterface* vm = GetVMInterface();
  // With the handset off there is no time to give, and the caller's two values are left untouched.
  if (!vm || !vm->IsPowerOn()) return false;
  std::uint32_t wraps = 0, milliseconds = 0;
  vm->GetTime(&wraps, &milliseconds);
  *high = wraps;
  *low = milliseconds;
  return true;
}

void CQtGuiServices::closeHandleInThread(pthread_t thread) {
  if (CWinVMInterface* vm = GetVMInterface()) vm->CloseHandleInThread(thread);
  else PsaiGuiServices::closeHandleInThread(thread);
}

const LcdFrameDescriptor* CQtGuiServices::screenFrame(std::int32_t screen) {
  CWinVMInterface* vm = GetVMInterface();
  return vm ? vm->GetScreenFrame(screen) : nullptr;
}

void CQtGuiServices::repaintScreen(std::int32_t screen) {
  if (CWinVMInterface* vm = GetVMInterface()) vm->RepaintScreen(0, screen);
}
