#include "media/registry/media_text.h"

#include "interp/charset/string_conversion.h"
#include "vm/platform/media_text_services.h"

namespace quor {

namespace {

constexpr std::int32_t kShiftJis = 0;

}  // namespace

std::int32_t RkMediaGetTextEncodings(std::int32_t* codes, std::int32_t size) {
  if (codes && size >= 1) codes[0] = kShiftJis;
  return 1;
}

std::int32_t RkMediaTextToUnicode(std::int32_t code, const std::uint8_t* text, std::int32_t length,
                                  std::uint16_t* buffer, std::int32_t size) {
  if (code != kShiftJis || length < 0 || size < 0 || (length > 0 && (!text || !buffer))) return -1;
  if (length == 0) return 0;
  int written = 0;
  if (sjisToUtf16(text, length, buffer, size, &written, nullptr, nullptr, 0) < 0) return 2 * size;
  return written;
}

void mediaInstallTextServices() {
  static const RkMediaTextServices kServices = {&RkMediaGetTextEncodings, &RkMediaTextToUnicode};
  RkSetMediaTextServices(&kServices);
}

}  // namespace quor
