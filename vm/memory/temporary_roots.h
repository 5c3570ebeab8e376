// Root registries of the exact collector: the TemporaryRoots stack for native locals
// that hold heap pointers during a call, and the global roots for native globals.
//
// Both hold addresses of native variables, which may lie anywhere in the host's
// address space, so every entry is native width. Overflowing either is a fatal VM
// error: a silently dropped root would let the collector free a live object.
#pragma once

#include <cstdint>

namespace quor {

constexpr std::uint32_t kMaxTemporaryRoots = 50;
constexpr std::uint32_t kMaxGlobalRoots = 50;

// Kinds of variables a root can name.
enum RootKind : std::uint32_t {
  ROOT_POINTER = 0,  // a native pointer variable (T*) holding an object address
  ROOT_VM_WORD = 1,  // a 32-bit VM word holding an object address (0 = none)
  ROOT_DERIVED = 2,  // a native pointer into a StackChunk, kept at its offset in the chunk
};

std::uint32_t temporaryRootsCount();
// Pops entries back to a count saved earlier (every exit of a user, catch frames).
void setTemporaryRootsCount(std::uint32_t count);

void pushTemporaryRootVariable(void** variable);
void pushTemporaryRootWord(std::uint32_t* variable);
// A derived-pointer triple: *variable points into chunk (a StackChunk heap block).
void pushTemporaryRootTriple(void** variable, std::uint32_t* chunk);

template <typename T>
void pushTemporaryRoot(T** variable) {
  pushTemporaryRootVariable(reinterpret_cast<void**>(variable));
}

// Restores the TemporaryRoots count when a scope ends, however it ends.
class TemporaryRootsScope {
 public:
  TemporaryRootsScope() : saved_(temporaryRootsCount()) {}
  ~TemporaryRootsScope() { setTemporaryRootsCount(saved_); }
  TemporaryRootsScope(const TemporaryRootsScope&) = delete;
  TemporaryRootsScope& operator=(const TemporaryRootsScope&) = delete;

 private:
  std::uint32_t saved_;
};

void registerGlobalRootVariable(void** variable);
void registerGlobalRootWord(std::uint32_t* variable);
template <typename T>
void registerGlobalRoot(T** variable) {
  registerGlobalRootVariable(reinterpret_cast<void**>(variable));
}
std::uint32_t globalRootsCount();
// Empties both registries (memory-system start).
void resetRoots();

// The collector's view: calls visit for every root. For ROOT_DERIVED, chunkSlot is the
// entry holding the chunk (the collector may rewrite it when the chunk moves).
using RootVisitor = void (*)(RootKind kind, void* variable, std::uintptr_t* chunkSlot, void* context);
void forEachRoot(RootVisitor visit, void* context);

}  // namespace quor
