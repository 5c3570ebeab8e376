// Reader of application archives (JAR = ZIP): end-record scan, central-directory
// lookup, stored and deflated extraction with a CRC-32 check.
//
// An archive lies whole in memory or behind a read callback. Offsets and sizes
// read from the archive are checked against the archive length before use, so a
// crafted archive is refused (or its entries are "not found"), never over-read.
// No writing, encryption, ZIP64 or spanned archives.
#pragma once

#include <cstdint>

#include "archive/archive_context.h"

namespace quor {

// Places up to count bytes from the archive's byte offset into destination; returns
// the number placed (1 or more), 0 when nothing could be read yet, negative on failure.
using ArchiveReadCallback = std::int32_t (*)(void* destination, std::int32_t offset, std::int32_t count);

constexpr std::int32_t kArchiveModeMemory = 0;
constexpr std::int32_t kArchiveModeCallback = 1;

struct ArchiveHandle {
  const std::uint8_t* memory;   // memory mode: the archive's bytes
  ArchiveReadCallback read;     // callback mode
  // Offsets from the first byte of the source. The archive start is the first local
  // header; central-directory offsets count from it, so a prefixed archive reads right.
  std::uint32_t archiveStart;
  std::uint32_t directoryStart;
  std::int32_t reserved;
  std::int32_t mode;
  // Bounds every offset is checked against.
  std::uint32_t archiveLength;
  std::uint32_t directoryEnd;   // offset of the end record
};

// Central-directory header fields (little-endian offsets).
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t kCentralHeaderSize = 46;
constexpr std::int32_t kCallbackHeaderBlockSize = 512;

// 1 when exactly count bytes were read; more than 10,000 empty reads in a row fail.
std::int32_t omArchive_readFully(ArchiveReadCallback read, void* destination, std::int32_t offset, std::int32_t count);

// Fills archive start and directory bounds of a handle whose source and mode are set.
// 0, -1 (no memory for the window), -2 (read failure), -4 (not an archive).
std::int32_t omArchive_locateDirectory(ArchiveContext* context, std::int32_t archiveLength, ArchiveHandle* handle);
void omArchive_closeArchive(ArchiveContext* context, ArchiveHandle* handle);

// The entry's central-directory header: in memory mode a pointer into the archive,
// in callback mode a new 512-byte block (header and name) that the caller frees.
// With manifestFlag set the name is "META-INF/MANIFEST.MF" in any mixture of cases.
const std::uint8_t* omArchive_findEntry(ArchiveContext* context, ArchiveHandle* handle, const void* name,
                                        std::int32_t nameLength, bool manifestFlag);
// Uncompressed size, or -1 when absent, not representable, or impossible for the
// entry (data outside the archive, a method other than stored or deflated, stored
// sizes that differ, more than deflate can expand to): callers size buffers from it.
std::int32_t omArchive_getEntrySize(ArchiveContext* context, ArchiveHandle* handle, const void* name,
                                    std::int32_t nameLength, bool manifestFlag);
std::uint8_t* omArchive_readEntry(ArchiveContext* context, ArchiveHandle* handle, const void* name,
                                  std::int32_t nameLength, std::uint8_t* destination, std::int32_t capacity);
// A new context block with the manifest (size set), or null (size -1).
std::uint8_t* omArchive_readManifest(ArchiveContext* context, ArchiveHandle* handle, std::int32_t* size);
// Writes exactly the entry's uncompressed size; null when it exceeds the capacity,
// the entry is encrypted, uses another method, is damaged or fails its CRC-32.
std::uint8_t* omArchive_extractEntry(ArchiveContext* context, ArchiveHandle* handle, const std::uint8_t* header,
                                     std::uint8_t* destination, std::int32_t capacity);

std::uint32_t omArchive_crc32(const void* data, std::uint32_t length);

}  // namespace quor
