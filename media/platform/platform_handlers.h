// The platform players' handlers in the order detection tries them; the barcode reader,
// which takes any data, is last.
#pragma once

#include <cstdint>

#include "media/registry/media_handler.h"

namespace quor {

const MediaHandler* const* platformHandlers(std::int32_t* count);

}  // namespace quor
