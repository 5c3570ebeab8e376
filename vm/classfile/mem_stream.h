// Virtual files: the 24 named, read-only streams the host registers before a run
// (application archive, test-kit archive, extension libraries). The VM reads every
// archive through them. A stream lies in memory or is read through a host callback;
// callback streams share one 1,024-byte read cache owned by one stream at a time.
//
// The slot table lives in the program's static data, so a stream's address may be
// kept in a VM word (toVmWord). VM thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quor {

// (destination, offset, count) -> bytes delivered, 0 when none yet, negative on error.
using MemStreamReadCallback = int (*)(void* destination, std::uint32_t offset, std::uint32_t count);

constexpr int kMemStreamSlots = 24;
constexpr std::size_t kMemStreamNameBytes = 32;
constexpr std::uint32_t kMemStreamCacheBytes = 1024;
constexpr std::uint32_t kMemStreamDirectReadAbove = 511;
constexpr int kMemStreamIdlePassLimit = 10240;
constexpr std::uint16_t kMemStreamRegularFileMode = 0x8100;

struct OmMemStream {
  char name[kMemStreamNameBytes];  // empty first byte: a free slot
  std::uint32_t open;
  const std::uint8_t* memory;
  MemStreamReadCallback callback;
  std::uint32_t size;
  std::uint32_t position;
};

struct OmMemStreamStat {
  std::uint16_t mode;
  std::uint32_t size;
};

// -> handle (slot + 1); -1 neither memory nor callback, -2 null or empty name,
// -3 name already registered, -4 table full, -5 name longer than a slot holds
// (kMemStreamNameBytes - 1 characters at most).
int omMemStream_register(const char* name, const void* memory, MemStreamReadCallback callback, std::uint32_t size);
// By name, or with a null name by handle (1-24); unknown ones are ignored.
void omMemStream_unregister(const char* name, int handle = 0);
// Null when no such name (the mode text is ignored).
OmMemStream* omMemStream_open(const char* name, const char* mode);
int omMemStream_close(OmMemStream* stream);
// -> bytes read, or -1 for a negative count, a closed stream or nothing left.
int omMemStream_read(OmMemStream* stream, void* destination, int count);
// fread manner: (destination, item size, item count, stream) -> bytes read.
int omMemStream_fread(void* destination, int itemSize, int itemCount, OmMemStream* stream);
int omMemStream_getc(OmMemStream* stream);
// whence 0 start, 1 current, 2 end -> new position, or -1.
int omMemStream_seek(OmMemStream* stream, int offset, int whence);
// fseek manner: 0 or -1.
int omMemStream_fseek(OmMemStream* stream, int offset, int whence);
std::uint32_t omMemStream_tell(const OmMemStream* stream);
int omMemStream_stat(const char* name, OmMemStreamStat* out);

// Reads through the shared cache (callback streams); -> total delivered, -1 when the
// offset is at or past the end.
int cachedCallbackRead(OmMemStream* stream, void* destination, std::uint32_t offset, std::uint32_t count);

// Test and start-up helpers: empties every slot and the cache.
void omMemStream_resetAll();
// The cache window {start, length} and its owner, for tests.
struct MemStreamCacheWindow {
  std::int64_t start;
  std::uint32_t length;
  const OmMemStream* owner;
};
MemStreamCacheWindow memStreamCacheWindow();

}  // namespace quor
