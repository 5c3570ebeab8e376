// The media data registry and the built-in resource lists (see media_data_registry.h).
#include "device/handset/media_data_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "device/datafolder/data_folder_entry.h"
#include "device/datafolder/data_folder_map.h"
#include "vm/platform/Psai.h"
#include "vm/platform/device_media_services.h"

namespace quor {

namespace {

// Loads whole files into memory and hands them out by id, and separately presents the files of two
// built-in folders as numbered resources. A load runs from the UTF-16 path through openMediaFile
// and readWhole into the registry, whose mutex guards the entry list and the id counter; the file
// work is done before that lock is taken. The resource list functions keep no state and read the
// folder afresh, so a resource id is just a position in the current sorted listing and can shift
// when files come or go. DevInstallMediaDataRegistry passes the whole set on as one function
// table.
constexpr std::int32_t kLastId = 0x7FFFFFFE;
// Splits the resource ids: 0x10000 and up are images, so 0x10002 is image 2, and lower ones are
// melodies.
constexpr std::int32_t kImageIds = 0x10000;
// A file of exactly this size still loads, one byte more is refused. The limit also keeps the size
// within the 32-bit cast in readWhole.
constexpr std::int64_t kMaxBytes = 16 * 1024 * 1024;

// Owns its data block: the block is freed when the entry leaves the list, by MediaDataRelease or
// MediaDataReleaseAll.
struct MediaDataEntry {
  std::int32_t id;
  std::uint8_t* data;  // PsaiMemoryAlloc: below 2 GB, so natives may keep it in VM words
  std::int32_t size;
};

struct Registry {
  std::mutex lock;
  std::list<MediaDataEntry> entries;  // in load order
  std::int32_t lastId = 0;
};

// The object is created on first use and never destroyed, so a call made while the program's other
// statics are being torn down still finds a live mutex and list.
Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

// A built-in resource's path below the working directory: "res/" first, '\' read as '/',
// no empty, "." or ".." component.
bool resourcePath(const std::string& text, std::string* path) {
  std::string p = text;
  std::replace(p.begin(), p.end(), '\\', '/');
  // Searching backwards from position 0 tests the prefix alone. As this test comes first, back()
  // is never called on an empty string.
  if (p.rfind("res/", 0) != 0 || p.back() == '/') return false;
  // Walks the components: "res/image/a.gif" gives "res", "image" and "a.gif", whose end is 15, so
  // at becomes 16 and passes the size. An empty component, as in "res//a", stops the walk with
  // false.
  for (std::size_t at = 0; at <= p.size();) {
    std::size_t end = std::min(p.find('/', at), p.size());
    std::string part = p.substr(at, end - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = end + 1;
  }
  *path = p;
  return true;
}

// Opens what the path names for reading: a data-folder file or a built-in resource.
int openMediaFile(const std::uint16_t* units, std::int32_t length) {
  std::string text;
  if (DataFolderHandsetPath(units, length, &text) != 0) return -1;
  if (text.rfind("/ms/", 0) == 0 || text.rfind("/mc/", 0) == 0) {
    char host[kDataFolderHostPathBytes];
    return DataFolderMapPath(text.c_str(), host) == 0 ? DataFolderOpenFile(host, 1) : -1;
  }
  std::string path;
  // O_NOFOLLOW refuses a symbolic link as the last component only; links among the folders before
  // it are still followed.
  return resourcePath(text, &path) ? ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
}

// On success the caller owns the returned block and must free it with PsaiMemoryFree. size is
// written only then, and fd stays open for the caller to close.
std::uint8_t* readWhole(int fd, std::int32_t* size) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 || info.st_size > kMaxBytes)
    return nullptr;
  auto bytes = static_cast<std::int32_t>(info.st_size);
  auto* data = static_cast<std::uint8_t*>(PsaiMemoryAlloc(static_cast<std::size_t>(bytes)));
  if (!data) return nullptr;
  // read may deliver fewer bytes than asked for, so it is repeated until the size taken from fstat
  // is reached.
  for (std::int32_t done = 0; done < bytes;) {
    ssize_t got = ::read(fd, data + done, static_cast<std::size_t>(bytes - done));
    if (got < 0 && errno == EINTR) continue;
    // A result of 0 means the file became shorter since fstat; the load fails rather than hand out
    // a partly filled block.
    if (got <= 0) {
      PsaiMemoryFree(data);
      return nullptr;
    }
    done += static_cast<std::int32_t>(got);
  }
  *size = bytes;
  return data;
}

// The names of the plain files of a built-in folder, in byte order.
std::vector<std::string> listFolder(std::int32_t kind) {
  std::vector<std::string> names;
  const char* folder = kind == 0 ? "res/melody/" : "res/image/";
  DIR* listing = ::opendir(folder);
  if (!listing) return names;
  while (dirent* entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    struct stat info;
    // stat follows links, so a link to a file is listed, while an entry whose target cannot be
    // reached is skipped.
    if (name == "." || name == ".." || ::stat((folder + name).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    names.push_back(name);
  }
  ::closedir(listing);
  // readdir gives no fixed order; sorting keeps the indexes, and so the ids, the same as long as
  // the folder's contents are.
  std::sort(names.begin(), names.end());
  return names;
}

// The list and position of a resource id; false for an unknown one.
bool locate(std::int32_t id, std::int32_t* kind, std::string* name) {
  *kind = id >= kImageIds ? 1 : 0;
  // Id 0x10002 gives kind 1 and index 2. A negative id gives kind 0 and is refused below before
  // the index is used.
  std::int32_t index = id - (*kind == 1 ? kImageIds : 0);
  std::vector<std::string> names = listFolder(*kind);
  if (id < 0 || index >= static_cast<std::int32_t>(names.size())) return false;
  *name = names[static_cast<std::size_t>(index)];
  return true;
}

// Returns the full length even when nothing was copied, so a null out or a small size serves to
// ask for the space needed: 12 bytes with size 8 copy nothing and return 12. No terminator is
// added.
std::int32_t copyUnits(const std::string& text, std::uint16_t* out, std::int32_t size) {
  auto length = static_cast<std::int32_t>(text.size());
  if (out && length <= size)
    for (std::int32_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
  return length;
}

const DeviceMediaServices kServices = {
    MediaDataLoadFile, MediaDataFind,      MediaDataRelease,  MediaDataReleaseAll, ResourceListCount,
    ResourceListId,    ResourceListIndex, ResourceListTitle, ResourceListPath,
};

}  // namespace

std::int32_t MediaDataLoadFile(const std::uint16_t* path, std::int32_t length) {
  if (!path || length <= 0) return -1;
  int fd = openMediaFile(path, length);
  if (fd < 0) return -1;
  std::int32_t size = 0;
  std::uint8_t* data = readWhole(fd, &size);
  ::close(fd);
  if (!data) return -1;
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  // Ids run from 1 to kLastId and then start again at 1, so neither 0 nor the failure value -1 is
  // ever given out.
  r.lastId = r.lastId >= kLastId ? 1 : r.lastId + 1;
  r.entries.push_back({r.lastId, data, size});
  return r.lastId;
}

// Hands out the registry's own block, not a copy. The lock ends with the call, so the pointer
// holds only until the id is released.
std::int32_t MediaDataFind(std::int32_t id, const std::uint8_t** data, std::int32_t* size) {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  for (const MediaDataEntry& entry : r.entries) {
    if (entry.id != id) continue;
    if (data) *data = entry.data;
    if (size) *size = entry.size;
    return 0;
  }
  return -1;
}

std::int32_t MediaDataRelease(std::int32_t id) {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  for (auto entry = r.entries.begin(); entry != r.entries.end(); ++entry) {
    if (entry->id != id) continue;
    PsaiMemoryFree(entry->data);
    r.entries.erase(entry);
    return 0;
  }
  return -1;
}

void MediaDataReleaseAll() {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  for (const MediaDataEntry& entry : r.entries) PsaiMemoryFree(entry.data);
  // lastId is left alone, so the next load continues the numbering instead of reusing the ids just
  // released.
  r.entries.clear();
}

std::int32_t ResourceListCount(std::int32_t kind) {
  // Needed because listFolder takes every kind other than 0 for images.
  if (kind != 0 && kind != 1) return 0;
  return static_cast<std::int32_t>(listFolder(kind).size());
}

std::int32_t ResourceListId(std::int32_t kind, std::int32_t index) {
  if ((kind != 0 && kind != 1) || index < 0 || index >= ResourceListCount(kind)) return -1;
  return (kind == 1 ? kImageIds : 0) + index;
}

std::int32_t ResourceListIndex(std::int32_t id) {
  std::int32_t kind = 0;
  std::string name;
  return locate(id, &kind, &name) ? id - (kind == 1 ? kImageIds : 0) : -1;
}

std::int32_t ResourceListTitle(std::int32_t id, std::uint16_t* text, std::int32_t size) {
  std::int32_t kind = 0;
  std::string name;
  if (!locate(id, &kind, &name)) return -1;
  return copyUnits(name, name.empty() ? nullptr : text, size);
}

std::int32_t ResourceListPath(std::int32_t id, std::uint16_t* text, std::int32_t size) {
  std::int32_t kind = 0;
  std::string name;
  if (!locate(id, &kind, &name)) return -1;
  // The backslash form is one MediaDataLoadFile accepts, as resourcePath turns it round. For
  // "a.gif" the image path has 10 + 5 = 15 units.
  return copyUnits((kind == 1 ? "res\\image\\" : "res\\melody\\") + name, text, size);
}

void DevInstallMediaDataRegistry() { SetDeviceMediaServices(&kServices); }

}  // namespace quor
