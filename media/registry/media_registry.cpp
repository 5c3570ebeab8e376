#include "media/registry/media_registry.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "media/platform/platform_handlers.h"
#include "media/registry/audio3d.h"
#include "media/registry/sound_chip_control.h"
#include "vm/native/event_queues.h"
#include "vm/native/vm_device_services.h"
#include "vm/native/vm_sound_device.h"
#include "vm/platform/Psai.h"
#include "vm/rom/vm_data_sections.h"
#include "vmhost/vm_modules.h"

namespace quor {
namespace {

constexpr std::int32_t kMaxHandlers = 13;
constexpr std::int32_t kEventInts = 5;

struct MediaPlayerEntry {
  MediaPlayerEntry* previous;
  MediaPlayerEntry* next;
  std::int32_t mediaType;
  std::int32_t player;
  const MediaHandler* handler;
};

// VM-run data: each VM run starts with no list, no players, no queue.
struct RegistryState {
  const MediaHandler* handlers[kMaxHandlers];
  std::int32_t handlerCount;
  bool built;
  bool callbacksRegistered;
  bool suspended;
  bool mutexExists;
  MediaPlayerEntry* head;
  std::int32_t queueId;
};
VM_BSS RegistryState gRegistry;

struct CompletionSlot {
  MediaCompletion function;
  std::int32_t values[3];
};
VM_BSS CompletionSlot gCompletions[2];  // slot 0: the device given back, slot 1: taken
constexpr std::int32_t kEventReleased = 5, kEventAcquired = 6;

std::mutex gMediaMutex;
std::atomic<std::thread::id> gMediaMutexOwner;

void OnSuspended() { mediaSuspendAllPlayers(); }
void OnResumed() { mediaResumeAllPlayers(); }
void OnStopped() {
  mediaReleaseAllPlayers();
  omMediaMutex_destroy();
}
const omVmCallbackOps kMediaVmCallbacks = {nullptr, OnSuspended, OnResumed, OnStopped};

bool Is(const std::uint8_t* data, std::int32_t at, const char* tag) { return std::memcmp(data + at, tag, 4) == 0; }

std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

std::int32_t mediaProbeSmaf(const std::uint8_t* data, std::int32_t length) {
  return data && length >= 12 && Is(data, 0, "MMMD") && Is(data, 8, "CNTI") ? 1 : 0;
}

std::int32_t mediaProbeSmafPhrase(const std::uint8_t* data, std::int32_t length) {
  if (!data || length < 16 || !mediaProbeSmaf(data, length)) return 0;
  std::int64_t at = 16 + static_cast<std::int64_t>(Be32(data + 12));
  while (at + 8 <= length) {
    if (Is(data, static_cast<std::int32_t>(at), "MMMG")) return length - at >= 10 ? 1 : 0;
    at += 8 + static_cast<std::int64_t>(Be32(data + at + 4));
  }
  return 0;
}

std::int32_t mediaProbeMidi(const std::uint8_t* data, std::int32_t length) {
  return data && length >= 4 && Is(data, 0, "MThd") ? 1 : 0;
}

std::int32_t mediaProbeWav(const std::uint8_t* data, std::int32_t length) {
  return data && length >= 12 && Is(data, 0, "RIFF") && Is(data, 8, "WAVE") ? 1 : 0;
}

std::int32_t mediaProbeToneSequence(const std::uint8_t* data, std::int32_t length) {
  return data && length >= 4 && data[0] == 254 && data[1] == 1 ? 1 : 0;
}

std::int32_t mediaInitHandlers() {
  if (gRegistry.built) return 0;
  SoundChipEmuStart();
  omMediaMutex_create();
  if (sequenceFamilyInit() != 0) return 0;
  env3dReset();
  gRegistry.handlerCount = 0;
  gRegistry.handlers[gRegistry.handlerCount++] = smafAudioHandler();
  gRegistry.handlers[gRegistry.handlerCount++] = phraseHandler();
  for (std::int32_t id : {kMediaSmaf, kMediaMidi, kMediaSpMidi, kMediaWav, kMediaToneSequence})
    gRegistry.handlers[gRegistry.handlerCount++] = sequenceHandler(id);
  gRegistry.handlers[gRegistry.handlerCount++] = voiceScriptHandler();
  std::int32_t platformCount = 0;
  const MediaHandler* const* platform = platformHandlers(&platformCount);
  for (std::int32_t i = 0; i < platformCount && gRegistry.handlerCount < kMaxHandlers; ++i)
    gRegistry.handlers[gRegistry.handlerCount++] = platform[i];
  gRegistry.built = true;
  return mediaRegisterVmCallbacks();
}

std::int32_t mediaRegisterVmCallbacks() {
  if (gRegistry.callbacksRegistered) return 0;
  if (!omVmCallback_registerFunction(&kMediaVmCallbacks)) return -1;
  gRegistry.callbacksRegistered = true;
  return 0;
}

const MediaHandler* mediaFindHandler(std::int32_t id) {
  for (std::int32_t i = 0; i < gRegistry.handlerCount; ++i)
    if (gRegistry.handlers[i]->id == id) return gRegistry.handlers[i];
  return nullptr;
}

std::int32_t mediaDetectType(const std::uint8_t* data, std::int32_t length) {
  for (std::int32_t i = 0; i < gRegistry.handlerCount; ++i)
    if (gRegistry.handlers[i]->probe(data, length) == 1) return gRegistry.handlers[i]->id;
  return -1;
}

std::int32_t mediaDetectMimeType(const std::uint8_t* data, std::int32_t length, const std::uint16_t** text) {
  for (std::int32_t i = 0; i < gRegistry.handlerCount; ++i)
    if (gRegistry.handlers[i]->probe(data, length) == 1) return gRegistry.handlers[i]->contentType(text);
  *text = nullptr;
  return 0;
}

const MediaHandler* const* mediaGetHandlers(std::int32_t* count) {
  *count = gRegistry.handlerCount;
  return gRegistry.handlers;
}

std::int32_t mediaRegisterPlayer(std::int32_t mediaType, std::int32_t player, const MediaHandler* handler) {
  if (!handler) return -1;
  auto* entry = static_cast<MediaPlayerEntry*>(PsaiMemoryAlloc(sizeof(MediaPlayerEntry)));
  if (!entry) return -1;
  *entry = {nullptr, gRegistry.head, mediaType, player, handler};
  if (gRegistry.head) gRegistry.head->previous = entry;
  gRegistry.head = entry;
  return 0;
}

namespace {

void Unlink(MediaPlayerEntry* e) {
  if (e->previous) e->previous->next = e->next;
  else gRegistry.head = e->next;
  if (e->next) e->next->previous = e->previous;
}

}  // namespace

std::int32_t mediaUnregisterPlayer(std::int32_t mediaType, std::int32_t player) {
  for (MediaPlayerEntry* e = gRegistry.head; e; e = e->next)
    if (e->mediaType == mediaType && e->player == player) {
      Unlink(e);
      e->handler->destroy(player);
      PsaiMemoryFree(e);
      return 0;
    }
  return -1;
}

std::int32_t mediaReleaseAllPlayers() {
  singleToneStopAll();
  while (MediaPlayerEntry* e = gRegistry.head) {
    Unlink(e);
    e->handler->destroy(e->player);
    PsaiMemoryFree(e);
  }
  return 0;
}

std::int32_t mediaSuspendAllPlayers() {
  singleToneStopAll();
  if (gRegistry.suspended) return 0;
  gRegistry.suspended = true;
  for (MediaPlayerEntry* e = gRegistry.head; e; e = e->next) e->handler->suspend(e->player);
  return 0;
}

std::int32_t mediaResumeAllPlayers() {
  if (!gRegistry.suspended) return 0;
  gRegistry.suspended = false;
  for (MediaPlayerEntry* e = gRegistry.head; e; e = e->next) e->handler->resume(e->player);
  return 0;
}

std::int32_t mediaRegisteredPlayerCount() {
  std::int32_t n = 0;
  for (MediaPlayerEntry* e = gRegistry.head; e; e = e->next) ++n;
  return n;
}

std::int32_t mediaInitEventQueue(std::int32_t events) {
  omEventQueue* queue = omEventQueue_create((events * 6) % 65536, kEventInts, false);
  omEventHandle handle = omEventThread_registerQueue(queue, kEventClassSecond);
  gRegistry.queueId = omEventQueue_register(queue);
  return handle;
}

std::int32_t DmmNotifyMediaEvent(const std::int32_t* event) {
  if (gRegistry.queueId <= 0) return 0;
  return omEventQueue_post(gRegistry.queueId, event, kEventInts) == 1 ? 0 : -1;
}

std::int32_t mediaSetCompletionCallback(MediaCompletion function, std::int32_t first, std::int32_t second,
                                        std::int32_t third, std::int32_t slot) {
  gCompletions[slot == 1 ? 1 : 0] = {function, {first, second, third}};
  return 0;
}

std::int32_t mediaRunCompletionCallback(std::int32_t slot) {
  CompletionSlot& c = gCompletions[slot == 1 ? 1 : 0];
  MediaCompletion function = c.function;
  c.function = nullptr;
  if (function) function(c.values[0], c.values[1], c.values[2]);
  return 0;
}

std::int32_t mediaPostResourceEvent(std::int32_t code, std::int32_t kind) {
  if (gRegistry.queueId > 0) {
    const std::int32_t event[kEventInts] = {0, code, kind == 1 ? kEventReleased : kEventAcquired, 0, 0};
    std::int32_t posted = DmmNotifyMediaEvent(event);
    if (posted != 0) mediaRunCompletionCallback(kind);
    return posted;
  }
  if (kind == 1 && (code == -1 || code == -3)) singleToneStopAll();
  mediaRunCompletionCallback(kind);
  return 0;
}

namespace {

class MediaSoundDevice : public VmSoundDevice {
 public:
  void setCompletion(std::int32_t slot, Completion completion, std::int32_t code, std::int32_t value,
                     std::int32_t parameter) override {
    mediaSetCompletionCallback(completion, code, value, parameter, slot);
  }
  void postResourceEvent(std::int32_t code, std::int32_t kind) override { mediaPostResourceEvent(code, kind); }
};

}  // namespace

void mediaInstallSoundDevice() {
  static MediaSoundDevice device;
  setVmSoundDevice(&device);
}

std::int32_t mediaPlaySingleTone(std::int32_t note, std::int32_t durationMs, std::int32_t volume) {
  if (mediaRegisterVmCallbacks() != 0) return -1;
  SoundChipEmuStart();
  return singleToneStart(note, durationMs, volume);
}

void omMediaMutex_create() { gRegistry.mutexExists = true; }
void omMediaMutex_destroy() { gRegistry.mutexExists = false; }

void omMediaMutex_lock() {
  if (!gRegistry.mutexExists || gMediaMutexOwner.load() == std::this_thread::get_id()) return;
  gMediaMutex.lock();
  gMediaMutexOwner = std::this_thread::get_id();
}

void omMediaMutex_unlock() {
  if (gMediaMutexOwner.load() != std::this_thread::get_id()) return;
  gMediaMutexOwner = std::thread::id();
  gMediaMutex.unlock();
}

}  // namespace quor
