// The lazy line layout (see wex_line_layout.h).
#include "ui/engine/wex_line_layout.h"

#include <algorithm>

#include "ui/engine/wex_array.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_rect.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_text.h"
#include "ui/engine/wex_toolkit.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Null before wexLineLayout_classInit and after wexLineLayout_classFini; wexLineLayout_create then
// asks for the toolkit's default font.
VM_BSS std::int32_t* gModule;  // {default font}

constexpr std::int32_t kMaxLine = 0x7FFF;
// Stands in for a null style: alignment by language direction, no extra spacing, and alpha bytes
// of 0, so neither background nor underline is drawn.
constexpr WexLineLayoutStyle kDefaultStyle = {1, -1, 0, 0, 0, 0};

// Returns a copy, so no lock is held while the caller works, but the copy does not follow later
// updates. A failed lock gives a zeroed record, whose tag 0 tells it from a real one.
WexLineLayoutRecord read(WexHandle layout) {
  WexLock lock(layout, 0, kWexTagLineLayout);
  return lock ? *lock.as<WexLineLayoutRecord>() : WexLineLayoutRecord{};
}

// Runs the change on the record itself while it is locked; when the lock fails the change is
// skipped.
template <typename F>
void update(WexHandle layout, F change) {
  WexLock lock(layout, 0, kWexTagLineLayout);
  if (lock) change(*lock.as<WexLineLayoutRecord>());
}

// The array holds handles only, so the line blocks must be freed before it is cleared. The text
// handle inside a line belongs to the text's owner and is left alone.
void freeLines(WexHandle lines) {
  for (std::int32_t i = 0, n = wexArray_count(lines); i < n; ++i) wexHandle_free(wexArray_get(lines, i));
  wexArray_clear(lines);
}

// Drops the lines and moves the position back to the start together. If one were done without the
// other, line indexes and text positions would no longer match.
void discard(WexHandle layout) {
  freeLines(read(layout).lines);
  update(layout, [](WexLineLayoutRecord& r) { r.progress = 0; });
}

// The index must be below the line count; the callers check this first.
WexLine lineAt(WexHandle lines, std::int32_t index) {
  WexHandle h = wexArray_get(lines, index);
  auto* line = static_cast<WexLine*>(wexHandle_lock(h));
  WexLine copy = *line;
  wexHandle_unlock(h);
  return copy;
}

std::int32_t widthAt(WexHandle widths, std::int32_t index) {
  return wexArray_get(widths, std::min(index, wexArray_count(widths) - 1));
}

// Lays out up to line `upTo`: 0, or -1 when a line record could not be stored.
std::int32_t layOut(WexHandle layout, std::int32_t upTo) {
  WexLineLayoutRecord r = read(layout);
  if (r.started == 0) {
    freeLines(r.lines);
    update(layout, [](WexLineLayoutRecord& x) {
      x.progress = 0;
      x.started = 1;
    });
    // The copy was taken before the update, so its position has to be reset as well.
    r.progress = 0;
  }
  // The whole text is laid out already, so there is nothing to add.
  if (r.progress == -1) return 0;
  if (r.text == kWexInvalidHandle) {
    // Without a text the layout counts as complete with no lines, until wexLineLayout_setText
    // resets the position.
    update(layout, [](WexLineLayoutRecord& x) { x.progress = -1; });
    return 0;
  }
  std::int32_t progress = r.progress;
  std::int32_t remaining = wexString_length(r.text) - progress;
  std::int32_t i = wexArray_count(r.lines);
  std::int32_t widthCount = wexArray_count(r.widths);
  std::int32_t result = 0;
  while (i <= upTo && remaining >= 1) {
    std::int32_t w = widthAt(r.widths, i);
    std::int32_t d;
    // With unlimited width no font is needed, only the length of the first line in the remaining
    // characters. They stay locked just for this call.
    if (w == -1) {
      const char16_t* chars = wexString_lockChars(r.text);
      d = wexText_firstLineLength(chars + progress, remaining);
      wexString_unlockChars(r.text);
    } else {
      std::int32_t widest = w;
      for (std::int32_t k = i + 1; k < widthCount; ++k) widest = std::max(widest, wexArray_get(r.widths, k));
      d = wexText_breakLineTwoWidths(r.font, r.text, progress, w, widest);
    }
    WexHandle line = wexHandle_alloc(sizeof(WexLine));
    if (line == kWexInvalidHandle) {
      result = -1;
      break;
    }
    *static_cast<WexLine*>(wexHandle_lock(line)) = {r.text, progress, d};
    wexHandle_unlock(line);
    // The array did not take the handle, so the line block has to be freed here or it would leak.
    if (wexArray_append(r.lines, line) != 0) {
      wexHandle_free(line);
      result = -1;
      break;
    }
    progress += d;
    remaining -= d;
    ++i;
  }
  // An empty text is done at once with no lines. After a failure the position stays at the start
  // of the line that was not stored, so the next call tries that line again.
  bool done = result == 0 && remaining < 1;
  update(layout, [&](WexLineLayoutRecord& x) { x.progress = done ? -1 : progress; });
  return result;
}

std::int32_t alignedX(const WexRect* rect, std::int32_t alignment, std::int32_t width) {
  if (alignment == -1) alignment = wexGetLanguageDirection() == 1 ? 2 : 1;
  if (alignment == 2) return rect->x + rect->width - width;
  if (alignment == 0) return rect->x + (rect->width - width) / 2;
  return rect->x;
}

void drawLine(const WexLineLayoutRecord& r, std::int32_t graphics, const WexRect* rect, const WexLine& line,
              std::int32_t y, const WexLineLayoutStyle* style) {
  std::int32_t fontHeight = wexFont_getHeight(r.font);
  bool background = (style->background >> 24) != 0;
  bool underline = (style->underlineColor >> 24) != 0;
  std::int32_t alignment = style->alignment == -1 ? (wexGetLanguageDirection() == 1 ? 2 : 1) : style->alignment;
  std::int32_t width = 0;
  // Measuring is skipped for a plain left-aligned line, since neither its x nor anything drawn
  // depends on the width.
  if (background || underline || alignment != 1) width = wexText_rangeWidth(r.font, line.text, line.start, line.length);
  std::int32_t x = alignedX(rect, alignment, width);
  // Kept so that the text is drawn in the caller's colour and the graphics gets it back after
  // background and underline.
  std::uint32_t color = wexGfx_getColor(graphics);
  if (background) {
    wexGfx_setColor(graphics, style->background);
    // Covers the measured text and the font height, so extra line spacing stays unpainted.
    WexRect box{x, y, width, fontHeight};
    wexGfx_fillRect(graphics, &box);
    wexGfx_setColor(graphics, color);
  }
  wexGfx_drawStringRange(graphics, line.text, line.start, line.length, x, y);
  if (underline && width > 0) {
    std::int32_t uy = y + fontHeight + style->underlineOffset;
    wexGfx_setColor(graphics, style->underlineColor);
    // Both ends belong to the line, hence the -1: x 10 and width 40 end at 49.
    wexGfx_drawLine(graphics, x, uy, x + width - 1, uy);
    wexGfx_setColor(graphics, color);
  }
}

}  // namespace

std::int32_t wexLineLayout_classInit(std::int32_t, const char* const*) {
  auto* module = static_cast<std::int32_t*>(wexMem_alloc(sizeof(std::int32_t)));
  if (!module) return -1;
  std::int32_t font = wexFont_getDefault(0);
  if (font == -1) {
    // The global is not set yet, so the block must be released here.
    wexMem_free(module);
    return -1;
  }
  *module = font;
  gModule = module;
  return 0;
}

std::int32_t wexLineLayout_classFini() {
  if (gModule) wexMem_free(gModule);
  gModule = nullptr;
  return 0;
}

// The new layout has one width entry of -1 and no text. It is marked as complete, so queries find
// no lines until a text is set.
WexHandle wexLineLayout_create() {
  WexHandle layout = wexHandle_alloc(sizeof(WexLineLayoutRecord));
  if (layout == kWexInvalidHandle) return kWexInvalidHandle;
  WexHandle widths = wexArray_create();
  WexHandle lines = widths == kWexInvalidHandle ? kWexInvalidHandle : wexArray_create();
  // The lines handle is also invalid when the widths array failed, so this test covers both, and
  // each part is released only if it was made.
  if (lines == kWexInvalidHandle || wexArray_append(widths, -1) != 0) {
    if (widths != kWexInvalidHandle) wexArray_destroy(widths);
    if (lines != kWexInvalidHandle) wexArray_destroy(lines);
    wexHandle_free(layout);
    return kWexInvalidHandle;
  }
  std::int32_t font = gModule ? *gModule : wexGetDefaultFont();
  *static_cast<WexLineLayoutRecord*>(wexHandle_lock(layout)) = {kWexTagLineLayout, font, kWexInvalidHandle, 1,
                                                                 widths, -1, lines};
  wexHandle_unlock(layout);
  return layout;
}

void wexLineLayout_destroy(WexHandle layout) {
  WexLineLayoutRecord r = read(layout);
  // A failed read gives tag 0, in which case there is nothing to release.
  if (r.tag != kWexTagLineLayout) return;
  freeLines(r.lines);
  wexArray_destroy(r.lines);
  wexArray_destroy(r.widths);
  // Cleared before the block is freed, so the block no longer passes as a layout.
  update(layout, [](WexLineLayoutRecord& x) { x.tag = 0; });
  wexHandle_free(layout);
}

void wexLineLayout_setFont(WexHandle layout, std::int32_t font) {
  if (font == -1) return wexRaiseError(kWexErrorBadArgument);
  // The same font gives the same breaks, so the finished lines are kept.
  if (read(layout).font == font) return;
  update(layout, [&](WexLineLayoutRecord& x) { x.font = font; });
  discard(layout);
}

// Does not compare handles: setting the same string again also restarts the layout, as is needed
// after its characters have changed. The old lines go before the handle is replaced.
void wexLineLayout_setText(WexHandle layout, WexHandle string) {
  discard(layout);
  update(layout, [&](WexLineLayoutRecord& x) {
    x.started = 0;
    x.text = string;
  });
}

std::int32_t wexLineLayout_setWidths(WexHandle layout, const std::int32_t* widths, std::int32_t count) {
  bool bad = !widths || count < 1;
  // -1 is accepted only as a single entry: the list -1 passes, while 100 followed by -1 is
  // refused. Nothing has been changed at this point.
  for (std::int32_t i = 0; !bad && i < count; ++i) bad = widths[i] < -1 || (count > 1 && widths[i] < 0);
  if (bad) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  WexHandle list = read(layout).widths;
  bool same = wexArray_count(list) == count;
  for (std::int32_t i = 0; same && i < count; ++i) same = wexArray_get(list, i) == widths[i];
  // Equal widths keep the lines already laid out.
  if (same) return 0;
  discard(layout);
  wexArray_clear(list);
  for (std::int32_t i = 0; i < count; ++i)
    if (wexArray_append(list, widths[i]) != 0) return -1;
  return 0;
}

std::int32_t wexLineLayout_availableLines(WexHandle layout, std::int32_t lines) {
  if (lines < 0) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  // Line indexes start at 0, so three lines need layout up to index 2. Asking for 0 lines passes
  // -1, which adds none. The result is smaller than asked when the text ends earlier.
  if (layOut(layout, lines - 1) != 0) return -1;
  return std::min(lines, wexArray_count(read(layout).lines));
}

std::int32_t wexLineLayout_maxLineWidth(WexHandle layout, std::int32_t first, std::int32_t last) {
  if (first < 0 || last < first || last > kMaxLine) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  if (layOut(layout, last) != 0) return -1;
  // Read after the layout, so that the lines just added are counted.
  WexLineLayoutRecord r = read(layout);
  std::int32_t widest = 0;
  // The range is cut to the lines that exist; if none is left the result is 0.
  for (std::int32_t i = first, n = std::min(last + 1, wexArray_count(r.lines)); i < n; ++i) {
    WexLine line = lineAt(r.lines, i);
    widest = std::max(widest, wexText_rangeWidth(r.font, line.text, line.start, line.length));
  }
  return widest;
}

// An index past the end is no error: it returns 0 with an invalid text handle and length 0.
// wexLineLayout_drawLines relies on this to see where the text stops.
std::int32_t wexLineLayout_getLine(WexHandle layout, std::int32_t index, WexLine* line) {
  if (!line || index < 0) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  if (layOut(layout, index) != 0) return -1;
  WexHandle lines = read(layout).lines;
  *line = index < wexArray_count(lines) ? lineAt(lines, index) : WexLine{kWexInvalidHandle, 0, 0};
  return 0;
}

std::int32_t wexLineLayout_lineLength(WexHandle layout, std::int32_t index) {
  WexLine line{};
  if (wexLineLayout_getLine(layout, index, &line) != 0) return -1;
  return line.length;
}

std::int32_t wexLineLayout_drawAll(WexHandle layout, std::int32_t graphics, const WexRect* rect,
                                   const WexLineLayoutStyle* style) {
  return wexLineLayout_drawLines(layout, graphics, rect, 0, -1, style);
}

// Draws lines first to last, both included, with -1 as last meaning up to the end. Layout happens
// line by line inside the loop, so text below the visible part is not laid out for drawing.
std::int32_t wexLineLayout_drawLines(WexHandle layout, std::int32_t graphics, const WexRect* rect,
                                     std::int32_t first, std::int32_t last, const WexLineLayoutStyle* style) {
  if (!style) style = &kDefaultStyle;
  if (graphics == -1 || first < 0 || first > kMaxLine || last < -1 || last > kMaxLine ||
      (last != -1 && last < first) || style->version != 1 || style->alignment < -1 || style->alignment > 2) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  WexLineLayoutRecord r = read(layout);
  std::int32_t pitch = wexFont_getHeight(r.font) + style->lineSpacing;
  if (last == -1) last = kMaxLine;
  WexRect area = *rect;
  WexRect clip{};
  wexGfx_getClip(graphics, &clip);
  wexRect_intersect(&area, &clip);
  if (area.width <= 0 || area.height <= 0) return 0;
  // Starts from the full rectangle, not the clipped area, so that scrolled or partly covered text
  // keeps its line positions.
  std::int32_t y = rect->y;
  if (y < area.y && pitch > 0) {
    // Leaves out lines wholly above the visible area. With y 0, a visible top of 25 and a pitch of
    // 10, two lines are skipped and drawing starts at 20, so the partly visible line is still
    // drawn.
    std::int32_t skipped = (area.y - y) / pitch;
    y += skipped * pitch;
    first += skipped;
  }
  // A visible height of 25 and a pitch of 10 allow first to first + 3, enough for a partial line
  // at both edges. The sum is made in 64 bits so it cannot overflow, and the test keeps a pitch of
  // 0 out of the division.
  if (pitch > 0) last = std::min<std::int64_t>(last, static_cast<std::int64_t>(first) + area.height / pitch + 1);
  for (std::int32_t i = first; i <= last; ++i) {
    WexLine line{};
    if (wexLineLayout_getLine(layout, i, &line) != 0) return -1;
    // The mark for an index past the end of the text.
    if (line.text == kWexInvalidHandle) return 0;
    if (line.length > 0) drawLine(r, graphics, rect, line, y, style);
    y += pitch;
  }
  return 0;
}
