#include "net/natives/inflate_step.h"

namespace quor::net {

namespace {

// The position (offset, count) a step works on, or false when it leaves the array.
bool place(std::int32_t arrayLength, std::int32_t length, std::int32_t* offset, uInt* count) {
  if (length >= 0) {
    *offset = 0;
    *count = static_cast<uInt>(length);
  }
  return *offset >= 0 && *offset <= arrayLength && *count <= static_cast<uInt>(arrayLength - *offset);
}

}  // namespace

int inflaterStep(InflaterStream& stream, std::uint8_t* in, std::int32_t inArrayLength, std::int32_t inLength,
                 std::uint8_t* out, std::int32_t outArrayLength, std::int32_t outLength) {
  z_stream& z = stream.z;
  if (!place(inArrayLength, inLength, &stream.inOffset, &z.avail_in) ||
      !place(outArrayLength, outLength, &stream.outOffset, &z.avail_out)) {
    return Z_STREAM_ERROR;
  }
  z.next_in = in + stream.inOffset;
  z.next_out = out + stream.outOffset;
  int result = inflate(&z, Z_NO_FLUSH);
  stream.inOffset = static_cast<std::int32_t>(z.next_in - in);
  stream.outOffset = static_cast<std::int32_t>(z.next_out - out);
  // The arrays may move before the next step: no address outlives this one.
  z.next_in = nullptr;
  z.next_out = nullptr;
  return result;
}

}  // namespace quor::net
