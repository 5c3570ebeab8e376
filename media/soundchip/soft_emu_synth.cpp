// The FluidSynth side of the sound chip: the settings and the General MIDI SoundFont, a
// synthesiser for each sequenced stream, the channel messages a stream sends it, seeking
// and rendering.
//
// The SoundFont is loaded once, into a synthesiser that only holds it, and every stream's
// synthesiser plays from that one copy: a player is ready in a millisecond or so, not in the
// time a load takes, and ten players hold one SoundFont in memory, not ten. FluidSynth keeps
// the counts of who uses a shared preset or sample in the SoundFont itself, so every call
// that may change them (program changes, notes, rendering, a synthesiser's birth and
// death) runs under gLock.
//
// A stream's key shift transposes the notes of its melodic channels, never its drums.
#include <fluidsynth.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "media/soundchip/soft_emu_state.h"
#include "vm/platform/log/emu_log.h"

namespace quor::soundchip::emu {
namespace {

fluid_settings_t* gFluidSettings = nullptr;
fluid_synth_t* gFontHolder = nullptr;  // the synthesiser the SoundFont was loaded into
fluid_sfont_t* gSharedFont = nullptr;  // null when there is none to load
std::int64_t gSynthesizedFrames = 0;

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

// The settings and the shared SoundFont, made on the first call (outside gLock: a load takes
// a while, and the mixer goes on meanwhile).
void LoadSoundFont() {
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, Quiet, nullptr);
    gFluidSettings = new_fluid_settings();
    fluid_settings_setnum(gFluidSettings, "synth.sample-rate", kRate);
    fluid_settings_setint(gFluidSettings, "synth.reverb.active", 0);
    fluid_settings_setint(gFluidSettings, "synth.chorus.active", 0);
    fluid_settings_setnum(gFluidSettings, "synth.gain", 0.5);
    std::string path = FindSoundFont();
    if (path.empty()) {
      EmuLogError(__FILE__, __LINE__, "Sound: no General MIDI SoundFont found; MIDI is silent\n");
      return;
    }
    gFontHolder = new_fluid_synth(gFluidSettings);
    int id = gFontHolder ? fluid_synth_sfload(gFontHolder, path.c_str(), 1) : FLUID_FAILED;
    if (id != FLUID_FAILED) gSharedFont = fluid_synth_get_sfont_by_id(gFontHolder, id);
    if (!gSharedFont) EmuLogError(__FILE__, __LINE__, "Sound: SoundFont %s cannot be loaded; MIDI is silent\n", path.c_str());
  });
}

}  // namespace

fluid_synth_t* NewSynth() {
  LoadSoundFont();
  fluid_synth_t* synth = new_fluid_synth(gFluidSettings);
  if (synth && gSharedFont) {
    std::lock_guard<std::mutex> lock(gLock);
    fluid_synth_add_sfont(synth, gSharedFont);
  }
  return synth;
}

void DeleteSynth(fluid_synth_t* synth) {
  if (!synth) return;
  if (gSharedFont) fluid_synth_remove_sfont(synth, gSharedFont);  // the holder keeps it
  delete_fluid_synth(synth);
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
  if (note && !gMixHeard) return;  // a note nobody hears starts no voice (nor would one end)
  if (note && !(s.drums & 1 << channel)) {
    int shifted = d1 + s.keyShift;
    if (shifted < 0 || shifted > 127) return;
    d1 = static_cast<std::uint8_t>(shifted);
  }
  SendToSynth(s.synth, status, d1, d2);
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

void RenderSynth(Stream& s, float* left, float* right, int frames) {
  if (!s.synth) return;
  fluid_synth_write_float(s.synth, frames, left, 0, 1, right, 0, 1);
  gSynthesizedFrames += frames;
}

void FreeStream(Stream& s) {
  DeleteSynth(s.synth);
  s = Stream{};
}

}  // namespace quor::soundchip::emu

namespace quor::soundchip {

std::int64_t SoftEmuSynthesizedFrames() {
  std::lock_guard<std::mutex> lock(emu::gLock);
  return emu::gSynthesizedFrames;
}

}  // namespace quor::soundchip
