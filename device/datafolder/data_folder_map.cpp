// The data-folder path mapping (see data_folder_map.h).
#include "device/datafolder/data_folder_map.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

// Counted in characters of the joined host path, beside the separate byte limit
// kDataFolderHostPathBytes; a path has to meet both.
constexpr std::size_t kMaxHostCharacters = 512;

// Allocated once and left undeleted, so the mutex still exists for threads that run while static
// objects are destroyed at exit.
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
  // The top two bits of a continuation byte are 10. The bytes 61 E3 81 82 ('a' and one kana) count
  // as 2, because 81 and 82 are skipped.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// No component of the path below its root may climb or name another folder.
bool staysInside(const char* rest) {
  if (std::strchr(rest, '\\')) return false;
  for (const char* p = rest; *p;) {
    const char* end = std::strchr(p, '/');
    std::size_t length = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    // Compares whole components, so "a/../b" is refused while "..." or "a..b" passes. An empty
    // component, as in "a//b", passes too.
    if ((length == 1 && p[0] == '.') || (length == 2 && p[0] == '.' && p[1] == '.')) return false;
    if (!end) break;
    p = end + 1;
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
  // The closing slash is part of the match: "/ms" alone gives -11, "/ms/" names the root.
  int kind = std::strncmp(handsetPath, "/ms/", 4) == 0 ? 0 : std::strncmp(handsetPath, "/mc/", 4) == 0 ? 1 : -1;
  if (kind < 0) return -11;
  std::string base;
  {
    // The root is copied under the lock, so a later DataFolderSetRoots cannot change the string
    // while the path is built.
    std::lock_guard<std::mutex> hold(rootLock());
    base = root(kind);
  }
  if (base.empty()) return -11;
  // The root itself answers 2 instead of 0, which lets a caller tell it from an entry below it.
  if (handsetPath[4] == 0) {
    if (base.size() >= kDataFolderHostPathBytes) return -11;
    std::memcpy(hostPath, base.c_str(), base.size() + 1);
    return 2;
  }
  // Keeping the slash makes the join plain: with root "/data/ms", "/ms/a/b" becomes "/data/ms" +
  // "/a/b".
  const char* rest = handsetPath + 3;  // from the '/' after the root's name
  if (!staysInside(rest + 1)) return -11;
  std::string host = base + rest;
  // Drops one trailing slash, so "/ms/dir/" and "/ms/dir" map to the same host path.
  if (host.back() == '/') host.pop_back();
  if (characters(host) > kMaxHostCharacters || host.size() >= kDataFolderHostPathBytes) return -11;
  std::memcpy(hostPath, host.c_str(), host.size() + 1);
  return 0;
}

std::int32_t DataFolderOpenFile(const char* hostPath, std::int32_t mode) {
  if (!hostPath) return -1;
  if (mode == 1) return ::open(hostPath, O_RDONLY | O_CLOEXEC);
  // Opening for writing creates a missing file and empties an existing one at once, before the
  // first write.
  if (mode == 2) return ::open(hostPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return -1;
}
