// The media text functions (see media_text_services.h): the installed services, or the
// stand-in, which handles the single-byte part of Shift_JIS.
#include "vm/platform/media_text_services.h"

#include <atomic>

namespace {

std::int32_t StandInEncodings(std::int32_t* array, std::int32_t size) {
  if (array && size > 1) array[0] = 0;
  return 1;
}

std::int32_t StandInToUnicode(std::int32_t flag, const std::uint8_t* sjis, std::int32_t length, std::uint16_t* buffer,
                              std::int32_t size) {
  if (flag != 0 || !sjis || !buffer || length < 0 || length > size) return -1;
  for (std::int32_t i = 0; i < length; ++i) {
    std::uint8_t b = sjis[i];
    if (b < 0x80) {
      buffer[i] = b;
    } else if (b >= 0xA1 && b <= 0xDF) {
      buffer[i] = static_cast<std::uint16_t>(0xFF61 + (b - 0xA1));  // half-width katakana
    } else {
      return -1;  // double-byte text needs the media layer's converter
    }
  }
  return length;
}

const RkMediaTextServices kStandIn = {StandInEncodings, StandInToUnicode};
std::atomic<const RkMediaTextServices*> gServices{&kStandIn};

}  // namespace

void RkMediaInstallTextServices(const RkMediaTextServices* services) { gServices = services ? services : &kStandIn; }

std::int32_t RkMediaGetTextEncodings(std::int32_t* array, std::int32_t size) {
  return gServices.load()->encodings(array, size);
}

std::int32_t RkMediaTextToUnicode(std::int32_t flag, const std::uint8_t* sjis, std::int32_t length,
                                  std::uint16_t* buffer, std::int32_t size) {
  return gServices.load()->toUnicode(flag, sjis, length, buffer, size);
}
