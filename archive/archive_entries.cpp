// Looking entries up in the central directory and extracting them.
#include <algorithm>
#include <cstring>
#include <limits>

#include "archive/archive_bytes.h"
#include "archive/archive_reader.h"
#include "archive/raw_inflate.h"

namespace quor {

namespace {

// Walks the central directory header by header to find a name, then uses the header found to
// locate, copy or inflate the entry's data and compare its CRC-32. Size queries and extraction
// both start from a header pointer that findEntry returns; in callback mode that pointer is an
// allocated block, so each path that finds a header must also release it. Memory and callback
// modes share the decoding and bounds checks and differ in how bytes are fetched. Offsets are
// summed in 64 bits and compared with the handle's bounds, so omArchive_locateDirectory must have
// filled the handle first.
constexpr std::int32_t kManifestNameLength = 20;
constexpr char kManifestUpper[] = "META-INF/MANIFEST.MF";
constexpr char kManifestLower[] = "meta-inf/manifest.mf";
constexpr std::uint32_t kLocalHeaderSize = 30;
constexpr std::uint16_t kEncryptedFlag = 0x1;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::int32_t kInflateCacheSize = 128;
// DEFLATE cannot expand by more than 1032:1 (a 258-byte match in 2 bits), plus a
// little for block headers; a larger stated size is a lie that must not size a buffer.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
constexpr std::uint64_t kDeflateSlack = 1032;

// Holds decoded copies of the fields, so it stays usable after the header block it came from is
// freed.
struct CentralHeader {
  std::uint16_t flags;
  std::uint16_t method;
  std::uint32_t crc;
  std::uint32_t compressedSize;
  std::uint32_t uncompressedSize;
  std::uint16_t nameLength;
  std::uint16_t extraLength;
  std::uint16_t commentLength;
  std::uint32_t localHeaderOffset;
};

// Needs 46 readable bytes at p. The values are given by position, so their order must follow the
// field order of CentralHeader.
CentralHeader decodeCentralHeader(const std::uint8_t* p) {
  return CentralHeader{readLe16(p + 8),  readLe16(p + 10), readLe32(p + 16), readLe32(p + 20), readLe32(p + 24),
                       readLe16(p + 28), readLe16(p + 30), readLe16(p + 32), readLe32(p + 42)};
}

// Each byte may match either spelling at its own position, so "Meta-Inf/Manifest.mf" is accepted,
// while '-', '/' and '.' are the same in both and must match exactly.
bool isManifestName(const std::uint8_t* name, std::uint32_t length) {
  if (length != kManifestNameLength) return false;
  for (std::int32_t i = 0; i < kManifestNameLength; ++i) {
    if (name[i] != static_cast<std::uint8_t>(kManifestUpper[i]) &&
        name[i] != static_cast<std::uint8_t>(kManifestLower[i])) {
      return false;
    }
  }
  return true;
}

// The length a stored name must have to be compared at all.
std::uint32_t wantedLength(std::int32_t nameLength, bool manifestFlag) {
  return manifestFlag ? kManifestNameLength : static_cast<std::uint32_t>(nameLength);
}

// Ordinary names compare byte for byte, so letter case counts. A wanted length of 0 matches an
// entry with an empty name, and memcmp is skipped then because name may be null.
bool nameMatches(const std::uint8_t* stored, std::uint32_t storedLength, const void* name, std::int32_t nameLength,
                 bool manifestFlag) {
  if (manifestFlag) return isManifestName(stored, storedLength);
  return storedLength == static_cast<std::uint32_t>(nameLength) &&
         (storedLength == 0 || std::memcmp(stored, name, storedLength) == 0);
}

// Advances by at least 46 bytes, so a directory walk always ends. The three lengths can add up to
// 196,605 more, which the 64-bit sum takes without wrapping.
std::uint64_t nextHeaderOffset(std::uint64_t offset, const CentralHeader& header) {
  return offset + kCentralHeaderSize + header.nameLength + header.extraLength + header.commentLength;
}

// Returns the first match, so a later duplicate of a name is not reached. A wrong signature or a
// name running past the directory end stops the search as "not found". Extra field and comment are
// not checked here: if they lead past the end, the loop condition fails before anything is read
// there.
const std::uint8_t* findInMemory(ArchiveHandle* handle, const void* name, std::int32_t nameLength, bool manifestFlag) {
  std::uint64_t offset = handle->directoryStart;
  while (offset + kCentralHeaderSize <= handle->directoryEnd) {
    const std::uint8_t* p = handle->memory + offset;
    if (readLe32(p) != kCentralHeaderSignature) return nullptr;
    CentralHeader header = decodeCentralHeader(p);
    if (offset + kCentralHeaderSize + header.nameLength > handle->directoryEnd) return nullptr;
    if (nameMatches(p + kCentralHeaderSize, header.nameLength, name, nameLength, manifestFlag)) return p;
    offset = nextHeaderOffset(offset, header);
  }
  return nullptr;
}

// Reuses one block for each header in turn, so a match returns the block itself and the other
// exits free it. A failed read ends the search and looks the same to the caller as an absent
// entry.
const std::uint8_t* findThroughCallback(ArchiveContext* context, ArchiveHandle* handle, const void* name,
                                        std::int32_t nameLength, bool manifestFlag) {
  auto* block = static_cast<std::uint8_t*>(omArchive_alloc(context, kCallbackHeaderBlockSize));
  if (block == nullptr) return nullptr;
  std::uint32_t wanted = wantedLength(nameLength, manifestFlag);
  std::uint64_t offset = handle->directoryStart;
  while (offset + kCentralHeaderSize <= handle->directoryEnd) {
    if (!omArchive_readFully(handle->read, block, static_cast<std::int32_t>(offset), kCentralHeaderSize)) break;
    if (readLe32(block) != kCentralHeaderSignature) break;
    CentralHeader header = decodeCentralHeader(block);
    if (offset + kCentralHeaderSize + header.nameLength > handle->directoryEnd) break;
    // Only a name of the wanted length is read, and only if it fits the block.
    if (header.nameLength == wanted && kCentralHeaderSize + wanted <= kCallbackHeaderBlockSize) {
      if (!omArchive_readFully(handle->read, block + kCentralHeaderSize,
                               static_cast<std::int32_t>(offset + kCentralHeaderSize), static_cast<std::int32_t>(wanted))) {
        break;
      }
      if (nameMatches(block + kCentralHeaderSize, header.nameLength, name, nameLength, manifestFlag)) return block;
    }
    offset = nextHeaderOffset(offset, header);
  }
  omArchive_free(context, block);
  return nullptr;
}

// In memory mode the header points into the archive and must not be freed; only callback mode
// allocated a block for it.
void releaseHeader(ArchiveContext* context, ArchiveHandle* handle, const std::uint8_t* header) {
  if (handle->mode == kArchiveModeCallback) omArchive_free(context, const_cast<std::uint8_t*>(header));
}

// Input for inflating from memory: the entry's whole compressed data is one chunk, and handedOut
// records that it has been given.
struct MemoryChunk {
  const std::uint8_t* data;
  std::uint32_t length;
  bool handedOut;
};

std::int32_t nextMemoryChunk(void* source, const std::uint8_t** chunk) {
  auto* memory = static_cast<MemoryChunk*>(source);
  // The second request gets -1, since the first one already received all the data.
  if (memory->handedOut) return -1;
  memory->handedOut = true;
  *chunk = memory->data;
  return static_cast<std::int32_t>(memory->length);
}

// Compressed input read through the callback, up to 128 bytes at a time. Each
// extraction has its own cache, so callback-mode extractions need not be serialised.
struct CallbackChunk {
  ArchiveReadCallback read;
  // Archive offsets of the next byte to read and of the first byte after the compressed data.
  std::uint32_t position;
  std::uint32_t end;
  std::uint8_t cache[kInflateCacheSize];
};

// Refills the cache and returns the count, or -1 at the end or on a failed read. For 300
// compressed bytes the calls give 128, 128, 44 and then -1. Each refill overwrites the previous
// chunk.
std::int32_t nextCallbackChunk(void* source, const std::uint8_t** chunk) {
  auto* input = static_cast<CallbackChunk*>(source);
  if (input->position >= input->end) return -1;
  std::int32_t count = static_cast<std::int32_t>(std::min<std::uint32_t>(kInflateCacheSize, input->end - input->position));
  if (!omArchive_readFully(input->read, input->cache, static_cast<std::int32_t>(input->position), count)) return -1;
  input->position += static_cast<std::uint32_t>(count);
  *chunk = input->cache;
  return count;
}

// Archive offset of the entry's data, or 0 when its local header lies outside the archive.
std::uint64_t locateEntryData(ArchiveHandle* handle, const CentralHeader& header) {
  // Central-directory offsets count from the archive start, so with a 100-byte prefix a stored
  // offset of 0 means source offset 100.
  std::uint64_t local = static_cast<std::uint64_t>(handle->archiveStart) + header.localHeaderOffset;
  if (local + kLocalHeaderSize > handle->archiveLength) return 0;
  std::uint8_t copy[kLocalHeaderSize];
  const std::uint8_t* localHeader = copy;
  if (handle->mode == kArchiveModeMemory) {
    localHeader = handle->memory + local;
  } else if (!omArchive_readFully(handle->read, copy, static_cast<std::int32_t>(local), kLocalHeaderSize)) {
    return 0;
  }
  // Name and extra lengths come from the local header, because its extra field may differ in
  // length from the central one. A header at 0 with a 20-byte name and no extra field puts the
  // data at 50. A valid result is at least 30, which leaves 0 free to mean failure.
  return local + kLocalHeaderSize + readLe16(localHeader + 26) + readLe16(localHeader + 28);
}

// The caller has checked only the compressed size against the archive, so the two sizes must be
// equal before the uncompressed size is used as the copy length.
bool copyStored(ArchiveHandle* handle, std::uint64_t data, const CentralHeader& header, std::uint8_t* destination) {
  if (header.compressedSize != header.uncompressedSize) return false;
  if (header.uncompressedSize == 0) return true;
  if (handle->mode == kArchiveModeMemory) {
    std::memcpy(destination, handle->memory + data, header.uncompressedSize);
    return true;
  }
  return omArchive_readFully(handle->read, destination, static_cast<std::int32_t>(data),
                             static_cast<std::int32_t>(header.uncompressedSize)) == 1;
}

// The chunk state lives on this stack frame and is used only during the inflate call. The caller
// must already have checked that the data range lies inside the archive.
bool inflateEntry(ArchiveHandle* handle, std::uint64_t data, const CentralHeader& header, std::uint8_t* destination) {
  if (handle->mode == kArchiveModeMemory) {
    MemoryChunk memory{handle->memory + data, header.compressedSize, false};
    return inflateRawExact(nextMemoryChunk, &memory, header.compressedSize, destination, header.uncompressedSize);
  }
  CallbackChunk input{handle->read, static_cast<std::uint32_t>(data),
                      static_cast<std::uint32_t>(data + header.compressedSize), {}};
  return inflateRawExact(nextCallbackChunk, &input, header.compressedSize, destination, header.uncompressedSize);
}

// True when the stated sizes could be honoured: the data lies inside the archive, the
// method is one we extract, and the uncompressed size is reachable from the compressed one. Callers size their
// buffers from the uncompressed size, so a crafted header is refused before that.
bool hasPlausibleSizes(ArchiveHandle* handle, const CentralHeader& header) {
  std::uint64_t data = locateEntryData(handle, header);
  if (data == 0 || data + header.compressedSize > handle->archiveLength) return false;
  if (header.method == kMethodStored) return header.compressedSize == header.uncompressedSize;
  if (header.method == kMethodDeflated) {
    // The 64-bit ratio keeps the product from wrapping. For 10 compressed bytes the limit is 10 *
    // 1032 + 1032 = 11,352.
    return header.uncompressedSize <= header.compressedSize * kMaxDeflateRatio + kDeflateSlack;
  }
  return false;  // no other method can be extracted at all
}

}  // namespace

const std::uint8_t* omArchive_findEntry(ArchiveContext* context, ArchiveHandle* handle, const void* name,
                                        std::int32_t nameLength, bool manifestFlag) {
  if (handle == nullptr) return nullptr;
  // Name and length are ignored when the manifest flag is set, which is why the manifest calls can
  // pass null and 0.
  if (!manifestFlag && (nameLength < 0 || (name == nullptr && nameLength > 0))) return nullptr;
  if (handle->mode == kArchiveModeMemory) return findInMemory(handle, name, nameLength, manifestFlag);
  return findThroughCallback(context, handle, name, nameLength, manifestFlag);
}

std::int32_t omArchive_getEntrySize(ArchiveContext* context, ArchiveHandle* handle, const void* name,
                                    std::int32_t nameLength, bool manifestFlag) {
  const std::uint8_t* header = omArchive_findEntry(context, handle, name, nameLength, manifestFlag);
  if (header == nullptr) return -1;
  CentralHeader decoded = decodeCentralHeader(header);
  bool plausible = hasPlausibleSizes(handle, decoded);
  // The block can go here because the remaining checks use the decoded copy.
  releaseHeader(context, handle, header);
  if (!plausible || decoded.uncompressedSize > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    return -1;
  }
  return static_cast<std::int32_t>(decoded.uncompressedSize);
}

// The size is checked against the capacity before anything is written. A failure found later, such
// as a CRC-32 mismatch, returns null but may leave bytes in the destination.
std::uint8_t* omArchive_extractEntry(ArchiveContext* context, ArchiveHandle* handle, const std::uint8_t* centralHeader,
                                     std::uint8_t* destination, std::int32_t capacity) {
  if (handle == nullptr || centralHeader == nullptr || destination == nullptr || capacity < 0) return nullptr;
  CentralHeader header = decodeCentralHeader(centralHeader);
  if ((header.flags & kEncryptedFlag) != 0) return nullptr;
  if (header.uncompressedSize > static_cast<std::uint32_t>(capacity)) return nullptr;
  std::uint64_t data = locateEntryData(handle, header);
  // The data offset includes lengths read from the local header, so the end of the data has to be
  // checked again even though the header itself was in range.
  if (data == 0 || data + header.compressedSize > handle->archiveLength) return nullptr;
  bool extracted = false;
  if (header.method == kMethodStored) {
    extracted = copyStored(handle, data, header, destination);
  } else if (header.method == kMethodDeflated) {
    extracted = inflateEntry(handle, data, header, destination);
  }
  if (!extracted || omArchive_crc32(destination, header.uncompressedSize) != header.crc) return nullptr;
  return destination;
}

std::uint8_t* omArchive_readEntry(ArchiveContext* context, ArchiveHandle* handle, const void* name,
                                  std::int32_t nameLength, std::uint8_t* destination, std::int32_t capacity) {
  // The manifest flag is off, so a manifest read through this method needs its exact spelling.
  const std::uint8_t* header = omArchive_findEntry(context, handle, name, nameLength, false);
  if (header == nullptr) return nullptr;
  std::uint8_t* result = omArchive_extractEntry(context, handle, header, destination, capacity);
  releaseHeader(context, handle, header);
  return result;
}

std::uint8_t* omArchive_readManifest(ArchiveContext* context, ArchiveHandle* handle, std::int32_t* size) {
  // Set first, so that each early return below leaves the size at -1.
  omArchive_setStatus(size, -1);
  std::int32_t length = omArchive_getEntrySize(context, handle, nullptr, 0, true);
  if (length < 0) return nullptr;
  // An empty manifest has length 0, for which the context returns no block, so it is reported as a
  // failure.
  auto* block = static_cast<std::uint8_t*>(omArchive_alloc(context, length));
  if (block == nullptr) return nullptr;
  // The size query released its own header, so the entry is looked up a second time. In callback
  // mode the manifest block and the 512-byte header block are then held together, which the
  // context must have room for.
  const std::uint8_t* header = omArchive_findEntry(context, handle, nullptr, 0, true);
  std::uint8_t* result = header == nullptr ? nullptr : omArchive_extractEntry(context, handle, header, block, length);
  if (header != nullptr) releaseHeader(context, handle, header);
  if (result == nullptr) {
    omArchive_free(context, block);
    return nullptr;
  }
  omArchive_setStatus(size, length);
  return block;
}

}  // namespace quor
