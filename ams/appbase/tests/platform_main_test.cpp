// The platform main and the application manager on the real virtual-platform thread,
// headless, with keys posted as the keypad posts them: -direct installs and runs the
// bundled application, the menu installs a descriptor from another folder, launches,
// ends and uninstalls it, the LCD shows each screen, and the databases survive a
// power cycle byte for byte.
#include "ams/appbase/tests/platform_harness.h"
#include "ams/rms/rk_file.h"

namespace {

using namespace platform_test;

// The names of a suite's record-store files (every file type), as the store names them.
std::vector<std::string> suiteFileNames(const std::u16string& vendor, const std::u16string& name) {
  std::vector<std::string> names;
  for (std::uint8_t type = 0; type < 3; ++type) {
    const auto vendorLength = static_cast<std::int16_t>(vendor.size()), nameLength = static_cast<std::int16_t>(name.size());
    std::int32_t length = RkFileGetFileNameBySuite(vendor.data(), vendorLength, name.data(), nameLength, type, nullptr);
    if (length <= 0) continue;
    std::u16string file(static_cast<std::size_t>(length), u'\0');
    RkFileGetFileNameBySuite(vendor.data(), vendorLength, name.data(), nameLength, type, file.data());
    names.emplace_back(file.begin(), file.end());
  }
  return names;
}

class PlatformMainTest : public PlatformHarness {};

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

// A descriptor given on the command line is the developer's quick run: one without a
// MIDlet-Jar-Size still runs under the project's archive limit, one declaring a size above
// the limit is refused with the limit's error line.
TEST_F(PlatformMainTest, DirectRunsADescriptorWithoutAnArchiveSizeUnderTheProjectsLimit) {
  ams_.jarLimitKb = 300;
  fs::create_directories(folder_ + "elsewhere");
  fs::copy(folder_ + "apps/hello/hello.jar", folder_ + "elsewhere/hello.jar");
  std::ifstream in(folder_ + "apps/hello/hello.jad");
  std::string line, descriptor, oversized;
  while (std::getline(in, line)) {
    if (line.rfind("MIDlet-Jar-Size", 0) == 0) continue;
    descriptor += line + "\n";
  }
  std::ofstream(folder_ + "elsewhere/nosize.jad") << descriptor;
  std::ofstream(folder_ + "elsewhere/oversized.jad") << descriptor << "MIDlet-Jar-Size: 307201\n";

  host_.arguments = {"-direct", folder_ + "elsewhere/oversized.jad"};
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(eventually([&] { return traces().find("###[AMS Install Error](70)") != std::string::npos; }))
      << traces();
  EXPECT_TRUE(powerOff(thread));

  clearTraces();
  host_.arguments = {"-direct", folder_ + "elsewhere/nosize.jad"};
  thread = powerOnDirect();
  ASSERT_TRUE(eventually([&] { return gui_.console().find("Goodbye.") != std::string::npos; })) << gui_.console();
  EXPECT_EQ(traces().find("Install Error"), std::string::npos) << traces();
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

TEST_F(PlatformMainTest, ThePowerKeyThatEndsTheMenuDoesNotAlsoPowerOffWhenItsReleaseComesLate) {
  VirtualPlatformThread* thread = powerOn();
  ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kWhite; }));  // standby
  key(thread, 13);
  ASSERT_TRUE(menuAgain(0));
  thread->OnKey(19, kPlatformKeyPressed);  // the press alone ends the menu
  ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kWhite; }));  // standby again
  thread->OnKey(19, 0);  // its release, after the manager has gone
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(host_.poweredOffBy(thread));
  EXPECT_EQ(gui_.pixel(0, 0), kWhite);
  key(thread, 13);  // the handset still answers: a new manager starts
  EXPECT_TRUE(menuAgain(1));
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

// A record whose name length runs far past its field (a damaged database) is listed and
// uninstalled like any other: the manager reports it in the console, does not crash on it,
// and removes the suite's files and record stores as a normal uninstall does.
TEST_F(PlatformMainTest, ADamagedRecordIsReportedAndCanBeUninstalled) {
  std::string record(1480, '\0');
  record.replace(260, 5, "x.jar");
  record[516] = 5;
  record.replace(780, 6, "Broken");
  record.replace(1036, 4, std::string("\0\0\0\x10", 4));  // 0x10000000
  record.replace(1040, 1, "V");
  record[1296] = 1;
  std::ofstream(folder_ + "sapp/_MIDletDB", std::ios::binary) << record;
  std::ofstream(folder_ + "sapp/x.jar", std::ios::binary) << "PK";
  const std::vector<std::string> suiteFiles = suiteFileNames(u"V", u"Broken");
  ASSERT_FALSE(suiteFiles.empty());
  for (const std::string& name : suiteFiles) std::ofstream(folder_ + "sapp/" + name, std::ios::binary) << "data";

  VirtualPlatformThread* thread = powerOn();
  ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kWhite; }));
  key(thread, 13);
  ASSERT_TRUE(menuAgain(0));
  std::size_t menus = ams_.menuShown();
  key(thread, 40);
  key(thread, 40);
  key(thread, 13);  // Uninstall
  key(thread, 13);  // the damaged application
  ASSERT_TRUE(eventually([&] { return file("_MIDletDB").empty(); }, 10)) << traces();
  ASSERT_TRUE(menuAgain(menus));
  EXPECT_NE(gui_.console().find("_MIDletDB record 0 is damaged"), std::string::npos) << gui_.console();
  EXPECT_FALSE(fs::exists(folder_ + "sapp/x.jar"));
  for (const std::string& name : suiteFiles) EXPECT_FALSE(fs::exists(folder_ + "sapp/" + name)) << name;
  EXPECT_TRUE(powerOff(thread));
}

}  // namespace
