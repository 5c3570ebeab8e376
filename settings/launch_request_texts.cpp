#include "launch_request_texts.h"

#include <cstring>

#include "shift_jis_text.h"

namespace {

bool CopyAsUtf8(const std::string& sjis, LaunchRequestText field) {
  std::string utf8 = ShiftJisToUtf8(sjis).value_or(std::string());
  if (utf8.empty()) return false;
  // Cut to 255 bytes without splitting a UTF-8 sequence.
  size_t n = utf8.size() < 255 ? utf8.size() : 255;
  while (n > 0 && n < utf8.size() && (uint8_t(utf8[n]) & 0xC0) == 0x80) --n;
  std::memcpy(field.bytes, utf8.data(), n);
  field.bytes[n] = '\0';
  *field.length = uint32_t(n);
  return true;
}

}  // namespace

int GetLaunchRequestTexts(const TimerDetailSet& set, LaunchRequestText name, LaunchRequestText vendor) {
  if (!set.m_midletName.empty() && !CopyAsUtf8(set.m_midletName, name)) return -1;
  if (!set.m_midletVendor.empty() && !CopyAsUtf8(set.m_midletVendor, vendor)) return -1;
  return 1;
}

int IsTimerSetComplete(const TimerDetailSet& set) {
  return !set.m_midletName.empty() && !set.m_midletVendor.empty() ? 1 : -1;
}
