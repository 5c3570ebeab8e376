// The handset keypad's state: one byte per handset key code (down now, down before the
// last change, went down since last asked), the per-key repeat flags, and the key masks
// and tables that game canvases, the device-control API and the UI layers read. Key codes
// follow the Windows virtual-key numbering (96-105 digits, 37-40 arrows, 13 select...).
// Written on the VM side as keys are dispatched and read by natives on the VM thread.
#pragma once

#include <cstdint>

namespace quor {

constexpr std::int32_t kKeyStateDown = 1;        // down now
constexpr std::int32_t kKeyStateWasDown = 2;     // down before the last change
constexpr std::int32_t kKeyStateWentDown = 4;    // went down since the latch was cleared

void KeyStateTableReset();
// flags bit 0: pressed. Codes outside 0..254 are ignored. Returns 0.
std::int32_t KeyStateTableSetKey(std::int32_t code, std::int32_t flags);
std::int32_t KeyStateTableGet(std::int32_t code);  // 0 outside 0..254
void KeyStateTableClearLatch(std::int32_t code);
void KeyStateTableClearKey(std::int32_t code);

// Clears every repeat flag and keeps enable; when enabled, the digits, '*', '#', the arrows
// and select repeat.
void KeyRepeatTableReset(bool enable);
// -1 outside 0..254; otherwise the key repeats when on and repeating is enabled. Returns 0.
std::int32_t KeyRepeatTableSet(std::int32_t code, bool on);
std::int32_t KeyRepeatTableGet(std::int32_t code);  // 0 outside 0..254
// At every application start: the arrows and select repeat, the digits, '*', '#' and the
// four function keys do not.
void DevResetKeyRepeatForApp();

// The key code of a platform key index (0-9 digits, 10 '*', 11 '#', 16-19 arrows, 20
// select, 21-23 upper keys, 25, 26, 256, 257); -1 for an index without one.
std::int32_t DevKeyIndexToCode(std::int32_t index);
// The key-repeat switches of the device-control API by platform key index; mayControl is
// the application's key-repeat permission. 1 on success (set) or when the key repeats (get).
std::int32_t DevSetKeyRepeatByIndex(std::int32_t index, bool on, bool mayControl);
std::int32_t DevGetKeyRepeatByIndex(std::int32_t index, bool mayControl);

// The MIDP game-canvas key mask: a key counts while down or once after a press shorter than
// the polling interval (reading clears its latch).
std::int32_t RkGameCanvasGetKeyStates();
// The device-control key mask (keys down now); alternateArrows selects the second arrow
// layout (motion-sensor key mode 1 with Ctrl held). Diagonals replace their two arrows.
std::uint32_t DevGetKeyMask(bool alternateArrows);
// Bit 0 code 8 or 115, bit 1 code 65 or 137, bit 2 code 122, bit 3 code 123 down.
std::int32_t DevGetExtraKeyMask();

// Seven words: the platform key index of the soft key each command type uses.
void RkUiGetCommandKeyTable(std::int32_t* table);
// Seventeen words, for platform key indexes 0..11 and 16..20: the Canvas game action.
void RkCanvasInitGameActionTable(std::int32_t* table);

}  // namespace quor
