// quor_launch_bench: how long a user waits for a small Canvas MIDlet to show, in the real
// emulator window (offscreen), measured on the LCD frame itself:
//   - `quor_emulator <project> -direct app.jad`: from the command to the window being up
//     (the handset's power-on, which -direct asks for at once, falls in it: the LCD
//     bitmaps are made there), from there to the MIDlet's first paint (the platform's
//     services, the manager, the install, the VM), and the two together;
//   - the manager's Launch of the same, installed suite: from the key that launches it
//     to the first paint.
// A benchmark, not a test: run it by hand (QT_QPA_PLATFORM=offscreen is set if unset).
//   quor_launch_bench [runs]   (default 5; each run starts a fresh emulator)
// It prints each run's figures, their medians against the aim and the machine's load.
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "bench_figures.h"
#include "first_paint_suite.h"
#include "ams_gui_services.h"
#include "gui/dialogs/settings_commands.h"
#include "keypad_frame.h"
#include "keypad_layout.h"
#include "main_frame.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kAimMillis = 150;
constexpr std::uint16_t kRed555 = 0x7C00;  // the MIDlet's fill
constexpr std::uint16_t kMenuBackground555 = (0xCC >> 3) << 10 | (0xCC >> 3) << 5 | (0x66 >> 3);
constexpr unsigned kStop = 48402;  // Application > Stop
constexpr int kLaunchRow = 4;      // the manager's menu row that launches an installed suite

struct Figures {
  std::vector<double> toWindow, directToPaint, commandToPaint, launchToPaint;
};
Figures figures;

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class LaunchBench : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    InstallAmsGuiServices();
    InstallEmulatorDialogs();
    CopyDefaultApplication();
    for (const auto& table : fs::directory_iterator(QUOR_PERMISSION_TABLES))
      fs::copy(table.path(), Folder() + "/" + table.path().filename().string());
  }
  // Polled from the GUI's own loop, as the window shows frames; a 5 ms granularity.
  bool WaitForFirstPaint() {
    return GuiWait([this] { return GetVMInterface()->GetScreenFrame(0) && Pixel(10, 10) == kRed555; }, 60000);
  }
  bool MenuShown() {
    return GuiWait([this] { return GetVMInterface()->GetScreenFrame(0) && Pixel(0, 0) == kMenuBackground555; },
                   30000);
  }
  void Click(int code) {
    for (const KeypadKey& key : kKeypadLayout)
      if (key.code == code) {
        QPoint centre((key.left + key.right) / 2, (key.top + key.bottom) / 2);
        QTest::mouseClick(app_->GetKeyPadFrame()->Client(), Qt::LeftButton, {}, centre);
        return;
      }
    ADD_FAILURE() << "no key " << code << " on the keypad";
  }
  bool Stop() {
    QAction* action = app_->GetMainFrame()->Action(kStop);
    if (!action || !GuiWait([&] {
          app_->GetMainFrame()->UpdateCommandUI();
          return action->isEnabled();
        }, 20000))
      return false;
    action->trigger();
    return MenuShown();
  }
};

TEST_F(LaunchBench, DirectStartAndManagerLaunchToFirstPaint) {
  std::string project = WriteUntrustedInstallProject("bench"),
              jad = WriteFirstPaintSuite(Folder() + "/suite", QUOR_FIRST_PAINT_JAR);
  auto command = Clock::now();
  ASSERT_TRUE(Start({project, "-direct", jad}));
  double window = MillisSince(command);
  auto windowUp = Clock::now();
  ASSERT_TRUE(WaitForFirstPaint()) << Console().toStdString();
  double direct = MillisSince(windowUp);

  ASSERT_TRUE(Stop()) << Console().toStdString();
  for (int i = 0; i < kLaunchRow; ++i) Click(40);
  Click(13);  // Launch: the list of installed suites
  GuiWait([] { return false; }, 300);
  auto launch = Clock::now();
  Click(13);  // the one suite
  ASSERT_TRUE(WaitForFirstPaint()) << Console().toStdString();
  double launched = MillisSince(launch);
  ASSERT_TRUE(Stop()) << Console().toStdString();

  figures.toWindow.push_back(window);
  figures.directToPaint.push_back(direct);
  figures.commandToPaint.push_back(window + direct);
  figures.launchToPaint.push_back(launched);
  std::printf("run %zu: command to window %.0f ms, window to first paint %.0f ms, Launch to first paint %.0f ms\n",
              figures.toWindow.size(), window, direct, launched);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  GTEST_FLAG_SET(repeat, runs);
  GTEST_FLAG_SET(brief, true);
  int failed = RUN_ALL_TESTS();
  std::printf("\nlaunch of a Canvas MIDlet to its first paint on the LCD, median of %zu runs (load %s):\n",
              figures.toWindow.size(), BenchLoadAverage().c_str());
  std::printf("  command to the window up (start-up of the window)  %6.0f ms\n", BenchMedian(figures.toWindow));
  std::printf("  -direct: the command to first paint, all included    %6.0f ms\n", BenchMedian(figures.commandToPaint));
  double direct = BenchMedian(figures.directToPaint), launch = BenchMedian(figures.launchToPaint);
  std::printf("  -direct: window up to first paint                  %6.0f ms  %s\n", direct,
              direct >= 0 && direct <= kAimMillis ? "within the aim of 150 ms" : "ABOVE the aim of 150 ms");
  std::printf("  manager's Launch to first paint                    %6.0f ms  %s\n", launch,
              launch >= 0 && launch <= kAimMillis ? "within the aim of 150 ms" : "ABOVE the aim of 150 ms");
  return failed;
}
