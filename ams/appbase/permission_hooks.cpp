/*
 * Adapts the installer's permission questions to the permission store, casting lengths to its
 * signed types and turning its negative results into false or a zero count. The selected domain
 * and application live in the store, not here, so NAppPermissionsPrepare has to succeed before the
 * other calls and NAppPermissionsRelease comes last.
 */
#include "ams/appbase/permission_hooks.h"

#include <cstring>
#include <string>

#include "archive/archive_status.h"
#include "archive/nappjad.h"
#include "ams/security/permission_store.h"

bool NAppPermissionsPrepare(std::uint32_t domain, const char* name, std::uint32_t nameLength, const char* vendor,
                            std::uint32_t vendorLength) {
  if (quor::RkPermissionLoadDomain(static_cast<std::int32_t>(domain)) < 0) return false;
  quor::RkPermissionSelectApplication(name, static_cast<std::int32_t>(nameLength), vendor,
                                      static_cast<std::int32_t>(vendorLength));
  return true;
}

// Every entry of MIDlet-Permissions names a permission of the domain whose group may be
// granted (allowed, or decided by the user); none declared is acceptable.
bool NAppPermissionsDeclaredOk(quor::ArchiveContext* parser, quor::AttributeSet* set) {
  std::int32_t length = 0, status = 0;
  const char* value = quor::NAppJadGetAttribute(parser, set, "MIDlet-Permissions", 18, &length, &status);
  // Declaring no permissions is allowed; a set that cannot be read is not.
  if (!value) return status == quor::kJadAttributeAbsent;
  std::uint32_t defaults[40] = {};
  std::int32_t groups = quor::RkPermissionGetDefaultStates(defaults, 40);
  std::string list(value, static_cast<std::size_t>(length));
  std::size_t start = 0;
  // The bound is inclusive so that a trailing comma ends cleanly: for "a," start becomes 2, the
  // size, the last entry is empty and skipped, and the missing comma ends the loop.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    std::string entry = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::size_t first = entry.find_first_not_of(" \t"), last = entry.find_last_not_of(" \t");
    entry = first == std::string::npos ? std::string() : entry.substr(first, last - first + 1);
    if (!entry.empty()) {
      std::int32_t group = quor::RkPermissionFindGroupOfName(entry.data(), static_cast<std::int32_t>(entry.size()));
      // One bad entry refuses the whole list. If the default states could not be read, groups is
      // not positive and any named permission is refused.
      if (group < 0 || group >= groups || !(defaults[group] & 0x300)) return false;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

void NAppPermissionsDefaults(std::uint32_t* groupCount, std::uint32_t states[40]) {
  // On failure the count is 0, so callers must go by the count and not by what states holds.
  std::int32_t n = quor::RkPermissionGetDefaultStates(states, 40);
  *groupCount = n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

void NAppPermissionsRelease() { quor::RkPermissionRelease(); }
