/*
 * Reads whole files into memory up to a size limit, and writes them either in place or through a
 * temporary file renamed over the target. Replacement fills, flushes and closes the temporary file
 * before the rename, so the target's name leads to either the old contents or the complete new
 * ones. Errors travel as errno values, and the first one met is the one returned.
 */
#include "tools/certstore/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace quor::certstore {

namespace {

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// write may take fewer bytes than asked, as on a pipe, so the loop goes on from where it stopped;
// a call interrupted by a signal is simply repeated.
int writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

// The mask can be read only by setting it, so it is zero for a moment and then put back. With a
// mask of 022 the result is 0644.
mode_t defaultCreationMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string resolvedPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

// The temporary file shares the target's folder because rename cannot cross file systems:
// "certs/a.p7" gives "certs/.a.p7.new-XXXXXX", whose X's mkstemp fills in.
std::string temporaryPattern(const std::string& target) {
  std::filesystem::path targetPath(target);
  std::string name = "." + targetPath.filename().string() + ".new-XXXXXX";
  return (targetPath.parent_path() / name).string();
}

// Writes, flushes to disk and closes the new file; the caller renames or removes it.
int fillNewFile(int fd, std::span<const std::uint8_t> bytes, mode_t mode) {
  // mkstemp creates the file with mode 0600, so the wanted bits are set here, after the caller's
  // fchown, since a change of owner can clear the set-id bits.
  int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
  if (error == 0) error = writeAll(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

FileContents readWholeFile(const std::string& path) {
  FileContents contents;
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    contents.error = errno;
    return contents;
  }
  std::uint8_t buffer[8192];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    if (contents.bytes.size() + count > kLargestReadBytes) {
      contents.bytes.clear();
      contents.error = EFBIG;
      return contents;
    }
    contents.bytes.insert(contents.bytes.end(), buffer, buffer + count);
  }
  // A folder opens for reading on Linux and fails only here, with EISDIR.
  if (std::ferror(file.get())) contents.error = errno ? errno : EIO;
  return contents;
}

int writeFileInPlace(const std::string& path, std::span<const std::uint8_t> bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = writeAll(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

int replaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes) {
  struct stat existing;
  bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return writeFileInPlace(path, bytes);

  // Renaming over a symbolic link would replace the link itself, so the file it leads to becomes
  // the target.
  const std::string target = exists ? resolvedPath(path) : path;
  std::string temporary = temporaryPattern(target);
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return errno;
  mode_t mode = exists ? (existing.st_mode & 07777) : defaultCreationMode();
  // Keep the owner too when we may (run as root); otherwise the file becomes ours.
  if (exists && ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    // Set-id bits would now act for a different owner, so they are dropped: 04755 becomes 0755.
    mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  }
  int error = fillNewFile(fd, bytes, mode);
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

}  // namespace quor::certstore
