// The toolkit's start and stop over the class table, and the global toolkit state:
// the default font, the language direction, the six preference colours and the list of
// all components in creation order. VM thread only; everything is VM data of one run.
#pragma once

#include <cstdint>

#include "ui/engine/wex_platform_ops.h"

// One row per component class or core service: its bit in one of the two mask words,
// and its init (option count, options) and fini; a null function has nothing to do.
struct WexClassRow {
  std::uint32_t firstMask;
  std::uint32_t secondMask;
  std::int32_t (*init)(std::int32_t optionCount, const char* const* options);
  std::int32_t (*fini)();
};
constexpr std::int32_t kWexClassRows = 31;
// Bit of the first mask word that records the host GUI set-up.
constexpr std::uint32_t kWexHostSetUpDone = 0x10000000;

struct WexToolkitState {
  std::int32_t defaultFont;
  std::int32_t direction;  // 0 left to right, 1 right to left
  std::uint32_t colors[6];
  WexHandle first;
  WexHandle last;
};

enum WexPrefColor : std::int32_t {
  kWexColorBackground = 0,
  kWexColorForeground = 1,
  kWexColorFocusedBackground = 2,
  kWexColorFocusedForeground = 3,
  kWexColorBorder = 4,
  kWexColorFocusedBorder = 5,
};

// 0, or the negative result of the failing step.
std::int32_t wexToolkit_start(std::int32_t optionCount, const char* const* options, const WexPlatformOps* ops);
std::int32_t wexToolkit_stop();
// The started-class mask (first, second word).
void wexToolkit_startedMask(std::uint32_t* first, std::uint32_t* second);
const WexClassRow* wexToolkit_classTable();
// Gives the row of a class built above the engine (its bit in the second mask word)
// its init and fini; rows the engine fills itself are left alone.
void wexToolkit_installClass(std::uint32_t secondMask, std::int32_t (*init)(std::int32_t, const char* const*),
                             std::int32_t (*fini)());
// The same for a row named by both mask words (the alert's bit is in the first).
void wexToolkit_installClassRow(std::uint32_t firstMask, std::uint32_t secondMask,
                                std::int32_t (*init)(std::int32_t, const char* const*), std::int32_t (*fini)());

// The host GUI set-up hook; there is nothing to set up.
std::int32_t RkWexPlatformInitialize(std::int32_t optionCount, const char* const* options);

// Toolkit state (class 0x800). The state block itself, null while stopped.
WexToolkitState* wexToolkit_state();
std::int32_t wexGetDefaultFont();
void wexSetLanguageDirection(std::int32_t direction);
std::int32_t wexGetLanguageDirection();
// Component direction 0 follows the toolkit; otherwise 2 is right to left.
bool wexIsRightToLeft(std::int32_t componentDirection);
void wexSetPrefColor(std::int32_t index, std::uint32_t color);
std::uint32_t wexGetPrefColor(std::int32_t index);
// The first (last) component for -1, else the next (previous) one; -1 at the end.
WexHandle wexComponent_next(WexHandle component);
WexHandle wexComponent_prev(WexHandle component);
void wexRelayoutAll();
