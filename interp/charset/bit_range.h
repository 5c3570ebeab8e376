// Copies between a bitmap (least significant bit of a byte first) and one flag
// byte per bit; used by the collector's stack-map builder.
#pragma once

#include <cstdint>

namespace quor {

// flags[i] = the bit's own value within its byte (non-zero, not 1, when set).
void getBitRange(const std::uint8_t* bitmap, int firstBit, int count, std::uint8_t* flags);
// Sets bit firstBit + i when flags[i] != 0, else clears it.
void setBitRange(std::uint8_t* bitmap, int firstBit, int count, const std::uint8_t* flags);

}  // namespace quor
