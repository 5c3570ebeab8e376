// The gauge (see wex_gauge.h).
#include "ui/widgets/wex_gauge.h"

#include <algorithm>
#include <cstddef>

#include "ui/engine/wex_event.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_component_state.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Draws a bar showing how far a value has come towards its maximum, and handles the keys and
// messages that change it. Value, maximum, mode and run kind live in each gauge's own part, while
// handlers and colours sit in one class record shared by all gauges, so wexGauge_classInit must
// succeed before a gauge can be created. The entry functions given to each component look up the
// handler in that record at call time. Setters write the part and then send a message; the default
// message handler answers with a repaint, a new preferred size or a step of the value.
constexpr std::int32_t kInset = 2;
constexpr std::int32_t kBarHeight = 12;
constexpr std::int32_t kIndefiniteMax = 10;
// Second index into the style table. wexGauge_setStyle takes the same parts numbered from 1 and
// subtracts one, so the order here is part of its interface.
enum Pair { kOuter = 0, kInner = 1, kBar = 2, kBackground = 3 };

struct ColorPair {
  // 1 takes the colour stored beside it, 2 the component's foreground, 3 its background. Frames
  // may also use 4 for the resolved bar colour and 5 for the resolved background colour.
  std::int32_t mode;
  std::uint32_t color;
};

// One record for all gauges: message slots, key and pointer slots, colours per state.
struct GaugeClass {
  // Functions are kept as 32-bit words, so each store goes through wexFunctionWord and each call
  // through wexFunctionFromWord.
  std::uint32_t handlers[kWexGaugeSlots];
  std::uint32_t keyHandler;
  std::uint32_t activeKeyHandler;
  std::uint32_t pointerHandler;
  ColorPair style[4][4];
};

VM_BSS GaugeClass* gClass;

// Raises the bad state error and still returns null when the class is not initialised, which is
// why callers test the result before using it.
GaugeClass* cls() {
  if (!gClass) wexRaiseError(kWexErrorBadState);
  return gClass;
}

#define GAUGE_FIELD(name) (kWexGaugePart + offsetof(WexGaugePart, name))
#define RECORD_FIELD(name) offsetof(WexComponentRecord, name)

std::int32_t readPart(WexHandle g, std::size_t field) {
  return wexHandle_readInt(g, kWexGaugePart, kWexTagGauge, field);
}
void writePart(WexHandle g, std::size_t field, std::int32_t value) {
  wexHandle_writeInt(g, kWexGaugePart, kWexTagGauge, field, value);
}

// Ids outside the slot table go to the component default, so the index below stays within the
// array. Slots are never empty: resetClass fills them all and wexGauge_setHandler refuses null.
std::int32_t dispatch(WexMessage* message) {
  GaugeClass* c = cls();
  if (!c || message->id < 0 || message->id >= kWexGaugeSlots) return wexComponent_defaultHandler(message);
  return wexFunctionFromWord<WexMessageHandler>(c->handlers[message->id])(message);
}

std::int32_t keyEntry(WexKeyRecord* key) {
  GaugeClass* c = cls();
  return c ? wexFunctionFromWord<WexKeyHandler>(c->keyHandler)(key) : 0;
}
std::int32_t activeKeyEntry(WexKeyRecord* key) {
  GaugeClass* c = cls();
  return c ? wexFunctionFromWord<WexKeyHandler>(c->activeKeyHandler)(key) : 0;
}
std::int32_t pointerEntry(WexPointerRecord* pointer) {
  GaugeClass* c = cls();
  return c ? wexFunctionFromWord<WexPointerHandler>(c->pointerHandler)(pointer) : 0;
}

// The maximum doubles as the wished bar width in pixels, at least 70 but no wider than the screen.
// With a maximum of 100, a wider screen and insets of 2, the result is 104 by 16.
void updatePreferredSize(WexHandle g) {
  std::int32_t left = wexComponent_getInsetLeft(g), right = wexComponent_getInsetRight(g);
  std::int32_t width = std::min(std::max(readPart(g, GAUGE_FIELD(maxValue)), 70), wexScreen_getWidth()) + left + right;
  if (width < 1) width = 0;
  wexComponent_setPreferredSize(g, width, wexComponent_getInsetTop(g) + wexComponent_getInsetBottom(g) + kBarHeight);
}

// Resolves a frame colour. The bar and background colours arrive already resolved, so a frame in
// mode 4 or 5 follows whatever those parts currently use.
std::uint32_t pick(const ColorPair& p, std::uint32_t fg, std::uint32_t bg, std::uint32_t bar, std::uint32_t back) {
  switch (p.mode) {
    case 2: return fg;
    case 3: return bg;
    case 4: return bar;
    case 5: return back;
    default: return p.color;
  }
}

// A colour whose top byte is zero means "do not paint this part"; any other top byte counts as
// drawn.
bool drawn(std::uint32_t color) { return (color >> 24) != 0; }

void paint(WexHandle g, std::int32_t graphics) {
  WexComponentRecord r{};
  if (!wexComponent_copyRecord(g, &r)) return;
  if (!r.visible || r.width < 1 || r.height < 1) return;
  // The clamp keeps an unexpected state number inside the four style rows.
  const ColorPair* group = cls()->style[std::clamp(r.state, 0, 3)];
  std::uint32_t bar = group[kBar].mode == 1 ? group[kBar].color : group[kBar].mode == 3 ? r.background : r.foreground;
  std::uint32_t back = group[kBackground].mode == 1   ? group[kBackground].color
                       : group[kBackground].mode == 2 ? r.foreground
                                                      : r.background;
  std::uint32_t outer = pick(group[kOuter], r.foreground, r.background, bar, back);
  std::uint32_t inner = pick(group[kInner], r.foreground, r.background, bar, back);
  wexGfx_setStrokeStyle(graphics, 0);
  if (drawn(outer)) {
    wexGfx_setColor(graphics, outer);
    WexRect frame{r.x, r.y, r.width - 1, r.height - 1};
    wexGfx_drawRect(graphics, &frame);
  }
  // The inner frame lies one pixel inside the outer one on every side and its size is reduced by
  // 3, so a side of 2 or less would make it negative.
  if (r.width <= 2 || r.height <= 2) return;
  if (drawn(inner)) {
    wexGfx_setColor(graphics, inner);
    WexRect frame{r.x + 1, r.y + 1, r.width - 3, r.height - 3};
    wexGfx_drawRect(graphics, &frame);
  }
  WexRect content{};
  wexComponent_contentRect(&r, &content);
  if (drawn(back)) {
    wexGfx_setColor(graphics, back);
    wexGfx_fillRect(graphics, &content);
  }
  if (content.width <= 0 || content.height <= 0 || !drawn(bar)) return;
  std::int32_t w = wexGauge_barWidth(readPart(g, GAUGE_FIELD(value)), readPart(g, GAUGE_FIELD(maxValue)), content.width);
  if (w <= 0) return;
  WexRect clip{};
  // The caller's clip is saved here and put back after the fill, so that narrowing it to the
  // content does not affect later drawing.
  wexGfx_getClip(graphics, &clip);
  wexGfx_clipToRect(graphics, &content);
  wexGfx_setColor(graphics, bar);
  bool rightToLeft = wexIsRightToLeft(r.direction);
  // In right-to-left layout the bar grows from the right edge: with content at x 10, width 66 and
  // a bar of 33, the fill starts at 43.
  WexRect fill{rightToLeft ? content.x + content.width - w : content.x, content.y, w, content.height};
  wexGfx_fillRect(graphics, &fill);
  wexGfx_setClip(graphics, &clip);
}

// Wraps at both ends, unlike the key handler: with a maximum of 10, stepping up from 10 gives 0
// and stepping down from 0 gives 10. Going through wexGauge_setValue sends the value message that
// leads to the repaint.
void step(WexHandle g, std::int32_t direction) {
  std::int32_t value = readPart(g, GAUGE_FIELD(value)), max = readPart(g, GAUGE_FIELD(maxValue));
  std::int32_t next = direction > 0 ? (value >= max ? 0 : value + 1) : (value <= 0 ? max : value - 1);
  wexGauge_setValue(g, next);
}

std::int32_t messageHandler(WexMessage* m) {
  WexHandle g = m->handle;
  switch (m->id) {
    case kWexMsgSize:
      updatePreferredSize(g);
      return 0;
    case kWexMsgPaint:
      paint(g, m->p1);
      return 0;
    case kWexMsgCreated:
    case kWexMsgDeleting:
    case kWexGaugeMsgIdle:
      return 0;
    case kWexGaugeMsgMode:
      // Entering mode 1 replaces the range with 0 to 10 and caps the value, so 40 of 100 becomes
      // 10 of 10. Both fields are written directly, without value or maximum messages.
      if (m->p1 == 1) {
        writePart(g, GAUGE_FIELD(maxValue), kIndefiniteMax);
        writePart(g, GAUGE_FIELD(value), std::min(readPart(g, GAUGE_FIELD(value)), kIndefiniteMax));
      }
      return 0;
    case kWexGaugeMsgValue:
      wexComponent_requestRepaint(g);
      return 0;
    case kWexGaugeMsgMaxValue:
      updatePreferredSize(g);
      wexComponent_requestRepaint(g);
      return 0;
    case kWexGaugeMsgIncrement:
      step(g, 1);
      return 0;
    case kWexGaugeMsgDecrement:
      step(g, -1);
      return 0;
    default:
      return wexComponent_defaultHandler(m);
  }
}

// Code 18 raises and 16 lowers the value, swapped when the language direction is 1. All other keys
// and kinds take the default path.
std::int32_t activeKeyHandler(WexKeyRecord* key) {
  if ((key->kind != 2 && key->kind != 3) || (key->keyCode != 16 && key->keyCode != 18))
    return wexDefaultActiveKeyHandler(key);
  bool raise = key->keyCode == 18;
  if (wexGetLanguageDirection() == 1) raise = !raise;
  WexHandle g = key->handle;
  std::int32_t value = readPart(g, GAUGE_FIELD(value)), max = readPart(g, GAUGE_FIELD(maxValue));
  std::int32_t next = raise ? value + 1 : value - 1;
  // No wrapping here: at either end the key changes nothing and sends no event, yet it still
  // counts as handled. Only this path notifies the application; setting the value from code does
  // not.
  if (next >= 0 && next <= max) {
    wexGauge_setValue(g, next);
    wexComponent_notify(g, kWexEventClassFirst, next, value);
  }
  return 1;
}

std::int32_t answerNothing(WexPointerRecord*) { return 0; }

void resetClass(GaugeClass* c) {
  *c = {};
  for (std::uint32_t& h : c->handlers) h = wexFunctionWord(messageHandler);
  c->keyHandler = wexFunctionWord(wexDefaultKeyHandler);
  c->activeKeyHandler = wexFunctionWord(activeKeyHandler);
  c->pointerHandler = wexFunctionWord(answerNothing);
  for (std::int32_t state = 0; state < 4; ++state) {
    // States 0 and 1 get a colour with a zero top byte, so the outer frame shows only in states 2
    // and 3.
    c->style[state][kOuter] = {1, state >= 2 ? 0xFF000000u : 0u};
    c->style[state][kInner] = {1, 0xFF000000u};
    c->style[state][kBar] = {2, 0};
    c->style[state][kBackground] = {3, 0};
  }
}

// Shared by the sending and the silent setter. A negative value is an error, but one above the
// maximum is quietly lowered: 120 with a maximum of 100 stores 100. The comparison uses the
// lowered value, so repeating such a call sends no second message.
void checkedStoreValue(WexHandle g, std::int32_t value, bool notify) {
  if (value < 0) return wexRaiseError(kWexErrorBadArgument);
  std::int32_t old = readPart(g, GAUGE_FIELD(value));
  value = std::min(value, readPart(g, GAUGE_FIELD(maxValue)));
  writePart(g, GAUGE_FIELD(value), value);
  if (notify && value != old) wexComponent_send(g, kWexGaugeMsgValue, value, old);
}

// Works only in mode 1. The new run kind is stored before the message goes out, so a handler reads
// the current kind from the gauge and gets the previous one as the second parameter.
void run(WexHandle g, std::int32_t kind, std::int32_t message) {
  if (readPart(g, GAUGE_FIELD(mode)) != 1) return wexRaiseError(kWexErrorBadState);
  std::int32_t old = readPart(g, GAUGE_FIELD(runKind));
  writePart(g, GAUGE_FIELD(runKind), kind);
  wexComponent_send(g, message, kind, old);
}

}  // namespace

std::int32_t wexGauge_classInit(std::int32_t, const char* const*) {
  auto* c = static_cast<GaugeClass*>(wexMem_alloc(sizeof(GaugeClass)));
  if (!c) return -1;
  // The record is filled completely before gClass points to it; if allocation fails, gClass is
  // left as it was.
  resetClass(c);
  gClass = c;
  return 0;
}

std::int32_t wexGauge_classFini() {
  if (gClass) wexMem_free(gClass);
  gClass = nullptr;
  return 0;
}

void wexGauge_install() { wexToolkit_installClass(kWexGaugeClassBit, wexGauge_classInit, wexGauge_classFini); }

WexHandle wexGauge_create(std::int32_t version) {
  if (!cls()) return kWexInvalidHandle;
  // One block holds the component record with the gauge part directly behind it, which is why the
  // part is reached as record + 1.
  WexHandle g = wexHandle_alloc(sizeof(WexComponentRecord) + sizeof(WexGaugePart));
  if (g == kWexInvalidHandle) return kWexInvalidHandle;
  {
    auto* record = static_cast<WexComponentRecord*>(wexHandle_lock(g));
    if (!wexComponent_init(g, record, dispatch, keyEntry, activeKeyEntry, pointerEntry, version, kWexGaugeType)) {
      wexHandle_unlock(g);
      wexHandle_free(g);
      return kWexInvalidHandle;
    }
    *reinterpret_cast<WexGaugePart*>(record + 1) = {kWexTagGauge, 0, 0, 1, 0};
    // The insets must be in place before updatePreferredSize runs below, because it adds them to
    // the bar size.
    record->insetTop = record->insetLeft = record->insetRight = record->insetBottom = kInset;
    record->minimumWidth = 2 * kInset + 12;
    record->minimumHeight = 2 * kInset + 12;
    wexHandle_unlock(g);
  }
  wexComponent_send(g, kWexMsgCreated, version);
  wexComponent_setMinimumSize(g, 2 * kInset + 12, 2 * kInset + 12);
  updatePreferredSize(g);
  return g;
}

void wexGauge_destroy(WexHandle g) {
  // Sent first, while record, tags and parent link are still intact for the handler.
  wexComponent_send(g, kWexMsgDeleting);
  auto* record = static_cast<WexComponentRecord*>(wexHandle_lockTyped(g, 0, kWexTagComponent));
  if (!record) return;
  wexComponent_detachFromParent(g, record);
  reinterpret_cast<WexGaugePart*>(record + 1)->tag = 0;
  wexComponent_unlink(record);
  record->tag = 0;
  wexHandle_unlock(g);
  wexHandle_free(g);
}

void wexGauge_setMode(WexHandle g, std::int32_t mode) {
  if (mode != 0 && mode != 1) return wexRaiseError(kWexErrorBadArgument);
  std::int32_t old = readPart(g, GAUGE_FIELD(mode));
  if (old == mode) return;
  writePart(g, GAUGE_FIELD(mode), mode);
  wexComponent_send(g, kWexGaugeMsgMode, mode, old);
}

void wexGauge_setValue(WexHandle g, std::int32_t value) { checkedStoreValue(g, value, true); }
void wexGauge_storeValue(WexHandle g, std::int32_t value) { checkedStoreValue(g, value, false); }

void wexGauge_setMaxValue(WexHandle g, std::int32_t maxValue) {
  if (maxValue <= 0) return wexRaiseError(kWexErrorBadArgument);
  std::int32_t old = readPart(g, GAUGE_FIELD(maxValue));
  if (old == maxValue) return;
  writePart(g, GAUGE_FIELD(maxValue), maxValue);
  // The maximum message goes out before an excess value is lowered, so its handler can briefly see
  // a value above the maximum; wexGauge_barWidth then gives a full bar. Lowering through
  // wexGauge_setValue sends a value message of its own.
  wexComponent_send(g, kWexGaugeMsgMaxValue, maxValue, old);
  if (readPart(g, GAUGE_FIELD(value)) > maxValue) wexGauge_setValue(g, maxValue);
}

// Silent counterpart of wexGauge_setMaxValue: it also keeps the value within the new maximum, but
// sends no message, so neither repaint nor preferred size follows from it.
void wexGauge_storeMaxValue(WexHandle g, std::int32_t maxValue) {
  if (maxValue <= 0) return wexRaiseError(kWexErrorBadArgument);
  writePart(g, GAUGE_FIELD(maxValue), maxValue);
  if (readPart(g, GAUGE_FIELD(value)) > maxValue) writePart(g, GAUGE_FIELD(value), maxValue);
}

std::int32_t wexGauge_getMode(WexHandle g) { return readPart(g, GAUGE_FIELD(mode)); }
std::int32_t wexGauge_getValue(WexHandle g) { return readPart(g, GAUGE_FIELD(value)); }
std::int32_t wexGauge_getMaxValue(WexHandle g) { return readPart(g, GAUGE_FIELD(maxValue)); }

void wexGauge_increment(WexHandle g, std::int32_t kind) { run(g, kind, kWexGaugeMsgIncrement); }
void wexGauge_decrement(WexHandle g, std::int32_t kind) { run(g, kind, kWexGaugeMsgDecrement); }
void wexGauge_idle(WexHandle g, std::int32_t kind) { run(g, kind, kWexGaugeMsgIdle); }

// The low byte of the property picks the part, 1 to 4, and the bits from 0x100 up pick the states:
// 0x502 sets the inner frame for states 0 and 2. The change applies to every gauge.
void wexGauge_setStyle(std::int32_t property, std::int32_t mode, std::uint32_t color) {
  std::int32_t which = property & 0xFF;
  std::int32_t states = property & ~0xFF;
  bool frame = which == 1 || which == 2;
  // Bar and background refuse state 1 (bit 0x200) and modes 4 and 5, which refer to those two
  // parts themselves.
  std::int32_t allowed = frame ? 0xF00 : 0xD00;
  std::int32_t maxMode = frame ? 5 : 3;
  if (which < 1 || which > 4 || states == 0 || (states & ~allowed) != 0 || mode < 1 || mode > maxMode)
    return wexRaiseError(kWexErrorBadArgument);
  GaugeClass* c = cls();
  if (!c) return;
  for (std::int32_t state = 0; state < 4; ++state)
    if (states & (0x100 << state)) c->style[state][which - 1] = {mode, color};
}

void wexGauge_setHandler(std::int32_t index, WexMessageHandler handler) {
  if (index < 0 || index >= kWexGaugeSlots || !handler) return wexRaiseError(kWexErrorBadArgument);
  if (GaugeClass* c = cls()) c->handlers[index] = wexFunctionWord(handler);
}
void wexGauge_setKeyHandler(WexKeyHandler handler) {
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  if (GaugeClass* c = cls()) c->keyHandler = wexFunctionWord(handler);
}
void wexGauge_setActiveKeyHandler(WexKeyHandler handler) {
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  if (GaugeClass* c = cls()) c->activeKeyHandler = wexFunctionWord(handler);
}
void wexGauge_setPointerHandler(WexPointerHandler handler) {
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  if (GaugeClass* c = cls()) c->pointerHandler = wexFunctionWord(handler);
}

// Scales value to pixels, rounding down: 5 of 10 in a width of 66 gives 33. Zero or negative input
// gives no bar.
std::int32_t wexGauge_barWidth(std::int32_t value, std::int32_t maxValue, std::int32_t width) {
  if (width <= 0 || value <= 0 || maxValue <= 0) return 0;
  // For very large maxima the bar moves in sixteenths of the width instead of single pixels.
  std::int64_t bar = maxValue > 0x7FFFFFF ? static_cast<std::int64_t>(value / (maxValue / 16)) * width / 16
                                          : static_cast<std::int64_t>(value) * width / maxValue;
  // Any progress shows at least one pixel, so 1 of 1000 in a width of 66 gives 1 rather than 0.
  if (bar < 1) bar = 1;
  // A full bar is reserved for a reached maximum; sixteenths can round up to the full width
  // earlier, and then one pixel is held back. In a width of 1 the bar therefore stays empty until
  // the end.
  if (bar >= width) bar = value < maxValue ? width - 1 : width;
  return static_cast<std::int32_t>(bar);
}
