#include "media/registry/media_text.h"

#include "interp/charset/string_conversion.h"
#include "vm/platform/media_text_services.h"

namespace quor {

namespace {

constexpr std::int32_t kShiftJis = 0;

// The capacity a grow-and-retry caller offers next: twice this one, or for none at all
// the byte count, which no text of that many bytes outgrows; -1 past the int range.
std::int32_t RetryCapacity(std::int32_t length, std::int32_t size) {
  if (size == 0) return length;
  return size > 0x3FFFFFFF ? -1 : 2 * size;
}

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
  if (sjisToUtf16(text, length, buffer, size, &written, nullptr, nullptr, 0) < 0) return RetryCapacity(length, size);
  return written;
}

void mediaInstallTextServices() {
  static const RkMediaTextServices kServices = {&RkMediaGetTextEncodings, &RkMediaTextToUnicode};
  RkSetMediaTextServices(&kServices);
}

}  // namespace quor
