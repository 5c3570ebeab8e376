// What the widgets read and write of their component record as a whole: a copy of it
// for painting and hit tests, and the minimum and preferred sizes their classes measure.
#pragma once

#include <cstdint>

#include "ui/engine/wex_component.h"

// Minimum and preferred sizes of a component, as its class measures them.
struct WexSizes {
  std::int32_t minimumWidth, minimumHeight, preferredWidth, preferredHeight;
};

// A copy of the component record of h; false (out untouched) when h holds none.
bool wexComponent_copyRecord(WexHandle h, WexComponentRecord* out);

// Stores the sizes in the record without messages (while the component is being made,
// or as the first step of a size change).
void wexSizes_store(WexHandle h, const WexSizes& sizes);

// Sets the sizes through the component setters, which send their messages when a size
// changes.
void wexSizes_set(WexHandle h, const WexSizes& sizes);
