// The keypad tables: state bytes through presses and releases, the latch that lets a game
// canvas see a short press once, the repeat flags and their enable switch, the masks with
// their diagonals, and the index tables.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "vmhost/keypad/keypad_state.h"

namespace {

using namespace quor;

class KeypadState : public testing::Test {
 protected:
  // The tables outlive each test, so without these resets keys and flags from one test would show
  // in the next. Every test starts with the repeat switch on.
  void SetUp() override {
    KeyStateTableReset();
    KeyRepeatTableReset(true);
  }
  static void press(std::int32_t code) { KeyStateTableSetKey(code, 1); }
  static void release(std::int32_t code) { KeyStateTableSetKey(code, 0); }
};

TEST_F(KeypadState, StateBytesFollowPressesAndReleases) {
  press(37);
  // The byte goes through 5, 7 and 6 here, and clearing the latch leaves 2.
  EXPECT_EQ(KeyStateTableGet(37), kKeyStateDown | kKeyStateWentDown);
  press(37);  // a repeat: still down, was down
  EXPECT_EQ(KeyStateTableGet(37), kKeyStateDown | kKeyStateWasDown | kKeyStateWentDown);
  release(37);
  EXPECT_EQ(KeyStateTableGet(37), kKeyStateWasDown | kKeyStateWentDown);
  KeyStateTableClearLatch(37);
  EXPECT_EQ(KeyStateTableGet(37), kKeyStateWasDown);
  press(13);
  KeyStateTableClearKey(13);
  EXPECT_EQ(KeyStateTableGet(13), 0);
  // An ignored code returns 0 just as an accepted one does, so the result does not tell them
  // apart.
  EXPECT_EQ(KeyStateTableSetKey(300, 1), 0);
  EXPECT_EQ(KeyStateTableGet(300), 0);
  EXPECT_EQ(KeyStateTableGet(-1), 0);
}

TEST_F(KeypadState, AShortPressIsSeenByTheGameCanvasOnce) {
  press(103);
  release(103);
  // The release left state 6, whose latch bit gives 512. Reading clears that bit and leaves 2,
  // which the next poll does not count.
  EXPECT_EQ(RkGameCanvasGetKeyStates(), 512);
  EXPECT_EQ(RkGameCanvasGetKeyStates(), 0);
  press(38);  // held: seen at every poll
  press(13);
  EXPECT_EQ(RkGameCanvasGetKeyStates(), 2 | 256);
  EXPECT_EQ(RkGameCanvasGetKeyStates(), 2 | 256);
  // The first poll cleared the latch, leaving state 1. The repeat makes it 3, with no new latch,
  // and the down bit alone keeps the key in the mask.
  press(38);  // a repeat does not blink the bit
  EXPECT_EQ(RkGameCanvasGetKeyStates(), 2 | 256);
}

TEST_F(KeypadState, DiagonalsReplaceTheirArrowsInTheDeviceMask) {
  const struct {
    std::initializer_list<std::int32_t> keys;
    bool alternate;
    std::uint32_t mask;
  } cases[] = {
      {{38}, false, 0x1000},
      {{38, 37}, false, 0x200000},
      {{38, 40, 37}, false, 0x200000 | 0x800000},
      {{40, 39}, false, 0x400000},
      {{38, 39}, true, 0x10000000},
      {{37}, true, 0x2000000},
      {{96, 105, 106, 95, 13, 113, 114, 115}, false, 0x1 | 0x200 | 0x400 | 0x800 | 0x10000 | 0x20000 | 0x40000 | 0x80000},
  };
  for (const auto& c : cases) {
    // Keys of the previous case would otherwise still be down and add their bits to this mask.
    KeyStateTableReset();
    for (std::int32_t key : c.keys) press(key);
    EXPECT_EQ(DevGetKeyMask(c.alternate), c.mask) << std::hex << c.mask;
  }
  KeyStateTableReset();
  // One key for each bit: 115 gives 1, 137 gives 2, 122 gives 4 and 123 gives 8, together 15.
  for (std::int32_t key : {115, 137, 122, 123}) press(key);
  EXPECT_EQ(DevGetExtraKeyMask(), 15);
  // Bit 0 passes from code 115 to code 8, so the mask stays 15 although a different key holds it.
  release(115);
  press(8);
  EXPECT_EQ(DevGetExtraKeyMask(), 15);
}

TEST_F(KeypadState, RepeatFlagsFollowTheEnableSwitchAndTheApplicationDefaults) {
  for (std::int32_t code : {96, 105, 106, 95, 38, 37, 39, 40, 13}) EXPECT_EQ(KeyRepeatTableGet(code), 1) << code;
  // The reset in SetUp turns on no function key.
  EXPECT_EQ(KeyRepeatTableGet(113), 0);
  DevResetKeyRepeatForApp();
  for (std::int32_t code : {96, 105, 106, 95, 113}) EXPECT_EQ(KeyRepeatTableGet(code), 0) << code;
  for (std::int32_t code : {37, 38, 39, 40, 13}) EXPECT_EQ(KeyRepeatTableGet(code), 1) << code;
  // 255 is the first code past the table.
  EXPECT_EQ(KeyRepeatTableSet(255, true), -1);
  EXPECT_EQ(KeyRepeatTableGet(300), 0);

  // Index 2 is code 98, which the application defaults have just turned off, so the 1 read back
  // next comes from this call.
  EXPECT_EQ(DevSetKeyRepeatByIndex(2, true, true), 1);
  EXPECT_EQ(DevGetKeyRepeatByIndex(2, true), 1);
  // The flag is still on, but without the permission the answer is 0.
  EXPECT_EQ(DevGetKeyRepeatByIndex(2, false), 0);  // no permission
  EXPECT_EQ(DevSetKeyRepeatByIndex(2, true, false), 0);
  // 24 is a gap between mapped indexes, while 255 and 258 lie on either side of the pair 256 and
  // 257.
  for (std::int32_t index : {24, 255, -1, 258}) {
    EXPECT_EQ(DevSetKeyRepeatByIndex(index, true, true), 0) << index;
    EXPECT_EQ(DevGetKeyRepeatByIndex(index, true), 0) << index;
  }
  // Clears the flag set for index 2 and turns the switch off, so the set that follows returns 1
  // and stores 0.
  KeyRepeatTableReset(false);
  EXPECT_EQ(DevSetKeyRepeatByIndex(2, true, true), 1);  // accepted, but nothing repeats
  EXPECT_EQ(DevGetKeyRepeatByIndex(2, true), 0);
  // The defaults ask for repeat on the arrows, but the switch is off and code 37 stays at 0.
  DevResetKeyRepeatForApp();
  EXPECT_EQ(KeyRepeatTableGet(37), 0);
}

TEST_F(KeypadState, IndexAndActionTables) {
  // Indexes 12, 24 and 27 have no key and must give -1, not the code of a neighbour.
  const std::pair<std::int32_t, std::int32_t> codes[] = {{0, 96},   {9, 105},  {10, 106}, {11, 95},  {16, 37},
                                                         {17, 38},  {18, 39},  {19, 40},  {20, 13},  {21, 113},
                                                         {22, 114}, {23, 115}, {25, 65},  {26, 8},   {256, 122},
                                                         {257, 123}, {12, -1}, {24, -1}, {27, -1}};
  for (auto [index, code] : codes) EXPECT_EQ(DevKeyIndexToCode(index), code) << index;
  std::int32_t commands[7];
  RkUiGetCommandKeyTable(commands);
  EXPECT_EQ(std::vector<std::int32_t>(commands, commands + 7), (std::vector<std::int32_t>{21, 21, 21, 21, 21, 21, 22}));
  // Exactly the 17 words the function writes; a shorter array would be overrun.
  std::int32_t actions[17];
  RkCanvasInitGameActionTable(actions);
  EXPECT_EQ(std::vector<std::int32_t>(actions, actions + 17),
            (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 9, 0, 10, 11, 12, 2, 1, 5, 6, 8}));
}

}  // namespace
