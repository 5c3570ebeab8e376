// The sound-chip phrase family (handler 0x81): up to four players hold the library's
// phrase slots; a player whose master is set follows the player in that slot, so that
// the master's start, pause, restart, seek and stop (its end too) carry it along.
// Records are VM-run data; the content is copied into the record.
//
// The handler stands ahead of the SMAF sequence handler in the handler list, so that phrase
// content is detected as phrases.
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

struct PhrasePlayer : PlayerRecordHead {
  std::int32_t slot;  // -1 when none
  std::int32_t position;
  std::int32_t pendingSeek;
  std::int32_t passes;  // remaining
  std::int32_t volume;
  std::int32_t panpot;
  std::int32_t master;  // the slot it follows, -1 when not linked
};

struct PhraseFamily {
  PlayerRecords<PhrasePlayer, kMaxRecords> list;
  PhrasePlayer* slots[kPhraseSlots];
  bool callbackRegistered;
  bool suspended;
};
VM_BSS PhraseFamily gPhrase;

PhrasePlayer* Find(std::int32_t id) { return gPhrase.list.Find(id); }
PhrasePlayer* FindAny(std::int32_t id) { return gPhrase.list.FindAny(id); }

PhrasePlayer* NewRecord() {
  PhrasePlayer* p = gPhrase.list.New(false);
  if (p) {
    p->slot = p->master = -1;
    p->pendingSeek = -1;
    p->passes = 1;
    p->volume = 100;
    p->panpot = 64;
  }
  return p;
}

void Post(const PhrasePlayer& p, std::int32_t code) { playerPost(p, kMediaSmafPhrase, code); }

bool IsLinked(const PhrasePlayer& p) { return p.master >= 0; }

// The player and every player that follows its slot.
template <typename F>
void WithFollowers(PhrasePlayer& p, F&& f) {
  f(p);
  for (PhrasePlayer* q : gPhrase.slots)
    if (q && q != &p && p.slot >= 0 && q->master == p.slot) f(*q);
}

bool HasFollowers(const PhrasePlayer& p) {
  for (PhrasePlayer* q : gPhrase.slots)
    if (q && q != &p && p.slot >= 0 && q->master == p.slot) return true;
  return false;
}

void EventCallback(std::int32_t slot, std::int32_t event, std::int32_t);

bool RegisterCallback() {
  if (!gPhrase.callbackRegistered && SoftEmu72_phraseSetEvent(EventCallback) != 0) return false;
  gPhrase.callbackRegistered = true;
  return true;
}

bool TakeSlot(PhrasePlayer& p) {
  if (soundChipAcquire(kSoundPhrase) < 0) return false;
  if (RegisterCallback())
    for (std::int32_t s = 0; s < kPhraseSlots; ++s)
      if (!gPhrase.slots[s]) {
        gPhrase.slots[s] = &p;
        p.slot = s;
        return true;
      }
  soundChipRelease(kSoundPhrase);
  return false;
}

void LeaveSlot(PhrasePlayer& p) {
  if (p.slot < 0) return;
  gPhrase.slots[p.slot] = nullptr;
  p.slot = -1;
  soundChipRelease(kSoundPhrase);
  for (PhrasePlayer* q : gPhrase.slots)
    if (q) return;
  gPhrase.callbackRegistered = false;
}

std::int32_t LibraryStatus(const PhrasePlayer& p) { return SoftEmu63_phraseStatus(p.slot) & ~0x10; }

// The library's thread.
void EventCallback(std::int32_t slot, std::int32_t event, std::int32_t) {
  if (slot < 0 || slot >= kPhraseSlots) return;
  PhrasePlayer* p = gPhrase.slots[slot];
  if (!p) return;
  if (event == kPhraseEventPass && p->state == kMediaStarted) {
    Post(*p, kMediaEventPass);
    if (p->passes > 1) --p->passes;
  } else if (event == kPhraseEventEnd) {
    omMediaMutex_lock();
    // The library stopped the followers with their master: they end with it.
    if (p->state == kMediaStarted)
      WithFollowers(*p, [](PhrasePlayer& q) {
        if (q.state != kMediaStarted) return;
        q.state = kMediaPrefetched;
        q.position = 0;
        q.pendingSeek = -1;
        Post(q, kMediaEventEnd);
      });
    omMediaMutex_unlock();
  } else if (event >= 0 && event < 16) {
    Post(*p, kMediaEventUser + event);
  }
}

// Operations.

std::int32_t CheckOpen(const std::uint8_t* data, std::int32_t length) { return gPhrase.list.CheckOpen(data, length); }
std::int32_t Check(std::int32_t checkId, std::int32_t*) { return gPhrase.list.Check(checkId, kKindPhrase); }
std::int32_t CheckClose(std::int32_t checkId) { return gPhrase.list.CheckClose(checkId); }

std::int32_t Create() {
  PhrasePlayer* p = NewRecord();
  return p ? p->id : -1;
}

// Brings the player's master (or the player) to rest, with its followers.
void Rest(PhrasePlayer& p) {
  PhrasePlayer* head = IsLinked(p) ? gPhrase.slots[p.master] : &p;
  if (!head || head->slot < 0) return;
  if (head->state == kMediaPrefetched) {
    SoftEmu71_phraseSetLink(head->slot, 0);
  } else if (head->state == kMediaStarted || head->state == kMediaPaused) {
    SoftEmu60_phraseStop(head->slot);
    WithFollowers(*head, [](PhrasePlayer& q) { q.state = kMediaPrefetched; });
    SoftEmu71_phraseSetLink(head->slot, 0);
  }
}

std::int32_t Destroy(std::int32_t id) {
  omMediaMutex_lock();
  if (PhrasePlayer* p = Find(id)) {
    Rest(*p);
    if (p->slot >= 0 && p->state == kMediaPrefetched) SoftEmu61_phraseRemove(p->slot);
    for (PhrasePlayer* q : gPhrase.slots)
      if (q && p->slot >= 0 && q->master == p->slot) q->master = -1;
    LeaveSlot(*p);
    playerFreeData(*p);
    p->used = false;
  }
  omMediaMutex_unlock();
  return 0;
}

std::int32_t SetData(std::int32_t id, const std::uint8_t* data, std::int32_t length, std::int32_t) {
  PhrasePlayer* p = Find(id);
  std::int32_t set = playerSetData(p, data, length);
  if (set == 1) p->length = p->pendingSeek = -1;
  return set < 0 ? -1 : 0;
}

// Puts the content into the player's slot with its volume, panpot and pending seek.
bool LoadSlot(PhrasePlayer& p) {
  if (SoftEmu55_phraseLoad(p.slot, p.data, p.dataLength, 0) != 0) return false;
  p.length = SoftEmu65_phraseLength(p.slot);
  SoftEmu69_phraseVolume(p.slot, p.volume);
  SoftEmu70_phrasePanpot(p.slot, p.panpot);
  return true;
}

std::int32_t Load(std::int32_t id) {
  PhrasePlayer* p = Find(id);
  if (!p || p->state != kMediaDataSet || !TakeSlot(*p)) return -1;
  if (!LoadSlot(*p) || (p->pendingSeek > 0 && SoftEmu56_phraseSeek(p->slot, p->pendingSeek) != 0)) {
    LeaveSlot(*p);
    return -1;
  }
  p->pendingSeek = -1;
  p->state = kMediaPrefetched;
  p->position = 0;
  return 0;
}

std::int32_t Start(std::int32_t id, std::int32_t passes) {
  omMediaMutex_lock();
  PhrasePlayer* p = Find(id);
  std::int32_t result = -1;
  if (p && p->slot >= 0 && !IsLinked(*p) && p->state == kMediaPrefetched &&
      (p->position != 0 || SoftEmu56_phraseSeek(p->slot, 0) == 0)) {
    p->passes = passes > kMaxPasses ? kMaxPasses : passes;
    if (SoftEmu57_phrasePlay(p->slot, p->passes) == 0) {
      p->pendingSeek = -1;
      WithFollowers(*p, [](PhrasePlayer& q) { q.state = kMediaStarted; });
      result = 0;
    }
  }
  omMediaMutex_unlock();
  return result;
}

std::int32_t Stop(std::int32_t id) {
  omMediaMutex_lock();
  PhrasePlayer* p = Find(id);
  std::int32_t result = -1;
  if (p && p->slot >= 0 && !IsLinked(*p)) {
    std::int32_t status = LibraryStatus(*p);
    if (status == kPhrasePlaying || status == kPhrasePaused) SoftEmu60_phraseStop(p->slot);
    if (status == kPhraseReady || status == kPhrasePlaying || status == kPhrasePaused) {
      WithFollowers(*p, [](PhrasePlayer& q) {
        q.state = kMediaPrefetched;
        q.position = 0;
        q.pendingSeek = -1;
      });
      result = 0;
    }
  }
  omMediaMutex_unlock();
  return result;
}

std::int32_t Pause(std::int32_t id) {
  PhrasePlayer* p = Find(id);
  if (!p) return -1;
  if (p->state == kMediaPrefetched) return 0;
  if (p->state != kMediaStarted || IsLinked(*p) || SoftEmu58_phrasePause(p->slot) != 0) return -1;
  WithFollowers(*p, [](PhrasePlayer& q) {
    q.position = SoftEmu64_phrasePosition(q.slot);
    q.state = kMediaPaused;
  });
  return 0;
}

std::int32_t Restart(std::int32_t id) {
  PhrasePlayer* p = Find(id);
  if (!p || p->state != kMediaPaused || IsLinked(*p)) return -1;
  bool ended = LibraryStatus(*p) == kPhraseReady;
  if ((ended ? SoftEmu57_phrasePlay(p->slot, p->passes) : SoftEmu59_phraseRestart(p->slot)) != 0) return -1;
  WithFollowers(*p, [](PhrasePlayer& q) { q.state = kMediaStarted; });
  return 0;
}

std::int32_t Unload(std::int32_t id) {
  PhrasePlayer* p = Find(id);
  if (!p || p->slot < 0 || IsLinked(*p) || HasFollowers(*p) || SoftEmu68_phraseGetLink(p->slot) > 0) return -1;
  if (p->state == kMediaPaused) SoftEmu60_phraseStop(p->slot);
  SoftEmu61_phraseRemove(p->slot);
  // The masters of all slots again from the library's link masks.
  for (PhrasePlayer* q : gPhrase.slots)
    if (q) q->master = -1;
  for (std::int32_t i = 0; i < kPhraseSlots; ++i) {
    std::int32_t mask = gPhrase.slots[i] ? SoftEmu68_phraseGetLink(i) : 0;
    for (std::int32_t k = 0; k < kPhraseSlots; ++k)
      if (mask > 0 && (mask & 1 << k) && gPhrase.slots[k]) gPhrase.slots[k]->master = i;
  }
  LeaveSlot(*p);
  p->state = kMediaDataSet;
  return 0;
}

std::int32_t GetState(std::int32_t id) { return gPhrase.list.State(id); }

void SplitMicros(std::int64_t micros, std::int32_t* high, std::int32_t* low) {
  *high = static_cast<std::int32_t>(micros >> 32);
  *low = static_cast<std::int32_t>(micros & 0xFFFFFFFF);
}

std::int32_t Duration(std::int32_t id, std::int32_t* high, std::int32_t* low) {
  PhrasePlayer* p = FindAny(id);
  if (!p || p->length < 0) {
    *high = *low = -1;
    return -1;
  }
  SplitMicros(static_cast<std::int64_t>(p->length) * 1000, high, low);
  return 0;
}

std::int32_t SetTime(std::int32_t id, std::int32_t high, std::int32_t low) {
  PhrasePlayer* p = Find(id);
  if (!p) return -1;
  auto lowBits = static_cast<std::uint32_t>(low);
  std::int32_t ms = high != 0 || lowBits > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>((lowBits + 500) / 1000);
  if (p->slot < 0) {
    p->pendingSeek = p->position = ms;
    return 0;
  }
  bool ok = true;
  switch (LibraryStatus(*p)) {
    case kPhraseReady: ok = SoftEmu56_phraseSeek(p->slot, ms) == 0; break;
    case kPhrasePlaying:
      ok = SoftEmu60_phraseStop(p->slot) == 0 && SoftEmu56_phraseSeek(p->slot, ms) == 0 &&
           SoftEmu57_phrasePlay(p->slot, p->passes) == 0;
      break;
    case kPhrasePaused:
      ok = SoftEmu60_phraseStop(p->slot) == 0 && SoftEmu56_phraseSeek(p->slot, ms) == 0;
      p->pendingSeek = ms;
      break;
    default: break;
  }
  if (!ok) return -1;
  WithFollowers(*p, [ms](PhrasePlayer& q) { q.position = ms; });
  return 0;
}

std::int32_t GetTime(std::int32_t id, std::int32_t* high, std::int32_t* low) {
  PhrasePlayer* p = Find(id);
  if (!p) {
    *high = *low = -1;
    return -1;
  }
  std::int32_t ms = p->slot >= 0 ? SoftEmu64_phrasePosition(p->slot) : p->position;
  SplitMicros(static_cast<std::int64_t>(ms < 0 ? 0 : ms) * 1000, high, low);
  return 0;
}

std::int32_t IncludedContents(std::int32_t) { return 1; }

std::int32_t Suspend(std::int32_t id) {
  PhrasePlayer* p = Find(id);
  if (!p) return -1;
  if (p->state == kMediaPrefetched) p->pendingSeek = p->position;
  if ((p->state == kMediaStarted || p->state == kMediaPaused) && p->pendingSeek < 0 && p->slot >= 0)
    p->pendingSeek = SoftEmu64_phrasePosition(p->slot);
  if (gPhrase.suspended) return 0;
  gPhrase.suspended = true;
  if (SoftEmu33_getMode() != 2) return 0;
  SoftEmu62_dropPhrases();
  for (PhrasePlayer* q : gPhrase.slots)
    if (q && q->state >= kMediaPrefetched) soundChipRelease(kSoundPhrase);
  gPhrase.callbackRegistered = false;
  return 0;
}

std::int32_t Resume(std::int32_t) {
  if (!gPhrase.suspended) return 0;
  gPhrase.suspended = false;
  bool ok = true;
  for (PhrasePlayer* p : gPhrase.slots) {
    if (!p || p->state < kMediaPrefetched) continue;
    ok &= soundChipAcquire(kSoundPhrase) == 0 && LoadSlot(*p) && RegisterCallback();
    if (!ok) break;
    if (p->pendingSeek >= 0 && p->pendingSeek < p->length) {
      ok &= SoftEmu56_phraseSeek(p->slot, p->pendingSeek) == 0;
      if (p->state == kMediaStarted) p->pendingSeek = -1;
    } else if (p->pendingSeek >= p->length && !IsLinked(*p)) {
      if (p->passes == 1) {
        WithFollowers(*p, [](PhrasePlayer& q) {
          q.state = kMediaPrefetched;
          Post(q, kMediaEventEnd);
        });
      } else {
        if (p->passes > 1) --p->passes;
        WithFollowers(*p, [](PhrasePlayer& q) { Post(q, kMediaEventPass); });
      }
    }
  }
  for (std::int32_t i = 0; ok && i < kPhraseSlots; ++i) {
    PhrasePlayer* p = gPhrase.slots[i];
    if (!p) continue;
    std::int32_t mask = 0;
    for (std::int32_t k = 0; k < kPhraseSlots; ++k)
      if (gPhrase.slots[k] && gPhrase.slots[k]->master == i) mask |= 1 << k;
    SoftEmu71_phraseSetLink(i, mask);
  }
  for (PhrasePlayer* p : gPhrase.slots)
    if (ok && p && p->state == kMediaStarted && !IsLinked(*p)) ok = SoftEmu57_phrasePlay(p->slot, p->passes) == 0;
  return ok ? 0 : -1;
}

std::int32_t SetVolume(std::int32_t id, std::int32_t volume) {
  PhrasePlayer* p = Find(id);
  if (!p || volume < 0 || volume > 127) return -1;
  p->volume = volume;
  if (p->slot >= 0) SoftEmu69_phraseVolume(p->slot, volume);
  return 0;
}

std::int32_t GetVolume(std::int32_t id) {
  PhrasePlayer* p = Find(id);
  return p ? p->volume : -1;
}

// Multi functions.

std::int32_t TrackCount() { return kPhraseSlots; }

std::int32_t SetSlave(std::int32_t a, std::int32_t b) {
  PhrasePlayer *p = Find(a), *leader = Find(b);
  if (!p || !leader || p == leader || p->slot < 0 || leader->slot < 0 || p->state == kMediaStarted || IsLinked(*p))
    return -1;
  std::int32_t mask = SoftEmu68_phraseGetLink(leader->slot);
  if (mask < 0 || SoftEmu71_phraseSetLink(leader->slot, mask | 1 << p->slot) != 0) return -1;
  p->master = leader->slot;
  return 0;
}

std::int32_t ResetSlave(std::int32_t a) {
  PhrasePlayer* p = Find(a);
  if (!p || p->slot < 0 || p->state == kMediaStarted || !IsLinked(*p)) return -1;
  std::int32_t mask = SoftEmu68_phraseGetLink(p->master);
  if (mask < 0 || SoftEmu71_phraseSetLink(p->master, mask & ~(1 << p->slot)) != 0) return -1;
  p->master = -1;
  return 0;
}

std::int32_t GetMaster(std::int32_t a) {
  PhrasePlayer* p = Find(a);
  if (!p || !IsLinked(*p) || !gPhrase.slots[p->master]) return -1;
  return gPhrase.slots[p->master]->id;
}

std::int32_t SetPanpot(std::int32_t a, std::int32_t panpot) {
  PhrasePlayer* p = Find(a);
  if (!p || panpot < 0 || panpot > 127) return -1;
  p->panpot = panpot;
  if (p->slot >= 0 && p->state >= kMediaPrefetched) SoftEmu70_phrasePanpot(p->slot, panpot);
  return 0;
}

std::int32_t GetPanpot(std::int32_t a) {
  PhrasePlayer* p = Find(a);
  return p ? p->panpot : -1;
}

constexpr char16_t kType[] = u"application/x-smaf-phrase";
std::int32_t ContentType(const std::uint16_t** out) {
  *out = reinterpret_cast<const std::uint16_t*>(kType);
  return static_cast<std::int32_t>(sizeof kType / sizeof kType[0] - 1);
}

const MediaVolumeFunctions kVolume = {SetVolume, GetVolume};
const MediaMultiFunctions kMulti = {TrackCount, SetSlave, ResetSlave, GetMaster, SetPanpot, GetPanpot};
const MediaExtension kExtension = {nullptr, &kMulti, nullptr};
const MediaControllerTable kControllers = {};
const MediaHandler kHandler = {kMediaSmafPhrase, ContentType, mediaProbeSmafPhrase, CheckOpen, Check, CheckClose,
                               playerNoPictureSize, Create, Destroy, SetData, Load, Start, Stop, Pause, Restart, Unload,
                               GetState, Duration, SetTime, GetTime, IncludedContents, Suspend, Resume,
                               phraseUserEvents(), &kVolume, nullptr, &kExtension, &kControllers};

}  // namespace

const MediaHandler* phraseHandler() { return &kHandler; }

}  // namespace quor
