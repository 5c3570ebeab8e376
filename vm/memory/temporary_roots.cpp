// Root registries (see temporary_roots.h).
#include "vm/memory/temporary_roots.h"

#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// A triple starts with this marker word; variable addresses are never all ones.
constexpr std::uintptr_t kTripleMarker = ~static_cast<std::uintptr_t>(0);
// Variable addresses are at least 4-aligned, so bit 0 tells a VM-word variable.
constexpr std::uintptr_t kWordTag = 1;

// Entries from the start up to each count are live. Triples go on the temporary stack alone; the
// global list holds single tagged or untagged addresses.
struct RootState {
  std::uintptr_t temporary[kMaxTemporaryRoots];
  std::uint32_t temporaryCount;
  std::uintptr_t global[kMaxGlobalRoots];
  std::uint32_t globalCount;
};

VM_BSS RootState roots;

void pushEntry(std::uintptr_t entry) {
  if (roots.temporaryCount >= kMaxTemporaryRoots) {
    vmFatalError("TemporaryRoots overflow: more than 50 entries are held at once");
  }
  roots.temporary[roots.temporaryCount++] = entry;
}

void appendGlobal(std::uintptr_t entry) {
  if (roots.globalCount >= kMaxGlobalRoots) vmFatalError("Global root overflow");
  roots.global[roots.globalCount++] = entry;
}

// Removes the tag before passing the address on, since the visitor needs the variable's real
// address.
void visitEntry(std::uintptr_t entry, RootVisitor visit, void* context) {
  if (entry & kWordTag) {
    visit(ROOT_VM_WORD, reinterpret_cast<void*>(entry & ~kWordTag), nullptr, context);
  } else {
    visit(ROOT_POINTER, reinterpret_cast<void*>(entry), nullptr, context);
  }
}

}  // namespace

std::uint32_t temporaryRootsCount() { return roots.temporaryCount; }

// Moves just the count: popped words stay in the array until a later push overwrites them. A count
// above 50 is ignored.
void setTemporaryRootsCount(std::uint32_t count) {
  if (count <= kMaxTemporaryRoots) roots.temporaryCount = count;
}

void pushTemporaryRootVariable(void** variable) { pushEntry(reinterpret_cast<std::uintptr_t>(variable)); }

void pushTemporaryRootWord(std::uint32_t* variable) {
  pushEntry(reinterpret_cast<std::uintptr_t>(variable) | kWordTag);
}

void pushTemporaryRootTriple(void** variable, std::uint32_t* chunk) {
  // All three words or none: a half-pushed triple would be read as garbage roots.
  if (roots.temporaryCount + 3 > kMaxTemporaryRoots) {
    vmFatalError("TemporaryRoots overflow: more than 50 entries are held at once");
  }
  pushEntry(kTripleMarker);
  pushEntry(reinterpret_cast<std::uintptr_t>(variable));
  // This is the chunk's own address, not that of a variable, so forEachRoot passes the entry
  // itself for the collector to update.
  pushEntry(reinterpret_cast<std::uintptr_t>(chunk));
}

void registerGlobalRootVariable(void** variable) { appendGlobal(reinterpret_cast<std::uintptr_t>(variable)); }

void registerGlobalRootWord(std::uint32_t* variable) {
  appendGlobal(reinterpret_cast<std::uintptr_t>(variable) | kWordTag);
}

std::uint32_t globalRootsCount() { return roots.globalCount; }

void resetRoots() {
  roots.temporaryCount = 0;
  roots.globalCount = 0;
}

void forEachRoot(RootVisitor visit, void* context) {
  for (std::uint32_t i = 0; i < roots.globalCount; ++i) visitEntry(roots.global[i], visit, context);
  for (std::uint32_t i = 0; i < roots.temporaryCount; ++i) {
    // The marker has bit 0 set, so it must be recognised before visitEntry could take it for a
    // tagged VM word.
    if (roots.temporary[i] == kTripleMarker && i + 2 < roots.temporaryCount) {
      visit(ROOT_DERIVED, reinterpret_cast<void*>(roots.temporary[i + 1]), &roots.temporary[i + 2], context);
      // Together with the loop's own increment this steps over all three words.
      i += 2;
    } else {
      visitEntry(roots.temporary[i], visit, context);
    }
  }
}

}  // namespace quor
