// Internal packages and class restriction (see class_restriction.h).
#include "vm/classfile/class_restriction.h"

#include "vm/execution/exceptions.h"
#include "vm/rom/name_table.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

// The porting layer's hidden-class list; without a porting layer there is none.
const char* const* RkHiddenClassListGet() __attribute__((weak));

namespace quor {

namespace {

const char* const kBuiltInInternalPackages[] = {"jp/co/dovra/cldc/", nullptr};

VM_BSS PackageList internalLists[kInternalPackageSlots + 1];
VM_BSS int internalListCount;
VM_BSS int restrictionOn;
VM_BSS PackageList restrictedTables[kRestrictedTableSlots + 1];
VM_BSS int restrictedTableCount;
VM_BSS PackageList platformHiddenList;

// A '.' in the entry matches '/' or '.'; the entry need only be a prefix.
bool entryMatches(const char* entry, const char* name) {
  for (; *entry; ++entry, ++name) {
    if (*entry == '.' && *name == '/') continue;
    if (*entry != *name) return false;
  }
  return true;
}

}  // namespace

int classNameInPackageList(PackageList list, const char* className) {
  if (!list || !className) return 0;
  for (PackageList entry = list; *entry; ++entry) {
    if (**entry && entryMatches(*entry, className)) return 1;
  }
  return 0;
}

void resetInternalPackageLists() {
  for (auto& slot : internalLists) slot = nullptr;
  internalListCount = 0;
  addInternalPackageList(kBuiltInInternalPackages);
}

void addInternalPackageList(PackageList list) {
  // The last slot stays NULL so that the table remains terminated.
  if (!list || internalListCount >= kInternalPackageSlots) return;
  internalLists[internalListCount++] = list;
}

void checkInternalPackageUse(const char* className) {
  // Before the first reset of a run the built-in list still applies.
  if (internalListCount == 0 && classNameInPackageList(kBuiltInInternalPackages, className)) {
    vmFatalError("Cannot use class in Ombrel internal package");
  }
  for (int i = 0; i < internalListCount; ++i) {
    if (classNameInPackageList(internalLists[i], className)) vmFatalError("Cannot use class in Ombrel internal package");
  }
}

void resetClassRestriction() {
  restrictionOn = 0;
  for (auto& slot : restrictedTables) slot = nullptr;
  restrictedTableCount = 0;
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
  if (isRestrictedPackageClass(name)) throwByClassName("java/lang/NoClassDefFoundError");
}

int isRestrictedPackageClass(const char* className) {
  if (!restrictionOn || !className) return 0;
  if (classNameInPackageList(platformHiddenList, className)) return 1;
  for (int i = 0; i < restrictedTableCount; ++i) {
    if (classNameInPackageList(restrictedTables[i], className)) return 1;
  }
  return 0;
}

}  // namespace quor
