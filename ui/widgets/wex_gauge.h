// The gauge (class bit 0x2000000, type 9, part tag "GGE$"): a framed horizontal bar
// whose filled part shows a value between 0 and a maximum. An interactive gauge is
// changed by the left and right keys while it is active; an indefinite one (mode 1)
// is stepped round by its owner with increment and decrement. The toolkit has no
// timers: the owner paces the steps.
#pragma once

#include <cstdint>

#include "ui/engine/wex_component.h"

constexpr std::uint32_t kWexTagGauge = wexTag("GGE$");
constexpr std::int32_t kWexGaugeType = 9;
constexpr std::uint32_t kWexGaugeClassBit = 0x2000000;

struct WexGaugePart {
  std::uint32_t tag;
  std::int32_t mode;  // 0 normal, 1 indefinite
  std::int32_t value;
  std::int32_t maxValue;
  std::int32_t runKind;  // the kind last given to increment, decrement or idle
};
constexpr std::size_t kWexGaugePart = sizeof(WexComponentRecord);

// Gauge messages beyond the base ones.
enum WexGaugeMessage : std::int32_t {
  kWexGaugeMsgMode = 31,
  kWexGaugeMsgValue = 32,
  kWexGaugeMsgMaxValue = 33,
  kWexGaugeMsgIncrement = 34,
  kWexGaugeMsgDecrement = 35,
  kWexGaugeMsgIdle = 36,
};
constexpr std::int32_t kWexGaugeSlots = 37;

std::int32_t wexGauge_classInit(std::int32_t optionCount, const char* const* options);
std::int32_t wexGauge_classFini();
// Installs the class into the toolkit's class table (before the toolkit starts).
void wexGauge_install();

WexHandle wexGauge_create(std::int32_t version);
void wexGauge_destroy(WexHandle gauge);
void wexGauge_setMode(WexHandle gauge, std::int32_t mode);
void wexGauge_setValue(WexHandle gauge, std::int32_t value);
void wexGauge_setMaxValue(WexHandle gauge, std::int32_t maxValue);
void wexGauge_storeValue(WexHandle gauge, std::int32_t value);
void wexGauge_storeMaxValue(WexHandle gauge, std::int32_t maxValue);
std::int32_t wexGauge_getMode(WexHandle gauge);
std::int32_t wexGauge_getValue(WexHandle gauge);
std::int32_t wexGauge_getMaxValue(WexHandle gauge);
void wexGauge_increment(WexHandle gauge, std::int32_t kind);
void wexGauge_decrement(WexHandle gauge, std::int32_t kind);
void wexGauge_idle(WexHandle gauge, std::int32_t kind);
// Property in the low byte (1 outer frame, 2 inner frame, 3 bar, 4 background) and
// state bits 0x100 disabled, 0x200 enabled (frames only), 0x400 focused, 0x800 active.
void wexGauge_setStyle(std::int32_t property, std::int32_t mode, std::uint32_t color);
void wexGauge_setHandler(std::int32_t index, WexMessageHandler handler);
void wexGauge_setKeyHandler(WexKeyHandler handler);
void wexGauge_setActiveKeyHandler(WexKeyHandler handler);
void wexGauge_setPointerHandler(WexPointerHandler handler);

// The bar's pixels for a value of a maximum over a content width.
std::int32_t wexGauge_barWidth(std::int32_t value, std::int32_t maxValue, std::int32_t width);
