// The media types the handset plays for each kind of media data.
#pragma once

#include <cstdint>

namespace quor {

// Kind 2 (sound) stores 356 and kind 3 (images) 556 and answers 0; any other kind stores
// 0 and answers -1.
std::int32_t RkMediaInfoGetMediaType(std::int32_t kind, std::int32_t* out);

}  // namespace quor
