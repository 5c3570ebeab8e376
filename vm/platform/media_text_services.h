// What the porting forwarders of the media natives reach in the media library: the text
// encodings of media metadata. Until the media library serves them,
// media_text_stand_ins.cpp does; the media library removes the stand-in when it takes over.
#pragma once

#include <cstdint>

// Writes the one supported encoding code 0 when size is greater than 1; returns 1.
std::int32_t RkMediaGetTextEncodings(std::int32_t* array, std::int32_t size);
// Shift_JIS metadata text to UTF-16: the unit count, or -1 (non-zero flag, text that
// does not fit or cannot be converted).
std::int32_t RkMediaTextToUnicode(std::int32_t flag, const std::uint8_t* sjis, std::int32_t length,
                                  std::uint16_t* buffer, std::int32_t size);
