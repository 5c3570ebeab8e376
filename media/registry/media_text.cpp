#include "media/registry/media_text.h"

#include "interp/charset/string_conversion.h"
#include "vm/platform/media_text_services.h"

namespace quor {
namespace {

constexpr std::int32_t kShiftJis = 0;
constexpr std::uint16_t kReplacement = 0xFFFD;

std::int32_t TextEncodings(std::int32_t* codes, std::int32_t capacity) {
  if (codes && capacity >= 1) codes[0] = kShiftJis;
  return 1;
}

// The units written; twice the capacity when they do not fit, so that a grow-and-retry
// caller offers that many next time (for no capacity at all, the byte count, which no
// text of that many bytes outgrows).
std::int32_t TextToUnicode(std::int32_t encoding, const std::uint8_t* text, std::int32_t length, std::uint16_t* out,
                           std::int32_t capacity) {
  if (encoding != kShiftJis || !text || !out || length < 0 || capacity < 0) return -1;
  int written = 0;
  int result = sjisToUtf16(text, length, out, capacity, &written, nullptr, nullptr, kReplacement);
  if (result == -1) return capacity == 0 ? length : capacity > 0x3FFFFFFF ? -1 : 2 * capacity;
  return result < 0 ? -1 : written;
}

const RkMediaTextServices kServices = {TextEncodings, TextToUnicode};

}  // namespace

void mediaInstallTextServices() { RkMediaInstallTextServices(&kServices); }

}  // namespace quor
