#include "media/soundchip/fuzz/reader_fuzz_targets.h"

#include <cstdlib>
#include <string>

#include "media/registry/tone_sequence.h"
#include "media/soundchip/smaf_audio_reader.h"
#include "media/soundchip/smaf_reader.h"
#include "media/soundchip/smf_reader.h"
#include "media/soundchip/wav_reader.h"

using namespace quor;
using namespace quor::soundchip;

namespace {

// A message the score may hold: a channel message with 7-bit data, or a user event (its
// number 0 to 15), which SMAF scores keep from their exclusive messages.
bool IsScoreMessage(const MidiMessage& m) {
  if (m.status == kUserEventStatus) return m.data1 < 16 && m.data2 == 0;
  return m.status >= 0x80 && m.status < 0xF0 && !((m.data1 | m.data2) & 0x80);
}

// Messages in time order within the length, each one the score may hold.
void CheckSequence(const MidiSequence& midi) {
  std::uint32_t last = 0;
  for (const MidiMessage& m : midi.messages) {
    if (m.timeMs < last || m.timeMs > midi.lengthMs || !IsScoreMessage(m)) std::abort();
    last = m.timeMs;
  }
}

// Pictures within their bounds: every event in time order naming an image there is, every
// image as many pixels as its sides give; the planes compose the whole display.
void CheckPictures(const SmafPictures& pictures) {
  if (pictures.width == 0) return;
  if (pictures.width > 1024 || pictures.height == 0 || pictures.height > 1024) std::abort();
  for (const SmafImage& image : pictures.images)
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) std::abort();
  std::uint32_t last = 0;
  SmafPicturePlanes planes;
  planes.Reset(pictures);
  for (const SmafPictureEvent& e : pictures.events) {
    if (e.timeMs < last || (e.kind == SmafPictureEvent::kShow && e.image >= pictures.images.size())) std::abort();
    last = e.timeMs;
    planes.Apply(pictures, e);
  }
  std::vector<std::uint16_t> frame;
  planes.Compose(pictures, frame);
  if (frame.size() != static_cast<std::size_t>(pictures.width) * pictures.height) std::abort();
}

void CheckSamples(const WavSound& wav) {
  for (float s : wav.samples)
    if (!(s >= -1.0f && s <= 1.0f)) std::abort();
}

}  // namespace

void FuzzSmfReader(const std::uint8_t* data, std::size_t size) {
  MidiSequence midi;
  std::string error;
  if (ReadSmf(data, size, midi, error)) CheckSequence(midi);
}

void FuzzSmafReader(const std::uint8_t* data, std::size_t size) {
  SmafContent smaf;
  std::string error;
  WavSound audio;
  if (ReadSmafAudio(data, size, audio, error)) CheckSamples(audio);
  if (!ReadSmaf(data, size, smaf, error)) return;
  if (smaf.scoreTracks < 1) std::abort();
  CheckSequence(smaf.score);
  CheckPictures(smaf.pictures);
}

void FuzzWavReader(const std::uint8_t* data, std::size_t size) {
  WavSound wav;
  std::string error;
  if (!ReadWav(data, size, wav, error)) return;
  if (wav.samples.size() * static_cast<std::size_t>(wav.bits / 8) > size) std::abort();
  CheckSamples(wav);
}

void FuzzToneSequence(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return;
  ToneSequence* s = omToneSeq_create(data, static_cast<std::int32_t>(size), 2000, std::malloc, std::free);
  if (!s) return;
  ToneNote note;
  std::int64_t total = 0;
  std::int32_t notes = 0, r;
  while ((r = omToneSeq_nextNote(s, &note)) == 1) {
    total += static_cast<std::int64_t>(note.ticks) * 2000;
    ++notes;
  }
  if (r != 0 || total != omToneSeq_getDuration(s) || notes != omToneSeq_getNoteCount(s)) std::abort();
  omToneSeq_seek(s, omToneSeq_getDuration(s) / 2);
  while (omToneSeq_nextNote(s, &note) == 1) {
  }
  omToneSeq_destroy(s);
}
