/*
 * Drives the record-store layer through a fixed series of commits and two compactions, calling
 * back after each with its number. Nothing in it depends on time or chance, so the n-th file
 * change is the same in every run, which the kill test relies on. The handles and the garbage
 * count are carried from commit to commit; a compaction closes the files first, then reopens them
 * and starts the count at 0. The application folder must be set before the workload starts.
 */
#include "ams/rms/tests/rms_workload.h"

#include "ams/rms/rk_file.h"
#include "ams/rms/tests/rms_suite_files.h"

namespace rms_test {

namespace {

const std::u16string kVendor = u"Kill", kSuite = u"Test";

struct Files {
  RkFileHandleId file[3];
};

void writeAt(RkFileHandleId file, std::int32_t offset, const Bytes& bytes) {
  RkFileSeek(file, offset, RK_FILE_SEEK_SET);
  RkFileWrite(file, bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// Tries to open before creating, so reopening after a compaction keeps the contents.
Files openFiles() {
  Files files{};
  for (std::uint8_t type = 0; type < 3; ++type) {
    std::u16string name = suiteName(kVendor, kSuite, type);
    files.file[type] = openName(name, RK_FILE_MODE_READ_WRITE);
    if (files.file[type] < 0) files.file[type] = openName(name, RK_FILE_MODE_CREATE);
  }
  return files;
}

void closeFiles(const Files& files) {
  for (RkFileHandleId file : files.file) RkFileClose(file);
}

// Commit k adds record k of 5 + 3k bytes; commits 4 and 8 also free an older record.
void addRecord(const Files& files, std::int32_t k, std::int32_t& garbage) {
  Bytes data(static_cast<std::size_t>(5 + 3 * k));
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(k * 17 + i);
  // Both ends are taken before the commit writes anything: record 1 goes to data offset 0 with 8
  // bytes, record 2 to offset 8 with 11.
  std::int32_t dataEnd = RkFileSeek(files.file[2], 0, RK_FILE_SEEK_END);
  std::int32_t indexEnd = RkFileSeek(files.file[1], 0, RK_FILE_SEEK_END);
  RkFileBeginCommit(kVendor.data(), 4, kSuite.data(), 4);
  writeAt(files.file[2], dataEnd, data);
  writeAt(files.file[1], indexEnd, indexTable({{1, k, dataEnd, static_cast<std::int32_t>(data.size())}}));
  if (k % 4 == 0) {
    std::int32_t freed = k / 2;  // an older record, found by its position in the index
    Bytes entry(16);
    RkFileSeek(files.file[1], 0, RK_FILE_SEEK_SET);
    // At k = 4 the entry of record 2 is found at offset 16; its length 11 is added to garbage and
    // -1 is written at offset 20.
    for (std::int32_t at = 0; RkFileRead(files.file[1], entry.data(), 16) == 16; at += 16) {
      if (getBig(entry, 4) != freed) continue;
      garbage += getBig(entry, 12);
      Bytes mark;
      putBig(mark, -1);
      writeAt(files.file[1], at + 4, mark);
      break;
    }
  }
  Bytes table = storeTable(garbage, {1});
  // Only the first commit writes the full table of 102 bytes; later ones rewrite just the 8-byte
  // header, as the store entry stays the same.
  if (k == 1) writeAt(files.file[0], 0, table);
  else writeAt(files.file[0], 0, Bytes(table.begin(), table.begin() + 8));
  RkFileEndCommit(kVendor.data(), 4, kSuite.data(), 4);
}

void compact(std::int32_t bufferSize) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bufferSize));
  RkFileSetCommitChecking(0);
  RmsCompactFiles(buffer.data(), bufferSize, kVendor.data(), 4, kSuite.data(), 4);
  RkFileSetCommitChecking(1);
}

}  // namespace

void runWorkload(void (*afterCommit)(std::int32_t k)) {
  Files files = openFiles();
  afterCommit(0);
  std::int32_t garbage = 0;
  for (std::int32_t k = 1; k <= kWorkloadCommits; ++k) {
    if (k == 6 || k == 11) {
      // The application manager's compaction after the application ended: in place the
      // first time (a buffer 12 bytes past the tables), in memory the second.
      closeFiles(files);
      // 8 + 94 bytes of store table and five 16-byte index entries, the freed one included, plus
      // 12 make 194.
      compact(k == 6 ? 102 + 16 * 5 + 12 : 4096);
      garbage = 0;
      files = openFiles();
    } else {
      addRecord(files, k, garbage);
    }
    afterCommit(k);
  }
  closeFiles(files);
}

}  // namespace rms_test
