// Reading through the callback and finding the end record and central directory.
#include <algorithm>
#include <cstring>

#include "archive/archive_bytes.h"
#include "archive/archive_reader.h"

namespace quor {

namespace {

constexpr std::int32_t kMaxEmptyReads = 10000;
constexpr std::int64_t kEndRecordSize = 22;
constexpr std::int64_t kLongestComment = 65535;
// A 30-byte local header and a 46-byte central header: nothing smaller holds an entry.
constexpr std::int64_t kSmallestArchiveBody = 76;
constexpr std::int32_t kWindowSize = 512;
// Room kept above the scan position when the window slides, so that a whole end
// record starting there stays inside the window.
constexpr std::int64_t kWindowSlideReach = kWindowSize - kEndRecordSize;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;

// The bytes the end-record scan looks at: the archive itself in memory mode, a
// sliding window of the archive's tail in callback mode.
struct ScanWindow {
  std::uint8_t* bytes;
  std::int64_t start;   // archive offset of bytes[0]
  std::int64_t length;
};

bool isEndRecordSignature(const std::uint8_t* p) { return p[0] == 'P' && p[1] == 'K' && p[2] == 5 && p[3] == 6; }

// Backward step from a byte that is not an accepted end record: a signature
// containing this byte can only start at most this far below it.
std::int64_t scanStep(std::uint8_t byte) {
  switch (byte) {
    case 0x06: return 3;
    case 0x05: return 2;
    case 'K': return 1;
    default: return 4;
  }
}

std::int32_t slideWindowDown(ArchiveHandle* handle, ScanWindow& window, std::int64_t position, std::int64_t floor) {
  std::int64_t shift = std::min(window.start - floor, window.start - position + kWindowSlideReach);
  std::int64_t kept = std::min(window.length, kWindowSize - shift);
  std::memmove(window.bytes + shift, window.bytes, static_cast<std::size_t>(kept));
  window.start -= shift;
  window.length = kept + shift;
  if (!omArchive_readFully(handle->read, window.bytes, static_cast<std::int32_t>(window.start),
                           static_cast<std::int32_t>(shift))) {
    return kJadReadFailure;
  }
  return kJadOk;
}

// Scans from the last possible end-record position downwards. On success sets
// *record to the accepted record's offset and copies its 22 bytes out.
std::int32_t scanForEndRecord(ArchiveHandle* handle, ScanWindow& window, std::int64_t length,
                              std::int64_t* record, std::uint8_t* recordBytes) {
  std::int64_t floor = std::max(length - kEndRecordSize - kLongestComment, kSmallestArchiveBody);
  std::int64_t position = length - kEndRecordSize;
  for (bool first = true; first || position >= floor; first = false) {
    if (position < window.start) {
      std::int32_t status = slideWindowDown(handle, window, position, floor);
      if (status != kJadOk) return status;
    }
    const std::uint8_t* p = window.bytes + (position - window.start);
    if (p[0] != 'P') {
      position -= scanStep(p[0]);
      continue;
    }
    if (isEndRecordSignature(p) && position + kEndRecordSize + readLe16(p + 20) == length) {
      *record = position;
      std::memcpy(recordBytes, p, kEndRecordSize);
      return kJadOk;
    }
    position -= 4;
  }
  return kArchiveNotAnArchive;
}

bool hasLocalHeaderAt(ArchiveHandle* handle, std::uint32_t offset) {
  std::uint8_t signature[4];
  if (handle->mode == kArchiveModeMemory) {
    std::memcpy(signature, handle->memory + offset, 4);
  } else if (!omArchive_readFully(handle->read, signature, static_cast<std::int32_t>(offset), 4)) {
    return false;
  }
  return readLe32(signature) == kLocalHeaderSignature;
}

}  // namespace

std::int32_t omArchive_readFully(ArchiveReadCallback read, void* destination, std::int32_t offset, std::int32_t count) {
  if (read == nullptr || destination == nullptr || offset < 0 || count < 0) return 0;
  auto* bytes = static_cast<std::uint8_t*>(destination);
  std::int32_t done = 0;
  std::int32_t emptyReads = 0;
  while (done < count) {
    std::int32_t result = read(bytes + done, offset + done, count - done);
    if (result < 0 || result > count - done) return 0;  // a callback that overfills is broken
    if (result == 0) {
      if (++emptyReads > kMaxEmptyReads) return 0;
      continue;
    }
    emptyReads = 0;
    done += result;
  }
  return 1;
}

std::int32_t omArchive_locateDirectory(ArchiveContext* context, std::int32_t archiveLength, ArchiveHandle* handle) {
  if (handle == nullptr) return kJadBadArgument;
  if (archiveLength < kEndRecordSize) return kArchiveNotAnArchive;
  bool memoryMode = handle->mode == kArchiveModeMemory;
  if (memoryMode ? handle->memory == nullptr : handle->read == nullptr) return kJadBadArgument;

  ScanWindow window{const_cast<std::uint8_t*>(handle->memory), 0, archiveLength};
  if (!memoryMode) {
    window.bytes = static_cast<std::uint8_t*>(omArchive_alloc(context, kWindowSize));
    if (window.bytes == nullptr) return kJadNoMemory;
    window.start = archiveLength - kEndRecordSize;
    window.length = kEndRecordSize;
    if (!omArchive_readFully(handle->read, window.bytes, static_cast<std::int32_t>(window.start), kEndRecordSize)) {
      omArchive_free(context, window.bytes);
      return kJadReadFailure;
    }
  }
  std::int64_t record = 0;
  std::uint8_t recordBytes[kEndRecordSize];
  std::int32_t status = scanForEndRecord(handle, window, archiveLength, &record, recordBytes);
  if (!memoryMode) omArchive_free(context, window.bytes);
  if (status != kJadOk) return status;

  // The directory must lie in front of the end record and the archive start in
  // front of the directory; a crafted record pointing elsewhere is no archive.
  std::int64_t directorySize = readLe32(recordBytes + 12);
  std::int64_t directoryOffset = readLe32(recordBytes + 16);
  if (directorySize > record) return kArchiveNotAnArchive;
  std::int64_t directoryStart = record - directorySize;
  if (directoryOffset > directoryStart) return kArchiveNotAnArchive;
  std::int64_t archiveStart = directoryStart - directoryOffset;
  if (!hasLocalHeaderAt(handle, static_cast<std::uint32_t>(archiveStart))) return kArchiveNotAnArchive;
  handle->archiveStart = static_cast<std::uint32_t>(archiveStart);
  handle->directoryStart = static_cast<std::uint32_t>(directoryStart);
  handle->directoryEnd = static_cast<std::uint32_t>(record);
  handle->archiveLength = static_cast<std::uint32_t>(archiveLength);
  handle->reserved = 0;
  return kJadOk;
}

void omArchive_closeArchive(ArchiveContext* context, ArchiveHandle* handle) { omArchive_free(context, handle); }

}  // namespace quor
