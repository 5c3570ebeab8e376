/*
 * Checks the tick clock, the wall clock, console output and the module file name. A fake 32-bit
 * clock read from fakeNow drives PsaiTickClock first directly and then through a GUI object that
 * PsaiSetGuiServices installs. The GUI objects live on the stack of a test, so a test that
 * installs one sets nullptr again before it ends.
 */
#include "psai_test_support.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/PsaiTickClock.h"

#include <ctime>
#include <string>

namespace {

std::uint32_t fakeNow = 0;
std::uint32_t fakeClock() { return fakeNow; }

class RecordingGui : public PsaiHeadlessGui {
 public:
  // While false, getTime fails before it reaches the base class and leaves both outputs unwritten.
  bool on = true;
  std::string console;
  bool getTime(std::uint32_t* high, std::uint32_t* low) override { return on && PsaiHeadlessGui::getTime(high, low); }
  void consoleAppend(const char* text, std::size_t length) override { console.append(text, length); }
};

}  // namespace

TEST(PsaiTickClock, CountsWrapsOfTheHostClock) {
  fakeNow = 0xFFFFFFF0;
  PsaiTickClock clock(fakeClock);
  std::uint32_t high, low;
  clock.get(&high, &low);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(low, 0xFFFFFFF0u);
  // 0x10 is below the last reading, 0xFFFFFFF0, which counts as one wrap and takes high from 0 to
  // 1. The later 0x20 is above 0x10, so high stays at 1.
  fakeNow = 0x10;
  clock.get(&high, &low);
  EXPECT_EQ(high, 1u);
  EXPECT_EQ(low, 0x10u);
  fakeNow = 0x20;
  clock.get(&high, &low);
  EXPECT_EQ(high, 1u);
}

TEST(PsaiTime, TickComesFromTheGuiAndIsZeroWhileTheHandsetIsOff) {
  RecordingGui gui;
  fakeNow = 0xFFFFFFF0;
  gui.tickClock().setSource(fakeClock);
  PsaiSetGuiServices(&gui);
  // Neither output is expected to be 7, so a call that wrote nothing would show.
  std::uint32_t high = 7, low = 7;
  PsaiTimeGetTick(&high, &low);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(low, 0xFFFFFFF0u);
  fakeNow = 0x10;
  PsaiTimeGetTick(&high, &low);
  EXPECT_EQ(high, 1u);
  EXPECT_EQ(low, 0x10u);
  gui.on = false;
  PsaiTimeGetTick(&high, &low);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(low, 0u);
  PsaiSetGuiServices(nullptr);
}

TEST(PsaiTime, CurrentTimeIsMillisecondsSince1970) {
  std::uint32_t high, low;
  std::uint64_t before = static_cast<std::uint64_t>(std::time(nullptr)) * 1000;
  PsaiTimeGetCurrent(&high, &low);
  std::uint64_t now = (static_cast<std::uint64_t>(high) << 32) | low;
  // std::time gives whole seconds, so before may lie up to 999 ms in the past; the 2000 ms limit
  // leaves room for that.
  EXPECT_GE(now, before);
  EXPECT_LT(now, before + 2000);
}

TEST(PsaiHostServices, ConsolePutCharSendsTheBytesUpToTheFirstZero) {
  RecordingGui gui;
  PsaiSetGuiServices(&gui);
  PsaiConsolePutChar('A');
  PsaiConsolePutChar(0x0000A082);  // a Shift_JIS pair, lowest byte first
  PsaiConsolePutChar(0);
  // The value is 0x44430042, with the bytes 0x42, 0x00, 0x43, 0x44 from the lowest up, so only 'B'
  // is sent.
  PsaiConsolePutChar(0x00430042 | 0x44000000);  // 'B', 0, ... stops at the zero
  PsaiSetGuiServices(nullptr);
  EXPECT_EQ(gui.console, std::string("A\x82\xa0") + "B");
}

TEST(PsaiHostServices, ModuleFileNameIsThisProgram) {
  char buffer[4096];
  std::int32_t length = PsaiModuleGetFileName(buffer, sizeof buffer);
  ASSERT_GT(length, 0);
  EXPECT_NE(std::string(buffer, static_cast<std::size_t>(length)).find("psai_time_test"), std::string::npos);
  char tiny[4];
  // Three characters and the terminator fill the four bytes: the name is cut, and the result
  // leaves out the terminator.
  EXPECT_EQ(PsaiModuleGetFileName(tiny, sizeof tiny), 3);
  EXPECT_EQ(tiny[3], '\0');
}
