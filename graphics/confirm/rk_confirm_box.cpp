/*
 * Draws a confirmation box, with a title, a wrapped message and the buttons NO and YES, into the
 * clip rectangle that is set on entry. Each call to RkDrawConfirmBox first applies its command to
 * the highlight kept between calls and then repaints the box, so a query also redraws. The helpers
 * narrow the clip to their own area, and the caller puts the box's clip back afterwards.
 * RkConfirmBoxLineLength sets the line breaks of the message and also the point where a long title
 * is cut.
 */
#include "graphics/confirm/rk_confirm_box.h"

#include <algorithm>

#include "graphics/context/gfx_context.h"
#include "graphics/context/gfx_font_hooks.h"
#include "graphics/font/gfx_font.h"
#include "graphics/font/rk_font.h"
#include "vm/rom/vm_data_sections.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0, kGrey = 0xBEBEBE, kBlue = 0x0000FF;

// 1: "NO" is highlighted, 0: "YES".
VM_DATA std::int32_t gHighlight = 0;

// An empty or negative count gives width 0 without touching the text, so a null pointer is allowed
// with it.
std::int32_t textWidth(const GfxFont* font, const char16_t* text, std::int32_t count) {
  std::int32_t w = 0, h = 0;
  if (count > 0) GfxFontStringExtent(font, text, count, &w, &h);
  return w;
}

void drawText(RkGraphicsHandle g, const char16_t* text, std::int32_t count, std::int32_t x, std::int32_t y) {
  if (count > 0) RkGraphicsDrawString(g, text, count, x, y);
}

void setClip(RkGraphicsHandle g, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  RkRect r{x, y, w, h};
  RkGraphicsSetClip(g, &r);
}

void fill(RkGraphicsHandle g, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
  RkGraphicsSetColor(g, colour);
  RkRect r{x, y, w, h};
  RkGraphicsFillRect(g, &r);
}

void drawTitle(RkGraphicsHandle g, const GfxFont* font, const RkRect& box, const char16_t* title, std::int32_t n) {
  std::int32_t fh = font->size;
  setClip(g, box.x, box.y, box.width, fh + 1);
  fill(g, box.x, box.y, box.width, fh + 1, kWhite);
  RkGraphicsSetColor(g, kBlack);
  std::int32_t width = textWidth(font, title, n);
  if (width <= box.width) {
    drawText(g, title, n, box.x + (box.width - width) / 2, box.y);
  } else {
    static const char16_t kDots[] = u"...";
    // Three characters are given up for the dots: if 12 fit, 9 are drawn and "..." follows where
    // they end. At least one character is reported even in a very narrow box, hence the clamp to
    // 0.
    std::int32_t shown = std::max(0, RkConfirmBoxLineLength(font, title, 0, n, box.width) - 3);
    drawText(g, title, shown, box.x, box.y);
    drawText(g, kDots, 3, box.x + textWidth(font, title, shown), box.y);
  }
  RkGraphicsSetStrokeStyle(g, kGfxStrokeSolid);
  RkGraphicsDrawLine(g, 0, fh, box.width, fh);
}

void drawButton(RkGraphicsHandle g, const GfxFont* font, std::int32_t x, std::int32_t y, const char16_t* label,
                bool highlighted) {
  // The size follows the font: with a size of 16 and a half size of 8 the button is 26 × 18
  // pixels.
  std::int32_t aw = font->halfSize, fh = font->size;
  RkRect r{x, y, 3 * aw + 2, fh + 2};
  RkGraphicsSetStrokeStyle(g, kGfxStrokeSolid);
  RkGraphicsSetColor(g, kGrey);
  RkGraphicsFillRoundRect(g, &r, 10, 10);
  RkGraphicsSetColor(g, kBlack);
  RkGraphicsDrawRoundRect(g, &r, 10, 10);
  // The second letter tells the two labels apart, so a label other than "NO" must have at least
  // three characters.
  std::int32_t n = label[1] == u'O' ? 2 : 3, w = textWidth(font, label, n);
  drawText(g, label, n, x + (r.width - w) / 2, y + (r.height - fh) / 2);
  if (!highlighted) return;
  RkGraphicsSetColor(g, kBlue);
  RkGraphicsSetStrokeStyle(g, kGfxStrokeDotted);
  // The ring lies two pixels outside the button on each side. The dotted style stays set
  // afterwards, so code that needs solid lines must select them itself, as the title and button
  // helpers do.
  RkRect around{x - 2, y - 2, r.width + 4, r.height + 4};
  RkGraphicsDrawRoundRect(g, &around, 12, 12);
}

void drawMessage(RkGraphicsHandle g, const GfxFont* font, const RkRect& box, const char16_t* message,
                 std::int32_t n) {
  std::int32_t fh = font->size;
  // The message gets what the title (fh + 2) and the button strip (3 fh + 2) leave. For a box 200
  // high at the origin and a font size of 16, that is 132 rows from row 18, ending just before the
  // strip at 150.
  std::int32_t top = fh + 2, height = box.height - (3 * fh + 2) - (fh + 2);
  setClip(g, box.x, top, box.width, height);
  RkGraphicsSetColor(g, kBlack);
  std::int32_t y = top;
  for (std::int32_t start = 0; start < n;) {
    std::int32_t line = RkConfirmBoxLineLength(font, message, start, n, box.width);
    // A length of 0 would never advance start, so the loop must end here.
    if (line < 1) break;
    // Line feeds are consumed but not drawn. A line holding nothing else has drawn == 0 and still
    // moves y down, which produces the blank line.
    std::int32_t drawn = line;
    while (drawn > 0 && message[start + drawn - 1] == u'\n') --drawn;
    drawText(g, message + start, drawn, box.x, y);
    start += line;
    y += fh;
  }
}

}  // namespace

// Style 0 gives the cached record of the size class, made on first use.
GfxFont* RkConfirmBoxFont() { return GfxFontCreate(8, 0); }

// Returns how many characters the next line consumes, including the line feed that ends it. The
// result is 0 for null text or when nothing is left, and otherwise at least 1, so a caller that
// adds it to start makes progress even when the width is too small for one character.
std::int32_t RkConfirmBoxLineLength(const GfxFont* font, const char16_t* text, std::int32_t start,
                                    std::int32_t length, std::int32_t width) {
  std::int32_t left = length - start;
  if (!text || left <= 0) return 0;
  const char16_t* s = text + start;
  std::int32_t feed = -1;
  for (std::int32_t i = 0; i < left; ++i)
    if (s[i] == u'\n') {
      feed = i;
      break;
    }
  std::int32_t fit = RkFontFitChars(RkFontToHandle(font), s, left, width);
  if (feed >= 0 && feed < fit) return feed + 1;
  // A feed directly after the last fitting character belongs to this line; left for the next one,
  // it would appear as an extra blank line.
  if (fit > 0) return fit < left && s[fit] == u'\n' ? fit + 1 : fit;
  // Nothing fits by words: as many characters as fit one by one, at least one.
  std::int32_t count = 0;
  // The 64-bit sum cannot overflow on a long text of wide characters.
  std::int64_t sum = 0;
  while (count < left && s[count] != u'\n') {
    sum += RkFontCharWidth(RkFontToHandle(font), s[count]);
    if (sum > width) break;
    ++count;
  }
  // The minimum of 1 also covers text that begins with a line feed, where the loop stops at once
  // and the feed itself is consumed.
  return std::max(count, 1);
}

std::int32_t RkDrawConfirmBox(RkGraphicsHandle graphics, std::int32_t, std::int32_t command, const char16_t* title,
                              std::int32_t titleLength, const char16_t* message, std::int32_t messageLength) {
  // A reset selects YES, since 0 stands for that button.
  if (command == kConfirmReset) gHighlight = 0;
  std::int32_t answer = 0;
  if (command == kConfirmSelectNo) gHighlight = 1;
  else if (command == kConfirmSelectYes) gHighlight = 0;
  else if (command == kConfirmQuery) answer = gHighlight == 1 ? 32 : gHighlight == 0 ? 16 : 0;
  GfxContext* context = RkGraphicsFromHandle(graphics);
  GfxFont* font = RkConfirmBoxFont();
  // The command has taken effect by now, so a bad handle or font prevents the painting but neither
  // the highlight change nor the answer.
  if (!context || !font || font == GfxInvalidFont()) return answer;
  RkRect box;
  // The box must be read before a helper narrows the clip, as it is both the layout's frame and
  // the clip restored at the end.
  RkGraphicsGetClip(graphics, &box);
  // The context must draw with the same font that the helpers measure with, or centring and line
  // breaks would be off.
  GfxContextSetFont(context, font);
  fill(graphics, box.x, box.y, box.width, box.height, kWhite);
  RkGraphicsSetClip(graphics, &box);
  drawTitle(graphics, font, box, title, title ? titleLength : 0);
  RkGraphicsSetClip(graphics, &box);
  std::int32_t fh = font->size, aw = font->halfSize;
  // The strip is fh of space, a button of fh + 2 and fh of space again, which makes 3 fh + 2.
  std::int32_t strip = box.height - 3 * fh - 2;
  setClip(graphics, box.x, strip, box.width, 3 * fh + 2);
  drawButton(graphics, font, aw, strip + fh, u"NO", gHighlight == 1);
  // YES mirrors NO at the right edge: with a width of 240 and aw of 8 it starts at 240 - 8 - 26 =
  // 206, leaving eight pixels beyond it.
  drawButton(graphics, font, box.width - aw - (3 * aw + 2), strip + fh, u"YES", gHighlight == 0);
  drawMessage(graphics, font, box, message, message ? messageLength : 0);
  RkGraphicsSetClip(graphics, &box);
  return answer;
}
