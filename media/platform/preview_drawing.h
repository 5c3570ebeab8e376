// The preview of the picture players (camera, still images, MNG): a source picture drawn
// pixel by pixel into a rectangle of the display with offsets and zoom steps; rows and
// columns of the rectangle that show no source pixel are grey.
#pragma once

#include <cstdint>

struct GfxSurface;

namespace quor {

constexpr std::uint32_t kPreviewGrey = 0xAAAAAA;

// Destination rectangle in display pixels, the position inside it of the picture's left
// and top edge, and source pixels per display pixel times 256.
struct PreviewGeometry {
  std::int32_t x, y, width, height;
  std::int32_t offsetX, offsetY;
  std::int32_t stepX, stepY;
};

// 65536 / zoom (zoom in 1/256 units); a zoom of 0 or less keeps 1:1.
std::int32_t previewStep(std::int32_t zoom);

// How a destination position maps to a source position: truncated toward zero, or
// rounded toward minus infinity.
enum class PreviewRounding { kTowardZero, kFloor };

// The 0xRRGGBB of source pixel (column, row), both inside the picture.
using PreviewPixel = std::uint32_t (*)(const void* source, std::int32_t column, std::int32_t row);

struct PreviewSource {
  const void* pixels;
  std::int32_t width, height;
  PreviewPixel pixel;
  PreviewRounding rounding;
};

// The surface a preview draws on: during a repaint the current display's off-screen
// surface (the screen graphics' when there is none), otherwise the screen graphics'.
GfxSurface* previewTarget(bool repaint);
void previewDraw(GfxSurface* surface, const PreviewGeometry& geometry, const PreviewSource& source);
// Pushes the screen graphics to the LCD window.
void previewPushToLcd();

// Pixels of 3 bytes red, green, blue, rows from the top, `stride` bytes a row: the camera
// frame and the MNG canvases.
struct RgbRows {
  const std::uint8_t* pixels;
  std::int32_t stride;
};
std::uint32_t rgbRowsPixel(const void* rows, std::int32_t column, std::int32_t row);

}  // namespace quor
