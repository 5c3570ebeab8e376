// The record list that the phrase, SMAF audio and voice-script families share: records
// found by player id or by check id (the record's id + 0x10000), ids counting from 1 and
// wrapping from 0x7FFFFFFF, the content copied into the record; and the steps of their
// content checks, of setting their data and, for the families that play one library
// stream a player, of stopping and suspending it. The lists are VM-run data (zero-filled).
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/registry/media_handler.h"
#include "media/registry/media_registry.h"
#include "media/registry/sound_chip_control.h"
#include "media/soundchip/soft_emu.h"

namespace quor {

constexpr std::int32_t kPlayerCheckIdBase = 0x10000;

// The fields every record of these families starts with.
struct PlayerRecordHead {
  bool used;
  bool isCheck;
  std::int32_t id;
  std::uint8_t* data;
  std::int32_t dataLength;
  std::int32_t length;  // ms, -1 while unknown
  std::int32_t state;
};

bool playerCopyData(PlayerRecordHead& p, const std::uint8_t* data, std::int32_t length);
void playerFreeData(PlayerRecordHead& p);
// The library's check of the record's content as `kind` (under the check resource): 0
// with the record's length set when it finds that kind, -1 when it does not.
std::int32_t playerCheckContent(PlayerRecordHead* p, std::int32_t kind);
// Operation 9's shared steps: NULL data empties the record (state 0) and gives 0; other
// data is taken in states 0 and 1 only and gives 1 (state 1); -1 when refused.
std::int32_t playerSetData(PlayerRecordHead* p, const std::uint8_t* data, std::int32_t length);
// Operation 6 of content without pictures.
std::int32_t playerNoPictureSize(std::int32_t check, std::int32_t* width, std::int32_t* height);

// Posts the player's media event {id, media type, code, 0, 0}.
void playerPost(const PlayerRecordHead& p, std::int32_t mediaType, std::int32_t code);
// A library control of the stream with an int value.
std::int32_t playerControl(std::int32_t handle, std::uint32_t code, std::int32_t value);

// The library's calls of a family with one stream a player, and the part of the sound
// device that a stream holds.
struct PlayerStreamCalls {
  std::int32_t (*stop)(std::int32_t handle);
  std::int32_t (*rewind)(std::int32_t handle, std::int32_t zero, std::int32_t ms);
  std::int32_t (*load)(const void* data, std::int32_t size, std::int32_t mode);
  std::int32_t loadMode;
  std::int32_t (*open)(std::int32_t handle, std::int32_t zero, soundchip::SoftEmuEventCallback callback);
  std::int32_t (*close)(std::int32_t handle);
  std::int32_t (*unload)(std::int32_t handle);
  std::int32_t resource;
};

template <typename Record, std::size_t kCount>
struct PlayerRecords {
  Record records[kCount];
  std::int32_t lastId;

  Record* Find(std::int32_t id, bool isCheck = false) {
    if (isCheck) id -= kPlayerCheckIdBase;
    for (Record& p : records)
      if (p.used && p.id == id && p.isCheck == isCheck) return &p;
    return nullptr;
  }
  std::int32_t State(std::int32_t id) {
    Record* p = Find(id);
    return p ? p->state : -1;
  }
  // A player or a check id (checks are above 0x10000).
  Record* FindAny(std::int32_t id) { return id > kPlayerCheckIdBase ? Find(id, true) : Find(id); }

  // A cleared record with its head set, NULL when every record is in use.
  Record* New(bool isCheck) {
    for (Record& p : records)
      if (!p.used) {
        p = {};
        p.used = true;
        p.isCheck = isCheck;
        p.id = lastId = lastId >= 0x7FFFFFFF ? 1 : lastId + 1;
        p.length = -1;
        return &p;
      }
    return nullptr;
  }

  // Operations 3 to 5: a check record holding a copy of the content, the library's check
  // of it, and its end.
  std::int32_t CheckOpen(const std::uint8_t* data, std::int32_t length) {
    if (!data || length <= 0) return -1;
    Record* p = New(true);
    if (!p) return -1;
    if (!playerCopyData(*p, data, length)) return p->used = false, -1;
    return p->id + kPlayerCheckIdBase;
  }
  std::int32_t Check(std::int32_t checkId, std::int32_t kind) { return playerCheckContent(Find(checkId, true), kind); }
  std::int32_t CheckClose(std::int32_t checkId) {
    Record* p = Find(checkId, true);
    if (!p) return -1;
    playerFreeData(*p);
    p->used = false;
    return 0;
  }
};

// A family whose loaded players hold one library stream each (`handle`, -1 while none):
// the steps of opening and closing a stream, and those of operations 8, 12 and 21 that
// the families share.
template <typename Record, std::size_t kCount>
struct StreamPlayerFamily {
  PlayerRecords<Record, kCount> list;
  Record* target;  // receives the library's events: the player whose stream opened last

  // Closes and unloads the player's stream and gives its part of the sound device back.
  void CloseStream(Record& p, const PlayerStreamCalls& calls) {
    if (target == &p) target = nullptr;
    if (p.handle >= 0) {
      calls.close(p.handle);
      calls.unload(p.handle);
      soundChipRelease(calls.resource);
    }
    p.handle = -1;
  }
  // Loads the content into a stream and opens it with the family's event callback; then
  // `setUp` gives it the player's settings. False, with everything given back, when a
  // step fails.
  bool OpenStream(Record& p, const PlayerStreamCalls& calls, soundchip::SoftEmuEventCallback callback,
                  bool (*setUp)(Record&)) {
    if (soundChipAcquire(calls.resource) < 0) return false;
    p.handle = calls.load(p.data, p.dataLength, calls.loadMode);
    bool ok = p.handle >= 0 && calls.open(p.handle, 0, callback) == 0;
    if (ok) {
      target = &p;
      ok = setUp(p);
    }
    if (ok) return true;
    if (p.handle >= 0) {
      CloseStream(p, calls);
    } else {
      soundChipRelease(calls.resource);
    }
    return false;
  }
  // Operation 8, under the media mutex: a playing stream stops and rewinds, the stream
  // closes and the record is freed.
  void Destroy(std::int32_t id, const PlayerStreamCalls& calls) {
    omMediaMutex_lock();
    if (Record* p = list.Find(id)) {
      if (p->state == kMediaStarted || p->state == kMediaPaused) {
        calls.stop(p->handle);
        calls.rewind(p->handle, 0, 0);
      }
      CloseStream(*p, calls);
      playerFreeData(*p);
      p->used = false;
    }
    omMediaMutex_unlock();
  }
  // Operation 12, under the media mutex: a started or paused player's stream stops and
  // goes back to its start (state 2).
  std::int32_t Stop(std::int32_t id, const PlayerStreamCalls& calls) {
    omMediaMutex_lock();
    Record* p = list.Find(id);
    std::int32_t result = -1;
    if (p && p->state == kMediaPrefetched) {
      result = 0;
    } else if (p && (p->state == kMediaStarted || p->state == kMediaPaused)) {
      if (p->state == kMediaStarted) calls.stop(p->handle);
      calls.rewind(p->handle, 0, 0);
      p->state = kMediaPrefetched;
      result = 0;
    }
    omMediaMutex_unlock();
    return result;
  }
  // Operation 21, under the media mutex: a loaded player's stream stops and is closed;
  // the state is kept.
  std::int32_t Suspend(std::int32_t id, const PlayerStreamCalls& calls) {
    omMediaMutex_lock();
    Record* p = list.Find(id);
    if (p && (p->state == kMediaStarted || p->state == kMediaPaused)) calls.stop(p->handle);
    if (p && p->state >= kMediaPrefetched) CloseStream(*p, calls);
    omMediaMutex_unlock();
    return p ? 0 : -1;
  }
};

}  // namespace quor
