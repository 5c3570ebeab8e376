// The PNG entry points over memory buffers (size, buffer reservation, decode into a
// 32-bit pixel buffer) and the PNG entry of the graphics engine's decoder table.
#pragma once

#include <cstdint>

#include "graphics/image/img_decode_results.h"
#include "graphics/screen/gfx_screen_graphics.h"

constexpr std::uint32_t kImgPngProbeTag = 0x504E4700;  // "PNG\0" read big-endian

// A byte source over caller memory.
struct ImgMemoryReader {
  const std::uint8_t* data;
  std::uint32_t size;
  std::uint32_t position;
};
std::int32_t ImgMemoryReaderRead(void* reader, std::uint8_t* destination, std::uint32_t wanted, std::uint32_t* got);

// Three words width, height, row bytes (= width × 4), then the pixels as
// little-endian 0xAARRGGBB words, rows top to bottom.
struct ImgPixelBuffer {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t rowBytes;
  std::uint8_t pixels[1];
};

bool ImgIsPng(const std::uint8_t* data, std::int32_t size);
std::int32_t ImgPngGetSize(const std::uint8_t* data, std::int32_t size, std::int32_t* width, std::int32_t* height,
                           std::int32_t checkCrc);
// The bytes a caller reserves for ImgPngDecodeToBuffer; 0 for an unusable header or a
// buffer that would not fit 31 bits.
std::int32_t ImgPngBufferSize(const std::uint8_t* data, std::int32_t size);
// The pixel bytes written (row bytes × height), 0 on failure.
std::int32_t ImgPngDecodeToBuffer(const std::uint8_t* data, std::int32_t size, void* buffer, std::int32_t checkCrc);

std::int32_t ImgPngProbe(GfxImageProbeInfo* info, const std::uint8_t* data, std::int32_t size);
std::int32_t ImgPngDecode(GfxSurface** out, const std::uint8_t* data, std::int32_t size);
const GfxImageDecoder* ImgPngDecoderEntry();
