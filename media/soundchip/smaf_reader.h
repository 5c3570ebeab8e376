// SMAF reader: the chunk tree of a SMAF file ("MMMD" holding "CNTI", then optional data,
// score, audio and graphics tracks, the last two bytes a CRC) and the sequence data of its
// score tracks ("MTR" chunks), in the Handyphone Standard and the Mobile Standard formats
// (uncompressed, or compressed with a Huffman code), as one list of MIDI channel messages
// for a General MIDI synthesiser.
// Every chunk size, variable-length number and event is checked against the data.
//
// Rendered: notes with their gate times, program and bank changes, volume, pan,
// expression, modulation, pitch bend and the Handyphone octave shift; the voice part,
// the script of the first HV script chunk ("Mhvs" in an HV data chunk "Mthv" of a score
// track), spoken from the start of the sequence like a voice script. User events are
// exclusive messages 43 79 06 7F 10 n F7 (n 0 to 15), kept in the score as status 0xFF
// with data byte n. Not rendered: the FM and PCM voice definitions of the set-up data
// (General MIDI programs stand in), stream PCM, audio tracks, the HV set-up (the script's
// own pitch and timing), and the start and stop points (the whole sequence plays). The
// phrase items of the seek and phrase information ("MspI": items "TAG:" value ",", a
// phrase's value its start and end as two four-byte tick counts, most significant byte
// first) are read as markers. The first graphics track gives the pictures when it follows
// smaf_graphics_reader.h; one that does not is passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "media/soundchip/smaf_graphics_reader.h"
#include "media/soundchip/smf_reader.h"

namespace quor::soundchip {

// A section of the score that the seek and phrase information names: its two-letter tag
// ("PA" melody A, "PB", "PE" ending, "PI" intro, "PK" interlude, "PS" climax, "PR" refrain,
// "P0" to "Pf") and where it starts and ends.
struct SmafMarker {
  char tag[2];
  std::uint32_t startMs, endMs;
};

struct SmafContent {
  std::uint8_t contentsClass = 0, contentsType = 0, codeType = 0, copyStatus = 0, copyCount = 0;
  std::vector<std::pair<std::string, std::string>> info;  // the CNTI items: tag, value
  std::vector<SmafMarker> markers;                        // of the first score track that has any
  MidiSequence score;                                     // every score track, merged
  std::vector<std::uint8_t> voiceScript;                  // the voice part's syllables
  int scoreTracks = 0;
  SmafPictures pictures;                                  // of the first graphics track
};

// The score's status byte of a user event, whose first data byte is its number.
constexpr std::uint8_t kUserEventStatus = 0xFF;

// False with a reason for data that is not a readable SMAF file.
bool ReadSmaf(const std::uint8_t* data, std::size_t size, SmafContent& out, std::string& error);

}  // namespace quor::soundchip
