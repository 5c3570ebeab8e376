#include "net/bluetooth/fuzz/bt_frame_fuzz_target.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "net/bluetooth/bt_data_socket.h"

namespace {

// The stream: the input's bytes after the first four, handed out in pieces of at most
// `piece` bytes.
struct Stream {
  const std::uint8_t* data;
  std::size_t size, at;
  std::int32_t piece;
};

std::int32_t take(void* context, std::uint8_t* buffer, std::int32_t size) {
  auto* stream = static_cast<Stream*>(context);
  if (size < 0) std::abort();
  std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(size), stream->size - stream->at,
                                          static_cast<std::size_t>(stream->piece)});
  std::copy(stream->data + stream->at, stream->data + stream->at + n, buffer);
  stream->at += n;
  return static_cast<std::int32_t>(n);
}

}  // namespace

void fuzzBtFrames(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  std::int32_t room = data[0] * 4;
  std::int32_t largest = data[1] * 64 + data[2];
  Stream stream{data + 4, size - 4, 0, data[3] % 16 + 1};
  std::int32_t pending = kBtFrameNoHeader;
  // A guard byte after the buffer shows a write out of bounds.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(room) + 1, 0xA5);
  for (int frames = 0; frames < 1000; ++frames) {
    std::size_t before = stream.at;
    std::int32_t n = BtReadFrame(&take, &stream, &pending, buffer.data(), room, largest);
    if (buffer[static_cast<std::size_t>(room)] != 0xA5) std::abort();
    if (n > room || n < -1) std::abort();
    if (n < 0) {
      if (pending != kBtFrameFailed) std::abort();
      // A failed reader stays failed.
      if (BtReadFrame(&take, &stream, &pending, buffer.data(), room, largest) != -1) std::abort();
      return;
    }
    if (pending != kBtFrameNoHeader || stream.at - before < 4 + static_cast<std::size_t>(n)) std::abort();
  }
}
