/*
 * Sorts fixed-size records in place with a quicksort that never learns their type, only their size
 * and a comparison callback. GfxSortElements screens the arguments and turns a count into the
 * inclusive bounds that QuickSortRecords partitions. Records that compare equal may change their
 * order.
 */
#include "graphics/porting/gfx_sort.h"

#include <utility>

namespace {

unsigned char* recordAt(void* base, std::int32_t i, std::size_t size) {
  return static_cast<unsigned char*>(base) + static_cast<std::size_t>(i) * size;
}

void exchange(unsigned char* a, unsigned char* b, std::size_t size) {
  if (a == b) return;
  for (std::size_t k = 0; k < size; ++k) std::swap(a[k], b[k]);
}

}  // namespace

void QuickSortRecords(void* base, std::int32_t first, std::int32_t last, std::size_t size, GfxRecordCompare compare) {
  // Recurse into the smaller part and loop over the larger, so the depth stays logarithmic.
  while (first < last) {
    std::int32_t middle = first + (last - first) / 2;
    exchange(recordAt(base, middle, size), recordAt(base, last, size), size);
    unsigned char* pivot = recordAt(base, last, size);
    // The pivot waits at last while records that compare below it gather before store: 7 1 4 9 2
    // has pivot 4, becomes 7 1 2 9 4, then 1 2 7 9 4, and the exchange after the loop gives 1 2 4
    // 9 7.
    std::int32_t store = first;
    for (std::int32_t i = first; i < last; ++i)
      if (compare(recordAt(base, i, size), pivot) < 0) exchange(recordAt(base, i, size), recordAt(base, store++, size), size);
    exchange(recordAt(base, store, size), pivot, size);
    if (store - first < last - store) {
      QuickSortRecords(base, first, store - 1, size, compare);
      first = store + 1;
    } else {
      QuickSortRecords(base, store + 1, last, size, compare);
      last = store - 1;
    }
  }
}

void GfxSortElements(void* base, std::int32_t count, std::size_t size, GfxRecordCompare compare) {
  if (base && count > 1 && size > 0) QuickSortRecords(base, 0, count - 1, size, compare);
}
