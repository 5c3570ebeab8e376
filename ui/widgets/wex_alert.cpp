// The alert (see wex_alert.h).
#include "ui/widgets/wex_alert.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "ui/engine/wex_event.h"
#include "ui/engine/wex_line_layout.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_rect.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_title_ticker.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/java_int.h"

namespace {

// Builds a screen-sized alert from a component record, a container part and the alert's own part
// behind them. Setters for text, images and children change the part or the child list, run layout
// and then send the alert a message, which dispatch hands to the class's handler for that id.
// Layout turns sizes and the scroll offset into stored positions, scroll shifts those positions,
// and paint draws at them. The handler table behind gClass is shared by the alerts, so the class
// must be initialised before one is created.
constexpr std::int32_t kTickerType = 4, kTitleType = 6, kGaugeType = 9;

struct AlertClass {
  std::uint32_t slots[kWexAlertSlots];
  std::uint32_t keyHandler;
  std::uint32_t pointerHandler;
};

VM_BSS AlertClass* gClass;

// Returns null as well as raising the error, so callers test the result before they use it.
AlertClass* cls() {
  if (!gClass) wexRaiseError(kWexErrorBadState);
  return gClass;
}

#define PART_FIELD(name) (kWexAlertPart + offsetof(WexAlertPart, name))

// Returns a copy, zero-filled when the handle does not lock as an alert. A change to the copy has
// to be written back, and the copy is out of date once something else writes the part.
WexAlertPart part(WexHandle h) {
  WexLock lock(h, kWexAlertPart, kWexTagAlert);
  return lock ? *lock.as<WexAlertPart>(kWexAlertPart) : WexAlertPart{};
}
std::int32_t readPart(WexHandle h, std::size_t field) {
  return wexHandle_readInt(h, kWexAlertPart, kWexTagAlert, field);
}
void writePart(WexHandle h, std::size_t field, std::int32_t value) {
  wexHandle_writeInt(h, kWexAlertPart, kWexTagAlert, field, value);
}

// Ticker, title and gauge have no field in the part. They are found as the first child of their
// type, which works because the setters keep at most one of each.
WexHandle childOfType(WexHandle h, std::int32_t type) {
  std::int32_t index = wexContainer_findChildByType(h, type);
  return index < 0 ? kWexInvalidHandle : wexContainer_getChild(h, index);
}

WexComponentRecord record(WexHandle h) {
  WexLock lock(h, 0, kWexTagComponent);
  return lock ? *lock.as<WexComponentRecord>() : WexComponentRecord{};
}

// An explicit direction wins. Direction 0 follows the language, where right to left is 1 and not 2
// as in the record.
bool rightToLeft(const WexComponentRecord& r) {
  return r.direction == 2 || (r.direction == 0 && wexGetLanguageDirection() == 1);
}

std::int32_t maxViewY(const WexAlertPart& p) { return std::max(0, p.clientHeight - p.viewportHeight); }

// Changes the offset and shifts the stored positions by the same amount the other way, so no new
// layout is needed. With viewY 48, a limit of 50 and a delta of 12, next is 50, shift is -2 and
// the body moves up by 2.
void scroll(WexHandle h, std::int32_t delta) {
  if (wexComponent_getWidth(h) == 0 || wexComponent_getHeight(h) == 0) return;
  WexAlertPart p = part(h);
  // Added in 64 bits, so an extreme delta stops at a limit instead of overflowing.
  std::int64_t wanted = static_cast<std::int64_t>(p.viewY) + delta;
  auto next = static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 0, maxViewY(p)));
  if (next == p.viewY) return;
  std::int32_t shift = p.viewY - next;
  writePart(h, PART_FIELD(viewY), next);
  writePart(h, PART_FIELD(imageY), p.imageY + shift);
  writePart(h, PART_FIELD(textY), p.textY + shift);
  // The gauge is a child with its own location and must be moved along. Ticker and title are not
  // touched, which keeps them at the top.
  WexHandle gauge = childOfType(h, kGaugeType);
  if (gauge != kWexInvalidHandle)
    wexComponent_setLocation(gauge, wexComponent_getX(gauge), wexComponent_getY(gauge) + shift);
  wexComponent_requestRepaint(h);
}

// Places a header child at y across the content width; its height.
std::int32_t placeHeader(WexHandle child, const WexRect& content, std::int32_t y) {
  if (child == kWexInvalidHandle) return 0;
  std::int32_t height = wexComponent_getPreferredHeightForWidth(child, content.width);
  wexComponent_setSize(child, content.width, height);
  wexComponent_setLocation(child, content.x, y);
  return height;
}

// Stacks the headers, image, message and gauge and stores the sizes that scroll and paint use.
// With a content height of 300, a ticker of 20 and a title of 30, the viewport is 250. An image of
// 100, text of 120 and a gauge of 40 give a client height of 260, so the view can scroll by 10.
void layout(WexHandle h) {
  WexComponentRecord r = record(h);
  if (r.width == 0 || r.height == 0) return;
  WexRect content{};
  wexComponent_contentRect(&r, &content);
  WexAlertPart p = part(h);
  p.clientWidth = p.viewportWidth = std::max(0, content.width);
  p.viewportHeight = content.height;
  p.clientHeight = 0;
  std::int32_t y = content.y;
  for (std::int32_t type : {kTickerType, kTitleType}) {
    std::int32_t height = placeHeader(childOfType(h, type), content, y);
    y += height;
    p.viewportHeight -= height;
  }
  // From here on positions include the scroll offset; the headers above were placed without it.
  y -= p.viewY;
  if (p.image != kWexInvalidHandle) {
    bool surface = p.imageKind == 0;
    std::int32_t w = surface ? wexSurface_getWidth(p.image) : wexImage_getWidth(p.image);
    std::int32_t ih = surface ? wexSurface_getHeight(p.image) : wexImage_getHeight(p.image);
    p.imageX = content.x + (content.width - w) / 2;
    p.imageY = y;
    y += ih;
    p.clientHeight += ih;
  }
  p.textX = content.x;
  p.textY = y;
  std::int32_t width = content.width;
  // The wrap width goes in first, because the line count below depends on it.
  wexLineLayout_setWidths(p.textLayout, &width, 1);
  p.textHeight = p.message == kWexInvalidHandle
                     ? 0
                     : wexFont_getHeight(r.font) * wexLineLayout_availableLines(p.textLayout, 0x7FFF);
  y += p.textHeight;
  p.clientHeight += p.textHeight;
  {
    // Stored before the gauge is placed, because the scroll call at the end reads the part through
    // the handle. The whole copy is written, so it replaces whatever the fields held in between.
    WexLock lock(h, kWexAlertPart, kWexTagAlert);
    if (lock) *lock.as<WexAlertPart>(kWexAlertPart) = p;
  }
  WexHandle gauge = childOfType(h, kGaugeType);
  if (gauge != kWexInvalidHandle) {
    std::int32_t gw = std::min(wexComponent_getPreferredWidth(gauge), content.width);
    std::int32_t gh = wexComponent_getPreferredHeightForWidth(gauge, std::max(0, gw));
    wexComponent_setSize(gauge, std::max(0, gw), gh);
    wexComponent_setLocation(gauge, rightToLeft(r) ? content.x + content.width - gw : content.x, y);
    // The part was stored without the gauge, and the scroll limit has to include its height.
    writePart(h, PART_FIELD(clientHeight), p.clientHeight + gh);
  }
  // A move by 0 pulls viewY back within the new limit when the body has become shorter.
  scroll(h, 0);
}

// Draws the background, image and message, then the children, so that ticker and title lie over
// body rows scrolled up behind them. The scroll state is reported last.
void paint(WexHandle h, std::int32_t graphics) {
  WexComponentRecord r = record(h);
  wexGfx_setColor(graphics, r.background);
  WexRect bounds{r.x, r.y, r.width, r.height};
  wexGfx_fillRect(graphics, &bounds);
  WexRect content{};
  wexComponent_contentRect(&r, &content);
  WexRect clip{};
  wexGfx_getClip(graphics, &clip);
  wexGfx_clipToRect(graphics, &content);
  WexAlertPart p = part(h);
  if (p.image != kWexInvalidHandle) {
    if (p.imageKind == 0) wexGfx_drawImageAlpha(graphics, p.image, p.imageX, p.imageY);
    else wexGfx_drawImage(graphics, p.image, p.imageX, p.imageY);
  }
  if (p.message != kWexInvalidHandle && (r.foreground >> 24)) {
    wexGfx_setColor(graphics, r.foreground);
    wexGfx_setFont(graphics, r.font);
    std::int32_t lineHeight = wexFont_getHeight(r.font);
    // Asks for the lines that fit plus one that may be cut at the edge: a height of 100 with lines
    // of 16 gives 6 + 1 = 7. A font height of 0 would divide by zero, so it asks for 1 instead.
    if (wexLineLayout_availableLines(p.textLayout, lineHeight > 0 ? content.height / lineHeight + 1 : 1) > 0) {
      WexRect area{p.textX, p.textY, content.width, p.textHeight};
      WexLineLayoutStyle style{1, r.direction == 1 ? 1 : r.direction == 2 ? 2 : -1, 0, 0, 0, 0};
      wexLineLayout_drawAll(p.textLayout, graphics, &area, &style);
    }
  }
  wexGfx_setClip(graphics, &clip);
  wexContainer_paintChildren(h, graphics);
  // Painting the children may leave another clip behind, so the caller's is set again.
  wexGfx_setClip(graphics, &clip);
  wexSoftKey_setFocusState(0);
  // Bit 0 says there is more above, bit 1 more below. With a limit of 50, viewY 0 gives 2, 20
  // gives 3 and 50 gives 1; a body that fits gives 0.
  std::int32_t bits = (p.viewY > 0 ? 1 : 0) | (p.viewY < maxViewY(p) ? 2 : 0);
  wexSoftKey_setScrollState(bits);
  std::int32_t view[4] = {p.viewX, p.viewY, p.viewportWidth, p.viewportHeight};
  wexSoftKey_setScrollBar(view, std::max(p.viewportWidth, p.clientWidth), std::max(p.viewportHeight, p.clientHeight));
}

// Body positions and child locations are in the same coordinates as the alert's own location, not
// relative to it, so they have to move with it. viewY stays, being a distance within the body.
void moveBy(WexHandle h, std::int32_t dx, std::int32_t dy) {
  if (dx == 0 && dy == 0) return;
  WexAlertPart p = part(h);
  writePart(h, PART_FIELD(imageX), quor::javaIntAdd(p.imageX, dx));
  writePart(h, PART_FIELD(imageY), quor::javaIntAdd(p.imageY, dy));
  writePart(h, PART_FIELD(textX), quor::javaIntAdd(p.textX, dx));
  writePart(h, PART_FIELD(textY), quor::javaIntAdd(p.textY, dy));
  std::int32_t count = wexContainer_getChildCount(h);
  for (std::int32_t i = 0; i < count; ++i) {
    WexHandle child = wexContainer_getChild(h, i);
    wexComponent_setLocation(child, quor::javaIntAdd(wexComponent_getX(child), dx),
                             quor::javaIntAdd(wexComponent_getY(child), dy));
  }
}

// Replaces whatever size was asked for with the screen's, and reports the same as minimum and
// preferred size.
void keepScreenSize(WexHandle h) {
  std::int32_t w = wexScreen_getWidth(), hh = wexScreen_getHeight();
  wexComponent_setSize(h, w, hh);
  wexComponent_setMinimumSize(h, w, hh);
  wexComponent_setPreferredSize(h, w, hh);
}

// Fills each slot of the table at class start. It looks at the id itself, so replacing one slot
// leaves the handling of the other messages as it is.
std::int32_t slot(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgLocation:
      // Locations are Java ints: the move between two of them wraps as Java's does.
      moveBy(h, quor::javaIntSub(m->p1, m->p3), quor::javaIntSub(m->p2, m->p4));
      return wexContainer_defaultHandler(m);
    case kWexMsgSize:
      keepScreenSize(h);
      layout(h);
      return wexContainer_defaultHandler(m);
    case kWexMsgPaint:
      paint(h, m->p1);
      return 0;
    case kWexMsgRelayout:
      layout(h);
      wexContainer_defaultHandler(m);
      return 1;
    case kWexMsgDirection:
      layout(h);
      return wexContainer_defaultHandler(m);
    // Answered here without the container's handler. For the type message, 0 also tells
    // wexAlert_setType that the new type is accepted.
    case kWexAlertMsgCreated:
    case kWexAlertMsgDeleting:
    case kWexAlertMsgType:
    case kWexAlertMsgTitle:
      return 0;
    case kWexAlertMsgMessage:
      wexComponent_requestRepaint(h);
      return 0;
    case kWexAlertMsgViewportWidth: return readPart(h, PART_FIELD(viewportWidth));
    case kWexAlertMsgViewportHeight: return readPart(h, PART_FIELD(viewportHeight));
    case kWexAlertMsgClientWidth: return readPart(h, PART_FIELD(clientWidth));
    case kWexAlertMsgClientHeight: return readPart(h, PART_FIELD(clientHeight));
    case kWexAlertMsgViewX: return readPart(h, PART_FIELD(viewX));
    case kWexAlertMsgViewY: return readPart(h, PART_FIELD(viewY));
    default:
      return wexContainer_defaultHandler(m);
  }
}

std::int32_t dispatch(WexMessage* m) {
  // Done before the slot is looked up, so the text layout has the new font and the positions are
  // fresh even when the font slot has been replaced.
  if (m->id == kWexMsgFont) {
    wexLineLayout_setFont(readPart(m->handle, PART_FIELD(textLayout)), m->p1);
    layout(m->handle);
  }
  AlertClass* c = cls();
  if (!c || m->id < 0 || m->id >= kWexAlertSlots) return wexContainer_defaultHandler(m);
  return wexFunctionFromWord<WexMessageHandler>(c->slots[m->id])(m);
}

// Key code 17 scrolls towards the top and 19 towards the end. The result is 0 even when the alert
// has scrolled.
std::int32_t classKeyHandler(WexKeyRecord* key) {
  if (key->kind == 2 || key->kind == 3) {
    if (key->keyCode == 17) scroll(key->handle, -kWexAlertScrollStep);
    else if (key->keyCode == 19) scroll(key->handle, kWexAlertScrollStep);
  }
  return 0;
}

std::int32_t keyEntry(WexKeyRecord* key) {
  AlertClass* c = cls();
  return c ? wexFunctionFromWord<WexKeyHandler>(c->keyHandler)(key) : 0;
}
std::int32_t pointerEntry(WexPointerRecord* pointer) {
  AlertClass* c = cls();
  return c ? wexFunctionFromWord<WexPointerHandler>(c->pointerHandler)(pointer) : 0;
}

// Children's events end here: a repaint request becomes the alert's, the rest is
// answered at once.
std::int32_t childHook(WexResponseCallback callback, WexEventRecord* event) {
  if (event->id == kWexEventRepaint) {
    WexHandle alert = wexComponent_getParent(event->handle);
    if (alert != kWexInvalidHandle) wexComponent_requestRepaint(alert);
  }
  // The response lives on the stack, so the callback must take what it needs before it returns.
  std::int32_t response[7] = {event->id, event->handle, wexComponent_getType(event->handle),
                              event->p1, event->p2, event->p3, event->p4};
  callback(response);
  return 1;
}

// gClass is set after the table is filled, so cls() cannot return a half-filled one. A failed
// allocation returns -1 and leaves gClass alone.
std::int32_t classInit(std::int32_t, const char* const*) {
  auto* c = static_cast<AlertClass*>(wexMem_alloc(sizeof(AlertClass)));
  if (!c) return -1;
  for (std::uint32_t& s : c->slots) s = wexFunctionWord(slot);
  c->keyHandler = wexFunctionWord(classKeyHandler);
  c->pointerHandler = wexFunctionWord(wexContainer_pointerHandler);
  gClass = c;
  return 0;
}

std::int32_t classFini() {
  if (gClass) wexMem_free(gClass);
  gClass = nullptr;
  return 0;
}

// Null with count 0 passes and stands for no text; null with another count, or a negative count,
// raises an error.
void checkText(const char16_t* chars, std::int32_t count) {
  if ((!chars && count != 0) || count < 0) wexRaiseError(kWexErrorBadArgument);
}

// The container removes by index, so the child is looked up first. The search ends at the removal,
// and a handle that is not a child changes nothing.
void removeChild(WexHandle h, WexHandle child) {
  std::int32_t count = wexContainer_getChildCount(h);
  for (std::int32_t i = 0; i < count; ++i)
    if (wexContainer_getChild(h, i) == child) return wexContainer_removeChild(h, i);
}

void removeTitle(WexHandle h) {
  WexHandle title = childOfType(h, kTitleType);
  if (title == kWexInvalidHandle) return;
  removeChild(h, title);
  wexTitle_delete(title);
}

// Ticker and gauge: attached, not owned.
void attach(WexHandle h, WexHandle child, std::int32_t type, std::int32_t message) {
  if (child != kWexInvalidHandle && wexComponent_getType(child) != type) return wexRaiseError(kWexErrorBadArgument);
  WexHandle old = childOfType(h, type);
  // Covers the same child set again and also none where there was none.
  if (old == child) return;
  if (old != kWexInvalidHandle) {
    wexComponent_setEventHook(old, nullptr);
    removeChild(h, old);
  }
  if (child != kWexInvalidHandle) {
    std::int32_t index = type == kTickerType ? 0 : wexContainer_getChildCount(h);
    if (wexContainer_addChild(h, index, child) != 0) return;
    wexComponent_setEventHook(child, childHook);
  }
  layout(h);
  wexComponent_send(h, message, child, old);
}

// Both kinds share one image field, and imageKind says which is held. Replacing a surface by an
// off-screen image sends the image message with none and the old surface, then the off-screen
// message with the new image and none as the old one. No image is freed here.
void setImageOfKind(WexHandle h, std::int32_t image, std::int32_t kind) {
  WexAlertPart p = part(h);
  if (p.imageKind == kind && p.image == image) return;
  std::int32_t old = p.image;
  if (p.imageKind != kind) {
    // The other kind is dropped first.
    writePart(h, PART_FIELD(image), kWexInvalidHandle);
    wexComponent_send(h, kind == 0 ? kWexAlertMsgOffscreen : kWexAlertMsgImage, kWexInvalidHandle, p.image);
    old = kWexInvalidHandle;
  }
  writePart(h, PART_FIELD(imageKind), kind);
  writePart(h, PART_FIELD(image), image);
  layout(h);
  wexComponent_send(h, kind == 0 ? kWexAlertMsgImage : kWexAlertMsgOffscreen, image, old);
}

}  // namespace

void wexAlert_install() { wexToolkit_installClassRow(0x10, 0, classInit, classFini); }

// A failure at a later step releases what the earlier steps made, then returns the invalid handle.
WexHandle wexAlert_create(std::int32_t version) {
  if (!cls()) return kWexInvalidHandle;
  WexHandle layoutHandle = wexLineLayout_create();
  if (layoutHandle == kWexInvalidHandle) return kWexInvalidHandle;
  WexHandle h = wexHandle_alloc(static_cast<std::int32_t>(kWexAlertPart + sizeof(WexAlertPart)));
  if (h == kWexInvalidHandle) {
    wexLineLayout_destroy(layoutHandle);
    return kWexInvalidHandle;
  }
  auto* r = static_cast<WexComponentRecord*>(wexHandle_lock(h));
  if (!wexContainer_init(h, r, dispatch, keyEntry, pointerEntry, version, kWexAlertType)) {
    wexHandle_unlock(h);
    wexHandle_free(h);
    wexLineLayout_destroy(layoutHandle);
    return kWexInvalidHandle;
  }
  auto* p = reinterpret_cast<WexAlertPart*>(reinterpret_cast<std::uint8_t*>(r) + kWexAlertPart);
  *p = {};
  p->tag = kWexTagAlert;
  // Zero does not stand for none in these fields, so they are set after the part is cleared.
  p->image = kWexInvalidHandle;
  p->message = kWexInvalidHandle;
  p->textLayout = layoutHandle;
  std::int32_t font = r->font;
  wexLineLayout_setFont(layoutHandle, font);
  std::int32_t zero = 0;
  wexLineLayout_setWidths(layoutHandle, &zero, 1);
  r->focusPolicy = kWexFocusSmooth;
  r->insetTop = r->insetLeft = r->insetRight = r->insetBottom = 0;
  r->minimumWidth = r->preferredWidth = wexScreen_getWidth();
  r->minimumHeight = r->preferredHeight = wexScreen_getHeight();
  wexComponent_send(h, kWexAlertMsgCreated, version);
  wexLineLayout_setFont(layoutHandle, font);
  wexHandle_unlock(h);
  return h;
}

// The deleting message goes first, while the text layout, title and children still exist for its
// handler.
void wexAlert_destroy(WexHandle h) {
  wexComponent_send(h, kWexAlertMsgDeleting);
  WexAlertPart p = part(h);
  wexLineLayout_destroy(p.textLayout);
  removeTitle(h);
  // The ticker and gauge live on without the alert's hook.
  for (std::int32_t type : {kTickerType, kGaugeType}) {
    WexHandle child = childOfType(h, type);
    if (child != kWexInvalidHandle) wexComponent_setEventHook(child, nullptr);
  }
  {
    WexLock lock(h, kWexAlertPart, kWexTagAlert);
    if (!lock) return;
    auto* r = lock.as<WexComponentRecord>();
    wexContainer_delete(h, r);
    if (p.message != kWexInvalidHandle) wexString_delete(p.message);
    // Locks ask for these tags, so clearing them marks the memory as no longer an alert before it
    // is freed.
    lock.as<WexAlertPart>(kWexAlertPart)->tag = 0;
    wexContainer_fini(r);
    r->tag = 0;
  }
  wexHandle_free(h);
}

// The new type is stored before the message so that the handler can read it. If a change from 1 to
// 3 gets a nonzero answer, 1 is put back and the result is -1.
std::int32_t wexAlert_setType(WexHandle h, std::int32_t type) {
  std::int32_t old = readPart(h, PART_FIELD(alertType));
  if (type == old) return 0;
  if (type < 0 || type > 5) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  writePart(h, PART_FIELD(alertType), type);
  if (wexComponent_send(h, kWexAlertMsgType, type, old) != 0) {
    writePart(h, PART_FIELD(alertType), old);
    return -1;
  }
  return 0;
}

std::int32_t wexAlert_getType(WexHandle h) { return readPart(h, PART_FIELD(alertType)); }

// Null text removes the title component, while text that is not null but has count 0 keeps or
// makes one. When a step fails, a title made in this call is deleted and an older one stays.
std::int32_t wexAlert_setTitle(WexHandle h, const char16_t* chars, std::int32_t count) {
  checkText(chars, count);
  if (!chars) {
    removeTitle(h);
    layout(h);
    wexComponent_send(h, kWexAlertMsgTitle, kWexInvalidHandle);
    return 0;
  }
  WexHandle title = childOfType(h, kTitleType);
  bool made = false;
  if (title == kWexInvalidHandle) {
    title = wexTitle_create(wexComponent_getUserData(h));
    if (title == kWexInvalidHandle) return -1;
    made = true;
  }
  if (wexTitle_setText(title, chars, count) != 0) {
    if (made) wexTitle_delete(title);
    return -1;
  }
  if (made) {
    std::int32_t index = childOfType(h, kTickerType) == kWexInvalidHandle ? 0 : 1;
    if (wexContainer_addChild(h, index, title) != 0) {
      wexTitle_delete(title);
      return -1;
    }
    wexComponent_setEventHook(title, childHook);
  }
  layout(h);
  wexComponent_send(h, kWexAlertMsgTitle, wexTitle_getText(title));
  return 0;
}

WexHandle wexAlert_getTitle(WexHandle h) { return childOfType(h, kTitleType); }

std::int32_t wexAlert_setMessage(WexHandle h, const char16_t* chars, std::int32_t count) {
  checkText(chars, count);
  WexHandle copy = kWexInvalidHandle;
  if (chars) {
    copy = wexString_create(chars, count);
    if (copy == kWexInvalidHandle) return -1;
  }
  WexAlertPart p = part(h);
  writePart(h, PART_FIELD(message), copy);
  // The layout moves to the new string before the old one is deleted, so it is not left with a
  // deleted handle.
  wexLineLayout_setText(p.textLayout, copy);
  if (p.message != kWexInvalidHandle) wexString_delete(p.message);
  layout(h);
  wexComponent_send(h, kWexAlertMsgMessage, copy);
  return 0;
}

// The string stays the alert's; the next wexAlert_setMessage deletes it.
WexHandle wexAlert_getMessage(WexHandle h) { return readPart(h, PART_FIELD(message)); }

void wexAlert_setTicker(WexHandle h, WexHandle ticker) { attach(h, ticker, kTickerType, kWexAlertMsgTicker); }
void wexAlert_setGauge(WexHandle h, WexHandle gauge) { attach(h, gauge, kGaugeType, kWexAlertMsgGauge); }

void wexAlert_setImage(WexHandle h, std::int32_t image) { setImageOfKind(h, image, 0); }
void wexAlert_setOffScreen(WexHandle h, std::int32_t image) { setImageOfKind(h, image, 1); }

std::int32_t wexAlert_getImage(WexHandle h) {
  WexAlertPart p = part(h);
  return p.imageKind == 0 ? p.image : kWexInvalidHandle;
}
std::int32_t wexAlert_getOffScreen(WexHandle h) {
  WexAlertPart p = part(h);
  return p.imageKind == 1 ? p.image : kWexInvalidHandle;
}

void wexAlert_scrollBy(WexHandle h, std::int32_t delta) { scroll(h, delta); }

WexAlertPart wexAlert_part(WexHandle h) { return part(h); }

// Acts on the whole class, including alerts that already exist. The new handler runs instead of
// slot, so it must do that work itself or pass the message on.
void wexAlert_setSlot(std::int32_t index, WexMessageHandler handler) {
  if (index < 0 || index >= kWexAlertSlots || !handler) return wexRaiseError(kWexErrorBadArgument);
  if (AlertClass* c = cls()) c->slots[index] = wexFunctionWord(handler);
}

void wexAlert_setKeyHandler(WexKeyHandler handler) {
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  if (AlertClass* c = cls()) c->keyHandler = wexFunctionWord(handler);
}

void wexAlert_setPointerHandler(WexPointerHandler handler) {
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  if (AlertClass* c = cls()) c->pointerHandler = wexFunctionWord(handler);
}
