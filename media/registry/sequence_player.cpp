// The sound-chip sequence player family: one record list serving the SMAF, MIDI, SP-MIDI,
// WAV and tone-sequence handlers, all played through the library's sequencer. Records,
// content information and the routing table are VM-run data. The content bytes are
// copied into the record, so a moved or collected Java array never reaches the library.
//
// SMAF content asks for 3D channels and effects in its contents information (items "3D" and
// "FX"): at load the player takes the channels when enough are free and, with effects, holds
// the 3D mode, so that the environment's reverb waits until it is unloaded.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "media/registry/audio3d.h"
#include "media/registry/content_user_events.h"
#include "media/registry/media_registry.h"
#include "media/registry/media_text.h"
#include "media/registry/sequence_player.h"
#include "media/registry/sound_chip_control.h"
#include "media/soundchip/soft_emu.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {
namespace {

using namespace quor::soundchip;

// Records serve players and checks alike: more of them than the library has streams, so
// that content is still checked while every stream is loaded. Eight players play at once
// (the routes).
constexpr std::int32_t kMaxRecords = 80, kMaxContentInfo = 80, kRoutes = 8;
constexpr std::int32_t kCheckIdBase = 0x10000;

struct SequencePlayer {
  bool used;
  bool isCheck;
  std::int32_t kind;
  std::int32_t mediaType;
  std::int32_t handle;  // -1 while nothing is loaded
  std::int32_t id;
  std::int32_t mediaTime;
  std::int32_t position;  // written by the library while the stream is open
  std::int32_t pendingSeek;
  SequencePartSettings parts;
  std::int32_t length;
  std::int32_t repeat;
  std::int32_t passes;
  std::int32_t volume;
  std::int32_t state;
  std::uint8_t* data;
  std::int32_t dataLength;
  std::int32_t contentInfo;
  std::int32_t speed;
  std::int32_t keyShift;
  bool preparing;
  bool completionPending;
  std::int32_t threeDFlags;
  Audio3DBlock block;       // what the stream has not been sent yet
  Audio3DBlock savedBlock;  // the stream's whole block while it is closed
  bool blockSaved;
  void (*destroyHook)(std::int32_t player);
  // What SMAF content asks for in its contents information: 3D channels and effects.
  std::int32_t channels3d;
  bool effect;
  std::int32_t contentChannels;  // taken for the content while its stream is open
  bool holdsEffects;
  // What the check of SMAF content found: the display size of its pictures, the times of
  // its sections and its content-type number as text; the metadata's text encodings.
  std::int32_t width, height;
  bool hasPicture;
  std::int32_t sectionTimes[2 * kSequenceSections];
  char16_t contentType[kSequenceMaxContentType];
  std::int32_t contentTypeLength;
  std::int32_t encodings[kSequenceMaxEncodings];
  std::int32_t encodingCount;  // 0 until loaded
  SequenceDisplay display;
};

struct ContentInfo {
  std::int32_t id;  // 0 when free
  std::int32_t kind;
  std::int32_t channels3d;
  bool effect;
  bool hasPicture;
};

struct Route {
  std::int32_t handle;  // -1 free
  std::int32_t player;  // record index + 1, 0 free
};

struct FamilyState {
  SequencePlayer records[kMaxRecords];
  ContentInfo infos[kMaxContentInfo];
  Route routes[kRoutes];
  std::int32_t lastId;
  std::int32_t lastInfoId;
};
VM_BSS FamilyState gFamily;

std::int32_t LoadKind(std::int32_t mediaType) {
  switch (mediaType) {
    case kMediaSmaf: return kKindSmaf;
    case kMediaMidi:
    case kMediaSpMidi: return kKindMidi;
    case kMediaWav: return kKindWav;
    default: return kKindToneSequence;
  }
}

std::int32_t NextId(std::int32_t& last) { return last = last >= 0x7FFFFFFF ? 1 : last + 1; }

SequencePlayer* NewRecord(std::int32_t mediaType, bool isCheck) {
  for (SequencePlayer& p : gFamily.records)
    if (!p.used) {
      p = {};
      p.used = true;
      p.isCheck = isCheck;
      p.mediaType = mediaType;
      p.kind = LoadKind(mediaType);
      p.handle = -1;
      p.id = NextId(gFamily.lastId);
      p.pendingSeek = p.parts.playEnd = p.length = -1;
      p.parts.voicePartVolume = 127;
      for (std::int32_t& v : p.parts.channelVolumes) v = 127;
      p.repeat = 1;
      p.volume = 100;
      p.speed = 100;
      p.block.word[0] = 0x800;
      p.block.word[k3dWordSourceMode] = 2;
      for (std::int32_t& t : p.sectionTimes) t = -1;
      p.contentTypeLength = -1;
      return &p;
    }
  return nullptr;
}

SequencePlayer* Find(std::int32_t id, bool isCheck = false) {
  if (isCheck) id -= kCheckIdBase;
  for (SequencePlayer& p : gFamily.records)
    if (p.used && p.id == id && p.isCheck == isCheck) return &p;
  return nullptr;
}

// A player or a check id (checks are above 0x10000).
SequencePlayer* FindAny(std::int32_t id) { return id > kCheckIdBase ? Find(id, true) : Find(id); }

void FreeData(SequencePlayer& p) {
  std::free(p.data);
  p.data = nullptr;
  p.dataLength = 0;
}

std::int32_t Post(const SequencePlayer& p, std::int32_t code) {
  std::int32_t event[5] = {p.id, p.mediaType, code, 0, p.position * 1000};
  return DmmNotifyMediaEvent(event);
}

// The routing table serves the players that may get the library's events: those that play
// and those that wait for a deferred preparation. A player that waits prefetched or paused
// needs no entry, so any number of players wait ready while eight play at once; the entry
// of a player that no longer needs it is free for the next. Entries change under the media
// mutex, as the event callback reads them.
bool NeedsRoute(const SequencePlayer& p) { return p.state == kMediaStarted || p.completionPending; }

std::int32_t RouteNumber(const SequencePlayer& p) { return static_cast<std::int32_t>(&p - gFamily.records) + 1; }

// The player's entry (its own when it has one); false when every entry serves another.
bool TakeRoute(const SequencePlayer& p) {
  Route* free = nullptr;
  for (Route& r : gFamily.routes) {
    if (r.player == RouteNumber(p)) {
      r.handle = p.handle;
      return true;
    }
    if (!free && (r.player == 0 || !NeedsRoute(gFamily.records[r.player - 1]))) free = &r;
  }
  if (!free) return false;
  *free = {p.handle, RouteNumber(p)};
  return true;
}

void LeaveRoute(const SequencePlayer& p) {
  for (Route& r : gFamily.routes)
    if (r.player == RouteNumber(p)) r = {-1, 0};
}

// The stream's 3D block is kept across a close, to be sent again on the next load.
void Save3dBlock(SequencePlayer& p) {
  if (p.handle >= 0 && (p.threeDFlags & 2) && SoftEmu44_control(p.handle, kCtl3dGet, &p.savedBlock) == 0)
    p.blockSaved = true;
}

void Send3dBlocks(SequencePlayer& p) {
  if (p.blockSaved) {
    SoftEmu44_control(p.handle, kCtl3dSet, &p.savedBlock);
    p.blockSaved = false;
  }
  SoftEmu44_control(p.handle, kCtl3dSet, &p.block);
  SoftEmu44_control(p.handle, kCtl3dCommit, nullptr);
  p.block.word[0] = 0;
}

// The 3D channels and the effects that the content took at its load.
void ReleaseContentEffects(SequencePlayer& p) {
  if (p.contentChannels > 0) {
    audio3dGiveChannels(p.contentChannels);
    p.threeDFlags &= ~2;
  }
  p.contentChannels = 0;
  if (p.holdsEffects) audio3dReleaseHolder(kHolderSmafEffects);
  p.holdsEffects = false;
}

void Give3dChannels(SequencePlayer& p) {
  ReleaseContentEffects(p);
  if (p.threeDFlags) audio3dGiveChannels(1);
  p.threeDFlags = 0;
}

// The open flags (byte 1) of a stream, taking what its content asks for: SMAF with
// effects holds the 3D mode unless another holds it (then its effects are off), and the
// 3D channels of the content are taken when enough are free.
std::uint32_t TakeContentEffects(SequencePlayer& p) {
  std::uint32_t flags = 0x02;
  if (p.kind == kKindSmaf) {
    flags = 0;
    if (p.effect && audio3dGetHolder() == kHolderNone) {
      p.holdsEffects = audio3dClaimHolder(kHolderSmafEffects) != 0;
    } else if (p.effect) {
      flags = 0x02;
    }
  }
  std::int32_t needed = p.kind == kKindSmaf ? p.channels3d : 0;
  bool flagged = (p.threeDFlags & 3) != 0;
  if (needed == 0 || audio3dFreeChannels() < needed) {
    flags |= flagged ? 0x10 : 0x20;
  } else if (!flagged && audio3dTakeChannels(needed)) {
    p.contentChannels = needed;
    p.threeDFlags |= 2;
  }
  return flags;
}

// The first byte of a contents-information item of checked content, 0 when it has none.
std::int32_t CheckByte(std::int32_t check, const char (&tag)[3]) {
  std::uint8_t value = 0;
  SoftEmuItem request{kItemContentsInfo, {tag[0], tag[1]}, &value, 1};
  return SoftEmu37_checkItem(check, &request) >= 1 ? value : 0;
}

// The 3D channel count and effect flag of SMAF content: items "3D" (bits 0 to 3, one
// channel each) and "FX" (bit 0 or 1) of its contents information.
void ReadContentEffects(std::int32_t check, ContentInfo& info) {
  std::int32_t bits = CheckByte(check, "3D") & 0x0F;
  for (info.channels3d = 0; bits; bits &= bits - 1) ++info.channels3d;
  info.effect = (CheckByte(check, "FX") & 3) != 0;
}

// The metadata's text encodings: asked with room for two, again with room for all when
// there are more.
bool LoadEncodings(SequencePlayer& p) {
  if (p.encodingCount > 0) return true;
  std::int32_t codes[kSequenceMaxEncodings] = {};
  std::int32_t count = RkMediaGetTextEncodings(codes, 2);
  if (count > 2 && count <= kSequenceMaxEncodings) count = std::min(count, RkMediaGetTextEncodings(codes, count));
  if (count < 1 || count > kSequenceMaxEncodings) return false;
  std::copy(codes, codes + count, p.encodings);
  p.encodingCount = count;
  return true;
}

// The start and end of every section the checked content names.
void ReadSectionTimes(std::int32_t check, SequencePlayer& p) {
  for (std::int32_t i = 0; i < kSequenceSections; ++i) {
    const char tag[2] = {'P', kSequenceSectionTags[i]};
    std::int32_t start = -1, end = -1;
    if (SoftEmu38_checkMarker(check, tag, &start, &end) != 0) start = end = -1;
    p.sectionTimes[2 * i] = start;
    p.sectionTimes[2 * i + 1] = end;
  }
}

// The "contentstype" number (item "C1", its first int) as decimal digits, by the first
// text encoding that has it; none when no encoding has.
void ReadContentType(std::int32_t check, SequencePlayer& p) {
  p.contentTypeLength = -1;
  for (std::int32_t e = 0; e < p.encodingCount; ++e) {
    std::uint8_t bytes[4] = {};
    SoftEmuItem item{static_cast<std::uint16_t>(p.encodings[e]), {'C', '1'}, bytes, 4};
    if (SoftEmu37_checkItem(check, &item) < 4) continue;
    std::int32_t value = static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                                   static_cast<std::uint32_t>(bytes[3]) << 24);
    std::string digits = std::to_string(value);
    std::size_t count = std::min<std::size_t>(digits.size(), kSequenceMaxContentType);
    std::copy(digits.begin(), digits.begin() + static_cast<long>(count), p.contentType);
    p.contentTypeLength = static_cast<std::int32_t>(count);
    return;
  }
}

// What the check keeps of SMAF content: the display size, the sections, the encodings
// and the content-type text.
bool ReadSmafCheck(std::int32_t check, const SoftEmuCheckInfo& info, SequencePlayer& p) {
  p.width = info.width;
  p.height = info.height;
  p.hasPicture = p.width > 0 && p.height > 0;
  ReadSectionTimes(check, p);
  if (!LoadEncodings(p)) return false;
  ReadContentType(check, p);
  return true;
}

// Closes and unloads the stream and gives the library back: state 1, no handle.
void CloseStream(SequencePlayer& p) {
  Save3dBlock(p);
  ReleaseContentEffects(p);
  if (p.handle >= 0) {
    SoftEmu50_close(p.handle);
    LeaveRoute(p);
    SoftEmu51_unload(p.handle);
    soundChipRelease(kSoundSequence);
  }
  p.handle = -1;
  p.state = kMediaDataSet;
}

std::int32_t Control(SequencePlayer& p, std::uint32_t code, std::int32_t value) {
  return SoftEmu44_control(p.handle, code, &value);
}

// The voice-part and channel volumes that differ from the full 127.
bool SendPartVolumes(SequencePlayer& p) {
  bool ok = p.parts.voicePartVolume == 127 || Control(p, kCtlVoicePartVolume, p.parts.voicePartVolume) == 0;
  for (std::int32_t channel = 0; channel < 16; ++channel) {
    std::uint8_t bytes[4] = {static_cast<std::uint8_t>(channel),
                             static_cast<std::uint8_t>(p.parts.channelVolumes[channel]), 0, 0};
    if (p.parts.channelVolumes[channel] != 127) ok &= SoftEmu44_control(p.handle, kCtlChannelVolume, bytes) == 0;
  }
  return ok;
}

std::int32_t LibraryPosition(SequencePlayer& p) {
  std::int32_t ms = 0;
  return SoftEmu44_control(p.handle, kCtlPosition, &ms) < 0 ? -1 : ms;
}

// The library's thread: end of passes and of the content.
void EventCallback(std::int32_t handle, std::int32_t event, std::int32_t value) {
  omMediaMutex_lock();
  SequencePlayer* p = nullptr;
  for (const Route& r : gFamily.routes)
    if (r.player && r.handle == handle) p = &gFamily.records[r.player - 1];
  if (p) {
    if (event == kEventPrepared) {
      if (p->preparing && p->completionPending) {
        p->completionPending = false;
        Post(*p, kMediaEventPrepared);
      }
      p->preparing = false;
    } else if (event == kEventLoop && p->state == kMediaStarted) {
      p->mediaTime = p->position;
      ++p->passes;
      Post(*p, kMediaEventPass);
    } else if (event == kEventEnd && p->state == kMediaStarted) {
      p->mediaTime = 0;
      p->passes = 0;
      p->state = kMediaPrefetched;
      Post(*p, kMediaEventEnd);
    } else if (event == kEventUser && value >= 0 && value < 16) {
      Post(*p, kMediaEventUser + value);
    }
  }
  omMediaMutex_unlock();
}

// A deferred preparation, under the media mutex: its event (0x8000) follows, through the
// player's route.
void AwaitPreparation(SequencePlayer& p) {
  p.completionPending = true;
  TakeRoute(p);
}

// Operations.

std::int32_t CheckOpen(std::int32_t mediaType, const std::uint8_t* data, std::int32_t length) {
  if (!data || length <= 0) return 0;
  SequencePlayer* p = NewRecord(mediaType, true);
  if (!p) return 0;
  p->data = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(length)));
  if (!p->data) return p->used = false, 0;
  std::memcpy(p->data, data, static_cast<std::size_t>(length));
  p->dataLength = length;
  return p->id + kCheckIdBase;
}

std::int32_t Check(std::int32_t checkId, std::int32_t* contentInfo) {
  SequencePlayer* p = Find(checkId, true);
  if (!p || soundChipAcquire(kSoundCheck) < 0) return -1;
  std::int32_t kind = p->kind == kKindMidi ? kKindMidiCheck : p->kind;
  SoftEmuCheckInfo info{};
  std::int32_t check = SoftEmu35_checkOpen(p->data, p->dataLength, kind, &info);
  bool found = check >= 0 && info.kindFound == static_cast<std::uint32_t>(kind);
  if (found && p->kind == kKindSmaf) found = ReadSmafCheck(check, info, *p);
  ContentInfo content{};
  if (found && p->kind == kKindSmaf) ReadContentEffects(check, content);
  if (check >= 0) SoftEmu36_checkClose(check);
  ContentInfo* slot = nullptr;
  for (ContentInfo& c : gFamily.infos)
    if (!c.id) {
      slot = &c;
      break;
    }
  if (found && slot) {
    content.id = NextId(gFamily.lastInfoId);
    content.kind = p->kind;
    content.hasPicture = p->hasPicture;
    *slot = content;
    p->length = static_cast<std::int32_t>(info.lengthMs);
    if (contentInfo) *contentInfo = slot->id;
  }
  soundChipRelease(kSoundCheck);
  return found && slot ? 0 : -1;
}

std::int32_t CheckClose(std::int32_t checkId) {
  SequencePlayer* p = Find(checkId, true);
  if (!p) return -1;
  FreeData(*p);
  p->used = false;
  return 0;
}

std::int32_t MediaSize(std::int32_t checkId, std::int32_t* width, std::int32_t* height) {
  SequencePlayer* p = Find(checkId, true);
  if (width) *width = p && p->hasPicture ? p->width : 0;
  if (height) *height = p && p->hasPicture ? p->height : 0;
  return 0;
}

std::int32_t Create(std::int32_t mediaType) {
  SequencePlayer* p = NewRecord(mediaType, false);
  return p ? p->id : -1;
}

std::int32_t Destroy(std::int32_t id) {
  omMediaMutex_lock();
  SequencePlayer* p = Find(id);
  if (p) {
    std::int32_t state = 0;
    if (p->handle >= 0 && SoftEmu44_control(p->handle, kCtlStreamState, &state) == 0) {
      if (state == kStreamLoaded) {
        SoftEmu51_unload(p->handle);
        soundChipRelease(kSoundSequence);
      } else {
        CloseStream(*p);
      }
    }
    Give3dChannels(*p);
    if (p->destroyHook) p->destroyHook(p->id);
    FreeData(*p);
    p->used = false;
  }
  omMediaMutex_unlock();
  return 0;
}

std::int32_t SetData(std::int32_t id, const std::uint8_t* data, std::int32_t length, std::int32_t contentInfo) {
  SequencePlayer* p = Find(id);
  if (!p || contentInfo == 0) return -1;
  if (!data) {
    FreeData(*p);
    p->state = kMediaNoData;
    return 0;
  }
  if (p->state != kMediaNoData && p->state != kMediaDataSet) return -1;
  const ContentInfo* info = nullptr;
  for (const ContentInfo& c : gFamily.infos)
    if (c.id && c.id == contentInfo) info = &c;
  if (!info || length <= 0) return -1;
  auto* copy = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(length)));
  if (!copy) return -1;
  std::memcpy(copy, data, static_cast<std::size_t>(length));
  FreeData(*p);
  p->data = copy;
  p->dataLength = length;
  p->contentInfo = contentInfo;
  p->channels3d = info->channels3d;
  p->effect = info->effect;
  p->hasPicture = info->hasPicture;
  p->pendingSeek = p->parts.playEnd = p->length = -1;
  p->repeat = 1;
  p->passes = 0;
  p->state = kMediaDataSet;
  return 0;
}

std::int32_t Load(std::int32_t id) {
  SequencePlayer* p = Find(id);
  if (!p || p->state != kMediaDataSet || soundChipAcquire(kSoundSequence) < 0) return -1;
  p->handle = SoftEmu42_load(p->data, p->dataLength, p->kind, 1);
  if (p->handle < 0) {
    soundChipRelease(kSoundSequence);
    return -1;
  }
  SoftEmuOpenRecord record;
  SoftEmu52_openDefaults(&record);
  record.callback = EventCallback;
  record.position = &p->position;
  record.flags = TakeContentEffects(*p) << 8;
  if (SoftEmu43_open(p->handle, &record) != 0) {
    ReleaseContentEffects(*p);
    SoftEmu51_unload(p->handle);
    soundChipRelease(kSoundSequence);
    p->handle = -1;
    return -1;
  }
  if (p->threeDFlags & 1) p->threeDFlags |= 2;
  Send3dBlocks(*p);
  bool ok = true;
  if (p->keyShift) ok &= Control(*p, kCtlKeyShift, p->keyShift) == 0;
  if (p->speed != 100 && p->kind != kKindWav) ok &= Control(*p, kCtlSpeed, p->speed) == 0;
  if (p->kind == kKindSmaf) ok &= SendPartVolumes(*p) && sequenceSendDisplayRect(p->handle, p->display) == 0;
  ok &= Control(*p, kCtlVolume, p->volume) == 0;
  std::int32_t length = -1;
  ok &= SoftEmu44_control(p->handle, kCtlLength, &length) == 0;
  p->length = length;
  std::int32_t start = p->pendingSeek < 0 ? 0 : (length >= 0 && p->pendingSeek > length ? length : p->pendingSeek);
  p->pendingSeek = -1;
  if (p->parts.playEnd >= 1 && p->parts.playEnd < length) ok &= Control(*p, kCtlEndPoint, p->parts.playEnd) == 0;
  if (p->hasPicture) ok &= Control(*p, kCtlDisplayMode, p->display.mode) == 0;
  p->preparing = true;
  omMediaMutex_lock();
  ok &= SoftEmu45_standby(p->handle, 0, start) == 0;
  if (ok) {
    p->state = kMediaPrefetched;
    p->mediaTime = start;
  }
  omMediaMutex_unlock();
  std::int32_t ready = ok ? SoftEmu49_wait(p->handle, 0) : -1;
  if (ready == 0) return 0;
  if (ready == 1) {
    omMediaMutex_lock();
    AwaitPreparation(*p);
    omMediaMutex_unlock();
    return 1;
  }
  CloseStream(*p);
  return -1;
}

std::int32_t Start(std::int32_t id, std::int32_t repeat) {
  omMediaMutex_lock();
  SequencePlayer* p = Find(id);
  std::int32_t result = -1;
  if (p && p->state == kMediaPrefetched && TakeRoute(*p)) {  // none free: it waits prefetched
    bool ok = p->mediaTime != 0 || SoftEmu46_seek(p->handle, 0) == 0;
    p->repeat = repeat < 1 ? -1 : repeat;
    ok = ok && Control(*p, kCtlRepeat, p->repeat) == 0 && SoftEmu47_start(p->handle) == 0;
    if (ok) p->state = kMediaStarted, result = 0;
    else CloseStream(*p);
  }
  omMediaMutex_unlock();
  return result;
}

std::int32_t Stop(std::int32_t id) {
  omMediaMutex_lock();
  SequencePlayer* p = Find(id);
  std::int32_t result = -1;
  if (p && p->state == kMediaPrefetched) {
    result = 0;
  } else if (p && (p->state == kMediaStarted || p->state == kMediaPaused)) {
    if (p->state == kMediaStarted) SoftEmu48_stop(p->handle);
    p->preparing = true;
    SoftEmu46_seek(p->handle, 0);
    p->mediaTime = p->passes = 0;
    p->state = kMediaPrefetched;
    std::int32_t ready = SoftEmu49_wait(p->handle, 0);
    if (ready == 1) AwaitPreparation(*p);
    result = ready == 0 ? 0 : ready == 1 ? 1 : -1;
  }
  omMediaMutex_unlock();
  return result;
}

std::int32_t Pause(std::int32_t id) {
  SequencePlayer* p = Find(id);
  if (p && p->state == kMediaStarted) {
    SoftEmu48_stop(p->handle);
    p->mediaTime = p->position;
    p->state = kMediaPaused;
    return 0;
  }
  return p && p->state == kMediaPrefetched ? 0 : -1;
}

std::int32_t Restart(std::int32_t id) {
  omMediaMutex_lock();
  SequencePlayer* p = Find(id);
  std::int32_t result = -1;
  if (p && p->state == kMediaPaused && TakeRoute(*p)) {  // none free: it stays paused
    if (SoftEmu47_start(p->handle) == 0) p->state = kMediaStarted, result = 0;
    else CloseStream(*p);
  }
  omMediaMutex_unlock();
  return result;
}

std::int32_t Unload(std::int32_t id) {
  SequencePlayer* p = Find(id);
  if (!p) return -1;
  CloseStream(*p);
  p->threeDFlags &= ~2;
  p->pendingSeek = -1;
  return 0;
}

std::int32_t GetState(std::int32_t id) {
  SequencePlayer* p = Find(id);
  return p ? p->state : kMediaUnknownPlayer;
}

void SplitMicros(std::int64_t micros, std::int32_t* high, std::int32_t* low) {
  *high = static_cast<std::int32_t>(micros >> 32);
  *low = static_cast<std::int32_t>(micros & 0xFFFFFFFF);
}

std::int32_t Duration(std::int32_t id, std::int32_t* high, std::int32_t* low) {
  SequencePlayer* p = FindAny(id);
  if (!p || p->length < 0) {
    *high = *low = -1;
    return -1;
  }
  SplitMicros(static_cast<std::int64_t>(p->length) * 1000, high, low);
  return 0;
}

std::int32_t SetTime(std::int32_t id, std::int32_t high, std::int32_t low) {
  omMediaMutex_lock();
  SequencePlayer* p = Find(id);
  std::int32_t result = -1;
  if (p) {
    auto lowBits = static_cast<std::uint32_t>(low);
    std::int32_t ms = high != 0 || lowBits > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>((lowBits + 500) / 1000);
    if (!(p->parts.playEnd >= 0 && p->parts.playEnd < ms)) {
      if (p->length >= 0 && ms > p->length) ms = p->length;
      p->pendingSeek = ms;
      p->passes = 0;
      result = 0;
      if (p->state < kMediaPrefetched) {
        p->mediaTime = ms;
      } else {
        bool started = p->state == kMediaStarted;
        bool ok = (!started || SoftEmu48_stop(p->handle) == 0) && SoftEmu46_seek(p->handle, ms) == 0 &&
                  SoftEmu49_wait(p->handle, 5000) == 0;
        std::int32_t at = ok ? LibraryPosition(*p) : -1;
        ok = ok && at >= 0 && (!started || SoftEmu47_start(p->handle) == 0);
        p->pendingSeek = -1;
        if (ok) p->mediaTime = at;
        else CloseStream(*p), result = -1;
      }
    }
  }
  omMediaMutex_unlock();
  return result;
}

std::int32_t GetTime(std::int32_t id, std::int32_t* high, std::int32_t* low) {
  SequencePlayer* p = Find(id);
  if (!p || p->state == kMediaNoData) {
    *high = *low = -1;
    return -1;
  }
  std::int32_t ms = p->mediaTime < 0 ? 0 : p->mediaTime;
  if (p->state == kMediaStarted || p->state == kMediaPaused || (p->state == kMediaPrefetched && p->mediaTime != 0)) {
    std::int32_t at = LibraryPosition(*p);
    if (at >= 0) ms = at;
  }
  if (p->length > 0)
    while (ms > p->length) ms -= p->length;
  SplitMicros(static_cast<std::int64_t>(ms) * 1000, high, low);
  return 0;
}

std::int32_t IncludedContents(std::int32_t id) {
  SequencePlayer* p = Find(id);
  return !p ? 0 : p->hasPicture ? 3 : 1;
}

std::int32_t Suspend(std::int32_t id) {
  omMediaMutex_lock();
  SequencePlayer* p = Find(id);
  std::int32_t result = p ? 0 : -1;
  if (p && p->state >= kMediaPrefetched && p->handle >= 0) {
    std::int32_t at = LibraryPosition(*p);
    p->pendingSeek = p->state == kMediaPrefetched && at == 0 ? -1 : at;
    if (at >= 0) p->mediaTime = at;  // what get time answers while the stream is closed
    std::int32_t state = p->state;
    CloseStream(*p);
    p->state = state;  // kept while the stream is closed
  }
  omMediaMutex_unlock();
  return result;
}

std::int32_t Resume(std::int32_t id) {
  SequencePlayer* p = Find(id);
  if (!p) return -1;
  if (p->state < kMediaPrefetched || p->handle >= 0) return 0;
  std::int32_t remembered = p->state, seek = p->pendingSeek;
  p->state = kMediaDataSet;
  p->pendingSeek = -1;
  std::int32_t loaded = Load(id);
  bool ok = loaded >= 0 && (loaded == 0 || SoftEmu49_wait(p->handle, 5000) == 0);
  ok = ok && Control(*p, kCtlRepeat, p->repeat < 0 ? -1 : p->repeat - p->passes) == 0;
  if (ok && seek >= 0) ok = SoftEmu46_seek(p->handle, seek) == 0 && SoftEmu49_wait(p->handle, 5000) == 0;
  if (ok) {
    p->mediaTime = LibraryPosition(*p);
    if (p->hasPicture) ok = Control(*p, kCtlDisplayMode, p->display.mode) == 0;
    if (ok && remembered == kMediaStarted) {
      omMediaMutex_lock();
      ok = TakeRoute(*p) && SoftEmu47_start(p->handle) == 0;
      omMediaMutex_unlock();
    }
  }
  if (!ok) {
    CloseStream(*p);
    return -1;
  }
  p->state = remembered;
  return 0;
}

std::int32_t SetVolume(std::int32_t id, std::int32_t volume) {
  SequencePlayer* p = Find(id);
  if (!p || volume < 0 || volume > 127) return -1;
  p->volume = volume;
  if (p->state >= kMediaPrefetched && p->handle >= 0) Control(*p, kCtlVolume, volume);
  return 0;
}

std::int32_t GetVolume(std::int32_t id) {
  SequencePlayer* p = Find(id);
  return p ? p->volume : -1;
}

std::int32_t SetSpeed(std::int32_t id, std::int32_t milliPercent) {
  SequencePlayer* p = Find(id);
  if (!p) return -1;
  p->speed = milliPercent / 1000;
  if (p->handle >= 0) Control(*p, kCtlSpeed, p->speed);
  return 0;
}

std::int32_t GetSpeed(std::int32_t id) {
  SequencePlayer* p = Find(id);
  return p ? p->speed * 1000 : -1;
}

template <std::int32_t kMinimum>
std::int32_t SpeedRange(std::int32_t, std::int32_t* minimum, std::int32_t* maximum) {
  *minimum = kMinimum;
  *maximum = 130000;
  return 0;
}

std::int32_t SetPitch(std::int32_t id, std::int32_t milliSemitones) {
  SequencePlayer* p = Find(id);
  if (!p || milliSemitones < -12000 || milliSemitones > 12000) return -1;
  p->keyShift = milliSemitones / 1000;
  if (p->handle >= 0) Control(*p, kCtlKeyShift, p->keyShift);
  return 0;
}

std::int32_t GetPitch(std::int32_t id) {
  SequencePlayer* p = Find(id);
  return p ? p->keyShift * 1000 : 0;
}

std::int32_t PitchRange(std::int32_t, std::int32_t* minimum, std::int32_t* maximum) {
  *minimum = -12000;
  *maximum = 12000;
  return 0;
}

const MediaVolumeFunctions kVolume = {SetVolume, GetVolume};
const MediaPitchFunctions kPitch = {SetPitch, GetPitch, PitchRange};
const MediaSpeedFunctions kSmafSpeed = {SetSpeed, GetSpeed, SpeedRange<70000>};
const MediaSpeedFunctions kOtherSpeed = {SetSpeed, GetSpeed, SpeedRange<25000>};
const MediaControllerTable kSmafControllers = {.speed = &kSmafSpeed,
                                               .pitch = &kPitch,
                                               .metadata = sequenceMetadataFunctions(kMediaSmaf),
                                               .video = sequenceVideoFunctions()};
const MediaControllerTable kMidiControllers = {.speed = &kOtherSpeed,
                                               .pitch = &kPitch,
                                               .metadata = sequenceMetadataFunctions(kMediaMidi),
                                               .midi = sequenceMidiFunctions()};
const MediaControllerTable kToneControllers = {.speed = &kOtherSpeed, .pitch = &kPitch};
const MediaControllerTable kWavControllers = {.metadata = sequenceMetadataFunctions(kMediaWav)};

// The typed controls of every sequence handler: the 3D sound field's.
const MediaTypedControl kTypedControls[] = {{kTypeExtendedAudio, audio3dExtendedFunctions()},
                                            {kTypeAudio3d, audio3dFunctions()},
                                            {kTypeReverb, audio3dReverbFunctions()}};
const MediaTypedControlList kTypedList = {3, kTypedControls};
const MediaExtension kExtension = {nullptr, nullptr, &kTypedList};
const MediaExtension kSmafExtension = {nullptr, nullptr, sequenceSmafTypedControls()};

template <std::int32_t kId>
std::int32_t CheckOpenFor(const std::uint8_t* data, std::int32_t length) {
  return CheckOpen(kId, data, length);
}
template <std::int32_t kId>
std::int32_t CreateFor() {
  return Create(kId);
}

template <std::size_t N>
std::int32_t Text(const char16_t (&text)[N], const std::uint16_t** out) {
  *out = reinterpret_cast<const std::uint16_t*>(text);
  return static_cast<std::int32_t>(N - 1);
}
constexpr char16_t kSmafType[] = u"application/x-smaf", kMidiType[] = u"audio/midi", kSpMidiType[] = u"audio/sp-midi",
                   kWavType[] = u"audio/x-wav", kToneType[] = u"audio/x-tone-seq";
std::int32_t SmafType(const std::uint16_t** out) { return Text(kSmafType, out); }
std::int32_t MidiType(const std::uint16_t** out) { return Text(kMidiType, out); }
std::int32_t SpMidiType(const std::uint16_t** out) { return Text(kSpMidiType, out); }
std::int32_t WavType(const std::uint16_t** out) { return Text(kWavType, out); }
std::int32_t ToneType(const std::uint16_t** out) { return Text(kToneType, out); }

template <std::int32_t kId>
constexpr MediaHandler Handler(std::int32_t (*type)(const std::uint16_t**),
                               std::int32_t (*probe)(const std::uint8_t*, std::int32_t),
                               const MediaControllerTable* controllers, const MediaEventFunctions* events = nullptr,
                               const MediaExtension* extension = &kExtension) {
  return {kId,     type,    probe,   CheckOpenFor<kId>, Check,    CheckClose, MediaSize,        CreateFor<kId>,
          Destroy, SetData, Load,    Start,             Stop,     Pause,      Restart,          Unload,
          GetState, Duration, SetTime, GetTime,         IncludedContents, Suspend, Resume, events,
          &kVolume, nullptr, extension, controllers};
}

const MediaHandler kHandlers[] = {
    Handler<kMediaSmaf>(SmafType, mediaProbeSmaf, &kSmafControllers, smafUserEvents(), &kSmafExtension),
    Handler<kMediaMidi>(MidiType, mediaProbeMidi, &kMidiControllers),
    Handler<kMediaSpMidi>(SpMidiType, mediaProbeMidi, &kMidiControllers),
    Handler<kMediaWav>(WavType, mediaProbeWav, &kWavControllers),
    Handler<kMediaToneSequence>(ToneType, mediaProbeToneSequence, &kToneControllers),
};

}  // namespace

const MediaHandler* sequenceHandler(std::int32_t id) {
  for (const MediaHandler& h : kHandlers)
    if (h.id == id) return &h;
  return nullptr;
}

std::int32_t sequenceFamilyInit() {
  for (Route& r : gFamily.routes) r = {-1, 0};
  return 0;
}

std::int32_t sequenceGetLibraryHandle(std::int32_t player) {
  SequencePlayer* p = Find(player);
  return p ? p->handle : -1;
}

std::int32_t sequenceGetState(std::int32_t player) {
  SequencePlayer* p = Find(player);
  return p ? p->state : -1;
}

std::int32_t sequenceGet3dFlags(std::int32_t player) {
  SequencePlayer* p = Find(player);
  return p ? p->threeDFlags : 0;
}

void sequenceSet3dFlags(std::int32_t player, std::int32_t flags) {
  if (SequencePlayer* p = Find(player)) p->threeDFlags = flags;
}

Audio3DBlock* sequenceGet3dBlock(std::int32_t player) {
  SequencePlayer* p = Find(player);
  return p ? &p->block : nullptr;
}

SequencePartSettings* sequenceGetPartSettings(std::int32_t player) {
  SequencePlayer* p = Find(player);
  return p ? &p->parts : nullptr;
}

void sequenceSetDestroyHook(std::int32_t player, void (*hook)(std::int32_t player)) {
  if (SequencePlayer* p = Find(player)) p->destroyHook = hook;
}

bool sequenceMetadataSource(std::int32_t id, SequenceMetadataSource* out) {
  SequencePlayer* p = FindAny(id);
  if (!p || !out || !LoadEncodings(*p)) return false;
  *out = {p->isCheck, p->handle, p->encodings, p->encodingCount, p->sectionTimes, p->contentType, p->contentTypeLength};
  return true;
}

SequenceDisplay* sequenceGetDisplay(std::int32_t player) {
  SequencePlayer* p = Find(player);
  return p ? &p->display : nullptr;
}

std::int32_t sequenceReleaseContentInfo(std::int32_t mediaType, std::int32_t id) {
  if (mediaType != 1 && mediaType != 128 && (mediaType < 144 || mediaType > 146) && mediaType != 152) return 0;
  for (ContentInfo& c : gFamily.infos)
    if (c.id && c.id == id) return c = {}, 0;
  return -1;
}

}  // namespace quor
