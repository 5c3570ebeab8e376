#include "media/soundchip/soft_emu.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/registry/tone_sequence.h"
#include "media/soundchip/smaf_audio_reader.h"
#include "media/soundchip/smaf_reader.h"
#include "media/soundchip/smf_reader.h"
#include "media/soundchip/sound_sink.h"
#include "media/soundchip/wav_reader.h"
#include "vm/platform/log/emu_log.h"

namespace quor::soundchip {
namespace {

constexpr int kRate = 32000;
constexpr int kFramesPerMs = kRate / 1000;
constexpr int kBlockFrames = 640;  // 20 ms
constexpr int kMaxStreams = 16;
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

  void Configure() {
    for (std::size_t i = 0; i < kCombs.size(); ++i) {
      comb[i].assign(static_cast<std::size_t>(kCombs[i]), 0.0f);
      combAt[i] = 0;
      damped[i] = 0;
      double seconds = static_cast<double>(kCombs[i]) / 32000.0;
      feedback[i] = static_cast<float>(std::pow(10.0, -3.0 * seconds / (std::max(timeMs, 1) / 1000.0)));
    }
    for (std::size_t i = 0; i < kAllPasses.size(); ++i) {
      allPass[i].assign(static_cast<std::size_t>(kAllPasses[i]), 0.0f);
      allPassAt[i] = 0;
    }
  }
  float Process(float in) {
    float out = 0;
    for (std::size_t i = 0; i < comb.size(); ++i) {
      float delayed = comb[i][combAt[i]];
      damped[i] = delayed * 0.8f + damped[i] * 0.2f;
      comb[i][combAt[i]] = in + damped[i] * feedback[i];
      combAt[i] = (combAt[i] + 1) % comb[i].size();
      out += delayed;
    }
    out *= 0.25f;
    for (std::size_t i = 0; i < allPass.size(); ++i) {
      float delayed = allPass[i][allPassAt[i]];
      float y = delayed - 0.5f * out;
      allPass[i][allPassAt[i]] = out + 0.5f * y;
      allPassAt[i] = (allPassAt[i] + 1) % allPass[i].size();
      out = y;
    }
    return out;
  }
};

struct Check {
  bool used = false;
  Items items;                     // the content's information, for its metadata
  std::vector<SmafMarker> markers;
  MidiSequence score;              // a SMAF file's score, for its reference events
};

// A marker by its tag: 0 with its times, -1 when the content names no such section.
std::int32_t FindMarker(const std::vector<SmafMarker>& markers, const char tag[2], std::int32_t* startMs,
                        std::int32_t* endMs) {
  for (const SmafMarker& m : markers)
    if (m.tag[0] == tag[0] && m.tag[1] == tag[1]) {
      if (startMs) *startMs = static_cast<std::int32_t>(m.startMs);
      if (endMs) *endMs = static_cast<std::int32_t>(m.endMs);
      return 0;
    }
  return -1;
}

std::string NumberItem(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

Items SmafItems(SmafContent& smaf) {
  Items items = std::move(smaf.info);
  items.emplace_back("C0", NumberItem(smaf.contentsClass));
  items.emplace_back("C1", NumberItem(smaf.contentsType));
  items.emplace_back("C2", NumberItem(smaf.copyStatus));
  items.emplace_back("C3", NumberItem(smaf.copyCount));
  return items;
}

Items MidiItems(const MidiSequence& midi) {
  Items items;
  if (!midi.copyright.empty()) items.emplace_back("CR", midi.copyright);
  if (!midi.title.empty()) items.emplace_back("ST", midi.title);
  return items;
}

Items WavItems(const WavSound& wav) {
  return {{"W0", NumberItem(1)},
          {"W1", NumberItem(static_cast<std::uint32_t>(wav.channels))},
          {"W2", NumberItem(static_cast<std::uint32_t>(wav.rate))},
          {"W5", NumberItem(static_cast<std::uint32_t>(wav.bits))},
          {"W6", NumberItem(static_cast<std::uint32_t>(wav.samples.size() * static_cast<std::size_t>(wav.bits / 8)))}};
}

// An item by its tag into item->buffer: its whole length, -1 when there is none.
std::int32_t ReadItem(const Items& items, SoftEmuItem* item) {
  if (!item || (item->code != kItemContentsInfo && item->code != kItemShiftJis)) return -1;
  for (const auto& [tag, value] : items)
    if (tag.size() == 2 && tag[0] == item->tag[0] && tag[1] == item->tag[1]) {
      auto length = static_cast<std::int32_t>(value.size());
      if (item->buffer && item->size > 0)
        std::memcpy(item->buffer, value.data(), static_cast<std::size_t>(std::min(length, item->size)));
      return length;
    }
  return -1;
}

std::mutex gLock;
SoftEmuPaintCallback gPaint = nullptr;
SoftEmuSizeCallback gSize = nullptr;
std::vector<PendingPaint> gPaints;  // raised while mixing, painted after
Stream gStreams[kMaxStreams];
Stream gPhrases[kPhraseSlots];
SoftEmuEventCallback gPhraseCallback = nullptr;
Reverb gReverb;
std::int32_t gOutput = 1;
Check gChecks[kMaxChecks];
std::int32_t gMode = 1;
bool gInitialized = false;
std::atomic<bool> gRunning{false};
std::thread gMixer;
std::unique_ptr<SoundSink> gSink;
fluid_settings_t* gFluidSettings = nullptr;
std::string gSoundFont;

void Quiet(int, const char*, void*) {}

std::string FindSoundFont() {
  if (const char* path = std::getenv("QUOR_SOUNDFONT")) return path;
  for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                           "/usr/share/sounds/sf2/TimGM6mb.sf2"})
    if (FILE* f = std::fopen(path, "rb")) {
      std::fclose(f);
      return path;
    }
  return {};
}

fluid_settings_t* FluidSettings() {
  if (!gFluidSettings) {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, Quiet, nullptr);
    gFluidSettings = new_fluid_settings();
    fluid_settings_setnum(gFluidSettings, "synth.sample-rate", kRate);
    fluid_settings_setint(gFluidSettings, "synth.reverb.active", 0);
    fluid_settings_setint(gFluidSettings, "synth.chorus.active", 0);
    fluid_settings_setnum(gFluidSettings, "synth.gain", 0.5);
    gSoundFont = FindSoundFont();
    if (gSoundFont.empty()) EmuLogError(__FILE__, __LINE__, "Sound: no General MIDI SoundFont found; MIDI is silent\n");
  }
  return gFluidSettings;
}

fluid_synth_t* NewSynth() {
  fluid_synth_t* synth = new_fluid_synth(FluidSettings());
  if (synth && !gSoundFont.empty() && fluid_synth_sfload(synth, gSoundFont.c_str(), 1) < 0)
    EmuLogError(__FILE__, __LINE__, "Sound: SoundFont %s cannot be loaded\n", gSoundFont.c_str());
  return synth;
}

// SMAF score tracks choose drums by a bank select on any channel, where General MIDI
// has channel 10: the channel's type follows the bank.
bool SelectSmafBank(fluid_synth_t* synth, int channel, std::uint8_t bank) {
  if (bank != kSmafMelodyBank && bank != kSmafDrumBank) return false;
  fluid_synth_set_channel_type(synth, channel, bank == kSmafDrumBank ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
  fluid_synth_bank_select(synth, channel, bank == kSmafDrumBank ? 128 : 0);
  return true;
}

void SendToSynth(fluid_synth_t* synth, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
  int channel = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, channel, d1); break;
    case 0x90: d2 ? fluid_synth_noteon(synth, channel, d1, d2) : fluid_synth_noteoff(synth, channel, d1); break;
    case 0xA0: fluid_synth_key_pressure(synth, channel, d1, d2); break;
    case 0xB0: fluid_synth_cc(synth, channel, d1, d2); break;
    case 0xC0: fluid_synth_program_change(synth, channel, d1); break;
    case 0xD0: fluid_synth_channel_pressure(synth, channel, d1); break;
    case 0xE0: fluid_synth_pitch_bend(synth, channel, d1 | d2 << 7); break;
    default: break;
  }
}

// The volume a channel sounds at: its content's scaled by the stream's channel volume.
std::uint8_t ChannelVolume(const Stream& s, int channel) {
  auto c = static_cast<std::size_t>(channel);
  return static_cast<std::uint8_t>((s.contentVolume[c] * s.channelVolume[c] + 63) / 127);
}

// One channel message of a stream: SMAF bank selects choose the channel's type, a
// channel's volume is scaled by the stream's, and the notes of melodic channels take the
// stream's key shift.
void SendMessage(Stream& s, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
  if (!s.synth) return;
  int channel = status & 0x0F;
  bool smaf = s.kind == kKindSmaf || s.kind == kKindPhrase;
  if (smaf && (status & 0xF0) == 0xB0 && d1 == 0 && SelectSmafBank(s.synth, channel, d2)) {
    s.drums = static_cast<std::uint16_t>(d2 == kSmafDrumBank ? s.drums | 1 << channel : s.drums & ~(1 << channel));
    return;
  }
  if ((status & 0xF0) == 0xB0 && d1 == 7) {
    s.contentVolume[static_cast<std::size_t>(channel)] = d2;
    d2 = ChannelVolume(s, channel);
  }
  bool note = (status & 0xF0) == 0x80 || (status & 0xF0) == 0x90;
  if (note && !(s.drums & 1 << channel)) {
    int shifted = d1 + s.keyShift;
    if (shifted < 0 || shifted > 127) return;
    d1 = static_cast<std::uint8_t>(shifted);
  }
  SendToSynth(s.synth, status, d1, d2);
}

// The committed 3D block as channel gains: equal-power panning by the bearing of the
// source in the listener's frame (right = up x front), an inverse-distance fall between
// the two rolloff distances, and the reverb send level in percent.
void Commit3d(Stream& s) {
  const std::int32_t* w = s.block.word;
  std::int32_t mode = w[k3dWordSourceMode];
  s.reverbSend = mode == 2 ? 0.0f : std::clamp(w[k3dWordReverbLevel], 0, 100) / 100.0f;
  s.gainLeft = s.gainRight = 1;
  if (mode != 1) return;
  double d[3], front[3], up[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = static_cast<double>(w[2 + i]) - w[20 + i];
    front[i] = w[23 + i];
    up[i] = w[26 + i];
  }
  double right[3] = {up[1] * front[2] - up[2] * front[1], up[2] * front[0] - up[0] * front[2],
                     up[0] * front[1] - up[1] * front[0]};
  double distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  double rightLength = std::sqrt(right[0] * right[0] + right[1] * right[1] + right[2] * right[2]);
  double pan = distance > 0 && rightLength > 0 ? (d[0] * right[0] + d[1] * right[1] + d[2] * right[2]) / (distance * rightLength) : 0;
  double angle = (std::clamp(pan, -1.0, 1.0) + 1) * M_PI / 4;
  double nearest = std::max(1, std::min(w[15], w[16])), farthest = std::max(w[15], w[16]);
  double factor = w[17] / 32768.0;
  double clamped = std::clamp(distance, nearest, std::max(nearest, farthest));
  double gain = nearest / (nearest + factor * (clamped - nearest));
  s.gainLeft = static_cast<float>(std::cos(angle) * gain * M_SQRT2);
  s.gainRight = static_cast<float>(std::sin(angle) * gain * M_SQRT2);
}

// Groups of a 3D block by mask bit: their first word and word count.
struct BlockGroup {
  std::int32_t first, count;
};
constexpr BlockGroup kBlockGroups[16] = {{1, 1},  {2, 3},  {5, 1},  {6, 3},   {9, 3},   {12, 1},  {13, 1},  {14, 1},
                                         {15, 1}, {16, 1}, {17, 2}, {19, 1},  {20, 3},  {23, 3},  {26, 3},  {29, 5}};


// A tone sequence as MIDI messages on channel 0, in milliseconds.
bool ToneSequenceToMidi(const std::uint8_t* data, std::int32_t size, MidiSequence& out) {
  ToneSequence* s = omToneSeq_create(data, size, 1000, std::malloc, std::free);
  if (!s) return false;
  out = {};
  out.messages.push_back({0, 0xC0, kToneProgram, 0});
  std::uint32_t t = 0;
  ToneNote note;
  while (omToneSeq_nextNote(s, &note) == 1) {
    if (note.note != 255 && note.volume > 0) {
      auto velocity = static_cast<std::uint8_t>(std::max(1, note.volume * 127 / 100));
      out.messages.push_back({t, 0x90, note.note, velocity});
      out.messages.push_back({t + static_cast<std::uint32_t>(note.ticks), 0x80, note.note, 0});
    }
    t += static_cast<std::uint32_t>(note.ticks);
  }
  omToneSeq_destroy(s);
  std::stable_sort(out.messages.begin(), out.messages.end(),
                   [](const MidiMessage& a, const MidiMessage& b) { return a.timeMs < b.timeMs; });
  out.lengthMs = t;
  return true;
}

// A voice script: "HV#", then its syllables, one a character (a Shift_JIS character
// takes two bytes); a comma, full stop or space is a pause. Each syllable is a voiced
// tone of 150 ms: five harmonics over a fundamental of 220 Hz moved by the key shift.
// A script of more than a minute of syllables is refused (the whole text is rendered at
// load).
constexpr int kSyllableMs = 150, kVoiceFadeMs = 10;
constexpr std::size_t kMaxSyllables = 400;

bool IsVoiceScript(const std::uint8_t* data, std::int32_t size) {
  return data && size >= 3 && data[0] == 'H' && data[1] == 'V' && data[2] == '#';
}

// The syllables of script text from `from` on, each voiced or a pause; empty for more
// than the syllables a script may have.
std::vector<bool> Syllables(const std::vector<std::uint8_t>& script, std::size_t from) {
  std::vector<bool> voiced;
  for (std::size_t i = from; i < script.size(); ++i) {
    std::uint8_t c = script[i];
    if (c < 0x20) continue;
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead && i + 1 < script.size()) ++i;
    voiced.push_back(!(c == ' ' || c == ',' || c == '.'));
    if (voiced.size() > kMaxSyllables) return {};
  }
  return voiced;
}

// The speech of syllables (stereo at the library's rate).
std::vector<float> Speak(const std::vector<bool>& voiced, std::int32_t keyShift) {
  const int syllable = kSyllableMs * kFramesPerMs, fade = kVoiceFadeMs * kFramesPerMs;
  std::vector<float> pcm(voiced.size() * static_cast<std::size_t>(syllable) * 2, 0.0f);
  double hz = 220.0 * std::pow(2.0, keyShift / 12.0);
  for (std::size_t k = 0; k < voiced.size(); ++k) {
    if (!voiced[k]) continue;
    for (int i = 0; i < syllable; ++i) {
      double t = static_cast<double>(k * static_cast<std::size_t>(syllable) + static_cast<std::size_t>(i)) / kRate;
      double v = 0;
      for (int h = 1; h <= 5; ++h) v += std::sin(2 * M_PI * hz * h * t) / h;
      double envelope = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(syllable - i) / fade});
      auto sample = static_cast<float>(0.2 * v * envelope);
      std::size_t at = (k * static_cast<std::size_t>(syllable) + static_cast<std::size_t>(i)) * 2;
      pcm[at] = pcm[at + 1] = sample;
    }
  }
  return pcm;
}

std::vector<float> SynthesizeVoice(const std::vector<std::uint8_t>& script, std::int32_t keyShift) {
  return Speak(Syllables(script, 3), keyShift);
}

// SMAF content lasts as long as its score or its voice part (which phrases do not
// speak), whichever ends later.
std::uint32_t SmafLengthMs(const SmafContent& smaf, std::int32_t kind) {
  if (kind != kKindSmaf) return smaf.score.lengthMs;
  auto voiceMs = static_cast<std::uint32_t>(Syllables(smaf.voiceScript, 0).size() * kSyllableMs);
  return std::max(smaf.score.lengthMs, voiceMs);
}

// WAV PCM to stereo at the library's rate, by linear interpolation.
std::vector<float> Resample(const WavSound& wav) {
  std::size_t frames = wav.Frames();
  auto outFrames = static_cast<std::size_t>(static_cast<double>(frames) * kRate / wav.rate);
  std::vector<float> out(outFrames * 2);
  for (std::size_t i = 0; i < outFrames; ++i) {
    double at = static_cast<double>(i) * wav.rate / kRate;
    auto a = static_cast<std::size_t>(at);
    std::size_t b = std::min(a + 1, frames - 1);
    auto f = static_cast<float>(at - static_cast<double>(a));
    for (int c = 0; c < 2; ++c) {
      int ch = wav.channels == 2 ? c : 0;
      float va = wav.samples[a * wav.channels + ch], vb = wav.samples[b * wav.channels + ch];
      out[i * 2 + c] = va + (vb - va) * f;
    }
  }
  return out;
}

Stream* Find(std::int32_t handle) {
  if (handle < 0 || handle >= kMaxStreams || !gStreams[handle].used) return nullptr;
  return &gStreams[handle];
}

void WritePosition(Stream& s) {
  if (s.position) *s.position = static_cast<std::int32_t>(s.frame / kFramesPerMs);
}

bool HasPictures(const Stream& s) { return s.pictures.width > 0; }

// The planes take every picture event up to the stream's position.
void AdvancePictures(Stream& s) {
  std::size_t before = s.nextPicture;
  while (s.nextPicture < s.pictures.events.size() &&
         static_cast<std::int64_t>(s.pictures.events[s.nextPicture].timeMs) * kFramesPerMs <= s.frame)
    s.planes.Apply(s.pictures, s.pictures.events[s.nextPicture++]);
  if (s.nextPicture != before) s.pictureChanged = true;
}

// The planes as they stand at the stream's position, from the start.
void PositionPictures(Stream& s) {
  if (!HasPictures(s)) return;
  s.planes.Reset(s.pictures);
  s.nextPicture = 0;
  AdvancePictures(s);
  s.pictureChanged = true;
}

// The display's pixels and the part of them that the display rectangle shows, for the
// paint callback; false when it shows nothing.
bool MakePaint(Stream& s, std::int32_t kind, PendingPaint& paint) {
  if (!HasPictures(s) || !gPaint || kind == kPaintNone) return false;
  const std::int16_t* d = s.displayRect;  // offset x, offset y, width, height, x, y
  int width = s.pictures.width, height = s.pictures.height;
  int left = std::max(0, -d[0]), top = std::max(0, -d[1]);
  int right = std::min(width, d[2] - d[0]), bottom = std::min(height, d[3] - d[1]);
  if (d[2] <= 0 || d[3] <= 0 || left >= right || top >= bottom) return false;
  s.planes.Compose(s.pictures, paint.pixels);
  paint.kind = kind;
  paint.rect[0] = static_cast<std::int16_t>(left);
  paint.rect[1] = static_cast<std::int16_t>(top);
  paint.rect[2] = static_cast<std::int16_t>(right - left);
  paint.rect[3] = static_cast<std::int16_t>(bottom - top);
  paint.destination[0] = static_cast<std::int16_t>(std::clamp(d[4] + d[0] + left, -32768, 32767));
  paint.destination[1] = static_cast<std::int16_t>(std::clamp(d[5] + d[1] + top, -32768, 32767));
  paint.width = width;
  paint.height = height;
  return true;
}

// A changed picture goes to the paint callback after the block.
void QueuePaint(Stream& s, std::int32_t handle) {
  if (!s.pictureChanged) return;
  s.pictureChanged = false;
  PendingPaint paint;
  paint.handle = handle;
  if (MakePaint(s, s.displayMode, paint)) gPaints.push_back(std::move(paint));
}

// A closed stream's pictures are not painted any more.
void DropPaints(std::int32_t handle) {
  gPaints.erase(std::remove_if(gPaints.begin(), gPaints.end(), [handle](const PendingPaint& p) { return p.handle == handle; }),
                gPaints.end());
}

void DeliverPaints() {
  std::vector<PendingPaint> paints;
  SoftEmuPaintCallback paint;
  {
    std::lock_guard<std::mutex> lock(gLock);
    paints.swap(gPaints);
    paint = gPaint;
  }
  for (const PendingPaint& p : paints)
    if (paint) paint(p.kind, 0, 0, p.rect, p.destination, p.pixels.data(), p.width, p.height);
}

// Puts a MIDI stream at ms: sounds off, every message before ms but the notes applied.
void SeekMidi(Stream& s, std::int64_t frame) {
  if (!s.synth) return;
  fluid_synth_all_sounds_off(s.synth, -1);
  s.next = 0;
  while (s.next < s.midi.messages.size() &&
         static_cast<std::int64_t>(s.midi.messages[s.next].timeMs) * kFramesPerMs < frame) {
    const MidiMessage& m = s.midi.messages[s.next++];
    if ((m.status & 0xF0) != 0x90 && (m.status & 0xF0) != 0x80) SendMessage(s, m.status, m.data1, m.data2);
  }
}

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

void RenderSynth(Stream& s, float* left, float* right, int frames) {
  if (s.synth) fluid_synth_write_float(s.synth, frames, left, 0, 1, right, 0, 1);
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

// Renders one stream for `frames` frames, adding into mix (stereo).
void StopFollowers(std::int32_t slot, int offset);
void StopFollower(Stream& s);

void RenderStream(Stream& s, std::int32_t handle, float* mix, float* send, int frames, std::vector<PendingEvent>& events) {
  if (s.state < kStreamOpen) return;
  float left[kBlockFrames], right[kBlockFrames], voice[kBlockFrames];
  std::fill(left, left + frames, 0.0f);
  std::fill(right, right + frames, 0.0f);
  std::fill(voice, voice + frames, 0.0f);
  int done = 0;
  bool sequenced = s.kind == kKindMidi || s.kind == kKindToneSequence || s.kind == kKindSmaf || s.kind == kKindPhrase;
  while (done < frames) {
    if (s.stopAt >= 0 && done >= s.stopAt) StopFollower(s);
    int n = frames - done;
    if (s.stopAt >= 0) n = std::min(n, s.stopAt - done);
    if (s.state == kStreamPlaying && s.kind != kKindEventStream) {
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
      if (s.kind == kKindWav || s.kind == kKindVoiceScript || s.kind == kKindAudio)
        for (int i = 0; i < n; ++i) {
          left[done + i] = s.pcm[static_cast<std::size_t>(s.frame + i) * 2];
          right[done + i] = s.pcm[static_cast<std::size_t>(s.frame + i) * 2 + 1];
        }
      if (!s.voicePart.empty()) SpeakVoicePart(s, voice + done, n, speed);
      std::int64_t advance = static_cast<std::int64_t>(n) * speed + s.speedRest;
      s.frame += advance / 100;
      s.speedRest = static_cast<std::int32_t>(advance % 100);
    }
    RenderSynth(s, left + done, right + done, n);
    done += n;
  }
  for (int i = 0; i < frames; ++i) {
    left[i] += voice[i];
    right[i] += voice[i];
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
  float gain = s.volume / 127.0f;
  float panLeft = s.gainLeft, panRight = s.gainRight;
  if (s.panpot != 64) {
    double angle = s.panpot / 127.0 * M_PI / 2;
    panLeft *= static_cast<float>(std::cos(angle) * M_SQRT2);
    panRight *= static_cast<float>(std::sin(angle) * M_SQRT2);
  }
  for (int i = 0; i < frames; ++i) {
    float l = left[i] * gain * panLeft, r = right[i] * gain * panRight;
    mix[i * 2] += l;
    mix[i * 2 + 1] += r;
    if (s.reverbSend > 0) send[i] += (left[i] + right[i]) * 0.5f * gain * s.reverbSend;
  }
}

// One block of the mix under the lock; the events it raised, to be delivered after.
void MixBlock(std::int16_t* out, int frames, std::vector<PendingEvent>& events) {
  float mix[kBlockFrames * 2] = {};
  float send[kBlockFrames] = {};
  {
    std::lock_guard<std::mutex> lock(gLock);
    for (std::int32_t h = 0; h < kMaxStreams; ++h)
      if (gStreams[h].used) RenderStream(gStreams[h], h, mix, send, frames, events);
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
            RenderStream(gPhrases[slot], slot, mix, send, frames, events);
            gPhrases[slot].rendered = true;
          }
    }
    if (gReverb.enabled)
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

void MixerLoop() {
  std::int16_t block[kBlockFrames * 2];
  std::vector<PendingEvent> events;
  while (gRunning.load()) {
    MixBlock(block, kBlockFrames, events);
    Deliver(events);
    DeliverPaints();
    gSink->Write(block, kBlockFrames);
  }
}

void FreeStream(Stream& s) {
  if (s.synth) delete_fluid_synth(s.synth);
  s = Stream{};
}

}  // namespace

void SoftEmuMerge3dBlock(Audio3DBlock& into, const Audio3DBlock& from) {
  for (int bit = 0; bit < 16; ++bit)
    if (from.word[0] & 1 << bit)
      for (int i = 0; i < kBlockGroups[bit].count; ++i)
        into.word[kBlockGroups[bit].first + i] = from.word[kBlockGroups[bit].first + i];
  into.word[0] |= from.word[0] & 0xFFFF;
}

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
  gRunning = true;
  gMixer = std::thread(MixerLoop);
  return 0;
}

std::int32_t SoftEmu30_stop() {
  if (!gRunning.exchange(false)) return 0;
  if (gMixer.joinable()) gMixer.join();
  gSink.reset();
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

std::int32_t SoftEmu62_dropPhrases() {
  std::lock_guard<std::mutex> lock(gLock);
  for (Stream& s : gPhrases) FreeStream(s);
  return 0;
}

namespace {

// The size the host gives the content's pictures on its display: what the size callback
// answers, the pictures' own size without one.
void DisplaySize(const SmafPictures& pictures, std::int32_t& width, std::int32_t& height) {
  width = pictures.width;
  height = pictures.height;
  SoftEmuSizeCallback size;
  {
    std::lock_guard<std::mutex> lock(gLock);
    size = gSize;
  }
  if (size && width > 0) size(0, pictures.width, pictures.height, &width, &height);
  if (width <= 0 || height <= 0) width = height = 0;
}

}  // namespace

std::int32_t SoftEmu35_checkOpen(const void* data, std::int32_t size, std::int32_t kind, SoftEmuCheckInfo* info) {
  if (!data || size <= 0 || !info) return -1;
  auto* bytes = static_cast<const std::uint8_t*>(data);
  std::string error;
  std::uint32_t lengthMs = 0;
  std::int32_t width = 0, height = 0;
  Items items;
  std::vector<SmafMarker> markers;
  MidiSequence score;
  if (kind == kKindMidiCheck || kind == kKindMidi) {
    MidiSequence midi;
    if (!ReadSmf(bytes, static_cast<std::size_t>(size), midi, error)) return -1;
    lengthMs = midi.lengthMs;
    items = MidiItems(midi);
    kind = kKindMidiCheck;
  } else if (kind == kKindSmaf || kind == kKindPhrase) {
    SmafContent smaf;
    if (!ReadSmaf(bytes, static_cast<std::size_t>(size), smaf, error)) return -1;
    lengthMs = SmafLengthMs(smaf, kind);
    markers = std::move(smaf.markers);
    items = SmafItems(smaf);
    score = std::move(smaf.score);
    if (kind == kKindSmaf) DisplaySize(smaf.pictures, width, height);
  } else if (kind == kKindWav) {
    WavSound wav;
    if (!ReadWav(bytes, static_cast<std::size_t>(size), wav, error)) return -1;
    lengthMs = static_cast<std::uint32_t>(wav.Frames() * 1000 / static_cast<std::size_t>(wav.rate));
    items = WavItems(wav);
  } else if (kind == kKindToneSequence) {
    MidiSequence tones;
    if (!ToneSequenceToMidi(bytes, size, tones)) return -1;
    lengthMs = tones.lengthMs;
  } else if (kind == kKindVoiceScript) {
    if (!IsVoiceScript(bytes, size)) return -1;
    std::vector<float> pcm = SynthesizeVoice(std::vector<std::uint8_t>(bytes, bytes + size), 0);
    if (pcm.empty()) return -1;
    lengthMs = static_cast<std::uint32_t>(pcm.size() / 2 / kFramesPerMs);
  } else if (kind == kKindAudio) {
    WavSound wav;
    if (!ReadSmafAudio(bytes, static_cast<std::size_t>(size), wav, error)) return -1;
    lengthMs = static_cast<std::uint32_t>(wav.Frames() * 1000 / static_cast<std::size_t>(wav.rate));
  } else {
    return -1;
  }
  std::lock_guard<std::mutex> lock(gLock);
  for (std::int32_t c = 0; c < kMaxChecks; ++c)
    if (!gChecks[c].used) {
      gChecks[c].used = true;
      gChecks[c].items = std::move(items);
      gChecks[c].markers = std::move(markers);
      gChecks[c].score = std::move(score);
      *info = {static_cast<std::uint32_t>(kind), 0, lengthMs, static_cast<std::int16_t>(width),
               static_cast<std::int16_t>(height)};
      return c;
    }
  return -1;
}

std::int32_t SoftEmu36_checkClose(std::int32_t check) {
  std::lock_guard<std::mutex> lock(gLock);
  if (check < 0 || check >= kMaxChecks || !gChecks[check].used) return -1;
  gChecks[check] = Check{};
  return 0;
}

std::int32_t SoftEmu37_checkItem(std::int32_t check, SoftEmuItem* item) {
  std::lock_guard<std::mutex> lock(gLock);
  if (check < 0 || check >= kMaxChecks || !gChecks[check].used) return -1;
  return ReadItem(gChecks[check].items, item);
}

std::int32_t SoftEmu38_checkMarker(std::int32_t check, const char tag[2], std::int32_t* startMs, std::int32_t* endMs) {
  std::lock_guard<std::mutex> lock(gLock);
  if (check < 0 || check >= kMaxChecks || !gChecks[check].used || !tag) return -1;
  return FindMarker(gChecks[check].markers, tag, startMs, endMs);
}

// The reference events of a part are the notes its channel sings: each note-on's time in
// milliseconds and its key, in play order, as many as the record holds.
std::int32_t SoftEmu39_referenceEvents(std::int32_t check, std::int32_t part, SoftEmuReferenceRecord* record) {
  std::lock_guard<std::mutex> lock(gLock);
  if (check < 0 || check >= kMaxChecks || !gChecks[check].used || !record || record->count < 0) return -1;
  if (part < 0 || part > 15 || (record->count > 0 && (!record->times || !record->values))) return -1;
  std::int32_t found = 0;
  for (const MidiMessage& m : gChecks[check].score.messages) {
    if (found == record->count) break;
    if (m.status != (0x90 | part) || m.data2 == 0) continue;
    record->times[found] = static_cast<std::int32_t>(m.timeMs);
    record->values[found] = m.data1;
    ++found;
  }
  record->count = found;
  return 0;
}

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
    loaded.lengthMs = static_cast<std::int32_t>(loaded.pcm.size() / 2 / kFramesPerMs);
  } else if (kind == kKindVoiceScript) {
    if (!IsVoiceScript(bytes, size)) return -1;
    loaded.script.assign(bytes, bytes + size);
    loaded.pcm = SynthesizeVoice(loaded.script, 0);
    if (loaded.pcm.empty()) return -1;
    loaded.lengthMs = static_cast<std::int32_t>(loaded.pcm.size() / 2 / kFramesPerMs);
  } else if (kind != kKindEventStream) {
    return -1;
  }
  bool sampled = kind == kKindWav || kind == kKindVoiceScript || kind == kKindAudio;
  loaded.lengthFrames = static_cast<std::int64_t>(loaded.lengthMs < 0 ? 0 : loaded.lengthMs) * kFramesPerMs;
  if (sampled) loaded.lengthFrames = static_cast<std::int64_t>(loaded.pcm.size() / 2);
  if (!sampled && !(loaded.synth = NewSynth())) return -1;
  if (kind == kKindSmaf && SelectSmafBank(loaded.synth, 9, kSmafMelodyBank)) {  // drums only where a track asks
    fluid_synth_program_change(loaded.synth, 9, 0);
    loaded.drums = 0;
  }
  loaded.used = true;
  loaded.state = kStreamLoaded;
  std::lock_guard<std::mutex> lock(gLock);
  for (std::int32_t h = 0; h < kMaxStreams; ++h)
    if (!gStreams[h].used) {
      gStreams[h] = std::move(loaded);
      return h;
    }
  if (loaded.synth) delete_fluid_synth(loaded.synth);
  return -1;
}

std::int32_t SoftEmu52_openDefaults(SoftEmuOpenRecord* record) {
  if (!record) return -1;
  *record = {0, nullptr, nullptr, 0, 0, 1};
  return 0;
}

std::int32_t SoftEmu43_open(std::int32_t handle, const SoftEmuOpenRecord* record) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s || !record || s->state != kStreamLoaded) return -1;
  s->callback = record->callback;
  s->position = record->position;
  s->state = kStreamOpen;
  WritePosition(*s);
  return 0;
}

namespace {

// The stream's picture now, painted at once by the caller's thread in the display mode.
std::int32_t Repaint(std::int32_t handle) {
  PendingPaint paint;
  SoftEmuPaintCallback callback;
  {
    std::lock_guard<std::mutex> lock(gLock);
    Stream* s = Find(handle);
    if (!s || s->state < kStreamOpen) return -1;
    if (!MakePaint(*s, s->displayMode, paint)) return 0;
    callback = gPaint;
  }
  callback(paint.kind, 0, 0, paint.rect, paint.destination, paint.pixels.data(), paint.width, paint.height);
  return 0;
}

}  // namespace

std::int32_t SoftEmu44_control(std::int32_t handle, std::uint32_t code, void* argument) {
  if (code == kCtlRepaint) return Repaint(handle);
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s) return -1;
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
      s->repeat = *value < 1 ? -1 : *value;
      s->passes = 0;
      return 0;
    case kCtlEndPoint: return value ? (s->endPointMs = *value, 0) : -1;
    case kCtlTick:
      if (!value || *value < 1) return -1;
      s->tickMs = *value;
      return 0;
    case kCtlShortMessage:
      if (!bytes || !s->synth || s->state < kStreamOpen || bytes[0] < 0x80 || ((bytes[1] | bytes[2]) & 0x80)) return -1;
      SendMessage(*s, bytes[0], bytes[1], bytes[2]);
      return 0;
    case kCtlSystemExclusive: {
      auto* message = static_cast<const SoftEmuSystemExclusive*>(argument);
      if (!message || !message->data || !s->synth || s->state < kStreamOpen || message->length < 2 ||
          message->data[0] != 0xF0 || message->data[message->length - 1] != 0xF7)
        return -1;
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
      if (!value || *value < 1 || *value > 1000) return -1;
      s->speed = *value;
      return 0;
    case kCtlDisplayRect:
      if (!argument) return -1;
      std::memcpy(s->displayRect, argument, sizeof s->displayRect);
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
      if (s->synth) fluid_synth_cc(s->synth, bytes[0], 7, ChannelVolume(*s, bytes[0]));
      return 0;
    case kCtlGetChannelVolume: {
      if (!bytes || !s->synth || bytes[1] > 15) return -1;
      int cc = 0;
      fluid_synth_get_cc(s->synth, bytes[1], 7, &cc);
      return cc;
    }
    default: return 0;  // accepted, without effect here
  }
}

std::int32_t SoftEmu45_standby(std::int32_t handle, std::int32_t, std::int32_t ms) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s || s->state < kStreamOpen) return -1;
  s->state = kStreamReady;
  std::int64_t frame = std::clamp<std::int64_t>(static_cast<std::int64_t>(ms) * kFramesPerMs, 0, s->lengthFrames);
  s->frame = frame;
  SeekMidi(*s, frame);
  PositionPictures(*s);
  WritePosition(*s);
  return 0;
}

std::int32_t SoftEmu46_seek(std::int32_t handle, std::int32_t ms) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s || s->state < kStreamOpen) return -1;
  s->frame = std::clamp<std::int64_t>(static_cast<std::int64_t>(ms) * kFramesPerMs, 0, s->lengthFrames);
  SeekMidi(*s, s->frame);
  PositionPictures(*s);
  WritePosition(*s);
  return 0;
}

std::int32_t SoftEmu47_start(std::int32_t handle) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s || s->state < kStreamReady) return -1;
  s->state = kStreamPlaying;
  return 0;
}

std::int32_t SoftEmu48_stop(std::int32_t handle) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s || s->state < kStreamReady) return -1;
  if (s->state == kStreamPlaying) s->state = kStreamStopped;
  if (s->synth) fluid_synth_all_notes_off(s->synth, -1);
  return 0;
}

std::int32_t SoftEmu49_wait(std::int32_t handle, std::int32_t) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  return s && s->state >= kStreamReady ? 0 : -1;  // preparation is synchronous here
}

std::int32_t SoftEmu50_close(std::int32_t handle) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s || s->state < kStreamOpen) return -1;
  s->state = kStreamLoaded;
  s->callback = nullptr;
  s->position = nullptr;
  if (s->synth) fluid_synth_all_sounds_off(s->synth, -1);
  DropPaints(handle);
  return 0;
}

std::int32_t SoftEmu51_unload(std::int32_t handle) {
  std::lock_guard<std::mutex> lock(gLock);
  Stream* s = Find(handle);
  if (!s) return -1;
  FreeStream(*s);
  return 0;
}

std::int32_t SoftEmu82_voiceLoad(const void* data, std::int32_t size, std::int32_t) {
  return SoftEmu42_load(data, size, kKindVoiceScript, 1);
}

std::int32_t SoftEmu83_voiceOpen(std::int32_t handle, std::int32_t, SoftEmuEventCallback callback) {
  SoftEmuOpenRecord record;
  SoftEmu52_openDefaults(&record);
  record.callback = callback;
  return SoftEmu43_open(handle, &record);
}

std::int32_t SoftEmu85_voiceStandby(std::int32_t handle) { return SoftEmu45_standby(handle, 0, 0); }
std::int32_t SoftEmu86_voiceSeek(std::int32_t handle, std::int32_t, std::int32_t ms) { return SoftEmu46_seek(handle, ms); }
std::int32_t SoftEmu87_voiceStart(std::int32_t handle, std::int32_t) { return SoftEmu47_start(handle); }
std::int32_t SoftEmu88_voiceStop(std::int32_t handle) { return SoftEmu48_stop(handle); }
std::int32_t SoftEmu89_voiceClose(std::int32_t handle) { return SoftEmu50_close(handle); }
std::int32_t SoftEmu90_voiceUnload(std::int32_t handle) { return SoftEmu51_unload(handle); }

std::int32_t SoftEmu73_audioLoad(const void* data, std::int32_t size, std::int32_t) {
  return SoftEmu42_load(data, size, kKindAudio, 1);
}

std::int32_t SoftEmu74_audioOpen(std::int32_t handle, std::int32_t zero, SoftEmuEventCallback callback) {
  return SoftEmu83_voiceOpen(handle, zero, callback);
}

std::int32_t SoftEmu75_audioControl(std::int32_t handle, std::uint32_t code, void* argument) {
  return SoftEmu44_control(handle, code, argument);
}

std::int32_t SoftEmu76_audioStandby(std::int32_t handle) { return SoftEmu45_standby(handle, 0, 0); }
std::int32_t SoftEmu77_audioSeek(std::int32_t handle, std::int32_t, std::int32_t ms) { return SoftEmu46_seek(handle, ms); }
std::int32_t SoftEmu78_audioStart(std::int32_t handle, std::int32_t) { return SoftEmu47_start(handle); }
std::int32_t SoftEmu79_audioStop(std::int32_t handle) { return SoftEmu48_stop(handle); }
std::int32_t SoftEmu80_audioClose(std::int32_t handle) { return SoftEmu50_close(handle); }
std::int32_t SoftEmu81_audioUnload(std::int32_t handle) { return SoftEmu51_unload(handle); }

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

std::int32_t PhraseStatus(const Stream& s) {
  switch (s.state) {
    case kStreamPlaying: return kPhrasePlaying;
    case kStreamStopped: return kPhrasePaused;
    default: return kPhraseReady;
  }
}

}  // namespace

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
  SelectSmafBank(loaded.synth, 9, kSmafMelodyBank);
  fluid_synth_program_change(loaded.synth, 9, 0);
  loaded.drums = 0;
  loaded.used = true;
  loaded.state = kStreamReady;
  std::lock_guard<std::mutex> lock(gLock);
  if (gMode != 2 || gPhrases[slot].used) {
    delete_fluid_synth(loaded.synth);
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

void SoftEmuRenderOffline(std::int16_t* out, std::int32_t frames) {
  std::vector<PendingEvent> events;
  while (frames > 0) {
    int n = std::min(frames, kBlockFrames);
    MixBlock(out, n, events);
    Deliver(events);
    DeliverPaints();
    out += n * 2;
    frames -= n;
  }
}

}  // namespace quor::soundchip
