// The class path's archive reader: finds a ZIP/JAR's central directory inside a
// virtual file, keeps a per-archive directory cache that shrinks as classes are
// loaded, and extracts stored and deflated entries into heap blocks with CRC-32
// checking.
//
// Every size the archive declares is checked before anything is allocated or read,
// so a hostile archive yields "not found", never an overflow. The only fatal case is
// a directory name too long for the VM's message buffer ("too long directory entry.").
// An entry count the central directory cannot hold (46 bytes a header) is refused; the
// VM's own inflater (inflate.h, no zlib) must consume exactly the declared compressed
// length. A system-package name in an application archive ends the run. VM thread only.
#pragma once

#include <cstdint>

namespace quor {

struct OmMemStream;

// The 16 leading bytes of a class-path archive entry. Words are VM words.
struct JarArchive {
  std::uint32_t stream;            // OmMemStream*
  std::uint32_t archiveStart;      // file offset of the archive's first byte
  std::uint32_t centralDirectory;  // file offset of the first central directory header
  std::uint32_t directoryCache;    // JarDirectoryCache*, 0 for none
};
static_assert(sizeof(JarArchive) == 16);

// One live central-directory entry of the cache.
struct JarDirectoryEntry {
  std::uint32_t localHeaderOffset;
  std::uint32_t uncompressedSize;
  std::uint32_t compressedSize;
  std::uint32_t crc32;
  std::uint16_t method;
  std::uint8_t flags;  // low byte of the general-purpose flags
  std::uint8_t nameHash;
  char name[4];  // NUL-terminated; the record is rounded up to words
};

// In permanent space: it never moves and lasts exactly one run.
struct JarDirectoryCache {
  std::uint32_t firstLive;
  std::uint32_t liveCount;
  std::uint32_t capacity;
  std::uint32_t slots[1];  // JarDirectoryEntry*, 0 for an empty slot
};

constexpr int kMaxDirectoryCaches = 2;
constexpr std::uint32_t kEndRecordBytes = 22;
constexpr std::uint32_t kCentralHeaderBytes = 46;
constexpr std::uint32_t kLocalHeaderBytes = 30;
constexpr std::uint32_t kMaxCommentBytes = 65535;
constexpr std::uint32_t kLowestEndRecordOffset = 76;

std::uint8_t jarNameHash(const char* name, std::uint32_t length);

// 1 with the archive filled, or 0 (the file is closed again).
int jarOpenArchive(const char* path, int unused, JarArchive* archive);
void jarCloseArchive(JarArchive* archive);

// A raw heap block with headerRoom free bytes in front of the entry's data, or null
// (*length 0). consume: a class read, taken out of the cache and not scanned for.
std::uint8_t* jarReadEntry(JarArchive* archive, const char* name, std::uint32_t* length, std::uint32_t headerRoom,
                           bool consume);

using JarEntryFilter = bool (*)(const char* name, std::uint32_t nameLength, std::uint32_t* headerRoom, void* user);
using JarEntryAction = void (*)(const char* name, std::uint32_t nameLength, std::uint8_t* block,
                                std::uint32_t length, void* user);
// Every non-directory entry in directory order; 0 when the directory is broken.
int jarForEachEntry(JarArchive* archive, JarEntryFilter filter, JarEntryAction action, void* user);

// The run-wide number of caches made (tests).
int jarDirectoryCachesMade();

}  // namespace quor
