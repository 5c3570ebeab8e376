// The porting functions of the media data and the built-in resources, one to one over
// the registry and the resource lists (declared in vm/platform/RkPorting.h).
#include "device/mediadata/media_data_registry.h"
#include "device/mediadata/resource_lists.h"
#include "vm/platform/RkPorting.h"

std::int32_t RkMediaResourceOpen(const std::uint16_t* path, std::int32_t length) {
  return MediaResourceLoadFile(path, length);
}
std::int32_t RkMediaDataGet(std::int32_t id, const std::uint8_t** data, std::int32_t* size) {
  return MediaResourceFind(id, data, size);
}
std::int32_t RkMediaResourceRelease(std::int32_t id) { return MediaResourceRelease(id); }
void RkMediaResourceReleaseAll() { MediaResourceReleaseAll(); }
std::int32_t RkResourceGetCount(std::int32_t kind) { return ResourceOperatorGetCount(kind); }
std::int32_t RkResourceGetId(std::int32_t kind, std::int32_t index) { return ResourceOperatorGetId(kind, index); }
std::int32_t RkResourceGetIndex(std::int32_t id) { return ResourceOperatorGetIndex(id); }
std::int32_t RkResourceGetTitle(std::int32_t id, std::uint16_t* text, std::int32_t size) {
  return ResourceOperatorGetTitle(id, text, size);
}
std::int32_t RkResourceGetPath(std::int32_t id, std::uint16_t* text, std::int32_t size) {
  return ResourceOperatorGetPath(id, text, size);
}
