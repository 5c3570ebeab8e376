// Class-path folders read from the host's file system (see class_folder_reader.h).
#include "tools/vmrun/class_folder_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "vm/platform/host_file_open.h"

namespace quor {

namespace {

std::string pathOf(const char* folder, const char* name) { return std::string(folder) + "/" + name; }

void warnSkipped(const std::string& path, const char* reason) {
  std::fprintf(stderr, "vmrun: skipped %s: %s\n", path.c_str(), reason);
}

bool isFolder(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A missing name is an ordinary miss (the class path is searched in order), and so is a
// FIFO, a folder or a device of that name (the opener refuses them without waiting); any
// other failure to open or read deserves a word.
int readFile(const char* folder, const char* name, std::uint32_t maxBytes, std::string* bytes) {
  std::string path = pathOf(folder, name);
  int fd = PsaiHostFileOpen(path, O_RDONLY, PsaiFileKind::kDeveloperFile);
  if (fd < 0) {
    if (errno == EFBIG) return -1;
    if (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG && !PsaiHostFileRefusal(errno))
      warnSkipped(path, std::strerror(errno));
    return 0;
  }
  // Read to the end: a file of /proc, or one that changes, does not have the size it states.
  bool read = PsaiHostFileReadOpened(fd, maxBytes, bytes);
  int error = errno;
  close(fd);
  if (read) return 1;
  if (error == EFBIG) return -1;
  warnSkipped(path, std::strerror(error));
  return 0;
}

const HostFolderReader kFileSystemFolders = {isFolder, readFile};

}  // namespace

const HostFolderReader& hostFileSystemFolders() { return kFileSystemFolders; }

}  // namespace quor
