// The JPEG entry points over libjpeg (version 6b interface): header size, decoding into
// a 24-bit Windows BMP file image in memory, the JPEG entry of the graphics engine's
// decoder table (RGB888 surfaces) and compression of a 24-bit BMP into JPEG bytes.
// Library errors never end the process: they return to the entry point, which fails.
// The library's pools own everything it allocated meanwhile, so destroying its object
// frees it. BMP sizes are computed in 64 bits and refused above 31, the whole BMP is
// checked against the caller's buffer before the image is held, every row read against
// the file size, and the library's whole-image memory is capped at the platform pool's
// 64 MB.
#pragma once

#include <cstdint>
#include <cstdio>

#include "graphics/image/img_decode_results.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "graphics/surface/gfx_surface.h"

constexpr std::uint32_t kImgJpegProbeTag = 0x4A504547;  // "JPEG" read big-endian

// A byte stream over caller memory: reads copy up to the bytes left; the byte writer
// stores one byte while there is room and gives it back, or -1 when the stream is full.
struct ImgMemoryStream {
  std::uint8_t* data;
  std::uint32_t size;
  std::uint32_t position;
};
std::uint32_t ImgMemoryStreamRead(ImgMemoryStream* stream, std::uint8_t* destination, std::uint32_t wanted);
std::int32_t ImgMemoryStreamWriteByte(ImgMemoryStream* stream, std::int32_t byte);

bool ImgIsJpeg(const std::uint8_t* data, std::int32_t size);
// 1 with the image's size; 0 (both 0) when the header cannot be read.
std::int32_t ImgJpegGetSize(const std::uint8_t* data, std::int32_t size, std::int32_t* width, std::int32_t* height);
// The bytes to reserve for ImgJpegDecodeToBmp; 0 when the header cannot be read or the
// size would not fit 31 bits.
std::int32_t ImgJpegBmpSize(const std::uint8_t* data, std::int32_t size);
// The BMP bytes written into buffer (which holds ImgJpegBmpSize bytes), 0 on failure.
std::int32_t ImgJpegDecodeToBmp(const std::uint8_t* data, std::int32_t size, std::uint8_t* buffer);
// The JPEG's length in out, 0 on failure (a bad BMP, a library error, out too small).
std::int32_t ImgBmpEncodeJpeg(const std::uint8_t* bmp, std::int32_t bmpSize, std::uint8_t* out,
                              std::int32_t outCapacity);

// Compresses the width x height region of surface at (x, y) into file as an RGB JPEG of
// the given quality (1 to 100; 0 for the library's default); pixels outside the surface,
// or all of them without one, are black. False on a library error or a failed write.
bool ImgJpegWriteSurfaceRegion(const GfxSurface* surface, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, int quality, std::FILE* file);

std::int32_t ImgJpegProbe(GfxImageProbeInfo* info, const std::uint8_t* data, std::int32_t size);
std::int32_t ImgJpegDecode(GfxSurface** out, const std::uint8_t* data, std::int32_t size);
const GfxImageDecoder* ImgJpegDecoderEntry();
