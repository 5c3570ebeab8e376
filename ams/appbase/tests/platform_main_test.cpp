// The platform main and the application manager on the real virtual-platform thread,
// headless, with keys posted as the keypad posts them: -direct installs and runs the
// bundled application, the menu installs a descriptor from another folder, launches,
// ends and uninstalls it, the LCD shows each screen, and the databases survive a
// power cycle byte for byte.
#include "ams/appbase/tests/platform_harness.h"
#include "ams/rms/rk_file.h"
#include "ams/appbase/app_installer.h"
#include "ams/appbase/nxcl_app_db.h"
#include "archive/nappjad.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <sstream>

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

class PlatformMainTest : public PlatformHarness {
 protected:
  // Powers on with -direct jad, which the installer is to refuse, and off again at the
  // menu; the standard error of the run (empty when no refusal came).
  std::string refusedDirectRun(const std::string& jad) {
    clearTraces();
    gui_.clearConsole();
    host_.arguments = {"-direct", jad};
    std::size_t menus = ams_.menuShown();
    ::testing::internal::CaptureStderr();
    VirtualPlatformThread* thread = powerOnDirect();
    bool refused = eventually([&] { return traces().find("--- Failed to install application.") != std::string::npos; });
    EXPECT_TRUE(menuAgain(menus));
    EXPECT_TRUE(powerOff(thread));
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(refused) << traces();
    return refused ? errors : std::string();
  }
};

TEST_F(PlatformMainTest, DirectInstallsAndRunsTheBundledApplicationThenShowsTheMenu) {
  host_.arguments = {"-direct"};
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(exitHello(thread)) << gui_.console();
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

// The bundled descriptor with one attribute's line replaced (an empty value drops it).
std::string withAttribute(const std::string& descriptor, const std::string& name, const std::string& value) {
  std::istringstream in(descriptor);
  std::string line, out;
  bool replaced = false;
  while (std::getline(in, line)) {
    if (line.rfind(name + ":", 0) != 0) {
      out += line + "\n";
      continue;
    }
    if (!value.empty()) out += name + ": " + value + "\n";
    replaced = true;
  }
  if (!replaced && !value.empty()) out += name + ": " + value + "\n";
  return out;
}

// The archive with its end record's entry counts (at 8 and 10 of the record) set to count.
std::string withEntryCount(std::string jar, std::uint16_t count) {
  std::size_t end = jar.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos || end + 12 > jar.size()) return jar;
  for (std::size_t at : {end + 8, end + 10}) {
    jar[at] = static_cast<char>(count & 0xFF);
    jar[at + 1] = static_cast<char>(count >> 8);
  }
  return jar;
}

// A descriptor given on the command line is held to the checks any installation makes: a
// refusal prints its numbered line on the console and on the standard error, a second
// line that names the attribute, the value or the file the numbered one leaves out, and
// the status OTA would report.
TEST_F(PlatformMainTest, DirectRefusesWhatAnInstallationOverTheAirRefusesAndSaysWhyOnStderr) {
  fs::create_directories(folder_ + "elsewhere");
  const std::string descriptor = hostFile(folder_ + "apps/hello/hello.jad");
  const std::string jar = hostFile(folder_ + "apps/hello/hello.jar");
  const std::string size = std::to_string(jar.size());
  const std::string twin = folder_ + "elsewhere/hello.jar";
  const std::string withoutColon = withAttribute(descriptor, "MIDlet-Name", "Hello") + "MIDlet-Icon /icon.png\n";
  const std::string large = descriptor + "MIDlet-Description: " + std::string(3 << 20, 'd') + "\n";
  ASSERT_NE(descriptor.find("MIDlet-Jar-Size: " + size), std::string::npos) << descriptor;
  struct Case {
    const char* name;
    std::string descriptor;
    std::string jar;
    std::int32_t jarLimitKb;
    const char* line;  // the numbered console line that says why
    std::string detail;  // the line under it
    std::int32_t status;
  } cases[] = {
      {"no MIDlet-Jar-Size", withAttribute(descriptor, "MIDlet-Jar-Size", ""), jar, 0,
       "###[AMS Install Error](61): JAD file is illegal(-13).", "MIDlet-Jar-Size is missing from the descriptor.", 906},
      {"a MIDlet-Jar-Size one byte long", withAttribute(descriptor, "MIDlet-Jar-Size", std::to_string(jar.size() + 1)),
       jar, 0, "###[AMS Install Error](64): 904 Jar size mismatch.",
       "The JAR was read from " + twin + ": " + size + " bytes; MIDlet-Jar-Size says " + std::to_string(jar.size() + 1) +
           ".",
       904},
      {"no JAR beside the descriptor", descriptor, "", 0, "###[AMS Install Error](64): 904 Jar size mismatch.",
       "No JAR at " + twin + " (0 bytes); MIDlet-Jar-Size says " + size + ".", 904},
      {"a MIDlet-Jar-URL naming another file", withAttribute(descriptor, "MIDlet-Jar-URL", "other.jar"), "", 0,
       "###[AMS Install Error](64): 904 Jar size mismatch.",
       "No JAR at " + twin + " or at " + folder_ + "elsewhere/other.jar (0 bytes); MIDlet-Jar-Size says " + size + ".",
       904},
      {"a MIDlet-Jar-URL that climbs", withAttribute(descriptor, "MIDlet-Jar-URL", "../apps/hello/hello.jar"), "", 0,
       "###[AMS Install Error](64): 904 Jar size mismatch.",
       "No JAR at " + twin + "; MIDlet-Jar-URL \"../apps/hello/hello.jar\" climbs with \"..\", which is not followed "
       "(0 bytes); MIDlet-Jar-Size says " + size + ".",
       904},
      {"a file: MIDlet-Jar-URL", withAttribute(descriptor, "MIDlet-Jar-URL", "file://" + folder_ + "apps/hello/hello.jar"),
       "", 0, "###[AMS Install Error](64): 904 Jar size mismatch.",
       "No JAR at " + twin + "; MIDlet-Jar-URL \"file://" + folder_ +
           "apps/hello/hello.jar\" is a file: URL, which is not followed (0 bytes); MIDlet-Jar-Size says " + size + ".",
       904},
      {"a size that is no number", withAttribute(descriptor, "MIDlet-Jar-Size", "12k"), jar, 0,
       "###[AMS Install Error](05): MIDlet-Jar-Size is illegal.", "MIDlet-Jar-Size \"12k\" is no number of bytes above 0.",
       906},
      {"a size over the project's limit", withAttribute(descriptor, "MIDlet-Jar-Size", "307201"), jar, 300,
       "###[AMS Install Error](70): MIDlet-Jar-Size exceeded the Jar file size which was limited by device.",
       "MIDlet-Jar-Size is 307201 bytes; the project's handset takes archives of at most 300 KB (its handset settings).",
       901},
      {"a name other than the manifest's", withAttribute(descriptor, "MIDlet-Name", "Hullo"), jar, 0,
       "###[AMS Install Error](65): MIDlet verification error(-14).",
       "MIDlet-Name differs: the descriptor says \"Hullo\", the manifest \"Hello\".", 905},
      {"a version of four numbers", withAttribute(descriptor, "MIDlet-Version", "1.0.0.0"), jar, 0,
       "###[AMS Install Error](61): JAD file is illegal(-4).",
       "MIDlet-Version \"1.0.0.0\" is no version: two or three numbers of 0 to 99 joined by dots, such as 1.0 or 1.0.2.",
       906},
      {"a version with an empty number", withAttribute(descriptor, "MIDlet-Version", "1..0"), jar, 0,
       "###[AMS Install Error](61): JAD file is illegal(-4).",
       "MIDlet-Version \"1..0\" is no version: two or three numbers of 0 to 99 joined by dots, such as 1.0 or 1.0.2.", 906},
      {"a version other than the manifest's", withAttribute(descriptor, "MIDlet-Version", "1.1"), jar, 0,
       "###[AMS Install Error](65): MIDlet verification error(-16).",
       "MIDlet-Version differs: the descriptor says \"1.1\", the manifest \"1.0\".", 905},
      {"an archive whose entry count lies", descriptor, withEntryCount(jar, 0xFFFF), 0,
       "###[AMS Install Error](13): Failed to open JAR file.",
       "The JAR's end record counts more entries than its central directory holds.", 907},
      {"an over-long MIDlet-Jar-URL", withAttribute(descriptor, "MIDlet-Jar-URL", std::string(5000, 'u') + ".jar"), "",
       0, "###[AMS Install Error](64): 904 Jar size mismatch.", "", 904},
      {"an empty descriptor", "", jar, 0, "###[AMS Install Error](03): Failed to open JAD file.",
       "The descriptor is empty.", 906},
      {"a picture for a descriptor", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), jar, 0,
       "###[AMS Install Error](03): Failed to open JAD file.",
       "Line 1 is no \"Name: value\" line of UTF-8 text: \"\\x89PNG\".", 906},
      {"a line without a colon", withoutColon, jar, 0, "###[AMS Install Error](03): Failed to open JAD file.",
       "Line " + std::to_string(std::count(withoutColon.begin(), withoutColon.end(), '\n')) +
           " is no \"Name: value\" line of UTF-8 text: \"MIDlet-Icon /icon.png\".",
       906},
      {"a descriptor of 3 MB", large, jar, 0, "###[AMS Install Error](03): Failed to open JAD file.",
       "The descriptor has " + std::to_string(large.size()) + " bytes, more than the installer's work area holds.", 906},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string jad = folder_ + "elsewhere/hello.jad";
    std::ofstream(jad, std::ios::binary | std::ios::trunc) << c.descriptor;
    fs::remove(twin);
    if (!c.jar.empty()) std::ofstream(twin, std::ios::binary) << c.jar;
    ams_.jarLimitKb = c.jarLimitKb;
    std::string errors = refusedDirectRun(jad);
    std::size_t at = errors.find(std::string(c.line) + "\n");
    ASSERT_NE(at, std::string::npos) << errors;
    std::string next = errors.substr(at + std::strlen(c.line) + 1);
    if (!c.detail.empty()) {
      EXPECT_EQ(next.substr(0, next.find('\n')), "    " + c.detail) << errors;
    }
    EXPECT_EQ(next.rfind("    ", 0), 0u) << "no second line:\n" << errors;
    EXPECT_NE(errors.find(std::string("-direct: ") + jad + " was not installed: " + NAppInstallStatusText(c.status)),
              std::string::npos)
        << errors;
    EXPECT_EQ(NAppLastInstallStatus(), c.status);
    EXPECT_EQ(gui_.console().find("Hello from the handset!"), std::string::npos);
    EXPECT_EQ(file("_MIDletDB"), "");  // nothing installed
  }
}

// A JAR that is there but no regular file is named with what it is, not as missing.
TEST_F(PlatformMainTest, DirectNamesAJarThatIsThereButNoRegularFile) {
  fs::create_directories(folder_ + "elsewhere");
  const std::string descriptor = hostFile(folder_ + "apps/hello/hello.jad");
  const std::string size = std::to_string(hostFile(folder_ + "apps/hello/hello.jar").size());
  const std::string jad = folder_ + "elsewhere/hello.jad", twin = folder_ + "elsewhere/hello.jar";
  std::ofstream(jad, std::ios::binary | std::ios::trunc) << descriptor;
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::string what;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(twin.c_str(), 0600), 0); }, "a FIFO, not a regular file"},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", twin); }, "a device, not a regular file"},
      {"a folder", [&] { fs::create_directory(twin); }, "a folder, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(twin);
    c.plant();
    std::string errors = refusedDirectRun(jad);
    EXPECT_NE(errors.find("    " + twin + " is " + c.what + " (0 bytes); MIDlet-Jar-Size says " + size + ".\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("No JAR at"), std::string::npos) << errors;
  }
  fs::remove_all(twin);
}

// Thirty-two applications fill the handset library's table: the 33rd is refused with a
// line that says so, not only with one that reads as a lack of memory.
TEST_F(PlatformMainTest, DirectSaysTheApplicationTableIsFullForA33rdApplication) {
  NxclAmsInitialize(0, nullptr);
  std::vector<unsigned char> block(64000);
  std::int32_t s = 0;
  quor::ArchiveContext* context =
      quor::NAppJadCreateContext(static_cast<std::int32_t>(block.size()), block.data(), &s);
  ASSERT_NE(context, nullptr);
  for (int i = 0; i < kNxclAppSlots; ++i) {
    std::string text = "MIDlet-Name: Filler " + std::to_string(i) + "\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n";
    quor::AttributeSet* set =
        quor::NAppJadOpenDescriptor(context, static_cast<std::int32_t>(text.size()), text.data(), nullptr, &s);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(NxclRegisterApplication(context, set, 0, 0), 0);
    quor::NAppJadCloseAttributes(context, set);
  }
  quor::NAppJadDestroyContext(context);
  NxclAmsFinalize();  // on file, as 32 earlier installations left it
  std::string errors = refusedDirectRun(folder_ + "apps/hello/hello.jad");
  EXPECT_NE(errors.find("###[AMS Install Error](20): Failed to allocate QUOR(or NXCL) information."), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("at most 32 applications and all are installed: uninstall one first."), std::string::npos)
      << errors;
  EXPECT_EQ(NAppLastInstallStatus(), 901);
  EXPECT_EQ(file("_MIDletDB"), "");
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

  // Launch: the fifth row, then the one application in the list; it runs until its Exit.
  menus = ams_.menuShown();
  int runs = NAppAmsFinishedRuns();
  for (int i = 0; i < 4; ++i) key(thread, 40);
  key(thread, 13);
  key(thread, 13);
  ASSERT_TRUE(exitHello(thread)) << gui_.console();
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
