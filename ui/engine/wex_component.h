// The base part of every component block (tag "COMP"), its accessors, the messages
// through which the engine tells a component's class about every change and asks it
// for sizes and drawing, the default message handling, the state rule and the routing
// of keys and pointer events. A setter stores the new value, then sends the change
// message (new, old) to the component's own handler only when the value changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/engine/wex_types.h"

struct WexComponentRecord {
  std::uint32_t tag;  // "COMP"; 0 once unlinked
  WexHandle previous;
  WexHandle next;
  std::uint32_t messageHandler;    // WexMessageHandler word
  std::uint32_t keyHandler;        // WexKeyHandler word, below state 3
  std::uint32_t activeKeyHandler;  // WexKeyHandler word, from state 3
  std::uint32_t pointerHandler;    // WexPointerHandler word
  std::int32_t userData;
  std::uint8_t type;
  std::uint8_t focusPolicy;
  std::uint8_t direction;  // 0 follow the toolkit, 1 left to right, 2 right to left
  std::uint8_t unused;
  std::int32_t shown;
  WexHandle parent;
  std::uint32_t eventHook;  // WexEventHook word, 0 for none
  std::int32_t x, y, width, height;
  std::uint32_t foreground;
  std::uint32_t background;
  std::int16_t insetTop, insetLeft, insetRight, insetBottom;
  std::int32_t visible;
  std::int32_t state;
  std::int32_t font;
  std::uint8_t alignX;     // fits: 0 centre, 1 left, 2 right
  std::uint8_t alignY;     // fits: 0 centre, 1 top, 2 bottom
  std::uint8_t overflowX;  // wider: 0 left, 1 right, 2 centre
  std::uint8_t overflowY;  // taller: 0 top, 1 bottom, 2 centre
  std::int32_t preferredWidth, preferredHeight;
  std::int32_t minimumWidth, minimumHeight;
  std::int32_t occupiesScreen;
  std::int32_t truncateMode;
};
static_assert(sizeof(WexComponentRecord) == 120, "32-bit layout");

// Construction and removal. The caller has allocated and locked the block.
std::int32_t wexComponent_init(WexHandle handle, WexComponentRecord* record, WexMessageHandler messageHandler,
                               WexKeyHandler keyHandler, WexKeyHandler activeKeyHandler,
                               WexPointerHandler pointerHandler, std::int32_t userData, std::int32_t type);
std::int32_t wexComponent_initDefault(WexHandle handle, WexComponentRecord* record, WexMessageHandler messageHandler,
                                      WexKeyHandler activeKeyHandler, WexPointerHandler pointerHandler,
                                      std::int32_t userData, std::int32_t type);
void wexComponent_detachFromParent(WexHandle handle, WexComponentRecord* record);
void wexComponent_unlink(WexComponentRecord* record);

// Messages.
std::int32_t wexComponent_sendMessage(WexMessageHandler handler, WexHandle handle, std::int32_t id,
                                      std::int32_t p1 = 0, std::int32_t p2 = 0, std::int32_t p3 = 0,
                                      std::int32_t p4 = 0);
std::int32_t wexComponent_send(WexHandle handle, std::int32_t id, std::int32_t p1 = 0, std::int32_t p2 = 0,
                               std::int32_t p3 = 0, std::int32_t p4 = 0);
std::int32_t wexComponent_defaultHandler(WexMessage* message);
void wexComponent_requestRepaint(WexHandle handle);

// Setters (checks and change messages as documented per property).
void wexComponent_setLocation(WexHandle handle, std::int32_t x, std::int32_t y);
void wexComponent_setSize(WexHandle handle, std::int32_t width, std::int32_t height);
void wexComponent_setForeground(WexHandle handle, std::uint32_t color);
void wexComponent_setBackground(WexHandle handle, std::uint32_t color);
void wexComponent_setInsets(WexHandle handle, std::int32_t top, std::int32_t left, std::int32_t right,
                            std::int32_t bottom);
void wexComponent_setInsetTop(WexHandle handle, std::int32_t value);
void wexComponent_setInsetLeft(WexHandle handle, std::int32_t value);
void wexComponent_setInsetRight(WexHandle handle, std::int32_t value);
void wexComponent_setInsetBottom(WexHandle handle, std::int32_t value);
void wexComponent_setVisible(WexHandle handle, std::int32_t visible);
void wexComponent_setState(WexHandle handle, std::int32_t state);
void wexComponent_setFont(WexHandle handle, std::int32_t font);
void wexComponent_setAlignmentX(WexHandle handle, std::int32_t alignment);
void wexComponent_setAlignmentY(WexHandle handle, std::int32_t alignment);
void wexComponent_setOverflowAlignmentX(WexHandle handle, std::int32_t alignment);
void wexComponent_setOverflowAlignmentY(WexHandle handle, std::int32_t alignment);
void wexComponent_setPreferredSize(WexHandle handle, std::int32_t width, std::int32_t height);
void wexComponent_setMinimumSize(WexHandle handle, std::int32_t width, std::int32_t height);
void wexComponent_setFocusPolicy(WexHandle handle, std::int32_t policy);
void wexComponent_setTruncateMode(WexHandle handle, std::int32_t mode);
void wexComponent_setDirection(WexHandle handle, std::int32_t direction);
void wexComponent_setParent(WexHandle handle, WexHandle parent);
void wexComponent_setEventHook(WexHandle handle, WexEventHook hook);
void wexComponent_setOccupiesScreen(WexHandle handle, std::int32_t flag);

// Sizes through the class's messages.
std::int32_t wexComponent_getPreferredWidth(WexHandle handle);
std::int32_t wexComponent_getPreferredHeight(WexHandle handle);
std::int32_t wexComponent_getMinimumWidth(WexHandle handle);
std::int32_t wexComponent_getMinimumHeight(WexHandle handle);
std::int32_t wexComponent_getPreferredWidthForHeight(WexHandle handle, std::int32_t height);
std::int32_t wexComponent_getPreferredHeightForWidth(WexHandle handle, std::int32_t width);

// Plain getters.
std::int32_t wexComponent_getX(WexHandle handle);
std::int32_t wexComponent_getY(WexHandle handle);
std::int32_t wexComponent_getWidth(WexHandle handle);
std::int32_t wexComponent_getHeight(WexHandle handle);
std::uint32_t wexComponent_getForeground(WexHandle handle);
std::uint32_t wexComponent_getBackground(WexHandle handle);
std::int32_t wexComponent_getInsetTop(WexHandle handle);
std::int32_t wexComponent_getInsetLeft(WexHandle handle);
std::int32_t wexComponent_getInsetRight(WexHandle handle);
std::int32_t wexComponent_getInsetBottom(WexHandle handle);
std::int32_t wexComponent_getVisible(WexHandle handle);
std::int32_t wexComponent_getState(WexHandle handle);
std::int32_t wexComponent_getFont(WexHandle handle);
std::int32_t wexComponent_getAlignmentX(WexHandle handle);
std::int32_t wexComponent_getAlignmentY(WexHandle handle);
std::int32_t wexComponent_getOverflowAlignmentX(WexHandle handle);
std::int32_t wexComponent_getOverflowAlignmentY(WexHandle handle);
std::int32_t wexComponent_getType(WexHandle handle);
std::int32_t wexComponent_getUserData(WexHandle handle);
std::int32_t wexComponent_getFocusPolicy(WexHandle handle);
std::int32_t wexComponent_getDirection(WexHandle handle);
WexHandle wexComponent_getParent(WexHandle handle);
WexEventHook wexComponent_getEventHook(WexHandle handle);
std::int32_t wexComponent_getOccupiesScreen(WexHandle handle);
std::int32_t wexComponent_getTruncateMode(WexHandle handle);

// Showing and painting.
void wexComponent_show(WexHandle handle, std::int32_t graphics);
void wexComponent_paint(WexHandle handle, std::int32_t graphics);
void wexComponent_hide(WexHandle handle);
std::int32_t wexComponent_isShown(WexHandle handle);
void wexComponent_contentRect(const WexComponentRecord* record, WexRect* out);

// Input.
std::int32_t wexComponent_processKey(WexKeyRecord* key);
std::int32_t wexComponent_processPointer(WexPointerRecord* pointer);
std::int32_t wexDefaultKeyHandler(WexKeyRecord* key);
std::int32_t wexDefaultActiveKeyHandler(WexKeyRecord* key);
std::int32_t wexDefaultPointerHandler(WexPointerRecord* pointer);
