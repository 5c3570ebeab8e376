// The one opener of the handset's files (see host_file_open.h).
#include "vm/platform/host_file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "vm/platform/Psai.h"
#include "vm/platform/log/emu_log.h"

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;
// Before RkFileInitialize: the default quota of 8000 KB and its 118 bytes.
constexpr std::int64_t kDefaultRecordStoreQuota = 8000 * 1024 + 118;

std::atomic<std::int64_t> recordStoreQuota{kDefaultRecordStoreQuota};
// This thread's last refusal and its errno, cleared by the next open.
thread_local std::string lastRefusal;
thread_local int lastRefusalError = 0;

// The largest file of each kind, and why that size.
PsaiFilePolicy policyOf(PsaiFileKind kind) {
  switch (kind) {
    // All record-store files share the quota: one file can never be larger.
    case PsaiFileKind::kRecordStore: return {"a record-store file", recordStoreQuota.load(), false};
    // The original bytes of the suite's files (at most the quota) and its own records, each
    // written twice.
    case PsaiFileKind::kRecordJournal: return {"a record-store journal", 4 * recordStoreQuota.load(), false};
    // The platform's memory budget: the handset holds no larger archive or record.
    case PsaiFileKind::kApplicationFile:
      return {"an application file", static_cast<std::int64_t>(PSAI_MEMORY_BUDGET), false};
    // 1,000 entries (the handset's most) of 4 KB, far beyond the texts an entry keeps.
    case PsaiFileKind::kAddressBook: return {"an address book", 4 * kMiB, false};
    // Many times the largest mail the handset sends (300 KB) in base64 with its headers.
    case PsaiFileKind::kMail: return {"a mail", 4 * kMiB, false};
    // Some 100,000 rows of positions or samples; the landmark store keeps 20 rows.
    case PsaiFileKind::kCsvData: return {"a CSV data file", 4 * kMiB, false};
    // The handset names a data-folder file's size and positions with 32-bit ints.
    case PsaiFileKind::kDataFolderFile: return {"a data-folder file", INT32_MAX, false};
    // Six sections of ten words of at most 5,120 characters, in UTF-8.
    case PsaiFileKind::kDictionary: return {"the input method's dictionary", 1 * kMiB, false};
    // Some three hundred times a project file.
    case PsaiFileKind::kSettings: return {"a settings file", 1 * kMiB, false};
    // Sixteen times the barcode reader's largest data file.
    case PsaiFileKind::kBarcodeContent: return {"a barcode content file", 1 * kMiB, false};
    // An encoder's output is copied into a work buffer of at most 32 MB.
    case PsaiFileKind::kEncoderScratch: return {"an image encoder's scratch file", 32 * kMiB, false};
    // Never read back: a long session's log may grow as it will.
    case PsaiFileKind::kConsoleLog: return {"the console log", INT64_MAX, false};
    // The developer's own file may be a link; its size is held as the application's archive is.
    case PsaiFileKind::kDeveloperFile:
      return {"an application file", static_cast<std::int64_t>(PSAI_MEMORY_BUDGET), true};
  }
  return {"a file", 0, false};
}

const char* typeOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  if (S_ISDIR(mode)) return "a folder, not a regular file";
  if (S_ISLNK(mode)) return "a symbolic link, never followed";
  return "not a regular file";
}

int errorOf(mode_t mode) { return S_ISDIR(mode) ? EISDIR : S_ISLNK(mode) ? ELOOP : ENODEV; }

int refuse(const std::string& path, int error, const char* reason) {
  EmuLogError(__FILE__, __LINE__, "cannot open %s: %s", path.c_str(), reason);
  lastRefusal = reason;
  lastRefusalError = error;
  errno = error;
  return -1;
}

// A failed open that is itself a refusal: the path names a link, or a FIFO without a
// writer that a write-only open met; the entry says which.
int refuseFailedOpen(const std::string& path, int error) {
  struct stat info {};
  if ((error == ELOOP || error == ENXIO || error == EISDIR) && ::lstat(path.c_str(), &info) == 0 &&
      !S_ISREG(info.st_mode))
    return refuse(path, errorOf(info.st_mode), typeOf(info.st_mode));
  errno = error;
  return -1;
}

// size: the file's size at the open, or -1 for a file that grew past the limit as it was read.
int refuseTooLarge(const std::string& path, std::int64_t size, const PsaiFilePolicy& policy) {
  char reason[160];
  if (size >= 0)
    std::snprintf(reason, sizeof reason, "%lld bytes, more than the %lld %s may hold", static_cast<long long>(size),
                  static_cast<long long>(policy.maxBytes), policy.what);
  else
    std::snprintf(reason, sizeof reason, "it grew past the %lld bytes %s may hold",
                  static_cast<long long>(policy.maxBytes), policy.what);
  return refuse(path, EFBIG, reason);
}

}  // namespace

PsaiFilePolicy PsaiFilePolicyOf(PsaiFileKind kind) { return policyOf(kind); }

void PsaiSetRecordStoreLimit(std::int64_t quotaBytes) {
  recordStoreQuota = quotaBytes > 0 ? quotaBytes : kDefaultRecordStoreQuota;
}

int PsaiHostFileOpen(const std::string& path, int flags, PsaiFileKind kind, unsigned permissions) {
  lastRefusal.clear();
  const PsaiFilePolicy policy = policyOf(kind);
  const bool truncate = (flags & O_TRUNC) != 0;
  int openFlags = (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (policy.followsLinks ? 0 : O_NOFOLLOW);
  int fd;
  do {
    fd = ::open(path.c_str(), openFlags, permissions);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return refuseFailedOpen(path, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return refuse(path, errorOf(info.st_mode), typeOf(info.st_mode));
  }
  if (info.st_size > policy.maxBytes && !truncate) {
    ::close(fd);
    return refuseTooLarge(path, info.st_size, policy);
  }
  // An empty file is left as it is: ext4 writes a file truncated to 0 out to the disk when
  // it is closed (its guard for replace-by-truncate), which made every new journal wait.
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
      (truncate && info.st_size > 0 && ::ftruncate(fd, 0) != 0)) {
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

const char* PsaiHostFileRefusal(int error) {
  return !lastRefusal.empty() && error == lastRefusalError ? lastRefusal.c_str() : nullptr;
}

bool PsaiHostFileReadOpened(int fd, std::int64_t maxBytes, std::string* bytes) {
  bytes->clear();
  char chunk[16384];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (static_cast<std::int64_t>(bytes->size()) + n > maxBytes) {
      bytes->clear();
      errno = EFBIG;
      return false;
    }
    bytes->append(chunk, static_cast<std::size_t>(n));
  }
}

bool PsaiHostFileRead(const std::string& path, PsaiFileKind kind, std::string* bytes, bool createMissing) {
  int fd = PsaiHostFileOpen(path, createMissing ? O_RDONLY | O_CREAT : O_RDONLY, kind, 0644);
  if (fd < 0) return false;
  const PsaiFilePolicy policy = policyOf(kind);
  bool read = PsaiHostFileReadOpened(fd, policy.maxBytes, bytes);
  int error = errno;
  ::close(fd);
  if (read) return true;
  if (error == EFBIG) {
    refuseTooLarge(path, -1, policy);  // says why; the read has failed all the same
    return false;
  }
  errno = error;
  return false;
}
