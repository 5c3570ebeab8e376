// Which configurations and profiles the handset runs.
#include <cstring>

#include "archive/jad_attributes.h"

namespace quor {

namespace {

// The VM's built-in "microedition.configuration" property.
constexpr char kVmConfiguration[] = "CLDC-1.1";
// The lengths leave out the terminator and must change with the literals: the profile list is two
// names of 8 plus one space, 17.
constexpr std::int32_t kConfigurationLength = 8;
constexpr char kOlderConfiguration[] = "CLDC-1.0";
constexpr char kSupportedProfiles[] = "MIDP-2.0 MIDP-1.0";
constexpr std::int32_t kSupportedProfilesLength = 17;
constexpr std::int32_t kProfileLength = 8;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isSupportedProfileToken(const char* token, std::int32_t length) {
  return omArchive_equalsCounted(token, length, "MIDP-1.0", kProfileLength) ||
         omArchive_equalsCounted(token, length, "MIDP-2.0", kProfileLength);
}

}  // namespace

bool omJad_isSupportedConfiguration(const char* value, std::int32_t length) {
  // An empty value passes before the pointer is looked at, so a null value with length 0 is
  // accepted.
  if (length == 0) return true;
  return omArchive_equalsCounted(value, length, kVmConfiguration, kConfigurationLength) ||
         omArchive_equalsCounted(value, length, kOlderConfiguration, kConfigurationLength);
}

bool omJad_isSupportedProfile(const char* value, std::int32_t length) {
  if (value == nullptr) return length == 0;
  std::int32_t i = 0;
  // Every token must be supported: "MIDP-1.0 MIDP-3.0" fails at its second one. An empty or
  // all-blank value has no tokens and passes.
  while (i < length) {
    while (i < length && isBlank(value[i])) ++i;
    std::int32_t start = i;
    while (i < length && !isBlank(value[i])) ++i;
    if (i > start && !isSupportedProfileToken(value + start, i - start)) return false;
  }
  return true;
}

// Index 0 gives the configuration and index 1 the profile list. The results are constants of this
// file, so the caller must not free them.
const char* omJad_getSupportedVersion(std::int32_t index, std::int32_t* length, std::int32_t* status) {
  if (index == 0 || index == 1) {
    omArchive_setStatus(length, index == 0 ? kConfigurationLength : kSupportedProfilesLength);
    omArchive_setStatus(status, kJadOk);
    return index == 0 ? kVmConfiguration : kSupportedProfiles;
  }
  omArchive_setStatus(length, -1);
  omArchive_setStatus(status, kJadOutOfRange);
  return nullptr;
}

}  // namespace quor
