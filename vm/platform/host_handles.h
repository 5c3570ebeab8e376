// Opaque handles for the host objects that Java code holds in ints (media handlers and
// their function tables, graphics contexts, image surfaces, fonts...). An application can
// put any int where a handle goes, so a native never turns such an int into an address:
// it asks this table, which answers the object only for a live handle of the kind the
// native expects. A forged value, a handle of another kind or one whose object was
// released names nothing, and no host address ever reaches Java.
//
// A handle is 0x40000000 | generation << 20 | slot (slots 1 to 0xFFFFF, a 10-bit
// generation that changes whenever a slot is released), so it is never 0 or -1 and never
// a small int. An object keeps one handle per kind until it is released; released slots
// are taken again oldest first, and a slot whose generation would wrap is retired for
// good, so a stale handle never names a later object however long the process runs.
//
// Threads: a lookup hands out a plain pointer that its native uses until it returns, so
// while a VM run lasts the run's own thread owns the table: natives look handles up and
// release them there, and nothing else may release or look up an object then (a worker
// that needs the object gets it from its native, not from the table). Taking a handle is
// open to any thread. Outside a run (start-up, tests, clean-up after the run's thread has
// stopped) any one thread may do everything. A release or lookup off the owner thread
// during a run would let an object die under its native, so it ends the process with a
// message that names the kind. An object that never had a handle is no one's to look up:
// a worker may free such an object of its own on any thread.
#pragma once

#include <cstdint>

namespace quor {

// One constant of this type per kind of host object: its address is the kind, its name is
// what a refusal calls a handle of that kind ("media handler"). Objects that live in the
// VM heap die with it, freed or not: every handle of such a kind is taken back when the
// next VM run starts (hostHandleStartVmRun), so that none outlives the heap it named.
struct HostHandleKind {
  const char* name;
  bool diesWithVm = false;
};

// The object's handle as that kind: the one it has already, else a new one; 0 for a null
// object or when every slot is taken.
std::int32_t hostHandleFor(const HostHandleKind& kind, const void* object);

// The object that a live handle of that kind names; null for 0, a forged value, a handle
// of another kind or one whose object was released.
void* hostHandleObject(const HostHandleKind& kind, std::int32_t handle);

template <typename T>
T* hostHandleAs(const HostHandleKind& kind, std::int32_t handle) {
  return static_cast<T*>(hostHandleObject(kind, handle));
}

// The object leaves the table before it dies: its handle names nothing from then on.
// Nothing happens for an object without a handle of that kind.
void hostHandleRelease(const HostHandleKind& kind, const void* object);

// A VM run starts on the calling thread, which owns the table until hostHandleEndVmRun:
// the handles of every kind whose objects die with the VM are taken back.
void hostHandleStartVmRun();

// The VM run of the calling thread has ended: the table has no owner thread until the next.
void hostHandleEndVmRun();

}  // namespace quor
