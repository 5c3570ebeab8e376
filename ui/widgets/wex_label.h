// The label (class bit 0x200000, type 5, tag "LBL$"): wrapped text, the item labels
// of forms. In truncate mode it is one line, broken only at line feeds; otherwise its
// line layout wraps at the content width. Passive: new labels are disabled.
#pragma once

#include <cstdint>

#include "ui/engine/wex_component.h"

constexpr std::uint32_t kWexTagLabel = wexTag("LBL$");
constexpr std::int32_t kWexLabelType = 5;

// Installs the class into the toolkit's class table (before the toolkit starts).
void wexLabel_install();

WexHandle wexLabel_create(std::int32_t userData);
void wexLabel_delete(WexHandle label);
std::int32_t wexLabel_setText(WexHandle label, const char16_t* chars, std::int32_t count);
WexHandle wexLabel_getText(WexHandle label);
void wexLabel_setSlot(std::int32_t index, WexMessageHandler handler);
