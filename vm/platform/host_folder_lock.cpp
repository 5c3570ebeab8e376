// Folder locks between processes (see host_folder_lock.h).
#include "vm/platform/host_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include "vm/platform/host_file_open.h"
#include "vm/platform/log/emu_log.h"

namespace {

constexpr const char* kLockFileName = ".quor_lock";
constexpr std::size_t kHolderTextLimit = 200;

using FolderId = std::pair<dev_t, ino_t>;

struct HeldLock {
  int fd = -1;
  int holds = 0;
};

struct LockState {
  std::mutex mutex;
  std::string owner = "quor";
  std::map<FolderId, HeldLock> held;  // by the folder itself, however it is named
  std::string applicationFolder;      // as last named, with the id it had
  FolderId applicationId{};
};

LockState& state() {
  static LockState s;
  return s;
}

std::string withSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The holder's words from its lock file: its first line, bounded.
std::string holderOf(int fd) {
  char text[kHolderTextLimit + 1];
  ssize_t n = ::pread(fd, text, kHolderTextLimit, 0);
  std::string holder = n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
  holder = holder.substr(0, holder.find('\n'));
  return holder.empty() ? "another process" : holder;
}

bool refuse(std::string text, std::string* refusal) {
  EmuLogError(__FILE__, __LINE__, "%s", text.c_str());
  if (refusal) *refusal = std::move(text);
  return false;
}

// Takes one more hold on the folder's lock; the caller holds the state's mutex.
bool hold(LockState& s, const std::string& folder, FolderId* id, std::string* refusal) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0)
    return refuse("cannot lock the folder " + folder + ": " + PsaiHostFileFailure(errno), refusal);
  *id = {info.st_dev, info.st_ino};
  HeldLock& lock = s.held[*id];
  if (lock.holds > 0) {
    ++lock.holds;
    return true;
  }
  const std::string path = folder + kLockFileName;
  int fd = PsaiHostFileOpen(path, O_RDWR | O_CREAT, PsaiFileKind::kSettings, 0644);
  if (fd < 0) {
    const int error = errno;
    s.held.erase(*id);
    return refuse("cannot lock the folder " + folder + ": " + path + ": " + PsaiHostFileFailure(error), refusal);
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    std::string holder = error == EWOULDBLOCK ? holderOf(fd) : std::string();
    ::close(fd);
    s.held.erase(*id);
    if (error != EWOULDBLOCK)
      return refuse("cannot lock the folder " + folder + ": " + PsaiHostFileFailure(error), refusal);
    return refuse("the folder " + folder + " is in use by " + holder +
                      "; one program at a time may use its stores (end that one first)",
                  refusal);
  }
  const std::string holder = s.owner + ", process " + std::to_string(::getpid()) + "\n";
  // Naming the holder is for the refusal of the next one only: a full disk does not stop
  // this process, which holds the lock.
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, holder.data(), holder.size(), 0) < 0)
    EmuLogInfo(__FILE__, __LINE__, "the lock file %s does not name its holder: %s", path.c_str(),
               PsaiHostFileFailure(errno).c_str());
  lock.fd = fd;
  lock.holds = 1;
  return true;
}

void release(LockState& s, const FolderId& id) {
  auto it = s.held.find(id);
  if (it == s.held.end() || --it->second.holds > 0) return;
  ::close(it->second.fd);  // the lock goes with its last descriptor
  s.held.erase(it);
}

}  // namespace

void PsaiSetFolderLockOwner(const std::string& name) {
  LockState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  s.owner = name;
}

bool PsaiHoldFolderLock(const std::string& folder, std::string* refusal) {
  LockState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  FolderId id;
  const std::string named = withSlash(folder);
  auto known = s.held.end();
  struct stat info {};
  if (::stat(named.c_str(), &info) == 0) known = s.held.find({info.st_dev, info.st_ino});
  if (known != s.held.end()) return true;  // held already: one hold is enough for the process's life
  return hold(s, named, &id, refusal);
}

bool PsaiHoldApplicationFolderLock(const std::string& folder, std::string* refusal) {
  LockState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  const std::string named = withSlash(folder);
  if (!s.applicationFolder.empty() && named == s.applicationFolder) return true;
  FolderId id;
  if (!hold(s, named, &id, refusal)) return false;
  if (!s.applicationFolder.empty()) release(s, s.applicationId);
  s.applicationFolder = named;
  s.applicationId = id;
  return true;
}
