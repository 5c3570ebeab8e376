// The list item (see wex_list_item.h).
#include "ui/widgets/wex_list_item.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "ui/engine/wex_line_layout.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_rect.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_text.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_list.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Draws and measures one list entry made of a mark or number, an image and text that can wrap
// round the image. The items share one style table, and dispatch looks up each message's handler
// there, so a replaced handler also reaches items that already exist. Setters store the value,
// then send a message; its default handling renews the preferred size, tells the parent where it
// must react, and asks for a repaint. The layout widths, the measuring code and paintContents must
// agree on the same image gap and number width.
constexpr std::uint32_t kDisabledText = 0xFFDFDFDF;
// The built-in 9 by 9 marks are drawn one pixel in from the left and top, so 11 leaves a one-pixel
// margin on each side. It also serves as their height.
constexpr std::int32_t kMarkWidth = 11;

// Source 1 is the value given here, 2 the item's foreground, 3 its background and 6 the parent's
// background. For a focused item, 4 and 5 mean the text and background colours in effect so far.
struct ColorSource {
  std::int32_t source;
  std::uint32_t value;
};

// Each array must hold width times height pixels. Only its address is kept, so the pixels must
// outlive the style table's use of them.
struct Mark {
  std::uint32_t unselected, selected;  // pixel array words; 0 for no custom mark
  std::int32_t width, height;
};

// The item style table: one per toolkit run.
struct ItemStyle {
  // Indexed by message number. No entry is null: classInit fills the table and
  // wexListItem_setHandler refuses null, so dispatch calls without a check.
  std::uint32_t handlers[kWexListItemSlots];
  std::uint32_t keyHandler;
  std::uint32_t pointerHandler;
  std::int32_t frameStyle;
  ColorSource frameColor, focusedFg, focusedBg, selectedFg, selectedBg;
  // Numbers are drawn only for indexes below this limit, and for lists longer than it only if
  // alwaysNumber is set.
  std::int32_t numberLimit;
  std::int32_t alwaysNumber;
  Mark check, radio;
};

VM_BSS ItemStyle* gStyle;

// Raises a bad-state error and gives null when the class has not been initialised;
// wexListItem_create stops on that null.
ItemStyle* style() {
  if (!gStyle) wexRaiseError(kWexErrorBadState);
  return gStyle;
}

// 9 by 9 marks: 1 black, 2 white, 3 light grey, 4 dark grey, 0 transparent.
constexpr std::uint8_t kCheckOff[81] = {
    1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 2, 2, 2, 2, 2, 2, 2, 3, 1, 2, 2, 2, 2, 2, 2, 2, 3,
    1, 2, 2, 2, 2, 2, 2, 2, 3, 1, 2, 2, 2, 2, 2, 2, 2, 3, 1, 2, 2, 2, 2, 2, 2, 2, 3,
    1, 2, 2, 2, 2, 2, 2, 2, 3, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
};
constexpr std::uint8_t kCheckOn[81] = {
    1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 2, 2, 2, 2, 2, 2, 2, 3, 1, 2, 2, 2, 2, 2, 1, 2, 3,
    1, 2, 2, 2, 2, 1, 1, 2, 3, 1, 2, 1, 2, 1, 1, 2, 2, 3, 1, 2, 1, 1, 1, 2, 2, 2, 3,
    1, 2, 2, 1, 2, 2, 2, 2, 3, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
};
constexpr std::uint8_t kRadioOff[81] = {
    0, 0, 0, 4, 4, 4, 0, 0, 0, 0, 4, 4, 2, 2, 2, 4, 3, 0, 0, 4, 2, 2, 2, 2, 2, 3, 0,
    4, 2, 2, 2, 2, 2, 2, 2, 3, 4, 2, 2, 2, 2, 2, 2, 2, 3, 4, 2, 2, 2, 2, 2, 2, 2, 3,
    0, 4, 2, 2, 2, 2, 2, 3, 0, 0, 3, 3, 2, 2, 2, 3, 3, 0, 0, 0, 0, 3, 3, 3, 0, 0, 0,
};
constexpr std::uint8_t kRadioOn[81] = {
    0, 0, 0, 4, 4, 4, 0, 0, 0, 0, 4, 4, 2, 2, 2, 4, 3, 0, 0, 4, 2, 2, 2, 2, 2, 3, 0,
    4, 2, 2, 1, 1, 1, 2, 2, 3, 4, 2, 2, 1, 1, 1, 2, 2, 3, 4, 2, 2, 1, 1, 1, 2, 2, 3,
    0, 4, 2, 2, 2, 2, 2, 3, 0, 0, 3, 3, 2, 2, 2, 3, 3, 0, 0, 0, 0, 3, 3, 3, 0, 0, 0,
};

#define ITEM_FIELD(name) (kWexListItemPart + offsetof(WexListItemPart, name))

// This is a copy taken under a short lock. Later writes do not show in it, which setters use to
// keep the old value, and changes must go through writePart or writeByte.
WexListItemPart part(WexHandle h) {
  WexLock lock(h, kWexListItemPart, kWexTagListItem);
  return lock ? *lock.as<WexListItemPart>(kWexListItemPart) : WexListItemPart{};
}
std::int32_t readPart(WexHandle h, std::size_t field) {
  return wexHandle_readInt(h, kWexListItemPart, kWexTagListItem, field);
}
void writePart(WexHandle h, std::size_t field, std::int32_t v) {
  wexHandle_writeInt(h, kWexListItemPart, kWexTagListItem, field, v);
}
std::int32_t readByte(WexHandle h, std::size_t field) {
  return wexHandle_readByte(h, kWexListItemPart, kWexTagListItem, field);
}
void writeByte(WexHandle h, std::size_t field, std::int32_t v) {
  wexHandle_writeByte(h, kWexListItemPart, kWexTagListItem, field, v);
}

WexComponentRecord record(WexHandle h) {
  WexLock lock(h, 0, kWexTagComponent);
  return lock ? *lock.as<WexComponentRecord>() : WexComponentRecord{};
}

// Policy 1 wraps, 2 does not, and 0 follows the component's truncate setting.
bool wrapping(const WexComponentRecord& r, const WexListItemPart& p) {
  return p.wrap == 1 || (p.wrap == 0 && !r.truncateMode);
}

std::int32_t fontHeight(const WexComponentRecord& r) { return wexFont_getHeight(r.font); }

// The widest "dd." for the digits d, in the item's font.
std::int32_t numberWidth(std::int32_t font) {
  // Two digits are measured though only one is drawn, and the spare width separates the number
  // from the text. Measuring each digit keeps the text at the same place whatever number stands
  // before it.
  std::int32_t widest = 0;
  for (char16_t d = u'0'; d <= u'9'; ++d) {
    const char16_t run[3] = {d, d, u'.'};
    widest = std::max(widest, wexFont_charsWidth(font, run, 3));
  }
  return widest;
}

void imageSize(const WexListItemPart& p, std::int32_t* width, std::int32_t* height) {
  *width = *height = 0;
  // -1 means no image and gives 0 by 0. Kind 0 is measured as a surface, any other kind as an
  // image.
  if (p.image == -1) return;
  if (p.imageKind == 0) {
    *width = wexSurface_getWidth(p.image);
    *height = wexSurface_getHeight(p.image);
  } else {
    *width = wexImage_getWidth(p.image);
    *height = wexImage_getHeight(p.image);
  }
}

const Mark* customMark(std::int32_t kind) {
  ItemStyle* s = style();
  const Mark* m = kind == kWexMarkCheck ? &s->check : kind == kWexMarkRadio ? &s->radio : nullptr;
  // A zero word for the unselected pixels marks a custom mark as not set, and callers then use the
  // built-in one.
  return m && m->unselected ? m : nullptr;
}

// The mark's height (0 for kinds without a mark).
std::int32_t markHeight(std::int32_t kind) {
  if (kind != kWexMarkCheck && kind != kWexMarkRadio) return 0;
  const Mark* m = customMark(kind);
  return m ? m->height : kMarkWidth;
}

std::int32_t textLength(WexHandle text) { return text == kWexInvalidHandle ? 0 : wexString_length(text); }

// The widths the layout breaks the text to: [first beside the image, later] or [-1].
void renewLayoutWidths(WexHandle h) {
  WexComponentRecord r = record(h);
  WexListItemPart p = part(h);
  if (!wrapping(r, p)) {
    // Text that does not wrap breaks at no width, so a single unlimited width replaces the pair.
    std::int32_t unlimited = -1;
    wexLineLayout_setWidths(p.layout, &unlimited, 1);
    return;
  }
  std::int32_t iw = 0, ih = 0;
  imageSize(p, &iw, &ih);
  std::int32_t c = r.width - r.insetLeft - r.insetRight - (p.markKind == kWexMarkNumber ? numberWidth(r.font) : 0);
  std::int32_t widths[2] = {std::max(0, c - iw - (p.image != -1 ? 1 : 0)), std::max(0, c)};
  wexLineLayout_setWidths(p.layout, widths, 2);
}

// The mark lives in the inset at the reading start: left normally, right for right-to-left text.
// The opposite inset is set to 0, so a change of direction leaves no stale space.
void placeMarkInset(WexHandle h) {
  WexComponentRecord r = record(h);
  std::int32_t w = wexListItem_markWidth(part(h).markKind);
  bool rightToLeft = wexIsRightToLeft(r.direction);
  wexComponent_setInsetLeft(h, rightToLeft ? 0 : w);
  wexComponent_setInsetRight(h, rightToLeft ? w : 0);
}

// Room for one W and one text line, or the mark if that is higher. Image and text do not count, so
// the minimum stays independent of the content.
void minimumSize(WexHandle h, std::int32_t* width, std::int32_t* height) {
  WexComponentRecord r = record(h);
  static const char16_t kW = u'W';
  *width = r.insetLeft + r.insetRight + wexFont_charsWidth(r.font, &kW, 1);
  *height = r.insetTop + r.insetBottom + fontHeight(r);
  std::int32_t mark = markHeight(part(h).markKind);
  if (mark) *height = std::max(*height, r.insetTop + r.insetBottom + mark);
}

void renewPreferredSize(WexHandle h) {
  WexComponentRecord r = record(h);
  WexListItemPart p = part(h);
  std::int32_t iw = 0, ih = 0;
  imageSize(p, &iw, &ih);
  std::int32_t insetsX = r.insetLeft + r.insetRight, insetsY = r.insetTop + r.insetBottom;
  std::int32_t width = insetsX + iw, height = insetsY + ih;
  std::int32_t first = 0, firstHeight = 0, blockWidth = 0, blockHeight = 0;
  wexText_measureFirstLine(r.font, p.text, &first, &firstHeight);
  wexText_measureBlock(r.font, p.text, -1, &blockWidth, &blockHeight);
  std::int32_t number = p.markKind == kWexMarkNumber ? numberWidth(r.font) : 0;
  // One pixel separates the text from whatever stands before it, added only if there is both
  // something before it and text with a width.
  if (width > 0 && blockWidth > 0) width += 1;
  width += number;
  std::int32_t fh = fontHeight(r);
  height = std::max(height, insetsY + fh);
  if (wrapping(r, p)) {
    width = std::max(insetsX + blockWidth + number, width + first);
    height += std::max(0, blockHeight - fh);
  } else {
    width += first;
  }
  if (std::int32_t mark = markHeight(p.markKind)) height = std::max(height, insetsY + mark);
  wexComponent_setPreferredSize(h, width, height);
}

std::int32_t preferredHeightFor(WexHandle h, std::int32_t w) {
  WexListItemPart p = part(h);
  // One width is remembered. dispatch clears the flag on font, text, image and wrap changes, since
  // each can alter the height.
  if (p.cacheValid && p.cachedWidth == w) return p.cachedHeight;
  std::int32_t result;
  // At or beyond the preferred width no extra line breaks are needed, so the preferred height
  // already fits.
  if (w >= wexComponent_getPreferredWidth(h)) {
    result = wexComponent_getPreferredHeight(h);
  } else {
    WexComponentRecord r = record(h);
    std::int32_t iw = 0, ih = 0;
    imageSize(p, &iw, &ih);
    std::int32_t fh = fontHeight(r);
    std::int32_t height = std::max(fh, ih);
    std::int32_t length = textLength(p.text);
    if (length > 0 && wrapping(r, p)) {
      std::int32_t m = std::max(0, w - r.insetLeft - r.insetRight -
                                       (p.markKind == kWexMarkNumber ? numberWidth(r.font) : 0));
      std::int32_t g = 0;
      if (p.image == -1) {
        height = 0;
      } else {
        // Counts the characters that fit beside the image, with its one-pixel gap taken off. For a
        // content width of 80 and an image 16 wide, the first line has 63 and the rest 80.
        g = std::max(0, wexText_breakLineTwoWidths(r.font, p.text, 0, m - iw - 1, m));
        // If nothing fits beside the image, the text starts below it, so the first line's height
        // must not count.
        if (g < 1) height = ih;
      }
      if (g < length) {
        std::int32_t tw = 0, th = 0;
        // Only the characters after the first line are measured here; without an image that is the
        // whole text, starting from height 0.
        wexText_measureRange(r.font, p.text, g, length - g, m, &tw, &th);
        height += th;
      }
    }
    // The mark is compared before the vertical insets are added, because it is a height of content
    // only.
    if (std::int32_t mark = markHeight(p.markKind)) height = std::max(height, mark);
    result = height + r.insetTop + r.insetBottom;
  }
  writePart(h, ITEM_FIELD(cachedHeight), result);
  writePart(h, ITEM_FIELD(cachedWidth), w);
  writePart(h, ITEM_FIELD(cacheValid), 1);
  return result;
}

// The colours of a selected or focused item by their sources; each source not listed
// for a colour leaves it as it is. fg and bg are the colours in effect so far.
struct ItemColors {
  std::uint32_t fg, bg;
};

// Both colours are worked out from the incoming pair and the record, so the result does not depend
// on the order of the two switches.
ItemColors selectedColors(const ItemStyle* s, ItemColors in, const WexComponentRecord& r, std::uint32_t parentBg) {
  ItemColors out = in;
  switch (s->selectedFg.source) {
    case 1: out.fg = s->selectedFg.value; break;
    case 3: out.fg = r.background; break;
    case 6: out.fg = parentBg; break;
    default: break;
  }
  switch (s->selectedBg.source) {
    case 1: out.bg = s->selectedBg.value; break;
    case 2: out.bg = r.foreground; break;
    case 6: out.bg = parentBg; break;
    default: break;
  }
  return out;
}

// Sources 4 and 5 read the incoming pair, not the result, so text source 5 with background source
// 4 swaps the two: black on white becomes white on black.
ItemColors focusedColors(const ItemStyle* s, ItemColors in, const WexComponentRecord& r, std::uint32_t parentBg) {
  ItemColors out = in;
  switch (s->focusedFg.source) {
    case 1: out.fg = s->focusedFg.value; break;
    case 2: out.fg = r.foreground; break;
    case 3: out.fg = r.background; break;
    case 5: out.fg = in.bg; break;
    case 6: out.fg = parentBg; break;
    default: break;
  }
  switch (s->focusedBg.source) {
    case 1: out.bg = s->focusedBg.value; break;
    case 2: out.bg = r.foreground; break;
    case 3: out.bg = r.background; break;
    case 4: out.bg = in.fg; break;
    case 6: out.bg = parentBg; break;
    default: break;
  }
  return out;
}

bool drawn(std::uint32_t color) { return (color >> 24) != 0; }

void paintMark(const WexComponentRecord& r, const WexListItemPart& p, std::int32_t graphics) {
  if (p.markKind != kWexMarkCheck && p.markKind != kWexMarkRadio) return;
  // The mark is placed in the inset reserved by placeMarkInset. For right-to-left text in an item
  // at x 10, 100 wide with an inset of 11, it starts at 99.
  std::int32_t x = wexIsRightToLeft(r.direction) ? r.x + r.width - r.insetRight : r.x;
  if (const Mark* m = customMark(p.markKind)) {
    const auto* pixels = quor::fromVmWord<const std::uint32_t>(p.selected ? m->selected : m->unselected);
    wexGfx_drawRgb(graphics, pixels, m->width * m->height, m->width, x, r.y, 1);
    return;
  }
  const std::uint8_t* pattern = p.markKind == kWexMarkCheck ? (p.selected ? kCheckOn : kCheckOff)
                                                            : (p.selected ? kRadioOn : kRadioOff);
  wexGfx_drawPattern9x9(graphics, pattern, x + 1, r.y + 1);
}

// Layers are painted from back to front: background, mark, contents, then the focus outline.
// Painting the fill any later would cover the mark and the text.
void paint(WexHandle h, std::int32_t graphics) {
  WexComponentRecord r = record(h);
  if (!r.visible || r.width <= 0 || r.height <= 0) return;
  WexListItemPart p = part(h);
  ItemStyle* s = style();
  std::uint32_t parentBg = r.parent != kWexInvalidHandle ? wexComponent_getBackground(r.parent) : 0;
  ItemColors colors{r.state == kWexDisabled ? kDisabledText : r.foreground, r.background};
  // Items with a check or radio mark show their selection by the mark, so the selection colours
  // apply only to the others.
  if (p.selected && (p.markKind == kWexMarkNone || p.markKind == kWexMarkNumber))
    colors = selectedColors(s, colors, r, parentBg);
  // An item inside a box looks focused only while the box is active; a box that merely has the
  // focus shows no focused item.
  bool focused = r.state >= kWexFocused &&
                 (r.parent == kWexInvalidHandle || wexComponent_getState(r.parent) == kWexActive);
  // Runs after the selection colours and takes them as its input, so a selected and focused item
  // can invert its selected look.
  if (focused) colors = focusedColors(s, colors, r, parentBg);
  std::uint32_t fg = colors.fg, bg = colors.bg;
  if (drawn(bg)) {
    wexGfx_setColor(graphics, bg);
    WexRect bounds{r.x, r.y, r.width, r.height};
    wexGfx_fillRect(graphics, &bounds);
  }
  paintMark(r, p, graphics);
  wexListItem_paintContents(h, graphics, 0, 0, fg);
  // Frame style 3 means no outline.
  if (!focused || s->frameStyle == 3) return;
  std::uint32_t frame = s->frameColor.source == 1 ? s->frameColor.value
                        : s->frameColor.source == 2 ? r.foreground
                                                    : fg;
  WexRect content{};
  wexComponent_contentRect(&r, &content);
  if (!drawn(frame) || content.width <= 0 || content.height <= 0) return;
  wexGfx_setColor(graphics, frame);
  wexGfx_setStrokeStyle(graphics, s->frameStyle == 2 ? 0 : 1);
  // One less than the content size, so that the right and bottom edges stay inside the rectangle
  // that paintContents clipped to.
  WexRect outline{content.x, content.y, content.width - 1, content.height - 1};
  wexGfx_drawRect(graphics, &outline);
}

// The item's own index goes first, so the parent knows which item changed; the values given here
// follow it. Without a parent nothing is sent.
std::int32_t reportToParent(WexHandle h, std::int32_t id, std::int32_t p2 = 0, std::int32_t p3 = 0) {
  WexHandle parent = wexComponent_getParent(h);
  if (parent == kWexInvalidHandle) return 0;
  return wexComponent_send(parent, id, readPart(h, ITEM_FIELD(index)), p2, p3);
}

std::int32_t defaultHandler(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgFont:
      // The preferred size must be renewed before the parent hears of the change, because a list
      // box answers by laying out its items and adding up their sizes. The text and image cases
      // below keep the same order.
      renewPreferredSize(h);
      reportToParent(h, kWexListMsgItemFont, m->p1, m->p2);
      wexComponent_requestRepaint(h);
      return 0;
    case kWexMsgPaint:
      paint(h, m->p1);
      return 0;
    case kWexMsgPreferredWidthForHeight:
      return wexComponent_getPreferredWidth(h);
    case kWexMsgPreferredHeightForWidth:
      return preferredHeightFor(h, m->p1);
    case kWexMsgRelayout:
      // The mark's inset is set before the component's own relayout, and dispatch renews the
      // layout widths from it afterwards.
      placeMarkInset(h);
      wexComponent_defaultHandler(m);
      return 1;
    case kWexMsgCreated:
    case kWexMsgDeleting:
    case kWexItemMsgIndex:
      return 0;
    case kWexItemMsgText:
      renewPreferredSize(h);
      reportToParent(h, kWexListMsgItemText, m->p1);
      wexComponent_requestRepaint(h);
      return 0;
    case kWexItemMsgImage:
      renewPreferredSize(h);
      reportToParent(h, kWexListMsgItemImage, m->p1, m->p2);
      wexComponent_requestRepaint(h);
      return 0;
    case kWexItemMsgOffScreen:
      renewPreferredSize(h);
      reportToParent(h, kWexListMsgItemOffScreen, m->p1, m->p2);
      wexComponent_requestRepaint(h);
      return 0;
    case kWexItemMsgSelected:
      reportToParent(h, kWexListMsgItemSelected, m->p1, m->p2);
      wexComponent_requestRepaint(h);
      return 0;
    case kWexItemMsgWrap:
      renewPreferredSize(h);
      wexComponent_requestRepaint(h);
      return 0;
    case kWexItemMsgRowsHeight: {
      WexComponentRecord r = record(h);
      // Each row counts with its own vertical insets: 3 rows at font height 12 with insets of 1
      // and 1 give 42.
      return m->p1 * (fontHeight(r) + r.insetTop + r.insetBottom);
    }
    default:
      return wexComponent_defaultHandler(m);
  }
}

// The item class handler: cache and layout upkeep around the style table's handler.
std::int32_t dispatch(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgFont:
    case kWexItemMsgText:
    case kWexItemMsgImage:
    case kWexItemMsgOffScreen:
    case kWexItemMsgWrap:
      // Cleared before the handler runs, because the handler reports to the parent, which may ask
      // for the height at once and would get the old one.
      writePart(h, ITEM_FIELD(cacheValid), 0);
      break;
    default:
      break;
  }
  // The text layout gets its new widths before the handler runs, so the handler already sees lines
  // broken for the new size.
  if (m->id == kWexMsgSize) renewLayoutWidths(h);
  if (m->id == kWexMsgFont) wexLineLayout_setFont(part(h).layout, m->p1);
  ItemStyle* s = style();
  std::int32_t result = m->id >= 0 && m->id < kWexListItemSlots
                            ? wexFunctionFromWord<WexMessageHandler>(s->handlers[m->id])(m)
                            : wexComponent_defaultHandler(m);
  // This has to wait for the handler, which moves the mark's inset that the widths are computed
  // from.
  if (m->id == kWexMsgRelayout) renewLayoutWidths(h);
  return result;
}

std::int32_t activeKeyEntry(WexKeyRecord* key) {
  // Looked up at each call, so wexListItem_setKeyHandler also takes effect for items created
  // earlier.
  return wexFunctionFromWord<WexKeyHandler>(style()->keyHandler)(key);
}
std::int32_t pointerEntry(WexPointerRecord* pointer) {
  return wexFunctionFromWord<WexPointerHandler>(style()->pointerHandler)(pointer);
}

bool hasOption(std::int32_t count, const char* const* options, const char* name) {
  for (std::int32_t i = 0; i < count; ++i)
    if (options && options[i] && std::string_view(options[i]) == name) return true;
  return false;
}

std::int32_t classInit(std::int32_t count, const char* const* options) {
  auto* s = static_cast<ItemStyle*>(wexMem_alloc(sizeof(ItemStyle)));
  if (!s) return -1;
  for (std::uint32_t& handler : s->handlers) handler = wexFunctionWord(defaultHandler);
  s->keyHandler = wexFunctionWord(wexDefaultActiveKeyHandler);
  s->pointerHandler = wexFunctionWord(wexDefaultPointerHandler);
  s->frameStyle = 1;
  // These default sources change no colour: selected and focused items keep the colours in effect,
  // and the outline takes the text colour.
  s->frameColor = {4, 0};
  s->focusedFg = {4, 0};
  s->focusedBg = {5, 0};
  s->selectedFg = {2, 0};
  s->selectedBg = {3, 0};
  s->numberLimit = 10;
  s->alwaysNumber = 0;
  if (hasOption(count, options, "style_brio")) {
    // With this option a selected item gets a grey background, and the first nine items are
    // numbered however long the list is.
    s->selectedBg = {1, 0xFFC0C0C0};
    s->numberLimit = 9;
    s->alwaysNumber = 1;
  }
  // Set only once the table is complete; a failed allocation returns before this and leaves the
  // pointer as it was.
  gStyle = s;
  return 0;
}

std::int32_t classFini() {
  // Frees the table alone. Pixel arrays of custom marks stay with whoever supplied them.
  if (gStyle) wexMem_free(gStyle);
  gStyle = nullptr;
  return 0;
}

void setImageOfKind(WexHandle h, std::int32_t image, std::int32_t kind) {
  WexListItemPart p = part(h);
  if (p.imageKind == kind && p.image == image) return;
  // An item holds one image at a time. An image of the other kind is first removed through its own
  // setter, so its removal is announced by a message of that kind. That call finds matching kinds
  // and does not recurse further.
  if (p.imageKind != kind && p.image != -1) {
    if (kind == 0) wexListItem_setOffScreen(h, -1);
    else wexListItem_setImage(h, -1);
  }
  // The old image is reported only if it was of the same kind; otherwise its removal was already
  // announced and -1 is sent.
  std::int32_t old = p.imageKind == kind ? p.image : -1;
  writeByte(h, ITEM_FIELD(imageKind), kind);
  writePart(h, ITEM_FIELD(image), image);
  // The image takes width from the first text line, so the layout is renewed before the message
  // reaches handlers. The replaced image is not released here.
  renewLayoutWidths(h);
  wexComponent_send(h, kind == 0 ? kWexItemMsgImage : kWexItemMsgOffScreen, image, old);
}

}  // namespace

std::int32_t wexListItem_markWidth(std::int32_t markKind) {
  // A number reports 0 because it takes its space from the content, not from the inset.
  if (markKind != kWexMarkCheck && markKind != kWexMarkRadio) return 0;
  const Mark* m = customMark(markKind);
  return m ? m->width : kMarkWidth;
}

void wexListItem_install() { wexToolkit_installClass(kWexListItemClassBit, classInit, classFini); }

WexHandle wexListItem_create(std::int32_t userData, std::int32_t markKind) {
  if (markKind < 0 || markKind > 3) {
    wexRaiseError(kWexErrorBadArgument);
    return kWexInvalidHandle;
  }
  if (!style()) return kWexInvalidHandle;
  // The layout is created first, and each later failure has to destroy it again, since the item
  // does not own it until its part is written.
  WexHandle layout = wexLineLayout_create();
  if (layout == kWexInvalidHandle) return kWexInvalidHandle;
  WexHandle h = wexHandle_alloc(sizeof(WexComponentRecord) + sizeof(WexListItemPart));
  if (h == kWexInvalidHandle) {
    wexLineLayout_destroy(layout);
    return kWexInvalidHandle;
  }
  std::int32_t font;
  {
    auto* r = static_cast<WexComponentRecord*>(wexHandle_lock(h));
    if (!wexComponent_initDefault(h, r, dispatch, activeKeyEntry, pointerEntry, userData, kWexListItemType)) {
      // The handle is unlocked before it is freed, and the layout goes last.
      wexHandle_unlock(h);
      wexHandle_free(h);
      wexLineLayout_destroy(layout);
      return kWexInvalidHandle;
    }
    *reinterpret_cast<WexListItemPart*>(r + 1) = {kWexTagListItem, 0, 0, kWexInvalidHandle, layout,
                                                  static_cast<std::uint8_t>(markKind), 0, 3, 0, -1, 0, 0, 0};
    // Focus handling is set while the record is still locked. The font is read out here too,
    // because the layout calls below run after the unlock.
    r->focusPolicy = kWexFocusSmooth;
    font = r->font;
    wexHandle_unlock(h);
  }
  wexLineLayout_setFont(layout, font);
  std::int32_t zero = 0;
  // The item has no size yet, so its text breaks to width 0 until a size or relayout message
  // brings real widths.
  wexLineLayout_setWidths(layout, &zero, 1);
  placeMarkInset(h);
  std::int32_t w = 0, ht = 0;
  // Measured after the mark's inset is in place, so the width includes it. The handler of the
  // created message therefore already finds usable sizes.
  minimumSize(h, &w, &ht);
  {
    WexLock lock(h, 0, kWexTagComponent);
    auto* r = lock.as<WexComponentRecord>();
    r->minimumWidth = r->preferredWidth = w;
    r->minimumHeight = r->preferredHeight = ht;
  }
  wexComponent_send(h, kWexMsgCreated, userData);
  // A replaced handler for the created message can change the font or insets, so layout and sizes
  // are taken again afterwards.
  wexLineLayout_setFont(layout, wexComponent_getFont(h));
  minimumSize(h, &w, &ht);
  wexComponent_setMinimumSize(h, w, ht);
  wexComponent_setPreferredSize(h, w, ht);
  return h;
}

void wexListItem_delete(WexHandle h) {
  // Sent while the item is still whole, so a handler can read its text, image and parent.
  wexComponent_send(h, kWexMsgDeleting);
  auto* r = static_cast<WexComponentRecord*>(wexHandle_lockTyped(h, 0, kWexTagComponent));
  if (!r) return;
  wexComponent_detachFromParent(h, r);
  auto* p = reinterpret_cast<WexListItemPart*>(r + 1);
  // Both handles are read before the record is unlocked and freed. The item owns its layout and
  // text copy, but not its image, which is left alone.
  WexHandle layout = p->layout, text = p->text;
  p->tag = 0;
  wexComponent_unlink(r);
  wexHandle_unlock(h);
  wexLineLayout_destroy(layout);
  if (text != kWexInvalidHandle) wexString_delete(text);
  wexHandle_free(h);
}

void wexListItem_setIndex(WexHandle h, std::int32_t index) {
  if (index < 0) return wexRaiseError(kWexErrorBadArgument);
  std::int32_t old = readPart(h, ITEM_FIELD(index));
  // An unchanged index sends no message. The default handler ignores the message, so renumbering
  // alone asks for no repaint.
  if (old == index) return;
  writePart(h, ITEM_FIELD(index), index);
  wexComponent_send(h, kWexItemMsgIndex, index, old);
}

std::int32_t wexListItem_getIndex(WexHandle h) { return readPart(h, ITEM_FIELD(index)); }

std::int32_t wexListItem_setText(WexHandle h, const char16_t* chars, std::int32_t count) {
  // The new copy is made first, so a failed allocation returns -1 with the old text still in
  // place.
  WexHandle copy = wexString_create(chars, count);
  if (copy == kWexInvalidHandle) return -1;
  WexListItemPart p = part(h);
  wexHandle_writeHandle(h, kWexListItemPart, kWexTagListItem, ITEM_FIELD(text), copy);
  wexLineLayout_setText(p.layout, copy);
  // The old text is deleted only after the part and the layout both refer to the new one.
  if (p.text != kWexInvalidHandle) wexString_delete(p.text);
  wexComponent_send(h, kWexItemMsgText, copy);
  return 0;
}

// The handle remains the item's own, and the next wexListItem_setText or the item's deletion makes
// it invalid.
WexHandle wexListItem_getText(WexHandle h) { return part(h).text; }

void wexListItem_setImage(WexHandle h, std::int32_t image) { setImageOfKind(h, image, 0); }
void wexListItem_setOffScreen(WexHandle h, std::int32_t image) { setImageOfKind(h, image, 1); }

std::int32_t wexListItem_getImage(WexHandle h) {
  WexListItemPart p = part(h);
  // -1 also when the item holds an image of the other kind.
  return p.imageKind == 0 ? p.image : -1;
}
std::int32_t wexListItem_getOffScreen(WexHandle h) {
  WexListItemPart p = part(h);
  return p.imageKind == 1 ? p.image : -1;
}
std::int32_t wexListItem_getImageKind(WexHandle h) { return readByte(h, ITEM_FIELD(imageKind)); }

void wexListItem_setSelected(WexHandle h, std::int32_t flag) {
  std::int32_t old = readPart(h, ITEM_FIELD(selected));
  // The raw values are compared, so going from one nonzero flag to another counts as a change.
  if (old == flag) return;
  writePart(h, ITEM_FIELD(selected), flag);
  wexComponent_send(h, kWexItemMsgSelected, flag, old);
}
// Changes the flag without a message, so the parent is not told and no repaint is asked for.
void wexListItem_storeSelected(WexHandle h, std::int32_t flag) { writePart(h, ITEM_FIELD(selected), flag); }
std::int32_t wexListItem_isSelected(WexHandle h) { return readPart(h, ITEM_FIELD(selected)); }

void wexListItem_setWrap(WexHandle h, std::int32_t policy) {
  std::int32_t old = readByte(h, ITEM_FIELD(wrap));
  if (old == policy) return;
  wexListItem_storeWrap(h, policy);
  wexComponent_send(h, kWexItemMsgWrap, policy, old);
}

// Renews the text layout but sends no message; the preferred size and the remembered height are
// renewed by the message that wexListItem_setWrap sends.
void wexListItem_storeWrap(WexHandle h, std::int32_t policy) {
  if (policy < 0 || policy > 2) return wexRaiseError(kWexErrorBadArgument);
  writeByte(h, ITEM_FIELD(wrap), policy);
  renewLayoutWidths(h);
}

std::int32_t wexListItem_getWrap(WexHandle h) { return readByte(h, ITEM_FIELD(wrap)); }

std::int32_t wexListItem_rowsHeight(WexHandle h, std::int32_t rows) {
  if (rows < 0) {
    wexRaiseError(kWexErrorBadArgument);
    return 0;
  }
  // Sent as a message so that a handler in the style table can define its own row height.
  return wexComponent_send(h, kWexItemMsgRowsHeight, rows);
}

void wexListItem_paintContents(WexHandle h, std::int32_t graphics, std::int32_t dx, std::int32_t dy,
                               std::uint32_t color) {
  WexComponentRecord r = record(h);
  WexListItemPart p = part(h);
  WexRect area{};
  wexComponent_contentRect(&r, &area);
  area.x += dx;
  area.y += dy;
  if (area.width <= 0 || area.height <= 0) return;
  // A transparent colour leaves out the number and the text, while the image is still drawn.
  bool text = drawn(color);
  bool rightToLeft = wexIsRightToLeft(r.direction);
  wexGfx_clipToRect(graphics, &area);
  wexGfx_setFont(graphics, r.font);
  wexGfx_setColor(graphics, color);
  if (p.markKind == kWexMarkNumber) {
    ItemStyle* s = style();
    std::int32_t count = r.parent != kWexInvalidHandle ? wexList_getItemCount(r.parent) : 0;
    // With limit 10 and no always flag, a list of 11 shows no numbers at all; with limit 9 and the
    // flag, it numbers items 0 to 8.
    if (text && (s->numberLimit >= count || s->alwaysNumber) && p.index < s->numberLimit) {
      // Indexes 0 to 8 show 1 to 9, and index 9 shows 0.
      char16_t digit = p.index >= 9 ? u'0' : static_cast<char16_t>(u'1' + p.index);
      char16_t number[2] = {digit, u'.'};
      if (rightToLeft) std::swap(number[0], number[1]);
      std::int32_t x = rightToLeft ? area.x + area.width - wexFont_charsWidth(r.font, number, 2) : area.x;
      wexGfx_drawChars(graphics, number, 2, x, area.y);
    }
    // The column is reserved even if no number was drawn, which keeps the text aligned between
    // items and in step with the measured widths.
    std::int32_t n = numberWidth(r.font);
    if (!rightToLeft) area.x += n;
    area.width -= n;
  }
  std::int32_t iw = 0, ih = 0;
  imageSize(p, &iw, &ih);
  std::int32_t fh = fontHeight(r);
  WexRect line0 = area;
  if (p.image != -1) {
    std::int32_t x = rightToLeft ? area.x + area.width - iw : area.x;
    if (p.imageKind == 1) wexGfx_drawImage(graphics, p.image, x, area.y);
    else wexGfx_drawImageAlpha(graphics, p.image, x, area.y);
    if (!rightToLeft) line0.x += iw + 1;
    line0.width -= iw + 1;
    // Lowers the first line so that it ends level with the image: an image 16 high and a font of
    // 12 move it down by 4. A lower image moves nothing.
    line0.y += std::max(0, ih - fh);
  }
  if (!text || p.text == kWexInvalidHandle) return;
  WexLineLayoutStyle lineStyle{1, p.alignment == 1 || p.alignment == 2 ? p.alignment : -1, 0, 0, 0, 0};
  if (!wrapping(r, p)) {
    std::int32_t unlimited = -1;
    wexLineLayout_setWidths(p.layout, &unlimited, 1);
    wexLineLayout_drawAll(p.layout, graphics, &line0, &lineStyle);
    return;
  }
  std::int32_t widths[2] = {std::max(0, line0.width), std::max(0, area.width)};
  // The widths must match what is drawn here: the space beside the image for the first line, the
  // full content width for later ones.
  wexLineLayout_setWidths(p.layout, widths, 2);
  if (p.image == -1) {
    wexLineLayout_drawAll(p.layout, graphics, &area, &lineStyle);
    return;
  }
  WexRect rest = area;
  // An empty first line means that no text fitted beside the image, so the rest starts right below
  // the image.
  if (wexLineLayout_lineLength(p.layout, 0) > 0) {
    line0.height = fh;
    wexLineLayout_drawLines(p.layout, graphics, &line0, 0, 0, &lineStyle);
    // Text continues below the first line, which ends at the taller of image and font height: 4 +
    // 12 = 16 in the case of a 16-high image.
    rest.y = line0.y + fh;
  } else {
    rest.y = area.y + ih;
  }
  rest.height = area.y + area.height - rest.y;
  if (rest.height > 0) wexLineLayout_drawLines(p.layout, graphics, &rest, 1, -1, &lineStyle);
}

void wexListItem_setStyle(std::int32_t property, std::int32_t kind, std::uint32_t value) {
  ItemStyle* s = style();
  // Each colour accepts only the sources that make sense for it; any other raises an error and
  // leaves the old colour.
  auto colour = [&](ColorSource* target, std::initializer_list<std::int32_t> kinds) {
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) return wexRaiseError(kWexErrorBadArgument);
    *target = {kind, value};
  };
  switch (property) {
    case 1:
      if (kind < 1 || kind > 3) return wexRaiseError(kWexErrorBadArgument);
      s->frameStyle = kind;
      return;
    case 2: return colour(&s->frameColor, {1, 2, 4});
    case 3: return colour(&s->focusedFg, {1, 2, 3, 4, 5, 6});
    case 4: return colour(&s->focusedBg, {1, 2, 3, 4, 5, 6});
    case 5: return colour(&s->selectedFg, {1, 2, 3, 6});
    case 6: return colour(&s->selectedBg, {1, 2, 3, 6});
    case 7:
    case 8: {
      // For these two properties the kind argument carries the address of a mark description and
      // value must be 0. Four fields are copied out, so the description may go afterwards, but the
      // pixel arrays may not.
      const auto* mark = quor::fromVmWord<const WexCustomMark>(static_cast<std::uint32_t>(kind));
      if (value != 0 || !mark || mark->version != 1 || !mark->unselected || !mark->selected || mark->width < 0 ||
          mark->height < 0)
        return wexRaiseError(kWexErrorBadArgument);
      (property == 7 ? s->check : s->radio) = {mark->unselected, mark->selected, mark->width, mark->height};
      return;
    }
    default:
      return wexRaiseError(kWexErrorBadArgument);
  }
}

void wexListItem_setHandler(std::int32_t message, WexMessageHandler handler) {
  // Null is refused because dispatch calls the entry unchecked. To extend the standard behaviour,
  // a replacement must do that work itself, as the entry here is overwritten.
  if (message < 0 || message >= kWexListItemSlots || !handler) return wexRaiseError(kWexErrorBadArgument);
  style()->handlers[message] = wexFunctionWord(handler);
}

void wexListItem_setKeyHandler(WexKeyHandler handler) {
  // Null is refused because activeKeyEntry calls the stored handler without a check.
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  style()->keyHandler = wexFunctionWord(handler);
}
