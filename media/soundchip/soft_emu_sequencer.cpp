// The stream table and the sequence ordinals: loading each kind of content into a
// stream, opening it, its controls, standby, seeking, starting, stopping and freeing it.
//
// The speed (control 0x11110029, percent) moves media time against real time for sequenced
// content: notes, positions and the end all follow it; WAV keeps its rate.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/registry/tone_sequence.h"
#include "media/soundchip/smaf_audio_reader.h"
#include "media/soundchip/soft_emu_state.h"

namespace quor::soundchip {
namespace emu {

// Loads content into a table of streams and moves each stream through its states for the mixer to
// play; a handle is an index into this table. A load parses into a local stream and puts it in a
// free slot; open then ties it to the host's callback and position, standby places it and makes it
// ready, and start and stop switch it. Calls refuse a stream whose state is too low, so that order
// matters. The table is shared with the mixer thread, so it is touched under gLock. Nothing is
// mixed here: calls change the stream, leave the times of a start or stop in it, and wake the
// mixer where needed.
Stream gStreams[kMaxStreams];

// A tone sequence as MIDI messages on channel 0, in milliseconds.
bool ToneSequenceToMidi(const std::uint8_t* data, std::int32_t size, MidiSequence& out) {
  // Ticks are asked for at 1000 a second, so that they serve as the milliseconds of the messages
  // below.
  ToneSequence* s = omToneSeq_create(data, size, 1000, std::malloc, std::free);
  if (!s) return false;
  out = {};
  out.messages.push_back({0, 0xC0, kToneProgram, 0});
  std::uint32_t t = 0;
  ToneNote note;
  while (omToneSeq_nextNote(s, &note) == 1) {
    // Note 255 or zero volume is a rest: it adds no message but still moves the time on.
    if (note.note != 255 && note.volume > 0) {
      // Volume is a percentage: 100 gives velocity 127, 50 gives 63. Velocity 0 must not occur,
      // since MIDI reads such a note-on as a note-off.
      auto velocity = static_cast<std::uint8_t>(std::max(1, note.volume * 127 / 100));
      out.messages.push_back({t, 0x90, note.note, velocity});
      out.messages.push_back({t + static_cast<std::uint32_t>(note.ticks), 0x80, note.note, 0});
    }
    t += static_cast<std::uint32_t>(note.ticks);
  }
  omToneSeq_destroy(s);
  // Messages of equal time keep the order they were added in, so a note's release stays before the
  // next note's start; the other way round, a repeated pitch would be silenced as it begins.
  std::stable_sort(out.messages.begin(), out.messages.end(),
                   [](const MidiMessage& a, const MidiMessage& b) { return a.timeMs < b.timeMs; });
  // The length counts a closing rest: a 500 ms note and a 250 ms rest give 750, though the last
  // message is at 500.
  out.lengthMs = t;
  return true;
}

// The pointer leads into the table, so the caller must hold gLock for as long as it uses it.
Stream* Find(std::int32_t handle) {
  if (handle < 0 || handle >= kMaxStreams || !gStreams[handle].used) return nullptr;
  return &gStreams[handle];
}

// The mixer also calls this under gLock, so the host's integer must stay valid from open until
// close. Part milliseconds are dropped.
void WritePosition(Stream& s) {
  if (s.position) *s.position = static_cast<std::int32_t>(s.frame / kFramesPerMs);
}

}  // namespace emu

using namespace emu;

namespace {

// WAV PCM to stereo at the library's rate, by linear interpolation.
std::vector<float> Resample(const WavSound& wav) {
  std::size_t frames = wav.Frames();
  auto outFrames = static_cast<std::size_t>(static_cast<double>(frames) * kRate / wav.rate);
  std::vector<float> out(outFrames * 2);
  for (std::size_t i = 0; i < outFrames; ++i) {
    // From 8000 Hz, output frame 5 falls at 1.25: a quarter of the way from input frame 1 to frame
    // 2.
    double at = static_cast<double>(i) * wav.rate / kRate;
    auto a = static_cast<std::size_t>(at);
    // The last input frame has no successor, so it is blended with itself instead of reading past
    // the end.
    std::size_t b = std::min(a + 1, frames - 1);
    auto f = static_cast<float>(at - static_cast<double>(a));
    for (int c = 0; c < 2; ++c) {
      // Mono goes to both sides.
      int ch = wav.channels == 2 ? c : 0;
      float va = wav.samples[a * wav.channels + ch], vb = wav.samples[b * wav.channels + ch];
      out[i * 2 + c] = va + (vb - va) * f;
    }
  }
  return out;
}

// Controls that only read the stream.
bool IsQuery(std::uint32_t code) {
  return code == kCtlStreamState || code == kCtlLength || code == kCtlPosition || code == kCtlItem ||
         code == kCtlMarker || code == kCtl3dGet || code == kCtlGetChannelVolume;
}

}  // namespace

// Parsing and synthesis run before the lock is taken, so a long load does not hold up the mix.
// Failures return -1 and leave the table as it was.
std::int32_t SoftEmu42_load(const void* data, std::int32_t size, std::int32_t kind, std::int32_t) {
  Stream loaded;
  loaded.kind = kind;
  auto* bytes = static_cast<const std::uint8_t*>(data);
  std::string error;
  if (kind == kKindMidi || kind == kKindToneSequence) {
    if (!bytes || size <= 0) return -1;
    bool read = kind == kKindMidi ? ReadSmf(bytes, static_cast<std::size_t>(size), loaded.midi, error)
                                  : ToneSequenceToMidi(bytes, size, loaded.midi);
    if (!read) return -1;
    loaded.lengthMs = static_cast<std::int32_t>(loaded.midi.lengthMs);
    if (kind == kKindMidi) loaded.items = MidiItems(loaded.midi);
  } else if (kind == kKindSmaf || kind == kKindPhrase) {
    SmafContent smaf;
    if (!bytes || size <= 0 || !ReadSmaf(bytes, static_cast<std::size_t>(size), smaf, error)) return -1;
    // Measured while smaf is still whole; the score is moved out of it below.
    loaded.lengthMs = static_cast<std::int32_t>(SmafLengthMs(smaf, kind));
    if (kind == kKindSmaf) loaded.voicePart = Speak(Syllables(smaf.voiceScript, 0), 0);
    loaded.midi = std::move(smaf.score);
    loaded.markers = std::move(smaf.markers);
    loaded.items = SmafItems(smaf);
    if (kind == kKindSmaf) loaded.pictures = std::move(smaf.pictures);
  } else if (kind == kKindWav || kind == kKindAudio) {
    WavSound wav;
    if (!bytes || size <= 0) return -1;
    bool read = kind == kKindWav ? ReadWav(bytes, static_cast<std::size_t>(size), wav, error)
                                 : ReadSmafAudio(bytes, static_cast<std::size_t>(size), wav, error);
    if (!read) return -1;
    loaded.pcm = Resample(wav);
    if (kind == kKindWav) loaded.items = WavItems(wav);
    // Two samples make a frame: 48000 samples are 24000 frames, or 750 ms.
    loaded.lengthMs = static_cast<std::int32_t>(loaded.pcm.size() / 2 / kFramesPerMs);
  } else if (kind == kKindVoiceScript) {
    if (!IsVoiceScript(bytes, size)) return -1;
    // The script is copied because a later key shift synthesises the voice from it again.
    loaded.script.assign(bytes, bytes + size);
    loaded.pcm = SynthesizeVoice(loaded.script, 0);
    if (loaded.pcm.empty()) return -1;
    loaded.lengthMs = static_cast<std::int32_t>(loaded.pcm.size() / 2 / kFramesPerMs);
  } else if (kind != kKindEventStream) {
    return -1;
  }
  bool sampled = IsSampled(kind);
  loaded.lengthFrames = static_cast<std::int64_t>(loaded.lengthMs < 0 ? 0 : loaded.lengthMs) * kFramesPerMs;
  // Sampled content ends at its exact last frame. Through whole milliseconds, 24010 frames would
  // become 24000 and lose the last ten.
  if (sampled) loaded.lengthFrames = static_cast<std::int64_t>(loaded.pcm.size() / 2);
  // Sampled kinds have no synthesiser, so code that uses one has to check for it. An event stream
  // gets one, for the messages the host sends it.
  if (!sampled && !(loaded.synth = NewSynth())) return -1;
  loaded.used = true;
  loaded.state = kStreamLoaded;
  std::lock_guard<std::mutex> lock(gLock);
  if (kind == kKindSmaf && SelectSmafBank(loaded.synth, 9, kSmafMelodyBank)) {  // drums only where a track asks
    fluid_synth_program_change(loaded.synth, 9, 0);
    loaded.drums = 0;
  }
  for (std::int32_t h = 0; h < kMaxStreams; ++h)
    if (!gStreams[h].used) {
      gStreams[h] = std::move(loaded);
      return h;
    }
  // The table is full, so no slot takes over the synthesiser made above.
  DeleteSynth(loaded.synth);
  return -1;
}

std::int32_t SoftEmu52_openDefaults(SoftEmuOpenRecord* record) {
  if (!record) return -1;
  *record = {0, nullptr, nullptr, 0, 0, 1};
  return 0;
}

// Only a loaded stream opens; a second open without a close between fails. The callback and
// position are copied, so the record itself may go after the call.
std::int32_t SoftEmu43_open(std::int32_t handle, const SoftEmuOpenRecord* record) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s || !record || s->state != kStreamLoaded) return -1;
  s->callback = record->callback;
  s->position = record->position;
  s->state = kStreamOpen;
  WakeMixer();  // its pictures are painted by the mix
  WritePosition(*s);
  return 0;
}

// The code decides what the argument points to. Most queries answer through it and return 0.
std::int32_t SoftEmu44_control(std::int32_t handle, std::uint32_t code, void* argument) {
  // Handled before the lock because Repaint takes gLock itself, and the mutex is not recursive.
  if (code == kCtlRepaint) return Repaint(handle);
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s) return -1;
  if (!IsQuery(code)) WakeMixer();  // a message may sound, a change may show
  auto* value = static_cast<std::int32_t*>(argument);
  auto* bytes = static_cast<std::uint8_t*>(argument);
  switch (code) {
    case kCtlStreamState: return value ? (*value = s->state, 0) : -1;
    case kCtlLength: return value ? (*value = s->lengthMs, 0) : -1;
    case kCtlPosition: return value ? (*value = static_cast<std::int32_t>(s->frame / kFramesPerMs), 0) : -1;
    case kCtlVolume:
      if (!value || *value < 0 || *value > 127) return -1;
      s->volume = *value;
      return 0;
    case kCtlRepeat:
      if (!value) return -1;
      // Below 1 means without end. With 3, EndOfPass goes round again after the first and second
      // pass and ends after the third.
      s->repeat = *value < 1 ? -1 : *value;
      s->passes = 0;
      return 0;
    // Zero or less switches the end point off, and one beyond the content's end changes nothing,
    // as the mixer takes the earlier of the two.
    case kCtlEndPoint: return value ? (s->endPointMs = *value, 0) : -1;
    case kCtlTick:
      if (!value || *value < 1) return -1;
      // A tick shorter than a block raises several events together: 5 ms gives four for each 20 ms
      // block.
      s->tickMs = *value;
      return 0;
    case kCtlShortMessage:
      // A status byte has its top bit set and data bytes do not. Three bytes are read even for a
      // message that needs two.
      if (!bytes || !s->synth || s->state < kStreamOpen || bytes[0] < 0x80 || ((bytes[1] | bytes[2]) & 0x80)) return -1;
      SendMessage(*s, bytes[0], bytes[1], bytes[2]);
      return 0;
    case kCtlSystemExclusive: {
      auto* message = static_cast<const SoftEmuSystemExclusive*>(argument);
      if (!message || !message->data || !s->synth || s->state < kStreamOpen || message->length < 2 ||
          message->data[0] != 0xF0 || message->data[message->length - 1] != 0xF7)
        return -1;
      // FluidSynth wants the message without its F0 and F7, so a 6-byte message passes 4 bytes.
      // The length check above keeps this count from going negative.
      return fluid_synth_sysex(s->synth, reinterpret_cast<const char*>(message->data + 1), message->length - 2, nullptr,
                               nullptr, nullptr, 0) == FLUID_OK ? 0 : -1;
    }
    case kCtlKeyShift:
      if (!value || *value < -12 || *value > 12) return -1;
      if (s->synth && *value != s->keyShift) fluid_synth_all_notes_off(s->synth, -1);
      if (s->kind == kKindVoiceScript && *value != s->keyShift) s->pcm = SynthesizeVoice(s->script, *value);
      s->keyShift = *value;
      return 0;
    case kCtlSpeed:
      // The mixer divides by the speed, so zero must not get in. At 150, a block of 640 output
      // frames moves sequenced media on by 960.
      if (!value || *value < 1 || *value > 1000) return -1;
      s->speed = *value;
      return 0;
    case kCtlDisplayRect:
      if (!argument) return -1;
      std::memcpy(s->displayRect, argument, sizeof s->displayRect);
      // The planes are unchanged, but the mark makes the next block queue a paint with the new
      // rectangle.
      s->pictureChanged = true;
      return 0;
    case kCtlDisplayMode:
      if (!value || *value < kPaintDisplay || *value > kPaintNone) return -1;
      if (*value != s->displayMode) s->pictureChanged = true;
      s->displayMode = *value;
      return 0;
    case kCtlItem: return ReadItem(s->items, static_cast<SoftEmuItem*>(argument));
    case kCtlMarker: {
      auto* marker = static_cast<SoftEmuMarker*>(argument);
      return marker ? FindMarker(s->markers, marker->tag, &marker->startMs, &marker->endMs) : -1;
    }
    case kCtlPanpot:
      if (!value || *value < 0 || *value > 127) return -1;
      s->panpot = *value;
      return 0;
    case kCtl3dSet:
      if (!argument) return -1;
      // Sets are only gathered in the stream's block here; Commit3d runs when the commit code
      // comes.
      SoftEmuMerge3dBlock(s->block, *static_cast<const Audio3DBlock*>(argument));
      return 0;
    case kCtl3dGet:
      if (!argument) return -1;
      *static_cast<Audio3DBlock*>(argument) = s->block;
      return 0;
    case kCtl3dCommit:
      Commit3d(*s);
      return 0;
    case kCtlVoicePartVolume:
      if (!value || *value < 0 || *value > 127 || s->kind != kKindSmaf) return -1;
      s->voicePartVolume = *value;
      return 0;
    case kCtlChannelVolume:
      if (!bytes || bytes[0] > 15 || bytes[1] > 127 || s->kind != kKindSmaf) return -1;
      s->channelVolume[bytes[0]] = bytes[1];
      // Controller 7 is MIDI channel volume.
      if (s->synth) fluid_synth_cc(s->synth, bytes[0], 7, ChannelVolume(*s, bytes[0]));
      return 0;
    case kCtlGetChannelVolume: {
      if (!bytes || !s->synth || bytes[1] > 15) return -1;
      int cc = 0;
      fluid_synth_get_cc(s->synth, bytes[1], 7, &cc);
      // The volume is the return value itself, so 0 is a valid answer and -1 the failure.
      return cc;
    }
    default: return 0;  // accepted, without effect here
  }
}

std::int32_t SoftEmu45_standby(std::int32_t handle, std::int32_t, std::int32_t ms) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s || s->state < kStreamOpen) return -1;
  WakeMixer();  // the pictures at the new position are painted
  s->state = kStreamReady;
  // Widened before multiplying, since 32 frames a millisecond would overflow 32 bits beyond about
  // 67 million ms. Positions outside the content move to its nearer end.
  std::int64_t frame = std::clamp<std::int64_t>(static_cast<std::int64_t>(ms) * kFramesPerMs, 0, s->lengthFrames);
  // Set before the pictures and the host's position, which are both worked out from it.
  s->frame = frame;
  SeekMidi(*s, frame);
  PositionPictures(*s);
  WritePosition(*s);
  return 0;
}

// Unlike standby, this keeps the state, so a playing stream plays on from the new place.
std::int32_t SoftEmu46_seek(std::int32_t handle, std::int32_t ms) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s || s->state < kStreamOpen) return -1;
  WakeMixer();
  s->frame = std::clamp<std::int64_t>(static_cast<std::int64_t>(ms) * kFramesPerMs, 0, s->lengthFrames);
  SeekMidi(*s, s->frame);
  PositionPictures(*s);
  WritePosition(*s);
  return 0;
}

// Content sounds from the frame the call's time gives; an event stream's ticks keep their
// own time.
std::int32_t SoftEmu47_start(std::int32_t handle) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s || s->state < kStreamReady) return -1;
  // A stream that plays already keeps its first start time. BlockTime turns the time into a frame:
  // a call 5 ms before a block is due sounds at frame 480 of its 640.
  if (s->state != kStreamPlaying && s->kind != kKindEventStream) s->startCall = std::chrono::steady_clock::now();
  s->state = kStreamPlaying;
  WakeMixer();
  return 0;
}

// A playing stream's content goes silent at the frame the call's time gives (its notes end
// there); other notes end at once.
std::int32_t SoftEmu48_stop(std::int32_t handle) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s || s->state < kStreamReady) return -1;
  bool timed = s->state == kStreamPlaying && s->kind != kKindEventStream;
  if (timed) {
    // The mixer finishes the sound from these three values. If a start falls at frame 100 and its
    // stop at frame 420 of the same block, a sampled stream still sounds for those 320 frames.
    s->stopCall = std::chrono::steady_clock::now();
    s->tailStartCall = s->startCall;
    s->tailFrame = s->frame;
  }
  // Cleared only after the copy above, which the tail needs to know where a start not yet heard
  // begins.
  s->startCall.reset();
  if (s->state == kStreamPlaying) s->state = kStreamStopped;
  // For a timed stop the mixer ends the notes at the stop's frame; releasing them here would cut
  // them early.
  if (s->synth && !timed) fluid_synth_all_notes_off(s->synth, -1);
  return 0;
}

std::int32_t SoftEmu49_wait(std::int32_t handle, std::int32_t) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  return s && s->state >= kStreamReady ? 0 : -1;  // preparation is synchronous here
}

// The content stays loaded, so the stream can be opened again.
std::int32_t SoftEmu50_close(std::int32_t handle) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s || s->state < kStreamOpen) return -1;
  s->state = kStreamLoaded;
  s->callback = nullptr;
  s->position = nullptr;
  s->startCall.reset();
  // A stop time left here would keep Idle false and the mixer awake, because a stream that is not
  // open is no longer rendered and nothing would clear it.
  s->stopCall.reset();
  // Cuts the release tails too. Voices left in a synthesiser that is no longer rendered would
  // never die away, and Idle counts them.
  if (s->synth) fluid_synth_all_sounds_off(s->synth, -1);
  DropPaints(handle);
  return 0;
}

// Accepts any state, so an open or playing stream can be unloaded without a close.
std::int32_t SoftEmu51_unload(std::int32_t handle) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s) return -1;
  FreeStream(*s);
  return 0;
}

}  // namespace quor::soundchip
