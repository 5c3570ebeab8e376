// The line layout (tag "LBMG"): a text laid out lazily over a list of line widths, as
// far as a query needs it, and drawn a range of lines at a time. Line i uses width
// entry min(i, count - 1); a single entry -1 means unlimited width. The owner keeps
// owning the text's string handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/engine/wex_types.h"

constexpr std::uint32_t kWexTagLineLayout = wexTag("LBMG");

struct WexLineLayoutRecord {
  std::uint32_t tag;
  std::int32_t font;
  WexHandle text;
  std::int32_t started;   // 0 while a restart is pending
  WexHandle widths;       // WexArray of widths
  std::int32_t progress;  // where the layout continues; -1 when all is laid out
  WexHandle lines;        // WexArray of line record handles
};

struct WexLine {
  WexHandle text;
  std::int32_t start;
  std::int32_t length;  // the line feed that ends the line included
};

struct WexLineLayoutStyle {
  std::int32_t version;    // 1
  std::int32_t alignment;  // -1 by the language direction, 0 centre, 1 left, 2 right
  std::int32_t lineSpacing;
  std::uint32_t background;  // drawn when the alpha byte is not 0
  std::int32_t underlineOffset;
  std::uint32_t underlineColor;  // drawn when the alpha byte is not 0
};

// Class 0x400: the module's default font; -1 when there is none.
std::int32_t wexLineLayout_classInit(std::int32_t optionCount, const char* const* options);
std::int32_t wexLineLayout_classFini();

WexHandle wexLineLayout_create();
void wexLineLayout_destroy(WexHandle layout);
void wexLineLayout_setFont(WexHandle layout, std::int32_t font);
void wexLineLayout_setText(WexHandle layout, WexHandle string);
std::int32_t wexLineLayout_setWidths(WexHandle layout, const std::int32_t* widths, std::int32_t count);
std::int32_t wexLineLayout_availableLines(WexHandle layout, std::int32_t lines);
std::int32_t wexLineLayout_maxLineWidth(WexHandle layout, std::int32_t first, std::int32_t last);
std::int32_t wexLineLayout_getLine(WexHandle layout, std::int32_t index, WexLine* line);
std::int32_t wexLineLayout_lineLength(WexHandle layout, std::int32_t index);
std::int32_t wexLineLayout_drawAll(WexHandle layout, std::int32_t graphics, const WexRect* rect,
                                   const WexLineLayoutStyle* style);
std::int32_t wexLineLayout_drawLines(WexHandle layout, std::int32_t graphics, const WexRect* rect,
                                     std::int32_t first, std::int32_t last, const WexLineLayoutStyle* style);
