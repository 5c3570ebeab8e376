// The toolkit's screen record (size, screen graphics, soft-key count; class 0x80) and
// the small drawing helpers on the host operations: clipping to a rectangle, the text
// of string handles, wrapped text blocks and pixel patterns.
#pragma once

#include <cstdint>

#include "ui/engine/wex_types.h"

struct WexScreenInfo {
  std::int32_t width;
  std::int32_t height;
  std::int32_t graphics;  // over the screen surface, -1 when none
  std::int32_t softKeyCount;
};

std::int32_t wexScreen_classInit(std::int32_t optionCount, const char* const* options);
std::int32_t wexScreen_classFini();
// Renews size, soft-key count and graphics from the display: 0, or -1 when no graphics
// could be made.
std::int32_t wexScreen_refresh();
std::int32_t wexScreen_getGraphics();
std::int32_t wexScreen_getWidth();
std::int32_t wexScreen_getHeight();
std::int32_t wexScreen_getSoftKeyCount();

void wexGfx_clipToRect(std::int32_t graphics, const WexRect* rect);
void wexGfx_drawStringText(std::int32_t graphics, WexHandle string, std::int32_t x, std::int32_t y);
void wexGfx_drawStringRange(std::int32_t graphics, WexHandle string, std::int32_t start, std::int32_t count,
                            std::int32_t x, std::int32_t y);
// A text wrapped into lines of at most width pixels (forced breaks, at least one
// character a line), one font height apart, in the graphics' font from x, y down.
// Alignment: 0 centre, 1 left, 2 right. Nothing for the string -1 or a width below 1.
void wexGfx_drawTextBlockAligned(std::int32_t graphics, WexHandle string, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t alignment);
// Left aligned, right aligned when the toolkit's language direction is right to left.
void wexGfx_drawTextBlock(std::int32_t graphics, WexHandle string, std::int32_t x, std::int32_t y,
                          std::int32_t width);

// Pattern codes: 0 transparent, 1 black, 2 white, 3 light grey, 4 dark grey, 255 the
// graphics' colour made opaque; any other code is transparent.
void wexGfx_drawPattern(std::int32_t graphics, std::uint32_t* buffer, const std::uint8_t* pattern,
                        std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y);
void wexGfx_drawPattern9x9(std::int32_t graphics, const std::uint8_t* pattern, std::int32_t x, std::int32_t y);
void wexGfx_drawPattern5x3(std::int32_t graphics, const std::uint8_t* pattern, std::int32_t x, std::int32_t y);
