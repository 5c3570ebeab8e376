// Heap buffers (see heap_buffer.h).
#include "vm/heap_buffer.h"

#include <cstring>

#include "vm/heap.h"
#include "vm/pinning.h"

namespace quor {

void* allocHeapBuffer(std::int64_t bytes) {
  if (bytes < 1 || bytes > kMaxHeapBufferBytes || isGcActive()) return nullptr;
  // Rounds up to whole 32-bit words: 5 bytes give (5 + 3) / 4 = 2.
  auto words = static_cast<std::uint32_t>((bytes + 3) / 4);
  std::uint32_t* block = allocLowAreaObject(words, GCT_OMALLOC);
  if (!block) return nullptr;
  // The collector keeps an unmarked block only while it is pinned, and the pin also stops
  // compaction from moving it.
  objectLock(block);
  std::memset(block, 0, static_cast<std::size_t>(bytes));
  return block;
}

int freeHeapBuffer(void* buffer) {
  if (!buffer) return -1;
  // Gives up the pin; a later sweep reclaims the block once no pin or mark holds it.
  return objectUnlock(buffer) == 0 ? 0 : -1;
}

void ptrListInit(PtrList* list) {
  list->first = nullptr;
  list->last = nullptr;
}

int ptrListAppend(PtrList* list, void* data) {
  // The collector neither traces nor relocates words inside this block, so a heap object stored in
  // data needs its own root or pin.
  auto* node = static_cast<PtrListNode*>(allocHeapBuffer(sizeof(PtrListNode)));
  if (!node) return -1;
  node->data = data;
  node->previous = list->last;
  node->next = nullptr;
  if (list->last) list->last->next = node;
  else list->first = node;
  list->last = node;
  return 0;
}

static void unlinkNode(PtrList* list, PtrListNode* node) {
  if (node->previous) node->previous->next = node->next;
  else list->first = node->next;
  if (node->next) node->next->previous = node->previous;
  else list->last = node->previous;
  freeHeapBuffer(node);
}

void* ptrListTakeLast(PtrList* list) {
  PtrListNode* node = list->last;
  if (!node) return nullptr;
  // Read before unlinkNode frees the node.
  void* data = node->data;
  unlinkNode(list, node);
  return data;
}

// Takes out the first match only; a duplicate stays for another call.
void* ptrListRemove(PtrList* list, void* data) {
  for (PtrListNode* node = list->first; node; node = node->next) {
    if (node->data == data) {
      unlinkNode(list, node);
      return data;
    }
  }
  return nullptr;
}

}  // namespace quor
