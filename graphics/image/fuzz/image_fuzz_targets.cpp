/*
 * Drives the image decoders and the BMP encoder with arbitrary bytes. Each body first copies its
 * input to a buffer of its own; the decoding bodies then record how much platform memory is
 * outstanding and abort if the figure differs when they end. Only the body that creates an image
 * through the porting layer needs the decoder table, which it fills once per process before
 * measuring.
 */
#include "graphics/image/fuzz/image_fuzz_targets.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "graphics/image/img_jpeg.h"
#include "graphics/image/img_png.h"
#include "graphics/image/rk_image.h"
#include "vm/platform/Psai.h"

namespace {

// Inputs are copied to a buffer of their exact size, so any over-read meets its end.
struct Input {
  std::vector<std::uint8_t> bytes;
  Input(const std::uint8_t* data, std::size_t size) : bytes(data, data + size) {}
  // Empty input is passed on as a null pointer with size 0, so the decoders meet that case too.
  const std::uint8_t* data() const { return bytes.empty() ? nullptr : bytes.data(); }
  std::int32_t size() const { return static_cast<std::int32_t>(bytes.size() > 0x7FFFFFFF ? 0x7FFFFFFF : bytes.size()); }
};

// Declare it after whatever may keep platform memory for good and before the calls under test: the
// count is taken at construction and compared when the scope ends.
struct MemoryCheck {
  std::size_t before = PsaiMemoryOutstanding();
  ~MemoryCheck() {
    if (PsaiMemoryOutstanding() != before) {
      std::fprintf(stderr, "image fuzz: platform memory left allocated\n");
      std::abort();
    }
  }
};

void ensureDecoderTable() {
  static bool ready = false;
  if (ready) return;
  GfxInitialize();
  // Emptying the table first leaves the PNG and JPEG entries as its contents, whatever
  // GfxInitialize put there.
  GfxDecoderClear();
  GfxDecoderRegister(ImgPngDecoderEntry());
  GfxDecoderRegister(ImgJpegDecoderEntry());
  ready = true;
}

}  // namespace

void fuzzPngDecode(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  MemoryCheck check;
  GfxSurface* surface = nullptr;
  if (ImgPngDecode(&surface, in.data(), in.size()) == 0) GfxSurfaceFree(surface);
  // The memory entry point without CRC tests, into a buffer of exactly the size it asks.
  std::int32_t bytes = ImgPngBufferSize(in.data(), in.size());
  // The size comes from the input itself, so a few bytes can ask for a huge buffer; anything above
  // 16777216 bytes (16 MB) is skipped.
  if (bytes > 0 && bytes <= (1 << 24)) {
    void* buffer = PsaiMemoryAlloc(static_cast<std::size_t>(bytes));
    if (buffer) {
      ImgPngDecodeToBuffer(in.data(), in.size(), buffer, 0);
      PsaiMemoryFree(buffer);
    }
  }
}

void fuzzJpegDecode(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  MemoryCheck check;
  GfxSurface* surface = nullptr;
  if (ImgJpegDecode(&surface, in.data(), in.size()) == 0) GfxSurfaceFree(surface);
}

void fuzzBmpEncode(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  std::vector<std::uint8_t> out(in.bytes.size() + 1024);
  ImgBmpEncodeJpeg(in.data(), in.size(), out.data(), static_cast<std::int32_t>(out.size()));
}

void fuzzImageData(const std::uint8_t* data, std::size_t size) {
  // This runs before MemoryCheck is built, so memory that registration keeps is not taken for a
  // leak.
  ensureDecoderTable();
  Input in(data, size);
  MemoryCheck check;
  std::int32_t code = 0;
  RkImageHandle image = RkImageCreateFromData(in.data(), in.size(), &code);
  if (image != kRkInvalidHandle) RkImageDestroy(image);
}
