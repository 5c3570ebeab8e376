// The still-image players: JPEG (id 356) and PNG (id 556) pictures shown as media, with a
// preview rectangle, an end of media as soon as they start and a PNG snapshot. One family
// built twice; each handler keeps its own players.
#pragma once

#include <cstdint>

#include "media/registry/media_handler.h"

namespace quor {

constexpr std::int32_t kMediaJpegImage = 356, kMediaPngImage = 556;
constexpr std::int32_t kPngCrcControl = 0x10000012;

const MediaHandler* jpegImageHandler();
const MediaHandler* pngImageHandler();

}  // namespace quor
