// Class-path folders read from the host's file system (see class_folder_reader.h).
#include "tools/vmrun/class_folder_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace quor {

namespace {

std::string pathOf(const char* folder, const char* name) { return std::string(folder) + "/" + name; }

void warnSkipped(const std::string& path, const char* reason) {
  std::fprintf(stderr, "vmrun: skipped %s: %s\n", path.c_str(), reason);
}

// A missing name is an ordinary miss (the class path is searched in order); any other
// failure to open deserves a word.
int openFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG) warnSkipped(path, std::strerror(errno));
  return fd;
}

bool isFolder(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t fileSize(const char* folder, const char* name) {
  std::string path = pathOf(folder, name);
  int fd = openFile(path);
  if (fd < 0) return -1;
  struct stat st {};
  std::int64_t size = -1;
  if (fstat(fd, &st) != 0) {
    warnSkipped(path, std::strerror(errno));
  } else if (!S_ISREG(st.st_mode)) {
    // a folder or a device of that name is not a class-path file
  } else if (static_cast<std::uint64_t>(st.st_size) > UINT32_MAX) {
    warnSkipped(path, "larger than 4 GB");
  } else {
    size = st.st_size;
  }
  close(fd);
  return size;
}

bool readFile(const char* folder, const char* name, void* destination, std::uint32_t size) {
  std::string path = pathOf(folder, name);
  int fd = openFile(path);
  if (fd < 0) return false;
  auto* out = static_cast<char*>(destination);
  std::uint32_t done = 0;
  while (done < size) {
    ssize_t n = read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      warnSkipped(path, n < 0 ? std::strerror(errno) : "shorter than its size");
      break;
    }
    done += static_cast<std::uint32_t>(n);
  }
  close(fd);
  return done == size;
}

const HostFolderReader kFileSystemFolders = {isFolder, fileSize, readFile};

}  // namespace

const HostFolderReader& hostFileSystemFolders() { return kFileSystemFolders; }

}  // namespace quor
