// The mixer: a thread that mixes every playing stream and phrase slot into 20 ms blocks at
// 32000 Hz, adds the reverb, and writes the mix to the sink; the library's life, its
// device settings and its mode. When nothing plays or sounds and the mix has been silent
// for kQuietBlocks (release and reverb tails have died away), the thread sleeps until a call
// that may sound or paint wakes it (WakeMixer), however many streams wait open. The sink then goes on at the
// block a mixer that never slept would have mixed first after that call, so that a WAV
// file holds the same frames either way. A sink that only keeps time (the null sink) gets
// silence: the streams move on block by block as ever (media time, events, pictures), but
// nothing is synthesised or mixed for it.
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>

#include "media/soundchip/soft_emu_state.h"

namespace quor::soundchip {
namespace emu {

std::mutex gLock;
std::int32_t gMode = 1;
bool gMixHeard = true;

namespace {

Reverb gReverb;
std::int32_t gOutput = 1;
bool gInitialized = false;
std::atomic<bool> gRunning{false};
std::thread gMixer;
std::unique_ptr<SoundSink> gSink;

constexpr int kQuietBlocks = 10;  // 200 ms of silence before the mixer sleeps
std::mutex gSleepLock;            // taken after gLock, never before it
std::condition_variable gWake;
bool gWakeRequested = false;
std::chrono::steady_clock::time_point gWokenAt;  // the time of the first call since the flag was cleared

void EndOfPass(Stream& s, std::int32_t handle, std::vector<PendingEvent>& events) {
  bool again = s.repeat < 0 || s.passes + 1 < s.repeat;
  if (s.synth) fluid_synth_all_notes_off(s.synth, -1);
  s.frame = 0;
  s.next = 0;
  if (again) {
    ++s.passes;
    if (s.synth) SeekMidi(s, 0);
    PositionPictures(s);
    WritePosition(s);
    if (s.callback) events.push_back({s.callback, handle, s.kind == kKindPhrase ? kPhraseEventPass : kEventLoop, 0});
  } else {
    s.passes = 0;
    s.state = kStreamReady;
    WritePosition(s);
    if (s.callback) events.push_back({s.callback, handle, s.kind == kKindPhrase ? kPhraseEventEnd : kEventEnd, 0});
  }
}

// The voice part of the next `frames` output frames of a SMAF stream at its speed (media
// frames advance by speed / 100 an output frame), at the voice-part volume.
void SpeakVoicePart(const Stream& s, float* out, int frames, std::int32_t speed) {
  float gain = s.voicePartVolume / 127.0f;
  auto length = static_cast<std::int64_t>(s.voicePart.size() / 2);
  for (int i = 0; i < frames; ++i) {
    std::int64_t at = s.frame + (static_cast<std::int64_t>(i) * speed + s.speedRest) / 100;
    if (at >= length) break;
    out[i] = s.voicePart[static_cast<std::size_t>(at) * 2] * gain;
  }
}

// A stream's samples for one block, before its volume and pan.
struct StreamSound {
  float left[kBlockFrames], right[kBlockFrames], voice[kBlockFrames];
};

// Where in a block a call sounds: at the call's time one block later (a call comes while
// the block before is being heard, so the mix keeps that far ahead), counted in frames
// from when the block's first frame is due. So a start or a stop always sounds the same
// time after its call, wherever it fell between two blocks; on a machine that runs the
// mixer late too. Offline rendering has no such time: its calls sound at the block's start.
struct BlockTime {
  std::optional<CallTime> due;
  // The call's frame in this block: negative when it is late, from `frames` on when it
  // belongs to a later block.
  std::int64_t FrameOf(CallTime call) const {
    if (!due) return 0;
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(call - *due).count();
    return micros * kRate / 1000000 + kBlockFrames;
  }
  // The same, within [0, frames].
  int FrameIn(CallTime call, int frames) const {
    return static_cast<int>(std::clamp<std::int64_t>(FrameOf(call), 0, frames));
  }
};

// The sound of a stopped sampled stream until its stop's frame: on from where it was, or
// from its start's frame when the start had not sounded yet either.
void RenderStopTail(Stream& s, const BlockTime& time, StreamSound* sound, int frames) {
  if (!s.stopCall || !IsSampled(s.kind)) return;
  int from = s.tailStartCall ? time.FrameIn(*s.tailStartCall, frames) : 0;
  if (from == frames) return;  // the stopped start still lies ahead
  s.tailStartCall.reset();
  std::int64_t stopFrame = time.FrameOf(*s.stopCall);
  auto length = static_cast<std::int64_t>(s.pcm.size() / 2);
  for (int i = from; i < std::min<std::int64_t>(stopFrame, frames) && s.tailFrame < length; ++i, ++s.tailFrame)
    if (sound) {
      sound->left[i] += s.pcm[static_cast<std::size_t>(s.tailFrame) * 2];
      sound->right[i] += s.pcm[static_cast<std::size_t>(s.tailFrame) * 2 + 1];
    }
  if (stopFrame <= frames || s.tailFrame >= length) s.stopCall.reset();
}

// Moves one open stream on by `frames` frames: its messages, ends, pictures, ticks and
// position; into `sound`, when given, its samples. A start sounds from its call's frame, a
// stop of sequenced content ends its notes at its own.
void AdvanceStream(Stream& s, std::int32_t handle, int frames, std::vector<PendingEvent>& events, StreamSound* sound,
                   const BlockTime& time) {
  int done = 0;
  bool sequenced = s.kind == kKindMidi || s.kind == kKindToneSequence || s.kind == kKindSmaf || s.kind == kKindPhrase;
  int onset = s.startCall ? time.FrameIn(*s.startCall, frames) : 0;
  if (onset < frames) s.startCall.reset();
  int notesEnd = s.stopCall && !IsSampled(s.kind) ? time.FrameIn(*s.stopCall, frames) : frames;
  while (done < frames) {
    if (s.stopAt >= 0 && done >= s.stopAt) StopFollower(s);
    if (done == notesEnd) {
      if (s.synth) fluid_synth_all_notes_off(s.synth, -1);
      s.stopCall.reset();
    }
    int n = frames - done;
    if (s.stopAt >= 0) n = std::min(n, s.stopAt - done);
    if (done < notesEnd) n = std::min(n, notesEnd - done);
    if (done < onset) n = std::min(n, onset - done);
    if (s.state == kStreamPlaying && done >= onset && s.kind != kKindEventStream) {
      std::int64_t end = s.lengthFrames;
      if (s.endPointMs > 0) end = std::min<std::int64_t>(end, static_cast<std::int64_t>(s.endPointMs) * kFramesPerMs);
      while (sequenced && s.next < s.midi.messages.size() &&
             static_cast<std::int64_t>(s.midi.messages[s.next].timeMs) * kFramesPerMs <= s.frame) {
        const MidiMessage& m = s.midi.messages[s.next++];
        if (m.status == kUserEventStatus && s.callback)
          events.push_back(s.kind == kKindPhrase ? PendingEvent{s.callback, handle, m.data1, 0}
                                                 : PendingEvent{s.callback, handle, kEventUser, m.data1});
        else
          SendMessage(s, m.status, m.data1, m.data2);
      }
      if (s.frame >= end) {
        EndOfPass(s, handle, events);
        if (s.kind == kKindPhrase && s.state != kStreamPlaying) StopFollowers(handle, done);
        continue;
      }
      std::int64_t until = end;
      if (sequenced && s.next < s.midi.messages.size())
        until = std::min<std::int64_t>(until, static_cast<std::int64_t>(s.midi.messages[s.next].timeMs) * kFramesPerMs);
      std::int32_t speed = sequenced ? s.speed : 100;
      std::int64_t owed = (until - s.frame) * 100 - s.speedRest;  // media to the next event, in 1/100 frames
      n = static_cast<int>(std::min<std::int64_t>(n, std::max<std::int64_t>(1, (owed + speed - 1) / speed)));
      if (sound && IsSampled(s.kind))
        for (int i = 0; i < n; ++i) {
          sound->left[done + i] += s.pcm[static_cast<std::size_t>(s.frame + i) * 2];
          sound->right[done + i] += s.pcm[static_cast<std::size_t>(s.frame + i) * 2 + 1];
        }
      if (sound && !s.voicePart.empty()) SpeakVoicePart(s, sound->voice + done, n, speed);
      std::int64_t advance = static_cast<std::int64_t>(n) * speed + s.speedRest;
      s.frame += advance / 100;
      s.speedRest = static_cast<std::int32_t>(advance % 100);
    }
    if (sound) RenderSynth(s, sound->left + done, sound->right + done, n);
    done += n;
  }
  if (s.state == kStreamPlaying) AdvancePictures(s);
  if (HasPictures(s)) QueuePaint(s, handle);
  if (s.state == kStreamPlaying && s.kind == kKindEventStream && s.tickMs > 0) {
    s.tickFrames += frames;
    while (s.tickFrames >= static_cast<std::int64_t>(s.tickMs) * kFramesPerMs) {
      s.tickFrames -= static_cast<std::int64_t>(s.tickMs) * kFramesPerMs;
      if (s.callback) events.push_back({s.callback, handle, kEventTick, 0});
    }
  }
  if (s.state == kStreamPlaying) WritePosition(s);
}

// Adds a stream's samples into mix (stereo) and the reverb's send, at its volume and pan.
void MixStream(const Stream& s, StreamSound& sound, float* mix, float* send, int frames) {
  for (int i = 0; i < frames; ++i) {
    sound.left[i] += sound.voice[i];
    sound.right[i] += sound.voice[i];
  }
  float gain = s.volume / 127.0f;
  float panLeft = s.gainLeft, panRight = s.gainRight;
  if (s.panpot != 64) {
    double angle = s.panpot / 127.0 * M_PI / 2;
    panLeft *= static_cast<float>(std::cos(angle) * M_SQRT2);
    panRight *= static_cast<float>(std::sin(angle) * M_SQRT2);
  }
  for (int i = 0; i < frames; ++i) {
    float l = sound.left[i] * gain * panLeft, r = sound.right[i] * gain * panRight;
    mix[i * 2] += l;
    mix[i * 2 + 1] += r;
    if (s.reverbSend > 0) send[i] += (sound.left[i] + sound.right[i]) * 0.5f * gain * s.reverbSend;
  }
}

// Plays one stream for `frames` frames, adding into mix (stereo) when the mix is heard.
void RenderStream(Stream& s, std::int32_t handle, float* mix, float* send, int frames, std::vector<PendingEvent>& events,
                  const BlockTime& time) {
  if (s.state < kStreamOpen) return;
  if (!gMixHeard) {
    AdvanceStream(s, handle, frames, events, nullptr, time);
    RenderStopTail(s, time, nullptr, frames);
    return;
  }
  StreamSound sound{};
  AdvanceStream(s, handle, frames, events, &sound, time);
  RenderStopTail(s, time, &sound, frames);
  MixStream(s, sound, mix, send, frames);
}

}  // namespace

// One block of the mix under the lock; the events it raised, to be delivered after.
void MixBlock(std::int16_t* out, int frames, std::vector<PendingEvent>& events, std::optional<CallTime> due) {
  float mix[kBlockFrames * 2] = {};
  float send[kBlockFrames] = {};
  const BlockTime time{due};
  {
    std::lock_guard<std::mutex> lock(gLock);
    for (std::int32_t h = 0; h < kMaxStreams; ++h)
      if (gStreams[h].used) RenderStream(gStreams[h], h, mix, send, frames, events, time);
    if (gMode == 2) {
      // Leaders first, so that a leader's end stops its followers at that very frame.
      std::int32_t followers = 0;
      for (Stream& p : gPhrases) {
        p.rendered = false;
        if (p.used) followers |= p.linkMask;
      }
      for (bool following : {false, true})
        for (std::int32_t slot = 0; slot < kPhraseSlots; ++slot)
          if (gPhrases[slot].used && ((followers >> slot & 1) != 0) == following) {
            RenderStream(gPhrases[slot], slot, mix, send, frames, events, time);
            gPhrases[slot].rendered = true;
          }
    }
    if (gReverb.enabled && gMixHeard)
      for (int i = 0; i < frames; ++i) {
        float wet = gReverb.Process(send[i]);
        mix[i * 2] += wet;
        mix[i * 2 + 1] += wet;
      }
    if (gOutput == 2)  // the handset's mono speaker
      for (int i = 0; i < frames; ++i) mix[i * 2] = mix[i * 2 + 1] = (mix[i * 2] + mix[i * 2 + 1]) * 0.5f;
  }
  for (int i = 0; i < frames * 2; ++i)
    out[i] = static_cast<std::int16_t>(std::clamp(mix[i] * 32767.0f, -32768.0f, 32767.0f));
}

void Deliver(std::vector<PendingEvent>& events) {
  for (const PendingEvent& e : events) e.callback(e.handle, e.event, e.value);
  events.clear();
}

namespace {

bool Silent(const std::int16_t* block, int frames) {
  return std::all_of(block, block + frames * 2, [](std::int16_t v) { return v == 0; });
}

// Nothing sounds or changes until a call wakes the mixer: no stream or phrase plays, none
// has a voice still sounding (a note sent to a stream that does not play, a release tail),
// and nothing waits to be painted. Open streams that only wait (prefetched players) cost
// nothing then: every call that may make one sound or show wakes the mixer.
bool Idle() {
  std::lock_guard<std::mutex> lock(gLock);
  auto still = [](const Stream& s) {
    return !s.used || (s.state != kStreamPlaying && !s.pictureChanged && !s.stopCall &&
                       (!s.synth || fluid_synth_get_active_voice_count(s.synth) == 0));
  };
  return gPaints.empty() && std::all_of(std::begin(gStreams), std::end(gStreams), still) &&
         std::all_of(std::begin(gPhrases), std::end(gPhrases), still);
}

// Sleeps while idle, until woken or stopped; then the sink skips to the block due after the
// waking call. The call's time counts, not the time this thread runs again: on a loaded
// machine that can come blocks later, and the mix would start late.
void SleepWhileIdle() {
  {
    std::lock_guard<std::mutex> lock(gSleepLock);
    gWakeRequested = false;
  }
  if (!Idle()) return;  // a wake after the flag was cleared is seen by the wait below
  std::chrono::steady_clock::time_point woken;
  {
    std::unique_lock<std::mutex> lock(gSleepLock);
    gWake.wait(lock, [] { return gWakeRequested || !gRunning.load(); });
    woken = gWakeRequested ? gWokenAt : std::chrono::steady_clock::now();  // or stopped
  }
  gSink->SkipTo(woken, kBlockFrames);
}

void MixerLoop() {
  pthread_setname_np(pthread_self(), "sound-mixer");  // so that a look at the threads tells what costs
  std::int16_t block[kBlockFrames * 2];
  std::vector<PendingEvent> events;
  int quiet = 0;
  while (gRunning.load()) {
    MixBlock(block, kBlockFrames, events, gSink->NextFrameDue());
    Deliver(events);
    DeliverPaints();
    gSink->Write(block, kBlockFrames);
    quiet = Silent(block, kBlockFrames) ? quiet + 1 : 0;
    if (quiet >= kQuietBlocks) {
      SleepWhileIdle();
      quiet = 0;
    }
  }
}

}  // namespace

void WakeMixer() {
  std::lock_guard<std::mutex> lock(gSleepLock);
  if (!gWakeRequested) gWokenAt = std::chrono::steady_clock::now();
  gWakeRequested = true;
  gWake.notify_one();
}

}  // namespace emu

using namespace emu;

std::int32_t SoftEmu124_capabilities(std::int32_t query) { return query == 3 ? 0 : -1; }

std::int32_t SoftEmu120_initialize(std::int32_t, const void* config, SoftEmuSizeCallback size, void (*)(),
                                   SoftEmuPaintCallback paint, std::int32_t) {
  if (!config) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  gSize = size;
  gPaint = paint;
  gInitialized = true;
  gMode = 1;
  return 0;
}

std::int32_t SoftEmu29_start() {
  std::lock_guard<std::mutex> lock(gLock);
  if (!gInitialized) return -1;
  if (gRunning.load()) return 0;
  gSink = MakeSoundSink(SoundSinkSetting(), kRate);
  gMixHeard = gSink->TakesSamples();
  gRunning = true;
  gMixer = std::thread(MixerLoop);
  return 0;
}

std::int32_t SoftEmu30_stop() {
  if (!gRunning.exchange(false)) return 0;
  WakeMixer();
  if (gMixer.joinable()) gMixer.join();
  gSink.reset();
  std::lock_guard<std::mutex> lock(gLock);
  gMixHeard = true;  // offline rendering
  return 0;
}

std::int32_t SoftEmu121_terminate() {
  SoftEmu30_stop();
  std::lock_guard<std::mutex> lock(gLock);
  for (Stream& s : gStreams) FreeStream(s);
  for (Stream& s : gPhrases) FreeStream(s);
  for (Check& c : gChecks) c = Check{};
  gPhraseCallback = nullptr;
  gReverb = Reverb{};
  gOutput = 1;
  gPaints.clear();
  gPaint = nullptr;
  gSize = nullptr;
  gInitialized = false;
  return 0;
}

std::int32_t SoftEmu41_setting(std::int32_t setting, std::int32_t index, void* value) {
  std::lock_guard<std::mutex> lock(gLock);
  auto* words = static_cast<std::int32_t*>(value);
  if (setting == kSettingOutput) {
    if (!words || *words < 0 || *words > 2) return -1;
    gOutput = *words == 2 ? 2 : 1;  // 0: the default, stereo
    return 0;
  }
  if (setting != kSettingReverb) return 0;  // accepted, without effect here
  switch (index) {
    case kReverbEnable:
      if (!words) return 0;
      if (gReverb.enabled != (*words != 0)) {
        gReverb.enabled = *words != 0;
        gReverb.Configure();
      }
      return 0;
    case kReverbTypeAndTime:
      if (!words) return 0;
      if (words[0] < 0 || words[0] > 9) return words[0] == 0 ? 0 : -1;
      gReverb.type = words[0];
      if (words[1] > 0) gReverb.timeMs = words[1];
      gReverb.Configure();
      return 0;
    case kReverbReadRecord:
      if (!words) return -1;
      *static_cast<SoftEmuReverbRecord*>(value) = {};
      words[0] = 0x40;
      words[7] = gReverb.timeMs;
      return 0;
    case kReverbWriteRecord:
      if (!words) return -1;
      if ((words[0] & 0x40) && words[7] > 0) {
        gReverb.timeMs = words[7];
        gReverb.Configure();
      }
      return 0;
    default: return 0;
  }
}

std::int32_t SoftEmu32_setMode(std::int32_t mode) {
  if (mode != 1 && mode != 2) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  gMode = mode;
  return 0;
}

std::int32_t SoftEmu33_getMode() {
  std::lock_guard<std::mutex> lock(gLock);
  return gMode;
}

void SoftEmuRenderOffline(std::int16_t* out, std::int32_t frames) {
  std::vector<PendingEvent> events;
  while (frames > 0) {
    int n = std::min(frames, kBlockFrames);
    MixBlock(out, n, events, std::nullopt);
    Deliver(events);
    DeliverPaints();
    out += n * 2;
    frames -= n;
  }
}

}  // namespace quor::soundchip
