// The porting functions behind the handset image utilities: pixel access and whole-image
// drawing for GraphicsUtil, scaled drawing in the eight Sprite orientations, the colour
// effect jobs of ImageUtil (each delivers an unchanged copy of its source) and the
// masked-image jobs, whose result comes back as an image handle token. Jobs run on worker
// threads and report through DmNotifyImageJoinEvent(job id, result, size).
#pragma once

#include <cstdint>

#include "graphics/porting/rk_graphics.h"

constexpr std::int32_t kMaskNotPng = -10;

// The pixel as the screen can show it (0xRRGGBB, top byte 0); 0 outside the image.
std::int32_t RkGraphicsUtilGetPixel(RkImageHandle image, std::int32_t x, std::int32_t y, std::uint32_t* colour);
// The graphics' colour into its surface, without clip; outside coordinates do nothing.
void RkGraphicsUtilSetPixel(RkGraphicsHandle graphics, std::int32_t x, std::int32_t y);
std::int32_t RkGraphicsUtilDrawImage(RkGraphicsHandle graphics, RkImageHandle image, std::int32_t x, std::int32_t y);
std::int32_t RkGraphicsUtilDrawImageBlend(RkGraphicsHandle graphics, RkImageHandle image, std::int32_t x,
                                          std::int32_t y);
// The whole image turned by a Sprite transform and scaled (nearest pixel) to width ×
// height at x, y, through the graphics' clip; the image's alpha is not used.
std::int32_t RkGraphicsUtilDrawScaled(RkGraphicsHandle graphics, RkImageHandle image, std::int32_t x, std::int32_t y,
                                      std::int32_t transform, std::int32_t width, std::int32_t height,
                                      std::int32_t ignored);

// Effect jobs (0 started, -1 no thread): the destination receives the source's pixel
// memory unchanged, cut to the destination's own pixel memory.
std::int32_t RkImageUtilAdjustBrightness(RkImageHandle source, std::int32_t level, RkImageHandle destination,
                                         std::int32_t jobId);
std::int32_t RkImageUtilReverseColor(RkImageHandle source, RkImageHandle destination, std::int32_t jobId);
std::int32_t RkImageUtilCreateMonotone(RkImageHandle source, std::int32_t parameter, RkImageHandle destination,
                                       std::int32_t jobId);
std::int32_t RkImageUtilCreateGrayScale(RkImageHandle source, RkImageHandle destination, std::int32_t jobId);
std::int32_t RkImageUtilOverwrapColor(RkImageHandle source, RkImageHandle destination, std::uint32_t colour,
                                      std::int32_t jobId);

// Masked-image job from mask bytes (a PNG signature is required; -10 otherwise): an
// ARGB8888 copy of the source whose token waits for RkImageUtilGetMaskedImage. -1 while
// a job is busy, when the copy cannot be had or no thread starts.
std::int32_t RkImageUtilCreateMaskedImageByBytes(RkImageHandle source, const std::uint8_t* bytes, std::int32_t length,
                                                 std::int32_t jobId);
// The same with the mask read from a file named by its data-folder path ("/ms/...",
// "/mc/..."): -1 at completion when the name cannot be mapped or the file read, -10 when
// its first 8 bytes are no PNG signature.
std::int32_t RkImageUtilCreateMaskedImageByFileName(RkImageHandle source, const char16_t* name, std::int32_t count,
                                                    std::int32_t jobId);
// The pending token's 26 bytes into destination (capacity bytes): 0, or -1 when none is
// pending or it would not fit.
std::int32_t RkImageUtilGetMaskedImage(std::int32_t jobId, std::uint8_t* destination, std::int32_t capacity);
// Drops a pending token; its surface is freed and its handle no longer accepted.
void RkImageUtilDisposeMaskedImage(std::int32_t jobId);

using ImageJobNotify = std::int32_t (*)(std::int32_t jobId, std::int32_t result, std::int32_t size);
// DmNotifyImageJoinEvent unless a test puts its own.
void RkImageUtilSetNotify(ImageJobNotify notify);
