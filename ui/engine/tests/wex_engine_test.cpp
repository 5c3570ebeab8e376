// The engine core: start and stop over the class table, handle and tag checks, the
// toolkit strings and the toolkit state.
#include <gtest/gtest.h>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_toolkit.h"
#include "vm/memory/native_handles.h"

using namespace wextest;

namespace {

// The tests check the toolkit below its components: which classes a start brings up, what a stop
// or a failed start leaves behind, and how handles, strings and the screen record react to bad
// input. SetUp only prepares a fresh host and keeps its function table, so a test can change
// host() before it calls start(). Expected values such as font 77, width 240 and graphics 9 come
// from that host. Failing calls are run through raisedBy and compared by error code.
class WexEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ops = freshHost(); }
  // An ASSERT inside a helper leaves only the helper, so after a failed start the test body still
  // runs on.
  void start() { ASSERT_EQ(wexToolkit_start(0, nullptr, ops), 0); }
  const WexPlatformOps* ops = nullptr;
};

// Both words are returned as a pair so that one comparison covers the whole mask.
std::pair<std::uint32_t, std::uint32_t> mask() {
  std::uint32_t first = 0, second = 0;
  wexToolkit_startedMask(&first, &second);
  return {first, second};
}

// The mask is compared in full, so a class added to or taken from the table changes the expected
// words. The second stop must succeed as well, and the start after it shows that stopping clears
// what would make a second start fail.
TEST_F(WexEngineTest, StartMarksEveryRowAndTheHostSetUpStopClearsThem) {
  start();
  EXPECT_EQ(mask(), std::make_pair(0x10000010u, 0xFFFFBDFFu)) << "31 rows; 0x200 and 0x4000 belong to none";
  EXPECT_EQ(wexGetDefaultFont(), 77);
  EXPECT_EQ(wexScreen_getWidth(), 240);
  EXPECT_EQ(wexScreen_getGraphics(), 9);
  EXPECT_EQ(wexScreen_getSoftKeyCount(), 2);
  EXPECT_EQ(wexToolkit_stop(), 0);
  EXPECT_EQ(mask(), std::make_pair(0u, 0u));
  EXPECT_EQ(wexToolkit_stop(), 0) << "a stopped toolkit calls no fini";
  EXPECT_EQ(wexToolkit_start(0, nullptr, ops), 0) << "a new start after the stop";
}

TEST_F(WexEngineTest, SecondStartIsErrorFive) {
  start();
  EXPECT_EQ(raisedBy([&] { wexToolkit_start(0, nullptr, ops); }), kWexErrorBadState);
}

// A failed start returns -1 and must undo the classes it had already started. The rows fail at
// different points: the second has a valid font and breaks on the screen. Each takes a fresh host,
// so the first row's font does not carry over.
TEST_F(WexEngineTest, FailingClassInitLeavesEveryClassStopped) {
  struct Case {
    const char* what;
    std::int32_t font, screen;
  } cases[] = {{"no default font", -1, 5}, {"no screen graphics", 77, -1}};
  for (const Case& c : cases) {
    ops = freshHost();
    host().defaultFont = c.font;
    host().screen = c.screen;
    EXPECT_EQ(wexToolkit_start(0, nullptr, ops), -1) << c.what;
    EXPECT_EQ(mask(), std::make_pair(0u, 0u)) << c.what;
    EXPECT_EQ(wexToolkit_state(), nullptr) << c.what;
  }
}

TEST_F(WexEngineTest, HandleChecksRaiseTheirCodes) {
  start();
  // The first word of a block is its tag. Writing kWexTagArray there lets the bool case pass the
  // tag check and fail on its value, while the string case fails on the tag.
  WexHandle h = wexHandle_alloc(8);
  *static_cast<std::uint32_t*>(wexHandle_lock(h)) = kWexTagArray;
  wexHandle_unlock(h);
  int allocs = host().memAllocCalls;
  EXPECT_EQ(wexMem_alloc(-1), nullptr);
  EXPECT_EQ(host().memAllocCalls, allocs) << "a negative size never reaches the host";
  struct Case {
    const char* what;
    std::function<void()> call;
    std::int32_t code;
  } cases[] = {
      {"free NULL", [] { wexMem_free(nullptr); }, 4},
      {"lock 0", [] { wexHandle_lock(0); }, 4},
      {"lock -1", [] { wexHandle_lock(-1); }, 4},
      {"unlock -1", [] { wexHandle_unlock(-1); }, 4},
      {"free 0", [] { wexHandle_free(0); }, 4},
      {"unknown handle", [] { wexHandle_lock(0x10000F00); }, 7},
      {"wrong tag", [h] { wexHandle_lockTyped(h, 0, kWexTagString); }, 4},
      {"bool 2", [h] { wexHandle_writeBool(h, 0, kWexTagArray, 4, 2); }, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(raisedBy(c.call), c.code) << c.what;
  // Freeing gives 0 for an unlocked block and -1 for a pinned one, so this also shows that the
  // refused bool left no lock behind.
  EXPECT_EQ(quor::freeHandle(static_cast<quor::NativeHandle>(h)), 0) << "the tag mismatch unlocked the block";
}

TEST_F(WexEngineTest, StringsKeepTheirUnitsAndRefuseBadLengths) {
  start();
  const char16_t abc[] = u"abc";
  WexHandle s = wexString_create(abc, 3);
  EXPECT_EQ(wexString_length(s), 3);
  // The characters are copied into a string while the lock holds; each lockChars needs its own
  // unlockChars, or the string can no longer be changed or deleted.
  EXPECT_EQ(std::u16string(wexString_lockChars(s), 3), u"abc");
  wexString_unlockChars(s);
  WexHandle empty = wexString_create(nullptr, 0);
  EXPECT_EQ(wexString_length(empty), 0) << "length 0 and no characters is valid";
  struct Case {
    const char* what;
    const char16_t* chars;
    std::int32_t length, capacity;
  } bad[] = {{"negative length", abc, -1, 3},
             {"capacity below length", abc, 3, 2},
             {"negative capacity", nullptr, 0, -1},
             {"capacity too large", nullptr, 0, 0x3FFFFFF6},
             {"no chars", nullptr, 2, 2}};
  for (const Case& c : bad)
    EXPECT_EQ(raisedBy([&] { wexString_new(c.chars, c.length, c.capacity, true); }), 3) << c.what;
  EXPECT_EQ(raisedBy([&] { wexStringBuffer_capacity(s); }), 4) << "a fixed string is no buffer";
}

// The insert takes the count before the offset, the remove the offset before the count. "adef"
// with two units put in at 1 becomes "abcdef", which just fills the capacity of 6; taking three
// out at 1 leaves "aef".
TEST_F(WexEngineTest, StringBufferEditsAndItsRefusals) {
  start();
  WexHandle b = wexStringBuffer_create(6);
  wexStringBuffer_set(b, u"adef", 4);
  wexStringBuffer_insert(b, u"bc", 2, 1);
  EXPECT_EQ(std::u16string(wexString_lockChars(b), 6), u"abcdef");
  wexString_unlockChars(b);
  wexStringBuffer_remove(b, 1, 3);
  EXPECT_EQ(wexString_length(b), 3);
  EXPECT_EQ(std::u16string(wexString_lockChars(b), 3), u"aef");
  wexString_unlockChars(b);
  wexStringBuffer_insert(b, u"x", 0, 3);
  EXPECT_EQ(wexString_length(b), 3) << "a count of 0 changes nothing";
  // The rows rely on the buffer still holding 3 of 6 units, so a refusal must not change it.
  // Inserting 4 would make 7, and removing 2 at offset 2 would reach 4.
  struct Case {
    const char* what;
    std::function<void()> call;
  } bad[] = {
      {"set beyond the capacity", [b] { wexStringBuffer_set(b, u"1234567", 7); }},
      {"insert past the length", [b] { wexStringBuffer_insert(b, u"x", 1, 4); }},
      {"insert beyond the capacity", [b] { wexStringBuffer_insert(b, u"1234", 4, 0); }},
      {"remove past the length", [b] { wexStringBuffer_remove(b, 2, 2); }},
      {"negative count", [b] { wexStringBuffer_remove(b, 0, -1); }},
  };
  for (const Case& c : bad) EXPECT_EQ(raisedBy(c.call), 3) << c.what;
  WexHandle zero = wexStringBuffer_create(0);
  wexStringBuffer_set(zero, nullptr, 0);
  EXPECT_EQ(raisedBy([zero] { wexStringBuffer_set(zero, u"a", 1); }), 3) << "capacity 0 takes only empty contents";
}

// Locks are counted: two locks and one unlock leave one, and that is enough to refuse deleting,
// setting and freeing the block. The surplus unlock is tried before the delete, since afterwards
// the handle would raise 7 instead of 5.
TEST_F(WexEngineTest, LockedStringsCannotChangeOrBeDeleted) {
  start();
  WexHandle b = wexStringBuffer_create(4);
  wexString_lockChars(b);
  wexString_lockChars(b);
  wexString_unlockChars(b);
  EXPECT_EQ(raisedBy([b] { wexString_delete(b); }), 5) << "still locked once";
  EXPECT_EQ(raisedBy([b] { wexStringBuffer_set(b, u"a", 1); }), 5);
  EXPECT_EQ(quor::freeHandle(static_cast<quor::NativeHandle>(b)), -1) << "the block stays pinned";
  wexString_unlockChars(b);
  EXPECT_EQ(raisedBy([b] { wexString_unlockChars(b); }), 5) << "count already 0";
  wexString_delete(b);
  EXPECT_EQ(raisedBy([b] { wexString_length(b); }), 7) << "the handle is gone";
}

TEST_F(WexEngineTest, DirectionAndPreferenceColours) {
  start();
  // A component direction of 0 follows the language; 1 is left to right and 2 right to left
  // whatever the language says.
  struct Case {
    std::int32_t language, component;
    bool rtl;
  } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, false}, {1, 1, false}, {0, 2, true}, {1, 2, true}};
  for (const Case& c : cases) {
    wexSetLanguageDirection(c.language);
    EXPECT_EQ(wexIsRightToLeft(c.component), c.rtl) << c.language << "/" << c.component;
  }
  EXPECT_EQ(raisedBy([] { wexSetLanguageDirection(2); }), 3);
  const std::uint32_t defaults[6] = {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(wexGetPrefColor(i), defaults[i]) << i;
  // Index 5 is the last valid one, and the colour comes back with its top byte 0x12 unchanged.
  wexSetPrefColor(5, 0x12345678);
  EXPECT_EQ(wexGetPrefColor(5), 0x12345678u);
  EXPECT_EQ(raisedBy([] { wexGetPrefColor(6); }), 3);
  EXPECT_EQ(raisedBy([] { wexSetPrefColor(-1, 0); }), 3);
}

// Without a surface the refresh still returns 0 but takes nothing over: the width stays 240
// although the host already says 100. Once there is a surface, the width and the graphics are
// replaced together.
TEST_F(WexEngineTest, ScreenRefreshKeepsTheRecordWithoutASurface) {
  start();
  host().screen = -1;
  host().screenWidth = 100;
  EXPECT_EQ(wexScreen_refresh(), 0);
  EXPECT_EQ(wexScreen_getWidth(), 240);
  host().screen = 6;
  host().graphics = 11;
  EXPECT_EQ(wexScreen_refresh(), 0);
  EXPECT_EQ(wexScreen_getWidth(), 100);
  EXPECT_EQ(wexScreen_getGraphics(), 11);
  EXPECT_EQ(host().drawn.back(), "destroy 9") << "the old graphics is destroyed";
}

// The toolkit started under a full-screen layout (no bar) learns of the bar when the
// layout changes back, and the other way round.
TEST_F(WexEngineTest, ScreenRefreshRenewsTheSoftKeyCountWithTheLayout) {
  // The count has to be set before the start, which reads it from the host.
  host().softKeyCount = 0;
  start();
  EXPECT_EQ(wexScreen_getSoftKeyCount(), 0);
  host().softKeyCount = 2;
  EXPECT_EQ(wexScreen_refresh(), 0);
  EXPECT_EQ(wexScreen_getSoftKeyCount(), 2);
  host().softKeyCount = 0;
  EXPECT_EQ(wexScreen_refresh(), 0);
  EXPECT_EQ(wexScreen_getSoftKeyCount(), 0);
}

}  // namespace
