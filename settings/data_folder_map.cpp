// The data-folder path mapping (see data_folder_map.h).
#include "settings/data_folder_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "vm/platform/host_file_open.h"

namespace {

constexpr std::size_t kMaxHostCharacters = 512;

std::mutex& rootLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::string& root(int kind) {
  static std::string roots[2];
  return roots[kind];
}

// Characters, not bytes: UTF-8 continuation bytes do not count.
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// No component of the path below its root may climb, name another folder or a drive,
// be empty, or carry a control character.
bool staysInside(const char* rest) {
  for (const char* p = rest; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
  }
  for (const char* p = rest; *p;) {
    const char* end = std::strchr(p, '/');
    std::size_t length = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    if ((length == 1 && p[0] == '.') || (length == 2 && p[0] == '.' && p[1] == '.')) return false;
    if (length == 0 && end) return false;
    if (!end) break;
    p = end + 1;
  }
  return true;
}

// The resolved form of path, or empty when it cannot be resolved.
std::string resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// A symbolic link below the root may point anywhere: the deepest entry of host that
// exists must resolve to the root or below it. While the root itself does not exist
// nothing below it does either, and the path is taken as written.
bool resolvesInside(const std::string& base, const std::string& host) {
  std::string root = resolved(base);
  if (root.empty()) return true;
  for (std::string probe = host; probe.size() > base.size();) {
    struct stat info;
    if (::lstat(probe.c_str(), &info) == 0) {
      std::string real = resolved(probe);  // empty for a link that leads nowhere
      return !real.empty() && (real == root || real.compare(0, root.size() + 1, root + "/") == 0);
    }
    probe.erase(probe.rfind('/'));
  }
  return true;
}

}  // namespace

void DataFolderSetRoots(const char* storageRoot, const char* cardRoot) {
  std::lock_guard<std::mutex> hold(rootLock());
  root(0) = storageRoot ? storageRoot : "";
  root(1) = cardRoot ? cardRoot : "";
}

std::int32_t DataFolderMapPath(const char* handsetPath, char hostPath[kDataFolderHostPathBytes]) {
  if (!handsetPath) return -11;
  int kind = std::strncmp(handsetPath, "/ms/", 4) == 0 ? 0 : std::strncmp(handsetPath, "/mc/", 4) == 0 ? 1 : -1;
  if (kind < 0) return -11;
  std::string base;
  {
    std::lock_guard<std::mutex> hold(rootLock());
    base = root(kind);
  }
  if (base.empty()) return -11;
  if (handsetPath[4] == 0) {
    if (base.size() >= kDataFolderHostPathBytes) return -11;
    std::memcpy(hostPath, base.c_str(), base.size() + 1);
    return 2;
  }
  const char* rest = handsetPath + 3;  // from the '/' after the root's name
  if (!staysInside(rest + 1)) return -11;
  std::string host = base + rest;
  if (host.back() == '/') host.pop_back();
  if (characters(host) > kMaxHostCharacters || host.size() >= kDataFolderHostPathBytes) return -11;
  if (!resolvesInside(base, host)) return -11;
  std::memcpy(hostPath, host.c_str(), host.size() + 1);
  return 0;
}

std::int32_t DataFolderOpenFile(const char* hostPath, std::int32_t mode) {
  if (!hostPath || (mode != 1 && mode != 2)) return -1;
  // Never creating or emptying the file.
  return PsaiHostFileOpen(hostPath, mode == 1 ? O_RDONLY : O_WRONLY, PsaiFileKind::kDataFolderFile);
}
