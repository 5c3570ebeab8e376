// Stand-ins for the device emulation's media resources and resource lists and for the
// media library's text conversion (see device_media_services.h). The resource registry
// is real (files of the application folder, read through PSAI); there are no data-folder
// resources; text conversion handles the single-byte part of Shift_JIS.
#include <mutex>

#include "vm/platform/Psai.h"
#include "vm/platform/device_media_services.h"

namespace {

constexpr int kMaxResources = 32;

struct Resource {
  std::uint8_t* bytes = nullptr;  // PsaiMemoryAlloc: below 2 GB, so natives may keep it in VM words
  std::int32_t size = 0;
};

std::mutex registryMutex;
Resource resources[kMaxResources];  // id = index + 1

Resource* resourceOf(std::int32_t id) {
  if (id < 1 || id > kMaxResources || !resources[id - 1].bytes) return nullptr;
  return &resources[id - 1];
}

// The stand-in takes ASCII paths only (PSAI names are Shift_JIS bytes).
bool asciiPath(const std::uint16_t* path, std::int32_t length, char* out, std::int32_t room) {
  if (!path || length <= 0 || length >= room) return false;
  for (std::int32_t i = 0; i < length; ++i) {
    if (path[i] == 0 || path[i] >= 0x80) return false;
    out[i] = static_cast<char>(path[i]);
  }
  out[length] = 0;
  return true;
}

std::uint8_t* readWhole(const char* name, std::int32_t length, std::int32_t* size) {
  std::int32_t fd = PsaiFileOpen(name, length, PSAI_FILE_READ);
  if (fd < 0) return nullptr;
  std::int32_t bytes = PsaiFileGetSize(fd);
  std::uint8_t* data = bytes > 0 ? static_cast<std::uint8_t*>(PsaiMemoryAlloc(static_cast<std::size_t>(bytes))) : nullptr;
  if (data && PsaiFileRead(fd, data, bytes) != bytes) {
    PsaiMemoryFree(data);
    data = nullptr;
  }
  PsaiFileClose(fd);
  *size = bytes;
  return data;
}

}  // namespace

std::int32_t MediaResourceLoadFile(const std::uint16_t* path, std::int32_t length) {
  char name[512];
  if (!asciiPath(path, length, name, sizeof name)) return -1;
  std::int32_t size = 0;
  std::uint8_t* data = readWhole(name, length, &size);
  if (!data) return -1;
  std::lock_guard<std::mutex> lock(registryMutex);
  for (int i = 0; i < kMaxResources; ++i) {
    if (!resources[i].bytes) {
      resources[i] = {data, size};
      return i + 1;
    }
  }
  PsaiMemoryFree(data);
  return -1;
}

std::int32_t MediaResourceFind(std::int32_t id, const std::uint8_t** data, std::int32_t* size) {
  std::lock_guard<std::mutex> lock(registryMutex);
  Resource* r = resourceOf(id);
  if (!r) return -1;
  if (data) *data = r->bytes;
  if (size) *size = r->size;
  return 0;
}

std::int32_t MediaResourceRelease(std::int32_t id) {
  std::lock_guard<std::mutex> lock(registryMutex);
  Resource* r = resourceOf(id);
  if (!r) return -1;
  PsaiMemoryFree(r->bytes);
  *r = Resource{};
  return 0;
}

void MediaResourceReleaseAll() {
  std::lock_guard<std::mutex> lock(registryMutex);
  for (Resource& r : resources) {
    if (r.bytes) PsaiMemoryFree(r.bytes);
    r = Resource{};
  }
}

std::int32_t ResourceOperatorGetCount(std::int32_t) { return 0; }
std::int32_t ResourceOperatorGetId(std::int32_t, std::int32_t) { return -1; }
std::int32_t ResourceOperatorGetIndex(std::int32_t) { return -1; }
std::int32_t ResourceOperatorGetTitle(std::int32_t, std::uint16_t*, std::int32_t) { return -1; }
std::int32_t ResourceOperatorGetPath(std::int32_t, std::uint16_t*, std::int32_t) { return -1; }

std::int32_t RkMediaGetTextEncodings(std::int32_t* array, std::int32_t size) {
  if (array && size > 1) array[0] = 0;
  return 1;
}

std::int32_t RkMediaTextToUnicode(std::int32_t flag, const std::uint8_t* sjis, std::int32_t length,
                                  std::uint16_t* buffer, std::int32_t size) {
  if (flag != 0 || !sjis || !buffer || length < 0 || length > size) return -1;
  for (std::int32_t i = 0; i < length; ++i) {
    std::uint8_t b = sjis[i];
    if (b < 0x80) {
      buffer[i] = b;
    } else if (b >= 0xA1 && b <= 0xDF) {
      buffer[i] = static_cast<std::uint16_t>(0xFF61 + (b - 0xA1));  // half-width katakana
    } else {
      return -1;  // double-byte text needs the media library's own converter
    }
  }
  return length;
}
