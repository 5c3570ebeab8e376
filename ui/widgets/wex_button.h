// The push button (class bit 0x1000, type 1, part tag "BTN$"): a text, an image
// surface or an off-screen image inside a three-dimensional frame whose colours follow
// focus and the pressed flag. Every press and release of select (or of the pointer)
// is posted as event 0x10009 (pressed, released).
#pragma once

#include <cstdint>

#include "ui/engine/wex_component.h"

constexpr std::uint32_t kWexTagButton = wexTag("BTN$");
constexpr std::int32_t kWexButtonType = 1;
constexpr std::uint32_t kWexButtonClassBit = 0x1000;
constexpr std::int32_t kWexButtonSlots = 35;

enum WexButtonContent : std::int32_t { kWexButtonText = 0, kWexButtonImage = 1, kWexButtonOffscreen = 2 };

enum WexButtonMessage : std::int32_t {
  kWexButtonMsgText = 31,
  kWexButtonMsgImage = 32,
  kWexButtonMsgOffscreen = 33,
  kWexButtonMsgPressed = 34,
};

struct WexButtonPart {
  std::uint32_t tag;
  std::int32_t contentKind;
  std::int32_t content;  // string, surface or off-screen image handle; -1 none
  std::int32_t pressed;
  WexHandle layout;
  std::int32_t tracking;  // 1 between a pointer press on the button and its release
};
constexpr std::size_t kWexButtonPart = sizeof(WexComponentRecord);

// The class (before the toolkit starts); "style_brio" among the options also posts a
// release of select that follows no press.
void wexButton_install();

WexHandle wexButton_create(std::int32_t userData);
void wexButton_delete(WexHandle button);
// 0, or -1 when the text cannot be copied (the old text is kept).
std::int32_t wexButton_setText(WexHandle button, const char16_t* chars, std::int32_t count);
void wexButton_setImage(WexHandle button, std::int32_t image);
void wexButton_setOffscreen(WexHandle button, std::int32_t image);
WexHandle wexButton_getText(WexHandle button);
std::int32_t wexButton_getImage(WexHandle button);
std::int32_t wexButton_getOffscreen(WexHandle button);
std::int32_t wexButton_getContentKind(WexHandle button);
void wexButton_setPressed(WexHandle button, std::int32_t pressed);
void wexButton_storePressed(WexHandle button, std::int32_t pressed);  // without message
std::int32_t wexButton_isPressed(WexHandle button);

void wexButton_setSlot(std::int32_t index, WexMessageHandler handler);
void wexButton_setKeyHandler(WexKeyHandler handler);
void wexButton_setPointerHandler(WexPointerHandler handler);
// Property in the low byte; rows by bit 0x200 (not focused), 0x800 (focused or
// active), 0x10000 (pressed).
void wexButton_setStyle(std::int32_t property, std::int32_t kind, std::uint32_t color);
