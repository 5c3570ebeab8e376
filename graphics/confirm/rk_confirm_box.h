// The two-answer confirmation box that the UI toolkit's host draws: a white box with a
// title and a rule, the wrapped message, and rounded "NO" and "YES" buttons of which the
// highlighted one carries a blue dotted outline. The host keeps the highlight.
#pragma once

#include <cstdint>

#include "graphics/porting/rk_graphics.h"

struct GfxFont;

constexpr std::int32_t kConfirmReset = -1;       // highlight "YES", then draw
constexpr std::int32_t kConfirmSelectNo = 16;
constexpr std::int32_t kConfirmSelectYes = 18;
constexpr std::int32_t kConfirmQuery = 20;       // 32 when "NO" is highlighted, 16 for "YES"

// Applies the command, draws the box into the handle's clip and returns the command's answer.
std::int32_t RkDrawConfirmBox(RkGraphicsHandle graphics, std::int32_t unused, std::int32_t command,
                              const char16_t* title, std::int32_t titleLength, const char16_t* message,
                              std::int32_t messageLength);
// The characters of the next line from start: up to and with the first line feed, or
// what fits the width (preferring a break after a non-word character, a line feed right
// after taken along), at least one; 0 when nothing is left.
std::int32_t RkConfirmBoxLineLength(const GfxFont* font, const char16_t* text, std::int32_t start,
                                    std::int32_t length, std::int32_t width);
// The font the box is drawn in.
GfxFont* RkConfirmBoxFont();
