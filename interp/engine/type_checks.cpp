// The answers of instanceof, checkcast and the aastore check per pair of classes. Class
// records never move or change their place in the hierarchy during a VM run, so an
// answer once computed holds until the run ends; a small direct-mapped table keeps the
// recent pairs, which for a loop's few call sites means every check after the first is
// one lookup instead of a walk of superclasses and interface lists.
#include <cstring>

#include "interp/engine/engine.h"
#include "vm/class_lookup.h"
#include "vm/vm_fatal.h"

namespace quor::engine {

namespace {

struct TypeCheckEntry {
  ClassRecord* from;
  ClassRecord* to;
  bool instance;
};

constexpr std::uintptr_t kTypeCheckEntries = 1024;  // a power of two
TypeCheckEntry typeChecks[kTypeCheckEntries];

std::uintptr_t slotOf(ClassRecord* from, ClassRecord* to) {
  auto a = reinterpret_cast<std::uintptr_t>(from), b = reinterpret_cast<std::uintptr_t>(to);
  return ((a >> 3) ^ (b >> 3) ^ (b >> 13)) & (kTypeCheckEntries - 1);
}

}  // namespace

bool isClassInstanceOf(ClassRecord* from, ClassRecord* to) {
  TypeCheckEntry& e = typeChecks[slotOf(from, to)];
  if (e.from == from && e.to == to) return e.instance;
  bool instance = isSuperclassOrSelf(from, to) || isAssignableClass(from, to);
  e = {from, to, instance};
  return instance;
}

void forgetTypeChecks() { std::memset(typeChecks, 0, sizeof typeChecks); }

void illegalPoolEntry(std::uint32_t index) { vmFatalErrorf("Illegal constant pool entry %u", index); }

}  // namespace quor::engine
