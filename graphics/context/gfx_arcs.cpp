// Arcs, ellipses and round rectangles: a walk over each quadrant between two rays.
#include <algorithm>
#include <climits>

#include "graphics/context/gfx_primitives.h"
#include "graphics/context/gfx_primitives_internal.h"

namespace {

// Clamps instead of truncating, so a coordinate far off the surface stays far off and can't wrap
// round into view.
std::int32_t c32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// Inside a quadrant the walk knows only distances from the centre, v across and i down or up. The
// signs turn them into screen positions, so one routine serves all four quadrants.
struct Quadrant {
  std::int64_t cx, cy;  // centre of this quadrant
  int sx, sy;           // direction of v and i on the screen
};

// Columns past 32 bits may be clamped, because the span is cut to the clip anyway. A row past them
// has to be dropped: clamping would move it onto a different row.
void quadrantSpan(const Quadrant& q, std::int64_t a, std::int64_t b, std::int64_t i) {
  std::int64_t xa = q.cx + q.sx * a, xb = q.cx + q.sx * b, y = q.cy + q.sy * i;
  if (y < INT32_MIN || y > INT32_MAX) return;
  GfxDrawHSpan(c32(xa), static_cast<std::int32_t>(y), c32(xb));
}

// One quadrant between the local angles a0 < a1 (degrees from the horizontal axis).
void drawQuadrant(const Quadrant& q, std::int64_t rx, std::int64_t ry, int a0, int a1, bool filled) {
  const GfxSurface* surface = gGfxState.current->surface;
  // The points where the two rays meet the ellipse, with cosine read as the sine of 90 - a. For rx
  // = ry = 10 and a0 = 30, xA = 10 * 56755 / 65536 = 8 and yA = 10 * 32768 / 65536 = 5.
  std::int64_t xA = rx * GfxSin16[90 - a0] / 65536, yA = ry * GfxSin16[a0] / 65536;
  std::int64_t xB = rx * GfxSin16[90 - a1] / 65536, yB = ry * GfxSin16[a1] / 65536;
  std::int64_t w1 = surface->width - 1, h1 = surface->height - 1;
  // The surface's extent expressed as distances from the centre in the quadrant's own direction.
  // With sx = +1, cx = -5 and a width of 120, the visible v run from 5 to 124.
  std::int64_t colMax = q.sx > 0 ? w1 - q.cx : q.cx;
  std::int64_t colMin = q.sx > 0 ? std::max<std::int64_t>(0, -q.cx) : std::max<std::int64_t>(0, q.cx - w1);
  std::int64_t rowMax = q.sy > 0 ? h1 - q.cy : q.cy;
  std::int64_t rowMin = q.sy > 0 ? std::max<std::int64_t>(0, -q.cy) : std::max<std::int64_t>(0, q.cy - h1);
  if (colMax < 0 || rowMax < 0 || rx < colMin) return;

  // The walk begins on the horizontal axis and moves towards the vertical one: v only falls and i
  // only rises. That is why passing rowMax or dropping below colMin can end it for good.
  std::int64_t v = rx, i = 0, lastFilled = -1;
  bool started = yA == 0;
  do {
    if (i > rowMax) break;
    if (!started) {
      // Cross products compare the slope of (v, i) with the ray's without a division. The start
      // test accepts a point on the ray and the end test stops only strictly past it, so both end
      // points are drawn. With (xB, yB) = (7, 7), point (7, 7) is kept and (7, 8) ends the walk.
      started = (xA == v && yA <= i) || (yA == i && xA >= v) || yA * v <= i * xA;
    } else if ((xB == v && yB < i) || (yB == i && xB > v) || yB * v < i * xB) {
      break;
    }
    if (i >= rowMin) {
      // A row is filled once, at the first and so widest v that reaches it. Filling doesn't wait
      // for started, since the start ray bounds the early rows: with r = 10, start point (8, 5)
      // and an end angle of 90, row 3 runs from 0 to min(10, 3 * 8 / 5) = 4.
      if (filled) {
        if (i != lastFilled) {
          std::int64_t x1 = std::min(v, yA ? i * xA / yA : xA);
          std::int64_t x2 = yB ? i * xB / yB : xB;
          if (x2 <= x1) quadrantSpan(q, x1, x2, i);
          lastFilled = i;
        }
      } else if (started) {
        quadrantSpan(q, v, v, i);
      }
    }
    // Prefers a step along i while that stays inside the ellipse, otherwise moves in by one column
    // and, if possible, on a row as well. For r = 10, (10, 4) goes to (9, 5) because (10, 5) is
    // outside. Each turn changes v or i, so the loop ends.
    if (i + 1 > ry) {
      --v;
    } else if (GfxEllipseInside(v, i + 1, rx, ry)) {
      ++i;
    } else {
      --v;
      if (GfxEllipseInside(v, i + 1, rx, ry)) ++i;
    }
  } while (v >= colMin);
}

void arc(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t start, std::int32_t end,
         bool filled) {
  // Equal angles are rejected before they are reduced to 0..359. Afterwards 0 and 360 would look
  // the same, and 0 to 360 must draw the whole ellipse.
  if (!gfxCanDraw() || start == end || width < 1 || height < 1) return;
  if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return;
  std::int64_t rx = width / 2, ry = height / 2;
  if (rx > 32767 || ry > 32767) return;
  std::int64_t cx = std::int64_t{x} + rx, cy = std::int64_t{y} + ry;
  // Even sizes: the left and upper halves move in by one, so the ellipse spans exactly
  // width × height pixels.
  std::int64_t leftCx = cx, upperCy = cy;
  // For x = 10 and width 4, rx drops from 2 to 1 and the centres are 12 and 11, giving columns 10
  // to 13.
  if (width % 2 == 0) --rx, --leftCx;
  if (height % 2 == 0) --ry, --upperCy;
  const Quadrant quadrants[4] = {{cx, upperCy, +1, -1}, {leftCx, upperCy, -1, -1}, {leftCx, cy, -1, +1}, {cx, cy, +1, +1}};

  // The second remainder brings negative angles into range: -90 becomes 270. Angles run
  // anticlockwise from the right, and the loop takes one quadrant at a time, wrapping past 360
  // when the end is below the start.
  int s = ((start % 360) + 360) % 360, e = ((end % 360) + 360) % 360, q = s / 90;
  for (;;) {
    int boundary = s - s % 90 + 90;
    int t = 90;
    bool last;
    if (s < e && e < boundary) {
      t = e % 90;
      last = true;
    } else {
      last = boundary % 360 == e;
    }
    // drawQuadrant measures from the horizontal axis, so odd quadrants are mirrored. An arc from
    // 100 to 130 lies in quadrant 1 and becomes a0 = 50, a1 = 80, which keeps a0 below a1.
    int a0 = q % 2 == 0 ? s % 90 : 90 - t;
    int a1 = q % 2 == 0 ? t : 90 - s % 90;
    if (a0 < a1) drawQuadrant(quadrants[q], rx, ry, a0, a1, filled);
    if (last) break;
    s = boundary % 360;
    q = (q + 1) % 4;
  }
}

}  // namespace

// Sines of the whole degrees 0 to 90, scaled by 65536.
const std::int32_t GfxSin16[91] = {
    0,     1143,  2287,  3429,  4571,  5711,  6850,  7986,  9120,  10252, 11380, 12504, 13625, 14742, 15854, 16961,
    18064, 19160, 20251, 21336, 22414, 23486, 24550, 25606, 26655, 27696, 28729, 29752, 30767, 31772, 32768, 33753,
    34728, 35693, 36647, 37589, 38521, 39440, 40347, 41243, 42125, 42995, 43852, 44695, 45525, 46340, 47142, 47929,
    48702, 49460, 50203, 50931, 51643, 52339, 53019, 53683, 54331, 54963, 55577, 56175, 56755, 57319, 57864, 58393,
    58903, 59395, 59870, 60326, 60763, 61183, 61583, 61965, 62328, 62672, 62997, 63302, 63589, 63856, 64103, 64331,
    64540, 64729, 64898, 65047, 65176, 65286, 65376, 65446, 65496, 65526, 65536,
};

// Scales py so the ellipse can be tested as a circle of radius rx + 1. For rx = 10, ry = 5 and py
// = 5, q is 5 * 11 / 6 = 9, so px = 6 passes (117 <= 121) and px = 7 doesn't (130).
bool GfxEllipseInside(std::int64_t px, std::int64_t py, std::int64_t rx, std::int64_t ry) {
  if (ry != 0) {
    std::int64_t q = py * (rx + 1) / (ry + 1);
    return px * px + q * q <= (rx + 1) * (rx + 1);
  }
  if (rx != 0) {
    std::int64_t a = px / (rx + 1);
    return a * a + py * py <= 1;
  }
  return px == 0 && py == 0;
}

void GfxDrawArc(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t start,
                std::int32_t end) {
  arc(x, y, width, height, start, end, false);
}

void GfxFillArc(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t start,
                std::int32_t end) {
  // Must precede the next line, which takes the current context; that is null until one has been
  // selected.
  if (!gfxCanDraw()) return;
  GfxSolidStroke solid(gGfxState.current);
  arc(x, y, width, height, start, end, true);
}

// The straight edges stop half an arc short of each corner, where a quarter arc continues them.
// For x = 0, width 20 and arcWidth 8 the top edge covers columns 4 to 15 and the arcs 0 to 3 and
// 16 to 19. Arc sizes of 0 give a plain rectangle, as empty arcs draw nothing.
void GfxDrawRoundRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t arcWidth,
                      std::int32_t arcHeight) {
  if (!gfxCanDraw()) return;
  std::int64_t aw = std::min(arcWidth, width), ah = std::min(arcHeight, height);
  std::int64_t right = std::int64_t{x} + width, bottom = std::int64_t{y} + height;
  GfxDrawHSpan(c32(x + aw / 2), y, c32(right - aw / 2 - 1));
  GfxDrawHSpan(c32(x + aw / 2), c32(bottom - 1), c32(right - aw / 2 - 1));
  GfxDrawVSpan(x, c32(y + ah / 2), c32(bottom - ah / 2 - 1));
  GfxDrawVSpan(c32(right - 1), c32(y + ah / 2), c32(bottom - ah / 2 - 1));
  std::int32_t w = c32(aw), h = c32(ah);
  GfxDrawArc(x, y, w, h, 90, 180);
  GfxDrawArc(x, c32(bottom - ah), w, h, 180, 270);
  GfxDrawArc(c32(right - aw), y, w, h, 0, 90);
  GfxDrawArc(c32(right - aw), c32(bottom - ah), w, h, 270, 360);
}

// Built from a full-height middle block, two side strips between the corners and four quarter
// pies. At (0, 0), 20 by 10 with an 8 by 6 arc, the middle takes columns 4 to 15 and the strips
// take rows 3 to 6.
void GfxFillRoundRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t arcWidth,
                      std::int32_t arcHeight) {
  if (!gfxCanDraw()) return;
  std::int64_t aw = std::min(arcWidth, width), ah = std::min(arcHeight, height);
  std::int64_t g = aw / 2, h = std::int64_t{height} - 2 * (ah / 2);
  std::int64_t right = std::int64_t{x} + width, bottom = std::int64_t{y} + height;
  GfxFillRect(c32(x + g), y, c32(width - 2 * g), height);
  GfxFillRect(x, c32(y + ah / 2), c32(g), c32(h));
  GfxFillRect(c32(right - g), c32(y + ah / 2), c32(g), c32(h));
  GfxSolidStroke solid(gGfxState.current);
  std::int32_t w = c32(aw), hh = c32(ah);
  GfxFillArc(x, y, w, hh, 90, 180);
  GfxFillArc(x, c32(bottom - ah), w, hh, 180, 270);
  GfxFillArc(c32(right - aw), y, w, hh, 0, 90);
  GfxFillArc(c32(right - aw), c32(bottom - ah), w, hh, 270, 360);
}
