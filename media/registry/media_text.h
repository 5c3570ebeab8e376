// The text of media metadata: the one encoding of content texts (code 0, Shift_JIS) and its
// conversion to UTF-16, for the players and for the porting forwarders of the media natives.
//
// Shift_JIS is converted in full through interp/charset. The platform's start installs the
// conversion behind the forwarders (mediaInstallTextServices). The sequence players read
// metadata in each encoding in turn, the library's item code being the encoding (0 Shift_JIS;
// 255 whatever the content holds).
#pragma once

#include <cstdint>

namespace quor {

// Stores code 0 into the first entry when the array has room for one; returns 1.
std::int32_t RkMediaGetTextEncodings(std::int32_t* codes, std::int32_t size);
// The UTF-16 units written (unmapped bytes become U+FFFD); -1 for a code other than 0 or
// bad arguments; twice the capacity when the text does not fit (the byte count for no
// capacity), so that a caller that grows its buffer tries again with that many units.
std::int32_t RkMediaTextToUnicode(std::int32_t code, const std::uint8_t* text, std::int32_t length,
                                  std::uint16_t* buffer, std::int32_t size);
// Makes this conversion the one the porting forwarders reach. Once, at platform start.
void mediaInstallTextServices();

}  // namespace quor
