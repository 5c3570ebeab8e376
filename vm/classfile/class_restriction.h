// Internal packages (an application class that refers to one ends the VM) and
// restricted classes (withheld by the handset configuration or the application's
// descriptor: while restriction is on they look absent). The host sets the lists
// up at every VM start; they are held by reference. VM thread only.
#pragma once

#include <cstdint>

namespace quor {

struct ClassRecord;

// NULL-terminated arrays of class-name prefixes, '.' or '/' between name parts.
using PackageList = const char* const*;

constexpr int kInternalPackageSlots = 10;
constexpr int kRestrictedTableSlots = 5;

void resetInternalPackageLists();
void addInternalPackageList(PackageList list);
// Ends the VM ("Cannot use class in Ombrel internal package") for a listed name.
void checkInternalPackageUse(const char* className);

void resetClassRestriction();
void setClassRestriction(int on);
// A NULL list ends the VM; a sixth one ends it with exit code -1.
void omClassAccessRestriction(PackageList list);
// With restriction on, a listed class raises java/lang/NoClassDefFoundError.
void checkRestrictedClass(const ClassRecord* clazz);
// 1 when restriction is on and the name (slashes) is in a restricted list or the
// platform's hidden-class list (Class.forName refuses it), else 0.
int isRestrictedPackageClass(const char* className);
int classNameInPackageList(PackageList list, const char* className);

}  // namespace quor
