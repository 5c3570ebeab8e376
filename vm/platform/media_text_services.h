// What the porting forwarders of the media natives reach in the media library: the text
// encodings of media metadata and their conversion. The media layer installs its
// converter (Shift_JIS in full) when its handlers start; until then the stand-in of
// media_text_stand_ins.cpp serves, which knows only the single-byte part of Shift_JIS.
#pragma once

#include <cstdint>

// Writes the one supported encoding code 0 into the array (the stand-in only when size is
// greater than 1); returns 1.
std::int32_t RkMediaGetTextEncodings(std::int32_t* array, std::int32_t size);
// Shift_JIS metadata text to UTF-16: the unit count, -1 for an encoding other than 0
// or bad arguments; the installed converter answers twice `size` when the output is too
// small, which tells a grow-and-retry caller how many units to offer next.
std::int32_t RkMediaTextToUnicode(std::int32_t flag, const std::uint8_t* sjis, std::int32_t length,
                                  std::uint16_t* buffer, std::int32_t size);

struct RkMediaTextServices {
  std::int32_t (*encodings)(std::int32_t* array, std::int32_t size);
  std::int32_t (*toUnicode)(std::int32_t flag, const std::uint8_t* sjis, std::int32_t length, std::uint16_t* buffer,
                            std::int32_t size);
};
// NULL puts the stand-in back.
void RkMediaInstallTextServices(const RkMediaTextServices* services);
