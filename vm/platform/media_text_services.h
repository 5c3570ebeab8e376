// What the porting forwarders of the media natives reach in the media library: the text
// encodings of media metadata. The media library installs its conversion when the platform
// starts (mediaInstallTextServices); without it no encoding is known and no text converts.
#pragma once

#include <cstdint>

struct RkMediaTextServices {
  // The encoding codes into the array: their count.
  std::int32_t (*getTextEncodings)(std::int32_t* array, std::int32_t size);
  // Metadata text in the encoding `code` to UTF-16: the unit count, -1 for an unknown code.
  std::int32_t (*textToUnicode)(std::int32_t code, const std::uint8_t* text, std::int32_t length,
                                std::uint16_t* buffer, std::int32_t size);
};
void RkSetMediaTextServices(const RkMediaTextServices* services);  // null: none
