// The exact, stop-the-world collector: marks from the registered roots (global roots,
// TemporaryRoots, the ROM statics, classes, interned strings' monitors and every
// thread with its stack), clears weak references and weak pointer lists of dead
// objects in the same collection, runs cleanup callbacks for dying registered objects,
// and sweeps dead runs into free blocks.
//
// Blocks are not moved yet: frames have no stack maps, so their slots are scanned
// conservatively (every word that names a block start keeps that block), which is
// sound only while nothing moves.
//
// Until initMemorySystem has run, no roots are known, so a collection only rebuilds
// the free list (nothing can be proven dead).
#pragma once

#include <cstdint>

namespace quor {

// Heap, roots and the cleanup registry of a VM run; the collector reclaims from now on.
void initMemorySystem();
bool memorySystemStarted();

// Collects with a request of requestWords words (header included) in mind.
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

// While set, collectGarbage does no collection (code holding raw frame pointers).
void setCollectorInhibit(bool on);

// Cleanup registry: f is called once with a slot holding the object when the object
// dies (inside the collection: f must not allocate), and at VM end for every object
// still registered. objectSlot holds the object address.
using CleanupCallback = void (*)(void** objectSlot);
void addCleanupCallback(void** objectSlot, CleanupCallback f);
void runCleanupCallbacks();

// Number of collections proper since the memory system started.
std::uint32_t collectionCount();

}  // namespace quor
