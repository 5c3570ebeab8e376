// The pixel test host (see wex_pixel_host.h).
#include "ui/widgets/tests/wex_pixel_host.h"

#include <cstdio>

#include "graphics/font/gfx_font.h"
#include "graphics/porting/rk_graphics.h"
#include "ui/natives/wex_host_ops.h"

namespace wextest {

PixelHost::PixelHost(int width, int height) : width_(width), height_(height) {
  ops_ = *freshHost();  // first: it renews the VM data the engines keep
  gfxtest::ensureRasterInit();
  GfxFontEngineInstall();
  GfxSystemFontsFree();
  // Four sizes of one face. They are set after the fonts of an earlier host are freed, so each
  // host begins with the same fonts.
  GfxFontSetting settings[4] = {{"ＭＳ ゴシック", 20, 0, 128}, {"ＭＳ ゴシック", 16, 0, 128},
                                {"ＭＳ ゴシック", 12, 0, 128}, {"ＭＳ ゴシック", 14, 0, 128}};
  GfxFontSetSettings(settings);
  const WexPlatformOps* real = wexHostPlatformOps();
  // Measuring and drawing must come from the same table: the layout relies on the widths from
  // getCharsWidth and fitChars, and these have to match the glyphs drawChars puts on the surface.
  ops_.getDefaultFont = real->getDefaultFont;
  ops_.getFontHeight = real->getFontHeight;
  ops_.getCharsWidth = real->getCharsWidth;
  ops_.fitChars = real->fitChars;
  ops_.getGraphicsFont = real->getGraphicsFont;
  ops_.setGraphicsFont = real->setGraphicsFont;
  ops_.getColor = real->getColor;
  ops_.setColor = real->setColor;
  ops_.getStrokeStyle = real->getStrokeStyle;
  ops_.setStrokeStyle = real->setStrokeStyle;
  ops_.getClip = real->getClip;
  ops_.setClip = real->setClip;
  ops_.getSurfaceWidth = real->getSurfaceWidth;
  ops_.getSurfaceHeight = real->getSurfaceHeight;
  // The recording host's screen stands for the display; other images are real.
  ops_.getImageWidth = [](std::int32_t image) {
    return image == host().screen ? host().screenWidth : wexHostPlatformOps()->getImageWidth(image);
  };
  ops_.getImageHeight = [](std::int32_t image) {
    return image == host().screen ? host().screenHeight : wexHostPlatformOps()->getImageHeight(image);
  };
  ops_.drawLine = real->drawLine;
  ops_.drawRect = real->drawRect;
  ops_.fillRect = real->fillRect;
  ops_.drawChars = real->drawChars;
  ops_.drawImageAlpha = real->drawImageAlpha;
  ops_.drawImage = real->drawImage;
  ops_.drawRgb = real->drawRgb;
  // The graphics is made from the surface's handle, so the surface comes first. clear() needs both
  // and therefore runs last.
  surface_ = std::make_unique<gfxtest::Surface>(GFX_FORMAT_RGB555, width, height);
  graphics_ = RkGraphicsCreate(RkImageToHandle(surface_->get()));
  clear();
}

PixelHost::~PixelHost() {
  // The body runs before the members are destroyed, so the graphics goes while the surface it
  // draws on still exists.
  RkGraphicsDestroy(graphics_);
  GfxSystemFontsFree();
}

// Resets the surface, the expected picture and the clip together, so it belongs before both the
// painting and the expect calls. 0x7FFF has all 15 bits set, which is white in RGB555.
void PixelHost::clear() {
  surface_->fillRaw(0x7FFF);
  expected_.assign(static_cast<std::size_t>(width_) * height_, 0x7FFF);
  RkRect all{0, 0, width_, height_};
  RkGraphicsSetClip(graphics_, &all);
}

// Parts outside the surface are dropped, and a later fill covers an earlier one, so calls must
// follow the painting order. The colour is packed like the surface's: 0xC0C0C0 becomes 0x6318.
void PixelHost::expectFill(int x, int y, int w, int h, std::uint32_t rgb) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (i >= 0 && j >= 0 && i < width_ && j < height_) expected_[static_cast<std::size_t>(j) * width_ + i] = rgb555(rgb);
}

// Draws the text on a white scratch surface and copies only the pixels that are no longer white,
// so what was expected underneath stays. White text would therefore add nothing.
void PixelHost::expectText(const std::u16string& text, int x, int y, std::uint32_t rgb) {
  gfxtest::Surface scratch(GFX_FORMAT_RGB555, width_, height_);
  scratch.fillRaw(0x7FFF);
  std::int32_t g = RkGraphicsCreate(RkImageToHandle(scratch.get()));
  ops_.setGraphicsFont(g, font());
  RkGraphicsSetColor(g, rgb & 0xFFFFFF);
  RkGraphicsDrawString(g, text.data(), static_cast<std::int32_t>(text.size()), x, y);
  RkGraphicsDestroy(g);
  for (int j = 0; j < height_; ++j)
    for (int i = 0; i < width_; ++i)
      if (scratch.raw(i, j) != 0x7FFF) expected_[static_cast<std::size_t>(j) * width_ + i] = scratch.raw(i, j);
}

// An empty result means the pictures match. With 20 differing pixels it lists the first eight and
// then "20 pixels differ". The rectangle has to lie within the surface, as the expected picture is
// indexed without a check.
std::string PixelHost::differences(int x, int y, int w, int h) const {
  std::string out;
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      std::uint32_t got = surface_->raw(i, j), want = expected_[static_cast<std::size_t>(j) * width_ + i];
      if (got == want) continue;
      if (++n <= 8) {
        char text[48];
        std::snprintf(text, sizeof text, "%d,%d got %04X want %04X; ", i, j, got, want);
        out += text;
      }
    }
  if (n > 8) out += std::to_string(n) + " pixels differ";
  return out;
}

// Compares packed colours, so shades that differ only in the low three bits of a channel count as
// the same.
int PixelHost::count(int x, int y, int w, int h, std::uint32_t rgb) const {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += surface_->raw(i, j) == rgb555(rgb);
  return n;
}

std::int32_t PixelHost::font() const { return ops_.getDefaultFont(0); }

}  // namespace wextest
