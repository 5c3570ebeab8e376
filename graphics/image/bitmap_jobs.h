// Bitmap jobs: a rectangle of an image becomes an 8-bit palettised Windows BMP file in
// memory, its 256 colours chosen by median cut over a 64 × 64 × 64 colour histogram. Each
// job runs on a worker thread of its own under one lock (conversions run one at a time);
// results wait, keyed by the caller's key, until fetched or discarded. Completion is
// reported through the native-thread joiner: (key, 0, BMP size), or (key, -2, 0) when
// memory ran out, (key, -99, 0) for a surface whose format has no byte size.
#pragma once

#include <cstdint>

#include "graphics/porting/rk_graphics.h"

struct GfxSurface;

constexpr std::int32_t kBitmapJobNoMemory = -2;
constexpr std::int32_t kBitmapJobNoPixelSize = -99;

// 0 when the worker started; -1 for the invalid handle, a region outside the image, or
// no thread. RkImageBitmapJobStart takes image 0 as the current virtual screen.
std::int32_t RkBitmapJobStart(RkImageHandle image, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, std::int32_t key);
std::int32_t RkImageBitmapJobStart(RkImageHandle image, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height, std::int32_t key);
std::int32_t BitmapJobStart(const GfxSurface* surface, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height, std::int32_t key);
// 0 with the BMP copied when capacity holds it, else -1; either way the result is gone.
std::int32_t RkBitmapJobGetData(std::int32_t key, std::uint8_t* destination, std::int32_t capacity);
void RkBitmapJobDispose(std::int32_t key);

// The BMP of a region, made on the calling thread (what a worker does); empty on
// failure, with the code in *code (0, -2, -99).
struct BitmapJobBmp {
  std::uint8_t* bytes;  // malloc'ed; the caller frees it
  std::int32_t size;
};
BitmapJobBmp BitmapJobConvert(const GfxSurface* surface, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, std::int32_t* code);

// Where completions go; DmNotifyEncoderJoinEvent unless a test puts its own.
using BitmapJobNotify = std::int32_t (*)(std::int32_t key, std::int32_t code, std::int32_t size);
void BitmapJobSetNotify(BitmapJobNotify notify);
