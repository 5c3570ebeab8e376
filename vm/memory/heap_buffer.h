// Heap buffers: plain native memory carved out of the Java heap, zero-filled and
// pinned from birth (lower area first, so they do not break up the compactable part).
// Heap blocks lie on 4-byte words, but a buffer holds native objects (pointers, doubles,
// structs of them), so it starts on the alignment of any object: it lies one to four
// words into its block, and the word below it says how far.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quor {

constexpr std::uint32_t kMaxHeapBufferBytes = 33554432;  // 32 MB
constexpr std::size_t kHeapBufferAlignment = alignof(std::max_align_t);

// NULL for 0 bytes, more than 32 MB, while the collector runs, or a full heap.
void* allocHeapBuffer(std::int64_t bytes);
// 0; -1 for NULL or when the buffer was not pinned.
int freeHeapBuffer(void* buffer);
// The heap block (object body) that holds the buffer; NULL for what is not a heap buffer's
// start.
std::uint32_t* heapBufferBlock(const void* buffer);

// A new zero-terminated UTF-8 text of count UTF-16 units in a heap buffer (free it with
// freeHeapBuffer): tried in 2n + 1 bytes, then once more in 3n + 1. Null when no
// buffer can be had or the text does not convert.
char* convertUnicodeToUtf8Alloc(const std::uint16_t* chars, std::int32_t count);

// Small lists of native data pointers (registries of the VM host, the UI toolkit and
// the VM's name registries), with nodes taken from heap buffers. The nodes hold native
// pointers, which need not fit a 32-bit word, so each node is three native words.
struct PtrListNode {
  void* data;
  PtrListNode* previous;
  PtrListNode* next;
};
struct PtrList {
  PtrListNode* first;
  PtrListNode* last;
};

void ptrListInit(PtrList* list);
// 0, or -1 when no node can be had.
int ptrListAppend(PtrList* list, void* data);
// Unlinks the node appended last and returns its data; NULL when empty.
void* ptrListTakeLast(PtrList* list);
// Unlinks the node holding data and returns data; NULL when absent.
void* ptrListRemove(PtrList* list, void* data);

}  // namespace quor
