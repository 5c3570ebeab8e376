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
// Ends the VM ("Cannot use class in Ombrel internal package") for a listed name, after an
// alert line that names the class, the application class that refers to it (usedBy, may
// be null) and the internal package; the refusal is kept for the VM's host.
void checkInternalPackageUse(const char* className, const char* usedBy = nullptr);
// The internal package's entry that the name (slashes) falls in, or null.
const char* internalPackageOf(const char* className);

// The refusal that ended this VM run, for the host to show the user once the run is
// over; the texts are empty when no class was refused. Cleared at every VM start.
struct InternalPackageRefusal {
  char usedClass[128];   // internal form, as the class file names it
  char usingClass[128];  // the application's class that refers to it
  char package[64];      // the internal package's entry that it falls in
};
const InternalPackageRefusal& lastInternalPackageRefusal();
// Once the host has told the user.
void forgetInternalPackageRefusal();

void resetClassRestriction();
void setClassRestriction(int on);
// A NULL list ends the VM; a sixth one ends it with exit code -1.
void omClassAccessRestriction(PackageList list);
// With restriction on, a listed class raises java/lang/NoClassDefFoundError (no
// message), after an alert line that names the class and whether the handset or the
// application's kind withholds it (once per class and run, for the first few classes).
void checkRestrictedClass(const ClassRecord* clazz);
// 1 when restriction is on and the name (slashes) is in a restricted list or the
// platform's hidden-class list (Class.forName refuses it), else 0.
int isRestrictedPackageClass(const char* className);
int classNameInPackageList(PackageList list, const char* className);

}  // namespace quor
