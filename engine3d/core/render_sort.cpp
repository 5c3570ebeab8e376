// Sorting of the queued polygons, back to front by descending key.
#include "backend.h"
#include "render_internal.h"
#include "stream_reader.h"

namespace l3d {

namespace {

// Fills the context's index array with polygon numbers and orders them so that their keys run from
// high to low. The quicksort brings ranges down to small pieces and one insertion pass finishes
// the array. Where the back end groups opaque polygons, those with keys from 0x7F000000 up are
// placed in front and skip the quicksort.
const int32_t kSmallRange = 10;

// Quicksort by descending key; ranges of up to kSmallRange elements are
// left for the insertion pass.
void quicksortDescending(uint16_t* idx, const int32_t* keys, int32_t lo, int32_t hi) {
  // Work goes on with the smaller side, so each push at least halves the current range and 64
  // entries outlast any 32-bit count.
  struct Range {
    int32_t lo, hi;
  } stack[64];
  int32_t depth = 0;
  for (;;) {
    while (hi - lo + 1 > kSmallRange) {
      const int32_t pivot = keys[idx[lo + (hi - lo) / 2]];
      int32_t i = lo, j = hi;
      while (i <= j) {
        while (keys[idx[i]] > pivot) ++i;
        while (keys[idx[j]] < pivot) --j;
        if (i <= j) {
          const uint16_t t = idx[i];
          idx[i++] = idx[j];
          idx[j--] = t;
        }
      }
      // Push the larger side, keep working on the smaller one.
      if (j - lo > hi - i) {
        stack[depth++] = Range{lo, j};
        lo = i;
      } else {
        stack[depth++] = Range{i, hi};
        hi = j;
      }
    }
    if (depth == 0) return;
    const Range r = stack[--depth];
    lo = r.lo, hi = r.hi;
  }
}

void insertionPass(uint16_t* idx, const int32_t* keys, int32_t count) {
  for (int32_t i = 1; i < count; ++i) {
    const uint16_t v = idx[i];
    int32_t j = i;
    // The strict comparison leaves equal keys in the order they already have.
    while (j > 0 && keys[idx[j - 1]] < keys[v]) {
      idx[j] = idx[j - 1];
      --j;
    }
    idx[j] = v;
  }
}

bool reserveIndex(Render* r, int32_t count) {
  const uint32_t needed = (static_cast<uint32_t>(count) * 2 + 3) & ~3u;
  if (r->sortIndex && r->sortIndexBytes >= needed) return true;
  freeBlock(r->allocator, r->sortIndex);
  // Room for the whole polygon capacity plus 512 spare indices, rounded to 4 bytes, so a growing
  // count does not allocate each time: a capacity of 100 gives 1224 bytes.
  const uint32_t bytes = (static_cast<uint32_t>(r->polygonCapacity) * 2 + 1027) & ~3u;
  r->sortIndex = static_cast<uint16_t*>(allocBlock(r->allocator, bytes < needed ? needed : bytes));
  // A failed allocation records size 0, so the next call tries again.
  r->sortIndexBytes = r->sortIndex ? (bytes < needed ? needed : bytes) : 0;
  return r->sortIndex != nullptr;
}

}  // namespace

bool sortPolygons(Render* r) {
  const int32_t count = r->polygonCount;
  if (!reserveIndex(r, count)) return false;
  uint16_t* idx = r->sortIndex;
  const int32_t* keys = r->sortKeys;
  int32_t n = 0;
  const bool opaqueGroup = backend::traits().opaqueGroupSort;
  if (opaqueGroup)
    for (int32_t i = 0; i < count; ++i)
      if (keys[i] >= 0x7F000000) idx[n++] = static_cast<uint16_t>(i);
  const int32_t firstBlended = n;
  for (int32_t i = 0; i < count; ++i)
    if (!opaqueGroup || keys[i] < 0x7F000000) idx[n++] = static_cast<uint16_t>(i);
  if (count - firstBlended <= 1) return true;
  quicksortDescending(idx, keys, firstBlended, count - 1);
  // Starts at index 0, so the opaque group is put in key order here too.
  insertionPass(idx, keys, count);
  return true;
}

}  // namespace l3d
