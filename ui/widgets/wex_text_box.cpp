// The text box (see wex_text_box.h).
#include "ui/widgets/wex_text_box.h"

#include <algorithm>
#include <string_view>

#include "ui/engine/wex_line_layout.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_rect.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_text.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_component_state.h"
#include "ui/widgets/wex_text_input.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Colour sources of the style.
enum : std::int32_t { kValue = 1, kForeground = 2, kBackground = 3 };

// A colour that is either fixed or taken from the component being painted; value counts only when
// source is neither kForeground nor kBackground.
struct StyleColor {
  std::int32_t source;
  std::uint32_t value;
};
// The colours for one state. In paint, outerLine runs along the top and left, lowerLine along the
// bottom and right, and innerLine one pixel inside the outer one.
struct Look {
  StyleColor outline, text, fill, outerLine, innerLine, lowerLine;
};
struct TextBoxStyle {
  Look looks[3];  // 0 disabled and enabled, 1 focused, 2 active
  // Width of the outline ring; paint and insetsFor both offset by it, so they must agree.
  std::int32_t border;
};

// One record shared by all text boxes, so a changed slot or style affects each of them. Handlers
// are kept as 32-bit words and turned back into pointers at the call.
struct TextBoxClass {
  std::uint32_t slots[kWexTextBoxSlots];
  std::uint32_t focusedKey, activeKey, pointer;
  TextBoxStyle style;
};

// Sits behind the text input part in the handle's block. The tag marks the block as a text box
// until wexTextBox_delete clears it.
struct TextBoxPart {
  std::uint32_t tag;
  std::int32_t scrollOffset;
  std::int32_t scrollFlag;
};
constexpr std::size_t kPart = kWexTextInputOffset + sizeof(WexTextInputPart);

// Null before classInit and after classFini.
VM_BSS TextBoxClass* gClass;
VM_BSS std::int32_t (*gRepaintPending)();

// Still returns null after raising the error, so callers must test the result.
TextBoxClass* cls() {
  if (!gClass) wexRaiseError(kWexErrorBadState);
  return gClass;
}

std::uint32_t colorOf(const StyleColor& c, const WexComponentRecord& r) {
  return c.source == kForeground ? r.foreground : c.source == kBackground ? r.background : c.value;
}

// A zero alpha byte means the part is skipped, which is how the unfocused outline (0) stays
// invisible.
bool drawn(std::uint32_t color) { return (color >> 24) != 0; }

// The top value also serves the left side and the right value the bottom. Top and left hold two
// lines, the others one, and a pixel of fill remains before the text: border 1 gives 4 and 3.
void insetsFor(std::int32_t border, std::int32_t* top, std::int32_t* right) {
  *top = border + 3;
  *right = border + 2;
}

// Minimum and preferred sizes; set with messages through the setters, or stored silently.
WexSizes sizes(WexHandle h) {
  std::int32_t font = wexComponent_getFont(h);
  std::int32_t insetsX = wexComponent_getInsetLeft(h) + wexComponent_getInsetRight(h);
  std::int32_t insetsY = wexComponent_getInsetTop(h) + wexComponent_getInsetBottom(h);
  static const char16_t kW = u'W';
  std::int32_t width = 0, height = 0;
  wexText_measureBlock(font, wexTextInput_getText(h), -1, &width, &height);
  // The minimum is one W by one line, and the preferred width never falls below the screen's: text
  // 50 wide with insets of 7 on a 240 screen gives 240, text 300 wide gives 307.
  return {wexFont_charsWidth(font, &kW, 1) + insetsX, wexFont_getHeight(font) + insetsY,
          std::max(width + insetsX, wexScreen_getWidth()), height + insetsY};
}

// Only the preferred size depends on the text, so the minimum is left alone when the text changes.
void setPreferredSize(WexHandle h) {
  WexSizes s = sizes(h);
  wexComponent_setPreferredSize(h, s.preferredWidth, s.preferredHeight);
}

std::int32_t contentWidth(WexHandle h) {
  // A box narrower than its insets yields 0, not a negative width.
  return std::max(0, wexComponent_getWidth(h) - wexComponent_getInsetLeft(h) - wexComponent_getInsetRight(h));
}

void updateLineWidth(WexHandle h) {
  std::int32_t width = contentWidth(h);
  wexLineLayout_setWidths(wexTextInput_part(h).layout, &width, 1);
}

std::int32_t heightForWidth(WexHandle h, std::int32_t w) {
  // The text is measured again with wrapping only when the offered width is below the preferred
  // one and truncation is off. wexTextBox_create turns truncation on, so a box first answers with
  // its preferred height.
  if (w < wexComponent_getPreferredWidth(h) && !wexComponent_getTruncateMode(h)) {
    std::int32_t width = 0, height = 0;
    std::int32_t max = std::max(0, w - wexComponent_getInsetLeft(h) - wexComponent_getInsetRight(h));
    wexText_measureBlock(wexComponent_getFont(h), wexTextInput_getText(h), max, &width, &height);
    return height + wexComponent_getInsetTop(h) + wexComponent_getInsetBottom(h);
  }
  return wexComponent_getPreferredHeight(h);
}

// One star per unit, wrapping at the content's edge; a line feed starts a new line.
void drawStars(const WexComponentRecord& r, std::int32_t graphics, const WexRect& content, WexHandle text) {
  static const char16_t kStar = u'*';
  std::int32_t star = wexFont_charsWidth(r.font, &kStar, 1);
  std::int32_t lineHeight = wexFont_getHeight(r.font);
  bool rtl = wexIsRightToLeft(r.direction);
  std::int32_t length = wexString_length(text);
  const char16_t* units = wexString_lockChars(text);
  std::int32_t offset = 0, y = content.y;
  // The loop does not stop at the content's bottom; the clip set in paint cuts off the surplus
  // lines.
  for (std::int32_t i = 0; i < length; ++i) {
    if (units[i] == u'\n') {
      offset = 0;
      y += lineHeight;
      continue;
    }
    // With content 50 wide and stars of 8, six stars end at 48 and the seventh wraps, since 56
    // exceeds 50. The offset > 0 test still lets a star wider than the content take a line without
    // leaving an empty one before it.
    if (offset > 0 && offset + star > content.width) {
      offset = 0;
      y += lineHeight;
    }
    // Right to left, the offset counts from the right edge: content at 10, 50 wide, puts stars of
    // 8 at 52, then 44.
    std::int32_t x = rtl ? content.x + content.width - offset - star : content.x + offset;
    wexGfx_drawChars(graphics, &kStar, 1, x, y);
    offset += star;
  }
  wexString_unlockChars(text);
}

void paint(WexHandle h, std::int32_t graphics) {
  WexComponentRecord r{};
  if (!wexComponent_copyRecord(h, &r)) return;
  TextBoxClass* c = cls();
  if (!c) return;
  // Any state other than focused and active, disabled included, uses look 0.
  std::int32_t look = r.state == kWexFocused ? 1 : r.state == kWexActive ? 2 : 0;
  const Look& L = c->style.looks[look];
  std::int32_t b = c->style.border;
  std::int32_t x = r.x, y = r.y, w = r.width, hgt = r.height;
  if (r.visible && w > 0 && hgt > 0) {
    wexGfx_setStrokeStyle(graphics, 0);
    std::uint32_t outline = colorOf(L.outline, r);
    if (b > 0 && drawn(outline)) {
      wexGfx_setColor(graphics, outline);
      WexRect frame{x, y, w - 1, hgt - 1};
      wexGfx_drawRect(graphics, &frame);
    }
    // Corners of the area inside the outline, both inclusive: x 0, w 100 and b 1 give x1 = 1 and
    // x2 = 98, leaving columns 0 and 99 to the outline.
    std::int32_t x1 = x + b, y1 = y + b, x2 = x1 + w - 2 * b - 1, y2 = y1 + hgt - 2 * b - 1;
    std::uint32_t outer = colorOf(L.outerLine, r), lower = colorOf(L.lowerLine, r), inner = colorOf(L.innerLine, r);
    if (drawn(outer)) {
      wexGfx_setColor(graphics, outer);
      // Stops at x2 - 1 because the top right and bottom left corners belong to the lower line.
      // The size test keeps a tiny box from getting a line that runs backwards.
      if (2 * b + 1 < w) wexGfx_drawLine(graphics, x1, y1, x2 - 1, y1);
      if (2 * b + 1 < hgt) wexGfx_drawLine(graphics, x1, y1 + 1, x1, y2 - 1);
    }
    if (drawn(lower)) {
      wexGfx_setColor(graphics, lower);
      wexGfx_drawLine(graphics, x1, y2, x2, y2);
      wexGfx_drawLine(graphics, x2, y1, x2, y2 - 1);
    }
    if (drawn(inner)) {
      wexGfx_setColor(graphics, inner);
      // At w = 2 * b + 3 this line is exactly one pixel long; anything narrower would have its end
      // before its start.
      if (w >= 2 * b + 3) wexGfx_drawLine(graphics, x1 + 1, y1 + 1, x2 - 1, y1 + 1);
      if (hgt >= 2 * b + 3) wexGfx_drawLine(graphics, x1 + 1, y1 + 1, x1 + 1, y2 - 1);
    }
    if (2 * b + 3 < w && 2 * b + 3 < hgt) {
      std::uint32_t fill = colorOf(L.fill, r);
      if (drawn(fill)) {
        wexGfx_setColor(graphics, fill);
        // Fills what the lines leave over: for x 0, w 100 and b 1 it covers columns 3 to 97, right
        // up to the lower line at 98.
        WexRect area{x + b + 2, y + b + 2, w - 2 * b - 3, hgt - 2 * b - 3};
        wexGfx_fillRect(graphics, &area);
      }
      // A disabled box ignores the look's text colour.
      std::uint32_t text = r.state == kWexDisabled ? kWexTextBoxDisabledText : colorOf(L.text, r);
      WexTextInputPart p = wexTextInput_part(h);
      WexRect content{};
      wexComponent_contentRect(&r, &content);
      if (drawn(text) && p.text != kWexInvalidHandle && content.width > 0 && content.height > 0) {
        wexGfx_clipToRect(graphics, &content);
        wexGfx_setColor(graphics, text);
        wexGfx_setFont(graphics, r.font);
        // A password never goes through the line layout here, as that would draw its real
        // characters.
        if (p.password) {
          drawStars(r, graphics, content, p.text);
        } else {
          WexLineLayoutStyle style{1, r.direction == 1 ? 1 : r.direction == 2 ? 2 : -1, 0, 0, 0, 0};
          wexLineLayout_drawAll(p.layout, graphics, &content, &style);
        }
      }
    }
  }
  // Stands outside the visibility and size test, so the soft keys are repainted for an active,
  // focus-occupying box even if nothing of the box itself was drawn.
  if (r.state == kWexActive && r.focusPolicy == kWexFocusOccupy) {
    wexSoftKey_setFocusState(0);
    if (wexScreen_getSoftKeyCount() > 0) wexSoftKey_resetLabels();
    wexSoftKey_paint();
  }
}

// Entry point for a box's messages, given to wexTextInput_init. Sizes and the line layout are kept
// up to date here, around the slot call, so a handler that replaces a slot cannot leave them
// stale. Ids outside the slot table go straight to the text input.
std::int32_t dispatch(WexMessage* m) {
  WexHandle h = m->handle;
  if (m->id == kWexMsgSize) {
    wexSizes_store(h, sizes(h));
    updateLineWidth(h);
  }
  if (m->id == kWexMsgFont) wexLineLayout_setFont(wexTextInput_part(h).layout, m->p1);
  TextBoxClass* c = cls();
  if (!c || m->id < 0 || m->id >= kWexTextBoxSlots) return wexTextInput_handler(m);
  std::int32_t result = wexFunctionFromWord<WexMessageHandler>(c->slots[m->id])(m);
  // Done after the handler, so the width comes from the size and insets it leaves behind.
  if (m->id == kWexMsgRelayout) updateLineWidth(h);
  return result;
}

// The three forwarders look up the class handler at each event, and answer 0 when there is none.
std::int32_t forwardKey(WexKeyRecord* key) {
  TextBoxClass* c = cls();
  return c && c->focusedKey ? wexFunctionFromWord<WexKeyHandler>(c->focusedKey)(key) : 0;
}
std::int32_t forwardActiveKey(WexKeyRecord* key) {
  TextBoxClass* c = cls();
  return c && c->activeKey ? wexFunctionFromWord<WexKeyHandler>(c->activeKey)(key) : 0;
}
std::int32_t forwardPointer(WexPointerRecord* pointer) {
  TextBoxClass* c = cls();
  return c && c->pointer ? wexFunctionFromWord<WexPointerHandler>(c->pointer)(pointer) : 0;
}

std::int32_t focusedKeyHandler(WexKeyRecord* key) {
  // A select click is swallowed while a repaint is pending. Without a query set, every key goes to
  // the default handler.
  if (key->kind == kWexKeyClicked && key->keyCode == kWexKeySelect && gRepaintPending && gRepaintPending()) return 0;
  return wexDefaultKeyHandler(key);
}

// Bounds are half open: a box 100 wide accepts 0 to 99. Other events, and releases on a box that
// is not focused, go to the default handler.
std::int32_t pointerHandler(WexPointerRecord* p) {
  // A release inside the box activates a focused one.
  if (p->p1 == 2 && p->p2 == 0 && p->p3 >= 0 && p->p4 >= 0 && p->p3 < wexComponent_getWidth(p->handle) &&
      p->p4 < wexComponent_getHeight(p->handle) && wexComponent_getState(p->handle) == kWexFocused) {
    wexComponent_setState(p->handle, kWexActive);
    return 0;
  }
  return wexDefaultPointerHandler(p);
}

std::int32_t classInit(std::int32_t count, const char* const* options) {
  bool brio = false;
  for (std::int32_t i = 0; i < count && options; ++i)
    if (options[i] && std::string_view(options[i]) == "style_brio") brio = true;
  auto* c = static_cast<TextBoxClass*>(wexMem_alloc(sizeof(TextBoxClass)));
  if (!c) return -1;
  // Every slot gets a handler, because dispatch calls slots without a null test.
  for (std::uint32_t& s : c->slots) s = wexFunctionWord(wexTextBox_handler);
  c->focusedKey = wexFunctionWord(focusedKeyHandler);
  c->activeKey = wexFunctionWord(wexTextInput_activeKeyHandler);
  c->pointer = wexFunctionWord(pointerHandler);
  for (std::int32_t l = 0; l < 3; ++l) {
    Look& look = c->style.looks[l];
    look.outline = {kValue, l == 0 ? 0u : 0xFF000000u};
    // With style_brio the focused look is shown by exchanging text and fill colours.
    bool swap = brio && l == 1;
    look.text = {swap ? kBackground : kForeground, 0};
    look.fill = {swap ? kForeground : kBackground, 0};
    look.outerLine = {kValue, 0xFF808080u};
    look.innerLine = {kValue, 0xFF000000u};
    look.lowerLine = {kValue, 0xFFC0C0C0u};
  }
  // With border 0 paint skips the outline altogether, and the insets shrink from 4 and 3 to 3 and
  // 2.
  c->style.border = brio ? 0 : 1;
  // Published only once the record is complete; a failed allocation leaves gClass as it was.
  gClass = c;
  return 0;
}

std::int32_t classFini() {
  if (gClass) wexMem_free(gClass);
  gClass = nullptr;
  return 0;
}

}  // namespace

void wexTextBox_install() {
  wexTextInput_install();
  wexToolkit_installClass(0x1000000, classInit, classFini);
}

// Default for every slot. A replacement set through wexTextBox_setMessageHandler has to call it
// for whatever it does not handle itself.
std::int32_t wexTextBox_handler(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgFont:
      wexSizes_set(h, sizes(h));
      wexComponent_requestRepaint(h);
      return 0;
    case kWexMsgPaint:
      paint(h, m->p1);
      return 0;
    case kWexMsgPreferredHeightForWidth:
      return heightForWidth(h, m->p1);
    case kWexMsgTextChanged:
      setPreferredSize(h);
      return wexTextInput_handler(m);
    // Nothing to do by default; these messages let a replaced slot act on creation and deletion.
    case kWexMsgTextBoxCreated:
    case kWexMsgTextBoxDeleting:
      return 0;
    default:
      return wexTextInput_handler(m);
  }
}

WexKeyHandler wexTextBox_activeKeyHandler() {
  TextBoxClass* c = cls();
  return c ? wexFunctionFromWord<WexKeyHandler>(c->activeKey) : nullptr;
}

bool wexTextBox_isTextBox(WexHandle h) {
  if (h == kWexInvalidHandle) return false;
  auto* block = static_cast<std::uint8_t*>(wexHandle_lock(h));
  if (!block) return false;
  // The order matters: the part tag lies far into the block and is read only once the component
  // tag and type match, since another type's block may be shorter.
  bool is = reinterpret_cast<WexComponentRecord*>(block)->tag == kWexTagComponent &&
            reinterpret_cast<WexComponentRecord*>(block)->type == kWexTextBoxType &&
            *reinterpret_cast<std::uint32_t*>(block + kPart) == kWexTagTextBox;
  wexHandle_unlock(h);
  return is;
}

WexHandle wexTextBox_create(std::int32_t userData) {
  TextBoxClass* c = cls();
  if (!c) return kWexInvalidHandle;
  WexHandle h = wexHandle_alloc(static_cast<std::int32_t>(kPart + sizeof(TextBoxPart)));
  if (h == kWexInvalidHandle) return kWexInvalidHandle;
  std::int32_t font;
  {
    auto* record = static_cast<WexComponentRecord*>(wexHandle_lock(h));
    // On failure the block is unlocked and freed here, as no caller has the handle yet.
    if (!wexTextInput_init(h, record, dispatch, forwardKey, forwardActiveKey, forwardPointer, userData,
                           kWexTextBoxType)) {
      wexHandle_unlock(h);
      wexHandle_free(h);
      return kWexInvalidHandle;
    }
    *reinterpret_cast<TextBoxPart*>(reinterpret_cast<std::uint8_t*>(record) + kPart) = {kWexTagTextBox, 0, 0};
    record->truncateMode = 1;
    std::int32_t top, right;
    insetsFor(c->style.border, &top, &right);
    record->insetTop = record->insetLeft = static_cast<std::int16_t>(top);
    record->insetRight = record->insetBottom = static_cast<std::int16_t>(right);
    font = record->font;
    wexHandle_unlock(h);
  }
  WexHandle layout = wexTextInput_part(h).layout;
  wexLineLayout_setFont(layout, font);
  // The layout starts with width 0; the first size message brings the real one.
  std::int32_t zero = 0;
  wexLineLayout_setWidths(layout, &zero, 1);
  // Stored silently first, so a handler of the created message already finds sizes in place.
  wexSizes_store(h, sizes(h));
  wexComponent_send(h, kWexMsgTextBoxCreated, userData);
  // That handler may have changed the font, so font and sizes are taken again, this time
  // announcing the sizes.
  wexLineLayout_setFont(layout, wexComponent_getFont(h));
  wexSizes_set(h, sizes(h));
  return h;
}

void wexTextBox_delete(WexHandle h) {
  // Sent while the box is still whole, so a handler can still use its text and parts.
  wexComponent_send(h, kWexMsgTextBoxDeleting);
  auto* record = static_cast<WexComponentRecord*>(wexHandle_lockTyped(h, kPart, kWexTagTextBox));
  if (!record) return;
  wexTextInput_detachFromParent(h, record);
  // With the tag cleared, wexTextBox_isTextBox no longer accepts the block.
  reinterpret_cast<TextBoxPart*>(reinterpret_cast<std::uint8_t*>(record) + kPart)->tag = 0;
  wexTextInput_fini(record);
  wexHandle_unlock(h);
  wexHandle_free(h);
}

// Null removes the query.
void wexTextBox_setRepaintPendingQuery(std::int32_t (*query)()) { gRepaintPending = query; }

void wexTextBox_setMessageHandler(std::int32_t id, WexMessageHandler handler) {
  TextBoxClass* c = cls();
  if (!c) return;
  // A null handler is refused because dispatch would call it.
  if (id < 0 || id >= kWexTextBoxSlots || !handler) return wexRaiseError(kWexErrorBadArgument);
  c->slots[id] = wexFunctionWord(handler);
}
