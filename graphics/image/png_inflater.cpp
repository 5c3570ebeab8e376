// The decoder's inflater over zlib: a growing input buffer of compressed bytes and an
// output buffer of inflated bytes, both within fixed bounds. A feed inflates only what the
// output holds; the caller reads rows out and feeds nothing to inflate the rest, so a
// highly compressible piece never needs more output than a few rows.
#include <zlib.h>

#include <cstring>

#include "graphics/image/png_decoder.h"

namespace {

constexpr std::uint32_t kDefaultBounds[4] = {256, 10240, 256, 46080};
constexpr std::uint32_t kOutputGrowth = 2048;

struct Buffer {
  std::uint8_t* data;
  std::uint32_t capacity;
  std::uint32_t start;  // first byte not yet consumed
  std::uint32_t end;    // end of the bytes held
};

struct InflaterState {
  std::uint32_t minimumInput, maximumInput, minimumOutput, maximumOutput;
  PngAllocFunc allocate;
  void* allocateUser;
  PngFreeFunc free;
  void* freeUser;
  z_stream stream;
  bool streamOpen;
  bool streamEnded;
  Buffer input, output;
};

std::uint32_t clampTo(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
  return value < low ? low : value > high ? high : value;
}

voidpf zlibAlloc(voidpf opaque, uInt items, uInt size) {
  auto* s = static_cast<InflaterState*>(opaque);
  std::uint64_t bytes = std::uint64_t{items} * size;
  return bytes > 0xFFFFFFFFu ? nullptr : s->allocate(s->allocateUser, static_cast<std::size_t>(bytes));
}

void zlibFree(voidpf opaque, voidpf block) {
  auto* s = static_cast<InflaterState*>(opaque);
  s->free(s->freeUser, block);
}

void freeBuffer(InflaterState* s, Buffer& b) {
  if (b.data) s->free(s->freeUser, b.data);
  b = Buffer{};
}

bool resize(InflaterState* s, Buffer& b, std::uint32_t capacity) {
  auto* data = static_cast<std::uint8_t*>(s->allocate(s->allocateUser, capacity));
  if (!data) return false;
  if (b.data) {
    std::memcpy(data, b.data, b.end);
    s->free(s->freeUser, b.data);
  }
  b.data = data;
  b.capacity = capacity;
  return true;
}

std::int32_t begin(void* state, std::uint32_t inputSize, std::uint32_t outputSize) {
  auto* s = static_cast<InflaterState*>(state);
  if (s->streamOpen) return 0;
  if (!resize(s, s->input, clampTo(inputSize, s->minimumInput, s->maximumInput)) ||
      !resize(s, s->output, clampTo(outputSize, s->minimumOutput, s->maximumOutput))) {
    freeBuffer(s, s->input);
    freeBuffer(s, s->output);
    return 0;
  }
  s->stream = z_stream{};
  s->stream.zalloc = zlibAlloc;
  s->stream.zfree = zlibFree;
  s->stream.opaque = s;
  if (inflateInit_(&s->stream, ZLIB_VERSION, sizeof(z_stream)) != Z_OK) {
    freeBuffer(s, s->input);
    freeBuffer(s, s->output);
    return 0;
  }
  s->streamOpen = true;
  s->streamEnded = false;
  return 1;
}

std::int32_t end(void* state) {
  auto* s = static_cast<InflaterState*>(state);
  if (!s->streamOpen) return 0;
  s->streamOpen = false;
  bool ok = inflateEnd(&s->stream) == Z_OK;
  freeBuffer(s, s->input);
  freeBuffer(s, s->output);
  return ok ? 1 : 0;
}

bool appendInput(InflaterState* s, const std::uint8_t* bytes, std::uint32_t count) {
  Buffer& in = s->input;
  if (in.capacity - in.end < count && in.start > 0) {
    std::memmove(in.data, in.data + in.start, in.end - in.start);
    in.end -= in.start;
    in.start = 0;
  }
  if (in.capacity - in.end < count) {
    std::uint64_t needed = std::uint64_t{in.end} + count;
    if (needed > s->maximumInput || !resize(s, in, static_cast<std::uint32_t>(needed))) return false;
  }
  std::memcpy(in.data + in.end, bytes, count);
  in.end += count;
  return true;
}

// Moves the unread bytes to the front so that the whole capacity takes output again.
void compact(Buffer& b) {
  if (b.start == 0) return;
  std::memmove(b.data, b.data + b.start, b.end - b.start);
  b.end -= b.start;
  b.start = 0;
}

// One inflate call over everything that waits, into the room the output has; false on a
// zlib error.
bool inflateOnce(InflaterState* s) {
  Buffer& in = s->input;
  Buffer& out = s->output;
  compact(out);
  s->stream.next_in = in.data + in.start;
  s->stream.avail_in = in.end - in.start;
  s->stream.next_out = out.data + out.end;
  s->stream.avail_out = out.capacity - out.end;
  int result = inflate(&s->stream, Z_SYNC_FLUSH);
  in.start = in.end - s->stream.avail_in;
  out.end = out.capacity - s->stream.avail_out;
  if (result == Z_STREAM_END) {
    // Bytes behind the stream's end are never inflated; dropping them keeps the input bounded.
    s->streamEnded = true;
    in.start = in.end = 0;
    return true;
  }
  return result == Z_OK || result == Z_BUF_ERROR;
}

std::int32_t feed(void* state, const std::uint8_t* bytes, std::uint32_t count) {
  auto* s = static_cast<InflaterState*>(state);
  if (!s->streamOpen) return 0;
  if (s->streamEnded) return 1;
  if (count > 0 && !appendInput(s, bytes, count)) return 0;
  Buffer& out = s->output;
  // Output that is full of unread bytes grows, so that a row longer than the buffer fits.
  if (s->input.start < s->input.end && out.start == 0 && out.end == out.capacity) {
    std::uint64_t grown = std::uint64_t{out.capacity} + kOutputGrowth;
    if (grown > s->maximumOutput || !resize(s, out, static_cast<std::uint32_t>(grown))) return 0;
  }
  return inflateOnce(s) ? 1 : 0;
}

std::int32_t available(void* state, std::uint32_t* count) {
  auto* s = static_cast<InflaterState*>(state);
  *count = s->output.end - s->output.start;
  return 1;
}

std::int32_t read(void* state, std::uint8_t* destination, std::uint32_t count) {
  auto* s = static_cast<InflaterState*>(state);
  Buffer& out = s->output;
  if (out.end - out.start < count) return 0;
  std::memcpy(destination, out.data + out.start, count);
  out.start += count;
  if (out.start == out.end) out.start = out.end = 0;
  return 1;
}

struct Inflater {
  PngInflateOps ops;
  InflaterState state;
};

}  // namespace

PngInflateOps* PngInflaterCreate(std::uint32_t minimumInput, std::uint32_t maximumInput, std::uint32_t minimumOutput,
                                 std::uint32_t maximumOutput, PngAllocFunc allocate, void* allocateUser,
                                 PngFreeFunc free, void* freeUser) {
  if (!allocate || !free) return nullptr;
  auto* inflater = static_cast<Inflater*>(allocate(allocateUser, sizeof(Inflater)));
  if (!inflater) return nullptr;
  std::memset(static_cast<void*>(inflater), 0, sizeof(Inflater));
  InflaterState& s = inflater->state;
  const std::uint32_t given[4] = {minimumInput, maximumInput, minimumOutput, maximumOutput};
  std::uint32_t bound[4];
  for (int i = 0; i < 4; ++i) bound[i] = given[i] ? given[i] : kDefaultBounds[i];
  s.minimumInput = bound[0];
  s.maximumInput = bound[1] < bound[0] ? bound[0] : bound[1];
  s.minimumOutput = bound[2];
  s.maximumOutput = bound[3] < bound[2] ? bound[2] : bound[3];
  s.allocate = allocate;
  s.allocateUser = allocateUser;
  s.free = free;
  s.freeUser = freeUser;
  inflater->ops = PngInflateOps{begin, end, feed, available, read, &inflater->state};
  return &inflater->ops;
}

void PngInflaterDestroy(PngInflateOps* ops) {
  if (!ops) return;
  auto* inflater = reinterpret_cast<Inflater*>(ops);
  InflaterState& s = inflater->state;
  if (s.streamOpen) end(&s);
  s.free(s.freeUser, inflater);
}
