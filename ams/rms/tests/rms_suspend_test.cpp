// Temporary suspensions of a MIDlet that writes records, through the real platform main
// and application manager, headless: once the selector has started an application, the
// end key holds the VM only between two record-store changes (no change's journal is
// open while it is held), the application is not paused, the select key lets it go on
// writing, and a stop or a kill of the held application leaves a store that reads back
// exactly the records it held.
#include <cstdlib>
#include <cstring>
#include <string>

#include "ams/appbase/tests/platform_harness.h"
#include "ams/rms/rk_file.h"
#include "vmhost/nappvm.h"
#include "vmhost/vm_life_cycle.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

using namespace platform_test;

constexpr const char* kVendor = "Quor Tests";
constexpr const char* kSuite = "Journal";

class TemporarySuspendTest : public PlatformHarness {
 protected:
  std::string suite() {
    fs::create_directories(folder_ + "elsewhere");
    fs::copy(QUOR_JOURNAL_SUITE_JAR, folder_ + "elsewhere/journal.jar", fs::copy_options::overwrite_existing);
    std::string path = folder_ + "elsewhere/journal.jad";
    std::ofstream(path) << "MIDlet-1: Writer, , RmsWriter\nMIDlet-2: Checker, , RmsChecker\nMIDlet-Name: " << kSuite
                        << "\nMIDlet-Vendor: " << kVendor
                        << "\nMIDlet-Version: 1.0\n"
                        << suite_fixture::InstallAttributes(folder_ + "elsewhere/journal.jar", "journal.jar");
    return path;
  }
  bool consoleHas(const std::string& text) {
    return eventually([&] { return gui_.console().find(text) != std::string::npos; });
  }
  // One of the suite's three record-store files (0 store table, 1 index, 2 data).
  std::string storeFile(int type) {
    std::u16string vendor(kVendor, kVendor + std::strlen(kVendor)), name(kSuite, kSuite + std::strlen(kSuite));
    char16_t buffer[64];
    RkFileGetFileNameBySuite(vendor.data(), static_cast<std::int16_t>(vendor.size()), name.data(),
                             static_cast<std::int16_t>(name.size()), static_cast<std::uint8_t>(type), buffer);
    std::string fileName(buffer, buffer + RkFileGetFileNameBySuite(vendor.data(), static_cast<std::int16_t>(vendor.size()),
                                                                   name.data(), static_cast<std::int16_t>(name.size()),
                                                                   static_cast<std::uint8_t>(type), nullptr));
    return file(fileName);
  }
  // A change's undo journal lies beside the store's files only while the change is open.
  bool changeOpen() {
    for (const auto& entry : fs::directory_iterator(folder_ + "sapp")) {
      std::string name = entry.path().filename().string();
      if (name.size() > 2 && name.compare(name.size() - 2, 2, "~j") == 0) return true;
    }
    return false;
  }
  static bool held() {
    return quor::NAppVmGetState() == quor::kNAppVmTemporarilySuspended && quor::NAppVmIsSuspending() == 0;
  }
  static bool running() { return quor::NAppVmGetState() == quor::kNAppVmRunning; }
  // Once the run has ended and the menu is back (shown more than menus times): the
  // suite's selector, started from the menu's Launch (its only application).
  bool launchFromMenu(VirtualPlatformThread* thread, std::size_t menus) {
    if (!menuAgain(menus)) return false;
    menuCommand(thread, 4);
    key(thread, 13);
    return true;
  }
  // n of the console line "<prefix><n>", once it is there; -1 when it never comes.
  long numberAfter(const std::string& prefix) {
    std::string text;
    bool seen = eventually([&] {
      text = gui_.console();
      std::size_t at = text.find(prefix);
      return at != std::string::npos && text.find('\n', at) != std::string::npos;
    });
    return seen ? std::strtol(text.c_str() + text.find(prefix) + prefix.size(), nullptr, 10) : -1;
  }
};

TEST_F(TemporarySuspendTest, TheEndKeyHoldsAWriterOnlyBetweenChangesAndItsStoreStaysIntact) {
  struct Ending {
    const char* name;
    int key;
    std::int32_t result;
  } endings[] = {{"stop", 119, 1}, {"kill", 120, -11}};
  host_.arguments = {"-direct", suite()};
  VirtualPlatformThread* thread = powerOnDirect();
  std::size_t menus = 0;
  for (const Ending& ending : endings) {
    if (menus) {
      ASSERT_TRUE(launchFromMenu(thread, menus)) << traces();
    }
    ASSERT_TRUE(consoleHas("  2. Checker\n")) << gui_.console() << traces();
    std::int32_t runs = NAppAmsFinishedRuns();
    menus = ams_.menuShown();
    key(thread, 97);  // numeric-pad 1: the writer
    ASSERT_TRUE(consoleHas("writing\n")) << gui_.console();
    std::size_t lastIndexSize = 0;
    for (int cycle = 0; cycle < 4; ++cycle) {
      std::size_t written = storeFile(2).size();
      key(thread, 19);
      ASSERT_TRUE(eventually(held)) << ending.name << " " << cycle << ": " << traces();
      EXPECT_FALSE(changeOpen()) << "held inside a change, " << ending.name << " " << cycle;
      EXPECT_EQ(quor::omVmState_getStatusBits() & quor::kStatusTemporarySuspend, quor::kStatusTemporarySuspend);
      lastIndexSize = storeFile(1).size();
      if (cycle == 3) break;  // the ending comes while it is held
      key(thread, 13);
      ASSERT_TRUE(eventually(running)) << traces();
      EXPECT_TRUE(eventually([] { return (quor::omVmState_getStatusBits() & quor::kStatusTemporarySuspend) == 0; }));
      ASSERT_TRUE(eventually([&] { return storeFile(2).size() > written; })) << "writing goes on, " << cycle;
    }
    EXPECT_EQ(lastIndexSize % 16, 0u);
    long records = static_cast<long>(lastIndexSize / 16);
    thread->OnKey(ending.key, kPlatformKeyPressed);
    thread->OnKey(ending.key, 0);
    ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() > runs; })) << ending.name << ": " << traces();
    EXPECT_EQ(NAppAmsLastRunResult(), ending.result) << ending.name;
    std::string console = gui_.console();
    EXPECT_EQ(console.find("pauseApp"), std::string::npos) << "a temporary suspension pauses nothing: " << console;
    EXPECT_EQ(console.find("destroyApp true\n") != std::string::npos, ending.key == 119) << console;
    EXPECT_NE(traces().find("NAPP_VM_EVENT_VMSUSPENDED_TEMPORARY received\n"), std::string::npos);

    // The checker reads the store back: every record as written, none missing.
    gui_.clearConsole();
    ASSERT_TRUE(launchFromMenu(thread, menus)) << traces();
    ASSERT_TRUE(consoleHas("  2. Checker\n")) << gui_.console();
    menus = ams_.menuShown();
    key(thread, 98);
    long found = numberAfter("checked: intact ");
    gui_.clearConsole();
    ASSERT_GT(found, 0) << ending.name << ": " << gui_.console();
    // A kill ends the held VM at once; after a stop the released writer may add more.
    if (ending.key == 120) {
      EXPECT_EQ(found, records) << gui_.console();
    } else {
      EXPECT_GE(found, records) << gui_.console();
    }
    EXPECT_FALSE(changeOpen());
  }
  ASSERT_TRUE(menuAgain(menus));
  EXPECT_TRUE(powerOff(thread));
}

}  // namespace
