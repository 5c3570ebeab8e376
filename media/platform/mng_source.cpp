// The MNG player's copy of an animation (see mng_source.h).
#include "media/platform/mng_source.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "media/platform/mng_player.h"
#include "vm/platform/Psai.h"

namespace quor::mng {

void FreeSource(MngSource* source) {
  memoryStreamFree(source->stream);
  source->stream = nullptr;
  PsaiMemoryFree(source->bytes);
  source->bytes = nullptr;
}

namespace {

std::uint32_t ReadBig32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The player repeats the animation itself, as often as the application asks. A TERM
// chunk that tells libmng to repeat it (ImageMagick writes one that repeats for ever)
// would keep libmng's display from ever ending a pass, so the copy's TERM asks libmng
// to show the last frame instead; the chunk's CRC is made anew. The delay that TERM put
// between passes (ImageMagick's last frame time) is the last frame's time: that many
// ticks of the MHDR's rate, in ms, or -1 when there is none. A walk that meets a length
// running past the data stops: libmng judges such data itself.
std::int32_t PlayOnePassOnly(std::uint8_t* bytes, std::int32_t length) {
  constexpr std::uint8_t kRepeat = 3, kShowLastFrame = 0;
  constexpr std::size_t kTermWithDelay = 10;
  std::size_t size = static_cast<std::size_t>(length);
  std::uint32_t ticksPerSecond = 0;
  for (std::size_t at = sizeof kSignature; size - at >= 12;) {
    std::size_t dataLength = ReadBig32(bytes + at);
    if (dataLength > size - at - 12) return -1;
    std::uint8_t* kind = bytes + at + 4;
    std::uint8_t* data = kind + 4;
    if (std::memcmp(kind, "MEND", 4) == 0) return -1;
    if (std::memcmp(kind, "MHDR", 4) == 0 && dataLength >= 12) ticksPerSecond = ReadBig32(data + 8);
    if (std::memcmp(kind, "TERM", 4) == 0 && dataLength >= 1 && data[0] == kRepeat) {
      data[0] = kShowLastFrame;
      std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, kind, static_cast<uInt>(4 + dataLength)));
      std::uint8_t* out = data + dataLength;
      for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
      if (dataLength < kTermWithDelay || ticksPerSecond == 0) return -1;
      std::int64_t ms = std::int64_t{ReadBig32(data + 2)} * 1000 / ticksPerSecond;
      return ms > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(ms, 0x7FFFFFF)) : -1;
    }
    at += 12 + dataLength;
  }
  return -1;
}

// The pixels libmng decodes for an image that a chunk of this kind begins (a PNG, JNG or
// BASI image: its width and height lead the chunk), 0 for other chunks.
std::uint64_t ImagePixels(const std::uint8_t* kind, std::size_t dataLength) {
  bool image = std::memcmp(kind, "IHDR", 4) == 0 || std::memcmp(kind, "JHDR", 4) == 0 || std::memcmp(kind, "BASI", 4) == 0;
  if (!image || dataLength < 8) return 0;
  return std::uint64_t{ReadBig32(kind + 4)} * ReadBig32(kind + 8);
}

// libmng replays the chunks inside LOOP and ENDL pairs as often as their counts say,
// in mng_read and in its display alike, without returning: an empty loop counted 2^31
// times holds its caller for minutes, nested loops multiply, and a loop around one
// large frame decodes that frame each time. So before libmng sees the animation, each
// chunk is counted, and each image's pixels, times the counts of the loops around it;
// an animation over kMngMaxLoopChunks or kMngMaxDecodedPixels, or nesting loops deeper
// than kMngMaxLoopNesting, is refused. A count of 0 is taken as 1, the walk ends as the
// TERM walk does.
bool LoopsWithinBound(const std::uint8_t* bytes, std::int32_t length) {
  constexpr std::size_t kLoopWithCount = 5;
  std::size_t size = static_cast<std::size_t>(length);
  std::uint64_t repeats[kMngMaxLoopNesting + 1] = {1};
  std::int32_t depth = 0;
  std::uint64_t replayed = 0, pixels = 0;
  for (std::size_t at = sizeof kSignature; size - at >= 12;) {
    std::size_t dataLength = ReadBig32(bytes + at);
    if (dataLength > size - at - 12) break;
    const std::uint8_t* kind = bytes + at + 4;
    if (std::memcmp(kind, "MEND", 4) == 0) break;
    replayed += repeats[depth];
    std::uint64_t image = ImagePixels(kind, dataLength);
    if (image > (kMngMaxDecodedPixels - pixels) / repeats[depth]) return false;
    pixels += image * repeats[depth];
    if (std::memcmp(kind, "LOOP", 4) == 0) {
      if (depth == kMngMaxLoopNesting) return false;
      std::uint64_t count = dataLength >= kLoopWithCount ? ReadBig32(kind + 5) : 1;
      repeats[depth + 1] = std::min<std::uint64_t>(repeats[depth] * std::max<std::uint64_t>(count, 1),
                                                   kMngMaxLoopChunks + 1);
      ++depth;
    } else if (std::memcmp(kind, "ENDL", 4) == 0 && depth > 0) {
      --depth;
    }
    if (replayed > kMngMaxLoopChunks) return false;
    at += 12 + dataLength;
  }
  return true;
}

}  // namespace

// The content is copied: Java's array is pinned only while set data runs. 0, or
// kMngLoopsBeyondBound, or -1 for content that cannot be held.
std::int32_t MakeSource(MngSource* source, const std::uint8_t* data, std::int32_t length) {
  FreeSource(source);
  if (!data || length <= 0) return -1;
  bool mng = length >= 8 && std::memcmp(data, kSignature, 8) == 0;
  if (mng && !LoopsWithinBound(data, length)) return kMngLoopsBeyondBound;
  source->bytes = static_cast<std::uint8_t*>(PsaiMemoryAlloc(static_cast<std::size_t>(length)));
  if (!source->bytes) return -1;
  std::memcpy(source->bytes, data, static_cast<std::size_t>(length));
  source->lastFrameMs = -1;
  if (mng) source->lastFrameMs = PlayOnePassOnly(source->bytes, length);
  source->stream = memoryStreamCreate(source->bytes, length, nullptr, 0);
  if (!source->stream) FreeSource(source);
  return source->stream ? 0 : -1;
}

}  // namespace quor::mng
