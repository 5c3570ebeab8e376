#include "ams/rms/rms_suite_identity.h"

#include <cstdlib>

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
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) text.push_back(*p);
  return text;
}

}  // namespace

void RmsSetSuiteIdentity(const std::u16string& vendor, const std::u16string& name) {
  identity() = {true, {vendor, name}};
}

void RmsClearSuiteIdentity() { identity() = Identity{}; }

std::u16string RmsSuiteKey(int which) {
  if (identity().set) return identity().keys[which ? 1 : 0];
  return which ? fromEnvironment("QUOR_MIDLET_NAME", u"Suite") : fromEnvironment("QUOR_MIDLET_VENDOR", u"Vendor");
}
