/*
 * Resolves integer handles to contexts and surfaces and passes drawing requests on to the Gfx
 * primitives. The primitives take no context argument, so each drawing function makes its context
 * current through select() first, and a handle that names nothing ends the request there. The
 * colour, clip and stroke functions work on the context directly without selecting it. Polygon
 * fills are worked out here as horizontal spans row by row, and RGB arrays are drawn by wrapping
 * the caller's values as a surface.
 */
#include "graphics/porting/rk_graphics.h"

#include <algorithm>

#include "graphics/backend/gfx_blit.h"
#include "graphics/context/gfx_context.h"
#include "graphics/context/gfx_font_hooks.h"
#include "graphics/context/gfx_primitives.h"
#include "graphics/context/gfx_primitives_internal.h"
#include "graphics/porting/gfx_sort.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/napp_display.h"
#include "vm/platform/host_handles.h"

namespace {

// Sizes the crossing buffer of the polygon fill: an edge adds at most one crossing to a row and
// there are as many edges as vertices, so 16 places are enough for 16 vertices.
constexpr std::int32_t kMaxPolygonVertices = 16;

// Selects the context; none for the invalid handles.
GfxContext* select(RkGraphicsHandle graphics) {
  GfxContext* c = RkGraphicsFromHandle(graphics);
  if (c) GfxContextSelect(c);
  return c;
}

// Contexts live in platform memory beyond a VM run (the manager's display makes them
// too), and so do their handles.
const quor::HostHandleKind kGraphicsContextKind{"graphics context"};

// Outline sizes get their extra pixel here. INT32_MAX stays as it is, because adding 1 to it would
// be signed overflow.
std::int32_t grow(std::int32_t v) { return v == INT32_MAX ? v : v + 1; }

void drawImage(RkGraphicsHandle graphics, RkImageHandle image, std::int32_t x, std::int32_t y, std::int32_t transform,
               std::uint32_t mode) {
  GfxSurface* s = RkImageFromHandle(image);
  // The range test must come before the table lookup below, which transform indexes. select()
  // comes last, so a refused image or transform leaves the current context alone.
  if (!s || transform < 0 || transform > 7 || !select(graphics)) return;
  GfxDrawImage(x, y, 0, 0, s->width, s->height, s, GfxJavaTransformTable[transform] | mode);
}

}  // namespace

GfxContext* RkGraphicsFromHandle(RkGraphicsHandle graphics) {
  return quor::hostHandleAs<GfxContext>(kGraphicsContextKind, graphics);
}

GfxSurface* RkImageFromHandle(RkImageHandle image) {
  // 0 has to be caught before the handle lookup, since it stands for the virtual screen and is not
  // an entry in the table.
  if (image == 0) return RkDisplayGetVirtualScreen();
  return quor::hostHandleAs<GfxSurface>(kGfxSurfaceHandleKind, image);
}

RkImageHandle RkImageToHandle(const GfxSurface* surface) {
  std::int32_t handle = quor::hostHandleFor(kGfxSurfaceHandleKind, surface);
  return handle ? handle : kRkInvalidHandle;
}

RkGraphicsHandle RkGraphicsCreate(RkImageHandle image) {
  GfxContext* c = GfxContextInit(nullptr, RkImageFromHandle(image));
  if (!c) return kRkInvalidHandle;
  GfxContextReset(c);
  std::int32_t handle = quor::hostHandleFor(kGraphicsContextKind, c);
  if (handle) return handle;
  // Without a handle no caller could ever name or destroy this context, so it is freed at once.
  GfxContextFree(c);
  return kRkInvalidHandle;
}

void RkGraphicsDestroy(RkGraphicsHandle graphics) {
  GfxContext* c = RkGraphicsFromHandle(graphics);
  // The handle is withdrawn before the context is freed, so that it never names freed memory.
  quor::hostHandleRelease(kGraphicsContextKind, c);
  GfxContextFree(c);
}

bool RkGraphicsIsLive(RkGraphicsHandle graphics) { return RkGraphicsFromHandle(graphics) != nullptr; }

std::uint32_t RkGraphicsSetColor(RkGraphicsHandle graphics, std::uint32_t rgb) {
  GfxContext* c = RkGraphicsFromHandle(graphics);
  return c ? GfxContextSetColor(c, rgb) : 0;
}

void RkGraphicsGetClip(RkGraphicsHandle graphics, RkRect* clip) {
  GfxContext* c = RkGraphicsFromHandle(graphics);
  // A dead handle leaves *clip unwritten; callers that may hold one need to fill it beforehand.
  if (!c) return;
  GfxRect r = GfxContextGetClip(c);
  *clip = RkRect{r.x, r.y, r.width, r.height};
}

void RkGraphicsSetClip(RkGraphicsHandle graphics, const RkRect* clip) {
  GfxContext* c = RkGraphicsFromHandle(graphics);
  if (!c) return;
  // The context keeps its clip in 16-bit fields, so only the low 16 bits of each value survive: x
  // = 70000 becomes 4464 and x = -100000 becomes 31072.
  GfxRect r{static_cast<std::int16_t>(clip->x), static_cast<std::int16_t>(clip->y),
            static_cast<std::uint16_t>(clip->width), static_cast<std::uint16_t>(clip->height)};
  GfxContextSetClip(c, &r);
}

void RkGraphicsSetStrokeStyle(RkGraphicsHandle graphics, std::int32_t style) {
  if (GfxContext* c = RkGraphicsFromHandle(graphics)) GfxContextSetStrokeStyle(c, style);
}

void RkGraphicsDrawLine(RkGraphicsHandle graphics, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (select(graphics)) GfxDrawLine(x1, y1, x2, y2);
}

void RkGraphicsDrawRect(RkGraphicsHandle graphics, const RkRect* r) {
  // There is no test for zero sizes here, unlike in the fills: grow(0) is 1, so a rectangle of
  // width 0 still has an outline one pixel wide.
  if (select(graphics)) GfxDrawRect(r->x, r->y, grow(r->width), grow(r->height));
}

void RkGraphicsFillRect(RkGraphicsHandle graphics, const RkRect* r) {
  // Only zero sizes stop here. Negative ones go on to GfxFillRect.
  if (r->width != 0 && r->height != 0 && select(graphics)) GfxFillRect(r->x, r->y, r->width, r->height);
}

void RkGraphicsDrawRoundRect(RkGraphicsHandle graphics, const RkRect* r, std::int32_t arcWidth, std::int32_t arcHeight) {
  // One arc size of zero clears the other too, so the primitive gets either two nonzero arc sizes
  // or none.
  if (arcWidth == 0 || arcHeight == 0) arcWidth = arcHeight = 0;
  if (select(graphics)) GfxDrawRoundRect(r->x, r->y, grow(r->width), grow(r->height), arcWidth, arcHeight);
}

void RkGraphicsFillRoundRect(RkGraphicsHandle graphics, const RkRect* r, std::int32_t arcWidth, std::int32_t arcHeight) {
  if (r->width != 0 && r->height != 0 && select(graphics))
    GfxFillRoundRect(r->x, r->y, r->width, r->height, arcWidth, arcHeight);
}

void RkGraphicsDrawString(RkGraphicsHandle graphics, const char16_t* text, std::int32_t length, std::int32_t x,
                          std::int32_t y) {
  if (select(graphics)) GfxDrawText(x, y, text, length);
}

void RkGraphicsDrawArc(RkGraphicsHandle graphics, const RkRect* r, std::int32_t start, std::int32_t end) {
  if (select(graphics)) GfxDrawArc(r->x, r->y, grow(r->width), grow(r->height), start, end);
}

void RkGraphicsFillArc(RkGraphicsHandle graphics, const RkRect* r, std::int32_t start, std::int32_t end) {
  if (r->width != 0 && r->height != 0 && select(graphics)) GfxFillArc(r->x, r->y, r->width, r->height, start, end);
}

void RkGraphicsDrawImage(RkGraphicsHandle graphics, RkImageHandle image, std::int32_t x, std::int32_t y,
                         std::int32_t javaTransform) {
  drawImage(graphics, image, x, y, javaTransform, 0);
}

void RkGraphicsDrawImageBlend(RkGraphicsHandle graphics, RkImageHandle image, std::int32_t x, std::int32_t y,
                              std::int32_t javaTransform) {
  drawImage(graphics, image, x, y, javaTransform, kGfxBlitAlpha);
}

void RkGraphicsFillTriangle(RkGraphicsHandle graphics, const std::int32_t* xs, const std::int32_t* ys, std::int32_t count) {
  if (count != 3 || !select(graphics)) return;
  GfxPoint16 t[3];
  for (int i = 0; i < 3; ++i) t[i] = GfxPoint16{static_cast<std::int16_t>(xs[i]), static_cast<std::int16_t>(ys[i])};
  GfxFillTriangle(1, t);
}

void RkGraphicsDrawRgb(RkGraphicsHandle graphics, const std::uint32_t* argb, std::int32_t count, std::int32_t rowLength,
                       std::int32_t x, std::int32_t y, std::int32_t processAlpha) {
  if (!argb || rowLength == 0 || count <= 0 || !select(graphics)) return;
  std::uint32_t mode = processAlpha ? kGfxBlitAlpha : 0;
  // Taken in 64 bits because -INT32_MIN does not fit 32.
  std::int64_t width = rowLength > 0 ? rowLength : -std::int64_t{rowLength};
  // Only whole rows count: 10 values with a rowLength of 3 make 3 rows and the last value is not
  // drawn. For rowLength -3, 9 values and argb pointing at element 6, rows is 3 and the wrapped
  // block starts at element 6 - 2 * 3 = 0.
  std::int64_t rows = count / width;
  GfxSurface wrapper{};
  // Rows running backwards start the wrapped block at the lowest row in memory.
  const std::uint32_t* lowest = rowLength > 0 ? argb : argb - (rows - 1) * width;
  if (rows < 1 || !GfxSurfaceCreate(&wrapper, GFX_FORMAT_ARGB8888, static_cast<std::int32_t>(width),
                                    static_cast<std::int32_t>(rows), const_cast<std::uint32_t*>(lowest), 0, nullptr))
    return;
  std::int32_t w = wrapper.width, h = wrapper.height;
  if (rowLength > 0) return GfxDrawImage(x, y, 0, 0, w, h, &wrapper, mode);
  // The wrapped block has its rows in memory order, the reverse of the wanted order, so they are
  // drawn one at a time: with h = 3, destination rows y, y + 1, y + 2 take source rows 2, 1, 0.
  for (std::int32_t k = 0; k < h; ++k) {
    // Tested in 64 bits before y + k is formed below, where passing INT32_MAX would overflow.
    if (std::int64_t{y} + k > INT32_MAX) break;
    GfxDrawImage(x, y + k, 0, h - 1 - k, w, 1, &wrapper, mode);
  }
}

void RkGraphicsDrawPolyline(RkGraphicsHandle graphics, const std::int32_t* xs, const std::int32_t* ys, std::int32_t count) {
  if (count < 1 || !select(graphics)) return;
  // A single point has no segment for the loop below, so it is drawn as a line from the point to
  // itself.
  if (count == 1) return GfxDrawLine(xs[0], ys[0], xs[0], ys[0]);
  for (std::int32_t i = 0; i + 1 < count; ++i) GfxDrawLine(xs[i], ys[i], xs[i + 1], ys[i + 1]);
}

// Scanline fill: for each row it collects where the edges cross, sorts the crossings by x and
// draws a line between each pair. For the triangle (0,0) (4,4) (0,4), row 2 crosses at 0 and 2 and
// is painted from 0 to 2.
void RkGraphicsFillPolygon(RkGraphicsHandle graphics, const std::int32_t* xs, const std::int32_t* ys, std::int32_t count) {
  // More vertices than the crossing buffer holds are refused rather than overrun it.
  if (count < 1 || count > kMaxPolygonVertices) return;
  GfxContext* c = select(graphics);
  if (!c) return;
  GfxSolidStroke solid(c);
  std::int64_t ymin = *std::min_element(ys, ys + count), ymax = *std::max_element(ys, ys + count);
  // Rows outside the clip are skipped at both ends, so a polygon reaching from INT32_MIN to
  // INT32_MAX costs no more rows than the clip has.
  ymin = std::max<std::int64_t>(ymin, gGfxState.clipY1);
  for (std::int64_t y = ymin; y <= std::min<std::int64_t>(ymax, gGfxState.clipY2); ++y) {
    std::int64_t crossings[kMaxPolygonVertices];
    int n = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      // Each edge runs from the previous vertex to this one. Vertex 0 pairs with the last, which
      // closes the polygon.
      std::int32_t p = i == 0 ? count - 1 : i - 1;
      // A horizontal edge has no single crossing, and its yb - ya of 0 would be the divisor below.
      if (ys[i] == ys[p]) continue;
      bool down = ys[i] < ys[p];
      std::int64_t xa = down ? xs[i] : xs[p], ya = down ? ys[i] : ys[p];
      std::int64_t xb = down ? xs[p] : xs[i], yb = down ? ys[p] : ys[i];
      // An edge owns its top row but not its bottom one, so a vertex where one edge ends and the
      // next goes on down counts once. That rule alone would leave the row at ymax without
      // crossings, so there the bottom end counts instead: row 4 of the triangle above is painted
      // from 0 to 4.
      bool crosses = (ya <= y && y < yb) || (y == ymax && ya < y && y <= yb);
      // Both factors may reach 2^32: their product is taken in 128 bits. The quotient is
      // at most xb - xa, so the crossing fits 64 bits again.
      if (crosses) crossings[n++] = xa + static_cast<std::int64_t>(static_cast<__int128>(y - ya) * (xb - xa) / (yb - ya));
    }
    // Crossings arrive in edge order and must run left to right before they are paired. The
    // comparison reduces the 64-bit difference to its sign, as cutting it to an int could change
    // the sign.
    GfxSortElements(crossings, n, sizeof crossings[0], [](const void* a, const void* b) {
      std::int64_t d = *static_cast<const std::int64_t*>(a) - *static_cast<const std::int64_t*>(b);
      return d < 0 ? -1 : d > 0 ? 1 : 0;
    });
    // Even-odd rule: crossings 1, 4, 7, 9 paint 1 to 4 and 7 to 9 and leave the gap between them
    // open.
    for (int k = 0; k + 1 < n; k += 2) {
      auto c32 = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
      GfxDrawLine(c32(crossings[k]), static_cast<std::int32_t>(y), c32(crossings[k + 1]), static_cast<std::int32_t>(y));
    }
  }
}

std::int32_t RkGraphicsGetMaxPolygonVertices() { return kMaxPolygonVertices; }

std::int32_t RkImageGetInfo(RkImageHandle image, RkImageInfo* info) {
  GfxSurface* s = RkImageFromHandle(image);
  if (!s) return 0;
  std::int16_t kind;
  // Answers 1 with *info filled. A format outside this list answers 0 and leaves *info as it was.
  // The pixel and palette pointers handed out still belong to the surface.
  switch (GfxSurfaceGetFormat(s)) {
    case GFX_FORMAT_RGB888: kind = 3; break;
    case GFX_FORMAT_ARGB8888: kind = 4; break;
    case GFX_FORMAT_INDEXED8: kind = 1; break;
    case GFX_FORMAT_RGB555:
    case GFX_FORMAT_RGB565:
    case GFX_FORMAT_ARGB4444: kind = 2; break;
    default: return 0;
  }
  *info = RkImageInfo{s->width, s->height, s->rowLength, kind, s->pixels,
                      GfxSurfaceGetFormat(s) == GFX_FORMAT_INDEXED8 ? s->palette : nullptr, s->paletteCount};
  return 1;
}

std::int32_t RkImageGetInfoByRef(const RkImageHandle* cell, RkImageInfo* info) {
  // A cell holding 0 is refused here, although RkImageGetInfo itself would take 0 as the virtual
  // screen.
  return cell && *cell != 0 ? RkImageGetInfo(*cell, info) : 0;
}

RkImageHandle RkImageCreateOffscreen(std::int32_t width, std::int32_t height) {
  GfxScreenGraphics* screen = GfxScreenGraphicsGet();
  if (!screen) return kRkInvalidHandle;
  // The new surface takes the pixel format of the screen's surface, which is why nothing can be
  // made without screen graphics.
  return RkImageToHandle(
      GfxSurfaceCreate(nullptr, GfxSurfaceGetFormat(&screen->surface), width, height, nullptr, 0, nullptr));
}

std::int32_t RkImageGetWidth(RkImageHandle image) {
  GfxSurface* s = RkImageFromHandle(image);
  if (!s) return 0;
  // The surface pointers are compared, not the handles, so the virtual screen answers with the
  // display's size whether it was named by 0 or by a handle of its own.
  return s == RkDisplayGetVirtualScreen() ? NAppDisplayGetWidth() : s->width;
}

std::int32_t RkImageGetHeight(RkImageHandle image) {
  GfxSurface* s = RkImageFromHandle(image);
  if (!s) return 0;
  return s == RkDisplayGetVirtualScreen() ? NAppDisplayGetHeight() : s->height;
}

GfxSurface* RkImageGetSurface(RkImageHandle image) {
  if (image == kRkInvalidHandle) return nullptr;
  if (image != 0) return RkImageFromHandle(image);
  // For 0 the screen handle comes from the display information, not straight from
  // RkDisplayGetVirtualScreen as in RkImageFromHandle.
  RkDisplayInfo info;
  RkDisplayGetInfo(&info);
  return RkImageFromHandle(static_cast<RkImageHandle>(info.screen));
}

std::int32_t RkImageGetPixels(RkImageHandle image, std::int32_t* width, void** pixels) {
  GfxSurface* s = RkImageGetSurface(image);
  // Success is 0 and failure -1 here, while RkImageGetInfo answers 1 and 0. On failure neither
  // output is written.
  if (!s) return -1;
  *width = s->width;
  *pixels = s->pixels;
  return 0;
}
