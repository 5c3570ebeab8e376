/*
 * Maps the PSAI file calls onto POSIX descriptors, which callers receive and pass back unchanged.
 * Names first go through one of two resolvers, for application names or for program paths, and a
 * refused name ends the call before the file is touched. Writes are committed with fsync one by
 * one unless the descriptor is in a mutex-guarded set that open fills and close clears. A
 * directory listing is built in PSAI memory, which passes to the caller on success and is freed
 * here on failure.
 */
#include "vm/platform/log/emu_log.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiFileName.h"
#include "vm/platform/PsaiFilePath.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/host_file_open.h"
#include "vm/platform/host_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <unordered_set>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The descriptors opened with PSAI_FILE_DEFER_SYNC.
struct DeferredSyncFiles {
  std::mutex lock;
  std::unordered_set<int> fds;
};

DeferredSyncFiles& deferredSyncFiles() {
  static DeferredSyncFiles files;
  return files;
}

// Opening without the flag also calls this, with false, so a descriptor number that the host hands
// out again starts without an old mark.
void setDeferredSync(int fd, bool deferred) {
  DeferredSyncFiles& files = deferredSyncFiles();
  std::lock_guard<std::mutex> guard(files.lock);
  if (deferred) files.fds.insert(fd);
  else files.fds.erase(fd);
}

bool syncDeferred(int fd) {
  DeferredSyncFiles& files = deferredSyncFiles();
  std::lock_guard<std::mutex> guard(files.lock);
  return files.fds.count(fd) != 0;
}

// READ_WRITE wins over the other access bits and READ over WRITE, so READ | WRITE (0x03) opens
// read-only, as does a mode without access bits. Example: 0x0C, READ_WRITE | CREATE, gives O_RDWR
// | O_CREAT.
int openFlags(std::int32_t mode) {
  int flags;
  if (mode & PSAI_FILE_READ_WRITE) {
    flags = O_RDWR;
  } else if ((mode & PSAI_FILE_READ) || !(mode & PSAI_FILE_WRITE)) {
    flags = O_RDONLY;
  } else {
    flags = O_WRONLY;
  }
  if (mode & PSAI_FILE_CREATE) flags |= O_CREAT;
  if (mode & PSAI_FILE_TRUNCATE) flags |= O_TRUNC;
  return flags;
}

std::int32_t openHostFile(const std::string& path, std::int32_t mode, PsaiFileKind kind) {
  int fd = PsaiHostFileOpen(path, openFlags(mode), kind, S_IRUSR | S_IWUSR);
  if (fd < 0) return -1;
  // Only a hint about the access pattern; its result is ignored, so a descriptor that rejects it
  // still opens.
  posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  setDeferredSync(fd, (mode & PSAI_FILE_DEFER_SYNC) != 0);
  return fd;
}

PsaiResult removeHostFile(const std::string& path) { return unlink(path.c_str()) == 0 ? PSAI_OK : PSAI_ERR_INVALID; }

void freeListing(std::vector<PsaiFileNameRecord*>& records, PsaiFileNameRecord** array) {
  for (PsaiFileNameRecord* record : records) PsaiMemoryFree(record);
  PsaiMemoryFree(array);
}

bool isPlainFile(int folderFd, const char* name) {
  struct stat info {};
  // Looked up relative to the open folder, so no path has to be built; a name that vanished since
  // readdir fails here and is skipped.
  return fstatat(folderFd, name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

PsaiFileNameRecord* makeNameRecord(const std::string& sjisName) {
  // The length field has 16 bits; a longer name yields null, which makes the whole listing fail.
  if (sjisName.size() > 0xFFFF) return nullptr;
  auto* record = static_cast<PsaiFileNameRecord*>(PsaiMemoryAlloc(sjisName.size() + 3));
  if (!record) return nullptr;
  record->length = static_cast<std::uint16_t>(sjisName.size());
  std::memcpy(record->name, sjisName.data(), sjisName.size());
  return record;
}

// Grows the array by one pointer the way callers expect to free it: one PSAI block.
PsaiFileNameRecord** appendRecord(PsaiFileNameRecord** array, std::size_t count, PsaiFileNameRecord* record) {
  // Old and new block exist together during the copy. For a third record count is 2: room for
  // three pointers is taken, two are copied and the new one goes to index 2.
  auto* grown = static_cast<PsaiFileNameRecord**>(PsaiMemoryAlloc((count + 1) * sizeof(PsaiFileNameRecord*)));
  // The old array is still intact and owned by the caller, whose cleanup frees it.
  if (!grown) return nullptr;
  if (count) std::memcpy(grown, array, count * sizeof(PsaiFileNameRecord*));
  grown[count] = record;
  PsaiMemoryFree(array);
  return grown;
}

}  // namespace

std::int32_t PsaiFileOpen(const char* name, std::int32_t nameLength, std::int32_t mode, PsaiFileKind kind) {
  std::string path;
  if (!psaiResolveApplicationName(name, nameLength, path)) {
    return -1;
  }
  return openHostFile(path, mode, kind);
}

PsaiResult PsaiFileRemove(const char* name, std::int32_t nameLength) {
  std::string path;
  if (!psaiResolveApplicationName(name, nameLength, path)) return PSAI_ERR_INVALID;
  return removeHostFile(path);
}

PsaiResult PsaiFileRename(const char* from, std::int32_t fromLength, const char* to, std::int32_t toLength) {
  std::string fromPath;
  std::string toPath;
  if (!psaiResolveApplicationName(from, fromLength, fromPath) || !psaiResolveApplicationName(to, toLength, toPath))
    return PSAI_ERR_INVALID;
  return rename(fromPath.c_str(), toPath.c_str()) == 0 ? PSAI_OK : PSAI_ERR_INVALID;
}

std::int32_t PsaiFileOpenPath(const char* path, std::int32_t pathLength, std::int32_t mode, PsaiFileKind kind) {
  std::string resolved;
  if (!psaiResolveProgramPath(path, pathLength, resolved)) {
    // A refused path reaches no open call that would set errno, so it is set here.
    errno = EINVAL;
    return -1;
  }
  return openHostFile(resolved, mode, kind);
}

PsaiResult PsaiFileRemovePath(const char* path, std::int32_t pathLength) {
  std::string resolved;
  if (!psaiResolveProgramPath(path, pathLength, resolved)) return PSAI_ERR_INVALID;
  return removeHostFile(resolved);
}

PsaiResult PsaiFileClose(std::int32_t fd) {
  // Must precede close: once the number is free, another thread's open may get it, and a late
  // erase would drop that file's mark.
  setDeferredSync(fd, false);
  return close(fd) == 0 ? PSAI_OK : PSAI_ERR_INVALID;
}

std::int32_t PsaiFileRead(std::int32_t fd, void* buffer, std::int32_t count) {
  if (count < 0 || (!buffer && count > 0)) return -1;
  ssize_t n;
  do {
    n = read(fd, buffer, static_cast<std::size_t>(count));
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

std::int32_t PsaiFileWrite(std::int32_t fd, const void* data, std::int32_t count) {
  if (count < 0 || (!data && count > 0)) return -1;
  const char* bytes = static_cast<const char*>(data);
  std::size_t written = 0;
  while (written < static_cast<std::size_t>(count)) {
    // write may take only part of the data: if 4 of 10 bytes went out, the next turn writes 6 from
    // offset 4. Bytes written before an error stay in the file, although the result is negative.
    ssize_t n = write(fd, bytes + written, static_cast<std::size_t>(count) - written);
    if (n < 0 && errno == EINTR) continue;
    // A file-size limit or a quota is a full disk for this file.
    if (n < 0) return errno == ENOSPC || errno == EFBIG || errno == EDQUOT ? PSAI_ERR_HOST : -1;
    written += static_cast<std::size_t>(n);
  }
  // A count of 0 skips the loop but still syncs a descriptor that is not marked.
  if (syncDeferred(fd)) return count;
  if (fsync(fd) != 0 && errno != EINVAL) return -1;  // EINVAL: a pipe or device that cannot sync
  return count;
}

std::int32_t PsaiFileSeek(std::int32_t fd, std::int32_t offset, std::int32_t origin) {
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return -1;
  // origin indexes the table: 0 start, 1 current position, 2 end. Offset -4 with origin 2 in a
  // 100-byte file gives 96.
  off_t position = lseek(fd, offset, whence[origin]);
  if (position < 0 || position > INT32_MAX) return -1;
  return static_cast<std::int32_t>(position);
}

PsaiResult PsaiFileTruncate(std::int32_t fd, std::int32_t size) {
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    EmuLogError(__FILE__, __LINE__, "PsaiFileTruncate() Unknown error");
    return -1;
  }
  if (info.st_size == size) return PSAI_OK;
  // This call only shrinks; ftruncate itself would extend the file with zeros.
  if (info.st_size < size) {
    EmuLogError(__FILE__, __LINE__, "PsaiFileTruncate() error. designated size > file length");
    return -1;
  }
  return ftruncate(fd, size) == 0 ? PSAI_OK : -1;
}

std::int32_t PsaiFileGetSize(std::int32_t fd) {
  struct stat info {};
  // A size above 2147483647 does not fit the 32-bit result and counts as a failure.
  if (fstat(fd, &info) != 0 || info.st_size > INT32_MAX) return -1;
  return static_cast<std::int32_t>(info.st_size);
}

PsaiResult PsaiFileSyncFolder(std::int32_t fd) { return syncfs(fd) == 0 ? PSAI_OK : -1; }

std::int32_t PsaiFileListDirectory(PsaiFileNameRecord*** out, const char* folder) {
  if (!out) return -1;
  std::string path;
  if (folder) {
    if (!psaiToHostPath(folder, INT32_MAX, path)) return -1;
  } else {
    path = PsaiGetGuiServices().programFolder();
  }
  // opendir fails on an empty name, so an empty folder path is read as the current directory.
  DIR* directory = opendir(path.empty() ? "." : path.c_str());
  if (!directory) return -1;

  std::vector<PsaiFileNameRecord*> records;
  PsaiFileNameRecord** array = nullptr;
  bool failed = false;
  while (dirent* entry = readdir(directory)) {
    if (!isPlainFile(dirfd(directory), entry->d_name)) continue;
    std::string sjisName;
    if (!psaiHostToSjisName(entry->d_name, sjisName)) continue;  // no Shift_JIS caller could name it
    PsaiFileNameRecord* record = makeNameRecord(sjisName);
    PsaiFileNameRecord** grown = record ? appendRecord(array, records.size(), record) : nullptr;
    if (!grown) {
      // This record is not in the vector yet, so freeListing would miss it.
      PsaiMemoryFree(record);
      failed = true;
      break;
    }
    array = grown;
    records.push_back(record);
  }
  closedir(directory);
  // One failed record discards the whole listing, and the caller's pointer stays unwritten.
  if (failed) {
    freeListing(records, array);
    return -1;
  }
  *out = array;
  return static_cast<std::int32_t>(records.size());
}
