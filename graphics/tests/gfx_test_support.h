// Shared helpers of the graphics tests: owned surfaces, a context drawing into one,
// and masks of the touched pixels as ASCII art ('#' touched, '.' untouched).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/backend/gfx_primitive_table.h"
#include "graphics/context/gfx_context.h"
#include "graphics/surface/gfx_surface.h"

namespace gfxtest {

inline void ensureRasterInit() {
  // The static's initialiser runs GfxRasterInit on the first call only, so each test can call this
  // without starting the raster twice.
  static bool done = [] {
    GfxRasterInit();
    return true;
  }();
  (void)done;
}

// Owns its surface, and so cannot be copied: two copies would free the same block. If creation is
// refused, get() returns null, which the destructor accepts but the pixel helpers do not.
class Surface {
 public:
  Surface(std::uint32_t format, int width, int height, int paletteCount = 0)
      : surface_(GfxSurfaceCreate(nullptr, format, width, height, nullptr, paletteCount, nullptr)) {}
  ~Surface() { GfxSurfaceFree(surface_); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  GfxSurface* get() const { return surface_; }
  GfxSurface* operator->() const { return surface_; }

  // Returns the stored value without conversion. RGB888 has no matching integer type and takes the
  // default branch, where an untouched pixel reads as 0xFF000000, so mask() needs that as its
  // background for this format. The direct branches do no bounds check.
  std::uint32_t raw(int x, int y) const {
    switch (GfxPixelFormatBits(GfxSurfaceGetFormat(surface_))) {
      case 8: return *GfxSurfacePixelAt<std::uint8_t>(surface_, x, y);
      case 16: return *GfxSurfacePixelAt<std::uint16_t>(surface_, x, y);
      case 32: return *GfxSurfacePixelAt<std::uint32_t>(surface_, x, y);
      default: return GfxSurfaceGetPixel(surface_, x, y);
    }
  }
  void setRaw(int x, int y, std::uint32_t v) {
    switch (GfxPixelFormatBits(GfxSurfaceGetFormat(surface_))) {
      case 8: *GfxSurfacePixelAt<std::uint8_t>(surface_, x, y) = static_cast<std::uint8_t>(v); break;
      case 16: *GfxSurfacePixelAt<std::uint16_t>(surface_, x, y) = static_cast<std::uint16_t>(v); break;
      case 32: *GfxSurfacePixelAt<std::uint32_t>(surface_, x, y) = v; break;
      default: GfxSurfaceSetPixel(surface_, x, y, v);
    }
  }
  void fillRaw(std::uint32_t v) {
    for (int y = 0; y < surface_->height; ++y)
      for (int x = 0; x < surface_->width; ++x) setRaw(x, y, v);
  }
  // Rows of the surface, '#' where the raw pixel differs from background.
  std::string mask(std::uint32_t background = 0) const {
    std::string out;
    for (int y = 0; y < surface_->height; ++y) {
      for (int x = 0; x < surface_->width; ++x) out += raw(x, y) != background ? '#' : '.';
      out += '\n';
    }
    return out;
  }

 private:
  GfxSurface* surface_;
};

// A context over a new surface, selected, drawing in colour.
class Canvas {
 public:
  Canvas(std::uint32_t format, int width, int height) : surface_(format, width, height) {
    // The raster is started before the context is set up, and the context is given its surface
    // before it is reset and selected.
    ensureRasterInit();
    GfxContextInit(&context_, surface_.get());
    GfxContextReset(&context_);
    GfxContextSelect(&context_);
  }
  ~Canvas() { GfxContextFree(&context_); }
  GfxContext* context() { return &context_; }
  Surface& surface() { return surface_; }
  std::string mask(std::uint32_t background = 0) const { return surface_.mask(background); }
  // Needed when several canvases are alive, since constructing another one selects that one's
  // context.
  void select() { GfxContextSelect(&context_); }

 private:
  // Declared before the context, so the surface is destroyed after the destructor has freed the
  // context that draws into it.
  Surface surface_;
  GfxContext context_{};
};

// ASCII-art rows joined with newlines.
inline std::string art(std::initializer_list<const char*> rows) {
  std::string out;
  // The last row gets a newline too, as in Surface::mask, so the two strings can be compared
  // directly.
  for (const char* row : rows) (out += row) += '\n';
  return out;
}

}  // namespace gfxtest
