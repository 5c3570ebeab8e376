/*
 * Locates files beside the program, tests and creates folders, and reads, replaces or streams
 * files through the shared host file opener. Relative settings paths go through
 * GetProgramFilePath, which joins a name to the folder set by SetProgramFolder or, without one, to
 * the executable's folder. That folder text is the one piece of shared state here and is guarded
 * by g_folderLock.
 */
#include "file_functions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

#include "vm/platform/whole_files.h"

namespace {

std::mutex g_folderLock;
std::string g_programFolder;  // set by SetProgramFolder, else empty

std::string ExecutableFolder() {
  std::vector<char> buffer(4096);
  // readlink writes no terminating zero, so the text is built from the returned length n. Cutting
  // after the last '/' keeps the slash: "/opt/emu/quor" gives "/opt/emu/".
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "./";
  std::string path(buffer.data(), size_t(n));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

void SetProgramFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folderLock);
  g_programFolder = folder;
  // GetProgramFilePath appends names directly, so the slash must be added here.
  if (!g_programFolder.empty() && g_programFolder.back() != '/') g_programFolder += '/';
}

std::string GetProgramFilePath(const std::string& name) {
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(g_folderLock);
    folder = g_programFolder;
  }
  if (folder.empty()) folder = ExecutableFolder();
  if (name.empty()) return folder + "/";
  return folder + ToHostPath(name);
}

std::string ToHostPath(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

void ResolveProgramRelativePath(std::string& path) {
  if (path.size() >= 2 && path[0] == '.' && (path[1] == '\\' || path[1] == '/')) {
    path = GetProgramFilePath(path.substr(2));
  }
}

std::string GetFileExtension(const std::string& path) {
  const size_t nameStart = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a folder: "a.b/c" has no extension, while "a/b.c"
  // gives ".c".
  if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart)) return {};
  return path.substr(dot);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

int EnsureDirectory(const std::string& path, bool create) {
  const bool exists = DirectoryExists(path);
  if (exists || !create) return exists ? 1 : 0;
  // Walk up to the nearest existing folder, then create inwards.
  std::vector<size_t> lengths;
  std::string probe = path;
  // For "/a/b/c" with just "/a" present this collects the lengths 6 and 4; the reversed loop then
  // makes "/a/b" before "/a/b/c", since mkdir creates one level at a time.
  while (!probe.empty() && probe != "/" && !DirectoryExists(probe)) {
    lengths.push_back(probe.size());
    const size_t slash = probe.rfind('/');
    if (slash == std::string::npos) break;
    probe.resize(slash);
  }
  int result = 0;
  for (auto it = lengths.rbegin(); it != lengths.rend(); ++it) {
    const std::string folder = path.substr(0, *it);
    if (::mkdir(folder.c_str(), 0777) == 0) result = 2;
    else if (errno == EEXIST && DirectoryExists(folder)) result = 1;
    else return 0;
  }
  return result;
}

std::string ReplacementFileName(const std::string& path) { return path + ".new" + std::to_string(::getpid()); }

bool WriteFileReplacing(const std::string& path, const std::string& bytes, int* errorNumber, bool* opened) {
  *errorNumber = PsaiReplaceHostFile(path, ReplacementFileName(path), bytes, PsaiFileKind::kSettings, 0666, opened);
  return *errorNumber == 0;
}

bool ReadWholeFile(const std::string& path, std::string* bytes, int* errorNumber) {
  *errorNumber = 0;
  if (PsaiHostFileRead(path, PsaiFileKind::kSettings, bytes)) return true;
  *errorNumber = errno;
  return false;
}

std::FILE* OpenFileStream(const std::string& path, const char* mode, PsaiFileKind kind) {
  const std::string m = mode ? mode : "";
  const bool update = m.find('+') != std::string::npos;
  int flags;
  switch (m.empty() ? 0 : m[0]) {
    // The 'b' is ignored here, as POSIX streams make no difference between text and binary.
    case 'r': flags = update ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    // An empty or null mode ends here, before fdopen could see the null pointer.
    default: return nullptr;
  }
  int fd = PsaiHostFileOpen(path, flags, kind, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  // When fdopen fails, the descriptor still belongs to this function; on success fclose on the
  // stream closes it.
  if (!file) ::close(fd);
  return file;
}
