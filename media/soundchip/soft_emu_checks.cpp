// Checks of content (ordinals 35 to 39): a content read once for its kind, length,
// picture size, information items, section markers and reference events.
//
// The picture size of SMAF content is the graphics track's display size, clipped to the
// screen by the size callback. A part of the reference events (the karaoke's reference) is a
// MIDI channel of the score.
#include <string>

#include "media/soundchip/smaf_audio_reader.h"
#include "media/soundchip/soft_emu_state.h"

namespace quor::soundchip {
namespace emu {

Check gChecks[kMaxChecks];

}  // namespace emu

using namespace emu;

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

}  // namespace quor::soundchip
