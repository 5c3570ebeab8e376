// The answers of instanceof, checkcast and the aastore check per pair of classes. Class
// records never move or change their place in the hierarchy during a VM run, so an
// answer once computed holds until the run ends; the table is VM_BSS, so each run
// starts empty. Direct-mapped: a loop's few check sites hit it every time after the
// first, one inline lookup (engine.h) instead of a walk of superclasses and interfaces.
#include "interp/engine/engine.h"
#include "vm/class_lookup.h"
#include "vm/vm_data_sections.h"
#include "vm/vm_fatal.h"

namespace quor::engine {

VM_BSS TypeCheckEntry typeCheckCache[kTypeCheckEntries];

bool computeClassInstanceOf(TypeCheckEntry& entry, ClassRecord* from, ClassRecord* to) {
  bool instance = isSuperclassOrSelf(from, to) || isAssignableClass(from, to);
  entry = {from, to, instance};
  return instance;
}

void illegalPoolEntry(std::uint32_t index) { vmFatalErrorf("Illegal constant pool entry %u", index); }

}  // namespace quor::engine
