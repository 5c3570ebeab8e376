// The alert (class bit 0x10 of the first mask word, type 20, part tag "ALRT" behind
// the container part): the full-screen message screen. A ticker and a title stay at
// the top; below them the image, the message wrapped to the screen width and the gauge
// scroll together, 12 pixels per up or down key. The alert owns its title; ticker and
// gauge belong to their Java objects and are only attached. Children's events stop at
// the alert: their repaint requests become the alert's own.
#pragma once

#include <cstdint>

#include "ui/engine/wex_container.h"

constexpr std::uint32_t kWexTagAlert = wexTag("ALRT");
constexpr std::int32_t kWexAlertType = 20;
constexpr std::int32_t kWexAlertSlots = 48;
constexpr std::int32_t kWexAlertScrollStep = 12;

enum WexAlertMessage : std::int32_t {
  kWexAlertMsgCreated = 33,
  kWexAlertMsgDeleting = 34,
  kWexAlertMsgType = 35,
  kWexAlertMsgMessage = 36,
  kWexAlertMsgTitle = 37,
  kWexAlertMsgImage = 38,
  kWexAlertMsgOffscreen = 39,
  kWexAlertMsgGauge = 40,
  kWexAlertMsgTicker = 41,
  kWexAlertMsgViewportWidth = 42,
  kWexAlertMsgViewportHeight = 43,
  kWexAlertMsgClientWidth = 44,
  kWexAlertMsgClientHeight = 45,
  kWexAlertMsgViewX = 46,
  kWexAlertMsgViewY = 47,
};

struct WexAlertPart {
  std::uint32_t tag;
  std::int32_t alertType;  // 0 none, 1 info, 2 warning, 3 error, 4 alarm, 5 confirmation
  std::int32_t clientWidth, clientHeight;
  std::int32_t viewportWidth, viewportHeight;
  std::int32_t viewX, viewY;
  std::int32_t imageKind;  // 0 image surface, 1 off-screen image
  std::int32_t image;
  std::int32_t imageX, imageY;
  WexHandle message;
  std::int32_t textX, textY, textHeight;
  WexHandle textLayout;
};
constexpr std::size_t kWexAlertPart = sizeof(WexComponentRecord) + sizeof(WexContainerPart);

void wexAlert_install();

WexHandle wexAlert_create(std::int32_t version);
void wexAlert_destroy(WexHandle alert);
// 0, or -1 when the class refused the type (the old one is kept).
std::int32_t wexAlert_setType(WexHandle alert, std::int32_t type);
std::int32_t wexAlert_getType(WexHandle alert);
// 0, or -1 when a string or the title cannot be made. A null text of length 0 clears.
std::int32_t wexAlert_setTitle(WexHandle alert, const char16_t* chars, std::int32_t count);
std::int32_t wexAlert_setMessage(WexHandle alert, const char16_t* chars, std::int32_t count);
WexHandle wexAlert_getTitle(WexHandle alert);  // the title component, -1 none
WexHandle wexAlert_getMessage(WexHandle alert);
void wexAlert_setTicker(WexHandle alert, WexHandle ticker);
void wexAlert_setGauge(WexHandle alert, WexHandle gauge);
void wexAlert_setImage(WexHandle alert, std::int32_t image);
void wexAlert_setOffScreen(WexHandle alert, std::int32_t image);
std::int32_t wexAlert_getImage(WexHandle alert);
std::int32_t wexAlert_getOffScreen(WexHandle alert);
void wexAlert_scrollBy(WexHandle alert, std::int32_t delta);
WexAlertPart wexAlert_part(WexHandle alert);

void wexAlert_setSlot(std::int32_t index, WexMessageHandler handler);
void wexAlert_setKeyHandler(WexKeyHandler handler);
void wexAlert_setPointerHandler(WexPointerHandler handler);
