/*
 * Keeps two module-wide byte tables indexed by key code, one for press state and one for repeat
 * flags, and derives key masks from the first. Presses and releases enter through
 * KeyStateTableSetKey, and the mask functions read what it stored. RkGameCanvasGetKeyStates also
 * clears latches as it reads, so a second call can give a different answer. Repeat flags can be
 * turned on only while the switch set by KeyRepeatTableReset is on, so that call has to come
 * before the application defaults or single keys are set.
 */
#include "vmhost/keypad/keypad_state.h"

#include <cstring>
#include <initializer_list>

namespace quor {
namespace {

// The table size, so the last valid code is 254.
constexpr std::int32_t kCodes = 255;

std::uint8_t keyStates[kCodes];
std::uint8_t keyRepeats[kCodes];
bool repeatEnabled = false;

bool validCode(std::int32_t code) { return code >= 0 && code < kCodes; }
bool down(std::int32_t code) { return validCode(code) && (keyStates[code] & kKeyStateDown) != 0; }

struct MaskBit {
  std::int32_t code;
  std::uint32_t bit;
};

// The MIDP game-key bits: 1 << GAME_A (9) for digit 7, GAME_B for 9, GAME_C '*', GAME_D '#',
// LEFT, UP, RIGHT, DOWN and FIRE for the arrows and select.
constexpr MaskBit kGameBits[] = {{103, 512}, {105, 1024}, {106, 2048}, {95, 4096}, {37, 4},
                                 {38, 2},    {39, 32},    {40, 64},    {13, 256}};

struct ArrowLayout {
  std::uint32_t up, left, right, down, upRight, upLeft, downRight, downLeft;
};
// The first layout leaves out 0x10000 to 0x80000, which DevGetKeyMask gives to codes 13, 113, 114
// and 115.
constexpr ArrowLayout kArrowLayouts[2] = {
    {0x1000, 0x2000, 0x4000, 0x8000, 0x100000, 0x200000, 0x400000, 0x800000},
    {0x1000000, 0x2000000, 0x4000000, 0x8000000, 0x10000000, 0x20000000, 0x40000000, 0x80000000},
};

std::uint32_t arrowMask(const ArrowLayout& a) {
  bool up = down(38), left = down(37), right = down(39), low = down(40);
  std::uint32_t mask = (up ? a.up : 0) | (left ? a.left : 0) | (right ? a.right : 0) | (low ? a.down : 0);
  const struct {
    bool on;
    std::uint32_t diagonal, first, second;
  } diagonals[] = {{up && left, a.upLeft, a.up, a.left},
                   {up && right, a.upRight, a.up, a.right},
                   {low && left, a.downLeft, a.down, a.left},
                   {low && right, a.downRight, a.down, a.right}};
  // With up, down and left held in the first layout, the mask starts as 0xB000, both left
  // diagonals are added, all three arrows are removed and 0xA00000 remains. Up and down alone form
  // no diagonal, so both stay.
  std::uint32_t removed = 0;
  for (const auto& d : diagonals)
    if (d.on) {
      mask |= d.diagonal;
      removed |= d.first | d.second;
    }
  return mask & ~removed;
}

}  // namespace

void KeyStateTableReset() { std::memset(keyStates, 0, sizeof keyStates); }

std::int32_t KeyStateTableSetKey(std::int32_t code, std::int32_t flags) {
  if (!validCode(code)) return 0;
  std::uint8_t state = keyStates[code];
  bool wasDown = state & kKeyStateDown;
  // The old down bit becomes the was-down bit and the latch is carried over. From 0, a press gives
  // 5, a repeat 7, a release 6 and a second release 4.
  state = static_cast<std::uint8_t>((state & kKeyStateWentDown) | (wasDown ? kKeyStateWasDown : 0));
  // The latch is set only when the key was up, so repeats of a held key do not set it again once
  // it has been cleared.
  if (flags & 1) state |= kKeyStateDown | (wasDown ? 0 : kKeyStateWentDown);
  keyStates[code] = state;
  return 0;
}

std::int32_t KeyStateTableGet(std::int32_t code) { return validCode(code) ? keyStates[code] : 0; }

void KeyStateTableClearLatch(std::int32_t code) {
  if (validCode(code)) keyStates[code] &= static_cast<std::uint8_t>(~kKeyStateWentDown);
}

// Forgets the down bit too, so the next press event counts as a new press and sets the latch even
// if the key was held throughout.
void KeyStateTableClearKey(std::int32_t code) {
  if (validCode(code)) keyStates[code] = 0;
}

void KeyRepeatTableReset(bool enable) {
  // Clearing comes before the early return, so switching repeat off also drops flags set earlier.
  std::memset(keyRepeats, 0, sizeof keyRepeats);
  repeatEnabled = enable;
  if (!enable) return;
  for (std::int32_t code = 96; code <= 106; ++code) keyRepeats[code] = 1;
  for (std::int32_t code : {95, 38, 37, 39, 40, 13}) keyRepeats[code] = 1;
}

std::int32_t KeyRepeatTableSet(std::int32_t code, bool on) {
  if (!validCode(code)) return -1;
  // With the switch off the request still succeeds but stores 0, and turning the switch on later
  // does not bring it back.
  keyRepeats[code] = on && repeatEnabled ? 1 : 0;
  return 0;
}

std::int32_t KeyRepeatTableGet(std::int32_t code) { return validCode(code) ? keyRepeats[code] : 0; }

void DevResetKeyRepeatForApp() {
  for (std::int32_t code = 96; code <= 106; ++code) KeyRepeatTableSet(code, false);
  KeyRepeatTableSet(95, false);
  // Goes through KeyRepeatTableSet, so these keys stay without repeat while the switch is off.
  for (std::int32_t code : {37, 38, 39, 40, 13}) KeyRepeatTableSet(code, true);
  for (std::int32_t code = 112; code <= 115; ++code) KeyRepeatTableSet(code, false);
}

std::int32_t DevKeyIndexToCode(std::int32_t index) {
  if (index >= 0 && index <= 9) return 96 + index;
  switch (index) {
    case 10: return 106;
    case 11: return 95;
    case 16: return 37;
    case 17: return 38;
    case 18: return 39;
    case 19: return 40;
    case 20: return 13;
    case 21: return 113;
    case 22: return 114;
    case 23: return 115;
    case 25: return 65;
    case 26: return 8;
    case 256: return 122;
    case 257: return 123;
    default: return -1;
  }
}

std::int32_t DevSetKeyRepeatByIndex(std::int32_t index, bool on, bool mayControl) {
  std::int32_t code = DevKeyIndexToCode(index);
  // A missing permission and an index without a code both give 0, and the flag is left alone.
  if (!mayControl || code < 0) return 0;
  return KeyRepeatTableSet(code, on) == 0 ? 1 : 0;
}

std::int32_t DevGetKeyRepeatByIndex(std::int32_t index, bool mayControl) {
  std::int32_t code = DevKeyIndexToCode(index);
  return mayControl && code >= 0 && KeyRepeatTableGet(code) ? 1 : 0;
}

std::int32_t RkGameCanvasGetKeyStates() {
  std::int32_t mask = 0;
  for (const MaskBit& key : kGameBits) {
    // A key pressed and released between polls has state 6 and is found by its latch. The codes in
    // kGameBits all lie inside the table, so no range check is needed.
    if (!(keyStates[key.code] & (kKeyStateDown | kKeyStateWentDown))) continue;
    mask |= static_cast<std::int32_t>(key.bit);
    // Without this a released key would be reported at every later poll. A held key still matches
    // by its down bit.
    KeyStateTableClearLatch(key.code);
  }
  return mask;
}

std::uint32_t DevGetKeyMask(bool alternateArrows) {
  std::uint32_t mask = 0;
  for (std::int32_t digit = 0; digit <= 9; ++digit)
    if (down(96 + digit)) mask |= 1u << digit;
  const MaskBit others[] = {{106, 0x400}, {95, 0x800}, {13, 0x10000}, {113, 0x20000}, {114, 0x40000}, {115, 0x80000}};
  for (const MaskBit& key : others)
    if (down(key.code)) mask |= key.bit;
  return mask | arrowMask(kArrowLayouts[alternateArrows ? 1 : 0]);
}

std::int32_t DevGetExtraKeyMask() {
  // Code 115 counts here and also sets 0x80000 in DevGetKeyMask.
  return (down(8) || down(115) ? 1 : 0) | (down(65) || down(137) ? 2 : 0) | (down(122) ? 4 : 0) |
         (down(123) ? 8 : 0);
}

void RkUiGetCommandKeyTable(std::int32_t* table) {
  for (int i = 0; i < 6; ++i) table[i] = 21;
  table[6] = 22;
}

void RkCanvasInitGameActionTable(std::int32_t* table) {
  // Indexes 0..11 (digits, '*', '#'), then 16..20 (left, up, right, down, select).
  constexpr std::int32_t kActions[17] = {0, 0, 0, 0, 0, 0, 0, 9, 0, 10, 11, 12, 2, 1, 5, 6, 8};
  // Entries from 12 on belong to index i + 4, so up, index 17, is at 13 with action 1. That agrees
  // with kGameBits, where up is 1 << 1 = 2. The caller's table must have room for 17 words.
  for (int i = 0; i < 17; ++i) table[i] = kActions[i];
}

}  // namespace quor
