// The sound chip's shared state and the functions its parts call in one another: the
// streams (sequences, WAV, SMAF, voice scripts), the phrase slots, the checks, the reverb
// and the mixer thread. Everything here is guarded by gLock; callbacks run outside it.
//   soft_emu_synth.cpp      FluidSynth: settings, the shared SoundFont, channel messages, seeking
//   soft_emu_sequencer.cpp  the stream table and the sequence ordinals (42 to 52)
//   soft_emu_mixer.cpp      the mixer thread, life, settings and modes
//   soft_emu_phrases.cpp    the four phrase slots and their links
//   soft_emu_voice.cpp      voice scripts: syllables to speech
//   soft_emu_smaf_audio.cpp SMAF audio streams
//   soft_emu_3d.cpp         the 3D parameter block
//   soft_emu_reverb.cpp     the reverb of the mix
//   soft_emu_pictures.cpp   SMAF pictures and the paint callback
//   soft_emu_checks.cpp     checks of content (ordinals 35 to 39)
//   soft_emu_items.cpp      content information items and markers
#pragma once

#include <fluidsynth.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/soundchip/smaf_graphics_reader.h"
#include "media/soundchip/smaf_reader.h"
#include "media/soundchip/smf_reader.h"
#include "media/soundchip/soft_emu.h"
#include "media/soundchip/sound_sink.h"
#include "media/soundchip/wav_reader.h"

namespace quor::soundchip::emu {

constexpr int kRate = 32000;
constexpr int kFramesPerMs = kRate / 1000;
constexpr int kBlockFrames = 640;  // 20 ms
constexpr int kMaxStreams = 64;  // loaded at once: players that wait ready, tones, MIDI devices
constexpr int kMaxChecks = 8;
constexpr int kToneProgram = 80;  // square lead: a clear pitch for tones
constexpr int kSmafMelodyBank = 0x7C, kSmafDrumBank = 0x7D;  // bank select MSB of SMAF score tracks

constexpr std::array<std::uint8_t, 16> Filled(std::uint8_t value) {
  std::array<std::uint8_t, 16> a{};
  for (std::uint8_t& v : a) v = value;
  return a;
}

struct PendingEvent {
  SoftEmuEventCallback callback;
  std::int32_t handle, event, value;
};

// A picture for the paint callback: the display's pixels, the part of them to paint and
// where it goes.
struct PendingPaint {
  std::int32_t handle;
  std::int32_t kind;
  std::int16_t rect[4], destination[2];
  std::vector<std::uint16_t> pixels;
  std::int32_t width, height;
};

// Display modes (control 0x10100400): the paint callback's kinds.
constexpr std::int32_t kPaintDisplay = 0, kPaintOffscreen = 1, kPaintNone = 2;

// Content whose samples the library holds (WAV, SMAF audio, voice scripts), not notes.
constexpr bool IsSampled(std::int32_t kind) { return kind == kKindWav || kind == kKindAudio || kind == kKindVoiceScript; }

using CallTime = std::chrono::steady_clock::time_point;

// Items of a content's information by two-letter tag: texts as the file holds them,
// numbers as four bytes, least significant first.
using Items = std::vector<std::pair<std::string, std::string>>;

struct Stream {
  bool used = false;
  std::int32_t kind = 0;
  MidiSequence midi;          // MIDI files and tone sequences
  std::vector<float> pcm;     // WAV, stereo at the library's rate
  fluid_synth_t* synth = nullptr;
  std::int32_t state = 0;
  SoftEmuEventCallback callback = nullptr;
  std::int32_t* position = nullptr;
  std::int64_t frame = 0;          // within the current pass
  std::int64_t lengthFrames = 0;   // 0 for an event stream
  std::int32_t lengthMs = -1;
  std::int32_t repeat = 1;         // -1 endless
  std::int32_t passes = 0;
  std::int32_t endPointMs = -1;
  std::int32_t volume = 127;
  std::int32_t tickMs = 20;
  std::int64_t tickFrames = 0;
  std::size_t next = 0;            // the next MIDI message
  std::int32_t keyShift = 0;       // semitones added to the notes of melodic channels
  std::int32_t speed = 100;        // sequenced content: media time per real time, in percent
  std::int32_t speedRest = 0;      // media frames owed, in hundredths of a frame
  Items items;
  std::vector<SmafMarker> markers;
  // Start and stop sound at the frame their call's time gives (the mixer's BlockTime), not
  // at the next block: a start that has not sounded yet; a stop whose sound has not ended
  // yet (sampled content sounds on from tailFrame until then, after the start it stopped
  // when that had not sounded either; sequenced content ends its notes then).
  std::optional<CallTime> startCall, stopCall, tailStartCall;
  std::int64_t tailFrame = 0;
  std::vector<std::uint8_t> script;  // voice scripts: the text, spoken again on a key shift
  std::uint16_t drums = 1 << 9;    // channels that play drums (never shifted)
  // SMAF: each channel's volume scales the volume its content sets (General MIDI's 100
  // until it sets one); the voice part is the HV script's speech beside the score.
  std::array<std::uint8_t, 16> channelVolume = Filled(127), contentVolume = Filled(100);
  std::vector<float> voicePart;    // stereo, from the start of the sequence
  std::int32_t voicePartVolume = 127;
  std::int32_t panpot = 64;        // phrases: 0 left, 64 centre, 127 right
  std::int32_t linkMask = 0;       // phrases: the slots that follow this one
  int stopAt = -1;                 // phrases: the frame of this block where its leader ended
  bool rendered = false;           // phrases: this block is rendered already
  Audio3DBlock block{};            // merged by kCtl3dSet
  float gainLeft = 1, gainRight = 1, reverbSend = 0;  // from the committed block
  // SMAF pictures: the planes at the position, the next event, and where and whether they
  // are painted (the display rectangle: the content's offset in it, its size, its place on
  // the screen).
  SmafPictures pictures;
  SmafPicturePlanes planes;
  std::size_t nextPicture = 0;
  bool pictureChanged = false;
  std::int16_t displayRect[6] = {};
  std::int32_t displayMode = kPaintDisplay;
};

// The reverb of the mix: four damped feedback combs into two all-passes (Schroeder),
// the comb feedback set so that the tail falls by 60 dB over the reverb time.
struct Reverb {
  static constexpr std::array<int, 4> kCombs = {1031, 1117, 1201, 1279};
  static constexpr std::array<int, 2> kAllPasses = {347, 113};
  bool enabled = false;
  std::int32_t type = 0, timeMs = 1490;
  std::array<std::vector<float>, 4> comb;
  std::array<std::vector<float>, 2> allPass;
  std::array<std::size_t, 4> combAt{};
  std::array<std::size_t, 2> allPassAt{};
  std::array<float, 4> feedback{};
  std::array<float, 4> damped{};

  void Configure();
  float Process(float in);
};

struct Check {
  bool used = false;
  Items items;                     // the content's information, for its metadata
  std::vector<SmafMarker> markers;
  MidiSequence score;              // a SMAF file's score, for its reference events
};

extern std::mutex gLock;
extern Stream gStreams[kMaxStreams];
extern Stream gPhrases[kPhraseSlots];
extern SoftEmuEventCallback gPhraseCallback;
extern Check gChecks[kMaxChecks];
extern SoftEmuPaintCallback gPaint;
extern SoftEmuSizeCallback gSize;
extern std::vector<PendingPaint> gPaints;  // raised while mixing, painted after
extern std::int32_t gMode;
// The mix goes where it is used (false while the null sink only keeps time): streams are
// then only moved on, their notes not synthesised.
extern bool gMixHeard;

// Content information (soft_emu_items.cpp).
std::int32_t FindMarker(const std::vector<SmafMarker>& markers, const char tag[2], std::int32_t* startMs,
                        std::int32_t* endMs);
Items SmafItems(SmafContent& smaf);
Items MidiItems(const MidiSequence& midi);
Items WavItems(const WavSound& wav);
std::int32_t ReadItem(const Items& items, SoftEmuItem* item);

// FluidSynth (soft_emu_synth.cpp). A new synthesiser plays the shared SoundFont; NewSynth
// takes gLock itself (call it without), DeleteSynth runs under gLock.
fluid_synth_t* NewSynth();
void DeleteSynth(fluid_synth_t* synth);
bool SelectSmafBank(fluid_synth_t* synth, int channel, std::uint8_t bank);
std::uint8_t ChannelVolume(const Stream& s, int channel);
void SendMessage(Stream& s, std::uint8_t status, std::uint8_t d1, std::uint8_t d2);
void SeekMidi(Stream& s, std::int64_t frame);
void RenderSynth(Stream& s, float* left, float* right, int frames);
void FreeStream(Stream& s);

// The stream table (soft_emu_sequencer.cpp).
Stream* Find(std::int32_t handle);
void WritePosition(Stream& s);
bool ToneSequenceToMidi(const std::uint8_t* data, std::int32_t size, MidiSequence& out);

// Voice scripts (soft_emu_voice.cpp).
bool IsVoiceScript(const std::uint8_t* data, std::int32_t size);
std::vector<bool> Syllables(const std::vector<std::uint8_t>& script, std::size_t from);
std::vector<float> Speak(const std::vector<bool>& voiced, std::int32_t keyShift);
std::vector<float> SynthesizeVoice(const std::vector<std::uint8_t>& script, std::int32_t keyShift);
std::uint32_t SmafLengthMs(const SmafContent& smaf, std::int32_t kind);

// 3D (soft_emu_3d.cpp).
void Commit3d(Stream& s);

// Pictures (soft_emu_pictures.cpp).
bool HasPictures(const Stream& s);
void AdvancePictures(Stream& s);
void PositionPictures(Stream& s);
void QueuePaint(Stream& s, std::int32_t handle);
void DropPaints(std::int32_t handle);
void DeliverPaints();
std::int32_t Repaint(std::int32_t handle);
void DisplaySize(const SmafPictures& pictures, std::int32_t& width, std::int32_t& height);

// Phrase links (soft_emu_phrases.cpp).
void StopFollowers(std::int32_t slot, int offset);
void StopFollower(Stream& s);

// The mixer (soft_emu_mixer.cpp). `due`: when the block's first frame sounds; none offline,
// where calls sound at the block's start.
void MixBlock(std::int16_t* out, int frames, std::vector<PendingEvent>& events, std::optional<CallTime> due);
void Deliver(std::vector<PendingEvent>& events);
// A call that may make a stream sound or paint wakes the mixer if it sleeps (safe under
// gLock).
void WakeMixer();

}  // namespace quor::soundchip::emu
