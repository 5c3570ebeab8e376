// The handle-based graphics porting functions that the natives and the toolkit draw
// through. A graphics handle names a GfxContext from RkGraphicsCreate until
// RkGraphicsDestroy, an image handle a GfxSurface until GfxSurfaceFree (0 the current
// virtual screen where said); both are opaque host handles (vm/platform/host_handles.h),
// so an int that Java forged, kept too long or took from another kind names nothing and
// every function here treats it as none. -1 is the invalid handle of both. Outlines are
// one pixel larger than fills, as in Java.
#pragma once

#include <cstdint>

struct GfxSurface;
struct GfxContext;

using RkGraphicsHandle = std::int32_t;
using RkImageHandle = std::int32_t;
constexpr std::int32_t kRkInvalidHandle = -1;

struct RkRect {
  std::int32_t x, y, width, height;
};

// Kinds: 1 8-bit indexed, 2 any 16-bit format, 3 24-bit, 4 32-bit ARGB.
struct RkImageInfo {
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t rowLength;
  std::int16_t kind;
  void* pixels;
  std::uint32_t* palette;
  std::uint16_t paletteCount;
};

RkGraphicsHandle RkGraphicsCreate(RkImageHandle image);
void RkGraphicsDestroy(RkGraphicsHandle graphics);
std::uint32_t RkGraphicsSetColor(RkGraphicsHandle graphics, std::uint32_t rgb);
void RkGraphicsGetClip(RkGraphicsHandle graphics, RkRect* clip);
void RkGraphicsSetClip(RkGraphicsHandle graphics, const RkRect* clip);
void RkGraphicsSetStrokeStyle(RkGraphicsHandle graphics, std::int32_t style);
void RkGraphicsDrawLine(RkGraphicsHandle graphics, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void RkGraphicsDrawRect(RkGraphicsHandle graphics, const RkRect* rect);
void RkGraphicsFillRect(RkGraphicsHandle graphics, const RkRect* rect);
void RkGraphicsDrawRoundRect(RkGraphicsHandle graphics, const RkRect* rect, std::int32_t arcWidth, std::int32_t arcHeight);
void RkGraphicsFillRoundRect(RkGraphicsHandle graphics, const RkRect* rect, std::int32_t arcWidth, std::int32_t arcHeight);
// x, y is the text's top-left.
void RkGraphicsDrawString(RkGraphicsHandle graphics, const char16_t* text, std::int32_t length, std::int32_t x,
                          std::int32_t y);
void RkGraphicsDrawArc(RkGraphicsHandle graphics, const RkRect* rect, std::int32_t start, std::int32_t end);
void RkGraphicsFillArc(RkGraphicsHandle graphics, const RkRect* rect, std::int32_t start, std::int32_t end);
// Java transform 0-7; a plain copy, or per-pixel alpha for the Blend form.
void RkGraphicsDrawImage(RkGraphicsHandle graphics, RkImageHandle image, std::int32_t x, std::int32_t y,
                         std::int32_t javaTransform);
void RkGraphicsDrawImageBlend(RkGraphicsHandle graphics, RkImageHandle image, std::int32_t x, std::int32_t y,
                              std::int32_t javaTransform);
void RkGraphicsFillTriangle(RkGraphicsHandle graphics, const std::int32_t* xs, const std::int32_t* ys, std::int32_t count);
// rowLength values per row (negative: rows run backwards in memory).
void RkGraphicsDrawRgb(RkGraphicsHandle graphics, const std::uint32_t* argb, std::int32_t count, std::int32_t rowLength,
                       std::int32_t x, std::int32_t y, std::int32_t processAlpha);
void RkGraphicsDrawPolyline(RkGraphicsHandle graphics, const std::int32_t* xs, const std::int32_t* ys, std::int32_t count);
void RkGraphicsFillPolygon(RkGraphicsHandle graphics, const std::int32_t* xs, const std::int32_t* ys, std::int32_t count);
std::int32_t RkGraphicsGetMaxPolygonVertices();

std::int32_t RkImageGetInfo(RkImageHandle image, RkImageInfo* info);
std::int32_t RkImageGetInfoByRef(const RkImageHandle* cell, RkImageInfo* info);
RkImageHandle RkImageCreateOffscreen(std::int32_t width, std::int32_t height);
std::int32_t RkImageGetWidth(RkImageHandle image);
std::int32_t RkImageGetHeight(RkImageHandle image);
// The surface of an image handle; 0 names the current screen. Null for -1 or none.
GfxSurface* RkImageGetSurface(RkImageHandle image);
std::int32_t RkImageGetPixels(RkImageHandle image, std::int32_t* width, void** pixels);

// Handle conversions: none for anything but a live handle of the kind (0 is no context,
// and the virtual screen as an image); RkImageToHandle answers -1 for none and when the
// table is full.
GfxContext* RkGraphicsFromHandle(RkGraphicsHandle graphics);
// Whether the handle came from RkGraphicsCreate and is not destroyed yet.
bool RkGraphicsIsLive(RkGraphicsHandle graphics);
GfxSurface* RkImageFromHandle(RkImageHandle image);
RkImageHandle RkImageToHandle(const GfxSurface* surface);
