/*
 * Paints status text straight into a 16-bit frame buffer from a built-in bit pattern table.
 * DrawStandbyScreen fetches the frame anew on each call, wraps it in a Canvas, fills the
 * background and the title band, writes the lines over them and asks for a repaint last. Text goes
 * through glyphRows to a pattern, and each set bit becomes a small filled square, so fill makes
 * all the pixel writes and does the clipping. No state is kept between calls.
 */
#include "ams/platform_main/standby_screen.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "gui/app/lcd_frame_descriptor.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/vm_word.h"

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// The pattern has no separators between rows: pixel (gx, gy) is character gy * 5 + gx, so 'L' is
// "10000" six times and then "11111".
struct Glyph {
  char character;
  const char* rows;  // 7 rows of 5 pixels, '1' set
};

// Each pattern needs its full 35 characters, as Canvas::text indexes them with no length check.
constexpr Glyph kGlyphs[] = {
    {'A', "01110100011000111111100011000110001"}, {'B', "11110100011000111110100011000111110"},
    {'C', "01110100011000010000100001000101110"}, {'D', "11110100011000110001100011000111110"},
    {'E', "11111100001000011110100001000011111"}, {'F', "11111100001000011110100001000010000"},
    {'G', "01110100011000010111100011000101111"}, {'H', "10001100011000111111100011000110001"},
    {'I', "01110001000010000100001000010001110"}, {'J', "00111000100001000010000101001001100"},
    {'K', "10001100101010011000101001001010001"}, {'L', "10000100001000010000100001000011111"},
    {'M', "10001110111010110101100011000110001"}, {'N', "10001100011100110101100111000110001"},
    {'O', "01110100011000110001100011000101110"}, {'P', "11110100011000111110100001000010000"},
    {'Q', "01110100011000110001101011001001101"}, {'R', "11110100011000111110101001001010001"},
    {'S', "01111100001000001110000010000111110"}, {'T', "11111001000010000100001000010000100"},
    {'U', "10001100011000110001100011000101110"}, {'V', "10001100011000110001100010101000100"},
    {'W', "10001100011000110101101011010101010"}, {'X', "10001100010101000100010101000110001"},
    {'Y', "10001100010101000100001000010000100"}, {'Z', "11111000010001000100010001000011111"},
    {'0', "01110100011001110101110011000101110"}, {'1', "00100011000010000100001000010001110"},
    {'2', "01110100010000100010001000100011111"}, {'3', "11111000100010000010000011000101110"},
    {'4', "00010001100101010010111110001000010"}, {'5', "11111100001111000001000011000101110"},
    {'6', "00110010001000011110100011000101110"}, {'7', "11111000010001000100010000100001000"},
    {'8', "01110100011000101110100011000101110"}, {'9', "01110100011000101111000010001001100"},
    {'.', "00000000000000000000000000110001100"}, {':', "00000011000110000000011000110000000"},
    {'-', "00000000000000011111000000000000000"}, {'!', "00100001000010000100001000000000100"},
    {'(', "00010001000100001000010000010000010"}, {')', "01000001000001000010000100010001000"},
};

const char* glyphRows(char character) {
  // The cast keeps a byte above 127 from reaching toupper as a negative int, which is undefined.
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  for (const Glyph& glyph : kGlyphs)
    if (glyph.character == upper) return glyph.rows;
  return nullptr;
}

class Canvas {
 public:
  explicit Canvas(const LcdFrameDescriptor& frame)
      : pixels_(quor::fromVmWord<std::uint16_t>(frame.pixels)), width_(frame.width), height_(frame.height),
        stride_(frame.rowLength) {}

  // Clips at the right and bottom edges only, so x and y must not be negative. stride_ counts
  // pixels, not bytes.
  void fill(int x, int y, int w, int h, std::uint16_t colour) {
    for (int row = y; row < y + h && row < height_; ++row)
      for (int column = x; column < x + w && column < width_; ++column) pixels_[row * stride_ + column] = colour;
  }

  void text(int x, int y, int scale, const std::string& text, std::uint16_t colour) {
    for (char character : text) {
      if (const char* rows = glyphRows(character)) {
        for (int gy = 0; gy < kGlyphHeight; ++gy)
          for (int gx = 0; gx < kGlyphWidth; ++gx)
            if (rows[gy * kGlyphWidth + gx] == '1') fill(x + gx * scale, y + gy * scale, scale, scale, colour);
      }
      // Advances for a missing glyph too, which makes the blank. At scale 2 the step is 12 pixels,
      // so "QUOR" from x 8 has its letters at 8, 20, 32 and 44.
      x += (kGlyphWidth + 1) * scale;
    }
  }

 private:
  std::uint16_t* pixels_;
  int width_;
  int height_;
  int stride_;
};

}  // namespace

void DrawStandbyScreen(const std::string& first, const std::string& second, const std::string& third) {
  const LcdFrameDescriptor* frame = PsaiScreenGetFrame(0);
  if (!frame || !frame->pixels) return;
  Canvas canvas(*frame);
  canvas.fill(0, 0, frame->width, frame->height, kStandbyBackground);
  // The title is 14 rows high at scale 2 and covers rows 7 to 20, which leaves 7 rows of the band
  // above and below it.
  canvas.fill(0, 0, frame->width, 28, kStandbyTitleBand);
  canvas.text(8, 7, 2, "QUOR", kStandbyBackground);
  canvas.text(8, 44, 2, first, kStandbyText);
  canvas.text(8, 70, 1, second, kStandbyText);
  canvas.text(8, 86, 1, third, kStandbyText);
  PsaiGetGuiServices().repaintScreen(0);
}
