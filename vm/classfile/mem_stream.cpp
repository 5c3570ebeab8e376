// Virtual files (see mem_stream.h).
#include "vm/classfile/mem_stream.h"

#include <algorithm>
#include <cstring>

#include "vm/rom/vm_data_sections.h"

namespace quor {

namespace {

struct MemStreamCache {
  OmMemStream* owner;
  std::int64_t start;  // -1: empty
  std::uint32_t length;
  std::uint8_t bytes[kMemStreamCacheBytes];
};

// Registered by the host after the data sections were reset, so the table is run state.
VM_BSS OmMemStream memStreams[kMemStreamSlots];
VM_BSS MemStreamCache memStreamCache;

OmMemStream* findSlot(const char* name) {
  for (auto& slot : memStreams) {
    if (slot.name[0] && std::strcmp(slot.name, name) == 0) return &slot;
  }
  return nullptr;
}

void emptyCache(OmMemStream* owner) {
  memStreamCache.owner = owner;
  memStreamCache.start = -1;
  memStreamCache.length = 0;
}

// Refills the window so that it covers offset when the callback allows; the window
// is pulled back to end at the stream's end so that a reverse scan stays cached.
int refillWindow(OmMemStream* stream, std::uint32_t offset) {
  std::int64_t start = offset;
  if (static_cast<std::int64_t>(stream->size) - kMemStreamCacheBytes < start) {
    start = static_cast<std::int64_t>(stream->size) - kMemStreamCacheBytes;
  }
  if (start < 0) start = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto want = static_cast<std::uint32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(stream->size) - start, kMemStreamCacheBytes));
    int got = stream->callback(memStreamCache.bytes, static_cast<std::uint32_t>(start), want);
    if (got < 0) {
      emptyCache(stream);
      return got;
    }
    memStreamCache.start = start;
    memStreamCache.length = static_cast<std::uint32_t>(std::min<int>(got, static_cast<int>(want)));
    if (start + memStreamCache.length > offset) return 1;
    start = offset;  // short delivery that does not reach the offset: read from it
  }
  return 0;
}

bool isOpen(const OmMemStream* stream) { return stream && stream->open; }

}  // namespace

int omMemStream_register(const char* name, const void* memory, MemStreamReadCallback callback, std::uint32_t size) {
  if (!name || !name[0]) return -2;
  // A cut name would make two streams whose names share a prefix read as one.
  if (std::strlen(name) >= kMemStreamNameBytes) return -5;
  if (findSlot(name)) return -3;
  if (!memory && !callback) return -1;
  for (int i = 0; i < kMemStreamSlots; ++i) {
    OmMemStream& slot = memStreams[i];
    if (slot.name[0]) continue;
    std::memset(&slot, 0, sizeof slot);
    std::strcpy(slot.name, name);
    slot.memory = static_cast<const std::uint8_t*>(memory);
    slot.callback = memory ? nullptr : callback;
    slot.size = size;
    return i + 1;
  }
  return -4;
}

void omMemStream_unregister(const char* name, int handle) {
  OmMemStream* slot = nullptr;
  if (name) {
    slot = findSlot(name);
  } else if (handle >= 1 && handle <= kMemStreamSlots) {
    slot = &memStreams[handle - 1];
  }
  if (!slot) return;
  if (memStreamCache.owner == slot) emptyCache(nullptr);
  std::memset(slot, 0, sizeof *slot);
}

OmMemStream* omMemStream_open(const char* name, const char*) {
  if (!name || !name[0]) return nullptr;
  OmMemStream* slot = findSlot(name);
  if (!slot) return nullptr;
  slot->open = 1;
  slot->position = 0;
  return slot;
}

int omMemStream_close(OmMemStream* stream) {
  if (!stream) return 0;
  stream->open = 0;
  stream->position = 0;
  if (memStreamCache.owner == stream) emptyCache(nullptr);
  return 0;
}

int cachedCallbackRead(OmMemStream* stream, void* destination, std::uint32_t offset, std::uint32_t count) {
  if (memStreamCache.owner != stream) emptyCache(stream);
  if (offset >= stream->size) return -1;
  count = std::min(count, stream->size - offset);
  auto* out = static_cast<std::uint8_t*>(destination);
  int total = 0;
  int idlePasses = 0;
  while (count > 0 && idlePasses < kMemStreamIdlePassLimit) {
    int delivered = 0;
    if (count > kMemStreamDirectReadAbove) {
      delivered = stream->callback(out, offset, count);
      if (delivered < 0) break;
      delivered = std::min<int>(delivered, static_cast<int>(count));
    } else if (memStreamCache.start >= 0 && offset >= memStreamCache.start &&
               offset < memStreamCache.start + memStreamCache.length) {
      auto inWindow = static_cast<std::uint32_t>(memStreamCache.start + memStreamCache.length - offset);
      auto n = std::min(inWindow, count);
      std::memcpy(out, memStreamCache.bytes + (offset - memStreamCache.start), n);
      delivered = static_cast<int>(n);
    } else {
      if (refillWindow(stream, offset) < 0) break;
      ++idlePasses;  // a refill delivers nothing by itself; the next pass copies
      continue;
    }
    idlePasses = delivered ? 0 : idlePasses + 1;
    out += delivered;
    offset += static_cast<std::uint32_t>(delivered);
    count -= static_cast<std::uint32_t>(delivered);
    total += delivered;
  }
  return total;
}

int omMemStream_read(OmMemStream* stream, void* destination, int count) {
  if (count < 0 || !isOpen(stream) || stream->position >= stream->size) return -1;
  auto n = std::min(static_cast<std::uint32_t>(count), stream->size - stream->position);
  if (n == 0) return 0;
  int delivered;
  if (stream->memory) {
    std::memcpy(destination, stream->memory + stream->position, n);
    delivered = static_cast<int>(n);
  } else {
    delivered = cachedCallbackRead(stream, destination, stream->position, n);
    if (delivered < 0) return -1;
  }
  stream->position += static_cast<std::uint32_t>(delivered);
  return delivered;
}

int omMemStream_fread(void* destination, int itemSize, int itemCount, OmMemStream* stream) {
  auto bytes = static_cast<std::int64_t>(itemSize) * itemCount;
  if (bytes < 0 || bytes > 0x7FFFFFFF) return -1;
  return omMemStream_read(stream, destination, static_cast<int>(bytes));
}

int omMemStream_getc(OmMemStream* stream) {
  std::uint8_t byte;
  return omMemStream_read(stream, &byte, 1) == 1 ? byte : -1;
}

int omMemStream_seek(OmMemStream* stream, int offset, int whence) {
  if (!isOpen(stream)) return -1;
  std::int64_t base;
  switch (whence) {
    case 0: base = 0; break;
    case 1: base = stream->position; break;
    case 2: base = stream->size; break;
    default: return -1;
  }
  std::int64_t target = base + offset;
  if (target < 0 || target > stream->size) return -1;
  stream->position = static_cast<std::uint32_t>(target);
  return static_cast<int>(target);
}

int omMemStream_fseek(OmMemStream* stream, int offset, int whence) {
  return omMemStream_seek(stream, offset, whence) < 0 ? -1 : 0;
}

std::uint32_t omMemStream_tell(const OmMemStream* stream) { return stream ? stream->position : 0; }

int omMemStream_stat(const char* name, OmMemStreamStat* out) {
  if (!name || !name[0]) return -1;
  const OmMemStream* slot = findSlot(name);
  if (!slot) return -1;
  out->mode = kMemStreamRegularFileMode;
  out->size = slot->size;
  return 0;
}

void omMemStream_resetAll() {
  std::memset(memStreams, 0, sizeof memStreams);
  emptyCache(nullptr);
}

MemStreamCacheWindow memStreamCacheWindow() {
  return {memStreamCache.start, memStreamCache.length, memStreamCache.owner};
}

}  // namespace quor
