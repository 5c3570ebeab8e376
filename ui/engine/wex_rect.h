// Rectangle arithmetic and the placing of content inside a rectangle by a component's
// alignment. A rectangle with a negative width or height is empty; right is x + width
// and bottom is y + height, both saturating at 0x7FFFFFFF.
#pragma once

#include <cstdint>

#include "ui/engine/wex_types.h"

struct WexComponentRecord;

std::int32_t wexSaturatingAdd(std::int32_t a, std::int32_t b);
std::int32_t wexRect_containsPoint(const WexRect* rect, std::int32_t px, std::int32_t py);
std::int32_t wexRect_containsRect(const WexRect* outer, const WexRect* inner);
std::int32_t wexRect_intersects(const WexRect* a, const WexRect* b);
// a becomes the intersection (width and height 0 when the two do not meet).
void wexRect_intersect(WexRect* a, const WexRect* b);
void wexPlaceContent(const WexComponentRecord* record, const WexRect* rect, std::int32_t contentWidth,
                     std::int32_t contentHeight, std::int32_t* outX, std::int32_t* outY);
