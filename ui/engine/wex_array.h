// The growable array of 32-bit values (tag "ARRY") that holds children, items, widths
// and lines: a handle block {tag, capacity, count, data handle} and a data block.
#pragma once

#include <cstdint>

#include "ui/engine/wex_types.h"

struct WexArrayRecord {
  std::uint32_t tag;
  std::int32_t capacity;
  std::int32_t count;
  WexHandle data;
};

// -1 when it cannot be made (nothing left allocated).
WexHandle wexArray_create();
void wexArray_destroy(WexHandle array);
std::int32_t wexArray_count(WexHandle array);
std::int32_t wexArray_get(WexHandle array, std::int32_t index);
std::int32_t wexArray_append(WexHandle array, std::int32_t value);
// 0, or -1 when the array cannot grow; an index outside [0, count] raises 3.
std::int32_t wexArray_insert(WexHandle array, std::int32_t value, std::int32_t index);
void wexArray_remove(WexHandle array, std::int32_t index);
void wexArray_clear(WexHandle array);
std::int32_t wexArray_capacity(WexHandle array);
