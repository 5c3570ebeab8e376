#include "media/registry/player_records.h"

#include <cstdlib>
#include <cstring>

#include "media/registry/media_handler.h"
#include "media/registry/media_registry.h"
#include "media/registry/sound_chip_control.h"
#include "media/soundchip/soft_emu.h"

namespace quor {

using namespace quor::soundchip;

bool playerCopyData(PlayerRecordHead& p, const std::uint8_t* data, std::int32_t length) {
  auto* copy = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(length)));
  if (!copy) return false;
  std::memcpy(copy, data, static_cast<std::size_t>(length));
  std::free(p.data);
  p.data = copy;
  p.dataLength = length;
  return true;
}

void playerFreeData(PlayerRecordHead& p) {
  std::free(p.data);
  p.data = nullptr;
  p.dataLength = 0;
}

std::int32_t playerCheckContent(PlayerRecordHead* p, std::int32_t kind) {
  if (!p || soundChipAcquire(kSoundCheck) < 0) return -1;
  SoftEmuCheckInfo info{};
  std::int32_t check = SoftEmu35_checkOpen(p->data, p->dataLength, kind, &info);
  bool found = check >= 0 && info.kindFound == static_cast<std::uint32_t>(kind);
  if (found) p->length = static_cast<std::int32_t>(info.lengthMs);
  if (check >= 0) SoftEmu36_checkClose(check);
  soundChipRelease(kSoundCheck);
  return found ? 0 : -1;
}

std::int32_t playerSetData(PlayerRecordHead* p, const std::uint8_t* data, std::int32_t length) {
  if (!p) return -1;
  if (!data) {
    playerFreeData(*p);
    p->state = kMediaNoData;
    return 0;
  }
  if ((p->state != kMediaNoData && p->state != kMediaDataSet) || length <= 0 || !playerCopyData(*p, data, length))
    return -1;
  p->state = kMediaDataSet;
  return 1;
}

void playerPost(const PlayerRecordHead& p, std::int32_t mediaType, std::int32_t code) {
  std::int32_t event[5] = {p.id, mediaType, code, 0, 0};
  DmmNotifyMediaEvent(event);
}

std::int32_t playerControl(std::int32_t handle, std::uint32_t code, std::int32_t value) {
  return SoftEmu44_control(handle, code, &value);
}

std::int32_t playerNoPictureSize(std::int32_t, std::int32_t* width, std::int32_t* height) {
  *width = *height = 0;
  return 0;
}

}  // namespace quor
