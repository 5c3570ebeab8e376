// Archive reader (see jar_reader.h).
#include "vm/classfile/jar_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vm/classfile/crc32.h"
#include "vm/memory/heap.h"
#include "vm/classfile/inflate.h"
#include "vm/classfile/mem_stream.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// Opens ZIP archives and extracts their entries into heap blocks. jarOpenArchive finds the end
// record, works out where directory and archive begin, and tries to build a directory cache in
// permanent memory. jarReadEntry looks a name up in that cache or walks the central directory,
// while jarForEachEntry walks it regardless. Both pass an EntryInfo to extract, which checks the
// sizes, finds the data through the local header, copies or inflates it and verifies the CRC. An
// archive's reads share one stream and its position, so readAt seeks before reading.
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kEndSearchSpan = kEndRecordBytes + kMaxCommentBytes;
// Directory headers and names are read as through the 512-byte message buffer.
constexpr std::uint32_t kDirectoryWindowLimit = 511;

// Counts attempts across all archives. Closing an archive does not lower it, since the cache's
// permanent memory is not given back.
VM_BSS int directoryCachesMade;

// ZIP fields are little-endian and may lie at odd addresses, so they are assembled byte by byte.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

OmMemStream* streamOf(const JarArchive* archive) { return fromVmWord<OmMemStream>(archive->stream); }
JarDirectoryCache* cacheOf(const JarArchive* archive) { return fromVmWord<JarDirectoryCache>(archive->directoryCache); }

// Offsets are 64-bit so that sums of header fields cannot wrap; those beyond the seek's int range
// are refused. A count of 0 only positions the stream, which extract uses before inflating.
bool readAt(OmMemStream* stream, std::uint64_t offset, void* destination, std::uint32_t count) {
  if (offset > 0x7FFFFFFF || omMemStream_seek(stream, static_cast<int>(offset), 0) < 0) return false;
  return count == 0 || omMemStream_read(stream, destination, static_cast<int>(count)) == static_cast<int>(count);
}

// What extraction needs of a central directory header.
struct EntryInfo {
  std::uint32_t localHeaderOffset, uncompressedSize, compressedSize, crc32;
  std::uint16_t method;
  std::uint16_t flags;
};

EntryInfo infoFromHeader(const std::uint8_t* h) {
  return {u32(h + 42), u32(h + 24), u32(h + 20), u32(h + 16), u16(h + 10), u16(h + 8)};
}

// The end record: the last 'P','K',5,6 whose comment reaches the file's end exactly.
// The whole search span is read at once, so a file shorter than it is searched too.
bool findEndRecord(OmMemStream* stream, std::uint32_t size, std::uint32_t& endOffset, std::uint8_t* record) {
  if (size < kEndRecordBytes) return false;
  // The second case keeps floor at or below size - kEndRecordBytes, so a small file still has at
  // least one position to test.
  std::uint32_t floor = size > kEndSearchSpan ? std::max(size - kEndSearchSpan, kLowestEndRecordOffset)
                                              : std::min(kLowestEndRecordOffset, size - kEndRecordBytes);
  std::vector<std::uint8_t> span(size - floor);
  if (!readAt(stream, floor, span.data(), static_cast<std::uint32_t>(span.size()))) return false;
  std::int64_t pos = static_cast<std::int64_t>(size) - kEndRecordBytes;
  while (pos >= floor) {
    const std::uint8_t* p = span.data() + (pos - floor);
    // Walks backwards, using the byte at pos to skip. 'K', 5 and 6 are the signature's later
    // bytes, so its start could be 1, 2 or 3 back. With any other byte no signature can cover this
    // position, and 4 back is the next possible start.
    switch (*p) {
      case 'P':
        // The comment length must lead exactly to the file's end, which rules out signature bytes
        // that merely occur inside a comment.
        if (u32(p) == kEndSignature && pos + kEndRecordBytes + u16(p + 20) == size) {
          endOffset = static_cast<std::uint32_t>(pos);
          std::memcpy(record, p, kEndRecordBytes);
          return true;
        }
        pos -= 4;
        break;
      case 'K': pos -= 1; break;
      case 5: pos -= 2; break;
      case 6: pos -= 3; break;
      default: pos -= 4;
    }
  }
  return false;
}

// Reads the central header at offset and its name into name (NUL-terminated).
// False on a read or signature failure; fatal when the name would pass the window.
bool readCentralHeader(OmMemStream* stream, std::uint64_t offset, std::uint8_t* header, char* name,
                       std::uint32_t nameLimit) {
  if (!readAt(stream, offset, header, kCentralHeaderBytes) || u32(header) != kCentralSignature) return false;
  std::uint32_t nameLength = u16(header + 28);
  // Also keeps the name and its NUL within callers' buffers of kDirectoryWindowLimit bytes.
  if (kCentralHeaderBytes + nameLength >= kDirectoryWindowLimit) vmFatalError("too long directory entry.");
  if (nameLength > nameLimit) return false;
  if (!readAt(stream, offset + kCentralHeaderBytes, name, nameLength)) return false;
  name[nameLength] = 0;
  return true;
}

// Name, extra field and comment follow the fixed header, with their lengths at 28, 30 and 32.
std::uint64_t nextHeaderOffset(std::uint64_t offset, const std::uint8_t* header) {
  return offset + kCentralHeaderBytes + u16(header + 28) + u16(header + 30) + u16(header + 32);
}

JarDirectoryEntry* makeDirectoryEntry(const std::uint8_t* header, const char* name, std::uint32_t nameLength) {
  // Counts the NUL and rounds up to whole 4-byte words: 21 bytes in all take (21 + 3) / 4 = 6.
  auto words = static_cast<std::uint32_t>((offsetof(JarDirectoryEntry, name) + nameLength + 1 + 3) / 4);
  auto* entry = reinterpret_cast<JarDirectoryEntry*>(allocPermanent(words));
  if (!entry) return nullptr;
  entry->localHeaderOffset = u32(header + 42);
  entry->uncompressedSize = u32(header + 24);
  entry->compressedSize = u32(header + 20);
  entry->crc32 = u32(header + 16);
  entry->method = u16(header + 10);
  // Only the low flag byte is kept; extract tests nothing but bit 0.
  entry->flags = header[8];
  entry->nameHash = jarNameHash(name, nameLength);
  std::memcpy(entry->name, name, nameLength + 1);
  return entry;
}

void buildDirectoryCache(JarArchive* archive, std::uint32_t entryCount, std::uint32_t directorySize) {
  if (directoryCachesMade >= kMaxDirectoryCaches) return;
  ++directoryCachesMade;
  // Three words for the cache's own fields, then one slot per entry. firstLive and unused slots
  // are not written here, so lookups count on the block arriving zeroed.
  auto* cache = reinterpret_cast<JarDirectoryCache*>(allocPermanent(3 + std::max<std::uint32_t>(entryCount, 1)));
  if (!cache) return;
  cache->capacity = entryCount;
  cache->liveCount = entryCount;
  OmMemStream* stream = streamOf(archive);
  std::uint64_t offset = archive->centralDirectory;
  std::uint8_t header[kCentralHeaderBytes];
  char name[kDirectoryWindowLimit];
  std::uint32_t slot = 0;
  for (std::uint32_t i = 0; i < entryCount; ++i) {
    // Leaving early keeps archive->directoryCache at 0, so a partly filled cache is never used and
    // reads walk the directory instead.
    if (!readCentralHeader(stream, offset, header, name, directorySize)) return;
    std::uint32_t nameLength = u16(header + 28);
    if (nameLength > 0 && name[nameLength - 1] == '/') {
      // Names ending in '/' are directories and get no slot, so liveCount can be lower than
      // capacity.
      --cache->liveCount;
    } else {
      JarDirectoryEntry* entry = makeDirectoryEntry(header, name, nameLength);
      if (!entry) return;
      cache->slots[slot++] = toVmWord(entry);
    }
    offset = nextHeaderOffset(offset, header);
  }
  archive->directoryCache = toVmWord(cache);
}

// Finds name among the live slots; with consume the slot is emptied.
JarDirectoryEntry* cacheLookup(JarDirectoryCache* cache, const char* name, std::uint32_t length, bool consume) {
  while (cache->firstLive < cache->capacity && cache->slots[cache->firstLive] == 0) ++cache->firstLive;
  std::uint8_t hash = jarNameHash(name, length);
  // Counts the live entries still to be seen, which ends the scan early when the remaining slots
  // are empty.
  std::int64_t toSee = cache->liveCount;
  for (std::uint32_t i = cache->firstLive; i < cache->capacity && toSee > 0; ++i) {
    auto* entry = fromVmWord<JarDirectoryEntry>(cache->slots[i]);
    if (!entry) continue;
    // The one-byte hash rejects most other names cheaply; equal hashes can still belong to
    // different names, so strcmp decides.
    if (entry->nameHash == hash && std::strcmp(entry->name, name) == 0) {
      if (consume) {
        cache->slots[i] = 0;
        --cache->liveCount;
        if (i == cache->firstLive) ++cache->firstLive;
      }
      return entry;
    }
    --toSee;
  }
  return nullptr;
}

int readStream(void* stream, void* destination, int count) {
  return omMemStream_read(static_cast<OmMemStream*>(stream), destination, count);
}

// Declared sizes are checked against the archive and the heap before anything is
// allocated: a size that wraps with the header room or that no heap could hold is
// refused here rather than handed to the allocator.
bool sizesAreSane(const JarArchive* archive, const EntryInfo& info, std::uint32_t headerRoom) {
  // Added in 64 bits: a header room of 0x10 with a declared size of 0xFFFFFFF8 gives 0x100000008,
  // which 32 bits would turn into 8.
  std::uint64_t block = static_cast<std::uint64_t>(headerRoom) + info.uncompressedSize;
  std::uint32_t fileSize = streamOf(archive)->size;
  if (block > 0xFFFFFFFFu || block > getHeapSize() || info.compressedSize > fileSize) {
    vmLogAlert("JAR entry refused: its declared size does not fit the archive or the heap");
    return false;
  }
  return true;
}

// Returns the block's start, with the entry's data headerRoom bytes in; *length counts the data
// alone and stays 0 on every failure.
std::uint8_t* extract(JarArchive* archive, const EntryInfo& info, std::uint32_t* length, std::uint32_t headerRoom) {
  *length = 0;
  // Bit 0 marks an encrypted entry. Of the compression methods only 0 (stored) and 8 (DEFLATE) are
  // handled.
  if (info.flags & 1) return nullptr;
  if (info.method != 0 && info.method != 8) return nullptr;
  if (info.method == 0 && info.compressedSize != info.uncompressedSize) return nullptr;
  if (!sizesAreSane(archive, info, headerRoom)) return nullptr;
  OmMemStream* stream = streamOf(archive);
  std::uint8_t local[kLocalHeaderBytes];
  std::uint64_t localOffset = static_cast<std::uint64_t>(archive->archiveStart) + info.localHeaderOffset;
  if (!readAt(stream, localOffset, local, kLocalHeaderBytes) || u32(local) != kLocalSignature) return nullptr;
  // The name and extra lengths come from the local header, because its extra field may differ in
  // length from the directory's.
  std::uint64_t dataOffset = localOffset + kLocalHeaderBytes + u16(local + 26) + u16(local + 28);
  if (dataOffset + info.compressedSize > stream->size) return nullptr;
  auto* block = reinterpret_cast<std::uint8_t*>(allocRawBytes(headerRoom + info.uncompressedSize));
  if (!block) return nullptr;
  std::uint8_t* data = block + headerRoom;
  if (info.method == 0) {
    if (!readAt(stream, dataOffset, data, info.uncompressedSize)) return nullptr;
  } else {
    // Only positions the stream: the inflater reads on from wherever it stands.
    if (!readAt(stream, dataOffset, nullptr, 0)) return nullptr;
    std::uint8_t* out = data;
    if (!inflateJarData(stream, readStream, info.compressedSize, &out, info.uncompressedSize)) return nullptr;
  }
  // Covers the uncompressed data without the header room, for stored and inflated entries alike.
  if (crc32Update(0, data, info.uncompressedSize) != info.crc32) return nullptr;
  *length = info.uncompressedSize;
  return block;
}

}  // namespace

// Mixes the length with the seventh character from the end, the one just before ".class" in a
// class entry. For "a/Foo.class" that is 11 ^ ('o' << 4) = 0x6FB, cut to 0xFB. Names of up to 6
// characters hash to their length.
std::uint8_t jarNameHash(const char* name, std::uint32_t length) {
  std::uint32_t hash = length;
  if (length > 6) hash ^= static_cast<std::uint32_t>(static_cast<std::uint8_t>(name[length - 7])) << 4;
  return static_cast<std::uint8_t>(hash);
}

int jarDirectoryCachesMade() { return directoryCachesMade; }

int jarOpenArchive(const char* path, int, JarArchive* archive) {
  // A failed open leaves the archive zeroed, so later calls find no stream and return at once.
  std::memset(archive, 0, sizeof *archive);
  OmMemStream* stream = omMemStream_open(path, "rb");
  if (!stream) return 0;
  int size = omMemStream_seek(stream, 0, 2);
  std::uint32_t endOffset = 0;
  std::uint8_t record[kEndRecordBytes];
  bool ok = size >= 0 && findEndRecord(stream, static_cast<std::uint32_t>(size), endOffset, record);
  std::uint32_t directorySize = ok ? u32(record + 12) : 0;
  std::uint32_t directoryOffset = ok ? u32(record + 16) : 0;
  // The first test keeps the subtraction in the second from wrapping below zero.
  ok = ok && directorySize <= endOffset && directoryOffset <= endOffset - directorySize;
  // The count sizes the directory cache: one the directory cannot hold is a broken archive.
  std::uint32_t entryCount = ok ? u16(record + 10) : 0;
  ok = ok && std::uint64_t{entryCount} * kCentralHeaderBytes <= directorySize;
  // The directory is taken to end where the end record starts, and the recorded offset then gives
  // the archive's start. With the end record at 1000, size 200 and offset 700, the directory
  // starts at 800 and the archive at 100, so bytes placed before the archive are allowed for.
  std::uint32_t directoryStart = endOffset - directorySize;
  std::uint32_t archiveStart = directoryStart - directoryOffset;
  std::uint8_t signature[4];
  ok = ok && readAt(stream, archiveStart, signature, 4) && u32(signature) == kLocalSignature;
  if (!ok) {
    omMemStream_close(stream);
    return 0;
  }
  archive->stream = toVmWord(stream);
  archive->archiveStart = archiveStart;
  archive->centralDirectory = directoryStart;
  buildDirectoryCache(archive, entryCount, directorySize);
  return 1;
}

void jarCloseArchive(JarArchive* archive) {
  if (OmMemStream* stream = streamOf(archive)) omMemStream_close(stream);
  // The cache stays in permanent memory, so it is emptied in case something still points to it.
  if (JarDirectoryCache* cache = cacheOf(archive)) cache->capacity = cache->liveCount = 0;
  archive->stream = 0;
  archive->directoryCache = 0;
}

std::uint8_t* jarReadEntry(JarArchive* archive, const char* name, std::uint32_t* length, std::uint32_t headerRoom,
                           bool consume) {
  *length = 0;
  OmMemStream* stream = streamOf(archive);
  if (!stream || !name) return nullptr;
  auto wantedLength = static_cast<std::uint32_t>(std::strlen(name));
  if (JarDirectoryCache* cache = cacheOf(archive)) {
    if (JarDirectoryEntry* entry = cacheLookup(cache, name, wantedLength, consume)) {
      EntryInfo info{entry->localHeaderOffset, entry->uncompressedSize, entry->compressedSize,
                     entry->crc32, entry->method, entry->flags};
      return extract(archive, info, length, headerRoom);
    }
    // A consumed entry is gone from the cache but still in the directory; walking on would find it
    // again.
    if (consume) return nullptr;
  }
  std::uint64_t offset = archive->centralDirectory;
  std::uint8_t header[kCentralHeaderBytes];
  char entryName[kDirectoryWindowLimit];
  while (offset + kCentralHeaderBytes <= stream->size) {
    if (!readAt(stream, offset, header, kCentralHeaderBytes) || u32(header) != kCentralSignature) return nullptr;
    // The name is read only when its length matches, which saves a read for the other entries.
    if (u16(header + 28) == wantedLength) {
      if (!readCentralHeader(stream, offset, header, entryName, kDirectoryWindowLimit)) return nullptr;
      if (std::memcmp(entryName, name, wantedLength) == 0) return extract(archive, infoFromHeader(header), length, headerRoom);
    }
    offset = nextHeaderOffset(offset, header);
  }
  return nullptr;
}

// Walks in directory order and leaves out names ending in '/'. The offset is kept locally and each
// read seeks afresh, so callbacks may read other entries of this archive in between.
int jarForEachEntry(JarArchive* archive, JarEntryFilter filter, JarEntryAction action, void* user) {
  OmMemStream* stream = streamOf(archive);
  if (!stream) return 0;
  std::uint64_t offset = archive->centralDirectory;
  std::uint8_t header[kCentralHeaderBytes];
  char name[kDirectoryWindowLimit];
  while (offset + 4 <= stream->size) {
    std::uint8_t signature[4];
    // A different signature, such as the end record's, ends the walk normally with 1; a header
    // that has the signature but cannot be read gives 0.
    if (!readAt(stream, offset, signature, 4) || u32(signature) != kCentralSignature) break;
    if (!readCentralHeader(stream, offset, header, name, kDirectoryWindowLimit)) return 0;
    std::uint32_t nameLength = u16(header + 28);
    if (!(nameLength > 0 && name[nameLength - 1] == '/')) {
      std::uint32_t room = 0;
      if (filter(name, nameLength, &room, user)) {
        std::uint32_t length = 0;
        std::uint8_t* block = extract(archive, infoFromHeader(header), &length, room);
        // Runs even when extraction failed, with a null block and length 0, so the action must
        // check for that.
        action(name, nameLength, block, length, user);
      }
    }
    offset = nextHeaderOffset(offset, header);
  }
  return 1;
}

}  // namespace quor
