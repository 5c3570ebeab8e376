// The title and the ticker (see wex_title_ticker.h).
#include "ui/widgets/wex_title_ticker.h"

#include <cstddef>

#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_rect.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_text.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_component_state.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Implements two one-line text components, an underlined title and a framed ticker whose text
// moves sideways, over shared helpers that take a ticker flag. Class initialisation makes one
// TextClass record for each, and it must have run before a component can be created. Messages
// arrive at dispatch, which calls the class's slot for the id; at first that is titleSlot or
// tickerSlot. For the ticker, an update message makes scrollStep work out the next offset,
// wexTicker_setOffset stores it, and the offset message it sends asks for the repaint.
constexpr std::int32_t kTitleSlots = 32;
constexpr std::int32_t kTickerSlots = 35;

// One record per class: message slots and the style of the underline or frame.
struct TextClass {
  // Sized for the larger class. A title fills only the first 32, and slotCount keeps dispatch and
  // setSlot within the filled ones.
  std::uint32_t slots[kTickerSlots];
  std::int32_t slotCount;
  // 1 takes styleColor, 2 the component's foreground and 3 its background.
  std::int32_t styleKind;
  std::uint32_t styleColor;
};

struct TitlePart {
  std::uint32_t tag;
  WexHandle text;
};
// Must begin with the same two fields as TitlePart: textOf and setText use the title's text offset
// for both classes, while create and destroy treat either part as a TickerPart.
struct TickerPart {
  std::uint32_t tag;
  WexHandle text;
  // Distance of the text from the left edge of the content; negative values put its start to the
  // left of that edge.
  std::int32_t offset;
  // 0 moves the text to the left, 1 to the right.
  std::int32_t direction;
};
constexpr std::size_t kPart = sizeof(WexComponentRecord);

VM_BSS TextClass* gTitleClass;
VM_BSS TextClass* gTickerClass;

// Raises a bad-state error and returns null while the class record does not exist.
TextClass* classOf(bool ticker) {
  TextClass* c = ticker ? gTickerClass : gTitleClass;
  if (!c) wexRaiseError(kWexErrorBadState);
  return c;
}

std::uint32_t tagOf(bool ticker) { return ticker ? kWexTagTicker : kWexTagTitle; }

WexHandle textOf(WexHandle h, bool ticker) {
  return wexHandle_readHandle(h, kPart, tagOf(ticker), kPart + offsetof(TitlePart, text));
}

std::int32_t tickerField(WexHandle h, std::size_t field) {
  return wexHandle_readInt(h, kPart, kWexTagTicker, kPart + field);
}

// Minimum and preferred size are both the measured line plus the insets. A ticker with insets of 2
// and a text of 60 by 16 gets 64 by 20.
void updateSizes(WexHandle h, bool ticker) {
  std::int32_t width = 0, height = 0;
  wexText_measureLine(wexComponent_getFont(h), textOf(h, ticker), &width, &height);
  width += wexComponent_getInsetLeft(h) + wexComponent_getInsetRight(h);
  height += wexComponent_getInsetTop(h) + wexComponent_getInsetBottom(h);
  wexComponent_setMinimumSize(h, width, height);
  wexComponent_setPreferredSize(h, width, height);
}

std::uint32_t styleColor(const TextClass* c, const WexComponentRecord& r) {
  return c->styleKind == 2 ? r.foreground : c->styleKind == 3 ? r.background : c->styleColor;
}

// Tests the top byte, the alpha: 0xFF000000 is drawn, 0x00FFFFFF is not.
bool drawn(std::uint32_t color) { return (color >> 24) != 0; }

// The title's text placed in its content rectangle by the component's alignment.
void drawText(const WexComponentRecord& r, WexHandle text, std::int32_t graphics) {
  WexRect content{};
  wexComponent_contentRect(&r, &content);
  if (content.width <= 0 || content.height <= 0 || !drawn(r.foreground) || text == kWexInvalidHandle) return;
  wexGfx_clipToRect(graphics, &content);
  wexGfx_setColor(graphics, r.foreground);
  wexGfx_setFont(graphics, r.font);
  std::int32_t width = 0, height = 0;
  wexText_measureLine(r.font, text, &width, &height);
  std::int32_t x = 0, y = 0;
  wexPlaceContent(&r, &content, width, height, &x, &y);
  wexGfx_drawStringText(graphics, text, x, y);
}

void paint(WexHandle h, std::int32_t graphics, bool ticker) {
  WexComponentRecord r{};
  // Painting works on a copy of the record, so the component's block need not stay locked while
  // drawing.
  if (!wexComponent_copyRecord(h, &r)) return;
  if (!r.visible || r.width <= 0 || r.height <= 0) return;
  std::uint32_t line = styleColor(classOf(ticker), r);
  WexHandle text = textOf(h, ticker);
  if (!ticker) {
    if (drawn(line)) {
      wexGfx_setStrokeStyle(graphics, 0);
      wexGfx_setColor(graphics, line);
      // The underline takes the bottom row and the background the rows above it: at y 0 and height
      // 20 the line lies in row 19 and the fill covers rows 0 to 18. With a height of 1 there is
      // room for the line only.
      wexGfx_drawLine(graphics, r.x, r.y + r.height - 1, r.x + r.width - 1, r.y + r.height - 1);
    }
    if (r.height <= 1) return;
    if (drawn(r.background)) {
      wexGfx_setColor(graphics, r.background);
      WexRect box{r.x, r.y, r.width, r.height - 1};
      wexGfx_fillRect(graphics, &box);
    }
    return drawText(r, text, graphics);
  }
  if (drawn(line)) {
    wexGfx_setStrokeStyle(graphics, 0);
    wexGfx_setColor(graphics, line);
    // On a box of 100 by 20 the frame is given 99 by 19, and the background 98 by 18 starting one
    // pixel in, so the fill stays inside the frame.
    WexRect frame{r.x, r.y, r.width - 1, r.height - 1};
    wexGfx_drawRect(graphics, &frame);
  }
  if (r.width <= 2 || r.height <= 2) return;
  if (drawn(r.background)) {
    wexGfx_setColor(graphics, r.background);
    WexRect box{r.x + 1, r.y + 1, r.width - 2, r.height - 2};
    wexGfx_fillRect(graphics, &box);
  }
  // The offset is kept apart from the placed x: an offset of 0 is the content's left edge.
  WexRect content{};
  wexComponent_contentRect(&r, &content);
  if (content.width <= 0 || content.height <= 0 || !drawn(r.foreground) || text == kWexInvalidHandle) return;
  wexGfx_clipToRect(graphics, &content);
  wexGfx_setColor(graphics, r.foreground);
  wexGfx_setFont(graphics, r.font);
  std::int32_t width = 0, height = 0, x = 0, y = 0;
  wexText_measureLine(r.font, text, &width, &height);
  wexPlaceContent(&r, &content, width, height, &x, &y);
  wexGfx_drawStringText(graphics, text, content.x + tickerField(h, offsetof(TickerPart, offset)), y);
}

// Moving right, the text starts just outside the left edge, at -60 for a width of 60. Moving left,
// it starts at 0, fully in place.
void resetOffset(WexHandle h) {
  std::int32_t direction = tickerField(h, offsetof(TickerPart, direction));
  wexTicker_setOffset(h, direction == 1 ? -wexText_width(wexComponent_getFont(h), textOf(h, true)) : 0);
}

// Moves the text by half the font height and wraps it once it has left the content. With a font
// height of 16, a content width of 100 and a text width of 60, direction 0 goes 0, -8 and so on to
// -56; the next value, -64, is below -60, so the text comes in again at 100. Direction 1 climbs
// from -60 to 100, and the following 108 goes back to -60.
void scrollStep(WexHandle h) {
  std::int32_t font = wexComponent_getFont(h);
  std::int32_t s = wexFont_getHeight(font) / 2;
  std::int32_t c = wexComponent_getWidth(h) - wexComponent_getInsetLeft(h) - wexComponent_getInsetRight(h);
  std::int32_t t = wexText_width(font, textOf(h, true));
  std::int32_t offset = tickerField(h, offsetof(TickerPart, offset));
  std::int32_t direction = tickerField(h, offsetof(TickerPart, direction));
  std::int32_t next = 0;
  if (direction == 0) {
    next = offset - s;
    // The second test catches an offset beyond the right edge, as can remain after the component
    // has become narrower.
    if (next < -t || next > c) next = c;
  } else if (direction == 1) {
    next = offset + s;
    if (next > c) next = -t;
  }
  wexTicker_setOffset(h, next);
}

std::int32_t titleSlot(WexMessage* m) {
  switch (m->id) {
    case kWexMsgFont:
    case kWexMsgTextSet:
      updateSizes(m->handle, false);
      wexComponent_requestRepaint(m->handle);
      return 0;
    case kWexMsgPaint:
      paint(m->handle, m->p1, false);
      return 0;
    case kWexMsgCreated:
    case kWexMsgDeleting:
      return 0;
    default:
      return wexComponent_defaultHandler(m);
  }
}

std::int32_t tickerSlot(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgFont:
    case kWexMsgTextSet:
      // With direction 1 the starting offset depends on the text width, which a new font or text
      // changes.
      resetOffset(h);
      updateSizes(h, true);
      // Needed besides resetOffset, which sends no offset message when the offset stays the same,
      // for example at 0.
      wexComponent_requestRepaint(h);
      return 0;
    case kWexMsgPaint:
      paint(h, m->p1, true);
      return 0;
    case kWexMsgRelayout:
      // The scroll direction follows the reading direction at each relayout. The offset is not
      // reset, so the text goes on the other way from where it stands.
      wexTicker_setDirection(h, wexIsRightToLeft(wexComponent_getDirection(h)) ? 1 : 0);
      wexComponent_defaultHandler(m);
      return 1;
    case kWexMsgCreated:
    case kWexMsgDeleting:
    case kWexTickerMsgDirection:
      return 0;
    case kWexTickerMsgUpdate:
      scrollStep(h);
      return 0;
    case kWexTickerMsgOffset:
      wexComponent_requestRepaint(h);
      return 0;
    default:
      return wexComponent_defaultHandler(m);
  }
}

template <bool Ticker>
std::int32_t dispatch(WexMessage* m) {
  TextClass* c = classOf(Ticker);
  // Ids without a slot in this class go to the base handler instead of being read past the filled
  // slots.
  if (!c || m->id < 0 || m->id >= c->slotCount) return wexComponent_defaultHandler(m);
  return wexFunctionFromWord<WexMessageHandler>(c->slots[m->id])(m);
}

std::int32_t noKeys(WexKeyRecord*) { return 0; }
std::int32_t noPointer(WexPointerRecord*) { return 0; }

template <bool Ticker>
std::int32_t classInit(std::int32_t, const char* const*) {
  auto* c = static_cast<TextClass*>(wexMem_alloc(sizeof(TextClass)));
  if (!c) return -1;
  c->slotCount = Ticker ? kTickerSlots : kTitleSlots;
  // Each slot starts with the same function, which switches on the id itself, so replacing one
  // slot leaves the other messages as they were.
  for (std::int32_t i = 0; i < c->slotCount; ++i) c->slots[i] = wexFunctionWord(Ticker ? tickerSlot : titleSlot);
  c->styleKind = 1;
  c->styleColor = 0xFF000000;
  (Ticker ? gTickerClass : gTitleClass) = c;
  return 0;
}

template <bool Ticker>
std::int32_t classFini() {
  TextClass*& c = Ticker ? gTickerClass : gTitleClass;
  if (c) wexMem_free(c);
  // With the pointer cleared, later calls get the bad-state error from classOf instead of the
  // freed record.
  c = nullptr;
  return 0;
}

WexHandle create(std::int32_t userData, bool ticker) {
  if (!classOf(ticker)) return kWexInvalidHandle;
  // Both classes get the larger ticker part; a title simply leaves offset and direction unused.
  WexHandle h = wexHandle_alloc(sizeof(WexComponentRecord) + sizeof(TickerPart));
  if (h == kWexInvalidHandle) return kWexInvalidHandle;
  {
    auto* record = static_cast<WexComponentRecord*>(wexHandle_lock(h));
    bool made = wexComponent_initDefault(h, record, ticker ? dispatch<true> : dispatch<false>, noKeys, noPointer,
                                         userData, ticker ? kWexTickerType : kWexTitleType);
    if (!made) {
      wexHandle_unlock(h);
      wexHandle_free(h);
      return kWexInvalidHandle;
    }
    auto* part = reinterpret_cast<TickerPart*>(record + 1);
    *part = {tagOf(ticker), kWexInvalidHandle, 0, ticker && wexIsRightToLeft(record->direction) ? 1 : 0};
    if (ticker) {
      record->insetTop = record->insetLeft = record->insetRight = record->insetBottom = 2;
    } else {
      record->truncateMode = 1;
      record->insetTop = record->insetLeft = record->insetRight = 1;
      // One more than the title's other insets, which makes room for the underline in the bottom
      // row.
      record->insetBottom = 2;
    }
    record->state = kWexDisabled;
    // Without a text the width is just the insets and the height that of one line: with a font
    // height of 16 a title starts at 2 by 19 and a ticker at 4 by 20. updateSizes replaces these
    // values when a text or font is set.
    std::int32_t fontHeight = wexFont_getHeight(record->font);
    record->minimumWidth = record->preferredWidth = record->insetLeft + record->insetRight;
    record->minimumHeight = record->preferredHeight = fontHeight + record->insetTop + record->insetBottom;
    wexHandle_unlock(h);
  }
  // Sent only after the unlock, when the record is complete, so a handler can use the component
  // through its handle.
  wexComponent_send(h, kWexMsgCreated, userData);
  return h;
}

void destroy(WexHandle h, bool ticker) {
  // Goes out first, while the text and the tags are still in place for the handler.
  wexComponent_send(h, kWexMsgDeleting);
  auto* record = static_cast<WexComponentRecord*>(wexHandle_lockTyped(h, 0, kWexTagComponent));
  if (!record) return;
  wexComponent_detachFromParent(h, record);
  auto* part = reinterpret_cast<TickerPart*>(record + 1);
  if (part->text != kWexInvalidHandle) wexString_delete(part->text);
  part->text = kWexInvalidHandle;
  // The part's and the record's tags are cleared before the block is freed, so that the memory no
  // longer passes for a live component.
  part->tag = 0;
  wexComponent_unlink(record);
  record->tag = 0;
  wexHandle_unlock(h);
  wexHandle_free(h);
}

std::int32_t setText(WexHandle h, const char16_t* chars, std::int32_t count, bool ticker) {
  // Copied before anything is changed, so a failure leaves the old text in place.
  WexHandle copy = wexString_create(chars, count);
  if (copy == kWexInvalidHandle) return -1;
  WexHandle old = textOf(h, ticker);
  wexHandle_writeHandle(h, kPart, tagOf(ticker), kPart + offsetof(TitlePart, text), copy);
  wexComponent_send(h, kWexMsgTextSet, copy);
  // Deleted only after the message, so the handlers run while the old string still exists.
  if (old != kWexInvalidHandle) wexString_delete(old);
  return 0;
}

void setStyle(std::int32_t property, std::int32_t kind, std::uint32_t color, bool ticker) {
  // The style belongs to the class, so it reaches each of its components at their next paint; no
  // repaint is requested here. The colour is stored for all three kinds but used only for kind 1.
  if (property != 1 || kind < 1 || kind > 3) return wexRaiseError(kWexErrorBadArgument);
  if (TextClass* c = classOf(ticker)) {
    c->styleKind = kind;
    c->styleColor = color;
  }
}

void setSlot(std::int32_t index, WexMessageHandler handler, bool ticker) {
  TextClass* c = classOf(ticker);
  if (!c) return;
  // A null handler is refused because dispatch calls the slot without a check. The highest index
  // is 31 for a title and 34 for a ticker.
  if (index < 0 || index >= c->slotCount || !handler) return wexRaiseError(kWexErrorBadArgument);
  c->slots[index] = wexFunctionWord(handler);
}

}  // namespace

void wexTitleTicker_install() {
  wexToolkit_installClass(0x400000, classInit<false>, classFini<false>);
  wexToolkit_installClass(0x100000, classInit<true>, classFini<true>);
}

WexHandle wexTitle_create(std::int32_t userData) { return create(userData, false); }
void wexTitle_delete(WexHandle h) { destroy(h, false); }
std::int32_t wexTitle_setText(WexHandle h, const char16_t* chars, std::int32_t count) {
  return setText(h, chars, count, false);
}
WexHandle wexTitle_getText(WexHandle h) { return textOf(h, false); }
void wexTitle_setStyle(std::int32_t property, std::int32_t kind, std::uint32_t color) {
  setStyle(property, kind, color, false);
}
void wexTitle_setSlot(std::int32_t index, WexMessageHandler handler) { setSlot(index, handler, false); }

WexHandle wexTicker_create(std::int32_t userData) { return create(userData, true); }
void wexTicker_delete(WexHandle h) { destroy(h, true); }
std::int32_t wexTicker_setText(WexHandle h, const char16_t* chars, std::int32_t count) {
  return setText(h, chars, count, true);
}
WexHandle wexTicker_getText(WexHandle h) { return textOf(h, true); }
void wexTicker_setStyle(std::int32_t property, std::int32_t kind, std::uint32_t color) {
  setStyle(property, kind, color, true);
}
void wexTicker_setSlot(std::int32_t index, WexMessageHandler handler) { setSlot(index, handler, true); }
// Each call is one scroll step; the caller sets the pace.
void wexTicker_update(WexHandle h) { wexComponent_send(h, kWexTickerMsgUpdate); }

void wexTicker_setOffset(WexHandle h, std::int32_t offset) {
  std::int32_t old = tickerField(h, offsetof(TickerPart, offset));
  wexHandle_writeInt(h, kPart, kWexTagTicker, kPart + offsetof(TickerPart, offset), offset);
  // Storing the same offset again sends nothing and so causes no repaint. The value is not limited
  // here; scrollStep brings it back into range.
  if (old != offset) wexComponent_send(h, kWexTickerMsgOffset, offset, old);
}
std::int32_t wexTicker_getOffset(WexHandle h) { return tickerField(h, offsetof(TickerPart, offset)); }

void wexTicker_setDirection(WexHandle h, std::int32_t direction) {
  if (direction != 0 && direction != 1) return wexRaiseError(kWexErrorBadArgument);
  std::int32_t old = tickerField(h, offsetof(TickerPart, direction));
  wexHandle_writeInt(h, kPart, kWexTagTicker, kPart + offsetof(TickerPart, direction), direction);
  if (old != direction) wexComponent_send(h, kWexTickerMsgDirection, direction, old);
}
std::int32_t wexTicker_getDirection(WexHandle h) { return tickerField(h, offsetof(TickerPart, direction)); }
