/*
 * Answers permission queries and applies state changes on one process-wide Store. A domain is
 * loaded first, then an application selected, and the first access to a state reads the words from
 * the application's record through ensureStates. Calls by permission number go through groupOf,
 * because states belong to groups and not to single permissions. A change edits only `current`;
 * BeginModifyStates puts `saved` back over it, and EndModifyStates copies it to `saved` and writes
 * the record. A change that meets a restriction leaves its index in `pending`, from which the
 * alert and choice functions take their texts.
 */
#include "ams/security/permission_store.h"

#include <cstring>
#include <vector>

#include "ams/appbase/midlet_db.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/host_file_open.h"
#include "vm/platform/RkPorting.h"

namespace quor {

namespace {

// `current` and `saved` hold one word per group of `model` while statesLoaded is set. `pending`
// indexes model.restrictions, so it has a meaning only for the model now loaded.
struct Store {
  bool loaded = false;
  std::int32_t domain = 0;
  PermissionModel model;
  bool selected = false, statesLoaded = false;
  std::string name, vendor;
  std::vector<std::uint32_t> current, saved;
  std::int32_t pending = -1;  // restriction of the last state change
};
Store store;
// Kept outside Store so that RkPermissionRelease does not reset it. File names are appended
// directly, so the folder must end with its separator.
std::string tableFolder;

bool readFile(const std::string& name, std::string* text) {
  std::string folder = tableFolder.empty() ? PsaiGetGuiServices().programFolder() : tableFolder;
  return PsaiHostFileRead(folder + name, PsaiFileKind::kApplicationFile, text);
}

// Also turns away the -1 that groupOf and unresolved table names give.
bool validGroup(std::int32_t g) { return store.loaded && g >= 0 && static_cast<std::size_t>(g) < store.model.groups.size(); }

// The application's states, read from its database record on first use.
bool ensureStates() {
  if (!store.loaded || !store.selected) return false;
  if (store.statesLoaded) return true;
  NAppMidletRecord r;
  std::size_t groups = store.model.groups.size();
  // Words are matched to groups by position alone, so a record with another group count is
  // refused. After a failure statesLoaded stays false and the next call tries again.
  if (NAppMidletDbFind(store.name.data(), static_cast<std::int32_t>(store.name.size()), store.vendor.data(),
                       static_cast<std::int32_t>(store.vendor.size()), &r) < 0 ||
      r.groupCount != groups || groups > kMidletGroupStates)
    return false;
  store.current.assign(r.groupStates, r.groupStates + groups);
  store.saved = store.current;
  store.statesLoaded = true;
  return true;
}

// Only the mode bits count: 0x201 and 0x211 agree, and so do 0x100 and 0x200, which both have no
// mode.
bool modesAgree(std::uint32_t a, std::uint32_t b) { return (a & kPermModeMask) == (b & kPermModeMask); }

// Whether the loaded domain lets a group hold the state: allowed without asking only where
// the domain says so by default, otherwise decided by the user in one of the group's
// modes; the private bit only on a private group. Whoever asks, a state the domain does
// not give is never stored, so no caller can raise an application's rights.
bool domainAllows(std::int32_t group, std::uint32_t state) {
  constexpr std::uint32_t kKnownBits =
      kPermModeMask | kPermGranted | kPermRefused | kPermAllowed | kPermUser | kPermPrivate;
  const PermissionGroup& g = store.model.groups[static_cast<std::size_t>(group)];
  if ((state & ~kKnownBits) || ((state & kPermPrivate) && !(g.defaultState & kPermPrivate))) return false;
  bool allowed = state & kPermAllowed, user = state & kPermUser;
  // Equal flags mean both or neither of allowed and user, and exactly one of them must be set.
  if (allowed == user || (allowed && !(g.defaultState & kPermAllowed))) return false;
  // The default state's own mode is permitted even when the group's mode list leaves it out.
  std::uint32_t mode = state & kPermModeMask, modes = g.modes | (g.defaultState & kPermModeMask);
  // The first test accepts no mode or a single one: 0x4 & 0x3 is 0, but 0x3 & 0x2 is 2 and is
  // refused.
  return (mode & (mode - 1)) == 0 && (mode & ~modes) == 0;
}

std::int32_t groupOf(std::int32_t n) {
  if (!store.loaded || n < 0 || static_cast<std::size_t>(n) >= store.model.entries.size()) return -1;
  return store.model.entries[static_cast<std::size_t>(n)].group;
}

// The form written to the record. Without blanket, a user state loses its answer, so 0x212 becomes
// 0x202 and a session grant is not stored. A refused blanket becomes "no": 0x221 gives 0x200 |
// 0x08 = 0x208. A granted blanket, 0x211, is kept.
std::uint32_t normalised(std::uint32_t state) {
  if (!(state & kPermUser)) return state;
  if (!(state & kPermBlanket)) return state & ~(kPermAllowed | kPermGranted | kPermRefused);
  if (state & kPermRefused) return (state & ~0xFFu) | ((state & 0xCE) | kPermDenied);
  return state;
}

}  // namespace

void RkPermissionSetTableFolder(const std::string& folder) { tableFolder = folder; }

std::int32_t RkPermissionLoadDomain(std::int32_t domain) {
  // Releasing first means that a failed load leaves no domain and no selection, so an application
  // must be selected again after each load.
  RkPermissionRelease();
  std::string strings, groups, functions;
  const PermissionDomain& info = PermissionDomainInfo(domain);
  PermissionModel model;
  // The order matters: groups look up string ids and functions look up group names. The tables
  // fill a local model, which is moved into the store only when all have loaded.
  bool ok = domain >= 0 && domain < kPermissionDomains && readFile(kPermissionStringsFile, &strings) &&
            readFile(info.groupsFile, &groups) && readFile(info.functionsFile, &functions) &&
            LoadPermissionStrings(strings, &model) && LoadPermissionGroups(groups, &model) &&
            LoadPermissionFunctions(functions, &model) && model.groups.size() <= kMidletGroupStates;
  if (!ok) {
    nxc_printf("Unable to read permission setting file");
    return -1;
  }
  store.model = std::move(model);
  store.domain = domain;
  store.loaded = true;
  return 0;
}

void RkPermissionRelease() { store = Store{}; }

// The database is not consulted here, so an unknown application shows up only when its states are
// first needed.
std::int32_t RkPermissionSelectApplication(const char* name, std::int32_t nameLength, const char* vendor,
                                           std::int32_t vendorLength) {
  if (!store.loaded || !name || !vendor || nameLength < 0 || vendorLength < 0) return -1;
  store.name.assign(name, static_cast<std::size_t>(nameLength));
  store.vendor.assign(vendor, static_cast<std::size_t>(vendorLength));
  store.selected = true;
  store.statesLoaded = false;
  store.pending = -1;
  return 0;
}

// The domain stays loaded, so another application can be selected without reading the tables
// again.
void RkPermissionForgetApplication() {
  store.selected = store.statesLoaded = false;
  store.current.clear();
  store.saved.clear();
  store.pending = -1;
}

std::int32_t RkPermissionGetGroupCount() {
  return store.loaded ? static_cast<std::int32_t>(store.model.groups.size()) : -1;
}

std::int32_t RkPermissionGetDefaultStates(std::uint32_t* out, std::int32_t capacity) {
  if (!store.loaded) return -1;
  std::int32_t n = 0;
  for (const PermissionGroup& g : store.model.groups) {
    if (n == capacity) break;
    out[n++] = g.defaultState;
  }
  return n;
}

// Compares exactly, case included, and takes the first match. A listed permission whose group is
// unknown also gives -1.
std::int32_t RkPermissionFindGroupOfName(const char* name, std::int32_t length) {
  if (!store.loaded || !name || length < 0) return -1;
  for (const PermissionEntry& e : store.model.entries) {
    if (e.name.size() != static_cast<std::size_t>(length)) continue;
    bool same = true;
    for (std::int32_t i = 0; i < length && same; ++i) same = e.name[i] == static_cast<unsigned char>(name[i]);
    if (same) return e.group;
  }
  return -1;
}

std::u16string RkPermissionGetGroupLabel(std::int32_t group) {
  return validGroup(group) ? store.model.text(store.model.groups[group].label) : std::u16string();
}

std::int32_t RkPermissionFindGroupByLabel(const std::u16string& label) {
  for (std::size_t g = 0; store.loaded && g < store.model.groups.size(); ++g)
    if (store.model.text(store.model.groups[g].label) == label) return static_cast<std::int32_t>(g);
  return -1;
}

std::int32_t RkPermissionGetGroupState(std::int32_t group) {
  if (!validGroup(group) || !ensureStates()) return -1;
  return static_cast<std::int32_t>(store.current[group]);
}

// Comes from the domain alone and, unlike the state, needs no selected application.
std::int32_t RkPermissionGetGroupModes(std::int32_t group) {
  return validGroup(group) ? static_cast<std::int32_t>(store.model.groups[group].modes) : -1;
}

std::int32_t RkPermissionSetGroupState(std::int32_t group, std::uint32_t state) {
  if (!validGroup(group) || !ensureStates() || !domainAllows(group, state)) return -1;
  store.pending = -1;
  const auto& restrictions = store.model.restrictions;
  // Restrictions are tested only from the side of group A, and the first match decides. Setting
  // group B to the conflicting mode does not trigger one.
  for (std::size_t i = 0; i < restrictions.size(); ++i) {
    const PermissionRestriction& r = restrictions[i];
    if (r.groupA == group && validGroup(r.groupB) && modesAgree(state, static_cast<std::uint32_t>(r.stateA)) &&
        modesAgree(store.current[r.groupB], static_cast<std::uint32_t>(r.stateB))) {
      store.pending = static_cast<std::int32_t>(i);
      // Leaves before the relations and the store below, so `current` is untouched until a choice
      // is made.
      if (r.kind == 2) return 2;
      break;
    }
  }
  for (const PermissionRelation& rel : store.model.relations) {
    if (rel.groupA != group || rel.stateA == kPermNotAState || !validGroup(rel.groupB)) continue;
    // The mask keeps the user bit and the mode, so a granted 0x211 still matches a relation for
    // blanket, 0x201.
    if ((state & 0x20F) != static_cast<std::uint32_t>(rel.stateA)) continue;
    std::uint32_t& b = store.current[rel.groupB];
    // A state that carries an answer leaves the other group's answer bits alone, and one without
    // clears them too. With the other group at 0x212 and stateB 0x201, the results are 0x211 and
    // 0x201.
    b &= ~((state & (kPermGranted | kPermRefused)) ? 0x0Fu : 0x3Fu);
    b |= static_cast<std::uint32_t>(rel.stateB);
    break;
  }
  // Written after the relation, so the requested state wins if the relation names this same group.
  store.current[group] = state;
  return store.pending >= 0 ? 1 : 0;
}

const char* RkPermissionDomainLabel(std::int32_t domain) { return PermissionDomainInfo(domain).label; }

const PermissionModel& RkPermissionModel() { return store.model; }

std::int32_t RkMidp20PermissionGetNumPermissions() {
  return store.loaded ? static_cast<std::int32_t>(store.model.entries.size()) : -1;
}

// An entry whose group is unknown still gives its name.
std::u16string RkMidp20PermissionGetPermissionName(std::int32_t n) {
  return groupOf(n) >= -1 && store.loaded && n >= 0 && static_cast<std::size_t>(n) < store.model.entries.size()
             ? store.model.entries[static_cast<std::size_t>(n)].name
             : std::u16string();
}

std::int32_t RkMidp20PermissionGetState(std::int32_t n) { return RkPermissionGetGroupState(groupOf(n)); }

std::int32_t RkMidp20PermissionGetInteractionModes(std::int32_t n) { return RkPermissionGetGroupModes(groupOf(n)); }

std::int32_t RkMidp20PermissionBeginModifyStates() {
  if (!ensureStates()) return -1;
  // Drops changes made since the states were read or last saved.
  store.current = store.saved;
  return 0;
}

// Changes the state of the whole group, and so of its other permissions.
std::int32_t RkMidp20PermissionSetState(std::int32_t n, std::uint32_t state) {
  return RkPermissionSetGroupState(groupOf(n), state);
}

std::u16string RkMidp20PermissionGetAlertTitle() {
  return store.pending >= 0 ? store.model.text(store.model.restrictions[store.pending].title) : std::u16string();
}

std::u16string RkMidp20PermissionGetAlertMessage() {
  return store.pending >= 0 ? store.model.text(store.model.restrictions[store.pending].message) : std::u16string();
}

std::int32_t RkMidp20PermissionGetExclusiveChoices(std::u16string* a, std::u16string* b) {
  if (store.pending < 0) return -1;
  const PermissionRestriction& r = store.model.restrictions[store.pending];
  *a = store.model.text(r.choiceA);
  *b = store.model.text(r.choiceB);
  return 0;
}

std::int32_t RkMidp20PermissionSetExclusiveChoice(std::int32_t choice) {
  if (store.pending < 0 || (choice != 0 && choice != 1) || !ensureStates()) return -1;
  PermissionRestriction r = store.model.restrictions[store.pending];
  if (r.kind != 2 || !validGroup(r.groupA) || !validGroup(r.groupB)) return -1;
  // Choice 1 gives group A its state already granted, for example 0x201 | 0x10 = 0x211; choice 0
  // gives it the fallback.
  std::uint32_t chosen = choice == 1 ? static_cast<std::uint32_t>(r.stateA) | kPermGranted
                                     : static_cast<std::uint32_t>(r.fallback);
  if (!domainAllows(r.groupA, chosen)) return -1;
  store.current[r.groupA] = chosen;
  // Group B must leave stateB before the change is run again, or the same restriction would match
  // and answer 2 once more.
  if (choice == 1) store.current[r.groupB] = static_cast<std::uint32_t>(r.fallback);
  return RkPermissionSetGroupState(r.groupA, chosen);
}

std::int32_t RkMidp20PermissionEndModifyStates() {
  if (!ensureStates()) return -1;
  store.saved = store.current;
  NAppMidletRecord r;
  // The record is fetched again so that only its group states are replaced and its other fields
  // are written back as found.
  if (NAppMidletDbFind(store.name.data(), static_cast<std::int32_t>(store.name.size()), store.vendor.data(),
                       static_cast<std::int32_t>(store.vendor.size()), &r) < 0 ||
      r.groupCount != store.saved.size())
    return -1;
  // Only the record gets the normalised words. A session grant stays 0x212 in memory while 0x202
  // is stored, so it lasts until the states are next read.
  for (std::size_t g = 0; g < store.saved.size(); ++g) r.groupStates[g] = normalised(store.saved[g]);
  return NAppMidletDbReplace(&r);
}

std::u16string RkMidp20PermissionGetTitle(std::int32_t n) {
  std::int32_t g = groupOf(n);
  return validGroup(g) ? store.model.text(store.model.groups[g].title) : std::u16string();
}

// With the parts "A" and "B", "%1 asks %0" gives "B asks A". Inserted parts are not scanned for
// further marks.
std::u16string PermissionInsertArguments(const std::u16string& text, const std::u16string& arguments) {
  std::vector<std::u16string> parts(1);
  for (char16_t c : arguments) {
    if (c == 0) {
      // An eleventh part could not be named by one digit, so the rest is dropped.
      if (parts.size() == 10) break;
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  if (arguments.empty()) parts.clear();
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') {
      out += text[i];
      continue;
    }
    if (i + 1 == text.size()) break;
    char16_t next = text[++i];
    // A mark that names no part vanishes with its character, so "5%%" gives "5".
    if (next >= u'0' && next <= u'9' && static_cast<std::size_t>(next - u'0') < parts.size()) out += parts[next - u'0'];
  }
  return out;
}

std::u16string RkMidp20PermissionGetMessage(std::int32_t n, const std::u16string& arguments) {
  std::int32_t g = groupOf(n);
  return validGroup(g) ? PermissionInsertArguments(store.model.text(store.model.groups[g].question), arguments)
                       : std::u16string();
}

}  // namespace quor
