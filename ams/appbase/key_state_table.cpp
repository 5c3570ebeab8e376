/*
 * Keeps one atomic state byte for each key code from 0 to 255 and ignores codes outside that
 * range.
 */
#include "ams/appbase/key_state_table.h"

#include <atomic>

namespace {

constexpr std::int32_t kKeys = 256;
std::atomic<std::uint8_t> states[kKeys];

bool valid(std::int32_t code) { return code >= 0 && code < kKeys; }

}  // namespace

void KeyStateTableReset() {
  for (auto& state : states) state = 0;
}

void KeyStateTableSetKey(std::int32_t code, std::int32_t flags) {
  if (!valid(code)) return;
  std::uint8_t before = states[code] & 1;
  std::uint8_t now = flags & 1;
  // A first press gives 1 | 4 = 5 and a repeat gives 7; a read then returns 7 and leaves 3.
  std::uint8_t pressed = (now && !before) ? 4 : (states[code] & 4);
  states[code] = static_cast<std::uint8_t>(now | (before << 1) | pressed);
}

std::uint8_t KeyStateTableGet(std::int32_t code) {
  if (!valid(code)) return 0;
  return states[code].fetch_and(static_cast<std::uint8_t>(~4u));
}

void KeyStateTableClearKey(std::int32_t code) {
  if (valid(code)) states[code] = 0;
}
