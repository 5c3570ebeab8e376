/*
 * Finds the program's own folder through /proc/self/exe, and tests or creates paths with stat and
 * mkdir, keeping no state between calls.
 */
#include "vm/platform/host_files.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

std::string GetProgramFolderPath() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  // readlink adds no closing zero, so its count bounds the string.
  std::string full(path, static_cast<std::size_t>(n));
  return full.substr(0, full.rfind('/') + 1);
}

std::string GetProgramFilePath(const char* name) { return GetProgramFolderPath() + (name ? name : ""); }

bool FileExists(const char* path) {
  struct stat info {};
  return path && stat(path, &info) == 0;
}

namespace {

bool isDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int EnsureDirectory(const char* path, bool create) {
  if (!path || !*path) return ENSURE_DIRECTORY_FAILED;
  std::string folder(path);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (isDirectory(folder)) return ENSURE_DIRECTORY_EXISTS;
  if (!create) return ENSURE_DIRECTORY_FAILED;
  // For /a/b the prefixes are /a (at 2) and /a/b (at 4); starting at 1 skips the root.
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    std::string prefix = folder.substr(0, at);
    if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return ENSURE_DIRECTORY_FAILED;
  }
  // mkdir also gives EEXIST for a plain file, so only this check proves a folder.
  return isDirectory(folder) ? ENSURE_DIRECTORY_CREATED : ENSURE_DIRECTORY_FAILED;
}
