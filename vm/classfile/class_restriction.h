// What an application may name, decided in one table for every check that asks:
// internal packages (an application class that refers to one ends the VM), restricted
// classes (withheld by the handset configuration or the application's descriptor: while
// restriction is on they look absent), and the refusals of the archive read (a class of
// the application in a system package), each refusal's message built here. The host
// sets the lists up at every VM start; they are held by reference. VM thread only.
#pragma once

#include <cstdint>

namespace quor {

struct ClassRecord;

// NULL-terminated arrays of class-name prefixes, '.' or '/' between name parts.
using PackageList = const char* const*;

constexpr int kInternalPackageSlots = 10;
constexpr int kRestrictedTableSlots = 5;
constexpr int kMaxHostPackageLists = 5;

// What the table says of a class name an application names (internal form; an array by
// its element class): the rule, and the list entry that decided it.
enum class NameRule { kOpen, kInternal, kWithheldByHandset, kWithheldByKind };
struct NameVerdict {
  NameRule rule;
  const char* entry;  // the internal package's entry (kInternal), else null
};
NameVerdict applicationNameRule(const char* className);
// Every class reference of an application's class: its superclass, interfaces, class
// constants, the element classes of its array classes and the classes of its member
// references. An internal one ends the VM as checkInternalPackageUse does.
void checkApplicationClassReference(const char* className, const char* usedBy);
// A name in a system package, where an application's archive may hold no class or
// resource: java/, javax/, com/ombrel/, jp/co/dovra/cldc/, a host-registered package, or
// any package a class of the library lies in.
bool inSystemPackage(const char* className);
// Host package lists: NULL-terminated arrays of dotted package names. -1 for a sixth.
int registerHostPackageList(PackageList names);
void clearHostPackageLists();
// Ends the VM ("Cannot load system package from Jar") for a class of the application's
// archive that lies in a system package, after an alert line that names the class and
// its package; the refusal is kept for the VM's host.
[[noreturn]] void refuseSystemPackageClass(const char* className);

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
  bool systemPackage;    // usedClass is the application's own, in a system package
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
