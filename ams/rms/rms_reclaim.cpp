// Room given back during a run (see rk_file.h): compactions of suites that hold garbage,
// in a work buffer of the layer's own, under the application manager's question; and the
// marks of open suites by which a later run finds a suite that a killed one left open.
#include <algorithm>
#include <set>
#include <vector>

#include "ams/rms/rk_file.h"
#include "ams/rms/rms_internal.h"
#include "vm/platform/Psai.h"

namespace {

// The tables are read whole; the data moves through a chunk of at most this size.
constexpr std::int64_t kTablesLimit = 16 << 20;
constexpr std::int64_t kDataChunk = 1 << 20;

RkCompactionQuestion question = nullptr;
std::set<std::string> openSuites;  // marked open by this process

std::string markName(const std::string& prefix) { return prefix + "~o"; }

bool markExists(const std::string& prefix) {
  std::string name = markName(prefix);
  std::int32_t fd = PsaiFileOpen(name.c_str(), static_cast<std::int32_t>(name.size()), PSAI_FILE_READ,
                                 PsaiFileKind::kRecordStore);
  if (fd < 0) return false;
  PsaiFileClose(fd);
  return true;
}

void setMark(const std::string& prefix) {
  std::string name = markName(prefix);
  std::int32_t fd = PsaiFileOpen(name.c_str(), static_cast<std::int32_t>(name.size()),
                                 PSAI_FILE_WRITE | PSAI_FILE_CREATE | PSAI_FILE_DEFER_SYNC, PsaiFileKind::kRecordStore);
  if (fd >= 0) PsaiFileClose(fd);
}

void clearMark(const std::string& prefix) {
  std::string name = markName(prefix);
  PsaiFileRemove(name.c_str(), static_cast<std::int32_t>(name.size()));
}

// The sizes of the suite's three files; false when one cannot be opened.
bool suiteSizes(const std::string& prefix, std::int64_t sizes[3]) {
  for (std::int32_t type = 0; type < 3; ++type) {
    RkFileHandleId file = rms::openFile(rms::suiteFileName(prefix, type), RK_FILE_MODE_READ);
    if (file < 0) return false;
    sizes[type] = RkFileSeek(file, 0, RK_FILE_SEEK_END);
    RkFileClose(file);
    if (sizes[type] < 0) return false;
  }
  return true;
}

// The garbage a compaction of the suite gives back: its count, never more than its files.
std::int64_t garbageOf(const std::string& prefix) {
  std::int32_t garbage = rms::suiteGarbage(prefix);
  std::int64_t sizes[3];
  if (garbage <= 0 || !suiteSizes(prefix, sizes)) return 0;
  return std::min<std::int64_t>(garbage, sizes[0] + sizes[1] + sizes[2]);
}

bool compact(const std::string& prefix) {
  std::int64_t sizes[3];
  if (!suiteSizes(prefix, sizes) || sizes[0] + sizes[1] > kTablesLimit) return false;
  std::vector<std::uint8_t> work(static_cast<std::size_t>(sizes[0] + sizes[1] + std::min(sizes[2], kDataChunk) + 1));
  return rms::compactSuite(prefix, work.data(), static_cast<std::int32_t>(work.size())) == 0;
}

struct SuiteGarbage {
  std::string prefix;
  std::int64_t bytes;
};

// The suites a reclaim may compact, with their garbage: the caller's own (open; the
// caller reads its tables again) and every listed suite that nothing has open.
std::vector<SuiteGarbage> suitesWithGarbage(const std::string& own) {
  std::vector<SuiteGarbage> suites;
  if (std::int64_t bytes = garbageOf(own)) suites.push_back({own, bytes});
  for (const std::string& prefix : rms::listedSuites()) {
    if (prefix == own || rms::suiteInUse(prefix)) continue;
    if (std::int64_t bytes = garbageOf(prefix)) suites.push_back({prefix, bytes});
  }
  return suites;
}

bool agreed() { return !question || question(); }

}  // namespace

void RkFileSetCompactionQuestion(RkCompactionQuestion ask) { question = ask; }

bool RkFileReclaimSpace(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB) {
  std::string own = rms::suitePrefix(keyA, lengthA, keyB, lengthB);
  if (own.empty()) return false;
  std::vector<SuiteGarbage> suites = suitesWithGarbage(own);
  if (suites.empty() || !agreed()) return false;
  bool compacted = false;
  for (const SuiteGarbage& suite : suites) compacted = compact(suite.prefix) || compacted;
  return compacted;
}

std::int32_t RkFileReclaimableSize(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB,
                                   std::int16_t lengthB) {
  std::string own = rms::suitePrefix(keyA, lengthA, keyB, lengthB);
  if (own.empty() || question) return 0;
  std::int64_t total = 0;
  for (const SuiteGarbage& suite : suitesWithGarbage(own)) total += suite.bytes;
  return static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
}

bool RkFileOpenSuite(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB) {
  std::string prefix = rms::suitePrefix(keyA, lengthA, keyB, lengthB);
  if (prefix.empty() || !openSuites.insert(prefix).second) return false;
  if (!markExists(prefix)) {
    setMark(prefix);
    return false;
  }
  return garbageOf(prefix) > 0 && agreed() && compact(prefix);
}

void RkFileCloseSuite(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB) {
  std::string prefix = rms::suitePrefix(keyA, lengthA, keyB, lengthB);
  if (openSuites.erase(prefix)) clearMark(prefix);
}

void RkFileCloseOpenSuites() {
  for (const std::string& prefix : openSuites) clearMark(prefix);
  openSuites.clear();
}

void RkFileForgetSuite(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB) {
  std::string prefix = rms::suitePrefix(keyA, lengthA, keyB, lengthB);
  if (prefix.empty()) return;
  openSuites.erase(prefix);
  clearMark(prefix);
}
