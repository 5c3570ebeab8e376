// The handset's key state bytes (bit 0 down now, bit 1 down before, bit 2 pressed since
// read) that the platform keeps for every key it dispatches, until the device emulation
// provides its own table.
#pragma once

#include <cstdint>

void KeyStateTableReset();
void KeyStateTableSetKey(std::int32_t code, std::int32_t flags);
// The state byte; reading clears bit 2.
std::uint8_t KeyStateTableGet(std::int32_t code);
void KeyStateTableClearKey(std::int32_t code);
