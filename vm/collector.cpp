// Collector entry (see collector.h): no reclamation yet.
#include "vm/collector.h"

#include "vm/heap.h"

namespace quor {

static CollectionHook collectionHook = nullptr;

void setCollectionHook(CollectionHook hook) { collectionHook = hook; }

void collectGarbage(std::uint32_t requestWords) {
  if (collectionHook) collectionHook(requestWords);
  setGcActive(true);
  rebuildFreeList();
  setGcActive(false);
}

}  // namespace quor
