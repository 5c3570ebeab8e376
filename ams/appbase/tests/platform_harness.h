// The platform main and the application manager on the real virtual-platform thread,
// headless: an LCD that records its pixels, a console, a host that records the power-off,
// the GUI's answers to the manager, and a fixture that powers on and posts keys as the
// keypad posts them. Shared by the manager's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/ams_trace.h"
#include "ams/appbase/app_manager.h"
#include "ams/appbase/midlet_db.h"
#include "ams/appbase/platform_main.h"
#include "vm/platform/LcdFrameDescriptor.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/VirtualPlatformHost.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "vm/platform/low_arena.h"
#include "vm/platform/vm_word.h"

namespace platform_test {

namespace fs = std::filesystem;

inline bool eventually(const std::function<bool()>& condition, int seconds = 60) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

constexpr const char* kHelloOutput =
    "Hello from the handset!\n"
    "Squares: 1 4 9 16 25\n"
    "Slept 50 ms.\n"
    "Goodbye.\n";

// RGB555 of the manager's colours, truncated as the LCD packs them.
constexpr std::uint16_t rgb555(std::uint32_t rgb) {
  return static_cast<std::uint16_t>(((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31));
}
constexpr std::uint16_t kMenu = rgb555(0xCCCC66), kRow = rgb555(0xD0C0B0), kSelected = rgb555(0xE0D0B0),
                        kDialog = rgb555(0x806080), kWhite = 0x7FFF, kDialogLine = rgb555(0xF0C0C0);
// Rows 4 and 5 of six on the 320-pixel screen (the yes/no answers) at x = 100.
constexpr int kYesRow = 224, kNoRow = 275;

class CapturingGui : public PsaiHeadlessGui {
 public:
  static constexpr int kWidth = 240, kHeight = 320;
  CapturingGui() {
    pixels_ = static_cast<std::uint16_t*>(quor::lowArenaAllocZeroed(kWidth * kHeight * 2));
    frame_ = LcdFrameDescriptor{16, kWidth, kHeight, kWidth, 0, 0x7C00, 0x03E0, 0x001F, quor::toVmWord(pixels_), 0};
  }
  ~CapturingGui() override { quor::lowArenaFree(pixels_); }
  void consoleAppend(const char* text, std::size_t length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    console_.append(text, length);
  }
  const LcdFrameDescriptor* screenFrame(std::int32_t screen) override { return screen == 0 ? &frame_ : nullptr; }
  // Each repaint of the LCD is shown to the observer (on the drawing thread).
  void repaintScreen(std::int32_t screen) override {
    std::function<void(const CapturingGui&)> observer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      observer = observer_;
    }
    if (screen == 0 && observer) observer(*this);
  }
  void observeRepaints(std::function<void(const CapturingGui&)> observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
  }
  std::string console() {
    std::lock_guard<std::mutex> lock(mutex_);
    return console_;
  }
  void clearConsole() {
    std::lock_guard<std::mutex> lock(mutex_);
    console_.clear();
  }
  std::uint16_t pixel(int x, int y) const { return pixels_[y * kWidth + x]; }
  // A hash of the whole frame: tells one screen from the next.
  std::uint64_t frameHash() const {
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < kWidth * kHeight; ++i) h = (h ^ pixels_[i]) * 1099511628211ull;
    return h;
  }

 private:
  std::mutex mutex_;
  std::string console_;
  std::function<void(const CapturingGui&)> observer_;
  std::uint16_t* pixels_;
  LcdFrameDescriptor frame_;
};

class RecordingHost : public VirtualPlatformHost {
 public:
  std::vector<std::string> EmulatorArguments() override { return arguments; }
  void ShowMessageBox(const char*, const char*) override {}
  void PowerOff(VirtualPlatformThread* thread) override {
    std::lock_guard<std::mutex> lock(mutex);
    poweredOff = thread;
  }
  void CloseAfterPowerOff() override {}
  bool poweredOffBy(VirtualPlatformThread* thread) {
    std::lock_guard<std::mutex> lock(mutex);
    return poweredOff == thread;
  }
  std::vector<std::string> arguments;
  std::mutex mutex;
  VirtualPlatformThread* poweredOff = nullptr;
};

// The GUI's answers: the chosen JAD file and the manager's states.
class TestAmsHost : public NAppAmsHostServices {
 public:
  bool chooseJadFile(const std::string&, const std::string&, std::string* chosen) override {
    *chosen = jad;
    return !jad.empty();
  }
  void notifyAmsState(std::int32_t state) override {
    std::lock_guard<std::mutex> lock(mutex);
    states.push_back(state);
  }
  std::size_t menuShown() {
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t n = 0;
    for (std::int32_t s : states) n += s == 7;
    return n;
  }
  bool projectFonts(GfxFontSetting out[4]) override {
    if (fonts.empty()) return false;
    for (int i = 0; i < 4; ++i) out[i] = fonts[i];
    return true;
  }
  std::string jad;
  std::mutex mutex;
  std::vector<std::int32_t> states;
  std::vector<GfxFontSetting> fonts;  // empty: no project
  std::int32_t maxJarKb() override { return jarLimitKb; }
  std::int32_t jarLimitKb = 0;  // the project's archive limit (0: none)
};

class PlatformHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/platform_test.XXXXXX";
    folder_ = std::string(mkdtemp(pattern)) + "/";
    fs::create_directories(folder_ + "apps");
    fs::create_directories(folder_ + "sapp");
    fs::copy(QUOR_DEFAULT_APP_DIR, folder_ + "apps/hello", fs::copy_options::recursive);
    for (const auto& table : fs::directory_iterator(QUOR_PERMISSION_TABLES))  // beside the program
      fs::copy(table.path(), folder_ + table.path().filename().string());
    gui_.setProgramFolder(folder_);
    gui_.setProjectAppFolder(folder_ + "sapp/");
    PsaiSetGuiServices(&gui_);
    SetVirtualPlatformHost(&host_);
    SetVirtualPlatformMain(&NAppPlatformMain);
    NAppSetAmsHostServices(&ams_);
    // The manager's trace and error lines, kept for the test (and shown with AMS_TRACE set).
    NAppSetDiagnosticSink([this](const std::string& text) {
      if (std::getenv("AMS_TRACE")) fprintf(stderr, "%s", text.c_str());
      std::lock_guard<std::mutex> lock(traceMutex_);
      traces_ += text;
    });
  }
  void TearDown() override {
    // A step that failed left its emulator on: end it here, so the failure stays in its test.
    while (!running_.empty()) {
      key(running_.back(), 120);  // the kill key ends an application that still runs
      powerOff(running_.back());
    }
    gui_.observeRepaints(nullptr);
    NAppSetDiagnosticSink(nullptr);
    NAppSetAmsHostServices(nullptr);
    SetVirtualPlatformMain(nullptr);
    SetVirtualPlatformHost(nullptr);
    PsaiSetGuiServices(nullptr);
    fs::remove_all(folder_);
  }
  std::string traces() {
    std::lock_guard<std::mutex> lock(traceMutex_);
    return traces_;
  }
  void clearTraces() {
    std::lock_guard<std::mutex> lock(traceMutex_);
    traces_.clear();
  }
  // Powers on and waits until the standby loop runs (its key handler is in).
  VirtualPlatformThread* powerOn() {
    std::int32_t starts = NAppPlatformStandbyStarts();
    VirtualPlatformThread* thread = powerOnDirect();
    EXPECT_TRUE(eventually([&] { return NAppPlatformStandbyStarts() > starts; }));
    return thread;
  }
  VirtualPlatformThread* powerOnDirect() {
    auto* thread = new VirtualPlatformThread;
    thread->Start(nullptr);
    running_.push_back(thread);
    return thread;
  }
  void key(VirtualPlatformThread* thread, int code) {
    thread->OnKey(code, kPlatformKeyPressed);
    thread->OnKey(code, 0);
  }
  // A yes/no dialog is up ("Yes" selected): not the launching indicator's plain screens.
  bool yesNoShown() {
    return gui_.pixel(0, 0) == kDialog && gui_.pixel(100, kYesRow) == kSelected && gui_.pixel(100, kNoRow) == kRow;
  }
  // An OK dialog (its one row selected, no Yes row above it) comes up: not a message-only
  // screen of a step under way, which takes no key.
  bool okDialogShown() {
    return eventually([&] {
      return gui_.pixel(0, 0) == kDialog && gui_.pixel(100, kNoRow) == kSelected &&
             gui_.pixel(100, kYesRow) == kDialog;
    });
  }
  // The power key on a running application, then "Yes" to the manager's "Quit?" question;
  // false when the question never came.
  bool quitWithPowerKey(VirtualPlatformThread* thread) {
    key(thread, 19);
    if (!eventually([&] { return yesNoShown(); })) return false;
    key(thread, 13);
    return true;
  }
  // The bundled application once its screen is up: Exit, its left soft key, ends it with
  // "Goodbye." on the console; false when either never comes.
  bool exitHello(VirtualPlatformThread* thread) {
    constexpr std::uint16_t kHelloBackground = rgb555(0x203040);
    if (!eventually([&] { return gui_.pixel(2, 2) == kHelloBackground; })) return false;
    key(thread, 113);
    return eventually([&] { return gui_.console().find("Goodbye.") != std::string::npos; });
  }
  bool menuAgain(std::size_t before) {
    return eventually([&] { return ams_.menuShown() > before && gui_.pixel(0, 0) == kMenu; });
  }
  bool powerOff(VirtualPlatformThread* thread) {
    // At the menu the power key leaves to standby; in standby it powers off.
    for (int attempt = 0; attempt < 500 && thread->Wait(20) != 0; ++attempt) key(thread, 19);
    bool off = eventually([&] { return host_.poweredOffBy(thread); }, 20) && thread->Wait(5000) == 0;
    running_.erase(std::remove(running_.begin(), running_.end(), thread), running_.end());
    delete thread;
    return off;
  }
  static std::uint32_t u32(const std::string& bytes, std::size_t at) {
    if (bytes.size() < at + 4) return 0;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  }
  static std::string hostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string file(const std::string& name) { return hostFile(folder_ + "sapp/" + name); }
  // The menu's row (0 Install ... 5 END), chosen from the first row.
  void menuCommand(VirtualPlatformThread* thread, int row) {
    for (int i = 0; i < row; ++i) key(thread, 40);
    key(thread, 13);
  }

  std::string folder_;
  std::vector<VirtualPlatformThread*> running_;  // powered on and not yet off
  CapturingGui gui_;
  RecordingHost host_;
  TestAmsHost ams_;
  std::mutex traceMutex_;
  std::string traces_;
};

}  // namespace platform_test
