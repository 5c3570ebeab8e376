// The four phrase slots (phrase mode only): SMAF content whose score tracks play in a
// slot, and the links by which a slot's followers start, pause, seek and stop with it.
//
// The "MMMG" chunk only marks phrase content for detection; its score tracks are what
// plays. A slot's link mask names its followers, and a start, pause, restart, seek or stop
// of the slot, and its end, reach them under the library's lock, so that linked phrases start
// and stop in the same frame.
#include <algorithm>

#include "media/soundchip/soft_emu_state.h"

namespace quor::soundchip {
namespace emu {

Stream gPhrases[kPhraseSlots];
SoftEmuEventCallback gPhraseCallback = nullptr;

namespace {

Stream* FindPhrase(std::int32_t slot) {
  if (slot < 0 || slot >= kPhraseSlots || !gPhrases[slot].used) return nullptr;
  return &gPhrases[slot];
}

// The slot and every slot that follows it, each once (links may form a cycle).
template <typename F>
void ForLinked(std::int32_t slot, F&& f) {
  std::int32_t done = 0, pending = 1 << slot;
  while (pending) {
    std::int32_t k = 0;
    while (!(pending & 1 << k)) ++k;
    pending &= ~(1 << k);
    done |= 1 << k;
    if (gPhrases[k].used) {
      f(gPhrases[k]);
      pending |= gPhrases[k].linkMask & ~done & ((1 << kPhraseSlots) - 1);
    }
  }
}

void StopPhrase(Stream& s) {
  if (s.synth) fluid_synth_all_notes_off(s.synth, -1);
  s.state = kStreamReady;
  s.passes = 0;
}

void SeekPhrase(Stream& s, std::int32_t ms) {
  s.frame = std::clamp<std::int64_t>(static_cast<std::int64_t>(ms) * kFramesPerMs, 0, s.lengthFrames);
  SeekMidi(s, s.frame);
}

}  // namespace

// A follower stopped by its leader's end: its notes release as the leader's do.
void StopFollower(Stream& s) {
  s.stopAt = -1;
  if (s.state != kStreamPlaying) return;
  StopPhrase(s);
  s.frame = 0;
  s.next = 0;
}

// A slot that ended at `offset` of the block being mixed takes its followers with it
// there; one whose block is mixed already stops at once.
void StopFollowers(std::int32_t slot, int offset) {
  ForLinked(slot, [&](Stream& s) {
    if (&s == &gPhrases[slot]) return;
    if (s.rendered) StopFollower(s);
    else s.stopAt = offset;
  });
}

namespace {

std::int32_t PhraseStatus(const Stream& s) {
  switch (s.state) {
    case kStreamPlaying: return kPhrasePlaying;
    case kStreamStopped: return kPhrasePaused;
    default: return kPhraseReady;
  }
}

}  // namespace
}  // namespace emu

using namespace emu;

std::int32_t SoftEmu62_dropPhrases() {
  std::lock_guard<std::mutex> lock(gLock);
  for (Stream& s : gPhrases) FreeStream(s);
  return 0;
}

std::int32_t SoftEmu55_phraseLoad(std::int32_t slot, const void* data, std::int32_t size, std::int32_t) {
  if (slot < 0 || slot >= kPhraseSlots || !data || size <= 0) return -1;
  SmafContent smaf;
  std::string error;
  if (!ReadSmaf(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size), smaf, error)) return -1;
  Stream loaded;
  loaded.kind = kKindPhrase;
  loaded.midi = std::move(smaf.score);
  loaded.lengthMs = static_cast<std::int32_t>(loaded.midi.lengthMs);
  loaded.lengthFrames = static_cast<std::int64_t>(loaded.lengthMs) * kFramesPerMs;
  if (!(loaded.synth = NewSynth())) return -1;
  loaded.drums = 0;
  loaded.used = true;
  loaded.state = kStreamReady;
  std::lock_guard<std::mutex> lock(gLock);
  SelectSmafBank(loaded.synth, 9, kSmafMelodyBank);
  fluid_synth_program_change(loaded.synth, 9, 0);
  if (gMode != 2 || gPhrases[slot].used) {
    DeleteSynth(loaded.synth);
    return -1;
  }
  loaded.callback = gPhraseCallback;
  gPhrases[slot] = std::move(loaded);
  return 0;
}

std::int32_t SoftEmu56_phraseSeek(std::int32_t slot, std::int32_t ms) {
  std::lock_guard<std::mutex> lock(gLock);
  if (!FindPhrase(slot) || ms < 0) return -1;
  ForLinked(slot, [&](Stream& s) { SeekPhrase(s, ms); });
  return 0;
}

std::int32_t SoftEmu57_phrasePlay(std::int32_t slot, std::int32_t passes) {
  std::lock_guard<std::mutex> lock(gLock);
  if (!FindPhrase(slot)) return -1;
  ForLinked(slot, [&](Stream& s) {
    s.repeat = passes < 1 ? -1 : passes;
    s.passes = 0;
    if (s.frame == 0 || s.frame >= s.lengthFrames) SeekPhrase(s, 0);
    s.state = kStreamPlaying;
  });
  WakeMixer();
  return 0;
}

std::int32_t SoftEmu58_phrasePause(std::int32_t slot) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = FindPhrase(slot);
  if (!s || s->state != kStreamPlaying) return -1;
  ForLinked(slot, [](Stream& p) {
    if (p.state != kStreamPlaying) return;
    if (p.synth) fluid_synth_all_notes_off(p.synth, -1);
    p.state = kStreamStopped;
  });
  return 0;
}

std::int32_t SoftEmu59_phraseRestart(std::int32_t slot) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = FindPhrase(slot);
  if (!s || s->state != kStreamStopped) return -1;
  ForLinked(slot, [](Stream& p) {
    if (p.state == kStreamStopped) p.state = kStreamPlaying;
  });
  WakeMixer();
  return 0;
}

std::int32_t SoftEmu60_phraseStop(std::int32_t slot) {
  std::lock_guard<std::mutex> lock(gLock);
  if (!FindPhrase(slot)) return -1;
  ForLinked(slot, StopPhrase);
  return 0;
}

std::int32_t SoftEmu61_phraseRemove(std::int32_t slot) {
  std::lock_guard<std::mutex> lock(gLock);
  if (!FindPhrase(slot)) return -1;
  FreeStream(gPhrases[slot]);
  for (Stream& s : gPhrases) s.linkMask &= ~(1 << slot);
  return 0;
}

std::int32_t SoftEmu63_phraseStatus(std::int32_t slot) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = FindPhrase(slot);
  return s ? PhraseStatus(*s) : slot >= 0 && slot < kPhraseSlots ? kPhraseEmpty : -1;
}

std::int32_t SoftEmu64_phrasePosition(std::int32_t slot) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = FindPhrase(slot);
  return s ? static_cast<std::int32_t>(s->frame / kFramesPerMs) : -1;
}

std::int32_t SoftEmu65_phraseLength(std::int32_t slot) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = FindPhrase(slot);
  return s ? s->lengthMs : -1;
}

std::int32_t SoftEmu68_phraseGetLink(std::int32_t slot) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = FindPhrase(slot);
  return s ? s->linkMask : -1;
}

std::int32_t SoftEmu69_phraseVolume(std::int32_t slot, std::int32_t volume) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = FindPhrase(slot);
  if (!s || volume < 0 || volume > 127) return -1;
  s->volume = volume;
  return 0;
}

std::int32_t SoftEmu70_phrasePanpot(std::int32_t slot, std::int32_t panpot) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = FindPhrase(slot);
  if (!s || panpot < 0 || panpot > 127) return -1;
  s->panpot = panpot;
  return 0;
}

std::int32_t SoftEmu71_phraseSetLink(std::int32_t slot, std::int32_t mask) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = FindPhrase(slot);
  if (!s || mask & ~((1 << kPhraseSlots) - 1) || mask & 1 << slot) return -1;
  s->linkMask = mask;
  return 0;
}

std::int32_t SoftEmu72_phraseSetEvent(SoftEmuEventCallback callback) {
  std::lock_guard<std::mutex> lock(gLock);
  gPhraseCallback = callback;
  for (Stream& s : gPhrases) s.callback = callback;
  return 0;
}

}  // namespace quor::soundchip
