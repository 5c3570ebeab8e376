// What every platform player family keeps the same way: its players in creation order,
// found by id, their ids, and the video-controller values of the preview.
#pragma once

#include <cstdint>
#include <mutex>

#include "media/platform/preview_drawing.h"
#include "vm/platform/Psai.h"

namespace quor {

// Players are cleared platform blocks with a `link` and an `id` member.
template <class Player>
class PlayerList {
 public:
  Player* find(std::int32_t id) const {
    for (Player* p = head_; p; p = p->link)
      if (p->id == id) return p;
    return nullptr;
  }
  void append(Player* player) {
    Player** at = &head_;
    while (*at) at = &(*at)->link;
    *at = player;
  }
  void unlink(Player* player) {
    for (Player** at = &head_; *at; at = &(*at)->link)
      if (*at == player) {
        *at = player->link;
        return;
      }
  }
  bool empty() const { return head_ == nullptr; }
  Player* head() const { return head_; }

 private:
  Player* head_ = nullptr;
};

// Ids of the camera, barcode and MNG families: the counter plus one, and after listing
// one step more, 0xFFFF going to 1.
struct TwoStepIds {
  std::int32_t counter = 0;
  std::int32_t take() { return ++counter; }
  void afterListing() { counter = counter == 0xFFFF ? 1 : counter + 1; }
};

// A cleared platform block, none without memory.
template <class Player>
Player* newPlayer() {
  void* block = PsaiMemoryAlloc(sizeof(Player));
  return block ? new (block) Player() : nullptr;
}
template <class Player>
void deletePlayer(Player* player) {
  if (!player) return;
  player->~Player();
  PsaiMemoryFree(player);
}

// The preview values that the video controller sets.
struct PreviewValues {
  PreviewGeometry geometry{0, 0, 0, 0, 0, 0, 256, 256};
  bool update = false;
  bool repaint = false;

  void setBounds(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t zoomX,
                 std::int32_t zoomY) {
    geometry.x = x;
    geometry.y = y;
    geometry.width = width;
    geometry.height = height;
    geometry.stepX = previewStep(zoomX);
    geometry.stepY = previewStep(zoomY);
  }
  void setOffset(std::int32_t x, std::int32_t y) {
    geometry.offsetX = x;
    geometry.offsetY = y;
  }
};

// The video table in slot order: scaling mode, set bounds, set offset, repaint,
// start update, stop update.
struct MediaVideoFunctions {
  std::int32_t (*scalingMode)(std::int32_t player);
  std::int32_t (*setBounds)(std::int32_t player, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height, std::int32_t zoomX, std::int32_t zoomY);
  std::int32_t (*setOffset)(std::int32_t player, std::int32_t x, std::int32_t y);
  std::int32_t (*repaint)(std::int32_t player);
  std::int32_t (*startUpdate)(std::int32_t player);
  std::int32_t (*stopUpdate)(std::int32_t player);
};

struct MediaFrameFunctions {
  std::int32_t (*currentFrame)(std::int32_t player);
  std::int32_t (*frameToTime)(std::int32_t player, std::int32_t frame, std::int32_t* high, std::int32_t* low);
  std::int32_t (*timeToFrame)(std::int32_t player, std::int32_t high, std::int32_t low, std::int32_t* frame);
};

struct MediaParamPair;
struct MediaSnapshotFunctions {
  std::int32_t (*encoderCount)();
  std::int32_t (*encoderType)(std::int32_t index, const std::uint16_t** text);
  std::int32_t (*prepare)(std::int32_t player);
  std::int32_t (*unprepare)(std::int32_t player);
  std::int32_t (*setEncodeParams)(std::int32_t player, const MediaParamPair* pairs, std::int32_t count,
                                  const std::uint16_t** text);
  std::int32_t (*capture)(std::int32_t player);
  std::int32_t (*encode)(std::int32_t player);
  const std::uint8_t* (*getImage)(std::int32_t player, std::int32_t* size);
  std::int32_t (*releaseImage)(std::int32_t player);
};

struct MediaInputDeviceFunctions {
  std::int32_t (*mimeType)(const std::uint16_t** text);
  std::int32_t (*setParams)(const MediaParamPair* pairs, std::int32_t count);
  std::int32_t (*open)();
  std::int32_t (*close)();
};

struct MediaBarcodeFunctions {
  std::int32_t (*prepare)(std::int32_t player);
  std::int32_t (*unprepare)(std::int32_t player);
  std::int32_t (*setDecodeParams)(std::int32_t player, const MediaParamPair* pairs, std::int32_t count);
  std::int32_t (*paramsSupported)(std::int32_t player, const MediaParamPair* pairs, std::int32_t count);
  std::int32_t (*capture)(std::int32_t player);
  std::int32_t (*getData)(std::int32_t player, const std::uint8_t** address, std::int32_t* size);
  std::int32_t (*getCodeType)(std::int32_t player, const std::uint16_t** chars, std::int32_t* count);
  std::int32_t (*releaseData)(std::int32_t player);
};

// The record table; the natives call it, no platform handler fills it.
struct MediaRecordFunctions {
  std::int32_t (*encoderCount)();
  std::int32_t (*encoderType)(std::int32_t index, const std::uint16_t** text);
  std::int32_t (*setEncodeParams)(std::int32_t player, const MediaParamPair* pairs, std::int32_t count,
                                  const std::uint16_t** text);
  std::int32_t (*usePlatformBuffer)(std::int32_t player);
  std::int32_t (*bufferUnitSize)(std::int32_t player);
  std::int32_t (*addBuffer)(std::int32_t player, std::uint8_t* bytes, std::int32_t length);
  std::int32_t (*setBufferLimit)(std::int32_t player, std::int32_t limit);
  std::int32_t (*initRecordBuffer)(std::int32_t player);
  std::int32_t (*bufferCount)(std::int32_t player);
  const std::uint8_t* (*getBuffer)(std::int32_t player, std::int32_t index, std::int32_t* size);
  std::int32_t (*startRecord)(std::int32_t player);
  std::int32_t (*stopRecord)(std::int32_t player);
  std::int32_t (*unused)(std::int32_t player);
  std::int32_t (*recordedSize)(std::int32_t player);
  std::int32_t (*completeRecord)(std::int32_t player);
  std::int32_t (*removeBuffer)(std::int32_t player);
};

constexpr std::int32_t kCheckIdBase = 0x10000;

}  // namespace quor
