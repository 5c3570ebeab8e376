// The platform main and the application manager on the real virtual-platform thread,
// headless, with keys posted as the keypad posts them: -direct installs and runs the
// bundled application, the menu installs a descriptor from another folder, launches,
// ends and uninstalls it, the LCD shows each screen, and the databases survive a
// power cycle byte for byte.
#include <gtest/gtest.h>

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

namespace {

namespace fs = std::filesystem;

bool eventually(const std::function<bool()>& condition, int seconds = 60) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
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
                        kDialog = rgb555(0x806080), kWhite = 0x7FFF;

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
  std::string console() {
    std::lock_guard<std::mutex> lock(mutex_);
    return console_;
  }
  void clearConsole() {
    std::lock_guard<std::mutex> lock(mutex_);
    console_.clear();
  }
  std::uint16_t pixel(int x, int y) const { return pixels_[y * kWidth + x]; }

 private:
  std::mutex mutex_;
  std::string console_;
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
};

class PlatformMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/platform_main_test.XXXXXX";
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
    if (std::getenv("AMS_TRACE")) NAppSetDiagnosticSink([](const std::string& t) { fprintf(stderr, "%s", t.c_str()); });
  }
  void TearDown() override {
    NAppSetAmsHostServices(nullptr);
    SetVirtualPlatformMain(nullptr);
    SetVirtualPlatformHost(nullptr);
    PsaiSetGuiServices(nullptr);
    fs::remove_all(folder_);
  }
  // Powers on and waits until the standby loop runs (its key handler is in).
  VirtualPlatformThread* powerOn() {
    std::int32_t starts = NAppPlatformStandbyStarts();
    auto* thread = new VirtualPlatformThread;
    thread->Start(nullptr);
    EXPECT_TRUE(eventually([&] { return NAppPlatformStandbyStarts() > starts; }));
    return thread;
  }
  VirtualPlatformThread* powerOnDirect() {
    auto* thread = new VirtualPlatformThread;
    thread->Start(nullptr);
    return thread;
  }
  void key(VirtualPlatformThread* thread, int code) {
    thread->OnKey(code, kPlatformKeyPressed);
    thread->OnKey(code, 0);
  }
  bool menuAgain(std::size_t before) {
    return eventually([&] { return ams_.menuShown() > before && gui_.pixel(0, 0) == kMenu; });
  }
  bool powerOff(VirtualPlatformThread* thread) {
    // At the menu the power key leaves to standby; in standby it powers off.
    for (int attempt = 0; attempt < 500 && thread->Wait(20) != 0; ++attempt) key(thread, 19);
    bool off = eventually([&] { return host_.poweredOffBy(thread); }) && thread->Wait(5000) == 0;
    delete thread;
    return off;
  }
  static std::uint32_t u32(const std::string& bytes, std::size_t at) {
    if (bytes.size() < at + 4) return 0;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  }
  std::string file(const std::string& name) {
    std::ifstream in(folder_ + "sapp/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string folder_;
  CapturingGui gui_;
  RecordingHost host_;
  TestAmsHost ams_;
};

TEST_F(PlatformMainTest, DirectInstallsAndRunsTheBundledApplicationThenShowsTheMenu) {
  host_.arguments = {"-direct"};
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(eventually([&] { return gui_.console().find("Goodbye.") != std::string::npos; })) << gui_.console();
  EXPECT_EQ(gui_.console(), kHelloOutput);
  ASSERT_TRUE(menuAgain(0));
  EXPECT_EQ(NAppAmsLastRunResult(), 0);  // the MIDlet ended normally
  // Installed like any other application: its record and copies in the application folder.
  std::string db = file("_MIDletDB");
  ASSERT_EQ(db.size(), 1480u);
  EXPECT_EQ(db.substr(780, 5), "Hello");
  EXPECT_TRUE(fs::exists(folder_ + "sapp/" + db.substr(260, db[516])));
  EXPECT_TRUE(powerOff(thread));
}

TEST_F(PlatformMainTest, TheSystemFontsFollowTheProjectsFontPageAtPowerOn) {
  std::vector<GfxFontSetting> before;
  for (int i = 0; i < 4; ++i) before.push_back(GfxFontGetSetting(i));
  ams_.fonts = before;
  ams_.fonts[kGfxFontSettingLarge].size = 30;
  ams_.fonts[kGfxFontSettingMedium].size = 24;
  ams_.fonts[kGfxFontSettingSmall].size = 16;
  VirtualPlatformThread* thread = powerOn();
  EXPECT_EQ(GfxSystemFontHeight(0), 16);  // small
  EXPECT_EQ(GfxSystemFontHeight(1), 24);  // medium
  EXPECT_EQ(GfxSystemFontHeight(2), 30);  // large
  EXPECT_TRUE(powerOff(thread));
  // Without a project the engine keeps what it has.
  ams_.fonts.clear();
  GfxFontSetSettings(before.data());
  thread = powerOn();
  EXPECT_EQ(GfxSystemFontHeight(1), before[kGfxFontSettingMedium].size);
  EXPECT_TRUE(powerOff(thread));
}

TEST_F(PlatformMainTest, KeysInstallLaunchAndUninstallAndTheDatabasesSurviveAPowerCycle) {
  // The descriptor lies in another folder: Install copies it and its archive in.
  fs::create_directories(folder_ + "elsewhere");
  fs::copy(folder_ + "apps/hello/hello.jad", folder_ + "elsewhere/hello.jad");
  fs::copy(folder_ + "apps/hello/hello.jar", folder_ + "elsewhere/hello.jar");
  ams_.jad = folder_ + "elsewhere/hello.jad";

  VirtualPlatformThread* thread = powerOn();
  ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kWhite; }));  // standby
  key(thread, 13);  // the select key starts the manager
  ASSERT_TRUE(menuAgain(0));
  // "Install", the first row, selected; the second not (the rows follow the background).
  EXPECT_TRUE(eventually([&] { return gui_.pixel(100, 20) == kSelected && gui_.pixel(100, 71) == kRow; }));
  thread->OnKey(40, kPlatformKeyPressed);  // down: the second row lights up
  thread->OnKey(40, 0);
  ASSERT_TRUE(eventually([&] { return gui_.pixel(100, 71) == kSelected; }));
  EXPECT_EQ(gui_.pixel(100, 20), kRow);
  key(thread, 38);  // back up to "Install"
  ASSERT_TRUE(eventually([&] { return gui_.pixel(100, 20) == kSelected; }));

  std::size_t menus = ams_.menuShown();
  key(thread, 13);  // Install: the "Install ?" question
  ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kDialog; }));
  key(thread, 13);  // Yes: installed, the result screen
  ASSERT_TRUE(eventually([&] { return file("_MIDletDB").size() == 1480u; }));
  key(thread, 13);  // OK
  ASSERT_TRUE(menuAgain(menus));
  EXPECT_TRUE(fs::exists(folder_ + "sapp/hello.jad"));
  EXPECT_TRUE(fs::exists(folder_ + "sapp/hello.jar"));
  std::string db = file("_MIDletDB");
  EXPECT_EQ(db.substr(520, 16), "file://hello.jad");

  // Launch: the fifth row, then the one application in the list; it runs and ends.
  menus = ams_.menuShown();
  int runs = NAppAmsFinishedRuns();
  for (int i = 0; i < 4; ++i) key(thread, 40);
  key(thread, 13);
  key(thread, 13);
  ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() == runs + 1; })) << gui_.console();
  EXPECT_EQ(gui_.console(), kHelloOutput);
  ASSERT_TRUE(menuAgain(menus));

  // Setting: the application, "Change Permission?" yes, the first group (Network), its
  // third mode ("no"), the result; then back out of the group and application lists.
  menus = ams_.menuShown();
  for (int i = 0; i < 3; ++i) key(thread, 40);
  key(thread, 13);  // Setting
  key(thread, 13);  // the application
  ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kDialog; }));
  key(thread, 13);  // Yes
  key(thread, 13);  // the Network group
  key(thread, 40);
  key(thread, 40);
  key(thread, 13);  // "no"
  key(thread, 13);  // the result's OK: then the states are saved
  ASSERT_TRUE(eventually([&] { return u32(file("_MIDletDB"), 1320) == 0x208; })) << std::hex << u32(file("_MIDletDB"), 1320);
  key(thread, 113);
  key(thread, 113);
  ASSERT_TRUE(menuAgain(menus));
  EXPECT_EQ(u32(file("_MIDletDB"), 1316), 8u);  // the domain's eight groups
  db = file("_MIDletDB");

  // A power cycle: the databases come back byte for byte.
  std::string nxcl = file("_NxclAppDB");
  ASSERT_FALSE(nxcl.empty());
  ASSERT_TRUE(powerOff(thread));
  EXPECT_EQ(file("_MIDletDB"), db);
  EXPECT_EQ(file("_NxclAppDB"), nxcl);
  thread = powerOn();
  ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kWhite; }));
  menus = ams_.menuShown();
  key(thread, 13);
  ASSERT_TRUE(menuAgain(menus));
  EXPECT_EQ(file("_MIDletDB"), db);

  // Uninstall: the third row, then the application: its record and copies go.
  menus = ams_.menuShown();
  key(thread, 40);
  key(thread, 40);
  key(thread, 13);
  key(thread, 13);
  ASSERT_TRUE(eventually([&] { return file("_MIDletDB").empty(); }));
  ASSERT_TRUE(menuAgain(menus));
  EXPECT_FALSE(fs::exists(folder_ + "sapp/" + db.substr(260, db[516])));
  EXPECT_TRUE(powerOff(thread));
}

}  // namespace
