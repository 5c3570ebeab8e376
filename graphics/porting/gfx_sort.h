// The generic in-place record sort of the graphics engine (the polygon fill's row
// crossings go through it): fixed-size records ordered by a comparison callback.
#pragma once

#include <cstddef>
#include <cstdint>

// compare(a, b) < 0 puts a before b.
using GfxRecordCompare = int (*)(const void* a, const void* b);

// Records first … last (inclusive) of size bytes each; the middle record is the pivot and
// records are exchanged byte by byte.
void QuickSortRecords(void* base, std::int32_t first, std::int32_t last, std::size_t size, GfxRecordCompare compare);
// count records from base; nothing for fewer than two.
void GfxSortElements(void* base, std::int32_t count, std::size_t size, GfxRecordCompare compare);
