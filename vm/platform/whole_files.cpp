/*
 * Reads whole files and replaces them, reporting failures as errno values. The named entry points
 * first resolve a name, by the application rules or the program path rules, and hand the resulting
 * host path to PsaiHostFileRead or PsaiReplaceHostFile. A replacement runs writeScratch, rename
 * and syncFolderOf in that order: the data must be synced before the rename puts it under the
 * final name.
 */
#include "vm/platform/whole_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "vm/platform/Psai.h"
#include "vm/platform/PsaiFilePath.h"
#include "vm/platform/log/emu_log.h"

namespace {

std::int32_t lengthOf(const std::string& name) { return static_cast<std::int32_t>(name.size()); }

// write may take fewer bytes than asked, so the loop goes on from the count done so far.
bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno; without a value here writeScratch could report 0, which
      // means success.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The folder that holds path ("." for a bare name), synced so that a rename in it is kept.
int syncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "/a/b" gives "/a", "/b" gives "/" instead of an empty name, and "b" gives ".".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // Kept before the close, which may change errno.
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

// Creates the scratch file afresh and fills it: 0, or the errno of the failed step.
int writeScratch(const std::string& scratchPath, const void* data, std::size_t size, unsigned permissions,
                 bool* created) {
  if (::unlink(scratchPath.c_str()) != 0 && errno != ENOENT) return errno;
  // If something appears at the name after the unlink, O_EXCL makes the open fail instead of
  // writing into it.
  const int fd = ::open(scratchPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
  if (fd < 0) return errno;
  *created = true;
  int error = writeAll(fd, data, size) && ::fsync(fd) == 0 ? 0 : errno;
  // close can report a late write error; an earlier error takes precedence.
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

bool PsaiWholeFileRead(const std::string& name, PsaiFileKind kind, std::string* bytes) {
  std::string path;
  if (!psaiResolveApplicationName(name.data(), lengthOf(name), path)) {
    return false;
  }
  return PsaiHostFileRead(path, kind, bytes);
}

bool PsaiWholeProgramFileRead(const std::string& path, PsaiFileKind kind, std::string* bytes) {
  std::string resolved;
  if (!psaiResolveProgramPath(path.data(), lengthOf(path), resolved)) {
    errno = EINVAL;
    return false;
  }
  return PsaiHostFileRead(resolved, kind, bytes);
}

int PsaiReplaceHostFile(const std::string& path, const std::string& scratchPath, const void* data, std::size_t size,
                        PsaiFileKind kind, unsigned permissions, bool* created) {
  bool scratchCreated = false;
  // Points at a local when the caller passes none, so the code below can store without a null
  // check.
  if (!created) created = &scratchCreated;
  *created = false;
  // With equal paths writeScratch would begin by removing the very file that is to be kept until
  // the rename.
  if (path.empty() || scratchPath.empty() || scratchPath == path) return EINVAL;
  const PsaiFilePolicy policy = PsaiFilePolicyOf(kind);
  // Both sides are widened to 64 bits, and the check comes before the disk is touched.
  if (static_cast<std::uint64_t>(size) > static_cast<std::uint64_t>(policy.maxBytes)) {
    EmuLogError(__FILE__, __LINE__, "cannot write %s: %zu bytes, more than the %lld %s may hold", path.c_str(), size,
                static_cast<long long>(policy.maxBytes), policy.what);
    return EFBIG;
  }
  if (PsaiRefuseLinkedFolders(path, kind) != 0) return ELOOP;
  int error = writeScratch(scratchPath, data, size, permissions, created);
  if (error == 0 && ::rename(scratchPath.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(scratchPath.c_str());
    return error;
  }
  return syncFolderOf(path);
}

bool PsaiWholeFileWriteBesideThenRename(const std::string& name, const void* data, std::size_t size,
                                        PsaiFileKind kind) {
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
  std::string path;
  if (!psaiResolveApplicationName(name.data(), lengthOf(name), path)) return false;
  const int error = PsaiReplaceHostFile(path, path + "~", data, size, kind, 0600);
  // The cleanup after a failed step may have changed errno, so the returned error is put back.
  if (error != 0) errno = error;
  return error == 0;
}

bool PsaiWholeProgramFileWrite(const std::string& path, const std::string& bytes, PsaiFileKind kind) {
  std::string resolved;
  if (!psaiResolveProgramPath(path.data(), lengthOf(path), resolved)) return false;
  return PsaiReplaceHostFile(resolved, resolved + "~", bytes, kind, 0600) == 0;
}
