#include "device/mediadata/media_data_registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "settings/data_folder_map.h"
#include "interp/charset/string_conversion.h"
#include "interp/charset/work_buffer.h"
#include "settings/file_functions.h"
#include "vm/platform/host_file_open.h"

namespace {

// Entries and their bytes come from the work-buffer allocator, so the data's address fits
// a VM word.
struct MediaDataEntry {
  MediaDataEntry* next;
  std::int32_t id;
  std::uint8_t* data;
  std::int32_t size;
};

constexpr std::int32_t kLastId = 0x7FFFFFFE;

std::mutex& registryLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
MediaDataEntry* gFirst = nullptr;
std::int32_t gNextId = 1;

bool utf8Of(const std::uint16_t* path, std::int32_t length, std::string* out) {
  int bytes = quor::utf16ToUtf8Length(path, length);
  if (bytes <= 0) return false;
  out->assign(static_cast<std::size_t>(bytes), '\0');
  int written = 0;
  if (quor::utf16ToUtf8(path, length, reinterpret_cast<std::uint8_t*>(out->data()), bytes, &written) != length)
    return false;
  return out->find('\0') == std::string::npos;
}

// A built-in resource path, "res" then a folder and a name, with '\\' or '/' between: the
// host path beside the program. No component may be empty, "." or "..".
bool resourceHostPath(const std::string& path, std::string* host) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.rfind("res/", 0) != 0) return false;
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    std::string part = p.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  *host = GetProgramFilePath(p);
  return true;
}

// Where the handset's content lies on the host: a data-folder file or a resource.
bool hostPathOf(const std::string& path, std::string* host) {
  char mapped[kDataFolderHostPathBytes];
  if (DataFolderMapPath(path.c_str(), mapped) == 0) {
    *host = mapped;
    return true;
  }
  return resourceHostPath(path, host);
}

// The whole file in a new work buffer, or null (missing, not a regular file, empty, too
// large for a work buffer, a read error or an early end).
std::uint8_t* readWhole(const std::string& host, std::int32_t* size) {
  int fd = PsaiHostFileOpen(host, O_RDONLY, PsaiFileKind::kDataFolderFile);
  if (fd < 0) return nullptr;
  struct stat st {};
  std::uint8_t* data = nullptr;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= quor::kWorkBufferMaxSize) {
    auto total = static_cast<std::int32_t>(st.st_size);
    data = static_cast<std::uint8_t*>(quor::allocWorkBuffer(total));
    std::int32_t have = 0;
    while (data && have < total) {
      ssize_t n = ::read(fd, data + have, static_cast<std::size_t>(total - have));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        quor::freeWorkBuffer(data);
        data = nullptr;
        break;
      }
      have += static_cast<std::int32_t>(n);
    }
    *size = total;
  }
  ::close(fd);
  return data;
}

std::int32_t takeId() {
  std::int32_t id = gNextId;
  gNextId = id >= kLastId ? 1 : id + 1;
  return id;
}

MediaDataEntry* findLocked(std::int32_t id) {
  for (MediaDataEntry* e = gFirst; e; e = e->next)
    if (e->id == id) return e;
  return nullptr;
}

void freeEntry(MediaDataEntry* entry) {
  quor::freeWorkBuffer(entry->data);
  quor::freeWorkBuffer(entry);
}

}  // namespace

std::int32_t MediaResourceLoadFile(const std::uint16_t* path, std::int32_t length) {
  if (!path || length <= 0) return -1;
  std::string name, host;
  if (!utf8Of(path, length, &name) || !hostPathOf(name, &host)) return -1;
  std::int32_t size = 0;
  std::uint8_t* data = readWhole(host, &size);
  if (!data) return -1;
  auto* entry = static_cast<MediaDataEntry*>(quor::allocWorkBuffer(sizeof(MediaDataEntry)));
  if (!entry) {
    quor::freeWorkBuffer(data);
    return -1;
  }
  std::lock_guard<std::mutex> hold(registryLock());
  *entry = {nullptr, takeId(), data, size};
  MediaDataEntry** last = &gFirst;
  while (*last) last = &(*last)->next;
  *last = entry;
  return entry->id;
}

std::int32_t MediaResourceFind(std::int32_t id, const std::uint8_t** data, std::int32_t* size) {
  std::lock_guard<std::mutex> hold(registryLock());
  MediaDataEntry* entry = findLocked(id);
  if (!entry) return -1;
  if (data) *data = entry->data;
  if (size) *size = entry->size;
  return 0;
}

std::int32_t MediaResourceRelease(std::int32_t id) {
  MediaDataEntry* entry = nullptr;
  {
    std::lock_guard<std::mutex> hold(registryLock());
    for (MediaDataEntry** link = &gFirst; *link; link = &(*link)->next) {
      if ((*link)->id == id) {
        entry = *link;
        *link = entry->next;
        break;
      }
    }
  }
  if (!entry) return -1;
  freeEntry(entry);
  return 0;
}

void MediaResourceReleaseAll() {
  MediaDataEntry* entry;
  {
    std::lock_guard<std::mutex> hold(registryLock());
    entry = gFirst;
    gFirst = nullptr;
  }
  while (entry) {
    MediaDataEntry* next = entry->next;
    freeEntry(entry);
    entry = next;
  }
}

void MediaResourceSetNextIdForTests(std::int32_t id) {
  std::lock_guard<std::mutex> hold(registryLock());
  gNextId = id;
}
