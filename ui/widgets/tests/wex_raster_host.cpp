// The rasterising test host (see wex_raster_host.h).
#include "ui/widgets/tests/wex_raster_host.h"

#include <cstdio>

#include "ui/engine/tests/wex_test_host.h"

namespace wextest {

namespace {

// Turns a widget's drawing calls into pixels in memory, so that a test can compare a painted area
// with one it drew itself. rasterHost() copies the recording host's table and replaces the drawing
// entries with lambdas that work on one shared pen, canvas and soft-key list, each a
// function-local static. Shapes, text and patterns all reach the pixels through Canvas::plot(),
// which does the clipping. Each rasterHost() call resets the shared state, so call it before
// painting and compare() before calling it again.
struct Pen {
  std::uint32_t color = 0xFF000000;
  std::int32_t stroke = 0;
};

Pen& pen() {
  static Pen p;
  return p;
}

// The right and bottom edges are outside: a clip of {0, 0, 240, 300} holds x 0 to 239, and a width
// of 0 holds nothing.
bool inside(const WexRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// Whole words only: a run fits up to its last space.
std::int32_t fitWords(std::int32_t, const char16_t* chars, std::int32_t count, std::int32_t width) {
  if (count * 6 <= width) return count;
  // A negative width counts as room for nothing; the fit < count test below then keeps an empty
  // run from being read.
  std::int32_t fit = width < 0 ? 0 : width / 6;
  // A space just past the fit ends the run without being counted: "ab cd" in 12 pixels gives 2.
  if (fit < count && chars[fit] == u' ') return fit;
  // Otherwise the run goes back to its last space and includes it: "ab cd" in 24 pixels fits 4
  // units, ends inside "cd" and gives 3. A first word that is too long gives 0.
  for (std::int32_t j = fit; j > 0; --j)
    if (chars[j - 1] == u' ') return j;
  return 0;
}

// 0 doubles as "draw nothing" for pattern(), so code 5 needs a non-zero colour to show.
std::uint32_t codeColor(char code, std::uint32_t given) {
  switch (code) {
    case '1': return 0xFF000000;
    case '2': return 0xFFFFFFFF;
    case '3': return 0xFFC0C0C0;
    case '4': return 0xFF808080;
    case '5': return given;
    default: return 0;
  }
}

}  // namespace

void Canvas::plot(std::int32_t x, std::int32_t y, std::uint32_t color) {
  // The canvas bounds are tested as well as the clip, because setClip stores rectangles that may
  // reach past the pixels.
  if (x < 0 || y < 0 || x >= width || y >= height || !inside(clip, x, y)) return;
  pixels[y * width + x] = color | 0xFF000000;
}

void Canvas::fill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t color) {
  for (std::int32_t j = y; j < y + h; ++j)
    for (std::int32_t i = x; i < x + w; ++i) plot(i, j, color);
}

void Canvas::outline(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t color,
                     bool dotted) {
  // Parity is taken from canvas coordinates, not from the rectangle's corner, so moving a dotted
  // outline by one pixel shifts its dots.
  auto dot = [&](std::int32_t i, std::int32_t j) {
    if (!dotted || (i + j) % 2 == 0) plot(i, j, color);
  };
  for (std::int32_t i = x; i <= x + w; ++i) {
    dot(i, y);
    dot(i, y + h);
  }
  for (std::int32_t j = y + 1; j < y + h; ++j) {
    dot(x, j);
    dot(x + w, j);
  }
}

void Canvas::text(const std::u16string& chars, std::int32_t x, std::int32_t y, std::uint32_t color) {
  for (char16_t c : chars) {
    if (c == u' ' || c == u'\n') {
      x += 6;
      continue;
    }
    fill(x, y, 5, 12, color);
    // 'A' (0x41) marks rows 0 and 6. Bits 12 to 15 have no row, so codes that differ only there
    // look alike.
    for (std::int32_t bit = 0; bit < 12; ++bit)
      if (c & (1 << bit)) plot(x + 5, y + bit, color);
    x += 6;
  }
}

void Canvas::pattern(const std::vector<std::string>& rows, std::int32_t x, std::int32_t y, std::uint32_t color) {
  for (std::size_t j = 0; j < rows.size(); ++j)
    for (std::size_t i = 0; i < rows[j].size(); ++i)
      if (std::uint32_t c = codeColor(rows[j][i], color))
        plot(x + static_cast<std::int32_t>(i), y + static_cast<std::int32_t>(j), c);
}

Canvas& screen() {
  static Canvas canvas;
  return canvas;
}

std::vector<std::string>& softKeyCalls() {
  static std::vector<std::string> calls;
  return calls;
}

const WexPlatformOps* rasterHost() {
  static WexPlatformOps ops;
  // The copy overwrites the whole table, so it has to come before the replacements.
  ops = *freshHost();
  screen() = Canvas{};
  pen() = Pen{};
  softKeyCalls().clear();
  ops.fitChars = fitWords;
  ops.getColor = [](std::int32_t) { return pen().color; };
  ops.setColor = [](std::int32_t, std::uint32_t rgb) { pen().color = rgb | 0xFF000000; };
  ops.getStrokeStyle = [](std::int32_t) { return pen().stroke; };
  ops.setStrokeStyle = [](std::int32_t, std::int32_t style) { pen().stroke = style; };
  ops.getClip = [](std::int32_t, WexRect* clip) { *clip = screen().clip; };
  ops.setClip = [](std::int32_t, const WexRect* clip) { screen().clip = *clip; };
  ops.getSurfaceWidth = [](std::int32_t image) { return image == kImageHandle ? kImageWidth : 240; };
  ops.getSurfaceHeight = [](std::int32_t image) { return image == kImageHandle ? kImageHeight : 300; };
  ops.getImageWidth = [](std::int32_t image) { return image == kImageHandle ? kImageWidth : 240; };
  ops.getImageHeight = [](std::int32_t image) { return image == kImageHandle ? kImageHeight : 300; };
  ops.drawRect = [](std::int32_t, const WexRect* r) {
    screen().outline(r->x, r->y, r->width, r->height, pen().color, pen().stroke == 1);
  };
  ops.fillRect = [](std::int32_t, const WexRect* r) { screen().fill(r->x, r->y, r->width, r->height, pen().color); };
  ops.drawChars = [](std::int32_t, const char16_t* chars, std::int32_t count, std::int32_t x, std::int32_t y) {
    screen().text(std::u16string(chars, chars + count), x, y, pen().color);
  };
  ops.drawImageAlpha = [](std::int32_t, std::int32_t image, std::int32_t x, std::int32_t y, std::int32_t) {
    if (image == kImageHandle) screen().fill(x, y, kImageWidth, kImageHeight, kImageColor);
  };
  ops.drawImage = ops.drawImageAlpha;
  ops.drawRgb = [](std::int32_t, const std::uint32_t* argb, std::int32_t count, std::int32_t rowLength,
                   std::int32_t x, std::int32_t y, std::int32_t) {
    // Pixels with zero alpha are skipped and the rest are stored opaque, without blending. With a
    // rowLength of 10, entry 25 lands at column 5, row 2.
    for (std::int32_t i = 0; i < count; ++i)
      if (argb[i] >> 24) screen().plot(x + i % rowLength, y + i / rowLength, argb[i]);
  };
  ops.setSoftKeyFocusState = [](std::int32_t bits) { softKeyCalls().push_back("focus " + std::to_string(bits)); };
  ops.resetSoftLabels = [] { softKeyCalls().push_back("reset"); };
  ops.setSoftLabel = [](const char16_t* chars, std::int32_t count, std::int32_t key) {
    softKeyCalls().push_back("label " + std::string(chars, chars + count) + " " + std::to_string(key));
    return 0;
  };
  ops.paintSoftKeys = [] { softKeyCalls().push_back("paint"); };
  return &ops;
}

// at() does no bounds check, so the area must lie inside both canvases.
std::string compare(const Canvas& actual, const Canvas& expected, const WexRect& area) {
  std::int32_t differences = 0;
  std::string first;
  for (std::int32_t y = area.y; y < area.y + area.height; ++y)
    for (std::int32_t x = area.x; x < area.x + area.width; ++x)
      if (actual.at(x, y) != expected.at(x, y)) {
        if (differences++ == 0) {
          char text[96];
          std::snprintf(text, sizeof text, " first at %d,%d: %08X, expected %08X", x, y, actual.at(x, y),
                        expected.at(x, y));
          first = text;
        }
      }
  return differences ? std::to_string(differences) + " pixels differ;" + first : "";
}

}  // namespace wextest
