// What Java code sees of float and double bit patterns. Only these conversions
// expose bits to Java, and they turn every NaN into the one canonical pattern, so
// the NaN payloads that arithmetic produces stay invisible.
#pragma once

#include <cstdint>

#include "interp/float/soft_float.h"

namespace quor {

FloatBits intBitsToFloat(std::int32_t bits);
std::int32_t floatToIntBits(FloatBits value);
DoubleBits longBitsToDouble(std::int64_t bits);
std::int64_t doubleToLongBits(DoubleBits value);

}  // namespace quor
