// One step of a zlib inflater whose input and output are Java arrays that may move
// between steps: the stream keeps its positions as offsets into the arrays, and each
// step turns them into addresses of the arrays as they lie now (pinned for the step).
#pragma once

#include <zlib.h>

#include <cstdint>

namespace quor::net {

struct InflaterStream {
  z_stream z;
  std::int32_t inOffset;   // where the unread input starts in the last input array
  std::int32_t outOffset;  // where the free output starts in the last output array
};

// Lengths of 0 or more start a new input (or output) at the array's start; a negative
// length goes on from the offset and count the previous step left. Runs inflate without
// flushing and returns zlib's result; Z_STREAM_ERROR when a position would lie outside
// an array (the arrays given are shorter than the ones before, or a length is too
// large).
int inflaterStep(InflaterStream& stream, std::uint8_t* in, std::int32_t inArrayLength, std::int32_t inLength,
                 std::uint8_t* out, std::int32_t outArrayLength, std::int32_t outLength);

}  // namespace quor::net
