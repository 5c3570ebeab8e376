// Internal packages and class restriction (see class_restriction.h).
#include "vm/classfile/class_restriction.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "vm/execution/exceptions.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

// The porting layer's hidden-class list and what turns a class of it on; without a
// porting layer there is none.
const char* const* RkHiddenClassListGet() __attribute__((weak));
const char* RkHiddenClassRemedy(const char* className) __attribute__((weak));

namespace quor {

namespace {

const char* const kBuiltInInternalPackages[] = {"jp/co/dovra/cldc/", nullptr};
const char* const kSystemPrefixes[] = {"java/", "javax/", "com/ombrel/", "jp/co/dovra/cldc/", nullptr};

VM_BSS PackageList hostPackageLists[kMaxHostPackageLists];
VM_BSS int hostPackageListCount;

VM_BSS PackageList internalLists[kInternalPackageSlots + 1];
VM_BSS int internalListCount;
VM_BSS int restrictionOn;
VM_BSS PackageList restrictedTables[kRestrictedTableSlots + 1];
VM_BSS int restrictedTableCount;
VM_BSS PackageList platformHiddenList;
VM_BSS InternalPackageRefusal refusal;
// The restricted classes named on the console in this run: each once, and no more than
// these, however often an application tries them.
constexpr int kNamedRestrictedClasses = 8;
VM_BSS char namedRestricted[kNamedRestrictedClasses][128];
VM_BSS int namedRestrictedCount;

// A '.' in the entry matches '/' or '.'; the entry need only be a prefix.
bool entryMatches(const char* entry, const char* name) {
  for (; *entry; ++entry, ++name) {
    if (*entry == '.' && *name == '/') continue;
    if (*entry != *name) return false;
  }
  return true;
}

// The first non-empty entry of the list that the name matches, or null.
const char* matchingEntry(PackageList list, const char* className) {
  if (!list || !className) return nullptr;
  for (PackageList entry = list; *entry; ++entry) {
    if (**entry && entryMatches(*entry, className)) return *entry;
  }
  return nullptr;
}

void copyText(char* to, std::size_t room, const char* text) {
  std::snprintf(to, room, "%s", text ? text : "");
}

// A named package that a class of the library lies in: an application's class there
// would share the library's package-private members and natives.
bool isLibraryPackage(const char* name) {
  const char* slash = std::strrchr(name, '/');
  return slash && romHoldsPackage(name, static_cast<std::uint32_t>(slash - name));
}

void keepRefusal(const char* className, const char* usedBy, const char* package, bool systemPackage) {
  copyText(refusal.usedClass, sizeof refusal.usedClass, className);
  copyText(refusal.usingClass, sizeof refusal.usingClass, usedBy);
  copyText(refusal.package, sizeof refusal.package, package);
  refusal.systemPackage = systemPackage;
}

[[noreturn]] void refuseInternalPackageUse(const char* className, const char* usedBy, const char* entry) {
  keepRefusal(className, usedBy, entry, false);
  std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, "%s refers to %s of the internal package %s",
                usedBy ? usedBy : "an application class", className, entry);
  vmLogAlert(vmMessageBuffer);
  vmFatalError("Cannot use class in Ombrel internal package");
}

const char* internalEntryOf(const char* className) {
  // Before the first reset of a run the built-in list still applies.
  if (internalListCount == 0) return matchingEntry(kBuiltInInternalPackages, className);
  for (int i = 0; i < internalListCount; ++i) {
    if (const char* entry = matchingEntry(internalLists[i], className)) return entry;
  }
  return nullptr;
}

NameRule withholdingOf(const char* className) {
  if (!restrictionOn) return NameRule::kOpen;
  if (classNameInPackageList(platformHiddenList, className)) return NameRule::kWithheldByHandset;
  for (int i = 0; i < restrictedTableCount; ++i) {
    if (classNameInPackageList(restrictedTables[i], className)) return NameRule::kWithheldByKind;
  }
  return NameRule::kOpen;
}

// The class an array class name names ("[[Lp/C;" gives "p/C"), or null for an array of
// a primitive type; other names stand for themselves.
const char* elementClassOf(const char* className, char* buffer, std::size_t room) {
  if (*className != '[') return className;
  while (*className == '[') ++className;
  if (*className != 'L') return nullptr;
  std::size_t length = std::strcspn(++className, ";");
  if (length >= room) length = room - 1;
  std::memcpy(buffer, className, length);
  buffer[length] = '\0';
  return buffer;
}

// The exception has no message, so the console says which class was refused and why.
void nameRestrictedClass(const char* className, NameRule why) {
  // Names are kept cut to their slot, and compared so.
  constexpr std::size_t kKept = sizeof namedRestricted[0] - 1;
  for (int i = 0; i < namedRestrictedCount; ++i)
    if (std::strncmp(namedRestricted[i], className, kKept) == 0) return;
  if (namedRestrictedCount >= kNamedRestrictedClasses) return;
  char* slot = namedRestricted[namedRestrictedCount++];
  const std::size_t length = std::min(std::strlen(className), kKept);
  std::memcpy(slot, className, length);
  slot[length] = '\0';
  const bool byHandset = why == NameRule::kWithheldByHandset;
  const char* remedy = byHandset && RkHiddenClassRemedy ? RkHiddenClassRemedy(className) : nullptr;
  std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, "Cannot use class %.300s: %s%s%.300s%s", className,
                byHandset ? "the project's handset does not have it" : "applications of this kind may not use it",
                remedy ? " (" : "", remedy ? remedy : "", remedy ? ")" : "");
  vmLogAlert(vmMessageBuffer);
}

// The restriction alone: it holds for the library's own code too.
NameRule withheldRule(const char* className) {
  char element[kVmMessageBufferSize];
  const char* name = className ? elementClassOf(className, element, sizeof element) : nullptr;
  return name ? withholdingOf(name) : NameRule::kOpen;
}

bool isWithheld(NameRule rule) { return rule == NameRule::kWithheldByHandset || rule == NameRule::kWithheldByKind; }

}  // namespace

int classNameInPackageList(PackageList list, const char* className) {
  return matchingEntry(list, className) ? 1 : 0;
}

void resetInternalPackageLists() {
  for (auto& slot : internalLists) slot = nullptr;
  internalListCount = 0;
  refusal = InternalPackageRefusal{};
  addInternalPackageList(kBuiltInInternalPackages);
}

const InternalPackageRefusal& lastInternalPackageRefusal() { return refusal; }

void forgetInternalPackageRefusal() { refusal = InternalPackageRefusal{}; }

void addInternalPackageList(PackageList list) {
  // The last slot stays NULL so that the table remains terminated.
  if (!list || internalListCount >= kInternalPackageSlots) return;
  internalLists[internalListCount++] = list;
}

NameVerdict applicationNameRule(const char* className) {
  char element[kVmMessageBufferSize];
  const char* name = className ? elementClassOf(className, element, sizeof element) : nullptr;
  if (!name) return {NameRule::kOpen, nullptr};
  if (const char* entry = internalEntryOf(name)) return {NameRule::kInternal, entry};
  return {withholdingOf(name), nullptr};
}

const char* internalPackageOf(const char* className) {
  NameVerdict verdict = applicationNameRule(className);
  return verdict.rule == NameRule::kInternal ? verdict.entry : nullptr;
}

void checkInternalPackageUse(const char* className, const char* usedBy) {
  if (const char* entry = internalPackageOf(className)) refuseInternalPackageUse(className, usedBy, entry);
}

bool inSystemPackage(const char* className) {
  if (!className) return false;
  if (matchingEntry(kSystemPrefixes, className)) return true;
  for (int i = 0; i < hostPackageListCount; ++i) {
    if (matchingEntry(hostPackageLists[i], className)) return true;
  }
  return isLibraryPackage(className);
}

int registerHostPackageList(PackageList names) {
  if (hostPackageListCount >= kMaxHostPackageLists) return -1;
  hostPackageLists[hostPackageListCount++] = names;
  return 0;
}

void clearHostPackageLists() { hostPackageListCount = 0; }

void checkApplicationClassReference(const char* className, const char* usedBy) {
  char element[kVmMessageBufferSize];
  const char* name = className ? elementClassOf(className, element, sizeof element) : nullptr;
  if (!name) return;
  if (const char* entry = internalEntryOf(name)) refuseInternalPackageUse(name, usedBy, entry);
}

void refuseSystemPackageClass(const char* className) {
  char name[sizeof refusal.usedClass];
  copyText(name, sizeof name, className);
  if (char* suffix = std::strstr(name, ".class"); suffix && suffix[6] == '\0') *suffix = '\0';
  const char* slash = std::strrchr(name, '/');
  char package[sizeof refusal.package];
  std::snprintf(package, sizeof package, "%.*s", slash ? static_cast<int>(slash - name + 1) : 0, name);
  keepRefusal(name, nullptr, package, true);
  std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, "the application's class %s lies in the system package %s",
                name, package);
  vmLogAlert(vmMessageBuffer);
  vmFatalError("Cannot load system package from Jar");
}

void resetClassRestriction() {
  restrictionOn = 0;
  for (auto& slot : restrictedTables) slot = nullptr;
  restrictedTableCount = 0;
  namedRestrictedCount = 0;
  platformHiddenList = RkHiddenClassListGet ? RkHiddenClassListGet() : nullptr;
}

void setClassRestriction(int on) { restrictionOn = on ? 1 : 0; }

void omClassAccessRestriction(PackageList list) {
  if (!list) vmFatalError("omClassAccessRestriction: classNameTable is null.\n");
  if (restrictedTableCount >= kRestrictedTableSlots) exitVmWithCode(-1);
  restrictedTables[restrictedTableCount++] = list;
}

void checkRestrictedClass(const ClassRecord* clazz) {
  if (!restrictionOn || !clazz) return;
  char name[kVmMessageBufferSize];
  getClassNameBuffer(clazz, name, sizeof name);
  NameRule why = withheldRule(name);
  if (!isWithheld(why)) return;
  nameRestrictedClass(name, why);
  throwByClassName("java/lang/NoClassDefFoundError");
}

int isRestrictedPackageClass(const char* className) { return isWithheld(withheldRule(className)) ? 1 : 0; }

}  // namespace quor
