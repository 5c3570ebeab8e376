#include "app_test_support.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>

#include "file_functions.h"
#include "main_frame.h"
#include "project_data.h"
#include "project_paths.h"
#include "startup_config.h"
#include "win_vm_interface.h"

void WindowTest::SetUpTestSuite() {
  static int argc = 1;
  static char name[] = "app_window_test";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
  InitGuiThread();
}

void WindowTest::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  SetProgramFolder(Folder());
  setenv("XDG_CONFIG_HOME", (Folder() + "/config").c_str(), 1);
  setenv("QUOR_PROJECT_ROOT", (Folder() + "/projects").c_str(), 1);
  unsetenv("QUOR_RES_ROOT");
  ReadRootEnvironment();
  SetMessageBoxResponder([this](const MessageBoxCall& call) {
    boxes_.push_back(call);
    return answer_;
  });
  SetFileDialogResponder([this](const FileDialogCall&, std::string* chosen) {
    if (chosenFile_.empty()) return false;
    *chosen = chosenFile_;
    return true;
  });
}

void WindowTest::TearDown() {
  if (app_) {
    CWinVMInterface* vm = GetVMInterface();
    if (vm && vm->IsPowerOn()) {
      PressF6();
      WaitPower(false);
    }
    if (!exited_) {
      answer_ = IDNO;
      if (app_->GetMainFrame()) app_->GetMainFrame()->close();
      app_->ExitInstance();
    }
    app_.reset();
  }
  SetMessageBoxResponder({});
  SetFileDialogResponder({});
  SetProgramFolder("");
}

std::string WindowTest::WriteProject(const std::string& name) {
  CProjectData project(name);
  for (int i = 0; i < kChildWindowCount; ++i) {
    const CChildWindowDef& def = project.GetWindowDef(i);
    project.GetWindowDef(i).SetPlacement(def.GetX(), def.GetY(), def.GetWidth(), def.GetHeight(), true);
  }
  EXPECT_TRUE(SaveProjectFile(project));
  return ResolveProjectPath(project.GetProjectFilePath());
}

void WindowTest::WriteStartupConfig(int startMode, const std::string& lastProject) {
  CCJCLConfig config;
  config.SetStartMode(startMode);
  config.SetLastProject(lastProject.c_str());
  ASSERT_TRUE(SaveStartupConfig(config));
}

bool WindowTest::Start(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "quor_emulator");
  app_ = std::make_unique<CEmulatorApp>();
  bool started = app_->InitInstance(arguments);
  if (started) {
    QApplication::setActiveWindow(app_->GetMainFrame());
    QCoreApplication::processEvents();
  }
  return started;
}

void WindowTest::PressF6() {
  QWidget* frame = app_->GetMainFrame();
  QApplication::setActiveWindow(frame);
  QTest::keyClick(frame, Qt::Key_F6);
}

// On means the stand-in platform has also installed its key handler, which it does
// before drawing its test picture.
bool WindowTest::WaitPower(bool on) {
  return GuiWait([on] {
    CWinVMInterface* vm = GetVMInterface();
    if (!vm || vm->IsPowerOn() != on) return false;
    if (!on) return VirtualPlatformThread::RunningCount() == 0;  // its power-off broadcast is done
    const LcdFrameDescriptor* frame = vm->GetScreenFrame(0);
    return frame && *reinterpret_cast<const std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels)) == 0x7FFF;
  }, 15000);
}
