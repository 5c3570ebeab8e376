// Data-folder jobs, descriptors and listings (see data_folder_files.h).
#include "device/datafolder/data_folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/datafolder/data_folder_entry.h"
#include "settings/data_folder_map.h"
#include "interp/charset/string_conversion.h"
#include "vm/platform/host_file_open.h"
#include "vm/support/vm_options.h"
#include "vmhost/platform_notify.h"

namespace {

enum class JobKind { CreateFolder, CreateFile, Rename, Delete, Read, Write, Flush, Close };

// One request to a job thread. The submitting function allocates it and submit takes it over:
// jobThread deletes it after running it, or submit itself does when no thread starts.
struct DataFolderJob {
  JobKind kind;
  std::string path;  // handset path
  std::string name;  // the new folder, file or entry name
  std::int32_t fd = -1;
  // The caller's own buffer, written from the job thread, so it has to stay valid until the job is
  // over.
  std::uint8_t* destination = nullptr;
  // A copy of the bytes to write, so the caller may reuse its buffer as soon as the submitting
  // call returns.
  std::vector<std::uint8_t> data;
  std::int32_t length = 0;
  std::int32_t target = 0;
  // The value of State::generation when the job was submitted; deliver compares the two.
  std::uint64_t generation = 0;
};

struct Descriptor {
  std::string host;
  std::int32_t busy = 0;  // jobs using it now
  bool closing = false;   // closed as soon as no job uses it
};

// A snapshot of the names taken when the folder was opened, with a cursor. Later changes in the
// folder do not show in it.
struct Listing {
  std::string handsetPath;
  std::vector<std::string> names;
  std::size_t next = 0;
};

// Everything in here is guarded by lock. changed is signalled when a job ends and when
// DataFolderCloseAll starts a new generation.
struct State {
  std::mutex lock;
  std::condition_variable changed;
  std::map<std::int32_t, Descriptor> descriptors;
  std::map<std::int32_t, Listing> listings;
  std::int32_t nextListing = 1;
  std::string openPath;  // host path of the last file opened
  // Jobs from submit until deliver has finished with them, so one that is still retrying its
  // completion counts too.
  std::int32_t running = 0;
  std::uint64_t generation = 0;  // one per VM run; a new one drops older completions
  DataFolderJobNotifier notifier = nullptr;
};

State& state() {
  // Allocated once and never deleted, so detached job threads can still use the lock while static
  // objects are destroyed at exit.
  static auto* s = new State;
  return *s;
}

std::int32_t notifyJoiner(std::int32_t target, std::int32_t code, std::int32_t value) {
  return quor::DmNotifyDataFolderJoinEvent(target, code, value);
}

void closeAllAtStop() { DataFolderCloseAll(); }
// Ties DataFolderCloseAll to the stop of the VM once linkIntoStop has added the record.
quor::OpsChainRecord gStopRecord{nullptr, nullptr, nullptr, closeAllAtStop};

struct Outcome {
  std::int32_t code;
  std::int32_t value;
};
Outcome succeeded(std::int32_t code, std::int32_t value = 0) { return {code, value}; }
// The failure code of an operation is its success code plus one, so each kDataFolder completion
// code needs the next number kept free for it.
Outcome failed(std::int32_t code, std::int32_t value) { return {code + 1, value}; }

std::int32_t mapToHost(const std::string& handset, std::string* host) {
  char buffer[kDataFolderHostPathBytes];
  std::int32_t mapped = DataFolderMapPath(handset.c_str(), buffer);
  if (mapped != 0 && mapped != 2) return -1;
  *host = buffer;
  return 0;
}

// The handset path of name inside the folder parent; a name is one component.
bool joinName(const std::string& parent, std::string name, std::string* joined) {
  // One final slash is dropped: "new/" becomes "new", while "a/b" and "a//" are refused because a
  // slash remains.
  if (!name.empty() && name.back() == '/') name.pop_back();
  if (name.empty() || name.find('/') != std::string::npos) return false;
  *joined = parent + (parent.back() == '/' ? "" : "/") + name;
  return true;
}

bool exists(const std::string& host) {
  struct stat info;
  return ::lstat(host.c_str(), &info) == 0;
}

// The open path, or a folder above it.
bool isOpenPath(const std::string& host) {
  std::lock_guard<std::mutex> hold(state().lock);
  const std::string& open = state().openPath;
  if (open.empty() || host.empty()) return false;
  // The slash after the prefix matters: with "/x/abc/f" open, "/x/abc" is a folder above it but
  // "/x/ab" is not.
  return open == host || (open.size() > host.size() && open.compare(0, host.size(), host) == 0 && open[host.size()] == '/');
}

std::int32_t createEntry(const DataFolderJob& job, bool folder, std::int32_t* error) {
  std::string handset, host;
  if (!joinName(job.path, job.name, &handset) || mapToHost(handset, &host) != 0) return *error = -1;
  if (exists(host)) return *error = -13;
  if (folder) {
    // Another process may create the name after the test above; EEXIST then gives the same -13.
    if (::mkdir(host.c_str(), 0755) != 0) return *error = errno == EEXIST ? -13 : -1;
    return 0;
  }
  // O_EXCL makes the test for an existing file and its creation a single step, so no file is
  // overwritten.
  int fd = PsaiHostFileOpen(host, O_WRONLY | O_CREAT | O_EXCL, PsaiFileKind::kDataFolderFile, 0644);
  if (fd < 0) return *error = errno == EEXIST ? -13 : -1;
  // Creating leaves nothing open. To use the file, the caller has to call RkNxclStorageOpen.
  return ::close(fd) == 0 ? 0 : (*error = -1);
}

Outcome renameEntry(const DataFolderJob& job) {
  std::string oldHost, newHandset, newHost;
  if (mapToHost(job.path, &oldHost) != 0) return failed(kDataFolderRenamed, -1);
  // A final slash is skipped when looking for the parent: "/ms/a/b/" and "/ms/a/b" both give
  // "/ms/a".
  std::string folder = job.path.substr(0, job.path.back() == '/' ? job.path.rfind('/', job.path.size() - 2)
                                                                 : job.path.rfind('/'));
  if (!joinName(folder, job.name, &newHandset) || mapToHost(newHandset, &newHost) != 0)
    return failed(kDataFolderRenamed, -1);
  if (exists(newHost)) return failed(kDataFolderRenamed, -13);
  // Also refused when the entry is a folder somewhere above the open file, whose recorded path
  // would no longer be right.
  if (isOpenPath(oldHost)) return failed(kDataFolderRenamed, -26);
  // RENAME_NOREPLACE lets the kernel refuse a target that appeared after the exists test, where a
  // plain rename could replace it.
  if (::renameat2(AT_FDCWD, oldHost.c_str(), AT_FDCWD, newHost.c_str(), RENAME_NOREPLACE) != 0)
    return failed(kDataFolderRenamed, errno == EEXIST ? -13 : -1);
  return succeeded(kDataFolderRenamed);
}

// Depth first, never through a symbolic link (a link is removed, not followed).
bool deleteTree(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return false;
  bool ok = true;
  // Stops at the first failure. What was deleted before that stays deleted, and the folder itself
  // remains.
  while (ok) {
    dirent* entry = ::readdir(listing);
    if (!entry) break;
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) ok = false;
    else if (S_ISDIR(info.st_mode)) ok = deleteTree(path);
    else ok = ::unlink(path.c_str()) == 0;
  }
  ::closedir(listing);
  return ok && ::rmdir(folder.c_str()) == 0;
}

Outcome deleteEntry(const DataFolderJob& job) {
  std::string host;
  struct stat info;
  // lstat looks at the entry itself, so a symbolic link to a folder is unlinked as a file and its
  // target is left alone.
  if (mapToHost(job.path, &host) != 0 || ::lstat(host.c_str(), &info) != 0) return failed(kDataFolderDeleted, -1);
  if (!S_ISDIR(info.st_mode)) {
    // Deleting the open file is refused, as the handset does.
    if (isOpenPath(host) || ::unlink(host.c_str()) != 0) return failed(kDataFolderDeleted, -1);
    return succeeded(kDataFolderDeleted);
  }
  // An open file somewhere inside the folder gives -26, while the open file itself gives -1 above.
  if (isOpenPath(host)) return failed(kDataFolderDeleted, -26);
  return deleteTree(host) ? succeeded(kDataFolderDeleted) : failed(kDataFolderDeleted, -1);
}

// Marks fd as used by a job; false for a descriptor not opened here or being closed.
bool acquire(std::int32_t fd) {
  std::lock_guard<std::mutex> hold(state().lock);
  auto found = state().descriptors.find(fd);
  if (found == state().descriptors.end() || found->second.closing) return false;
  // While busy is above zero, closeFile only marks the descriptor, so its number cannot pass to
  // another file in the middle of an operation.
  ++found->second.busy;
  return true;
}

// Returns the result of the close when this was the last use of a closing descriptor.
std::int32_t release(std::int32_t fd) {
  std::lock_guard<std::mutex> hold(state().lock);
  auto found = state().descriptors.find(fd);
  if (found == state().descriptors.end()) return 0;
  if (--found->second.busy > 0 || !found->second.closing) return 0;
  // The entry goes before the close, both under the lock. If the system hands out the same number
  // again at once, RkNxclStorageOpen registers it in a map without the old entry.
  state().descriptors.erase(found);
  return ::close(fd);
}

Outcome readFile(const DataFolderJob& job) {
  ssize_t got = ::read(job.fd, job.destination, static_cast<std::size_t>(job.length));
  // The count may be smaller than the length asked for; the caller reads on until it gets -17.
  if (got > 0) return succeeded(kDataFolderRead, static_cast<std::int32_t>(got));
  if (got < 0) return failed(kDataFolderRead, errno == EBADF ? -10 : -1);
  // The end of the file is reported with the success code and -17 in place of a count.
  if (job.length > 0) return succeeded(kDataFolderRead, -17);
  struct stat info;
  // A read of length 0 returns 0 at any position, so position and size decide: at the end the
  // answer is -17, before it the failure code with value 0.
  off_t position = ::lseek(job.fd, 0, SEEK_CUR);
  if (::fstat(job.fd, &info) != 0 || position < 0) return failed(kDataFolderRead, -1);
  return position < info.st_size ? failed(kDataFolderRead, 0) : succeeded(kDataFolderRead, -17);
}

Outcome writeFile(const DataFolderJob& job) {
  std::size_t done = 0;
  // A write may take only part of the data, so the loop goes on with the rest. After an error the
  // bytes already written stay in the file, but the completion carries just the error.
  while (done < job.data.size()) {
    ssize_t put = ::write(job.fd, job.data.data() + done, job.data.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return failed(kDataFolderWritten, errno == ENOSPC ? -18 : errno == EBADF ? -10 : -1);
    done += static_cast<std::size_t>(put);
  }
  return succeeded(kDataFolderWritten, static_cast<std::int32_t>(done));
}

Outcome flushFile(const DataFolderJob& job) {
  // The completion's value is the file position, not a number of bytes flushed.
  off_t position = ::lseek(job.fd, 0, SEEK_CUR);
  if (::fsync(job.fd) != 0 || position < 0) return failed(kDataFolderFlushed, errno == EBADF ? -10 : -1);
  return succeeded(kDataFolderFlushed, static_cast<std::int32_t>(position));
}

Outcome closeFile(const DataFolderJob& job) {
  std::int32_t result = 0;
  {
    std::lock_guard<std::mutex> hold(state().lock);
    auto found = state().descriptors.find(job.fd);
    // A second Close for a descriptor that still waits for its last job is answered like an
    // unknown one, with -10.
    if (found == state().descriptors.end() || found->second.closing) return failed(kDataFolderClosed, -10);
    if (found->second.busy > 0) {
      // The Close job does not wait: it reports success now, and release closes the descriptor
      // later.
      found->second.closing = true;  // the last job using it closes it
    } else {
      state().descriptors.erase(found);
      result = ::close(job.fd);
    }
    state().openPath.clear();
  }
  return result == 0 ? succeeded(kDataFolderClosed) : failed(kDataFolderClosed, -1);
}

// Wraps an operation in acquire and release. A descriptor that was not opened here, or is being
// closed, completes with the operation's failure code and -10.
Outcome onDescriptor(const DataFolderJob& job, std::int32_t code, Outcome (*operation)(const DataFolderJob&)) {
  if (!acquire(job.fd)) return failed(code, -10);
  Outcome outcome = operation(job);
  release(job.fd);
  return outcome;
}

Outcome runJob(const DataFolderJob& job) {
  std::int32_t error = 0;
  switch (job.kind) {
    case JobKind::CreateFolder:
      return createEntry(job, true, &error) == 0 ? succeeded(kDataFolderCreatedFolder)
                                                 : failed(kDataFolderCreatedFolder, error);
    case JobKind::CreateFile:
      return createEntry(job, false, &error) == 0 ? succeeded(kDataFolderCreatedFile)
                                                  : failed(kDataFolderCreatedFile, error);
    case JobKind::Rename: return renameEntry(job);
    case JobKind::Delete: return deleteEntry(job);
    case JobKind::Read: return onDescriptor(job, kDataFolderRead, readFile);
    case JobKind::Write: return onDescriptor(job, kDataFolderWritten, writeFile);
    case JobKind::Flush: return onDescriptor(job, kDataFolderFlushed, flushFile);
    case JobKind::Close: return closeFile(job);
  }
  return {0, -1};
}

// Posts the completion, again every second while the queue refuses it, unless the run
// that queued the job has ended.
void deliver(std::int32_t target, Outcome outcome, std::uint64_t generation) {
  State& s = state();
  std::unique_lock<std::mutex> hold(s.lock);
  // A new generation ends the loop, and the completion is dropped: the run that was waiting for it
  // is over.
  while (s.generation == generation) {
    // Chosen afresh on each round, so a notifier set in the meantime gets the next attempt.
    DataFolderJobNotifier notifier = s.notifier ? s.notifier : notifyJoiner;
    // The notifier runs without the lock, so it may call functions that take it, and other jobs
    // are not held up by a slow queue.
    hold.unlock();
    if (notifier(target, outcome.code, outcome.value) == 0) {
      hold.lock();
      break;
    }
    hold.lock();
    // Sleeps for up to a second, but DataFolderCloseAll changes the generation and wakes it at
    // once.
    s.changed.wait_for(hold, std::chrono::milliseconds(1000), [&] { return s.generation != generation; });
  }
  // Reached with the lock held, whether the completion was delivered or dropped. Without this step
  // DataFolderCloseAll would wait forever.
  --s.running;
  s.changed.notify_all();
}

void jobThread(DataFolderJob* job) {
  Outcome outcome = runJob(*job);
  // Target and generation are copied out so that the job, with any data it carries, is freed
  // before deliver, which can go on for a long time.
  std::int32_t target = job->target;
  std::uint64_t generation = job->generation;
  delete job;
  deliver(target, outcome, generation);
}

void linkIntoStop() { quor::omOpsChain_add(&gStopRecord); }

// Returns 0 once a thread has been started; the job's own result arrives later through the
// notifier. After -1 there is no completion.
std::int32_t submit(DataFolderJob* job) {
  linkIntoStop();
  {
    std::lock_guard<std::mutex> hold(state().lock);
    // The job is counted before its thread exists, so DataFolderCloseAll cannot find running at
    // zero while a job is about to start.
    job->generation = state().generation;
    ++state().running;
  }
  try {
    // Nobody joins the thread; the running count stands in for that.
    std::thread(jobThread, job).detach();
  } catch (const std::system_error&) {
    // No thread took the job over, so it is freed and its count taken back here, waking a
    // DataFolderCloseAll that may be waiting for zero.
    delete job;
    std::lock_guard<std::mutex> hold(state().lock);
    --state().running;
    state().changed.notify_all();
    return -1;
  }
  return 0;
}

// The checks of a folder that receives a new entry, or of an entry renamed or deleted:
// never in an application folder, never a root or a top-level folder, and visible.
bool passesChecks(const std::string& handset, std::int32_t minimumDepth) {
  // Creating passes the parent with a minimum of 2, so "/ms/a/" with depth 3 is accepted and
  // "/ms/" is not. Renaming and deleting pass the entry with 3, which refuses "/ms/a/" but accepts
  // "/ms/a/b".
  return !DataFolderIsAppPath(handset) && DataFolderPathDepth(handset) > minimumDepth &&
         DataFolderCheckVisible(handset) == -12;
}

std::int32_t submitNamed(JobKind kind, const std::uint16_t* path, std::int32_t pathCount, const std::uint16_t* name,
                         std::int32_t nameCount, std::int32_t target, std::int32_t minimumDepth) {
  std::string handset, text;
  // These checks run on the caller's thread and are answered at once with -1. Whatever goes wrong
  // later, in the job, arrives as a completion.
  if (DataFolderHandsetPath(path, pathCount, &handset) != 0 || !passesChecks(handset, minimumDepth)) return -1;
  // Delete passes a null name and skips this; for the other kinds an empty name fails here.
  if (name && DataFolderHandsetPath(name, nameCount, &text) != 0) return -1;
  auto* job = new DataFolderJob{};
  job->kind = kind;
  job->path = handset;
  job->name = text;
  job->target = target;
  return submit(job);
}

// fd is not checked here: an unknown one still starts a job, and its completion brings -10.
std::int32_t submitOnDescriptor(JobKind kind, std::int32_t fd, std::int32_t target) {
  auto* job = new DataFolderJob{};
  job->kind = kind;
  job->fd = fd;
  job->target = target;
  return submit(job);
}

// Fills units with the UTF-16 form but returns the length in Shift_JIS bytes, which
// RkNxclStorageReadFolder compares with its capacity.
std::int32_t sjisBytesOfUtf8(const std::string& text, std::vector<std::uint16_t>* units) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  int count = quor::utf8ToUtf16Length(bytes, static_cast<int>(text.size()));
  if (count < 0) return -1;
  units->assign(static_cast<std::size_t>(count), 0);
  int written = 0, bad = 0;
  quor::utf8ToUtf16(bytes, static_cast<int>(text.size()), units->data(), count, &written, &bad, 0);
  units->resize(static_cast<std::size_t>(written));
  return quor::utf16ToSjisLength(units->data(), written);
}

}  // namespace

std::int32_t RkNxclStorageCreateFolder(const std::uint16_t* parent, std::int32_t parentCount, const std::uint16_t* name,
                                       std::int32_t nameCount, std::int32_t target) {
  if (!name) return -1;
  return submitNamed(JobKind::CreateFolder, parent, parentCount, name, nameCount, target, 2);
}

std::int32_t RkNxclStorageCreateFile(const std::uint16_t* parent, std::int32_t parentCount, const std::uint16_t* name,
                                     std::int32_t nameCount, std::int32_t target) {
  if (!name) return -1;
  return submitNamed(JobKind::CreateFile, parent, parentCount, name, nameCount, target, 2);
}

std::int32_t RkNxclStorageRename(const std::uint16_t* path, std::int32_t pathCount, const std::uint16_t* name,
                                 std::int32_t nameCount, std::int32_t target) {
  if (!name) return -1;
  return submitNamed(JobKind::Rename, path, pathCount, name, nameCount, target, 3);
}

std::int32_t RkNxclStorageDelete(const std::uint16_t* path, std::int32_t pathCount, std::int32_t target) {
  return submitNamed(JobKind::Delete, path, pathCount, nullptr, 0, target, 3);
}

std::int32_t RkNxclStorageRead(std::int32_t fd, std::uint8_t* destination, std::int32_t length, std::int32_t target) {
  // Length 0 needs no buffer; readFile uses it to ask whether the position is at the end.
  if (length < 0 || (length > 0 && !destination)) return -1;
  auto* job = new DataFolderJob{};
  job->kind = JobKind::Read;
  job->fd = fd;
  job->destination = destination;
  job->length = length;
  job->target = target;
  return submit(job);
}

std::int32_t RkNxclStorageWrite(std::int32_t fd, const std::uint8_t* data, std::int32_t length, std::int32_t target) {
  if (length < 0 || (length > 0 && !data)) return -1;
  auto* job = new DataFolderJob{};
  job->kind = JobKind::Write;
  job->fd = fd;
  job->data.assign(data, data + length);
  job->length = length;
  job->target = target;
  return submit(job);
}

std::int32_t RkNxclStorageFlush(std::int32_t fd, std::int32_t target) {
  return submitOnDescriptor(JobKind::Flush, fd, target);
}

std::int32_t RkNxclStorageClose(std::int32_t fd, std::int32_t target) {
  return submitOnDescriptor(JobKind::Close, fd, target);
}

std::int32_t RkNxclStorageOpen(const std::uint16_t* path, std::int32_t count, std::int32_t mode,
                               std::int32_t allowProtected) {
  std::string handset, host;
  DataFolderEntryInfo info{};
  if (DataFolderHandsetPath(path, count, &handset) != 0 || DataFolderIsAppPath(handset) ||
      mapToHost(handset, &host) != 0 || RkNxclStorageGetEntryInfo(path, count, &info) != 0)
    return -1;
  // An existing folder written with a final slash passes RkNxclStorageGetEntryInfo, so folders
  // have to be refused here.
  if (info.type == kDataFolderTypeFolder || info.type == kDataFolderTypeApplication) return -1;
  if (info.readOnly && !allowProtected) return -1;
  std::int32_t fd = DataFolderOpenFile(host.c_str(), mode);
  if (fd < 0) return -1;
  linkIntoStop();
  std::lock_guard<std::mutex> hold(state().lock);
  // From here on the jobs and RkNxclStorageSeek accept the number; acquire refuses one that is not
  // in this map.
  state().descriptors[fd] = Descriptor{host, 0, false};
  state().openPath = host;
  return fd;
}

std::int32_t RkNxclStorageSeek(std::int32_t fd, std::int32_t offset, std::int32_t whence) {
  // Runs on the caller's thread but still counts as a use, so a Close job in the meantime leaves
  // the closing to the release below.
  if (!acquire(fd)) return -10;
  std::int32_t result = -1;
  struct stat info;
  off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (position < 0 || ::fstat(fd, &info) != 0) {
    result = -10;
  } else {
    off_t size = info.st_size;
    off_t wanted = whence == 0 ? offset : whence == 1 ? position + offset : whence == 2 ? size + offset : -1;
    // The target must lie inside the file or right at its end. In a file of 100 bytes at position
    // 40, whence 1 with offset 70 wants 110 and gives -1, leaving the position at 40; whence 2
    // with -10 gives 90.
    bool allowed = (whence == 0 || whence == 1 || whence == 2) && wanted >= 0 && wanted <= size;
    if (allowed) result = ::lseek(fd, wanted, SEEK_SET) < 0 ? -10 : static_cast<std::int32_t>(wanted);
  }
  release(fd);
  return result;
}

std::int32_t RkNxclStorageOpenFolder(const std::uint16_t* path, std::int32_t count, std::int32_t* handle) {
  std::string handset, host;
  if (!handle || DataFolderHandsetPath(path, count, &handset) != 0 || DataFolderCheckVisible(handset) != -12 ||
      mapToHost(handset, &host) != 0)
    return -1;
  DIR* folder = ::opendir(host.c_str());
  if (!folder) return -1;
  Listing listing;
  listing.handsetPath = handset;
  while (dirent* entry = ::readdir(folder)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    // stat follows links, so a link to a folder gets the slash too. A name whose stat fails is
    // still listed, without one.
    if (::stat((host + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) name += '/';
    listing.names.push_back(name);
  }
  ::closedir(folder);
  // Byte order, with the added slash taking part: "a.txt" comes before "a/" because '.' is below
  // '/'. Names that begin with a dot stay in the list.
  std::sort(listing.names.begin(), listing.names.end());
  linkIntoStop();
  std::lock_guard<std::mutex> hold(state().lock);
  *handle = state().nextListing++;
  if (state().nextListing <= 0) state().nextListing = 1;
  state().listings[*handle] = std::move(listing);
  return 0;
}

std::int32_t RkNxclStorageReadFolder(std::int32_t handle, std::uint16_t* out, std::int32_t capacityBytes) {
  std::string name;
  {
    std::lock_guard<std::mutex> hold(state().lock);
    auto found = state().listings.find(handle);
    if (found == state().listings.end() || !out) return -1;
    Listing& listing = found->second;
    // An application opened as a folder looks empty: the first read already answers -17, the code
    // for the end of the list.
    if (DataFolderIsAppPath(listing.handsetPath) && DataFolderHasSuffix(listing.handsetPath, ".jav/")) return -17;
    if (listing.next >= listing.names.size()) return -17;
    // The cursor moves before the name is converted, so a name that fails below with -1 is skipped
    // by the next call.
    name = listing.names[listing.next++];
  }
  std::vector<std::uint16_t> units;
  std::int32_t bytes = sjisBytesOfUtf8(name, &units);
  // One place is kept for the terminator: a name of 12 Shift_JIS bytes needs a capacity of at
  // least 13.
  if (bytes < 0 || bytes >= capacityBytes) return -1;
  std::copy(units.begin(), units.end(), out);
  out[units.size()] = 0;
  return 0;
}

std::int32_t RkNxclStorageCloseFolder(std::int32_t handle) {
  std::lock_guard<std::mutex> hold(state().lock);
  return state().listings.erase(handle) == 1 ? 0 : -1;
}

void DataFolderSetJobNotifier(DataFolderJobNotifier notifier) {
  std::lock_guard<std::mutex> hold(state().lock);
  // Null brings back notifyJoiner, as deliver falls back to it.
  state().notifier = notifier;
}

void DataFolderCloseAll() {
  State& s = state();
  std::unique_lock<std::mutex> hold(s.lock);
  // Advancing the generation first makes jobs in deliver give up their completions; otherwise a
  // queue that keeps refusing could hold up the wait below.
  ++s.generation;
  s.changed.notify_all();
  // The wait releases the lock, which the jobs need to finish. File work already begun runs to its
  // end, and afterwards no job writes into a caller's buffer any more.
  s.changed.wait(hold, [&] { return s.running == 0; });
  // With no job left, these are the descriptors nobody closed; one that was marked closing has
  // been closed and erased by release.
  for (auto& [fd, descriptor] : s.descriptors) ::close(fd);
  s.descriptors.clear();
  s.listings.clear();
  s.openPath.clear();
}

std::int32_t DataFolderOpenDescriptorCount() {
  std::lock_guard<std::mutex> hold(state().lock);
  // A descriptor that is marked closing still counts until its last job lets go of it.
  return static_cast<std::int32_t>(state().descriptors.size());
}

std::int32_t DataFolderRunningJobCount() {
  std::lock_guard<std::mutex> hold(state().lock);
  return state().running;
}
