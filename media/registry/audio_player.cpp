// The SMAF audio family (handler 0x82): one library stream per loaded player, played in
// the library's phrase mode. Pausing stops and rewinds, so a restart plays from the
// beginning. The library's events go to the player whose stream was opened last.
// Records are VM-run data; the content is copied into the record.
//
// Content detection never offers this handler: a player is created for its type.
#include "media/registry/content_user_events.h"
#include "media/registry/media_registry.h"
#include "media/registry/player_records.h"
#include "media/registry/sound_chip_control.h"
#include "media/soundchip/soft_emu.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {
namespace {

using namespace quor::soundchip;

constexpr std::int32_t kMaxRecords = 16, kMaxPasses = 255;

struct AudioPlayer : PlayerRecordHead {
  std::int32_t handle;  // -1 while nothing is loaded
  std::int32_t passes;
  std::int32_t volume;
  std::int32_t panpot;
};

VM_BSS StreamPlayerFamily<AudioPlayer, kMaxRecords> gAudio;

AudioPlayer* Find(std::int32_t id) { return gAudio.list.Find(id); }

AudioPlayer* NewRecord() {
  AudioPlayer* p = gAudio.list.New(false);
  if (p) {
    p->handle = -1;
    p->passes = 1;
    p->volume = 100;
    p->panpot = 64;
  }
  return p;
}

void Post(const AudioPlayer& p, std::int32_t code) { playerPost(p, kMediaSmafAudio, code); }

std::int32_t Control(AudioPlayer& p, std::uint32_t code, std::int32_t value) { return playerControl(p.handle, code, value); }

// The library's thread.
void EventCallback(std::int32_t, std::int32_t event, std::int32_t) {
  AudioPlayer* p = gAudio.target;
  if (!p) return;
  if (event == kEventLoop) {
    if (p->passes > 1) --p->passes;
    if (p->state == kMediaStarted) Post(*p, kMediaEventPass);
  } else if (event == kEventEnd) {
    omMediaMutex_lock();
    if (p->state == kMediaStarted) {
      Post(*p, kMediaEventEnd);
      p->state = kMediaPrefetched;
    }
    omMediaMutex_unlock();
  }
}

// The stream is played in the library's phrase mode: it holds the phrase part of the device.
constexpr PlayerStreamCalls kStreamCalls = {SoftEmu79_audioStop,  SoftEmu77_audioSeek,  SoftEmu73_audioLoad, 1,
                                            SoftEmu74_audioOpen,  SoftEmu80_audioClose, SoftEmu81_audioUnload,
                                            kSoundPhrase};

void CloseStream(AudioPlayer& p) { gAudio.CloseStream(p, kStreamCalls); }

// A stream with the player's volume and panpot, ready at its start.
bool SetUpStream(AudioPlayer& p) {
  return SoftEmu76_audioStandby(p.handle) == 0 && Control(p, kCtlVolume, p.volume) == 0 &&
         Control(p, kCtlPanpot, p.panpot) == 0;
}

bool OpenStream(AudioPlayer& p) { return gAudio.OpenStream(p, kStreamCalls, EventCallback, SetUpStream); }

// Plays from where the stream stands with the player's passes.
bool Play(AudioPlayer& p) { return Control(p, kCtlRepeat, p.passes) == 0 && SoftEmu78_audioStart(p.handle, 0) == 0; }

// Operations.

std::int32_t CheckOpen(const std::uint8_t* data, std::int32_t length) { return gAudio.list.CheckOpen(data, length); }
std::int32_t Check(std::int32_t checkId, std::int32_t*) { return gAudio.list.Check(checkId, kKindAudio); }
std::int32_t CheckClose(std::int32_t checkId) { return gAudio.list.CheckClose(checkId); }

std::int32_t Create() {
  AudioPlayer* p = NewRecord();
  return p ? p->id : -1;
}

std::int32_t Destroy(std::int32_t id) {
  gAudio.Destroy(id, kStreamCalls);
  return 0;
}

std::int32_t SetData(std::int32_t id, const std::uint8_t* data, std::int32_t length, std::int32_t) {
  AudioPlayer* p = Find(id);
  std::int32_t set = playerSetData(p, data, length);
  if (set == 1) p->length = -1;
  return set < 0 ? -1 : 0;
}

std::int32_t Load(std::int32_t id) {
  AudioPlayer* p = Find(id);
  if (!p || p->state != kMediaDataSet || !OpenStream(*p)) return -1;
  p->state = kMediaPrefetched;
  return 0;
}

std::int32_t Start(std::int32_t id, std::int32_t passes) {
  AudioPlayer* p = Find(id);
  if (!p || p->state != kMediaPrefetched) return -1;
  p->passes = passes > kMaxPasses ? kMaxPasses : passes < 1 ? -1 : passes;
  if (SoftEmu77_audioSeek(p->handle, 0, 0) != 0 || !Play(*p)) return -1;
  p->state = kMediaStarted;
  return 0;
}

std::int32_t Stop(std::int32_t id) { return gAudio.Stop(id, kStreamCalls); }

std::int32_t Pause(std::int32_t id) {
  AudioPlayer* p = Find(id);
  if (!p) return -1;
  if (p->state == kMediaPrefetched) return 0;
  if (p->state != kMediaStarted) return -1;
  SoftEmu79_audioStop(p->handle);
  SoftEmu77_audioSeek(p->handle, 0, 0);
  p->state = kMediaPaused;
  return 0;
}

std::int32_t Restart(std::int32_t id) {
  AudioPlayer* p = Find(id);
  if (!p || p->state != kMediaPaused || !Play(*p)) return -1;
  p->state = kMediaStarted;
  return 0;
}

std::int32_t Unload(std::int32_t id) {
  AudioPlayer* p = Find(id);
  if (!p || p->handle < 0) return -1;
  if (gAudio.target == p) gAudio.target = nullptr;
  if (SoftEmu80_audioClose(p->handle) != 0 || SoftEmu81_audioUnload(p->handle) != 0) return -1;
  p->handle = -1;
  soundChipRelease(kSoundPhrase);
  p->state = kMediaDataSet;
  return 0;
}

std::int32_t GetState(std::int32_t id) { return gAudio.list.State(id); }

std::int32_t NoTime(std::int32_t, std::int32_t* high, std::int32_t* low) {
  *high = *low = -1;
  return -1;
}

std::int32_t SetTime(std::int32_t, std::int32_t, std::int32_t) { return -1; }

std::int32_t IncludedContents(std::int32_t) { return 1; }

std::int32_t Suspend(std::int32_t id) { return gAudio.Suspend(id, kStreamCalls); }

std::int32_t Resume(std::int32_t id) {
  AudioPlayer* p = Find(id);
  if (!p) return -1;
  if (p->state < kMediaPrefetched || p->handle >= 0) return 0;
  if (!OpenStream(*p) || (p->state == kMediaStarted && !Play(*p))) {
    CloseStream(*p);
    p->state = kMediaDataSet;
    return -1;
  }
  return 0;
}

std::int32_t SetVolume(std::int32_t id, std::int32_t volume) {
  AudioPlayer* p = Find(id);
  if (!p || volume < 0 || volume > 127) return -1;
  p->volume = volume;
  if (p->handle >= 0 && p->state >= kMediaPrefetched) Control(*p, kCtlVolume, volume);
  return 0;
}

std::int32_t GetVolume(std::int32_t id) {
  AudioPlayer* p = Find(id);
  return p ? p->volume : -1;
}

std::int32_t TrackCount() { return 1; }
std::int32_t NoLink(std::int32_t, std::int32_t) { return -1; }
std::int32_t NoMaster(std::int32_t) { return -1; }

std::int32_t SetPanpot(std::int32_t id, std::int32_t panpot) {
  AudioPlayer* p = Find(id);
  if (!p || panpot < 0 || panpot > 127) return -1;
  p->panpot = panpot;
  if (p->handle >= 0 && p->state >= kMediaPrefetched) Control(*p, kCtlPanpot, panpot);
  return 0;
}

std::int32_t GetPanpot(std::int32_t id) {
  AudioPlayer* p = Find(id);
  return p ? p->panpot : -1;
}

constexpr char16_t kType[] = u"application/x-smaf-audio";
std::int32_t ContentType(const std::uint16_t** out) {
  *out = reinterpret_cast<const std::uint16_t*>(kType);
  return static_cast<std::int32_t>(sizeof kType / sizeof kType[0] - 1);
}

// Never chosen from data: SMAF audio is played by type.
std::int32_t Probe(const std::uint8_t*, std::int32_t) { return 0; }

const MediaVolumeFunctions kVolume = {SetVolume, GetVolume};
const MediaMultiFunctions kMulti = {TrackCount, NoLink, NoMaster, NoMaster, SetPanpot, GetPanpot};
const MediaExtension kExtension = {nullptr, &kMulti, nullptr};
const MediaHandler kHandler = {kMediaSmafAudio, ContentType, Probe, CheckOpen, Check, CheckClose, playerNoPictureSize, Create,
                               Destroy, SetData, Load, Start, Stop, Pause, Restart, Unload, GetState, NoTime,
                               SetTime, NoTime, IncludedContents, Suspend, Resume, noUserEvents(), &kVolume, nullptr,
                               &kExtension, nullptr};

}  // namespace

const MediaHandler* smafAudioHandler() { return &kHandler; }

}  // namespace quor
