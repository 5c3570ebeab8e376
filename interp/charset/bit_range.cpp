/*
 * Both functions walk count bits from firstBit, finding each by byte bit / 8 and mask 1 << (bit %
 * 8): bit 10 is mask 0x04 of byte 1.
 */
#include "interp/charset/bit_range.h"

namespace quor {

void getBitRange(const std::uint8_t* bitmap, int firstBit, int count, std::uint8_t* flags) {
  // A null pointer or negative start leaves flags untouched.
  if (!bitmap || !flags || firstBit < 0) return;
  for (int i = 0; i < count; ++i) {
    int bit = firstBit + i;
    flags[i] = static_cast<std::uint8_t>(bitmap[bit / 8] & (1u << (bit % 8)));
  }
}

void setBitRange(std::uint8_t* bitmap, int firstBit, int count, const std::uint8_t* flags) {
  if (!bitmap || !flags || firstBit < 0) return;
  for (int i = 0; i < count; ++i) {
    int bit = firstBit + i;
    std::uint8_t mask = static_cast<std::uint8_t>(1u << (bit % 8));
    if (flags[i])
      bitmap[bit / 8] |= mask;
    else
      bitmap[bit / 8] &= static_cast<std::uint8_t>(~mask);
  }
}

}  // namespace quor
