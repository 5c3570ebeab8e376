// The exact, stop-the-world, compacting collector: marks from the registered roots
// (global roots, TemporaryRoots, the ROM statics, classes, interned strings' monitors
// and every thread with its stack, whose reference slots come from stack maps), clears
// weak references and weak pointer lists of dead objects in the same collection, runs
// cleanup callbacks and native finalizers for dying objects, sweeps dead runs into free
// blocks and, when the free space is too fragmented for the request, slides live blocks
// of the upper area down and rewrites every pointer to them.
//
// Any heap pointer a native holds across an allocation must be on TemporaryRoots (or
// its block pinned): every allocation may move every unpinned object.
//
// Until initMemorySystem has run, no roots are known, so a collection only rebuilds
// the free list (nothing can be proven dead).
//
// Frame slots are typed by computeFrameStackMap: from the method's stored table or, for
// ROM methods, from maps derived once per run; slots whose type cannot be told, frames of
// the class-initialisation pseudo-method and code the data flow cannot follow are held
// conservatively (what they name lives and stays in place). A compaction pass records at
// most 100 {address, displacement} breaks, resumes where it stopped at the next collection,
// and rewrites roots, frame slots and inner pointers by binary search of that table.
// Pinned, permanent and lower-area blocks never move, nor do stack chunks and thread
// records, so the interpreter's registers need no rewriting. Runtime.gc collects for 0
// words (sweeps, never compacts). For whole runs, QUOR_GC_EVERY_ALLOCATION=collect or
// =compact collects before every allocation (the library is tested that way too).
#pragma once

#include <cstdint>

namespace quor {

// Heap, roots and the cleanup registry of a VM run; the collector reclaims from now on.
void initMemorySystem();
bool memorySystemStarted();

// Collects with a request of requestWords words (header included) in mind. A run's end
// (VmExit) raised by a finalizer or cleanup callback is raised once the collection is
// complete, so the heap stays whole.
void collectGarbage(std::uint32_t requestWords);

// Test and tracing hook called at the start of every collection (null for none).
using CollectionHook = void (*)(std::uint32_t requestWords);
void setCollectionHook(CollectionHook hook);
// Called after every collection proper (tests check structures there).
void setAfterCollectionHook(CollectionHook hook);

// Debug mode: every allocation collects first, so that a native holding an unrooted
// heap pointer across an allocation fails at once.
void setCollectOnEveryAllocation(bool on);
bool collectOnEveryAllocation();

// Debug mode: every collection compacts the whole upper area (with
// setCollectOnEveryAllocation, every allocation moves whatever can move).
void setCompactOnEveryCollection(bool on);
// Number of compaction passes that moved blocks since the memory system started.
std::uint32_t movingCompactionCount();
// Java frames (other than the class-initialisation pseudo-method's) whose reference
// slots could not be computed and whose objects were therefore kept in place.
std::uint32_t unmappedFrameCount();

// While set, collectGarbage does no collection (code holding raw frame pointers).
void setCollectorInhibit(bool on);

// Cleanup registry: f is called once with a slot holding the object when the object
// dies (inside the collection: f must not allocate), and at VM end for every object
// still registered. objectSlot holds the object address.
using CleanupCallback = void (*)(void** objectSlot);
void addCleanupCallback(void** objectSlot, CleanupCallback f);
// The VM-end pass: every callback and finalizer is called even when one ends the run;
// that VmExit (the first) is raised after them.
void runCleanupCallbacks();

// Number of collections proper since the memory system started.
std::uint32_t collectionCount();

}  // namespace quor
