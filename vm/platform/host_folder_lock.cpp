// Folder locks between processes (see host_folder_lock.h).
#include "vm/platform/host_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "vm/platform/host_file_open.h"
#include "vm/platform/log/emu_log.h"

namespace {

using FolderId = std::pair<dev_t, ino_t>;

// fd keeps the flock alive; holds counts this process's takers, and the last release closes fd.
struct HeldLock {
  int fd = -1;
  int holds = 0;
};

struct LockState {
  std::mutex mutex;
  std::map<FolderId, HeldLock> held;  // by the folder itself, however it is named
  std::string applicationFolder;      // as last named, with the id it had
  FolderId applicationId{};
};

LockState& state() {
  static LockState s;
  return s;
}

// The folder as a refusal names it: with one closing '/'.
std::string withSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder != "/") folder += '/';
  return folder;
}

// The program name and id of the process that holds a flock on the folder, from the
// system's lock table ("1: FLOCK  ADVISORY  WRITE 1234 fe:00:11045157 0 EOF").
std::string holderOf(const FolderId& id) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, where;
    long pid = 0;
    // A waiting request has -> in place of FLOCK here, so only real holders pass.
    if (!(fields >> number >> kind >> mode >> access >> pid >> where) || kind != "FLOCK") continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    // The device numbers are hexadecimal and the inode decimal: fe:00:11045157 is major 254, minor
    // 0, inode 11045157.
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (makedev(major, minor) != id.first || inode != id.second) continue;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return (name.empty() ? std::string("a process") : name) + ", process " + std::to_string(pid);
  }
  return "another process";
}

// Logs the text before moving it out; the constant false lets a caller refuse in one return
// statement.
bool refuse(std::string text, std::string* refusal) {
  EmuLogError(__FILE__, __LINE__, "%s", text.c_str());
  if (refusal) *refusal = std::move(text);
  return false;
}

// Takes one more hold on the folder's lock; the caller holds the state's mutex.
bool hold(LockState& s, const std::string& folder, FolderId* id, std::string* refusal) {
  if (folder == "/") return refuse("cannot lock the folder /: no store lies there", refusal);
  // A flock belongs to the open file, so a started program that inherited fd would keep the folder
  // locked; O_CLOEXEC prevents that.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    // errno is read first, since close may overwrite it.
    const std::string why = PsaiHostFileFailure(errno);
    if (fd >= 0) ::close(fd);
    return refuse("cannot lock the folder " + folder + ": " + why, refusal);
  }
  *id = {info.st_dev, info.st_ino};
  // A second flock through a new descriptor would conflict with this process's own, so a repeated
  // hold only counts up. For a folder not yet held, the lookup adds an entry with 0 holds.
  if (HeldLock& lock = s.held[*id]; lock.holds > 0) {
    ::close(fd);
    ++lock.holds;
    return true;
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    ::close(fd);
    // Drops the empty entry that the lookup above made.
    s.held.erase(*id);
    if (error != EWOULDBLOCK)
      return refuse("cannot lock the folder " + folder + ": " + PsaiHostFileFailure(error), refusal);
    return refuse("the folder " + folder + " is in use by " + holderOf(*id) +
                      "; one program at a time may use its stores (end that one first)",
                  refusal);
  }
  s.held[*id] = {fd, 1};
  return true;
}

void release(LockState& s, const FolderId& id) {
  auto it = s.held.find(id);
  if (it == s.held.end() || --it->second.holds > 0) return;
  ::close(it->second.fd);  // the lock goes with its last descriptor
  s.held.erase(it);
}

}  // namespace

// Each success adds a hold that nothing here gives back, so the lock lasts until the process ends.
bool PsaiHoldFolderLock(const std::string& folder, std::string* refusal) {
  LockState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  FolderId id;
  return hold(s, withSlash(folder), &id, refusal);
}

// Takes the new folder before letting the previous one go, so a refusal leaves the previous lock
// in place. For another name of the same folder the holds go 1, 2, 1 and the lock never lapses.
bool PsaiHoldApplicationFolderLock(const std::string& folder, std::string* refusal) {
  LockState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  const std::string named = withSlash(folder);
  // A repeated call adds no hold, so one release is enough.
  if (!s.applicationFolder.empty() && named == s.applicationFolder) return true;
  FolderId id;
  if (!hold(s, named, &id, refusal)) return false;
  if (!s.applicationFolder.empty()) release(s, s.applicationId);
  s.applicationFolder = named;
  s.applicationId = id;
  return true;
}

void PsaiReleaseApplicationFolderLock() {
  LockState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  if (s.applicationFolder.empty()) return;
  // A hold taken on the same folder through PsaiHoldFolderLock survives this.
  release(s, s.applicationId);
  s.applicationFolder.clear();
}
