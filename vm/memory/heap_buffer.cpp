// Heap buffers (see heap_buffer.h).
#include "vm/memory/heap_buffer.h"

#include <cstring>

#include "vm/memory/heap.h"
#include "vm/memory/pinning.h"
#include "vm/support/vm_utf.h"

namespace quor {

namespace {

// The word below a buffer: this mark and the buffer's distance from its block in words.
constexpr std::uint32_t kOffsetMark = 0x48425500;
constexpr std::uint32_t kOffsetMask = 0xFF;
constexpr std::uint32_t kMaxOffsetWords = kHeapBufferAlignment / 4;  // room for the word below it too

}  // namespace

void* allocHeapBuffer(std::int64_t bytes) {
  if (bytes < 1 || bytes > kMaxHeapBufferBytes || isGcActive()) return nullptr;
  // The extra words cover the largest shift to an aligned start. With 16-byte alignment, 17 bytes
  // take 5 + 4 = 9 words, and a buffer that starts 4 words in still has its 5.
  auto words = static_cast<std::uint32_t>((bytes + 3) / 4) + kMaxOffsetWords;
  std::uint32_t* block = allocLowAreaObject(words, GCT_OMALLOC);
  if (!block) return nullptr;
  // Callers hold the raw address, so the block must stay in place until freeHeapBuffer.
  objectLock(block);
  std::memset(block, 0, static_cast<std::size_t>(words) * 4);
  // The first aligned address after the block's first word, which keeps the offset.
  auto first = reinterpret_cast<std::uintptr_t>(block + 1);
  // Rounds up to the alignment. With 16, a block at 0x1004 has first = 0x1008 and start = 0x1010,
  // an offset of 3 words; a block at 0x1000 gives the largest offset, 4.
  auto start = (first + kHeapBufferAlignment - 1) & ~(std::uintptr_t{kHeapBufferAlignment} - 1);
  auto* buffer = reinterpret_cast<std::uint32_t*>(start);
  buffer[-1] = kOffsetMark | static_cast<std::uint32_t>(buffer - block);
  return buffer;
}

std::uint32_t* heapBufferBlock(const void* buffer) {
  if (!buffer || reinterpret_cast<std::uintptr_t>(buffer) % kHeapBufferAlignment != 0) return nullptr;
  // Read before the mark is checked, so the word below the address must be readable.
  const std::uint32_t below = static_cast<const std::uint32_t*>(buffer)[-1];
  std::uint32_t offset = below & kOffsetMask;
  if ((below & ~kOffsetMask) != kOffsetMark || offset < 1 || offset > kMaxOffsetWords) return nullptr;
  return const_cast<std::uint32_t*>(static_cast<const std::uint32_t*>(buffer)) - offset;
}

// Undoes the pin taken in allocHeapBuffer; the mark word is left as it was.
int freeHeapBuffer(void* buffer) {
  std::uint32_t* block = heapBufferBlock(buffer);
  if (!block) return -1;
  return objectUnlock(block) == 0 ? 0 : -1;
}

namespace {

char* convertIntoBuffer(const std::uint16_t* chars, std::int32_t count, std::int64_t bytes) {
  auto* text = static_cast<std::uint8_t*>(allocHeapBuffer(bytes));
  if (!text) return nullptr;
  // Returning here also keeps a null chars, allowed for count 0, away from the converter.
  if (count == 0) return reinterpret_cast<char*>(text);  // zero-filled: the empty text
  std::int32_t written = 0;
  // The last byte stays free for the terminator.
  if (vmUtf16ToUtf8(chars, 0, count, text, 0, static_cast<std::int32_t>(bytes - 1), &written, nullptr, 0) ==
      count) {
    text[written] = 0;
    return reinterpret_cast<char*>(text);
  }
  // Not all units were converted, so this buffer is given up before the caller tries a larger one.
  freeHeapBuffer(text);
  return nullptr;
}

}  // namespace

// Three units of U+20AC need 9 bytes: 2 * 3 + 1 leaves 6 for text and fails, 3 * 3 + 1 leaves 9
// and fits.
char* convertUnicodeToUtf8Alloc(const std::uint16_t* chars, std::int32_t count) {
  if (count < 0 || (count > 0 && !chars)) return nullptr;
  // Most text fits in two bytes a unit; only units above U+07FF need the larger buffer.
  if (char* text = convertIntoBuffer(chars, count, 2 * static_cast<std::int64_t>(count) + 1)) return text;
  // Without units both sizes are 1 byte, so a second try would repeat the first.
  if (count == 0) return nullptr;
  return convertIntoBuffer(chars, count, 3 * static_cast<std::int64_t>(count) + 1);
}

void ptrListInit(PtrList* list) {
  list->first = nullptr;
  list->last = nullptr;
}

// The list is unchanged when no node can be had. Equal data may be appended more than once.
int ptrListAppend(PtrList* list, void* data) {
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

// The node must belong to this list. Its buffer is released here, so callers read its data first.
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
  void* data = node->data;
  unlinkNode(list, node);
  return data;
}

void* ptrListRemove(PtrList* list, void* data) {
  for (PtrListNode* node = list->first; node; node = node->next) {
    // The match nearest the front goes; later duplicates stay.
    if (node->data == data) {
      unlinkNode(list, node);
      return data;
    }
  }
  return nullptr;
}

}  // namespace quor
