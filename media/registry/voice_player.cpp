// The voice-script family (handler 0x83): one library stream per loaded player, with the
// pitch as the stream's key shift. The library's events go to the player whose stream
// was opened last. Records are VM-run data; the content is copied into the record.
#include "media/registry/content_user_events.h"
#include "media/registry/media_registry.h"
#include "media/registry/player_records.h"
#include "media/registry/sound_chip_control.h"
#include "media/soundchip/soft_emu.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {
namespace {

using namespace quor::soundchip;

// A larger repeat count given to Start is cut to kMaxRepeat, not refused.
constexpr std::int32_t kMaxRecords = 16, kMaxRepeat = 255;

struct VoicePlayer : PlayerRecordHead {
  std::int32_t handle;  // -1 while nothing is loaded
  // Set when the script ends by itself, since the stream is then at its end. Start seeks to 0 and
  // clears it; Load and Resume clear it too, as they open a stream already at its start.
  bool rewindNeeded;
  // As Start clamped it, so that Restart can hand the library the same count again.
  std::int32_t repeat;
  std::int32_t volume;
  std::int32_t panpot;
  std::int32_t keyShift;  // semitones
};

VM_BSS StreamPlayerFamily<VoicePlayer, kMaxRecords> gVoice;

VoicePlayer* Find(std::int32_t id) { return gVoice.list.Find(id); }

// The settings live in the record, not the stream, so a volume or pitch set before Load is applied
// by SetUpStream at each opening. Null when the list gives no record.
VoicePlayer* NewRecord() {
  VoicePlayer* p = gVoice.list.New(false);
  if (p) {
    // Must not stay 0: SetVolume, SetTime and Resume take any handle of 0 or more for an open
    // stream.
    p->handle = -1;
    p->repeat = 1;
    p->volume = 100;
    p->panpot = 64;
  }
  return p;
}

void Post(const VoicePlayer& p, std::int32_t code) { playerPost(p, kMediaVoiceScript, code); }

std::int32_t Control(VoicePlayer& p, std::uint32_t code, std::int32_t value) { return playerControl(p.handle, code, value); }

// The library's thread.
void EventCallback(std::int32_t, std::int32_t event, std::int32_t value) {
  // The stream argument is ignored: whichever stream the event came from, it is credited to the
  // target.
  VoicePlayer* p = gVoice.target;
  if (!p) return;
  if (event == kEventLoop && p->state == kMediaStarted) {
    Post(*p, kMediaEventPass);
  } else if (event == kEventEnd) {
    // The state is tested and changed under one lock, so an end that finds the player no longer
    // started changes nothing and posts nothing.
    omMediaMutex_lock();
    if (p->state == kMediaStarted) {
      p->state = kMediaPrefetched;
      p->rewindNeeded = true;
      Post(*p, kMediaEventEnd);
    }
    omMediaMutex_unlock();
  } else if (event == kEventUser && (p->state == kMediaStarted || p->state == kMediaPaused) && value >= 0 &&
             value < 16) {
    // The number is added to the base code: user event 3 is posted as kMediaEventUser + 3, and the
    // test above keeps it within 0 to 15.
    Post(*p, kMediaEventUser + value);
  }
}

// Filled by position, so the order must follow the fields of PlayerStreamCalls.
constexpr PlayerStreamCalls kStreamCalls = {SoftEmu88_voiceStop,  SoftEmu86_voiceSeek,  SoftEmu82_voiceLoad, 0,
                                            SoftEmu83_voiceOpen,  SoftEmu89_voiceClose, SoftEmu90_voiceUnload,
                                            kSoundVoiceScript};

void CloseStream(VoicePlayer& p) { gVoice.CloseStream(p, kStreamCalls); }

// A stream with the player's key shift, panpot and volume, at its start; the record
// learns the script's length.
bool SetUpStream(VoicePlayer& p) {
  // The first call that fails ends the chain and makes the set-up fail, so no stream is used with
  // only part of its settings.
  if (Control(p, kCtlKeyShift, p.keyShift) != 0 || Control(p, kCtlPanpot, p.panpot) != 0 ||
      Control(p, kCtlVolume, p.volume) != 0 || SoftEmu85_voiceStandby(p.handle) != 0 ||
      SoftEmu86_voiceSeek(p.handle, 0, 0) != 0)
    return false;
  // Stays -1 if the library writes no length; that alone does not fail the opening.
  std::int32_t length = -1;
  SoftEmu44_control(p.handle, kCtlLength, &length);
  p.length = length;
  return true;
}

bool OpenStream(VoicePlayer& p) { return gVoice.OpenStream(p, kStreamCalls, EventCallback, SetUpStream); }

// Operations.

std::int32_t CheckOpen(const std::uint8_t* data, std::int32_t length) { return gVoice.list.CheckOpen(data, length); }
std::int32_t Check(std::int32_t checkId, std::int32_t*) { return gVoice.list.Check(checkId, kKindVoiceScript); }
std::int32_t CheckClose(std::int32_t checkId) { return gVoice.list.CheckClose(checkId); }

std::int32_t Create() {
  VoicePlayer* p = NewRecord();
  return p ? p->id : -1;
}

std::int32_t Destroy(std::int32_t id) {
  gVoice.Destroy(id, kStreamCalls);
  return 0;
}

std::int32_t SetData(std::int32_t id, const std::uint8_t* data, std::int32_t length, std::int32_t) {
  return playerSetData(Find(id), data, length) < 0 ? -1 : 0;
}

// Only a player with data and no loaded stream qualifies, so a second Load without an Unload
// between them is refused.
std::int32_t Load(std::int32_t id) {
  VoicePlayer* p = Find(id);
  if (!p || p->state != kMediaDataSet || !OpenStream(*p)) return -1;
  p->rewindNeeded = false;
  p->state = kMediaPrefetched;
  return 0;
}

std::int32_t Start(std::int32_t id, std::int32_t repeat) {
  VoicePlayer* p = Find(id);
  if (!p || p->state != kMediaPrefetched) return -1;
  // 300 becomes 255, 3 stays 3, and 0 or less becomes -1.
  p->repeat = repeat > kMaxRepeat ? kMaxRepeat : repeat < 1 ? -1 : repeat;
  if (p->rewindNeeded) {
    SoftEmu86_voiceSeek(p->handle, 0, 0);
    p->rewindNeeded = false;
  }
  // The count goes in before the stream starts. If either call fails the state stays prefetched,
  // and Start can be tried again.
  if (Control(*p, kCtlRepeat, p->repeat) != 0 || SoftEmu87_voiceStart(p->handle, 0) != 0) return -1;
  p->state = kMediaStarted;
  return 0;
}

std::int32_t Stop(std::int32_t id) { return gVoice.Stop(id, kStreamCalls); }

// Pausing a prefetched player succeeds and does nothing, which covers a script that ended just
// before the call. Pausing twice gives -1.
std::int32_t Pause(std::int32_t id) {
  VoicePlayer* p = Find(id);
  if (!p) return -1;
  if (p->state == kMediaPrefetched) return 0;
  if (p->state != kMediaStarted || SoftEmu88_voiceStop(p->handle) != 0) return -1;
  p->state = kMediaPaused;
  return 0;
}

// Unlike Start, this never seeks, so the stream is not sent back to its start.
std::int32_t Restart(std::int32_t id) {
  VoicePlayer* p = Find(id);
  if (!p || p->state != kMediaPaused) return -1;
  if (Control(*p, kCtlRepeat, p->repeat) != 0 || SoftEmu87_voiceStart(p->handle, 0) != 0) return -1;
  p->state = kMediaStarted;
  return 0;
}

// A started or paused player is refused. The state falls back to data set, from which Load is
// accepted again.
std::int32_t Unload(std::int32_t id) {
  VoicePlayer* p = Find(id);
  if (!p || p->state != kMediaPrefetched) return -1;
  CloseStream(*p);
  p->state = kMediaDataSet;
  return 0;
}

std::int32_t GetState(std::int32_t id) { return gVoice.list.State(id); }

// Reports no duration for any id, loaded or not.
std::int32_t Duration(std::int32_t id, std::int32_t* high, std::int32_t* low) {
  *high = *low = -1;
  return -1;
}

// The start is the only position accepted. Without an open stream there is nothing to move, and
// the call succeeds.
std::int32_t SetTime(std::int32_t id, std::int32_t high, std::int32_t low) {
  VoicePlayer* p = Find(id);
  if (!p || high != 0 || low != 0) return -1;
  return p->handle >= 0 ? SoftEmu86_voiceSeek(p->handle, 0, 0) : 0;
}

std::int32_t GetTime(std::int32_t id, std::int32_t* high, std::int32_t* low) {
  VoicePlayer* p = Find(id);
  if (!p || p->state == kMediaNoData) {
    *high = *low = -1;
    return -1;
  }
  *high = *low = 0;
  // Only the low half is asked of the library; in other states the position reads 0, even just
  // after the script has ended.
  if (p->state == kMediaStarted || p->state == kMediaPaused) SoftEmu44_control(p->handle, kCtlPosition, low);
  return 0;
}

std::int32_t IncludedContents(std::int32_t id) { return Find(id) ? 1 : -1; }

std::int32_t Suspend(std::int32_t id) { return gVoice.Suspend(id, kStreamCalls); }

std::int32_t Resume(std::int32_t id) {
  VoicePlayer* p = Find(id);
  if (!p) return -1;
  // Relies on the order of the state values: those below kMediaPrefetched have no stream to bring
  // back. An open handle means there is nothing to reopen.
  if (p->state < kMediaPrefetched || p->handle >= 0) return 0;
  if (!OpenStream(*p)) {
    // Without a stream the player can't stay prefetched; from data set, Load may try again.
    p->state = kMediaDataSet;
    return -1;
  }
  p->rewindNeeded = false;
  p->state = kMediaPrefetched;  // a started script comes back stopped, at its start
  return 0;
}

std::int32_t SetVolume(std::int32_t id, std::int32_t volume) {
  VoicePlayer* p = Find(id);
  if (!p || volume < 0 || volume > 127) return -1;
  p->volume = volume;
  if (p->handle >= 0) Control(*p, kCtlVolume, volume);
  return 0;
}

std::int32_t GetVolume(std::int32_t id) {
  VoicePlayer* p = Find(id);
  return p ? p->volume : -1;
}

// Whole semitones only, cut toward zero: 1500 is kept as 1 and -900 as 0, so GetPitch then returns
// 1000 and 0.
std::int32_t SetPitch(std::int32_t id, std::int32_t milliSemitones) {
  VoicePlayer* p = Find(id);
  if (!p || milliSemitones < -12000 || milliSemitones > 12000) return -1;
  p->keyShift = milliSemitones / 1000;
  if (p->handle >= 0 && p->state >= kMediaPrefetched) Control(*p, kCtlKeyShift, p->keyShift);
  return 0;
}

// An unknown id gives 0, the same as an unshifted pitch.
std::int32_t GetPitch(std::int32_t id) {
  VoicePlayer* p = Find(id);
  return p ? p->keyShift * 1000 : 0;
}

// The same bounds as SetPitch checks; change both together.
std::int32_t PitchRange(std::int32_t, std::int32_t* minimum, std::int32_t* maximum) {
  *minimum = -12000;
  *maximum = 12000;
  return 0;
}

constexpr char16_t kType[] = u"application/vnd.dravol.hv-script";
std::int32_t ContentType(const std::uint16_t** out) {
  *out = reinterpret_cast<const std::uint16_t*>(kType);
  // Counts char16_t units without the closing zero.
  return static_cast<std::int32_t>(sizeof kType / sizeof kType[0] - 1);
}

// The length is tested before the bytes, so data shorter than the three-byte mark is never read
// past its end.
std::int32_t Probe(const std::uint8_t* data, std::int32_t length) {
  return data && length >= 3 && data[0] == 'H' && data[1] == 'V' && data[2] == '#' ? 1 : 0;
}

const MediaVolumeFunctions kVolume = {SetVolume, GetVolume};
const MediaPitchFunctions kPitch = {SetPitch, GetPitch, PitchRange};
const MediaControllerTable kControllers = {.pitch = &kPitch};
// Filled by position, so a new operation must go in at its field's place. It lasts for the whole
// run, since voiceScriptHandler gives out its address.
const MediaHandler kHandler = {kMediaVoiceScript, ContentType, Probe, CheckOpen, Check, CheckClose, playerNoPictureSize, Create,
                               Destroy, SetData, Load, Start, Stop, Pause, Restart, Unload, GetState, Duration,
                               SetTime, GetTime, IncludedContents, Suspend, Resume, voiceScriptUserEvents(), &kVolume,
                               nullptr, nullptr, &kControllers};

}  // namespace

const MediaHandler* voiceScriptHandler() { return &kHandler; }

}  // namespace quor
