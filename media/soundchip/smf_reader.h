// Standard MIDI File reader: the tracks of format 0 or 1 merged into one list of channel
// messages in play order, with their times in milliseconds from the tempo map. Every
// length, variable-length number and running status is checked against the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quor::soundchip {

struct MidiMessage {
  std::uint32_t timeMs;
  std::uint8_t status, data1, data2;
};

struct MidiSequence {
  std::vector<MidiMessage> messages;  // by time, stable within one time
  std::uint32_t lengthMs = 0;         // the time of the last event of any track
  std::string copyright, title;       // the first copyright notice; the first track's name
};

// False with a reason for data that is not a readable SMF.
bool ReadSmf(const std::uint8_t* data, std::size_t size, MidiSequence& out, std::string& error);

}  // namespace quor::soundchip
