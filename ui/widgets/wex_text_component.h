// Components that show their text through a line layout of their own (label, button):
// the block and the layout are made together, so that neither is left behind when the
// other cannot be made.
#pragma once

#include <cstdint>

#include "ui/engine/wex_component.h"

// A block of the component record and partBytes, default-initialised, and a new line
// layout. Returns the record locked for the caller to fill its part (and unlock), or
// nullptr with nothing left allocated.
WexComponentRecord* wexTextComponent_alloc(std::uint32_t partBytes, WexMessageHandler dispatch,
                                           WexKeyHandler activeKeyHandler, WexPointerHandler pointerHandler,
                                           std::int32_t userData, std::int32_t type, WexHandle* handle,
                                           WexHandle* layout);

// After the record is unlocked: the layout takes the component's font and one line
// width of 0 until the component is laid out.
void wexTextComponent_startLayout(WexHandle layout, std::int32_t font);
