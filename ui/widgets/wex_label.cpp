// The label (see wex_label.h).
#include "ui/widgets/wex_label.h"

#include <algorithm>
#include <cstddef>

#include "ui/engine/wex_line_layout.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_rect.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_text.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_component_state.h"
#include "ui/widgets/wex_text_component.h"
#include "vm/rom/vm_data_sections.h"

namespace {

constexpr std::int32_t kSlots = 32;

// One handler word for each message id from 0 to 31, shared by all labels. classInit points every
// entry at slot, wexLabel_setSlot replaces single entries, and dispatch looks the entry up for
// each message, so a replacement also takes effect for labels that already exist.
struct LabelClass {
  std::uint32_t slots[kSlots];
};

// Lies directly behind the component record in the label's block. The text string is owned by the
// label and is kWexInvalidHandle until the first wexLabel_setText; layout holds the line breaks of
// that text.
struct LabelPart {
  std::uint32_t tag;
  WexHandle text;
  WexHandle layout;
};
constexpr std::size_t kPart = sizeof(WexComponentRecord);

VM_BSS LabelClass* gClass;

LabelClass* cls() {
  if (!gClass) wexRaiseError(kWexErrorBadState);
  return gClass;
}

// Returns a copy taken under a short lock, so callers hold no lock while they call on. Changes to
// the copy do not reach the block, and a failed lock gives a part of zeros.
LabelPart part(WexHandle h) {
  WexLock lock(h, kPart, kWexTagLabel);
  return lock ? *lock.as<LabelPart>(kPart) : LabelPart{};
}

// A width of -1 means no wrapping. The clamp to 0 keeps large insets from producing a negative
// width: 100 with insets 4 and 6 gives 90, while 8 with the same insets gives 0.
void updateLineWidths(WexHandle h) {
  std::int32_t width = wexComponent_getTruncateMode(h)
                           ? -1
                           : std::max(0, wexComponent_getWidth(h) - wexComponent_getInsetLeft(h) -
                                             wexComponent_getInsetRight(h));
  wexLineLayout_setWidths(part(h).layout, &width, 1);
}

// The minimum is one W and one line plus the insets; the preferred size is the unwrapped text plus
// the insets, or just its first line in truncate mode.
void updateSizes(WexHandle h) {
  std::int32_t font = wexComponent_getFont(h);
  std::int32_t insetsX = wexComponent_getInsetLeft(h) + wexComponent_getInsetRight(h);
  std::int32_t insetsY = wexComponent_getInsetTop(h) + wexComponent_getInsetBottom(h);
  static const char16_t kW = u'W';
  wexComponent_setMinimumSize(h, wexFont_charsWidth(font, &kW, 1) + insetsX, wexFont_getHeight(font) + insetsY);
  std::int32_t width = 0, height = 0;
  WexHandle text = part(h).text;
  if (wexComponent_getTruncateMode(h)) wexText_measureFirstLine(font, text, &width, &height);
  else wexText_measureBlock(font, text, -1, &width, &height);
  if (text == kWexInvalidHandle) width = wexFont_charsWidth(font, &kW, 1);
  wexComponent_setPreferredSize(h, width + insetsX, height + insetsY);
}

// From the preferred width upward nothing has to wrap, so the preferred height holds. Below it the
// text is measured again: w 80 with side insets 5 and 5 wraps at 70, and the top and bottom insets
// are added to the result.
std::int32_t heightForWidth(WexHandle h, std::int32_t w) {
  WexHandle text = part(h).text;
  if (w >= wexComponent_getPreferredWidth(h) || wexComponent_getTruncateMode(h) || text == kWexInvalidHandle)
    return wexComponent_getPreferredHeight(h);
  std::int32_t width = 0, height = 0;
  std::int32_t max = std::max(0, w - wexComponent_getInsetLeft(h) - wexComponent_getInsetRight(h));
  wexText_measureBlock(wexComponent_getFont(h), text, max, &width, &height);
  return height + wexComponent_getInsetTop(h) + wexComponent_getInsetBottom(h);
}

void paint(WexHandle h, std::int32_t graphics) {
  WexComponentRecord r{};
  if (!wexComponent_copyRecord(h, &r)) return;
  if (!r.visible || r.width <= 0 || r.height <= 0) return;
  // The top byte of a colour decides whether it is drawn at all: 0 there skips the fill, and the
  // same test on the foreground skips the text.
  if (r.background >> 24) {
    wexGfx_setStrokeStyle(graphics, 0);
    wexGfx_setColor(graphics, r.background);
    WexRect bounds{r.x, r.y, r.width, r.height};
    wexGfx_fillRect(graphics, &bounds);
  }
  LabelPart p = part(h);
  WexRect content{};
  wexComponent_contentRect(&r, &content);
  // The background is already filled here, so a label without text still shows it.
  if (content.width <= 0 || content.height <= 0 || !(r.foreground >> 24) || p.text == kWexInvalidHandle) return;
  wexGfx_clipToRect(graphics, &content);
  wexGfx_setColor(graphics, r.foreground);
  wexGfx_setFont(graphics, r.font);
  std::int32_t lineHeight = wexFont_getHeight(r.font);
  // Asks for one line more than fits whole, so that a partly visible last line is drawn too:
  // height 50 with lines of 12 gives 50 / 12 + 1 = 5. The test avoids dividing by a zero line
  // height.
  std::int32_t n = wexLineLayout_availableLines(p.layout, lineHeight > 0 ? content.height / lineHeight + 1 : 1);
  if (n <= 0) return;
  std::int32_t widest = wexLineLayout_maxLineWidth(p.layout, 0, std::min(n - 1, 0x7FFF));
  std::int32_t x = 0, y = 0;
  wexPlaceContent(&r, &content, widest, n * lineHeight, &x, &y);
  WexRect area{x, y, widest, content.height};
  WexLineLayoutStyle style{1, r.direction == 1 ? 1 : r.direction == 2 ? 2 : -1, 0, 0, 0, 0};
  wexLineLayout_drawAll(p.layout, graphics, &area, &style);
}

std::int32_t slot(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgFont:
    case kWexMsgTextSet:
      updateSizes(h);
      wexComponent_requestRepaint(h);
      return 0;
    case kWexMsgPaint:
      paint(h, m->p1);
      return 0;
    case kWexMsgPreferredHeightForWidth:
      return heightForWidth(h, m->p1);
    case kWexMsgCreated:
    case kWexMsgDeleting:
      return 0;
    default:
      return wexComponent_defaultHandler(m);
  }
}

// Every message to a label enters here. The line layout is kept up to date outside the slots, so
// it stays right even when a slot has been replaced.
std::int32_t dispatch(WexMessage* m) {
  WexHandle h = m->handle;
  if (m->id == kWexMsgSize || m->id == kWexMsgTruncateMode) updateLineWidths(h);
  if (m->id == kWexMsgFont) wexLineLayout_setFont(part(h).layout, m->p1);
  LabelClass* c = cls();
  if (!c || m->id < 0 || m->id >= kSlots) return wexComponent_defaultHandler(m);
  std::int32_t result = wexFunctionFromWord<WexMessageHandler>(c->slots[m->id])(m);
  // After a relayout the widths are taken last, so that they use the size and insets the handler
  // leaves behind.
  if (m->id == kWexMsgRelayout) updateLineWidths(h);
  return result;
}

std::int32_t noKeys(WexKeyRecord*) { return 0; }
std::int32_t noPointer(WexPointerRecord*) { return 0; }

std::int32_t classInit(std::int32_t, const char* const*) {
  auto* c = static_cast<LabelClass*>(wexMem_alloc(sizeof(LabelClass)));
  if (!c) return -1;
  // No entry may stay empty, because dispatch calls the word without testing it.
  for (std::uint32_t& s : c->slots) s = wexFunctionWord(slot);
  gClass = c;
  return 0;
}

std::int32_t classFini() {
  if (gClass) wexMem_free(gClass);
  gClass = nullptr;
  return 0;
}

}  // namespace

// Only registers the two functions. Until the toolkit has run classInit, gClass is null and
// wexLabel_create raises a bad state error.
void wexLabel_install() { wexToolkit_installClass(0x200000, classInit, classFini); }

WexHandle wexLabel_create(std::int32_t userData) {
  if (!cls()) return kWexInvalidHandle;
  WexHandle h, layout;
  std::int32_t font;
  {
    WexComponentRecord* record = wexTextComponent_alloc(sizeof(LabelPart), dispatch, noKeys, noPointer, userData,
                                                        kWexLabelType, &h, &layout);
    if (!record) return kWexInvalidHandle;
    *reinterpret_cast<LabelPart*>(record + 1) = {kWexTagLabel, kWexInvalidHandle, layout};
    // Written straight into the record, so no state message is sent.
    record->state = kWexDisabled;
    font = record->font;
    static const char16_t kW = u'W';
    record->minimumWidth = record->preferredWidth = wexFont_charsWidth(font, &kW, 1);
    record->minimumHeight = record->preferredHeight = wexFont_getHeight(font);
    // Unlocked before the layout starts and the created message goes out, since handlers lock the
    // block themselves; font was copied out for use after this point.
    wexHandle_unlock(h);
  }
  wexTextComponent_startLayout(layout, font);
  wexComponent_send(h, kWexMsgCreated, userData);
  return h;
}

// The deleting message goes out first, while the label is still whole. The layout is destroyed
// before the text it was given, and the block is freed last.
void wexLabel_delete(WexHandle h) {
  wexComponent_send(h, kWexMsgDeleting);
  auto* record = static_cast<WexComponentRecord*>(wexHandle_lockTyped(h, 0, kWexTagComponent));
  if (!record) return;
  wexComponent_detachFromParent(h, record);
  auto* p = reinterpret_cast<LabelPart*>(record + 1);
  WexHandle layout = p->layout, text = p->text;
  p->tag = 0;
  wexComponent_unlink(record);
  record->tag = 0;
  wexHandle_unlock(h);
  wexLineLayout_destroy(layout);
  if (text != kWexInvalidHandle) wexString_delete(text);
  wexHandle_free(h);
}

// The new string is made first, so a failure returns -1 with the old text untouched. The old
// string is deleted only after the layout and the handlers have moved to the new one.
std::int32_t wexLabel_setText(WexHandle h, const char16_t* chars, std::int32_t count) {
  WexHandle copy = wexString_create(chars, count);
  if (copy == kWexInvalidHandle) return -1;
  LabelPart p = part(h);
  wexHandle_writeHandle(h, kPart, kWexTagLabel, kPart + offsetof(LabelPart, text), copy);
  wexLineLayout_setText(p.layout, copy);
  wexComponent_send(h, kWexMsgTextSet, copy);
  if (p.text != kWexInvalidHandle) wexString_delete(p.text);
  return 0;
}

WexHandle wexLabel_getText(WexHandle h) { return part(h).text; }

// The handler replaces the default entirely: one for kWexMsgTextSet, for example, must update the
// sizes and request the repaint itself. Indexes 0 to 31 are accepted.
void wexLabel_setSlot(std::int32_t index, WexMessageHandler handler) {
  LabelClass* c = cls();
  if (!c) return;
  if (index < 0 || index >= kSlots || !handler) return wexRaiseError(kWexErrorBadArgument);
  c->slots[index] = wexFunctionWord(handler);
}
