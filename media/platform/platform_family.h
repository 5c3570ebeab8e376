// What every platform player family keeps the same way: its players in creation order,
// found by id, their ids, and the video-controller values of the preview.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

#include "media/platform/preview_drawing.h"
#include "media/registry/media_handler.h"
#include "vm/platform/Psai.h"

namespace quor {

// Content-check ids start here, apart from player ids.
constexpr std::int32_t kCheckIdBase = 0x10000;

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

// A family's players, their ids and the lock that guards the list and every player's
// preview values.
template <class Player>
struct PlayerFamily {
  std::recursive_mutex mutex;
  PlayerList<Player> players;
  TwoStepIds ids;

  Player* find(std::int32_t id) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return players.find(id);
  }
  // A new cleared player at the end of the list: its id, or -1 without memory.
  std::int32_t create() {
    Player* p = newPlayer<Player>();
    if (!p) return -1;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    p->id = ids.take();
    players.append(p);
    ids.afterListing();
    return p->id;
  }
  // Changes player id's preview values under the lock: 0, or -1 for an unknown id.
  template <class Change>
  std::int32_t changePreview(std::int32_t id, Change change) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Player* p = players.find(id);
    if (!p) return -1;
    change(p->preview);
    return 0;
  }
};

// The play time of the camera and barcode players, which have no content to play: the
// milliseconds since the last start, kept at each stop.
struct PlayClock {
  std::uint32_t elapsed = 0, start = 0;

  static std::uint32_t now() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
  void begin() { start = elapsed = now(); }
  void hold() { elapsed = now() - start; }
  // The media time in microseconds, high word first; up to now while playing.
  void mediaTime(bool playing, std::int32_t* high, std::int32_t* low) {
    if (playing) hold();
    *high = 0;
    *low = static_cast<std::int32_t>(elapsed * 1000u);
  }
};

// The handler and video-table functions that a family over live input (camera, barcode
// reader) answers the same way. Family is its PlayerFamily, whose players hold `state`,
// `clock` and `preview`.
template <auto& Family>
struct LiveInputFunctions {
  static std::int32_t create() { return Family.create(); }
  static std::int32_t setData(std::int32_t id, const std::uint8_t* data, std::int32_t, std::int32_t) {
    if (auto* p = Family.find(id)) p->state = data ? kMediaDataSet : kMediaNoData;
    return 0;
  }
  static std::int32_t getState(std::int32_t id) {
    auto* p = Family.find(id);
    return p ? p->state : -1;
  }
  static std::int32_t duration(std::int32_t, std::int32_t* high, std::int32_t* low) {
    *high = *low = -1;
    return 0;
  }
  static std::int32_t setTime(std::int32_t, std::int32_t, std::int32_t) { return -1; }
  static std::int32_t getTime(std::int32_t id, std::int32_t* high, std::int32_t* low) {
    auto* p = Family.find(id);
    if (!p) return -1;
    p->clock.mediaTime(p->state == kMediaStarted, high, low);
    return 0;
  }
  static std::int32_t includedContents(std::int32_t id) { return Family.find(id) ? 2 : 0; }

  // No content format of their own: nothing is probed or checked.
  static std::int32_t probe(const std::uint8_t*, std::int32_t) { return 0; }
  static std::int32_t checkOpen(const std::uint8_t*, std::int32_t) { return kCheckIdBase; }
  static std::int32_t check(std::int32_t, std::int32_t*) { return 0; }
  static std::int32_t checkClose(std::int32_t) { return 0; }

  static std::int32_t setBounds(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height, std::int32_t zoomX, std::int32_t zoomY) {
    return Family.changePreview(id, [&](PreviewValues& v) { v.setBounds(x, y, width, height, zoomX, zoomY); });
  }
  static std::int32_t setOffset(std::int32_t id, std::int32_t x, std::int32_t y) {
    return Family.changePreview(id, [&](PreviewValues& v) { v.setOffset(x, y); });
  }
  static std::int32_t startUpdate(std::int32_t id) {
    return Family.changePreview(id, [](PreviewValues& v) { v.update = true; });
  }
  static std::int32_t stopUpdate(std::int32_t id) {
    return Family.changePreview(id, [](PreviewValues& v) { v.update = false; });
  }
  static std::int32_t inputNothing() { return 0; }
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

}  // namespace quor
