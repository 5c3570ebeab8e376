// Install-time registration and the permission decisions of push.
#include <cstdio>
#include <vector>

#include "ams/appbase/midlet_db.h"
#include "ams/push/push_registry.h"
#include "ams/push/push_service.h"
#include "ams/security/permission_store.h"

namespace {

constexpr std::uint32_t kBlanket = 0x1, kDenied = 0x8, kGranted = 0x10, kRefused = 0x20, kAllowed = 0x100,
                        kUser = 0x200;

std::string trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Empty fields are kept, so callers can test the count: "App, ,a.B" gives "App", "" and "a.B", and
// an empty value gives one empty field.
std::vector<std::string> fields(const std::string& value) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = value.find(',', start);
    out.push_back(trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

std::string numbered(const char* format, int n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

// The numbers must run from 1 without a gap: with only MIDlet-1 and MIDlet-3, the search ends at
// the absent MIDlet-2. The class is the third field, and a value without exactly three fields is
// passed over.
bool declaredMidlet(const PushAttributeLookup& attributes, const std::string& midlet) {
  std::string value;
  for (int n = 1; attributes(numbered("MIDlet-%d", n), &value); ++n) {
    std::vector<std::string> f = fields(value);
    if (f.size() == 3 && f[2] == midlet) return true;
  }
  return false;
}

// A decision from the state alone: 1 yes, 0 no, -1 the user must be asked.
std::int32_t decided(std::uint32_t state) {
  // The order matters, as kDenied is tested before a granted blanket. 0x100 gives 1, 0x208 gives
  // 0, 0x211 gives 1 and 0x201 gives -1; a state with neither kAllowed nor kUser gives 0.
  if ((state & kAllowed) && !(state & kUser)) return 1;
  if (!(state & kUser) || (state & kDenied)) return 0;
  if ((state & kBlanket) && (state & kGranted)) return 1;
  return -1;
}

// The index of the PushRegistry permission in the loaded tables, or -1.
std::int32_t pushPermissionIndex() {
  std::int32_t n = quor::RkMidp20PermissionGetNumPermissions();
  std::u16string wanted(kPushRegistryPermission, kPushRegistryPermission + std::char_traits<char>::length(kPushRegistryPermission));
  for (std::int32_t i = 0; i < n; ++i)
    if (quor::RkMidp20PermissionGetPermissionName(i) == wanted) return i;
  return -1;
}

// askUser widens each byte of the names to one char16_t, and keeping the low byte gives that byte
// back, even where a signed char was extended: 0xC3 becomes 0xFFC3 and then 0xC3 again.
std::string narrowed(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(static_cast<char>(c & 0xFF));
  return out;
}

bool askUser(const std::string& suite, const std::string& vendor) {
  std::int32_t index = pushPermissionIndex();
  // Vendor and suite go as one string with a zero character between them, vendor first.
  std::u16string arguments(vendor.begin(), vendor.end());
  arguments.push_back(u'\0');
  arguments.append(suite.begin(), suite.end());
  std::string title = index >= 0 ? narrowed(quor::RkMidp20PermissionGetTitle(index)) : std::string();
  std::string question = index >= 0 ? narrowed(quor::RkMidp20PermissionGetMessage(index, arguments)) : std::string();
  return PushHost().ask(title, question) == 2;
}

// Stops at the first entry that fails and leaves the earlier ones registered;
// PushRegisterFromDescriptor undoes them. Gives -1 for a malformed entry or an undeclared MIDlet,
// -2 for a missing permission, -3 when the registry refuses the entry and -4 when the connection
// has no handler permission. A descriptor without MIDlet-Push-1 gives 0 and needs no permission.
std::int32_t registerEntries(const PushAttributeLookup& attributes, bool checkDeclared, std::uint32_t* state,
                             const std::string& suite, const std::string& vendor, bool* added) {
  std::string value;
  for (int n = 1; attributes(numbered("MIDlet-Push-%d", n), &value); ++n) {
    if (checkDeclared && n == 1 && !PushCheckDeclaredPermission(attributes, kPushRegistryPermission)) return -2;
    // The user is asked for each entry unless the state settles it: a yes on a kBlanket state sets
    // kGranted, so 0x201 becomes 0x211 and later entries pass unasked.
    if (state && !PushAskUserPermission(suite, vendor, state)) return -2;
    std::vector<std::string> f = fields(value);
    if (f.size() != 3) return -1;
    if (checkDeclared) {
      std::string permission = PushHandlerPermission(f[0]);
      if (permission.empty()) return -4;
      if (!PushCheckDeclaredPermission(attributes, permission)) return -2;
    }
    if (!declaredMidlet(attributes, f[1])) return -1;
    if (PushRegistryAdd(PushEntry{f[0], f[1], f[2], suite, vendor}) != 0) return -3;
    *added = true;
  }
  return 0;
}

}  // namespace

std::int32_t PushCheckDeclaredPermission(const PushAttributeLookup& attributes, const std::string& name) {
  std::string value;
  if (!attributes("MIDlet-Permissions", &value)) return 0;
  for (const std::string& f : fields(value))
    if (f == name) return 1;
  return 0;
}

bool PushAskUserPermission(const std::string& suite, const std::string& vendor, std::uint32_t* state) {
  std::int32_t d = decided(*state);
  if (d >= 0) return d == 1;
  if (!askUser(suite, vendor)) return false;
  if (*state & kBlanket) *state |= kGranted;
  return true;
}

std::int32_t PushRegisterFromDescriptor(const PushAttributeLookup& attributes, bool checkDeclared,
                                        std::uint32_t* state) {
  std::string suite, vendor;
  if (!attributes("MIDlet-Name", &suite) || !attributes("MIDlet-Vendor", &vendor)) return -1;
  suite = trimmed(suite);
  vendor = trimmed(vendor);
  // The snapshot has to come before the unregistering, or there would be nothing to bring back
  // when a new entry fails. Snapshot and restore take the registry's lock themselves, so the
  // caller must not hold it.
  PushSnapshot snapshot = PushRegistrySnapshot(suite, vendor);
  PushUnregisterSuite(vendor, suite);
  bool added = false;
  std::int32_t result = registerEntries(attributes, checkDeclared, state, suite, vendor, &added);
  if (result != 0) PushRegistryRestore(snapshot);  // also takes out what was added
  return result;
}

std::int32_t PushCheckLaunchPermission(const std::string& vendor, const std::string& suite) {
  NAppMidletRecord r;
  auto n = static_cast<std::int32_t>(suite.size()), v = static_cast<std::int32_t>(vendor.size());
  if (NAppMidletDbFind(suite.data(), n, vendor.data(), v, &r) < 0) return 0;
  // Without permission tables the application has no groups: nothing restricts it.
  if (quor::RkPermissionLoadDomain(static_cast<std::int32_t>(r.domain)) < 0) return r.groupCount == 0 ? 1 : 0;
  quor::RkPermissionSelectApplication(suite.data(), n, vendor.data(), v);
  std::int32_t group = quor::RkPermissionFindGroupOfName(kPushRegistryPermission,
                                                         static_cast<std::int32_t>(std::char_traits<char>::length(kPushRegistryPermission)));
  std::int32_t state = group >= 0 ? quor::RkPermissionGetGroupState(group) : -1;
  // A group that is not found or gives a negative state is refused without a question, so a
  // decision of -1 implies a valid group for the write below.
  std::int32_t allowed = state < 0 ? 0 : decided(static_cast<std::uint32_t>(state));
  if (allowed < 0) {
    bool yes = askUser(suite, vendor);
    // When the states cannot be opened for change, the answer still holds for this launch but is
    // not stored.
    if (quor::RkMidp20PermissionBeginModifyStates() == 0) {
      quor::RkPermissionSetGroupState(group, static_cast<std::uint32_t>(state) | (yes ? kGranted : kRefused));
      quor::RkMidp20PermissionEndModifyStates();
    }
    allowed = yes ? 1 : 0;
  }
  // The release waits until here because askUser reads the title and message from the loaded
  // tables.
  quor::RkPermissionRelease();
  return allowed;
}
