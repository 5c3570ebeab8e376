// Internal: argument checks shared by the transfer encodings.
#pragma once

#include <cstdint>

#include "interp/charset/stream_codes.h"
#include "interp/charset/stream_output.h"

namespace quor::stream_detail {

struct TransferCall {
  int error = 0;        // a negative code, or 0 to go on
  bool counting = false;
  std::uint32_t state = 0;
};

inline TransferCall checkTransferCall(const std::uint8_t* src, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                                      std::uint32_t* state) {
  TransferCall call;
  if (!src) {
    call.error = kStreamNullArgument;
  } else if (!dst && !next && !state && dstLen == 0) {
    call.counting = true;
  } else if (!dst || !next || !state || dstLen < 1) {
    call.error = kStreamNullArgument;
  } else {
    call.state = *state;
  }
  return call;
}

// Stores where the next call starts: nothing when all is done.
inline void finishTransferCall(const std::uint8_t** next, std::uint32_t* state, const std::uint8_t* at,
                               std::uint32_t word) {
  if (next) *next = at;
  if (state) *state = word;
}

}  // namespace quor::stream_detail
