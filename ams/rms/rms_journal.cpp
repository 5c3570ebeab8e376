// Undo journal of one suite commit. Before the first change inside a commit the sizes
// of the suite's three files are recorded (-1 for a file that does not exist); before every change the bytes it overwrites or cuts off
// (those that existed when the commit began) are recorded. Each record is written
// before the change it covers; the host's file cache keeps that order for a killed
// process, so nothing waits for the disk. Ending the commit removes the journal; a journal
// found later is applied backwards, which restores every original byte, and the files
// are cut back to their recorded sizes. A record cut short by a crash is ignored: the
// change it was to cover never happened.
#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include "ams/rms/rms_internal.h"
#include "vm/classfile/crc32.h"
#include "vm/platform/Psai.h"

namespace {

enum : std::uint8_t { RECORD_SIZES = 1, RECORD_BYTES = 2 };
constexpr std::size_t kRecordHeader = 16;
constexpr std::int32_t kSuiteTypes = 3;

struct ActiveJournal {
  std::int32_t fd = -1;
  bool sizesRecorded = false;
  std::int32_t originalSize[kSuiteTypes] = {};
};

std::map<std::string, ActiveJournal>& journals() {
  static std::map<std::string, ActiveJournal> active;
  return active;
}

std::string journalName(const std::string& prefix) { return prefix + "~j"; }

std::int32_t openName(const std::string& name, std::int32_t mode, PsaiFileKind kind) {
  return PsaiFileOpen(name.c_str(), static_cast<std::int32_t>(name.size()), mode | PSAI_FILE_DEFER_SYNC, kind);
}

void putWord(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getWord(const std::uint8_t* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | std::uint32_t(at[3]) << 24;
}

std::uint32_t recordCrc(const std::uint8_t* record, std::size_t length) {
  std::uint32_t crc = quor::crc32Update(0, record, 12);
  return quor::crc32Update(crc, record + kRecordHeader, length);
}

bool appendRecord(ActiveJournal& journal, const std::string& prefix, std::uint8_t kind, std::int32_t type,
                  std::int32_t value, const std::uint8_t* data, std::int32_t length) {
  if (journal.fd < 0) {
    journal.fd = openName(journalName(prefix), PSAI_FILE_WRITE | PSAI_FILE_CREATE | PSAI_FILE_TRUNCATE,
                          PsaiFileKind::kRecordJournal);
    if (journal.fd < 0) return false;
  }
  std::vector<std::uint8_t> record(kRecordHeader + static_cast<std::size_t>(length));
  record[0] = kind;
  record[1] = static_cast<std::uint8_t>(type);
  putWord(&record[4], static_cast<std::uint32_t>(value));
  putWord(&record[8], static_cast<std::uint32_t>(length));
  if (length) std::copy(data, data + length, record.begin() + kRecordHeader);
  putWord(&record[12], recordCrc(record.data(), static_cast<std::size_t>(length)));
  return PsaiFileWrite(journal.fd, record.data(), static_cast<std::int32_t>(record.size())) ==
         static_cast<std::int32_t>(record.size());
}

// The size of a suite file, or -1 when it does not exist.
std::int32_t closedFileSize(const std::string& name) {
  std::int32_t fd = openName(name, PSAI_FILE_READ, PsaiFileKind::kRecordStore);
  if (fd < 0) return -1;
  std::int32_t size = PsaiFileGetSize(fd);
  PsaiFileClose(fd);
  return size;
}

// Reads [offset, offset + count) and puts the position back.
bool readAt(std::int32_t fd, std::int32_t offset, std::int32_t count, std::vector<std::uint8_t>& out) {
  std::int32_t position = PsaiFileSeek(fd, 0, 1);
  if (position < 0 || PsaiFileSeek(fd, offset, 0) != offset) return false;
  out.resize(static_cast<std::size_t>(count));
  std::int32_t done = 0;
  while (done < count) {
    std::int32_t n = PsaiFileRead(fd, out.data() + done, count - done);
    if (n <= 0) break;
    done += n;
  }
  return PsaiFileSeek(fd, position, 0) == position && done == count;
}

// Records the size at the first change and the original bytes of [from, to).
bool protectRange(const std::string& prefix, std::int32_t type, std::int32_t fd, std::int32_t from,
                  std::int64_t to) {
  auto found = journals().find(prefix);
  if (found == journals().end() || type < 0 || type >= kSuiteTypes) return true;  // not inside a commit
  ActiveJournal& journal = found->second;
  std::int32_t size = PsaiFileGetSize(fd);
  if (size < 0) return false;
  if (!journal.sizesRecorded) {
    std::uint8_t sizes[4 * kSuiteTypes];
    for (std::int32_t t = 0; t < kSuiteTypes; ++t) {
      journal.originalSize[t] = t == type ? size : closedFileSize(rms::suiteFileName(prefix, t));
      putWord(sizes + 4 * t, static_cast<std::uint32_t>(journal.originalSize[t]));
    }
    if (!appendRecord(journal, prefix, RECORD_SIZES, 0, 0, sizes, sizeof sizes)) return false;
    journal.sizesRecorded = true;
  }
  std::int64_t end = std::min<std::int64_t>({to, journal.originalSize[type], size});
  if (end <= from) return true;
  std::vector<std::uint8_t> old;
  std::int32_t count = static_cast<std::int32_t>(end - from);
  return readAt(fd, from, count, old) && appendRecord(journal, prefix, RECORD_BYTES, type, from, old.data(), count);
}

struct JournalRecord {
  std::uint8_t kind;
  std::int32_t type;
  std::int32_t value;
  std::vector<std::uint8_t> data;
};

std::vector<JournalRecord> readRecords(std::int32_t fd) {
  std::vector<JournalRecord> records;
  std::int32_t size = PsaiFileGetSize(fd);
  if (size <= 0) return records;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::int32_t done = 0;
  while (done < size) {
    std::int32_t n = PsaiFileRead(fd, bytes.data() + done, size - done);
    if (n <= 0) break;
    done += n;
  }
  std::size_t at = 0;
  while (at + kRecordHeader <= static_cast<std::size_t>(done)) {
    const std::uint8_t* record = &bytes[at];
    std::uint32_t length = getWord(record + 8);
    if (length > static_cast<std::size_t>(done) - at - kRecordHeader) break;
    if (getWord(record + 12) != recordCrc(record, length)) break;
    bool sizes = record[0] == RECORD_SIZES && length == 4 * kSuiteTypes;
    if ((!sizes && record[0] != RECORD_BYTES) || record[1] >= kSuiteTypes) break;
    records.push_back({record[0], record[1], static_cast<std::int32_t>(getWord(record + 4)),
                       std::vector<std::uint8_t>(record + kRecordHeader, record + kRecordHeader + length)});
    at += kRecordHeader + length;
  }
  return records;
}

bool writeAt(std::int32_t fd, std::int32_t offset, const std::vector<std::uint8_t>& data) {
  return PsaiFileSeek(fd, offset, 0) == offset &&
         (data.empty() || PsaiFileWrite(fd, data.data(), static_cast<std::int32_t>(data.size())) ==
                              static_cast<std::int32_t>(data.size()));
}

// Applies the journal of prefix backwards; the journal stays until everything is back.
bool applyJournal(const std::string& prefix) {
  std::int32_t fd = openName(journalName(prefix), PSAI_FILE_READ, PsaiFileKind::kRecordJournal);
  // None: nothing was changed. One that is refused is never taken for none.
  if (fd < 0) return errno == ENOENT;
  std::vector<JournalRecord> records = readRecords(fd);
  PsaiFileClose(fd);
  std::int32_t files[kSuiteTypes] = {-1, -1, -1};
  std::int32_t originalSize[kSuiteTypes] = {};
  bool ok = true;
  if (!records.empty() && records.front().kind == RECORD_SIZES) {
    for (std::int32_t type = 0; type < kSuiteTypes; ++type) {
      // A file that did not exist goes back to empty; one removed since (by the user or
      // an uninstall) has nothing left to restore.
      originalSize[type] = std::max<std::int32_t>(0, static_cast<std::int32_t>(getWord(&records.front().data[4 * type])));
      files[type] = openName(rms::suiteFileName(prefix, type), PSAI_FILE_READ_WRITE, PsaiFileKind::kRecordStore);
    }
  }
  for (auto record = records.rbegin(); ok && record != records.rend(); ++record) {
    if (record->kind == RECORD_BYTES && files[record->type] >= 0)
      ok = writeAt(files[record->type], record->value, record->data);
  }
  for (std::int32_t type = 0; type < kSuiteTypes; ++type) {
    if (files[type] < 0) continue;
    if (ok && PsaiFileGetSize(files[type]) > originalSize[type])
      ok = PsaiFileTruncate(files[type], originalSize[type]) == PSAI_OK;
    PsaiFileClose(files[type]);
  }
  if (!ok) return false;
  std::string name = journalName(prefix);
  return PsaiFileRemove(name.c_str(), static_cast<std::int32_t>(name.size())) == PSAI_OK;
}

}  // namespace

namespace rms {

bool journalProtectWrite(const std::string& prefix, std::int32_t type, std::int32_t fd, std::int32_t offset,
                         std::int32_t count) {
  return protectRange(prefix, type, fd, offset, std::int64_t(offset) + count);
}

bool journalProtectTruncate(const std::string& prefix, std::int32_t type, std::int32_t fd, std::int32_t length) {
  return protectRange(prefix, type, fd, length, INT32_MAX);
}

bool journalActive(const std::string& prefix) { return journals().count(prefix) != 0; }

void journalBegin(const std::string& prefix) { journals().try_emplace(prefix); }

bool journalFinish(const std::string& prefix, bool syncFirst) {
  auto found = journals().find(prefix);
  if (found == journals().end()) return true;
  std::int32_t fd = found->second.fd;
  journals().erase(found);
  if (fd < 0) return true;  // nothing was changed
  // The new state and the journal on disk together: a power cut before the removal
  // below reaches the disk rolls back to the state before this commit, never to a mix.
  // A failed sync still ends the commit: the new state is kept, only not yet on disk.
  if (syncFirst) PsaiFileSyncFolder(fd);
  PsaiFileClose(fd);
  std::string name = journalName(prefix);
  return PsaiFileRemove(name.c_str(), static_cast<std::int32_t>(name.size())) == PSAI_OK;
}

bool journalRollBack(const std::string& prefix) {
  auto found = journals().find(prefix);
  if (found == journals().end()) return true;
  if (found->second.fd >= 0) PsaiFileClose(found->second.fd);
  journals().erase(found);
  return applyJournal(prefix);
}

bool journalRecoverLeftover(const std::string& prefix) {
  if (journalActive(prefix)) return true;
  return applyJournal(prefix);
}

}  // namespace rms
