/*
 * Gives the suite keys by trying sources in turn on every call: the identity held in one
 * process-wide object, then the host, then the environment. Only a set identity is remembered, so
 * clearing it, or a change in the host, shows in the next key asked for. Each key is looked up
 * alone, so vendor and name can come from different sources.
 */
#include "ams/rms/rms_suite_identity.h"

#include <cstdlib>
#include <cstring>

#include "vmhost/nappvm.h"
#include "interp/charset/string_conversion.h"

namespace {

struct Identity {
  bool set = false;
  std::u16string keys[2];
};

Identity& identity() {
  static Identity current;
  return current;
}

std::u16string fromEnvironment(const char* variable, const char16_t* fallback) {
  const char* value = std::getenv(variable);
  if (!value || !*value) return fallback;
  std::u16string text;
  // Each byte becomes one code unit; going through unsigned char keeps 0xE9 at U+00E9 instead of
  // sign-extending it.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) text.push_back(*p);
  return text;
}

// The host's instance keeps the attributes as UTF-8; false without an instance.
bool fromHost(int which, std::u16string& key) {
  const char* name = nullptr;
  const char* vendor = nullptr;
  if (quor::NAppVmGetSuiteNameAndVendor(&name, &vendor) != 0) return false;
  const char* text = which ? name : vendor;
  if (!text) return false;
  auto bytes = reinterpret_cast<const std::uint8_t*>(text);
  auto length = static_cast<int>(std::strlen(text));
  int units = quor::utf8ToUtf16Length(bytes, length);
  if (units < 0) return false;
  key.assign(static_cast<std::size_t>(units), u'\0');
  int written = 0, bad = 0;
  quor::utf8ToUtf16(bytes, length, reinterpret_cast<std::uint16_t*>(key.data()), units, &written, &bad, 0);
  key.resize(static_cast<std::size_t>(written));
  return true;
}

}  // namespace

void RmsSetSuiteIdentity(const std::u16string& vendor, const std::u16string& name) {
  identity() = {true, {vendor, name}};
}

void RmsClearSuiteIdentity() { identity() = Identity{}; }

std::u16string RmsSuiteKey(int which) {
  // The flag decides, not the text, so an empty key that was set comes back empty.
  if (identity().set) return identity().keys[which ? 1 : 0];
  std::u16string key;
  if (fromHost(which, key)) return key;
  return which ? fromEnvironment("QUOR_MIDLET_NAME", u"Suite") : fromEnvironment("QUOR_MIDLET_VENDOR", u"Vendor");
}
