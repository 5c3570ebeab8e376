#include "device/pim/codec/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace pim {

namespace {

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ReplaceFileThroughScratch(const std::string& path, const std::string& scratchPath, const std::string& bytes) {
  const int fd = ::open(scratchPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(scratchPath.c_str(), path.c_str()) != 0) {
    std::remove(scratchPath.c_str());
    return false;
  }
  return true;
}

bool ReplaceFileThroughScratch(const std::string& path, const std::string& bytes) {
  return ReplaceFileThroughScratch(path, path + ".swp", bytes);
}

}  // namespace pim
