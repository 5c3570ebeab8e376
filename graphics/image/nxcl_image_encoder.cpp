// The NXCL JPEG encoder (see nxcl_image_encoder.h).
#include "graphics/image/nxcl_image_encoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

extern "C" {
}

#include "vmhost/platform_notify.h"
#include "graphics/image/encoder_scratch_file.h"
#include "graphics/image/img_jpeg.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/surface/gfx_surface.h"
#include "interp/charset/string_conversion.h"
#include "interp/charset/work_buffer.h"
#include "vm/platform/host_handles.h"

namespace {

// Encodes image regions to JPEG on detached threads for encoders known to callers by opaque
// handles. An encode call resolves the surface and reserves the output on the calling thread; the
// worker then goes through the shared scratch file, fills the output and calls the notify
// function. The caller fetches the bytes after that notification, which also releases the output.
// The notify function and joiner handle are shared by all encoders, so they are set before
// encoding starts.
const quor::HostHandleKind kEncoderKind{"image encoder"};

std::int32_t gJoinerHandle = 0;

std::int32_t postToJoiner(NxclImageEncoder* encoder, std::int32_t result, std::int32_t length) {
  // Failures are posted whatever their length; a success needs at least one byte.
  if (!encoder || (result >= 0 && length < 1)) return -1;
  return quor::omNativeJoiner_post(gJoinerHandle, result, length);
}
NxclEncodeNotify gNotify = postToJoiner;

// One scratch file for every encoder: jobs take turns.
std::mutex& scratchFileLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// Room for raw 24-bit pixels plus 1,024 bytes, since a tiny JPEG's headers outweigh its pixels: 1
// x 1 gets 1,027 bytes, 240 x 320 gets 231,424. -1 when a work buffer cannot be that large.
std::int32_t bufferBytes(std::int32_t width, std::int32_t height) {
  std::int64_t bytes = std::int64_t{width} * height * 3 + 1024;
  return bytes > quor::kWorkBufferMaxSize ? -1 : static_cast<std::int32_t>(bytes);
}

const GfxSurface* surfaceOf(RkImageHandle image) {
  if (image != 0) return RkImageFromHandle(image);
  RkDisplayInfo info{};
  RkDisplayGetInfo(&info);
  return RkImageFromHandle(static_cast<RkImageHandle>(info.screen));
}

// The quality the encoder's option asks for; 0 leaves the library's default.
int jpegQuality(const NxclImageEncoder* e) {
  if (e->qualityOption == kNxclQualityHigh) return 90;
  if (e->qualityOption == kNxclQualityLow) return 50;
  return 0;
}

// Writes JPEGENC.DAT; true only when every byte reached the file.
bool writeScratchFile(const NxclImageEncoder* e) {
  return ImgWriteJpegScratchFile(kNxclEncoderScratchFile, e->source, e->x, e->y, e->width, e->height,
                                 jpegQuality(e));
}

// Reads JPEGENC.DAT into the output; the length in *length (also when too long).
std::int32_t readScratchFile(NxclImageEncoder* e, std::int32_t* length) {
  std::string bytes;
  // The limit is the very size the output was reserved with, so the copy below fits.
  std::int32_t size = ImgReadScratchFile(kNxclEncoderScratchFile, bufferBytes(e->width, e->height), &bytes);
  *length = size < 0 ? 0 : size;
  // A size that differs from the bytes received means an incomplete or oversized read, and nothing
  // is copied.
  if (size < 0 || bytes.size() != static_cast<std::size_t>(size)) return -1;
  std::memcpy(e->output, bytes.data(), bytes.size());
  return 0;
}

void encodeWorker(NxclImageEncoder* e) {
  std::int32_t result = -1, length = 0;
  {
    std::lock_guard<std::mutex> hold(scratchFileLock());
    if (writeScratchFile(e)) result = readScratchFile(e, &length);
  }
  // Stored before the notification, because its receiver sizes the destination by encodedSize. The
  // file lock is already released, so another job can proceed meanwhile.
  e->encodedSize = result == 0 ? length : 0;
  gNotify(e, result, length);
}

// The name's Shift_JIS form starts "JPEG": 1; 0 for another name; -1 when unconvertible.
std::int32_t isJpegName(const char16_t* name) {
  if (!name) return -1;
  int units = 0;
  while (name[units]) ++units;
  const auto* utf16 = reinterpret_cast<const std::uint16_t*>(name);
  int bytes = quor::utf16ToSjisLength(utf16, units);
  if (bytes < 0) return -1;
  // One byte more than the converted length, passed on as the capacity.
  auto* sjis = static_cast<std::uint8_t*>(quor::allocWorkBuffer(bytes + 1));
  if (!sjis) return -1;
  int written = 0, unmapped = 0;
  bool converted = quor::utf16ToSjis(utf16, units, sjis, bytes + 1, &written, &unmapped, 0) >= 0;
  // Just the first four bytes count, so "JPEG2000" is accepted too, while "jpeg" is not.
  bool jpeg = converted && written >= 4 && std::memcmp(sjis, "JPEG", 4) == 0;
  quor::freeWorkBuffer(sjis);
  return converted ? (jpeg ? 1 : 0) : -1;
}

}  // namespace

std::int32_t RkNxclImageEncoderCreate(const char16_t* formatName) {
  std::int32_t jpeg = isJpegName(formatName);
  // The codes swap here: an unconvertible name (-1) becomes 0, and another format (0) becomes -1.
  // Callers treat anything below 1 as failure.
  if (jpeg < 0) return 0;
  if (jpeg == 0) return -1;
  auto* encoder = static_cast<NxclImageEncoder*>(quor::allocWorkBuffer(sizeof(NxclImageEncoder)));
  if (!encoder) return -1;
  *encoder = NxclImageEncoder{0, kNxclQualityLow, nullptr, 0, 0, 0, 0, 0};
  // Without a handle nobody could reach the encoder, so it is freed again.
  if (std::int32_t handle = quor::hostHandleFor(kEncoderKind, encoder)) return handle;
  quor::freeWorkBuffer(encoder);
  return -1;
}

NxclImageEncoder* RkNxclImageEncoderOf(std::int32_t encoder) {
  return quor::hostHandleAs<NxclImageEncoder>(kEncoderKind, encoder);
}

// An unconvertible name counts as unsupported, since it yields -1 rather than 1.
std::int32_t RkNxclImageEncoderIsSupported(const char16_t* formatName) { return isJpegName(formatName) == 1; }

std::int32_t RkNxclImageEncoderSetOption(NxclImageEncoder* encoder, std::int32_t option, std::int32_t value) {
  if (!encoder) return -1;
  // Other options succeed without effect, so the JPEG native's pairs {0, 10} to {0, 12} leave the
  // quality as it was.
  if (option == 1) encoder->qualityOption = value;
  return 0;
}

std::int32_t RkNxclImageEncoderEncode(NxclImageEncoder* encoder, RkImageHandle image, std::int32_t x, std::int32_t y,
                                      std::int32_t width, std::int32_t height) {
  if (!encoder || width <= 0 || height <= 0) return -1;
  std::int32_t bytes = bufferBytes(width, height);
  // The previous output is dropped first, so a result not yet fetched is lost.
  quor::freeWorkBuffer(encoder->output);
  encoder->output = bytes > 0 ? static_cast<std::uint8_t*>(quor::allocWorkBuffer(bytes)) : nullptr;
  if (!encoder->output) return -1;
  // Resolved here because the worker must not look up handles; the surface has to outlive the
  // encoding.
  encoder->source = surfaceOf(image);
  encoder->encodedSize = 0;
  encoder->x = x;
  encoder->y = y;
  encoder->width = width;
  encoder->height = height;
  try {
    std::thread(encodeWorker, encoder).detach();
  } catch (const std::exception&) {
    // No worker will run, so no notification follows and the output is released here.
    quor::freeWorkBuffer(encoder->output);
    encoder->output = nullptr;
    return -1;
  }
  return 0;
}

// The bytes can be fetched once: a second call finds no output, copies nothing and still returns
// 0. A null destination discards them.
std::int32_t RkNxclImageEncoderGetImage(NxclImageEncoder* encoder, std::uint8_t* destination) {
  if (!encoder) return -1;
  if (encoder->output && destination) std::memcpy(destination, encoder->output, std::size_t(encoder->encodedSize));
  quor::freeWorkBuffer(encoder->output);
  encoder->output = nullptr;
  return 0;
}

void RkNxclImageEncoderDestroy(NxclImageEncoder* encoder) {
  if (!encoder) return;
  // The handle is withdrawn before the memory goes, so a lookup no longer finds the encoder.
  quor::hostHandleRelease(kEncoderKind, encoder);
  quor::freeWorkBuffer(encoder->output);
  quor::freeWorkBuffer(encoder);
}

// Null restores the default joiner post, so the worker can call gNotify without a check.
void RkNxclImageEncoderSetNotify(NxclEncodeNotify notify) { gNotify = notify ? notify : postToJoiner; }
void RkNxclImageEncoderSetJoinerHandle(std::int32_t handle) { gJoinerHandle = handle; }
