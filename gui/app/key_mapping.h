// Qt key events as the Windows virtual-key codes and key-message flag words that the
// handset key handling is written against.
#pragma once

#include <cstdint>

class QKeyEvent;

struct WinKey {
  int virtualKey = 0;         // 0 for keys without a code
  std::uint32_t flagWord = 0;  // the high word of a WM_KEYDOWN/WM_KEYUP lParam
  std::uint32_t repeatCount = 1;
};

// Bits of the flag word.
constexpr std::uint32_t kKeyFlagExtended = 1u << 8;
constexpr std::uint32_t kKeyFlagPreviousDown = 1u << 14;
constexpr std::uint32_t kKeyFlagReleased = 1u << 15;

WinKey MapQtKey(const QKeyEvent& event);
// Qt reports a held key as release and press pairs marked auto-repeat (CHeldKeyFilter marks
// the pairs Qt missed); the key was never let go, so such a release is dropped and the press
// that follows it is a repeat.
bool IsAutoRepeatRelease(const QKeyEvent& event);
// The table behind MapQtKey: Qt key code and whether it came from the numeric pad.
int QtKeyToVirtualKey(int qtKey, bool keypad);
