// Text measurement and line breaking over string handles. Every width comes from the
// host's font operations; the line feed (U+000A) is the only control character with a
// meaning: it ends a line and belongs to it. A string handle of -1 is an empty text.
// Ranges raise error 3 when start or count is negative, their sum overflows, or the
// range passes the end of the text.
#pragma once

#include <cstdint>

#include "ui/engine/wex_types.h"

std::int32_t wexText_width(std::int32_t font, WexHandle string);
std::int32_t wexText_rangeWidth(std::int32_t font, WexHandle string, std::int32_t start, std::int32_t count);
// Width of the whole text as one run and the font height; returns the height.
std::int32_t wexText_measureLine(std::int32_t font, WexHandle string, std::int32_t* width, std::int32_t* height);
// Width of the first line (its line feed included) and the font height.
void wexText_measureFirstLine(std::int32_t font, WexHandle string, std::int32_t* width, std::int32_t* height);
void wexText_measureBlock(std::int32_t font, WexHandle string, std::int32_t maxWidth, std::int32_t* width,
                          std::int32_t* height);
// The range is checked only; the text is measured from start to its end, broken into
// lines of at most maxWidth (a negative maxWidth: the whole text's width).
void wexText_measureRange(std::int32_t font, WexHandle string, std::int32_t start, std::int32_t count,
                          std::int32_t maxWidth, std::int32_t* width, std::int32_t* height);
// The size of the text shown as one "*" per character.
void wexText_measureMasked(std::int32_t font, WexHandle string, std::int32_t maxWidth, std::int32_t* width,
                           std::int32_t* height);
// Index of the first line feed + 1, or count when there is none.
std::int32_t wexText_firstLineLength(const char16_t* chars, std::int32_t count);

// Length of the next line from start; -1 when no character remains or the string is -1.
// force breaks inside a word when no word fits; allowEmpty 0 then takes one character
// even when it alone is too wide.
std::int32_t wexText_breakLine(std::int32_t font, WexHandle string, std::int32_t start, std::int32_t width,
                               std::int32_t force, std::int32_t allowEmpty);
std::int32_t wexText_nextLine(std::int32_t font, WexHandle string, std::int32_t start, std::int32_t width);
// A line of the given width when later lines are laterWidth wide: 0 (an empty line)
// when no word fits here but one fits the later, wider line.
std::int32_t wexText_breakLineTwoWidths(std::int32_t font, WexHandle string, std::int32_t start,
                                        std::int32_t width, std::int32_t laterWidth);
