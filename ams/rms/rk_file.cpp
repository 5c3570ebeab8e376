/*
 * Gives record stores numbered file handles over platform files, holds their growth to a byte
 * quota and groups a suite's changes into journaled commits. One shared state holds the handle
 * slots, the reservations and a table tying file names to handles and commits. A write or
 * truncation checks the handle and the commit mark, lets the journal keep the old contents, and
 * only then changes the file; a write also has to fit the quota first. Beginning a commit marks
 * the suite's three files, open or not; ending it finishes the journal and aborting rolls it back,
 * and both remove the marks.
 */
#include "ams/rms/rk_file.h"

#include <cerrno>
#include <new>
#include <vector>

#include "ams/rms/rms_internal.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/host_file_open.h"

namespace {

// One slot of the handle list. The reserved bytes of all slots add up to the layer's
// reservedTotal, so the two must change together.
struct RkFileHandle {
  std::int32_t fd = -1;
  std::int32_t reserved = 0;
  bool inUse = false;
};

// There is one entry per open handle, plus entries with handle 0 that keep a closed or not yet
// opened file marked during a commit. Entries sharing a name carry the same commit mark.
struct OpenFileEntry {
  RkFileHandleId handle;  // 0 while the file is closed but inside a commit
  std::string name;
  bool inCommit;
};

struct LayerState {
  std::int32_t quota = kRkFileDefaultLimitKb * 1024 + kRkFileQuotaExtra;
  std::int32_t reservedTotal = 0;
  bool commitChecking = true;
  bool syncEachCommit = false;
  std::vector<RkFileHandle> handles;  // handle id n is handles[n - 1]
  std::vector<OpenFileEntry> table;
  RkRecordStoreLimitSource limitSource = nullptr;
  // The used size as a commit counted it, kept up to date by the commit's own writes and
  // truncations, so that a commit reads the list once; -1: count again.
  std::int64_t usedInCommit = -1;
};

// Built on first use, so callers do not depend on the initialization order of globals.
LayerState& layer() {
  static LayerState state;
  return state;
}

// Ids start at 1, so 0 and the -1 of a failed open are both rejected. The pointer is into a vector
// and must not be held across newHandle(), which may move the slots.
RkFileHandle* findHandle(RkFileHandleId id) {
  auto& handles = layer().handles;
  if (id < 1 || id > static_cast<RkFileHandleId>(handles.size()) || !handles[id - 1].inUse) return nullptr;
  return &handles[id - 1];
}

// Id 0 would match a closed entry kept by a commit, so the result counts only once findHandle()
// has accepted the id.
OpenFileEntry* entryByHandle(RkFileHandleId id) {
  for (OpenFileEntry& entry : layer().table) {
    if (entry.handle == id) return &entry;
  }
  return nullptr;
}

// The entry must point into the table itself, since its index comes from pointer arithmetic.
// Pointers to this and later entries are invalid afterwards.
void removeEntry(const OpenFileEntry* entry) {
  auto& table = layer().table;
  table.erase(table.begin() + (entry - table.data()));
}

// The lowest free slot is reused: with ids 1 to 3 open, closing 2 makes the next open return 2. An
// id must therefore not be used after its close. The list never shrinks, which keeps the other ids
// valid.
RkFileHandleId newHandle(std::int32_t fd) {
  auto& handles = layer().handles;
  for (std::size_t i = 0; i < handles.size(); ++i) {
    if (!handles[i].inUse) {
      handles[i] = {fd, 0, true};
      return static_cast<RkFileHandleId>(i + 1);
    }
  }
  handles.push_back({fd, 0, true});
  return static_cast<RkFileHandleId>(handles.size());
}

}  // namespace

// Passed to the used-size count as a callback, so that open files are measured through their
// handle. A result of -1 means the file is not open; a failed size query counts as 0.
std::int32_t rms::openFileSize(const std::string& name) {
  for (const OpenFileEntry& entry : layer().table) {
    RkFileHandle* handle = entry.name == name ? findHandle(entry.handle) : nullptr;
    if (!handle) continue;
    std::int32_t size = PsaiFileGetSize(handle->fd);
    return size < 0 ? 0 : size;
  }
  return -1;
}

namespace {

// quota - used size, never below 0; -1 when the used size cannot be counted. Inside a
// commit the count is taken once.
std::int32_t freeQuota(bool inCommit) {
  std::int64_t& counted = layer().usedInCommit;
  std::int64_t used = inCommit && counted >= 0 ? counted : rms::countUsedSize(rms::openFileSize);
  if (used < 0) return -1;
  if (inCommit) counted = used;
  // With a quota of 1,000, a used size of 400 leaves 600 and one of 1,200 leaves 0. The cast
  // cannot overflow, as used is below the 32-bit quota here.
  return used >= layer().quota ? 0 : layer().quota - static_cast<std::int32_t>(used);
}

void countAgain() { layer().usedInCommit = -1; }

// An unknown count has to stay -1; adding bytes to it would turn it into a false size.
void countedChange(std::int64_t bytes) {
  if (layer().usedInCommit >= 0) layer().usedInCommit += bytes;
}

// Capped at what the handle holds: releasing 500 from a reservation of 300 frees 300, so the total
// never loses bytes that belong to other handles.
void releaseReservation(RkFileHandle& handle, std::int32_t count) {
  std::int32_t released = count < handle.reserved ? count : handle.reserved;
  handle.reserved -= released;
  layer().reservedTotal -= released;
}

// Writes are not synced one by one: the journal keeps the files whole when the process
// is killed, and a commit is synced as a whole when power cuts are to be survived.
std::int32_t platformMode(std::uint8_t mode) {
  switch (mode) {
    case RK_FILE_MODE_READ: return PSAI_FILE_READ;
    case RK_FILE_MODE_CREATE: return PSAI_FILE_WRITE | PSAI_FILE_CREATE | PSAI_FILE_TRUNCATE | PSAI_FILE_DEFER_SYNC;
    // Only read-write mode gets here, since RkFileOpen() rejects higher values first.
    default: return PSAI_FILE_READ_WRITE | PSAI_FILE_DEFER_SYNC;
  }
}

// The journal of the suite a file belongs to, when the file is inside a commit.
bool suiteOfCommittedFile(const OpenFileEntry* entry, std::string& prefix, std::int32_t& type) {
  return entry && entry->inCommit && rms::splitSuiteFileName(entry->name, prefix, type);
}

// With checking switched off, changes outside a commit are let through, and they are then not
// journaled.
bool commitAllows(const OpenFileEntry* entry, const char* caller) {
  if (!layer().commitChecking || (entry && entry->inCommit)) return true;
  nxc_printf("%s(): error: called before RkFileBeginCommit()\n", caller);
  return false;
}

bool nameInCommit(const std::string& name);

// Opening with truncation inside a commit loses the old contents unless they are kept first.
bool protectCreateInCommit(const std::string& name) {
  std::string prefix;
  std::int32_t type;
  if (!nameInCommit(name) || !rms::splitSuiteFileName(name, prefix, type)) return true;
  std::int32_t fd =
      PsaiFileOpen(name.c_str(), static_cast<std::int32_t>(name.size()), PSAI_FILE_READ, PsaiFileKind::kRecordStore);
  if (fd < 0) return true;  // nothing to keep
  // Length 0 makes the journal protect the whole contents. This has to happen before the real
  // open, whose truncating mode empties the file.
  bool kept = rms::journalProtectTruncate(prefix, type, fd, 0);
  PsaiFileClose(fd);
  return kept;
}

// Every entry of the file: one file may be open through several handles.
void markInCommit(const std::string& name) {
  bool found = false;
  for (OpenFileEntry& entry : layer().table) {
    if (entry.name != name) continue;
    entry.inCommit = true;
    found = true;
  }
  // A file that is not open gets a placeholder, so opening it later in the commit still finds it
  // marked.
  if (!found) layer().table.push_back({0, name, true});
}

void endCommitOfFile(const std::string& name) {
  auto& table = layer().table;
  // Walks backwards because erasing an entry shifts those after it, which have already been
  // visited.
  for (std::size_t i = table.size(); i-- > 0;) {
    OpenFileEntry& entry = table[i];
    if (entry.name != name) continue;
    // What a handle reserved and did not use is given back when the commit ends, even if the
    // handle stays open.
    if (RkFileHandle* handle = findHandle(entry.handle)) releaseReservation(*handle, handle->reserved);
    entry.inCommit = false;
    if (!entry.handle) table.erase(table.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// The entry a new handle of name takes over: one kept by a commit after its close.
OpenFileEntry* entryKeptByCommit(const std::string& name) {
  for (OpenFileEntry& entry : layer().table) {
    if (entry.name == name && !entry.handle) return &entry;
  }
  return nullptr;
}

bool nameInCommit(const std::string& name) {
  for (const OpenFileEntry& entry : layer().table) {
    if (entry.name == name && entry.inCommit) return true;
  }
  return false;
}

}  // namespace

// Kept per thread, so a failed open on one thread does not change the reason another thread reads.
thread_local RkOpenFailure lastOpenFailure = RkOpenFailure::kNone;

RkFileHandleId failOpen(RkOpenFailure why) {
  lastOpenFailure = why;
  return -1;
}

RkFileHandleId RkFileOpen(const char16_t* name, std::int16_t length, std::uint8_t mode) {
  lastOpenFailure = RkOpenFailure::kNone;
  std::string platformName;
  if (mode > RK_FILE_MODE_READ_WRITE || !rms::toPlatformName(name, length, platformName))
    return failOpen(RkOpenFailure::kFailed);
  std::string prefix;
  std::int32_t type;
  // Leftover journal recovery comes before the file is opened, so the handle never sees contents
  // that are still to be restored. errno is read at once, before another call can change it.
  if (rms::splitSuiteFileName(platformName, prefix, type) && !rms::journalRecoverLeftover(prefix))
    return failOpen(PsaiHostFileRefusal(errno) ? RkOpenFailure::kJournalRefused : RkOpenFailure::kFailed);
  if (mode == RK_FILE_MODE_CREATE && !protectCreateInCommit(platformName)) return failOpen(RkOpenFailure::kFailed);
  std::int32_t fd =
      PsaiFileOpen(platformName.c_str(), static_cast<std::int32_t>(platformName.size()), platformMode(mode),
                   PsaiFileKind::kRecordStore);
  if (fd < 0) return failOpen(PsaiHostFileRefusal(errno) ? RkOpenFailure::kRefused : RkOpenFailure::kFailed);
  countAgain();
  try {
    // A file that cannot be listed is closed again and the open fails, as the used size is counted
    // from the list.
    rms::Listing listing = rms::ensureListed(platformName);
    if (listing != rms::Listing::kListed) {
      PsaiFileClose(fd);
      return failOpen(listing == rms::Listing::kDamaged ? RkOpenFailure::kListDamaged : RkOpenFailure::kFailed);
    }
    RkFileHandleId id = newHandle(fd);
    // Taking over the placeholder keeps its commit mark and avoids a second entry. Otherwise the
    // new entry copies the mark from other entries of the same name.
    if (OpenFileEntry* kept = entryKeptByCommit(platformName)) kept->handle = id;
    else layer().table.push_back({id, platformName, nameInCommit(platformName)});
    return id;
  } catch (const std::bad_alloc&) {
    PsaiFileClose(fd);
    return failOpen(RkOpenFailure::kFailed);
  }
}

RkOpenFailure RkFileLastOpenFailure() { return lastOpenFailure; }

std::int8_t RkFileClose(RkFileHandleId id) {
  RkFileHandle* handle = findHandle(id);
  if (!handle) return -1;
  std::int32_t closed = PsaiFileClose(handle->fd);
  // When the platform close fails, the handle, its entry and its reservation all stay as they
  // were.
  if (closed != PSAI_OK) return static_cast<std::int8_t>(closed);
  countAgain();
  if (OpenFileEntry* entry = entryByHandle(id)) {
    // The entry outlives the handle so that the file remains part of the commit until it ends.
    if (entry->inCommit) entry->handle = 0;
    else removeEntry(entry);
  }
  // Has to come before the slot is reset, which clears the handle's reserved count.
  layer().reservedTotal -= handle->reserved;
  *handle = RkFileHandle{};
  return 0;
}

std::int32_t RkFileRead(RkFileHandleId id, void* buffer, std::int32_t count) {
  RkFileHandle* handle = findHandle(id);
  return handle ? PsaiFileRead(handle->fd, buffer, count) : -1;
}

// Returns 0 on success, -1 when space runs out and -2 for other failures. Nothing is written until
// the commit, quota and journal checks have passed.
std::int32_t RkFileWrite(RkFileHandleId id, const void* buffer, std::int32_t count) {
  RkFileHandle* handle = findHandle(id);
  OpenFileEntry* entry = entryByHandle(id);
  if (!handle || !commitAllows(entry, "RkFileWrite")) return -2;
  std::int32_t size = PsaiFileGetSize(handle->fd);
  // A seek by 0 from the current position only reads the position.
  std::int32_t position = PsaiFileSeek(handle->fd, 0, RK_FILE_SEEK_CURRENT);
  if (size < 0 || position < 0 || count < 0) return -2;
  // Only bytes past the end count: at position 90 of a 100-byte file, writing 30 bytes grows it by
  // 20, while writing 10 grows it by 0. The 64-bit sum cannot overflow.
  std::int64_t growth = std::max<std::int64_t>(0, std::int64_t(position) + count - size);
  std::int32_t available = freeQuota(entry && entry->inCommit);
  if (available < 0) return -2;
  // A handle's own reservation does not count against it. With 1,000 available, 600 reserved in
  // total and 200 of that its own, a growth of 500 gives 900 and fits.
  if (std::int64_t(layer().reservedTotal) - handle->reserved + growth > available) return -1;
  std::string prefix;
  std::int32_t type;
  // The journal must have the old bytes before they are overwritten, or the commit could not be
  // rolled back.
  if (suiteOfCommittedFile(entry, prefix, type) &&
      !rms::journalProtectWrite(prefix, type, handle->fd, position, count))
    return -2;
  std::int32_t written = PsaiFileWrite(handle->fd, buffer, count);
  if (written != count) {
    countAgain();  // a part may have been written
    return written == PSAI_ERR_HOST || written == 0 ? -1 : -2;
  }
  countedChange(growth);
  // The growth uses up the reservation made for it; otherwise the same bytes would count both as
  // used and as reserved.
  releaseReservation(*handle, static_cast<std::int32_t>(growth));
  return 0;
}

std::int32_t RkFileSeek(RkFileHandleId id, std::int32_t offset, std::uint8_t whence) {
  RkFileHandle* handle = findHandle(id);
  if (!handle || whence > RK_FILE_SEEK_END) return -1;
  return PsaiFileSeek(handle->fd, offset, whence);
}

std::int8_t RkFileTruncate(RkFileHandleId id, std::int32_t length) {
  RkFileHandle* handle = findHandle(id);
  if (!handle) return -2;
  std::int32_t size = PsaiFileGetSize(handle->fd);
  // Truncation only shortens: for a 100-byte file, 99 is accepted and 100 gives -1. A failed size
  // query also ends here, since no length of 0 or more lies below a negative size.
  if (length < 0 || length >= size) return -1;
  OpenFileEntry* entry = entryByHandle(id);
  if (!commitAllows(entry, "RkFileTruncate")) return -2;
  std::string prefix;
  std::int32_t type;
  if (suiteOfCommittedFile(entry, prefix, type) && !rms::journalProtectTruncate(prefix, type, handle->fd, length))
    return -2;
  if (PsaiFileTruncate(handle->fd, length) != PSAI_OK) {
    countAgain();
    return -2;
  }
  // The change is negative: cutting 100 bytes to 40 adds -60 to the commit's count.
  countedChange(std::int64_t(length) - size);
  return 0;
}

// Reserving is bookkeeping only and leaves the file alone. It is all or nothing: with 1,000
// available and 700 reserved, 300 succeeds and 301 returns -1. Repeated calls add up.
std::int8_t RkFileReserveSpace(RkFileHandleId id, std::int32_t count) {
  RkFileHandle* handle = findHandle(id);
  if (!handle || count <= 0) return -2;
  OpenFileEntry* entry = entryByHandle(id);
  std::int32_t available = freeQuota(entry && entry->inCommit);
  if (available < 0) return -2;
  if (std::int64_t(layer().reservedTotal) + count > available) return -1;
  handle->reserved += count;
  layer().reservedTotal += count;
  return 0;
}

void RkFileFreeSpace(RkFileHandleId id, std::int32_t count) {
  RkFileHandle* handle = findHandle(id);
  if (handle && count >= 1) releaseReservation(*handle, count);
}

std::int32_t RkFileGetAvailableSize() {
  // Asks for a fresh count even while a commit runs, and leaves the commit's own count untouched.
  std::int32_t available = freeQuota(false);
  if (available < 0) return 0;
  std::int32_t left = available - layer().reservedTotal;
  return left < 0 ? 0 : left;
}

namespace rms {

void beginCommitOf(const std::string& prefix) {
  countAgain();
  // An earlier journal has to be dealt with before a new one begins for the same suite.
  journalRecoverUnlessClean(prefix);
  journalBegin(prefix);
  for (std::int32_t type = 0; type < 3; ++type) markInCommit(suiteFileName(prefix, type));
}

void endCommitOf(const std::string& prefix) {
  countAgain();
  // The journal is finished while the files are still marked; only then are marks, placeholders
  // and leftover reservations dropped.
  journalFinish(prefix, layer().syncEachCommit);
  for (std::int32_t type = 0; type < 3; ++type) endCommitOfFile(suiteFileName(prefix, type));
}

bool abortCommitOf(const std::string& prefix) {
  countAgain();
  bool rolledBack = journalRollBack(prefix);
  // The marks go even if the rollback failed, so the result is the only sign of that failure.
  for (std::int32_t type = 0; type < 3; ++type) endCommitOfFile(suiteFileName(prefix, type));
  return rolledBack;
}

// Placeholders count too, so a suite inside a commit is in use even with all its files closed.
bool suiteInUse(const std::string& prefix) {
  for (const OpenFileEntry& entry : layer().table) {
    std::string entryPrefix;
    std::int32_t type;
    if (rms::splitSuiteFileName(entry.name, entryPrefix, type) && entryPrefix == prefix) return true;
  }
  return false;
}

}  // namespace rms

void RkFileBeginCommit(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB) {
  std::string prefix = rms::suitePrefix(keyA, lengthA, keyB, lengthB);
  if (!prefix.empty()) rms::beginCommitOf(prefix);
}

void RkFileEndCommit(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB) {
  std::string prefix = rms::suitePrefix(keyA, lengthA, keyB, lengthB);
  if (!prefix.empty()) rms::endCommitOf(prefix);
}

bool RkFileAbortCommit(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB, std::int16_t lengthB) {
  std::string prefix = rms::suitePrefix(keyA, lengthA, keyB, lengthB);
  // An empty prefix means there is no suite to roll back, which is reported as success.
  return prefix.empty() || rms::abortCommitOf(prefix);
}

bool RkFileAbortUnfinishedCommits() {
  // Prefixes are collected first because aborting a commit can erase table entries, which would
  // break a loop over the table.
  std::vector<std::string> prefixes;
  for (const OpenFileEntry& entry : layer().table) {
    std::string prefix;
    std::int32_t type;
    if (entry.inCommit && rms::splitSuiteFileName(entry.name, prefix, type)) prefixes.push_back(prefix);
  }
  bool all = true;
  // The abort stands left of && so that it still runs for the remaining prefixes after one has
  // failed.
  for (const std::string& prefix : prefixes) all = rms::abortCommitOf(prefix) && all;
  return all;
}

std::int32_t RkFileInitialize() {
  LayerState& state = layer();
  std::int32_t kilobytes = state.limitSource ? state.limitSource() : kRkFileDefaultLimitKb;
  // The limit is in kilobytes: 64 gives 65,536 bytes plus the fixed extra. The platform layer is
  // then told the same total.
  state.quota = kilobytes * 1024 + kRkFileQuotaExtra;
  PsaiSetRecordStoreLimit(state.quota);
  state.table.clear();
  countAgain();
  return 0;
}

// The source is consulted only by RkFileInitialize(), so it has to be set before that call to
// affect the quota.
void RkFileSetRecordStoreLimitSource(RkRecordStoreLimitSource source) { layer().limitSource = source; }

void RkFileSetCommitChecking(std::int32_t flag) { layer().commitChecking = flag != 0; }

// The flag is read when a commit ends, so a change made during a commit already applies to it.
void RkFileSetSyncEachCommit(bool sync) { layer().syncEachCommit = sync; }

std::int32_t RkFileGetPreferredIoSize() { return kRkFilePreferredIoSize; }

std::int32_t RkFileOpenHandleCount() {
  std::int32_t count = 0;
  for (const RkFileHandle& handle : layer().handles) count += handle.inUse;
  return count;
}

std::int32_t RkFileReservedTotal() { return layer().reservedTotal; }

std::int32_t RkFileQuota() { return layer().quota; }
