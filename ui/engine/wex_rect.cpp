// Rectangles and content placement (see wex_rect.h).
#include "ui/engine/wex_rect.h"

#include <algorithm>
#include <climits>

#include "ui/engine/wex_component.h"

namespace {

// Tests and combines rectangles, and places content in them along each axis separately. The tests
// first sort out rectangles with a negative size, then compare edges through the saturating sums.
// A size of zero is not empty here, so such a rectangle still has a position that can be contained
// or met.
bool isEmpty(const WexRect* r) { return r->width < 0 || r->height < 0; }
std::int32_t right(const WexRect* r) { return wexSaturatingAdd(r->x, r->width); }
std::int32_t bottom(const WexRect* r) { return wexSaturatingAdd(r->y, r->height); }

// One axis: alignment when the content fits, overflow alignment when it does not.
std::int32_t place(std::int32_t start, std::int32_t room, std::int32_t content, std::int32_t align,
                   std::int32_t overflow) {
  // With room 10 and content 7 the slack is 3, so centring adds 1; with content 15 it is -5, and
  // overflow 1 starts 5 before the rectangle, overflow 2 starts 2 before it.
  std::int32_t slack = room - content;
  if (content <= room) return align == 1 ? start : align == 2 ? start + slack : start + slack / 2;
  return overflow == 1 ? start + slack : overflow == 2 ? start + slack / 2 : start;
}

}  // namespace

std::int32_t wexSaturatingAdd(std::int32_t a, std::int32_t b) {
  std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return sum > INT_MAX ? INT_MAX : static_cast<std::int32_t>(sum);
}

std::int32_t wexRect_containsPoint(const WexRect* rect, std::int32_t px, std::int32_t py) {
  if (isEmpty(rect)) return 0;
  // The far edges count as inside, which lets wexRect_containsRect accept a rectangle equal to the
  // outer one.
  return px >= rect->x && px <= right(rect) && py >= rect->y && py <= bottom(rect) ? 1 : 0;
}

std::int32_t wexRect_containsRect(const WexRect* outer, const WexRect* inner) {
  if (isEmpty(outer) || isEmpty(inner)) return 0;
  return wexRect_containsPoint(outer, inner->x, inner->y) && wexRect_containsPoint(outer, right(inner), bottom(inner))
             ? 1
             : 0;
}

std::int32_t wexRect_intersects(const WexRect* a, const WexRect* b) {
  if (isEmpty(a) || isEmpty(b)) return 0;
  // Rectangles that only touch do not meet. One of zero width counts as a position: against x 10,
  // width 5, it meets at 10 but not at 15.
  bool disjoint = (a->width == 0 ? a->x < b->x : right(a) <= b->x) ||
                  (a->height == 0 ? a->y < b->y : bottom(a) <= b->y) ||
                  (b->width == 0 ? b->x < a->x : right(b) <= a->x) ||
                  (b->height == 0 ? b->y < a->y : bottom(b) <= a->y);
  return disjoint ? 0 : 1;
}

void wexRect_intersect(WexRect* a, const WexRect* b) {
  if (isEmpty(a)) return;
  if (isEmpty(b) || !wexRect_intersects(a, b)) {
    a->width = 0;
    a->height = 0;
    return;
  }
  // The results stay in locals until the end because right(a) and bottom(a) still need the old
  // position.
  std::int32_t x = std::max(a->x, b->x);
  std::int32_t y = std::max(a->y, b->y);
  std::int32_t width = std::min(right(a), right(b)) - x;
  std::int32_t height = std::min(bottom(a), bottom(b)) - y;
  *a = {x, y, width < 1 ? 0 : width, height < 1 ? 0 : height};
}

void wexPlaceContent(const WexComponentRecord* record, const WexRect* rect, std::int32_t contentWidth,
                     std::int32_t contentHeight, std::int32_t* outX, std::int32_t* outY) {
  *outX = place(rect->x, rect->width, contentWidth, record->alignX, record->overflowX);
  *outY = place(rect->y, rect->height, contentHeight, record->alignY, record->overflowY);
}
