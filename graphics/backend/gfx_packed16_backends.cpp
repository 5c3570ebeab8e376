// The three 16-bit fast back ends: RGB555 (the screen's format), RGB565 and BGR555.
#include "graphics/backend/gfx_packed16_backend.h"

#include "graphics/surface/gfx_pixel_format.h"

namespace {

// Each format has its own pair of wrappers, so the conversions enter the template as arguments
// fixed at compile time, not as pointers chosen at run time.
constexpr std::uint32_t packRgb555(std::uint32_t c) { return GfxPackRgb555(c); }
constexpr std::uint32_t packRgb565(std::uint32_t c) { return GfxPackRgb565(c); }
constexpr std::uint32_t packBgr555(std::uint32_t c) { return GfxPackBgr555(c); }
std::uint32_t unpackRgb555(std::uint32_t v) { return GfxUnpackRgb555(v); }
std::uint32_t unpackRgb565(std::uint32_t v) { return GfxUnpackRgb565(v); }
std::uint32_t unpackBgr555(std::uint32_t v) { return GfxUnpackBgr555(v); }

}  // namespace

// Nothing ties the format code to the two conversions, so all three arguments must name the same
// layout; a mixed set would still compile.
void GfxRegisterRgb555Backend() { GfxPacked16Backend<GFX_FORMAT_RGB555, packRgb555, unpackRgb555>::registerAll(); }
void GfxRegisterRgb565Backend() { GfxPacked16Backend<GFX_FORMAT_RGB565, packRgb565, unpackRgb565>::registerAll(); }
void GfxRegisterBgr555Backend() { GfxPacked16Backend<GFX_FORMAT_BGR555, packBgr555, unpackBgr555>::registerAll(); }
