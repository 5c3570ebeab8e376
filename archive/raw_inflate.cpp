/*
 * Decodes one raw deflate stream through zlib, pulling compressed pieces from a callback as they
 * are needed. inflateRawExact owns the z_stream and judges the outcome, runInflate drives the loop
 * and feedInput supplies input; zlib's counters inside the stream carry the state between them.
 */
#include "archive/raw_inflate.h"

#include <zlib.h>

namespace quor {

namespace {

// Negative window bits select zlib's raw mode: no zlib or gzip wrapper.
constexpr int kRawDeflateWindowBits = -15;

bool feedInput(z_stream& stream, InflateChunkSource next, void* source, std::uint32_t remaining) {
  const std::uint8_t* chunk = nullptr;
  std::int32_t length = next(source, &chunk);
  if (length <= 0 || chunk == nullptr) return false;
  // A piece may run past the entry, so it is cut to the bytes still owed: with 100 left and a
  // 512-byte piece, zlib sees 100.
  std::uint32_t usable = static_cast<std::uint32_t>(length) < remaining ? static_cast<std::uint32_t>(length) : remaining;
  stream.next_in = const_cast<Bytef*>(chunk);
  stream.avail_in = usable;
  return true;
}

bool runInflate(z_stream& stream, InflateChunkSource next, void* source, std::uint32_t compressedSize) {
  for (;;) {
    if (stream.avail_in == 0 && stream.total_in < compressedSize &&
        !feedInput(stream, next, source, compressedSize - static_cast<std::uint32_t>(stream.total_in))) {
      return false;
    }
    int result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) return true;
    if (result == Z_OK) continue;
    // Z_BUF_ERROR: no progress possible (output full, or input exhausted at the compressed size).
    return false;
  }
}

}  // namespace

bool inflateRawExact(InflateChunkSource next, void* source, std::uint32_t compressedSize,
                     std::uint8_t* destination, std::uint32_t outputSize) {
  if (next == nullptr || compressedSize == 0) return false;
  std::uint8_t unused = 0;
  z_stream stream{};
  if (inflateInit2(&stream, kRawDeflateWindowBits) != Z_OK) return false;
  // zlib refuses a null next_out even with nothing to write, so an empty entry points at a dummy
  // byte that avail_out 0 keeps untouched.
  stream.next_out = outputSize > 0 ? destination : &unused;
  stream.avail_out = outputSize;
  bool ended = runInflate(stream, next, source, compressedSize);
  bool exact = ended && stream.avail_in == 0 && stream.total_in == compressedSize && stream.total_out == outputSize;
  inflateEnd(&stream);
  return exact;
}

}  // namespace quor
