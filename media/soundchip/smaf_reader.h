// SMAF reader: the chunk tree of a SMAF file ("MMMD" holding "CNTI", then optional data,
// score, audio and graphics tracks, the last two bytes a CRC) and the sequence data of its
// score tracks ("MTR" chunks), in the Handyphone Standard and the Mobile Standard formats
// (uncompressed, or compressed with a Huffman code), as one list of MIDI channel messages
// for a General MIDI synthesiser.
// Every chunk size, variable-length number and event is checked against the data.
//
// Rendered: notes with their gate times, program and bank changes, volume, pan,
// expression, modulation, pitch bend and the Handyphone octave shift. Not rendered: the
// FM and PCM voice definitions of the set-up data (General MIDI programs stand in), stream
// PCM, HV data, audio and graphics tracks, and the seek and phrase information (the whole
// sequence plays).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "media/soundchip/smf_reader.h"

namespace quor::soundchip {

struct SmafContent {
  std::uint8_t contentsClass = 0, contentsType = 0, codeType = 0, copyStatus = 0, copyCount = 0;
  std::vector<std::pair<std::string, std::string>> info;  // the CNTI items: tag, value
  MidiSequence score;                                     // every score track, merged
  int scoreTracks = 0;
};

// False with a reason for data that is not a readable SMAF file.
bool ReadSmaf(const std::uint8_t* data, std::size_t size, SmafContent& out, std::string& error);

}  // namespace quor::soundchip
