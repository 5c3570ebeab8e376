// The title (class bit 0x400000, type 6, tag "TTL$"): one line of text over an
// underline; and the ticker (class bit 0x100000, type 4, tag "TKR$"): one line that
// scrolls sideways inside a frame, half a font height per update, paced by its owner.
// Both are passive: new ones are disabled and take no keys or pointer events.
#pragma once

#include <cstdint>

#include "ui/engine/wex_component.h"

constexpr std::uint32_t kWexTagTitle = wexTag("TTL$");
constexpr std::uint32_t kWexTagTicker = wexTag("TKR$");
constexpr std::int32_t kWexTitleType = 6;
constexpr std::int32_t kWexTickerType = 4;

enum WexTickerMessage : std::int32_t {
  kWexTickerMsgUpdate = 32,
  kWexTickerMsgOffset = 33,
  kWexTickerMsgDirection = 34,
};

// Installs both classes into the toolkit's class table (before the toolkit starts).
void wexTitleTicker_install();

WexHandle wexTitle_create(std::int32_t userData);
void wexTitle_delete(WexHandle title);
std::int32_t wexTitle_setText(WexHandle title, const char16_t* chars, std::int32_t count);
WexHandle wexTitle_getText(WexHandle title);
// Property 1 (the underline), kind 1 the colour given, 2 foreground, 3 background.
void wexTitle_setStyle(std::int32_t property, std::int32_t kind, std::uint32_t color);
void wexTitle_setSlot(std::int32_t index, WexMessageHandler handler);

WexHandle wexTicker_create(std::int32_t userData);
void wexTicker_delete(WexHandle ticker);
std::int32_t wexTicker_setText(WexHandle ticker, const char16_t* chars, std::int32_t count);
WexHandle wexTicker_getText(WexHandle ticker);
void wexTicker_setStyle(std::int32_t property, std::int32_t kind, std::uint32_t color);
void wexTicker_setSlot(std::int32_t index, WexMessageHandler handler);
void wexTicker_update(WexHandle ticker);
void wexTicker_setOffset(WexHandle ticker, std::int32_t offset);
std::int32_t wexTicker_getOffset(WexHandle ticker);
// 0 the text moves left, 1 it moves right.
void wexTicker_setDirection(WexHandle ticker, std::int32_t direction);
std::int32_t wexTicker_getDirection(WexHandle ticker);
