// Classes, packages and fields the debugger is not shown: the system's own packages
// (except the public API of java and javax) and the packages the host registers.
#include <cstring>
#include <string>
#include <vector>

#include "vmhost/kdwp/kdwp_agent.h"
#include "vmhost/kdwp/kdwp_internal.h"

namespace quor {

namespace {

// Decides what the debugger may see by matching a class's package against prefixes, some built in
// and some in one shared list of registered entries. The class check asks the flagged entries
// first, then the built-in prefixes, then the unflagged entries, and the first match settles the
// answer. The package check takes a match of either kind as hidden, whatever the entry's flag or
// test, and the field check builds on it.
struct HiddenEntry {
  std::string prefix;
  bool flag;
  bool (*test)(const char* package, const char* className);
};

std::vector<HiddenEntry> registered;

const char* const kBuiltInPrefixes[] = {"java", "javax", "com/sun", "com/ombrel", "jp/co/dovra/cldc"};

std::string packageOf(const ClassRecord* clazz) {
  return clazz->packageName ? std::string(clazz->packageName->bytes, clazz->packageName->length) : std::string();
}

std::string baseOf(const ClassRecord* clazz) {
  return clazz->baseName ? std::string(clazz->baseName->bytes, clazz->baseName->length) : std::string();
}

// The package is the prefix or lies below it.
bool underPrefix(const std::string& package, const std::string& prefix) {
  // A package shorter than the prefix compares unequal, so the index below stays in range. The
  // slash test keeps to whole segments: com/sun covers com/sun/cldc but not com/sunny. Prefixes
  // are therefore given without a trailing slash.
  return package.compare(0, prefix.size(), prefix) == 0 &&
         (package.size() == prefix.size() || package[prefix.size()] == '/');
}

// The answer of the first registered entry with the flag that covers the package; -1 for none.
int registeredAnswer(const ClassRecord* clazz, const std::string& package, bool flag) {
  for (const HiddenEntry& e : registered) {
    if (e.flag != flag || !underPrefix(package, e.prefix)) continue;
    if (!e.test) return 1;
    return e.test(package.c_str(), baseOf(clazz).c_str()) ? 1 : 0;
  }
  return -1;
}

}  // namespace

bool omKdwp_isHiddenClass(const ClassRecord* clazz) {
  if (clazz->isArray()) return false;
  std::string package = packageOf(clazz);
  if (package.empty()) return false;
  // An answer of 0 also ends the search, so a flagged entry's test can show a class that a
  // built-in prefix would hide.
  if (int answer = registeredAnswer(clazz, package, true); answer >= 0) return answer == 1;
  for (const char* prefix : kBuiltInPrefixes) {
    if (!underPrefix(package, prefix)) continue;
    if (!(clazz->accessFlags & ACC_PUBLIC)) return true;
    bool api = !std::strcmp(prefix, "java") || !std::strcmp(prefix, "javax");
    // In java/util a public Map is shown but Map$Entry is hidden for its dollar sign; under
    // com/sun even public classes are hidden.
    return !api || baseOf(clazz).find('$') != std::string::npos;
  }
  return registeredAnswer(clazz, package, false) == 1;
}

bool omKdwp_isHiddenPackage(const ClassRecord* clazz) {
  if (clazz->isArray()) return false;
  std::string package = packageOf(clazz);
  if (package.empty()) return false;
  for (const HiddenEntry& e : registered) {
    if (underPrefix(package, e.prefix)) return true;
  }
  for (const char* prefix : kBuiltInPrefixes) {
    if (underPrefix(package, prefix)) return true;
  }
  return false;
}

bool omKdwp_isHiddenField(const FieldRecord* field) {
  if (!omKdwp_isHiddenPackage(field->clazz.get())) return false;
  // Private and package-private fields are hidden; public and protected ones stay visible.
  return (field->accessFlags & ACC_PRIVATE) || !(field->accessFlags & (ACC_PUBLIC | ACC_PROTECTED));
}

void kdwpResetHiddenPackages() { registered.clear(); }

void omKdwp_setHiddenPackages(const char* const* prefixes, std::uint32_t count, bool flag) {
  registered.clear();
  omKdwp_addHiddenPackages(prefixes, count, flag);
}

void omKdwp_addHiddenPackages(const char* const* prefixes, std::uint32_t count, bool flag) {
  for (std::uint32_t i = 0; i < count; ++i) registered.push_back({prefixes[i], flag, nullptr});
}

}  // namespace quor
