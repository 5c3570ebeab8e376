/*
 * Draws points, lines and triangles into a 16-bit target with five bits per channel, clipped to
 * the rectangle in RasterContext. For triangles, chooseFiller turns a surface kind and its flag
 * bits into a number, and drawTriangle uses that number to pick a span loop from a table, then
 * walks the edges and hands the loop each visible row. Points and lines skip the table and blend
 * pixel by pixel. The order of Group, the offsets in FillerTable and the bases in chooseFiller
 * form one numbering and must change together.
 */
#include "soft_raster.h"

#include <algorithm>
#include <utility>

#include "fixed_math.h"

namespace l3d::soft {

// Averages per channel without unpacking: shared bits plus half of the differing ones. The mask
// removes bits that the shift pushes into the channel below. 31 with 0 gives 15.
uint16_t blendHalf(uint16_t f, uint16_t s) { return static_cast<uint16_t>((f & s) + (((f ^ s) >> 1) & 0x3DEF)); }

// Adds per channel and stops at 31. The sum's carry out of each channel is isolated, then spread
// into a full 31 in m. For 20 + 20 the carry makes m 31, 40 - 31 leaves 9 with nothing spilling
// over, and OR with 31 gives 31. For 10 + 5 m is 0 and 15 comes out.
uint16_t blendAdd(uint16_t f, uint16_t s) {
  const uint32_t m = (((((((s ^ f) & 0x7BDEu) + ((s & f) << 1)) >> 5) & 0x0421u) + 0x3DEFu) ^ 0x3DEFu);
  return static_cast<uint16_t>(m | (f + s - m));
}

// Subtracts s from f per channel and stops at 0. Adding s to the inverse of f carries exactly
// where s is larger; there both sides become 31 and cancel. 10 - 20 has 21 + 20 = 41, a carry, so
// 0; 20 - 5 has 11 + 5 = 16, no carry, so 15.
uint16_t blendSubtract(uint16_t f, uint16_t s) {
  const uint32_t nf = ~static_cast<uint32_t>(f);
  const uint32_t m = (((((((nf & 0x7BDEu) ^ (s & 0x7BDEu)) + ((s & nf) << 1)) >> 5) & 0x0421u) + 0x3DEFu) ^ 0x3DEFu);
  return static_cast<uint16_t>((f | m) - (m | s));
}

uint16_t blend(int mode, uint16_t f, uint16_t s) {
  switch (mode) {
    case 1: return blendHalf(f, s);
    case 2: return blendAdd(f, s);
    case 3: return blendSubtract(f, s);
    default: return s;
  }
}

namespace {

// fillerFor compares these values with <=, so the untextured groups must stay ahead of the
// textured ones.
enum Group { kFlat, kFlatRamp, kRamp, kRampSphere, kDirect, kIndexed, kIndexedLit, kIndexedLitSphere };

// Five 16.16 quantities in fixed order: texture u and v, intensity, sphere u and v. step is the
// change per pixel to the right.
struct Span {
  int32_t value[5];
  int32_t step[5];
};

// G picks the colour source, B the blend mode, T skips zero texels and Toon remaps the light
// level. Being template arguments, they cost no test per pixel. Groups other than kFlat need
// texture0, and the sphere groups need texture1 as well.
template <int G, int B, bool T, bool Toon>
void fillSpan(const RasterContext& rc, uint16_t* dst, int32_t count, Span s) {
  const Texture* t0 = rc.texture0;
  const Texture* t1 = rc.texture1;
  const auto* texels16 = t0 ? static_cast<const uint16_t*>(t0->texels.pixels) : nullptr;
  const auto* texels8 = t0 ? static_cast<const uint8_t*>(t0->texels.pixels) : nullptr;
  const int32_t pitch0 = t0 ? t0->texels.pitch : 0;
  const auto* shades = t0 ? static_cast<const uint16_t*>(t0->shades.pixels) : nullptr;
  const auto* sphere = t1 ? static_cast<const uint16_t*>(t1->texels.pixels) : nullptr;
  const int32_t pitch1 = t1 ? t1->texels.pitch : 0;
  constexpr bool kSphere = G == kRampSphere || G == kIndexedLitSphere;
  for (int32_t n = 0; n < count; ++n, ++dst) {
    const int32_t u = s.value[0], v = s.value[1], i = s.value[2], su = s.value[3], sv = s.value[4];
    // Advancing happens before the colour is found, because a skipped texel leaves the iteration
    // early and would otherwise stall the coordinates.
    for (int k = 0; k < 5; ++k) s.value[k] = wadd(s.value[k], s.step[k]);
    // Takes the top five bits of an 8-bit intensity: 200 becomes level 25.
    int32_t level = (i >> 19) & 31;
    if constexpr (Toon) level = rc.toonRamp[level];
    uint16_t colour;
    if constexpr (G == kFlat) {
      colour = rc.flatColour;
    } else if constexpr (G == kFlatRamp) {
      colour = texels16[rc.rampIndex * pitch0 + 31];
    } else if constexpr (G == kRamp || G == kRampSphere) {
      colour = texels16[rc.rampIndex * pitch0 + level];
    } else if constexpr (G == kDirect) {
      // Coordinates wrap at 256 through the mask, negative ones included. The pitch counts pixels,
      // not bytes, since it offsets a typed pointer.
      colour = texels16[((v >> 16) & 255) * pitch0 + ((u >> 16) & 255)];
      if constexpr (T)
        if (colour == 0) continue;
    } else {
      const uint8_t index = texels8[((v >> 16) & 255) * pitch0 + ((u >> 16) & 255)];
      if constexpr (T)
        if (index == 0) continue;
      // The shade table holds 256 colours per light level; unlit surfaces use level 31.
      // Transparency was tested on the index, so a shade that happens to be 0 is still drawn.
      colour = shades[(G == kIndexed ? 31 : level) * 256 + index];
    }
    uint16_t out = B == 0 ? colour : blend(B, *dst, colour);
    // The sphere map is 64 by 64 and is added after blending with the background, so the highlight
    // is not weakened by the blend mode.
    if constexpr (kSphere) out = blendAdd(out, sphere[((sv >> 16) & 63) * pitch1 + ((su >> 16) & 63)]);
    *dst = out;
  }
}

using Filler = void (*)(const RasterContext&, uint16_t*, int32_t, Span);

// Untextured groups keep the blend mode in the two low bits, and the ramp ones toon in bit 2.
// Textured groups use bit 0 for transparency, bits 1 and 2 for blending and bit 3 for toon.
template <int G, int Index>
constexpr Filler fillerFor() {
  if constexpr (G <= kFlatRamp) return fillSpan<G, Index & 3, false, false>;
  if constexpr (G <= kRampSphere) return fillSpan<G, Index & 3, false, (Index & 4) != 0>;
  return fillSpan<G, (Index >> 1) & 3, (Index & 1) != 0, (Index & 8) != 0>;
}

template <int G, int... I>
constexpr void fillGroup(Filler* out, std::integer_sequence<int, I...>) {
  ((out[I] = fillerFor<G, I>()), ...);
}

struct FillerTable {
  Filler entry[72];
  FillerTable() {
    fillGroup<kFlat>(entry + 0, std::make_integer_sequence<int, 4>{});
    fillGroup<kFlatRamp>(entry + 4, std::make_integer_sequence<int, 4>{});
    fillGroup<kRamp>(entry + 8, std::make_integer_sequence<int, 8>{});
    fillGroup<kRampSphere>(entry + 16, std::make_integer_sequence<int, 8>{});
    fillGroup<kDirect>(entry + 24, std::make_integer_sequence<int, 8>{});
    fillGroup<kIndexed>(entry + 32, std::make_integer_sequence<int, 8>{});
    fillGroup<kIndexedLit>(entry + 40, std::make_integer_sequence<int, 16>{});
    fillGroup<kIndexedLitSphere>(entry + 56, std::make_integer_sequence<int, 16>{});
  }
};

// Built on the first call and shared from then on.
const FillerTable& fillers() {
  static const FillerTable table;
  return table;
}

bool inClip(const RasterContext& rc, int32_t x, int32_t y) {
  return x >= rc.clipLeft && x < rc.clipRight && y >= rc.clipTop && y < rc.clipBottom;
}

void plot(const RasterContext& rc, int32_t x, int32_t y, uint16_t colour, int mode) {
  uint16_t* p = static_cast<uint16_t*>(rc.target.pixels) + static_cast<int64_t>(y) * rc.target.pitch + x;
  *p = blend(mode, *p, colour);
}

// 16.16 edge walker.
struct Edge {
  int32_t x, dx;
};

}  // namespace

// Packs flag bits into the index layout fillerFor expects. For LitColour, c of 0x2A has the sphere
// bit, toon and blend mode 1, giving 16 + 5 = 21. An unsupported texture format gives -1, which
// drawTriangle ignores.
int32_t chooseFiller(SurfaceKind kind, uint32_t c) {
  const uint32_t b = (c >> 1) & 3, k = (c >> 16) & 255, sphereKind = (c >> 24) & 255;
  const bool sphere = (c & 0x20) != 0;
  switch (kind) {
    case SurfaceKind::FlatColour: return static_cast<int32_t>(b);
    case SurfaceKind::FigureColour: return static_cast<int32_t>(4 + b);
    case SurfaceKind::LitColour: return static_cast<int32_t>((sphere ? 16 : 8) + ((c >> 1) & 7));
    case SurfaceKind::Textured:
      if ((k & 0x7F) != 8) return -1;
      return static_cast<int32_t>(((k & 0x80) ? 32 : 24) + (c & 7));
    case SurfaceKind::LitTextured:
      if ((k & 0x7F) != 8) return -1;
      // Texels that are direct colours have no shade table, so a lit surface of this sort takes
      // the same fillers as an unlit one.
      if (!(k & 0x80)) return static_cast<int32_t>(24 + (c & 7));
      if (sphere && sphereKind == 6) return static_cast<int32_t>(56 + (c & 15));
      return static_cast<int32_t>(40 + (c & 15));
  }
  return -1;
}

void drawPoint(const RasterContext& rc, int32_t x, int32_t y, uint16_t colour, int mode) {
  if (rc.target.pixels && inClip(rc, x, y)) plot(rc, x, y, colour, mode);
}

void drawLine(const RasterContext& rc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, int mode) {
  if (!rc.target.pixels) return;
  if (x0 == x1) {
    if (x0 < rc.clipLeft || x0 >= rc.clipRight) return;
    // Both ends of a line are drawn, while the clip's right and bottom are exclusive, hence the -
    // 1. A line wholly outside leaves an empty range.
    const int32_t top = std::max(std::min(y0, y1), rc.clipTop), bottom = std::min(std::max(y0, y1), rc.clipBottom - 1);
    for (int32_t y = top; y <= bottom; ++y) plot(rc, x0, y, colour, mode);
    return;
  }
  if (y0 == y1) {
    if (y0 < rc.clipTop || y0 >= rc.clipBottom) return;
    const int32_t left = std::max(std::min(x0, x1), rc.clipLeft), right = std::min(std::max(x0, x1), rc.clipRight - 1);
    for (int32_t x = left; x <= right; ++x) plot(rc, x, y0, colour, mode);
    return;
  }
  // Walking left to right means x never falls, which lets the loop stop for good once past the
  // right clip.
  if (x0 > x1) std::swap(x0, x1), std::swap(y0, y1);
  const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0, ady = dy < 0 ? -dy : dy;
  const int32_t sy = dy < 0 ? -1 : 1;
  const bool xMajor = dx >= ady;
  const int64_t major = xMajor ? dx : ady, minor = xMajor ? ady : dx;
  // Starting at half of the 2 * major period centres the steps. From (0,0) to (4,2) the error runs
  // 4, 0, -4, and the first step in y comes between x = 1 and x = 2.
  int64_t error = major;
  int32_t x = x0, y = y0;
  for (int64_t n = 0; n <= major; ++n) {
    if (inClip(rc, x, y)) {
      plot(rc, x, y, colour, mode);
    } else if (x >= rc.clipRight || (sy > 0 ? y >= rc.clipBottom : y < rc.clipTop)) {
      break;  // left the clip on the side the line moves towards
    }
    error -= 2 * minor;
    if (xMajor) ++x;
    else y += sy;
    if (error < 0) {
      if (xMajor) y += sy;
      else ++x;
      error += 2 * major;
    }
  }
}

void drawTriangle(const RasterContext& rc, int32_t filler, const RasterVertex& v0, const RasterVertex& v1,
                  const RasterVertex& v2) {
  if (filler < 0 || !rc.target.pixels) return;
  const RasterVertex* a = &v0;
  const RasterVertex* m = &v1;
  const RasterVertex* b = &v2;
  // Three exchanges order the corners by y: a on top, m in the middle, b at the bottom.
  if (m->y < a->y) std::swap(a, m);
  if (b->y < m->y) std::swap(m, b);
  if (m->y < a->y) std::swap(a, m);
  if ((a->x < rc.clipLeft && m->x < rc.clipLeft && b->x < rc.clipLeft) ||
      (a->x >= rc.clipRight && m->x >= rc.clipRight && b->x >= rc.clipRight) || b->y < rc.clipTop ||
      a->y >= rc.clipBottom || a->y == b->y)
    return;
  const Filler fill = fillers().entry[filler];
  // One over the height in 16.16; the equal-y rejection above keeps the divisor from being zero.
  const int32_t r = 0x10000 / (b->y - a->y);
  Edge longEdge{wshl(a->x, 16), wmul(b->x - a->x, r)};
  int32_t longSlope[5];
  for (int k = 0; k < 5; ++k) longSlope[k] = wmul(b->value[k] - a->value[k], r);
  const int32_t dyM = m->y - a->y;
  // The signed distance from the long edge a-b to m on m's row. Positive means m lies to the
  // right, so the long edge bounds the spans on the left.
  const int32_t d = wsub(wshl(m->x - a->x, 16), wmul(longEdge.dx, dyM));
  int32_t width;
  Span span{};
  // Rounds away from zero, so a sliver half a pixel wide gets width 1 or -1 and the division below
  // never meets zero.
  if (d > 0) width = (d >> 16) + ((d & 0xFFFF) ? 1 : 0);
  else if (d < 0) width = d >> 16;
  else width = -1;
  if (d != 0) {
    // The step per pixel holds for the whole triangle. With width 10 and a value 200 higher at m
    // than on the long edge, it is 6553 * 200, just under 20 in 16.16.
    const int32_t inv = 0x10000 / width;
    for (int k = 0; k < 5; ++k)
      span.step[k] = wmul(inv, wsub(m->value[k] - a->value[k], wmul(longSlope[k], dyM) >> 16));
  }
  const bool longOnLeft = width > 0;
  int32_t value[5], valueSlope[5];
  for (int k = 0; k < 5; ++k) value[k] = wshl(a->value[k], 16);

  // Fills the rows from top up to but not including bottom. Upper must run before lower, because
  // the long edge, and the values when it is on the left, carry on from one to the other.
  auto half = [&](const RasterVertex* top, const RasterVertex* bottom, bool upper) {
    const int32_t rows = bottom->y - top->y;
    if (rows <= 0) return;
    const int32_t rs = 0x10000 / rows;
    Edge shortEdge{wshl(top->x, 16), wmul(bottom->x - top->x, rs)};
    if (!longOnLeft) {
      for (int k = 0; k < 5; ++k) {
        // When the short edge is on the left, the values follow it and must restart at m for the
        // lower half.
        if (!upper) value[k] = wshl(top->value[k], 16);
        valueSlope[k] = wmul(bottom->value[k] - top->value[k], rs);
      }
    } else {
      for (int k = 0; k < 5; ++k) valueSlope[k] = longSlope[k];
    }
    Edge& left = longOnLeft ? longEdge : shortEdge;
    Edge& right = longOnLeft ? shortEdge : longEdge;
    for (int32_t y = top->y; y < bottom->y; ++y) {
      if (y >= rc.clipBottom) return;
      if (y >= rc.clipTop) {
        int32_t x0 = left.x >> 16, x1 = right.x >> 16;
        Span s = span;
        for (int k = 0; k < 5; ++k) s.value[k] = value[k];
        if (x0 < rc.clipLeft) {
          // Moves the values along to the first visible pixel, so the texture stays in place when
          // the left side is cut.
          for (int k = 0; k < 5; ++k) s.value[k] = wadd(s.value[k], wmul(s.step[k], rc.clipLeft - x0));
          x0 = rc.clipLeft;
        }
        if (x1 > rc.clipRight) x1 = rc.clipRight;
        if (x1 > x0) {
          uint16_t* row = static_cast<uint16_t*>(rc.target.pixels) + static_cast<int64_t>(y) * rc.target.pitch;
          fill(rc, row + x0, x1 - x0, s);
        }
      }
      // Runs for rows above the clip too; otherwise edges and values would be behind when the
      // first visible row is reached.
      left.x = wadd(left.x, left.dx);
      right.x = wadd(right.x, right.dx);
      for (int k = 0; k < 5; ++k) value[k] = wadd(value[k], valueSlope[k]);
    }
  };
  half(a, m, true);
  half(m, b, false);
}

}  // namespace l3d::soft
