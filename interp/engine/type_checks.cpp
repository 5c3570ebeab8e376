// The answers of instanceof, checkcast and the aastore check per pair of classes. Class
// records never move or change their place in the hierarchy during a VM run, so an
// answer once computed holds until the run ends; the table is VM_BSS, so each run
// starts empty. Two ways per set, so that two pairs a loop alternates between cannot
// keep evicting each other: its few check sites hit every time after the first, one
// inline lookup (engine.h) instead of a walk of superclasses and interfaces.
#include "interp/engine/engine.h"
#include "vm/execution/class_lookup.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor::engine {

// Keys keep the answer and the aastore mark in the two low bits of the target's word.
static_assert(alignof(ClassRecord) >= 4, "class records must leave the two low bits of their words free");

VM_BSS TypeCheckCache typeCheckCache;

// The newest pair goes in front, the older one of the set moves behind it.
// For an aastore key the question is about the array class's element class.
bool computeClassInstanceOf(std::size_t set, std::uint64_t key) {
  auto* from = fromVmWord<ClassRecord>(static_cast<std::uint32_t>(key >> 32));
  auto* target = fromVmWord<ClassRecord>(static_cast<std::uint32_t>(key & ~kArrayStoreKey));
  if (key & kArrayStoreKey) target = fromVmWord<ClassRecord>(asArrayClass(target)->element);
  bool instance = isSuperclassOrSelf(from, target) || isAssignableClass(from, target);
  typeCheckCache.older[set] = typeCheckCache.newer[set];
  typeCheckCache.newer[set] = key | (instance ? 1 : 0);
  return instance;
}

void illegalPoolEntry(std::uint32_t index) { vmFatalErrorf("Illegal constant pool entry %u", index); }

}  // namespace quor::engine
