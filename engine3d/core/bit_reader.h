// Least-significant-bit-first reader over the stream's bytes, used by the
// bit-packed sections of figure data. Each section starts a fresh reader.
#pragma once

#include <cstdint>

#include "stream_reader.h"

namespace l3d {

class BitReader {
 public:
  explicit BitReader(StreamReader& in) : in_(in) {}
  // Reads `width` bits (0 to 32), first bit read as the least significant.
  uint32_t bits(uint32_t width) {
    uint64_t value = 0;
    for (uint32_t done = 0; done < width;) {
      if (available_ == 0) {
        current_ = in_.u8();
        available_ = 8;
      }
      uint32_t take = width - done < available_ ? width - done : available_;
      value |= uint64_t(current_ & ((1u << take) - 1)) << done;
      current_ >>= take;
      available_ -= take;
      done += take;
    }
    return static_cast<uint32_t>(value);
  }
  int32_t signedBits(uint32_t width) {
    uint32_t v = bits(width);
    if (width == 0 || width >= 32) return static_cast<int32_t>(v);
    uint32_t sign = 1u << (width - 1);
    return static_cast<int32_t>((v ^ sign) - sign);
  }

 private:
  StreamReader& in_;
  uint32_t current_ = 0;
  uint32_t available_ = 0;
};

}  // namespace l3d
