// The image porting functions behind the lcdui Image natives: images from encoded
// bytes (or from an image handle token), from ARGB arrays and from transformed regions
// of other images, and reading an image's pixels back. An image handle is the address
// of a GfxSurface; -1 is the invalid handle. Codes: 0 success, -1 out of memory,
// -2 data no decoder takes, -3 any other failure.
//
// Handle tokens are forgeable bytes, so only handles a job issued (ImageHandleTokenIssue)
// and not yet taken come back through one. Surfaces live outside the Java heap and are
// freed by a class-wide native finalizer; an allocation that finds the platform pool full
// collects once and tries again. The display start registers the PNG decoder and then the
// JPEG one; vmrun starts the display as the platform does, so Java programs make images
// headless too.
#pragma once

#include <cstdint>

#include "graphics/porting/rk_graphics.h"

constexpr std::int32_t kRkImageOk = 0;
constexpr std::int32_t kRkImageNoMemory = -1;
constexpr std::int32_t kRkImageUndecodable = -2;
constexpr std::int32_t kRkImageFailed = -3;

// 26 bytes that stand for an existing image: the 21 characters below, a zero byte and
// the surface handle as a 32-bit little-endian number.
constexpr char kImageHandleTokenPrefix[] = "IMAGECREATEBYKEYWORD|";
constexpr std::int32_t kImageHandleTokenPrefixLength = 21;
constexpr std::int32_t kImageHandleTokenBytes = 26;
void ImageHandleTokenBuild(RkImageHandle image, std::uint8_t token[kImageHandleTokenBytes]);
// Only issued handles come back through a token, each once: the bytes are forgeable.
// Issuing fails (false) when the small table of issued handles is full.
bool ImageHandleTokenIssue(RkImageHandle image);
// Whether a handle could be issued now. A job asks before it takes its surface's handle:
// a surface that never had one may be freed on the job's own thread when issuing fails,
// one with a handle only on the VM run's.
bool ImageHandleTokenHasRoom();
// Withdraws an issued handle (a token disposed instead of fetched); true when it was issued.
bool ImageHandleTokenRevoke(RkImageHandle image);
void ImageHandleTokenClearAll();

RkImageHandle RkImageCreateFromData(const std::uint8_t* data, std::int32_t size, std::int32_t* code);
// Format ARGB8888 with processAlpha 1, else RGB888; rows of width values.
RkImageHandle RkImageCreateFromArgb(const std::uint32_t* argb, std::int32_t width, std::int32_t height,
                                    std::int32_t processAlpha, std::int32_t* code);
// region in the source; Java (Sprite) transform 0-7; opaque makes an RGB888 image.
RkImageHandle RkImageCreateTransformed(RkImageHandle source, std::int32_t opaque, const RkRect* region,
                                       std::int32_t javaTransform, std::int32_t* code);
void RkImageDestroy(RkImageHandle image);
// The region as 0xAARRGGBB into argb: rows scanLength apart, backwards when negative.
void RkImageGetRgb(RkImageHandle image, std::uint32_t* argb, std::int32_t ignored, std::int32_t scanLength,
                   const RkRect* region);
// The same with every element written made opaque.
void RkImageGetRgbOpaque(RkImageHandle image, std::uint32_t* argb, std::int32_t ignored, std::int32_t scanLength,
                         const RkRect* region);
