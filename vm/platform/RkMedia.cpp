#include <atomic>

#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/media_text_services.h"

namespace {

std::atomic<const RkMediaTextServices*> mediaText{nullptr};

constexpr std::int32_t kSupportedTypes[kRkMediaTypeCount] = {456, 356, 556, 0x10000064, 0x1000006E};
constexpr RkMediaHandler kHandlers[kRkMediaTypeCount] = {{456}, {356}, {556}, {0x10000064}, {0x1000006E}};

struct ProfileGroup {
  std::int32_t mask;
  std::int32_t types[7];
};

// Unused type slots hold 0, which is no media type.
constexpr ProfileGroup kProfileGroups[] = {
    {1, {1, 0x10000064, 0x1000006E}},
    {31, {128, 131}},
    {27, {129, 130, 144, 145, 146, 152, 456}},
    {30, {356, 556}},
};

}  // namespace

void RkSetMediaTextServices(const RkMediaTextServices* services) { mediaText = services; }

const std::int32_t* RkMediaGetSupportedTypes(std::int32_t* count) {
  if (count) *count = kRkMediaTypeCount;
  return kSupportedTypes;
}

const RkMediaHandler* RkMediaGetHandler(std::int32_t type) {
  for (const RkMediaHandler& handler : kHandlers)
    if (handler.type == type) return &handler;
  return nullptr;
}

std::int32_t RkMediaGetSupportedProfiles(std::int32_t type) {
  if (type == 0) return 0;
  for (const ProfileGroup& group : kProfileGroups)
    for (std::int32_t member : group.types)
      if (member == type) return group.mask;
  return 0;
}

std::int32_t RkMediaMutexCreate() {
  std::int32_t id = PsaiMutexCreate();
  return id < 0 ? -1 : id;
}

std::int32_t RkMediaMutexDelete(std::int32_t id) { return PsaiMutexDelete(id); }
std::int32_t RkMediaMutexLock(std::int32_t id) { return PsaiMutexGet(id); }
std::int32_t RkMediaMutexUnlock(std::int32_t id) { return PsaiMutexRelease(id); }

std::int32_t RkMediaQueryTextEncodings(std::int32_t* array, std::int32_t size) {
  const RkMediaTextServices* services = mediaText;
  return services ? services->getTextEncodings(array, size) : 0;
}

std::int32_t RkMediaConvertTextToUnicode(std::int32_t flag, const std::uint8_t* sjis, std::int32_t length,
                                         std::uint16_t* buffer, std::int32_t size) {
  const RkMediaTextServices* services = mediaText;
  return services ? services->textToUnicode(flag, sjis, length, buffer, size) : -1;
}
