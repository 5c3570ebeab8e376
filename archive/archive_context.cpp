/*
 * Creates and destroys the context that supplies archive code with memory, and sends allocations
 * and frees to one of two sources. A context with a heap works inside the caller's block; one with
 * a null heap calls the caller's function pair. The context itself lives in the source it
 * describes, so destroying it returns it there.
 */
#include "archive/archive_context.h"

#include "archive/block_heap.h"

namespace quor {

ArchiveContext* omArchive_createOnHeap(std::int32_t blockSize, void* block, std::int32_t* status) {
  if (blockSize <= 0 || block == nullptr) {
    omArchive_setStatus(status, kJadBadArgument);
    return nullptr;
  }
  BlockHeap* heap = blockHeapInitialize(block, static_cast<std::size_t>(blockSize));
  // The context takes its own space from the block, so a block too small to hold it ends in
  // kJadNoMemory.
  auto* context = static_cast<ArchiveContext*>(blockHeapAlloc(heap, sizeof(ArchiveContext)));
  if (context == nullptr) {
    omArchive_setStatus(status, kJadNoMemory);
    return nullptr;
  }
  *context = ArchiveContext{heap, nullptr, nullptr};
  omArchive_setStatus(status, kJadOk);
  return context;
}

ArchiveContext* omArchive_createWithAllocator(ArchiveAllocFunction alloc, ArchiveFreeFunction free,
                                              std::int32_t* status) {
  if (alloc == nullptr || free == nullptr) {
    omArchive_setStatus(status, kJadBadArgument);
    return nullptr;
  }
  auto* context = static_cast<ArchiveContext*>(alloc(static_cast<std::int32_t>(sizeof(ArchiveContext))));
  if (context == nullptr) {
    omArchive_setStatus(status, kJadNoMemory);
    return nullptr;
  }
  *context = ArchiveContext{nullptr, alloc, free};
  omArchive_setStatus(status, kJadOk);
  return context;
}

void omArchive_destroyContext(ArchiveContext* context) {
  if (context == nullptr) return;
  if (context->heap != nullptr) {
    blockHeapFree(context->heap, context);
  } else {
    // The context is released through its own function pointer, so it must not be used afterwards.
    context->free(context);
  }
}

void* omArchive_alloc(ArchiveContext* context, std::int32_t size) {
  // Rejected before the cast to size_t, which would turn -1 into an enormous request.
  if (context == nullptr || size < 1) return nullptr;
  if (context->heap != nullptr) return blockHeapAlloc(context->heap, static_cast<std::size_t>(size));
  return context->alloc(size);
}

void omArchive_free(ArchiveContext* context, void* block) {
  if (context == nullptr || block == nullptr) return;
  if (context->heap != nullptr) {
    blockHeapFree(context->heap, block);
  } else {
    context->free(block);
  }
}

}  // namespace quor
