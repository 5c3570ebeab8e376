// Spans, lines, rectangles and triangles of the current context.
#include "graphics/context/gfx_primitives.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "graphics/backend/gfx_primitive_table.h"
#include "graphics/context/gfx_primitives_internal.h"

namespace {

// A reference, not a copy, so the helpers see every select and clip change.
const GfxModuleState& S = gGfxState;

// The inclusive end: origin 10 and size 5 give 14. Huge sizes stop at the largest 32-bit value
// instead of wrapping to the left.
std::int32_t clampedEnd(std::int32_t origin, std::int32_t size) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{origin} + size - 1, INT32_MAX));
}

// Cohen–Sutherland region code against the module clip.
int regionCode(std::int64_t x, std::int64_t y) {
  return (x < S.clipX1 ? 1 : 0) | (x > S.clipX2 ? 2 : 0) | (y < S.clipY1 ? 4 : 0) | (y > S.clipY2 ? 8 : 0);
}

void plot(std::int64_t x, std::int64_t y) {
  // The walk stays between clipped end points; the test only guards the surface.
  if (regionCode(x, y) != 0) return;
  std::int32_t px = static_cast<std::int32_t>(x), py = static_cast<std::int32_t>(y);
  S.primitives->points(S.current, &px, &py, 1, S.current->colour);
}

// The x of edge P–Q on a row; side 1 the left end of the span, side 0 the right.
std::int64_t edgeX(GfxPoint16 p, GfxPoint16 q, std::int64_t row, bool side) {
  GfxPoint16 a = p.x < q.x ? p : q;  // Q on a tie
  GfxPoint16 b = p.x < q.x ? q : p;
  std::int64_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  std::int64_t dx = x1 - x0, dy = y1 > y0 ? y1 - y0 : y0 - y1;
  // The direction in which rows change as x grows. The searches below multiply by it so that
  // rising and falling edges both look ascending.
  std::int64_t g = y0 < y1 ? 1 : -1;
  // A flat edge has no single x for its row, so each side takes its own end.
  if (dy == 0) return side ? x0 : x1;
  if (dx == 0) return x0;
  // A steep edge has one x per row, found in 16.16 fixed point and rounded to the nearest column.
  // From (0, 0) to (3, 6) the step is 32768, and row 3 gives 1.5, rounded to 2.
  if (dx < dy) {
    std::int64_t step = dx * 65536 / dy;
    std::int64_t k = std::min(row > y0 ? row - y0 : y0 - row, dy);
    return (x0 * 65536 + k * step + 32768) >> 16;
  }
  // Shallow: the rounded row of each column moves by at most one step of g, so the
  // first column reaching a row is found by bisection instead of a walk.
  std::int64_t slope = (y1 - y0) * 65536 / dx;
  auto rowAt = [&](std::int64_t k) { return (y0 * 65536 + k * slope + 32768) >> 16; };
  // Bisects for the leftmost column whose rounded row is the target; hi = dx + 1 stands for none.
  // From (0, 0) to (6, 3) the columns have rows 0, 1, 1, 2, 2, 3, 3, so row 1 is first reached at
  // column 1.
  auto firstReaching = [&](std::int64_t target) -> std::int64_t {  // -1 when no column has that row
    std::int64_t lo = 0, hi = dx + 1;
    while (lo < hi) {
      std::int64_t mid = (lo + hi) / 2;
      if (g * rowAt(mid) >= g * target) hi = mid;
      else lo = mid + 1;
    }
    return lo <= dx && rowAt(lo) == target ? lo : -1;
  };
  if (side) {
    std::int64_t k = firstReaching(row);
    return k < 0 ? x1 + 1 : x0 + k;
  }
  // The right end is the column before the next row begins. In the same example row 2 starts at
  // column 3, so row 1 ends at 2. The last row has no successor and runs to x1.
  std::int64_t k = firstReaching(row + g);
  return k < 0 ? x1 : x0 + k - 1;
}

// Takes the ends in either order and cuts them to the clip, since the back end doesn't. With a
// clip starting at 0, columns -5 to 10 become a start of 0 and a length of 11.
void spanBetween(std::int64_t a, std::int64_t row, std::int64_t b) {
  if (row < S.clipY1 || row > S.clipY2) return;
  std::int64_t lo = std::min(a, b), hi = std::max(a, b);
  if (hi < S.clipX1 || lo > S.clipX2) return;
  std::int32_t x = static_cast<std::int32_t>(std::max<std::int64_t>(lo, S.clipX1));
  std::int32_t end = static_cast<std::int32_t>(std::min<std::int64_t>(hi, S.clipX2));
  S.primitives->hspan(S.current, x, static_cast<std::int32_t>(row), end - x + 1, S.current->colour);
}

void fillOneTriangle(GfxPoint16 v1, GfxPoint16 v2, GfxPoint16 v3) {
  // Three conditional swaps sort the corners by y into top, middle and bottom.
  if (v3.y < v1.y) std::swap(v3, v1);
  if (v2.y < v1.y) std::swap(v2, v1);
  if (v3.y < v2.y) std::swap(v3, v2);
  const GfxPoint16 t = v1, m = v2, b = v3;
  // Picks the side for the two short edges; the long edge t-b gets the other. It affects which end
  // of a shallow edge's run is used, while spanBetween puts the ends in order.
  bool left = m.x < b.x;
  // Rows outside the clip draw nothing, so the walk starts and ends at the clip.
  std::int64_t first = std::max<std::int64_t>(t.y, S.clipY1), last = std::min<std::int64_t>(b.y, S.clipY2);
  for (std::int64_t row = first; row <= last; ++row) {
    // Row m.y belongs to the lower edge. A flat top therefore never uses t-m, and on a flat bottom
    // the edge m-b yields m.x, which completes the last row.
    if (row < m.y) spanBetween(edgeX(t, m, row, left), row, edgeX(t, b, row, !left));
    else spanBetween(edgeX(m, b, row, left), row, edgeX(t, b, row, !left));
  }
}

}  // namespace

// Callers must pass this before they touch S.current or S.primitives, either of which can be null.
bool gfxCanDraw() { return !S.nothingToDraw && S.current && S.primitives; }

void GfxDrawHSpan(std::int32_t x1, std::int32_t y, std::int32_t x2) {
  if (gfxCanDraw()) spanBetween(x1, y, x2);
}

void GfxDrawVSpan(std::int32_t x, std::int32_t y1, std::int32_t y2) {
  if (!gfxCanDraw() || x < S.clipX1 || x > S.clipX2) return;
  if (y1 > y2) std::swap(y1, y2);
  if (y2 < S.clipY1 || y1 > S.clipY2) return;
  std::int32_t y = std::max(y1, S.clipY1);
  S.primitives->vspan(S.current, x, y, std::min(y2, S.clipY2) - y + 1, S.current->colour);
}

// Straight lines go to the span functions. Others are first cut to the clip, then plotted one
// pixel per step along the longer axis.
void GfxDrawLine(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  if (!gfxCanDraw()) return;
  if (ay == by) return GfxDrawHSpan(ax, ay, bx);
  if (ax == bx) return GfxDrawVSpan(ax, ay, by);
  std::int64_t x1 = ax, y1 = ay, x2 = bx, y2 = by;
  int c1 = regionCode(x1, y1), c2 = regionCode(x2, y2);
  while (c1 | c2) {
    // A shared bit means both ends lie beyond the same clip edge, so nothing is visible. Getting
    // past this test also keeps the divisors below from being 0, as the ends are then on different
    // sides of the edge used.
    if (c1 & c2) return;
    bool moveStart = c1 != 0;
    int code = moveStart ? c1 : c2;
    std::int64_t x, y;
    // Moves one outer end onto the clip edge. With the clip starting at (0, 0), the line (-10, 0)
    // to (10, 20) gets x = 0 and y = 10 * 20 / 20 = 10.
    if (code & 3) {
      x = (code & 1) ? S.clipX1 : S.clipX2;
      y = y1 + static_cast<std::int64_t>(static_cast<__int128>(x - x1) * (y2 - y1) / (x2 - x1));
    } else {
      y = (code & 4) ? S.clipY1 : S.clipY2;
      x = x1 + static_cast<std::int64_t>(static_cast<__int128>(y - y1) * (x2 - x1) / (y2 - y1));
    }
    if (moveStart) {
      x1 = x, y1 = y;
      c1 = regionCode(x1, y1);
    } else {
      x2 = x, y2 = y;
      c2 = regionCode(x2, y2);
    }
  }
  // Clipped end points lie inside the clip, so they fit 32 bits. (Products above use
  // 128 bits: two 32-bit differences can pass 63 bits.)
  if (y1 == y2) return GfxDrawHSpan(static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1), static_cast<std::int32_t>(x2));
  // Cutting can shrink a slanted line to one row, column or point. Handling that before the steps
  // are computed avoids a division by 0.
  if (x1 == x2) return GfxDrawVSpan(static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1), static_cast<std::int32_t>(y2));
  std::int64_t dx = x2 - x1, dy = y2 - y1;
  std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  if (adx < ady) {
    // Adding 32768 rounds to the nearest pixel: (0, 0) to (2, 4) has a step of 32768 and plots x =
    // 0, 1, 1, 2, 2.
    std::int64_t step = dx * 65536 / ady, fx = x1 * 65536, sy = dy < 0 ? -1 : 1;
    for (std::int64_t k = 0; k <= ady; ++k, fx += step) plot((fx + 32768) >> 16, y1 + k * sy);
  } else {
    std::int64_t step = dy * 65536 / adx, fy = y1 * 65536, sx = dx < 0 ? -1 : 1;
    for (std::int64_t k = 0; k <= adx; ++k, fy += step) plot(x1 + k * sx, (fy + 32768) >> 16);
  }
}

// The outline lies inside the given size, ending at x + width - 1 and y + height - 1. A size of 0
// puts the end before the origin and draws nothing. Corner pixels belong to two spans and are
// drawn twice.
void GfxDrawRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  if (!gfxCanDraw() || width < 0 || height < 0) return;
  std::int32_t x2 = clampedEnd(x, width), y2 = clampedEnd(y, height);
  if (x2 < x || y2 < y) return;
  GfxDrawHSpan(x, y, x2);
  GfxDrawHSpan(x, y2, x2);
  GfxDrawVSpan(x, y, y2);
  GfxDrawVSpan(x2, y, y2);
}

void GfxFillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  if (!gfxCanDraw() || width < 0 || height < 0 || x > S.clipX2 || y > S.clipY2) return;
  std::int32_t x2 = clampedEnd(x, width), y2 = clampedEnd(y, height);
  if (x2 < S.clipX1 || y2 < S.clipY1) return;
  // Only the part inside the clip goes to the back end, as a single fill.
  std::int32_t left = std::max(x, S.clipX1), top = std::max(y, S.clipY1);
  std::int32_t w = std::min(x2, S.clipX2) - left + 1, h = std::min(y2, S.clipY2) - top + 1;
  if (w < 1 || h < 1) return;
  S.primitives->fill(S.current, left, top, w, h, S.current->colour);
}

// count is in triangles, so the array must hold 3 * count points. A count of 0 or less draws
// nothing.
void GfxFillTriangle(std::int32_t count, const GfxPoint16* triangles) {
  if (!gfxCanDraw() || !triangles) return;
  GfxSolidStroke solid(S.current);
  for (std::int32_t i = 0; i < count; ++i) fillOneTriangle(triangles[3 * i], triangles[3 * i + 1], triangles[3 * i + 2]);
}
