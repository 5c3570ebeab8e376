// The shared picture records and the two snapshot encoders (see snapshot_encoding.h).
#include "media/platform/snapshot_encoding.h"

#include "media/platform/libmng_api.h"
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "graphics/image/img_jpeg.h"
#include "interp/charset/work_buffer.h"
#include "vm/platform/Psai.h"

namespace quor {
namespace {

// Builds and frees 24-bit picture buffers, offers a small byte stream over caller memory, and
// turns pictures into PNG or JPEG bytes. For PNG, rows are copied behind filter bytes, packed by
// zlib and written as chunks by libmng, whose write callback ends in a MemoryStream carried as
// libmng's user data. For JPEG, the picture is first laid out as a BMP in memory, which
// ImgBmpEncodeJpeg reads. Both paths share one allocator with a size cap, and a block must be
// released with the same PictureMemory it was allocated with.
constexpr std::int64_t kMaxPictureBytes = 64 * 1024 * 1024;
constexpr std::int64_t kJpegHeaderRoom = 4096;

QUOR_MEDIA_TEXT(kImagePng, "image/png")

void* Allocate(std::int64_t size, PictureMemory memory) {
  // Callers compute sizes in 64 bits and the cap is tested first, so the narrowing to 32 bits
  // below cannot lose anything: the largest size let through is 67108864.
  if (size <= 0 || size > kMaxPictureBytes) return nullptr;
  if (memory == PictureMemory::kWork) return allocWorkBuffer(static_cast<std::int32_t>(size));
  void* block = PsaiMemoryAlloc(static_cast<std::size_t>(size));
  // libmng expects zeroed blocks from its allocation callback, and the filtered buffers need their
  // filter bytes to start as 0.
  if (block) std::memset(block, 0, static_cast<std::size_t>(size));
  return block;
}

// Null is accepted, so error paths can release a block that was never obtained.
void Release(void* block, PictureMemory memory) {
  if (!block) return;
  if (memory == PictureMemory::kWork) freeWorkBuffer(block);
  else PsaiMemoryFree(block);
}

// The number rule of the encode parameters: an optional "-", then decimal digits only.
bool ReadNumber(const std::uint16_t* chars, std::int32_t length, std::int64_t* value) {
  // An empty text and a lone "-" run through no digit and read as 0.
  std::int32_t i = 0;
  bool negative = length > 0 && chars[0] == '-';
  if (negative) i = 1;
  std::int64_t n = 0;
  for (; i < length; ++i) {
    if (chars[i] < '0' || chars[i] > '9') return false;
    // Digits past 2^40 are still checked but no longer added, so a text of any length cannot
    // overflow n, which stays below 10 × 2^40 + 10.
    if (n < (std::int64_t{1} << 40)) n = n * 10 + (chars[i] - '0');
  }
  *value = negative ? -n : n;
  return true;
}

bool IsKey(const MediaParamPair& pair, const char* key) { return mediaTextEquals(pair.key, pair.keyLength, key); }
bool IsValue(const MediaParamPair& pair, const char* value) {
  return mediaTextEquals(pair.value, pair.valueLength, value);
}

// Only the sign matters here; the number is dropped and the picture keeps its own size. "-0"
// passes because its value is 0, "-1" and "12px" do not.
bool SizeValueAccepted(const MediaParamPair& pair) {
  std::int64_t n = 0;
  return ReadNumber(pair.value, pair.valueLength, &n) && n >= 0;
}

// The three functions below adapt this file's allocator and error policy to libmng's callback
// signatures; the block size libmng passes on freeing is not needed.
mng_ptr MngAllocate(mng_size_t size) { return Allocate(static_cast<std::int64_t>(size), PictureMemory::kPlatform); }
void MngFree(mng_ptr block, mng_size_t) { Release(block, PictureMemory::kPlatform); }
mng_bool MngAcceptError(mng_handle, mng_int32, mng_int8, mng_chunkid, mng_uint32, mng_int32, mng_int32, mng_pchar) {
  return MNG_TRUE;
}
// The user data is the stream given to mng_initialize, so that stream has to outlive the handle.
MemoryStream* StreamOf(mng_handle handle) { return static_cast<MemoryStream*>(mng_get_userdata(handle)); }
// Opening rewinds the stream, so writing begins at the start of the output buffer.
mng_bool MngOpen(mng_handle handle) { return memoryStreamOpen(StreamOf(handle)) ? MNG_TRUE : MNG_FALSE; }
mng_bool MngClose(mng_handle) { return MNG_TRUE; }
mng_bool MngWrite(mng_handle handle, mng_ptr bytes, mng_uint32 count, mng_uint32p written) {
  return memoryStreamWrite(StreamOf(handle), bytes, count, written) ? MNG_TRUE : MNG_FALSE;
}

}  // namespace

// The lengths are compared before any character, so a prefix never matches: "png" against
// "image/png" fails at 3 != 9. Null characters match only an empty ASCII text.
bool mediaTextEquals(const std::uint16_t* chars, std::int32_t length, const char* ascii) {
  std::int32_t n = static_cast<std::int32_t>(std::strlen(ascii));
  if (length != n || (n > 0 && !chars)) return false;
  for (std::int32_t i = 0; i < n; ++i)
    if (chars[i] != static_cast<unsigned char>(ascii[i])) return false;
  return true;
}

// Takes the record first and the pixels second, both from the same kind of memory, because the
// record holds a single memory field for releasing the two.
RgbImageBuffer* rgbImageAllocate(std::int32_t width, std::int32_t height, std::int32_t stride, PictureMemory memory) {
  // The product is 64-bit so a huge width cannot wrap past the test. A width of 5 needs a stride
  // of at least 15.
  if (width <= 0 || height <= 0 || stride < 3 * static_cast<std::int64_t>(width)) return nullptr;
  auto* image = static_cast<RgbImageBuffer*>(Allocate(sizeof(RgbImageBuffer), memory));
  if (!image) return nullptr;
  image->pixels = static_cast<std::uint8_t*>(Allocate(static_cast<std::int64_t>(stride) * height, memory));
  if (!image->pixels) {
    Release(image, memory);
    return nullptr;
  }
  image->width = width;
  image->height = height;
  image->stride = stride;
  image->memory = memory;
  return image;
}

void rgbImageFree(RgbImageBuffer* image) {
  if (!image) return;
  // The pixels go first, since their address and memory kind are read from the record.
  Release(image->pixels, image->memory);
  Release(image, image->memory);
}

// The extra byte per row is the PNG filter type. A picture 5 pixels wide gets rows of 16 bytes:
// the filter byte, then 15 colour bytes.
RgbImageBuffer* rgbImageFiltered(const RgbImageBuffer* image) {
  if (!image) return nullptr;
  std::int32_t rowBytes = 3 * image->width;
  RgbImageBuffer* filtered = rgbImageAllocate(image->width, image->height, rowBytes + 1, PictureMemory::kPlatform);
  if (!filtered) return nullptr;
  for (std::int32_t y = 0; y < image->height; ++y) {
    std::uint8_t* row = filtered->pixels + static_cast<std::int64_t>(y) * filtered->stride;
    row[0] = 0;
    // Only the colour bytes are copied; padding in a wider source stride is left behind.
    std::memcpy(row + 1, image->pixels + static_cast<std::int64_t>(y) * image->stride, rowBytes);
  }
  return filtered;
}

// The buffers stay the caller's; the stream only points into them. A side whose buffer is null
// gets length 0, and a negative length counts as 0.
MemoryStream* memoryStreamCreate(const std::uint8_t* readData, std::int32_t readLength, std::uint8_t* writeBuffer,
                                 std::int32_t writeCapacity) {
  if (!readData && !writeBuffer) return nullptr;
  auto* stream = static_cast<MemoryStream*>(Allocate(sizeof(MemoryStream), PictureMemory::kPlatform));
  if (!stream) return nullptr;
  *stream = {readData, readData ? std::max(readLength, 0) : 0, 0, writeBuffer, writeBuffer ? std::max(writeCapacity, 0) : 0, 0};
  return stream;
}

void memoryStreamFree(MemoryStream* stream) { Release(stream, PictureMemory::kPlatform); }

bool memoryStreamRead(MemoryStream* stream, void* buffer, std::uint32_t wanted, std::uint32_t* count) {
  if (!stream || !stream->readData) return true;
  // With 10 bytes to read, position 8 and 5 wanted, n is 2; at the end it is 0 and nothing moves.
  std::int64_t n = std::min<std::int64_t>(wanted, stream->readLength - stream->readPosition);
  if (n > 0) {
    std::memcpy(buffer, stream->readData + stream->readPosition, static_cast<std::size_t>(n));
    stream->readPosition += static_cast<std::int32_t>(n);
    if (count) *count = static_cast<std::uint32_t>(n);
  }
  return true;
}

bool memoryStreamWrite(MemoryStream* stream, const void* bytes, std::uint32_t count, std::uint32_t* written) {
  if (!stream || !stream->writeBuffer) return true;
  // written never passes writeCapacity, so the difference is never negative and the excess bytes
  // are dropped.
  std::int64_t n = std::min<std::int64_t>(count, stream->writeCapacity - stream->written);
  if (n > 0) {
    std::memcpy(stream->writeBuffer + stream->written, bytes, static_cast<std::size_t>(n));
    stream->written += static_cast<std::int32_t>(n);
    if (written) *written = static_cast<std::uint32_t>(n);
  }
  return true;
}

bool memoryStreamOpen(MemoryStream* stream) {
  if (!stream) return false;
  stream->readPosition = 0;
  stream->written = 0;
  return true;
}

std::int32_t snapshotEncoderType(std::int32_t index, const std::uint16_t** text) {
  if (index != 0) {
    *text = nullptr;
    return 0;
  }
  return mediaTextAnswer(kImagePng, text);
}

// Pairs are handled in order and a refusal does not undo earlier ones: "encoding" jpeg followed by
// "width" -1 returns 0 but leaves *encoding at JPEG. Unknown keys are accepted, and a null list
// counts as empty.
std::int32_t snapshotEncodeParamsCapture(const MediaParamPair* pairs, std::int32_t count, std::int32_t* encoding,
                                         const std::uint16_t** text) {
  for (std::int32_t i = 0; pairs && i < count; ++i) {
    const MediaParamPair& pair = pairs[i];
    bool accepted = true;
    if (IsKey(pair, "encoding")) {
      if (IsValue(pair, "png") || IsValue(pair, "image/png")) *encoding = kSnapshotPng;
      else if (IsValue(pair, "jpeg")) *encoding = kSnapshotJpeg;
      else accepted = false;
    } else if (IsKey(pair, "width") || IsKey(pair, "height")) {
      accepted = SizeValueAccepted(pair);
    }
    if (!accepted) {
      *text = nullptr;
      return 0;
    }
  }
  return mediaTextAnswer(kImagePng, text);
}

// Differs from the capture rules in refusing "jpeg" and in having no encoding to report.
std::int32_t snapshotEncodeParamsStill(const MediaParamPair* pairs, std::int32_t count, const std::uint16_t** text) {
  for (std::int32_t i = 0; pairs && i < count; ++i) {
    const MediaParamPair& pair = pairs[i];
    bool accepted = true;
    if (IsKey(pair, "encoding")) accepted = IsValue(pair, "png") || IsValue(pair, "image/png");
    else if (IsKey(pair, "width") || IsKey(pair, "height")) accepted = SizeValueAccepted(pair);
    if (!accepted) {
      *text = nullptr;
      return 0;
    }
  }
  return mediaTextAnswer(kImagePng, text);
}

// Runs the whole libmng write as one chain of conditions, so the first step that fails skips the
// rest and the result stays -1. The clean-up after it serves both outcomes.
std::int32_t pngWriteFiltered(const RgbImageBuffer* filtered, std::uint8_t* out, std::int32_t capacity,
                              std::int32_t* length) {
  *length = 0;
  if (!filtered || !out) return -1;
  MemoryStream* stream = memoryStreamCreate(nullptr, 0, out, capacity);
  if (!stream) return -1;
  std::int32_t result = -1;
  mng_handle mng = mng_initialize(stream, MngAllocate, MngFree, MNG_NULL);
  std::int64_t rawSize = static_cast<std::int64_t>(filtered->stride) * filtered->height;
  auto* scratch = mng ? static_cast<std::uint8_t*>(Allocate(rawSize, PictureMemory::kPlatform)) : nullptr;
  uLongf packed = static_cast<uLongf>(rawSize);
  // The order matters: callbacks are set before the write starts, and the chunks are added as
  // IHDR, IDAT, IEND. IHDR asks for 8 bits per channel and colour type 2, plain RGB, which is what
  // the filtered rows hold. compress2 replaces packed with the compressed size that the IDAT chunk
  // then uses.
  if (scratch && mng_setcb_errorproc(mng, MngAcceptError) == MNG_NOERROR &&
      mng_setcb_openstream(mng, MngOpen) == MNG_NOERROR && mng_setcb_closestream(mng, MngClose) == MNG_NOERROR &&
      mng_setcb_writedata(mng, MngWrite) == MNG_NOERROR && mng_create(mng) == MNG_NOERROR &&
      mng_putchunk_ihdr(mng, filtered->width, filtered->height, 8, 2, 0, 0, 0) == MNG_NOERROR &&
      compress2(scratch, &packed, filtered->pixels, static_cast<uLong>(rawSize), 2) == Z_OK &&
      mng_putchunk_idat(mng, static_cast<mng_uint32>(packed), scratch) == MNG_NOERROR &&
      mng_putchunk_iend(mng) == MNG_NOERROR) {
    mng_write(mng);
    *length = stream->written;
    result = 0;
  }
  Release(scratch, PictureMemory::kPlatform);
  if (mng) mng_cleanup(&mng);
  // Released after mng_cleanup, because the handle refers to the stream as its user data.
  memoryStreamFree(stream);
  return result;
}

std::int32_t jpegEncodeRgb(const RgbImageBuffer* image, std::uint8_t** out, std::int32_t* length) {
  *out = nullptr;
  *length = 0;
  if (!image || image->width <= 0 || image->height <= 0) return -1;
  // BMP rows are padded to a multiple of 4 bytes. A width of 5 gives (15 + 3) / 4 * 4 = 16, so a 5
  // by 4 picture makes a file of 54 + 64 = 118 bytes.
  std::int64_t rowSize = (3 * static_cast<std::int64_t>(image->width) + 3) / 4 * 4;
  std::int64_t fileSize = 54 + rowSize * image->height;
  auto* bmp = static_cast<std::uint8_t*>(Allocate(fileSize, PictureMemory::kWork));
  // Room for the JPEG headers beyond the BMP's size: a small picture's JPEG is larger
  // than its BMP.
  std::int64_t capacity = fileSize + kJpegHeaderRoom;
  auto* jpeg = bmp ? static_cast<std::uint8_t*>(Allocate(capacity, PictureMemory::kWork)) : nullptr;
  if (!jpeg) {
    Release(bmp, PictureMemory::kWork);
    return -1;
  }
  // BMP numbers are little-endian: 118 is stored as 76 00 00 00 in hex.
  auto put32 = [&](std::int32_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<std::uint32_t>(fileSize));
  // The pixels start at byte 54, after a 14-byte file header and the 40-byte info header whose
  // size is written next.
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(image->width));
  put32(22, static_cast<std::uint32_t>(image->height));
  // One plane and 24 bits per pixel; both are 16-bit fields whose low byte is enough.
  bmp[26] = 1;
  bmp[28] = 24;
  // A positive BMP height means bottom-up rows, so with 4 rows the picture's row 0 goes to
  // position 3.
  for (std::int32_t y = 0; y < image->height; ++y)
    std::memcpy(bmp + 54 + rowSize * (image->height - 1 - y), image->pixels + static_cast<std::int64_t>(y) * image->stride,
                3 * static_cast<std::size_t>(image->width));
  std::int32_t n = ImgBmpEncodeJpeg(bmp, static_cast<std::int32_t>(fileSize), jpeg, static_cast<std::int32_t>(capacity));
  Release(bmp, PictureMemory::kWork);
  if (n <= 0) {
    Release(jpeg, PictureMemory::kWork);
    return -1;
  }
  *out = jpeg;
  *length = n;
  return 0;
}

std::int32_t snapshotEncode(const RgbImageBuffer* image, std::int32_t encoding, std::uint8_t** out,
                            std::int32_t* length) {
  *out = nullptr;
  *length = 0;
  if (!image) return -1;
  // Every value other than kSnapshotPng takes the JPEG path, kSnapshotNone included.
  if (encoding != kSnapshotPng) return jpegEncodeRgb(image, out, length);
  RgbImageBuffer* filtered = rgbImageFiltered(image);
  auto* png = filtered ? static_cast<std::uint8_t*>(
                             Allocate(static_cast<std::int64_t>(image->stride) * image->height, PictureMemory::kWork))
                       : nullptr;
  std::int32_t result = png ? pngWriteFiltered(filtered, png, image->stride * image->height, length) : -1;
  rgbImageFree(filtered);
  // Release accepts null, so this one branch covers a missing copy, a missing output buffer and a
  // failed write. On success the caller owns the work buffer.
  if (result != 0) {
    Release(png, PictureMemory::kWork);
    *length = 0;
    return -1;
  }
  *out = png;
  return 0;
}

}  // namespace quor
