// A scratch program folder, config folder and projects root for driving the whole
// emulator window, with message boxes and file dialogs answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <QEvent>
#include <QTemporaryDir>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "emulator_app.h"
#include "gui_thread.h"
#include "settings/handset_setting.h"
#include "ui_responders.h"

class CProjectData;

// The handset side of the window tests, installed as the platform main: it records the
// keys and pointer messages that reach it, paints colour bars (white first) once its
// handlers are in, and ends on the release of the power key.
std::int32_t RecordingPlatformMain(std::int32_t argc, char** argv);
std::vector<std::pair<int, int>> RecordedKeys();
std::vector<std::pair<int, int>> RecordedPointerMessages();
void ClearRecorded();

// Records the WM_VM_NOTIFY codes that reach it.
class NotifyRecorder : public CMessageTarget {
 public:
  std::vector<WPARAM> codes;
  LRESULT HandleMessage(std::uint32_t message, WPARAM wParam, LPARAM) override {
    if (message == WM_VM_NOTIFY) codes.push_back(wParam);
    return 0;
  }
};

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The screen of the projects written here: the layout the handset side takes without
  // the GUI's services (a 240 x 320 application area), with the soft-key bar below it,
  // so that the window shows all the handset draws, whichever side lays it out.
  static constexpr int kApplicationHeight = 320, kSoftKeyBarHeight = 30;
  static constexpr int kScreenHeight = kApplicationHeight + kSoftKeyBarHeight;

  // Writes projects/<name>/<name>.cjp with every window shown; returns its path. The
  // handset has the option packs given switched on besides a new project's own: the
  // classes of the packs that are off are hidden from applications.
  std::string WriteProject(const std::string& name, std::initializer_list<OptionPack::Flag> packs = {});
  // The same, with the option that gives installs the untrusted domain without asking.
  std::string WriteUntrustedInstallProject(const std::string& name, std::initializer_list<OptionPack::Flag> packs = {});
  // The same, with the install-domain choice of the option sheet (0 asks).
  std::string WriteInstallDomainProject(const std::string& name, int choice,
                                        std::initializer_list<OptionPack::Flag> packs = {});
  void WriteStartupConfig(int startMode, const std::string& lastProject);
  bool Start(std::vector<std::string> arguments);
  // The bundled hello application in the scratch program folder's "apps", where the
  // platform's -direct start looks for it.
  void CopyDefaultApplication();
  // The bundled application once its screen is up: Exit, its left soft key, ends it with
  // "Goodbye." on the console; false when either never comes.
  bool ExitDefaultApplication();
  // A key as the keyboard gives it to the main window: its shortcuts see a press first,
  // otherwise the focused child window gets it; a release always goes to the focus.
  void SendKey(QEvent::Type type, Qt::Key key, bool autoRepeat = false);
  // Presses and releases F6 (the power-key accelerator).
  void PressF6();
  bool WaitPower(bool on);
  std::string Folder() const { return folder_.path().toStdString(); }
  // The emulator's console view, and a wait of up to a minute for a text to appear there.
  QString Console();
  bool WaitForConsole(const QString& text);
  // A handset key pressed and released, as the keypad window posts it to the VM.
  void Key(int platformKey);
  // A menu command of the main window, chosen once the menu offers it (within 20 s).
  bool ChooseCommand(unsigned command);
  // The LCD frame's RGB555 pixel; a wait of up to 20 s for a colour there; the count of
  // pixels of a colour in the rectangle from (x1, y1) up to (x2, y2), exclusive.
  std::uint16_t Pixel(int x, int y);
  bool WaitPixel(int x, int y, std::uint16_t colour);
  int Ink(int x1, int y1, int x2, int y2, std::uint16_t colour);
  // How many pixels of the LCD frame's top left width x height differ from expected (its
  // RGB555 words, top row first) once it shows them all, or after a wait of 20 s.
  int PixelsDifferingFrom(const std::vector<std::uint16_t>& expected, int width, int height);
  // The LCD window's picture, saved under QUOR_LCD_SCREENSHOT_DIR when that is set.
  void Screenshot(const char* name);
  // The power key twice: to standby (a white screen), then off.
  void PowerOff();
  // Powers the handset off from whatever state a test left it in (the tear-down's way:
  // an emulator destroyed while on would leave its platform thread and services to the
  // next window test of the process).
  void EndTheHandsetRun();

  QTemporaryDir folder_;
  std::unique_ptr<CEmulatorApp> app_;
  std::vector<MessageBoxCall> boxes_;
  int answer_ = IDOK;
  std::string chosenFile_;
  bool exited_ = false;
  // False: the tear-down ends the emulator with the handset as it is, on or off.
  bool powerOffAtTearDown_ = true;
};
