// Component records and messages (see wex_component.h).
#include "ui/engine/wex_component.h"

#include <initializer_list>

#include "ui/engine/wex_container.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_toolkit.h"

namespace {

// Keeps component records in one doubly linked list owned by the toolkit state and routes changes,
// size questions, drawing and input through the handlers stored in each record. A typical setter
// checks its value, writes the field and sends a message to the component's handler, which can
// pass it on to the default handler. That one answers sizes from the record, applies the focus
// rule to state changes and asks for repaints by posting an event. A record must be initialised
// into the list before use, and detached from its parent and unlinked before its block goes away.
#define WEX_FIELD(name) offsetof(WexComponentRecord, name)

std::int32_t readInt(WexHandle h, std::size_t field) { return wexHandle_readInt(h, 0, kWexTagComponent, field); }
void writeInt(WexHandle h, std::size_t field, std::int32_t v) { wexHandle_writeInt(h, 0, kWexTagComponent, field, v); }
std::int32_t readByte(WexHandle h, std::size_t field) { return wexHandle_readByte(h, 0, kWexTagComponent, field); }
void writeByte(WexHandle h, std::size_t field, std::int32_t v) { wexHandle_writeByte(h, 0, kWexTagComponent, field, v); }
std::int32_t readShort(WexHandle h, std::size_t field) { return wexHandle_readShort(h, 0, kWexTagComponent, field); }

// Store, then tell the component's handler when the value changed.
void storeIntAndNotify(WexHandle h, std::size_t field, std::int32_t value, std::int32_t message) {
  std::int32_t old = readInt(h, field);
  writeInt(h, field, value);
  if (value != old) wexComponent_send(h, message, value, old);
}

void storeByteAndNotify(WexHandle h, std::size_t field, std::int32_t value, std::int32_t message) {
  std::int32_t old = readByte(h, field);
  writeByte(h, field, value);
  // The mask compares and reports the value as an unsigned byte, the way the field holds it: -1 is
  // reported as 255.
  if ((value & 0xFF) != old) wexComponent_send(h, message, value & 0xFF, old);
}

// Two values stored at once; the old ones are given (read or asked of the class).
void storePairAndNotify(WexHandle h, std::size_t first, std::int32_t a, std::size_t second, std::int32_t b,
                        std::int32_t oldA, std::int32_t oldB, std::int32_t message) {
  wexHandle_writeIntPair(h, 0, kWexTagComponent, first, a, second, b);
  // One message covers both values even when just one changed. Moving from (10, 5) to (20, 5)
  // sends 20, 5, 10, 5.
  if (a != oldA || b != oldB) wexComponent_send(h, message, a, b, oldA, oldB);
}

bool inRange(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

void setInset(WexHandle h, std::size_t field, std::int32_t value) {
  // The upper bound is the largest value the signed 16-bit inset fields can hold. No change
  // message follows an inset change.
  if (!inRange(value, 0, 0x7FFF)) return wexRaiseError(kWexErrorBadArgument);
  wexHandle_writeShort(h, 0, kWexTagComponent, field, value);
}

// The state-change rule of message 5 (new state n, old state o).
void applyStateChange(WexHandle h, std::int32_t n, std::int32_t o) {
  if (wexComponent_getFocusPolicy(h) == kWexFocusOccupy) {
    // An occupying component announces when it rises above the focused state and when it drops
    // back below the active one. Moves that stay on one side, such as enabled to focused, send
    // neither event.
    if (o <= kWexFocused && n > kWexFocused) wexComponent_notify(h, kWexEventOccupyInput);
    if (o > kWexFocused && n < kWexActive) wexComponent_notify(h, kWexEventReleaseInput);
  } else if (o < kWexFocused && n == kWexFocused) {
    // A smooth component becomes active as soon as it gains focus.
    wexComponent_setState(h, kWexActive);
  }
  wexComponent_requestRepaint(h);
}

}  // namespace

// Fills a block and appends it to the tail of the toolkit's component list. Both checks come
// before the first write, so a 0 result leaves the block untouched and unlinked, and the caller
// still has to dispose of it.
std::int32_t wexComponent_init(WexHandle handle, WexComponentRecord* record, WexMessageHandler messageHandler,
                               WexKeyHandler keyHandler, WexKeyHandler activeKeyHandler,
                               WexPointerHandler pointerHandler, std::int32_t userData, std::int32_t type) {
  WexToolkitState* state = wexToolkit_state();
  if (!state) {
    wexRaiseError(kWexErrorBadState);
    return 0;
  }
  // A list with a first component but no last one is inconsistent, and appending to it would lose
  // the components already there.
  if (state->last == kWexInvalidHandle && state->first != kWexInvalidHandle) {
    wexRaiseError(kWexErrorBadState);
    return 0;
  }
  *record = {};
  // The record was just zeroed, so whatever is not set below starts at 0: not shown, no insets, no
  // event hook, centred alignment, empty sizes.
  record->tag = kWexTagComponent;
  record->previous = state->last;
  record->next = kWexInvalidHandle;
  record->messageHandler = wexFunctionWord(messageHandler);
  record->keyHandler = wexFunctionWord(keyHandler);
  record->activeKeyHandler = wexFunctionWord(activeKeyHandler);
  record->pointerHandler = wexFunctionWord(pointerHandler);
  record->userData = userData;
  record->type = static_cast<std::uint8_t>(type);
  record->parent = kWexInvalidHandle;
  // Colours and font are copied from the toolkit's current defaults, so later changes to those
  // defaults do not reach this component by themselves.
  record->foreground = state->colors[kWexColorForeground];
  record->background = state->colors[kWexColorBackground];
  record->visible = 1;
  record->state = kWexEnabled;
  record->font = state->defaultFont;
  // The same mapping as in the relayout message: 1 overflows to the right, anything else to the
  // left.
  record->overflowX = state->direction == 1 ? 1 : 0;
  // The former tail must point to the new component; in an empty list the new one becomes the head
  // as well.
  if (state->last != kWexInvalidHandle) {
    wexHandle_writeHandle(state->last, 0, kWexTagComponent, WEX_FIELD(next), handle);
  } else {
    state->first = handle;
  }
  state->last = handle;
  return 1;
}

// Fixes the normal key handler to the default one, so a click on the select key activates the
// component. The active key handler stays the caller's choice.
std::int32_t wexComponent_initDefault(WexHandle handle, WexComponentRecord* record, WexMessageHandler messageHandler,
                                      WexKeyHandler activeKeyHandler, WexPointerHandler pointerHandler,
                                      std::int32_t userData, std::int32_t type) {
  return wexComponent_init(handle, record, messageHandler, wexDefaultKeyHandler, activeKeyHandler, pointerHandler,
                           userData, type);
}

// Takes the record pointer because the caller already has the block locked. Nothing happens
// without a parent or when the parent is not a container.
void wexComponent_detachFromParent(WexHandle handle, WexComponentRecord* record) {
  WexHandle parent = record->parent;
  if (parent == kWexInvalidHandle || !wexContainer_isContainer(parent)) return;
  std::int32_t count = wexContainer_getChildCount(parent);
  for (std::int32_t i = 0; i < count; ++i) {
    // Removal works by index, so the child has to be searched for first. Returning at once also
    // avoids going on with a count that is no longer right.
    if (wexContainer_getChild(parent, i) == handle) return wexContainer_removeChild(parent, i);
  }
}

// Joins the two neighbours: taking B out of A, B, C makes A's next C and C's previous A. At either
// end the toolkit's first or last handle moves instead. The parent's child list is not touched
// here; wexComponent_detachFromParent does that.
void wexComponent_unlink(WexComponentRecord* record) {
  WexToolkitState* state = wexToolkit_state();
  if (record->previous != kWexInvalidHandle) {
    wexHandle_writeHandle(record->previous, 0, kWexTagComponent, WEX_FIELD(next), record->next);
  } else if (state) {
    state->first = record->next;
  }
  if (record->next != kWexInvalidHandle) {
    wexHandle_writeHandle(record->next, 0, kWexTagComponent, WEX_FIELD(previous), record->previous);
  } else if (state) {
    state->last = record->previous;
  }
  // With the tag gone, the block no longer identifies itself as a component.
  record->tag = 0;
}

// The message lives on this call's stack, so a handler must not keep the pointer after it returns.
// The handler is called without a check and must not be null.
std::int32_t wexComponent_sendMessage(WexMessageHandler handler, WexHandle handle, std::int32_t id, std::int32_t p1,
                                      std::int32_t p2, std::int32_t p3, std::int32_t p4) {
  WexMessage message{handle, id, p1, p2, p3, p4};
  return handler(&message);
}

// Looks the handler up on every call, so it is the component's own class that answers. A component
// without a handler raises an error and answers 0.
std::int32_t wexComponent_send(WexHandle handle, std::int32_t id, std::int32_t p1, std::int32_t p2, std::int32_t p3,
                               std::int32_t p4) {
  auto word = static_cast<std::uint32_t>(readInt(handle, WEX_FIELD(messageHandler)));
  auto handler = wexFunctionFromWord<WexMessageHandler>(word);
  if (!handler) {
    wexRaiseError(kWexErrorBadHandle);
    return 0;
  }
  return wexComponent_sendMessage(handler, handle, id, p1, p2, p3, p4);
}

// Posts an event instead of painting at once, so drawing does not happen inside the setter or
// handler that asked for it. A component that is not shown posts nothing.
void wexComponent_requestRepaint(WexHandle handle) {
  if (wexComponent_isShown(handle)) wexComponent_postEventFull(wexEvent_emptyResponse, 0, handle, kWexEventRepaint, 0, 0, 0, 0);
}

// The fallback for class handlers. Its answers go back through the component's own handler where
// they depend on another message, so a class that overrides only painting or only a preferred size
// still has its version used.
std::int32_t wexComponent_defaultHandler(WexMessage* message) {
  WexHandle h = message->handle;
  switch (message->id) {
    case kWexMsgLocation:
    case kWexMsgSize:
    case kWexMsgPreferredSize:
    case kWexMsgMinimumSize:
    case kWexMsgShow:
    case kWexMsgPaint:
    case kWexMsgHide:
    case kWexMsgRelayoutDone:
      // Accepted with no further action; in particular, a move or resize does not request a
      // repaint from here.
      return 0;
    case kWexMsgState:
      applyStateChange(h, message->p1, message->p2);
      return 0;
    case kWexMsgPreferredWidthForHeight:
      // The given height is ignored: a component whose width does not depend on its height answers
      // its ordinary preferred width.
      return wexComponent_getPreferredWidth(h);
    case kWexMsgPreferredHeightForWidth:
      return wexComponent_getPreferredHeight(h);
    case kWexMsgPaintHidden:
      // Sent as an ordinary paint message, so a class needs one drawing routine for both the shown
      // and the hidden case.
      wexComponent_send(h, kWexMsgPaint, message->p1);
      return 0;
    case kWexMsgPreferredWidth:
      return readInt(h, WEX_FIELD(preferredWidth));
    case kWexMsgPreferredHeight:
      return readInt(h, WEX_FIELD(preferredHeight));
    case kWexMsgMinimumWidth:
      return readInt(h, WEX_FIELD(minimumWidth));
    case kWexMsgMinimumHeight:
      return readInt(h, WEX_FIELD(minimumHeight));
    case kWexMsgRelayout:
      // Goes through the setter, so a changed side sends its own message, which by default ends in
      // a repaint request.
      wexComponent_setOverflowAlignmentX(h, wexGetLanguageDirection() == 1 ? 1 : 0);
      return 1;
    default:
      // Messages not listed above, such as those for colour, font, alignment or visibility, affect
      // the look, so they end in a repaint.
      wexComponent_requestRepaint(h);
      return 0;
  }
}

void wexComponent_setLocation(WexHandle h, std::int32_t x, std::int32_t y) {
  // The old coordinates are read as arguments, before the helper overwrites them.
  storePairAndNotify(h, WEX_FIELD(x), x, WEX_FIELD(y), y, readInt(h, WEX_FIELD(x)), readInt(h, WEX_FIELD(y)),
                     kWexMsgLocation);
}

void wexComponent_setSize(WexHandle h, std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0) return wexRaiseError(kWexErrorBadArgument);
  storePairAndNotify(h, WEX_FIELD(width), width, WEX_FIELD(height), height, readInt(h, WEX_FIELD(width)),
                     readInt(h, WEX_FIELD(height)), kWexMsgSize);
}

void wexComponent_setForeground(WexHandle h, std::uint32_t color) {
  storeIntAndNotify(h, WEX_FIELD(foreground), static_cast<std::int32_t>(color), kWexMsgForeground);
}

void wexComponent_setBackground(WexHandle h, std::uint32_t color) {
  storeIntAndNotify(h, WEX_FIELD(background), static_cast<std::int32_t>(color), kWexMsgBackground);
}

void wexComponent_setInsets(WexHandle h, std::int32_t top, std::int32_t left, std::int32_t right,
                            std::int32_t bottom) {
  // All four are checked before the first is stored, so one bad value changes nothing: 5, 5, 5,
  // 40000 raises an error and keeps the old insets. As with the single inset setters, no message
  // is sent.
  for (std::int32_t v : {top, left, right, bottom}) {
    if (!inRange(v, 0, 0x7FFF)) return wexRaiseError(kWexErrorBadArgument);
  }
  WexLock lock(h, 0, kWexTagComponent);
  if (!lock) return;
  auto* record = lock.as<WexComponentRecord>();
  record->insetTop = static_cast<std::int16_t>(top);
  record->insetLeft = static_cast<std::int16_t>(left);
  record->insetRight = static_cast<std::int16_t>(right);
  record->insetBottom = static_cast<std::int16_t>(bottom);
}

void wexComponent_setInsetTop(WexHandle h, std::int32_t v) { setInset(h, WEX_FIELD(insetTop), v); }
void wexComponent_setInsetLeft(WexHandle h, std::int32_t v) { setInset(h, WEX_FIELD(insetLeft), v); }
void wexComponent_setInsetRight(WexHandle h, std::int32_t v) { setInset(h, WEX_FIELD(insetRight), v); }
void wexComponent_setInsetBottom(WexHandle h, std::int32_t v) { setInset(h, WEX_FIELD(insetBottom), v); }

// This property is separate from the shown flag, which wexComponent_show and wexComponent_hide
// maintain.
void wexComponent_setVisible(WexHandle h, std::int32_t visible) {
  if (visible != 0 && visible != 1) return wexRaiseError(kWexErrorBadArgument);
  storeIntAndNotify(h, WEX_FIELD(visible), visible, kWexMsgVisible);
}

// The effects of a new state, such as occupying input or a smooth component turning active, come
// from the message. Setting the current state again therefore has none.
void wexComponent_setState(WexHandle h, std::int32_t state) { storeIntAndNotify(h, WEX_FIELD(state), state, kWexMsgState); }

void wexComponent_setFont(WexHandle h, std::int32_t font) {
  if (font == -1) return wexRaiseError(kWexErrorBadHandle);
  storeIntAndNotify(h, WEX_FIELD(font), font, kWexMsgFont);
}

// The two alignment setters raise 4 for a value out of range, unlike the others.
void wexComponent_setAlignmentX(WexHandle h, std::int32_t alignment) {
  if (!inRange(alignment, 0, 2)) return wexRaiseError(kWexErrorBadHandle);
  storeByteAndNotify(h, WEX_FIELD(alignX), alignment, kWexMsgAlignX);
}

void wexComponent_setAlignmentY(WexHandle h, std::int32_t alignment) {
  if (!inRange(alignment, 0, 2)) return wexRaiseError(kWexErrorBadHandle);
  storeByteAndNotify(h, WEX_FIELD(alignY), alignment, kWexMsgAlignY);
}

void wexComponent_setOverflowAlignmentX(WexHandle h, std::int32_t alignment) {
  storeByteAndNotify(h, WEX_FIELD(overflowX), alignment, kWexMsgOverflowX);
}

void wexComponent_setOverflowAlignmentY(WexHandle h, std::int32_t alignment) {
  storeByteAndNotify(h, WEX_FIELD(overflowY), alignment, kWexMsgOverflowY);
}

// The old sizes are the class's answers, so a class that computes its sizes is compared with them.
void wexComponent_setPreferredSize(WexHandle h, std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0) return wexRaiseError(kWexErrorBadArgument);
  // Asked before the write, since the default handler answers from the very fields about to
  // change. If a class computes 100 by 20 and that same size is set, the fields are stored but no
  // message goes out.
  std::int32_t oldWidth = wexComponent_getPreferredWidth(h);
  std::int32_t oldHeight = wexComponent_getPreferredHeight(h);
  storePairAndNotify(h, WEX_FIELD(preferredWidth), width, WEX_FIELD(preferredHeight), height, oldWidth, oldHeight,
                     kWexMsgPreferredSize);
}

void wexComponent_setMinimumSize(WexHandle h, std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0) return wexRaiseError(kWexErrorBadArgument);
  std::int32_t oldWidth = wexComponent_getMinimumWidth(h);
  std::int32_t oldHeight = wexComponent_getMinimumHeight(h);
  storePairAndNotify(h, WEX_FIELD(minimumWidth), width, WEX_FIELD(minimumHeight), height, oldWidth, oldHeight,
                     kWexMsgMinimumSize);
}

void wexComponent_setFocusPolicy(WexHandle h, std::int32_t policy) {
  if (policy != 0 && policy != 1) return wexRaiseError(kWexErrorBadArgument);
  storeByteAndNotify(h, WEX_FIELD(focusPolicy), policy, kWexMsgFocusPolicy);
}

void wexComponent_setTruncateMode(WexHandle h, std::int32_t mode) {
  if (mode != 0 && mode != 1) return wexRaiseError(kWexErrorBadArgument);
  storeIntAndNotify(h, WEX_FIELD(truncateMode), mode, kWexMsgTruncateMode);
}

void wexComponent_setDirection(WexHandle h, std::int32_t direction) {
  if (!inRange(direction, 0, 2)) return wexRaiseError(kWexErrorBadArgument);
  storeByteAndNotify(h, WEX_FIELD(direction), direction, kWexMsgDirection);
}

void wexComponent_setParent(WexHandle h, WexHandle parent) {
  // A component has at most one parent, so moving it takes two steps: set the invalid handle
  // first, then the new parent. Passing the current parent again also raises an error. No change
  // message is sent.
  if (parent != kWexInvalidHandle && wexComponent_getParent(h) != kWexInvalidHandle)
    return wexRaiseError(kWexErrorBadState);
  wexHandle_writeHandle(h, 0, kWexTagComponent, WEX_FIELD(parent), parent);
}

// The hook is kept as a 32-bit word, like the handlers, and wexComponent_getEventHook turns it
// back into a function.
void wexComponent_setEventHook(WexHandle h, WexEventHook hook) {
  writeInt(h, WEX_FIELD(eventHook), static_cast<std::int32_t>(wexFunctionWord(hook)));
}

void wexComponent_setOccupiesScreen(WexHandle h, std::int32_t flag) {
  wexHandle_writeBool(h, 0, kWexTagComponent, WEX_FIELD(occupiesScreen), flag);
}

// These four return what the class answers, which can differ from the stored fields. They run
// handler code, so they are more than plain reads.
std::int32_t wexComponent_getPreferredWidth(WexHandle h) { return wexComponent_send(h, kWexMsgPreferredWidth); }
std::int32_t wexComponent_getPreferredHeight(WexHandle h) { return wexComponent_send(h, kWexMsgPreferredHeight); }
std::int32_t wexComponent_getMinimumWidth(WexHandle h) { return wexComponent_send(h, kWexMsgMinimumWidth); }
std::int32_t wexComponent_getMinimumHeight(WexHandle h) { return wexComponent_send(h, kWexMsgMinimumHeight); }

// The height travels as the first message parameter. Negative heights are refused here, so a class
// handler asked this way does not see one.
std::int32_t wexComponent_getPreferredWidthForHeight(WexHandle h, std::int32_t height) {
  if (height < 0) {
    wexRaiseError(kWexErrorBadArgument);
    return 0;
  }
  return wexComponent_send(h, kWexMsgPreferredWidthForHeight, height);
}

std::int32_t wexComponent_getPreferredHeightForWidth(WexHandle h, std::int32_t width) {
  if (width < 0) {
    wexRaiseError(kWexErrorBadArgument);
    return 0;
  }
  return wexComponent_send(h, kWexMsgPreferredHeightForWidth, width);
}

std::int32_t wexComponent_getX(WexHandle h) { return readInt(h, WEX_FIELD(x)); }
std::int32_t wexComponent_getY(WexHandle h) { return readInt(h, WEX_FIELD(y)); }
std::int32_t wexComponent_getWidth(WexHandle h) { return readInt(h, WEX_FIELD(width)); }
std::int32_t wexComponent_getHeight(WexHandle h) { return readInt(h, WEX_FIELD(height)); }
std::uint32_t wexComponent_getForeground(WexHandle h) {
  return static_cast<std::uint32_t>(readInt(h, WEX_FIELD(foreground)));
}
std::uint32_t wexComponent_getBackground(WexHandle h) {
  return static_cast<std::uint32_t>(readInt(h, WEX_FIELD(background)));
}
std::int32_t wexComponent_getInsetTop(WexHandle h) { return readShort(h, WEX_FIELD(insetTop)); }
std::int32_t wexComponent_getInsetLeft(WexHandle h) { return readShort(h, WEX_FIELD(insetLeft)); }
std::int32_t wexComponent_getInsetRight(WexHandle h) { return readShort(h, WEX_FIELD(insetRight)); }
std::int32_t wexComponent_getInsetBottom(WexHandle h) { return readShort(h, WEX_FIELD(insetBottom)); }
std::int32_t wexComponent_getVisible(WexHandle h) { return readInt(h, WEX_FIELD(visible)); }
std::int32_t wexComponent_getState(WexHandle h) { return readInt(h, WEX_FIELD(state)); }
std::int32_t wexComponent_getFont(WexHandle h) { return readInt(h, WEX_FIELD(font)); }
std::int32_t wexComponent_getAlignmentX(WexHandle h) { return readByte(h, WEX_FIELD(alignX)); }
std::int32_t wexComponent_getAlignmentY(WexHandle h) { return readByte(h, WEX_FIELD(alignY)); }
std::int32_t wexComponent_getOverflowAlignmentX(WexHandle h) { return readByte(h, WEX_FIELD(overflowX)); }
std::int32_t wexComponent_getOverflowAlignmentY(WexHandle h) { return readByte(h, WEX_FIELD(overflowY)); }
std::int32_t wexComponent_getType(WexHandle h) { return readByte(h, WEX_FIELD(type)); }
std::int32_t wexComponent_getUserData(WexHandle h) { return readInt(h, WEX_FIELD(userData)); }
std::int32_t wexComponent_getFocusPolicy(WexHandle h) { return readByte(h, WEX_FIELD(focusPolicy)); }
std::int32_t wexComponent_getDirection(WexHandle h) { return readByte(h, WEX_FIELD(direction)); }
WexHandle wexComponent_getParent(WexHandle h) { return wexHandle_readHandle(h, 0, kWexTagComponent, WEX_FIELD(parent)); }
WexEventHook wexComponent_getEventHook(WexHandle h) {
  return wexFunctionFromWord<WexEventHook>(static_cast<std::uint32_t>(readInt(h, WEX_FIELD(eventHook))));
}
std::int32_t wexComponent_getOccupiesScreen(WexHandle h) {
  return wexHandle_readBool(h, 0, kWexTagComponent, WEX_FIELD(occupiesScreen));
}
std::int32_t wexComponent_getTruncateMode(WexHandle h) {
  return wexHandle_readBool(h, 0, kWexTagComponent, WEX_FIELD(truncateMode));
}

void wexComponent_show(WexHandle h, std::int32_t graphics) {
  if (wexComponent_isShown(h)) return;
  // Set before the message, so a repaint requested from within the show handler is already posted.
  // A second call while shown does nothing.
  writeInt(h, WEX_FIELD(shown), 1);
  wexComponent_send(h, kWexMsgShow, graphics);
}

void wexComponent_paint(WexHandle h, std::int32_t graphics) {
  // The shown flag only picks the message. A hidden component is asked too, and the default
  // handling makes it draw the same way.
  wexComponent_send(h, wexComponent_isShown(h) ? kWexMsgPaint : kWexMsgPaintHidden, graphics);
}

void wexComponent_hide(WexHandle h) {
  if (!wexComponent_isShown(h)) return;
  // Cleared before the message, so a repaint requested from within the hide handler is dropped.
  writeInt(h, WEX_FIELD(shown), 0);
  wexComponent_send(h, kWexMsgHide);
}

std::int32_t wexComponent_isShown(WexHandle h) { return readInt(h, WEX_FIELD(shown)); }

// The result uses the same coordinates as the record's own position, not ones relative to the
// component. With x 10, width 20, left inset 4 and right inset 6 it gives x 14 and width 10.
void wexComponent_contentRect(const WexComponentRecord* record, WexRect* out) {
  out->x = record->x + record->insetLeft;
  out->y = record->y + record->insetTop;
  out->width = record->width - record->insetLeft - record->insetRight;
  out->height = record->height - record->insetTop - record->insetBottom;
  // Insets wider than the component would give a negative size: width 8 with insets 4 and 6 makes
  // -2, which becomes 0. The position stays shifted by the inset.
  if (out->width < 0) out->width = 0;
  if (out->height < 0) out->height = 0;
}

// Picks the handler by the state at the time the key arrives. An active component's handler result
// goes straight back to the caller, while the normal handler's result is interpreted here. A
// missing handler counts as 0.
std::int32_t wexComponent_processKey(WexKeyRecord* key) {
  std::int32_t result;
  {
    // Locked while its handler runs (locks nest).
    WexLock lock(key->handle, 0, kWexTagComponent);
    if (!lock) return 0;
    auto* record = lock.as<WexComponentRecord>();
    std::uint32_t active = record->activeKeyHandler, normal = record->keyHandler;
    if (record->state >= kWexActive) return active ? wexFunctionFromWord<WexKeyHandler>(active)(key) : 0;
    result = normal ? wexFunctionFromWord<WexKeyHandler>(normal)(key) : 0;
  }
  // A result of 1 is passed on. A result of 2 asks for activation, but the caller still gets 0, as
  // for a key that had no effect.
  if (result == 1) return 1;
  // Done after the block above has ended and released its lock, because the state change runs the
  // component's message handler.
  if (result == 2) wexComponent_setState(key->handle, kWexActive);
  return 0;
}

// Unlike key handling, this holds no lock of its own while the handler runs, and the result is
// returned unchanged.
std::int32_t wexComponent_processPointer(WexPointerRecord* pointer) {
  auto word = static_cast<std::uint32_t>(readInt(pointer->handle, WEX_FIELD(pointerHandler)));
  return word ? wexFunctionFromWord<WexPointerHandler>(word)(pointer) : 0;
}

std::int32_t wexDefaultKeyHandler(WexKeyRecord* key) {
  // The 2 makes wexComponent_processKey activate the component; other keys and key kinds are left
  // alone.
  return key->kind == kWexKeyClicked && key->keyCode == kWexKeySelect ? 2 : 0;
}

// The counterpart of the default key handler: a second select click takes an occupying component
// from active back to focused, and the default state handling then sends the release event. A
// smooth component stays active. The result is 0 in each case, so the caller cannot tell that the
// state changed.
std::int32_t wexDefaultActiveKeyHandler(WexKeyRecord* key) {
  if (key->kind == kWexKeyClicked && key->keyCode == kWexKeySelect &&
      wexComponent_getFocusPolicy(key->handle) == kWexFocusOccupy)
    wexComponent_setState(key->handle, kWexFocused);
  return 0;
}

// Gives the same result as having no pointer handler.
std::int32_t wexDefaultPointerHandler(WexPointerRecord*) { return 0; }
