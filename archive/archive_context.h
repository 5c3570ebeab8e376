// Memory contexts of the archive reader and the attribute parser.
//
// Every block of the reader and the parser comes from a context: either a heap laid
// over a caller's fixed work block (the application manager's case) or a pair of
// caller allocation functions (the VM's case). The context record itself is the
// context's first allocation. The callers' work blocks are 384,000 bytes (the installer,
// push launches) or 30,720 bytes (the VM host's name and vendor reads). A context serves
// one thread at a time.
#pragma once

#include <cstdint>

#include "archive/archive_status.h"

namespace quor {

struct BlockHeap;

using ArchiveAllocFunction = void* (*)(std::int32_t size);
using ArchiveFreeFunction = void (*)(void* block);

struct ArchiveContext {
  BlockHeap* heap;              // heap context, else null
  ArchiveAllocFunction alloc;   // allocator context, else null
  ArchiveFreeFunction free;
};

// Status 0, -3 (size 0 or less, or no block), -1 (block too small for heap and record).
ArchiveContext* omArchive_createOnHeap(std::int32_t blockSize, void* block, std::int32_t* status);
// Status 0, -3 (a function missing), -1.
ArchiveContext* omArchive_createWithAllocator(ArchiveAllocFunction alloc, ArchiveFreeFunction free,
                                              std::int32_t* status);
void omArchive_destroyContext(ArchiveContext* context);

// Null for a null context or a size below 1.
void* omArchive_alloc(ArchiveContext* context, std::int32_t size);
void omArchive_free(ArchiveContext* context, void* block);

}  // namespace quor
