// Garbage count and compaction of a suite's three record-store files, run by the
// application manager in the ended VM's heap, and by the layer itself in a buffer of its
// own when room is to be given back during a run (rms_reclaim.cpp). The entries are
// checked before anything is written, and the rewrite runs as one commit of the suite,
// so a failure or crash part-way leaves the files as they were.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ams/rms/rk_file.h"
#include "ams/rms/rms_internal.h"
#include "vm/platform/log/emu_log.h"

namespace {

constexpr std::int32_t kStoreHeader = 8;
constexpr std::int32_t kStoreEntry = rms::kStoreEntrySize;
constexpr std::int32_t kIndexEntry = rms::kIndexEntrySize;
using rms::getBigWord;
using rms::readExactlyAt;

void putBigWord(std::uint8_t* at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(std::uint32_t(value) >> (24 - 8 * i));
}

// Builds the suite file name of type in the caller's buffer: its length, -2 when it does
// not fit, -1 when it cannot be built.
std::int32_t nameInBuffer(void* buffer, std::int32_t size, const char16_t* keyA, std::int16_t lengthA,
                          const char16_t* keyB, std::int16_t lengthB, std::uint8_t type) {
  std::int32_t length = RkFileGetFileNameBySuite(keyA, lengthA, keyB, lengthB, type, nullptr);
  if (length < 0) return -1;
  if (!buffer || size < 2 * length) return -2;
  RkFileGetFileNameBySuite(keyA, lengthA, keyB, lengthB, type, static_cast<char16_t*>(buffer));
  return length;
}

bool writeAt(RkFileHandleId file, std::int32_t offset, const std::uint8_t* data, std::int32_t count) {
  return RkFileSeek(file, offset, RK_FILE_SEEK_SET) == offset && RkFileWrite(file, data, count) == 0;
}

bool truncateIfChanged(RkFileHandleId file, std::int32_t newSize, std::int32_t oldSize) {
  return newSize == oldSize || RkFileTruncate(file, newSize) == 0;
}

struct KeptRecord {
  std::uint8_t* entry;  // the packed index entry in the buffer
  std::int32_t offset;
  std::int32_t length;
};

// Packs entries of entrySize in place, keeping those whose word at freeWord is not negative.
std::int32_t packEntries(std::uint8_t* table, std::int32_t length, std::int32_t entrySize, std::int32_t freeWord) {
  std::int32_t kept = 0;
  for (std::int32_t at = 0; at + entrySize <= length; at += entrySize) {
    if (getBigWord(table + at + 4 * freeWord) < 0) continue;
    if (kept != at) std::memmove(table + kept, table + at, static_cast<std::size_t>(entrySize));
    kept += entrySize;
  }
  return kept;
}

class SuiteFiles {
 public:
  RkFileHandleId file[3] = {-1, -1, -1};
  std::int32_t size[3] = {};
  ~SuiteFiles() {
    for (RkFileHandleId f : file) {
      if (f >= 0) RkFileClose(f);
    }
  }
};

// Moves the kept records' data to the front of the data file in ascending order of
// their old offsets; the write position never passes an unread offset.
bool moveDataInPlace(RkFileHandleId data, std::vector<KeptRecord> kept, std::uint8_t* chunk, std::int32_t chunkSize) {
  std::stable_sort(kept.begin(), kept.end(), [](const KeptRecord& a, const KeptRecord& b) { return a.offset < b.offset; });
  std::int32_t writePosition = 0;
  for (const KeptRecord& record : kept) {
    for (std::int32_t done = 0; done < record.length;) {
      std::int32_t piece = std::min(chunkSize, record.length - done);
      if (!readExactlyAt(data, record.offset + done, chunk, piece) ||
          !writeAt(data, writePosition + done, chunk, piece))
        return false;
      done += piece;
    }
    putBigWord(record.entry + 8, writePosition);
    writePosition += record.length;
  }
  return true;
}

}  // namespace

namespace rms {

bool readExactlyAt(RkFileHandleId file, std::int32_t offset, std::uint8_t* into, std::int32_t count) {
  if (RkFileSeek(file, offset, RK_FILE_SEEK_SET) != offset) return false;
  std::int32_t done = 0;
  while (done < count) {
    std::int32_t n = RkFileRead(file, into + done, count - done);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

std::int32_t suiteGarbage(const std::string& prefix) {
  RkFileHandleId table = openFile(suiteFileName(prefix, 0), RK_FILE_MODE_READ);
  if (table < 0) return -1;
  std::uint8_t header[kStoreHeader];
  bool read = readExactlyAt(table, 0, header, kStoreHeader);
  RkFileClose(table);
  return read ? getBigWord(header + 4) : -1;
}

std::int32_t compactSuite(const std::string& prefix, std::uint8_t* work, std::int32_t size) {
  SuiteFiles files;
  for (std::int32_t type = 0; type < 3; ++type) {
    files.file[type] = openFile(suiteFileName(prefix, type), RK_FILE_MODE_READ_WRITE);
    if (files.file[type] < 0) return -1;
    files.size[type] = RkFileSeek(files.file[type], 0, RK_FILE_SEEK_END);
    if (files.size[type] < 0) return -1;
  }
  const std::int32_t s0 = files.size[0], s1 = files.size[1], s2 = files.size[2];
  if (std::int64_t(s0) + s1 >= size) return -2;
  std::uint8_t* index = work + s0;
  if (!readExactlyAt(files.file[0], 0, work, s0) || !readExactlyAt(files.file[1], 0, index, s1)) return -1;
  // Damaged tables are left alone: a packed rewrite of them would lose records for good.
  if ((s0 > 0 && (s0 < kStoreHeader || (s0 - kStoreHeader) % kStoreEntry)) || s1 % kIndexEntry) return -1;

  std::int32_t m0 = s0 ? kStoreHeader + packEntries(work + kStoreHeader, s0 - kStoreHeader, kStoreEntry, 0) : 0;
  if (s0) putBigWord(work + 4, 0);
  std::int32_t m1 = packEntries(index, s1, kIndexEntry, 1);
  std::vector<KeptRecord> kept;
  std::int64_t total = 0;
  for (std::int32_t at = 0; at < m1; at += kIndexEntry) {
    KeptRecord record{index + at, getBigWord(index + at + 8), getBigWord(index + at + 12)};
    if (record.offset < 0 || record.length < 0 || std::int64_t(record.offset) + record.length > s2) return -1;
    kept.push_back(record);
    total += record.length;
  }
  const bool inMemory = std::int64_t(s0) + s1 + s2 <= size;
  if (!inMemory) {
    // Overlapping records would make the in-place move overwrite data it has not read.
    std::vector<KeptRecord> sorted = kept;
    std::stable_sort(sorted.begin(), sorted.end(), [](const KeptRecord& a, const KeptRecord& b) { return a.offset < b.offset; });
    std::int64_t end = 0;
    for (const KeptRecord& record : sorted) {
      if (record.offset < end) return -1;
      end = std::int64_t(record.offset) + record.length;
    }
  }

  beginCommitOf(prefix);
  bool written = true;
  std::uint8_t* data = index + s1;
  if (inMemory && s2 > 0) {
    std::int32_t cursor = 0;
    for (const KeptRecord& record : kept) {
      if (!readExactlyAt(files.file[2], record.offset, data + cursor, record.length)) {
        written = false;
        break;
      }
      putBigWord(record.entry + 8, cursor);
      cursor += record.length;
    }
  } else if (!inMemory) {
    written = moveDataInPlace(files.file[2], kept, data, size - s0 - s1) &&
              truncateIfChanged(files.file[2], static_cast<std::int32_t>(total), s2);
  }
  if (written) {
    if (m0 != s0) written = writeAt(files.file[0], 0, work, m0) && truncateIfChanged(files.file[0], m0, s0);
    else if (s0 > 0) written = writeAt(files.file[0], 4, work + 4, 4);
  }
  written = written && (m1 == 0 || writeAt(files.file[1], 0, index, m1)) && truncateIfChanged(files.file[1], m1, s1);
  if (written && inMemory) {
    written = (total == 0 || writeAt(files.file[2], 0, data, static_cast<std::int32_t>(total))) &&
              truncateIfChanged(files.file[2], static_cast<std::int32_t>(total), s2);
  }
  if (!written) {
    abortCommitOf(prefix);
    return -3;
  }
  endCommitOf(prefix);
  return 0;
}

}  // namespace rms

// The suite's files named in the caller's buffer, as the work-buffer operations require:
// their prefix, or the status when the name cannot be built (-1) or does not fit (-2).
namespace {

std::int32_t prefixInBuffer(void* buffer, std::int32_t size, const char16_t* keyA, std::int16_t lengthA,
                            const char16_t* keyB, std::int16_t lengthB, std::string& prefix) {
  std::int32_t length = nameInBuffer(buffer, size, keyA, lengthA, keyB, lengthB, 0);
  if (length < 0) return length;
  prefix = rms::suitePrefix(keyA, lengthA, keyB, lengthB);
  return prefix.empty() ? -1 : 0;
}

}  // namespace

std::int32_t RmsGetGarbageCount(void* buffer, std::int32_t size, const char16_t* keyA, std::int16_t lengthA,
                                const char16_t* keyB, std::int16_t lengthB) {
  std::string prefix;
  std::int32_t status = prefixInBuffer(buffer, size, keyA, lengthA, keyB, lengthB, prefix);
  return status < 0 ? status : rms::suiteGarbage(prefix);
}

std::int32_t RmsCompactFiles(void* buffer, std::int32_t size, const char16_t* keyA, std::int16_t lengthA,
                             const char16_t* keyB, std::int16_t lengthB) {
  std::string prefix;
  std::int32_t status = prefixInBuffer(buffer, size, keyA, lengthA, keyB, lengthB, prefix);
  return status < 0 ? status : rms::compactSuite(prefix, static_cast<std::uint8_t*>(buffer), size);
}

RkFileHandleId RmsFileOpenBySuite(void* buffer, std::int32_t size, const char16_t* keyA, std::int16_t lengthA,
                                  const char16_t* keyB, std::int16_t lengthB, std::uint8_t type, std::uint8_t mode,
                                  std::int32_t* status) {
  std::int32_t length = nameInBuffer(buffer, size, keyA, lengthA, keyB, lengthB, type);
  if (length < 0) {
    EmuLogError(__FILE__, __LINE__, " RkFileOpen() error");
    if (status) *status = length;
    return -1;
  }
  RkFileHandleId file = RkFileOpen(static_cast<char16_t*>(buffer), static_cast<std::int16_t>(length), mode);
  if (status) *status = file < 0 ? -1 : 0;
  return file;
}
