/*
 * Both conversions share one pass that shifts the UTF-16 units of a letter range by 32 and builds
 * a new String only if a unit changed.
 */
#include "device/javautil/case_conversion.h"

#include <string>

#include "vm/native/native_interface.h"

using namespace quor;

namespace {

JavaString* convert(JavaString* text, char16_t first, char16_t last, int shift) {
  if (!text) return nullptr;
  std::u16string units;
  {
    // The units are copied out under the lock, which is released before the new String is created.
    stringLock(text);
    const auto* chars = reinterpret_cast<const char16_t*>(getStringChars(text));
    units.assign(chars, static_cast<std::size_t>(getStringLength(text)));
    stringUnlock(text);
  }
  bool changed = false;
  for (char16_t& u : units) {
    if (u < first || u > last) continue;
    u = static_cast<char16_t>(u + shift);
    changed = true;
  }
  if (!changed) return text;
  return nativeNewStringFromChars(reinterpret_cast<const std::uint16_t*>(units.data()),
                                  static_cast<std::int32_t>(units.size()));
}

}  // namespace

JavaString* CaseToLower(JavaString* text) { return convert(text, u'A', u'Z', 32); }
JavaString* CaseToUpper(JavaString* text) { return convert(text, u'a', u'z', -32); }
