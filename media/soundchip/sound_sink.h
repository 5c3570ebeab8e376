// Where the mix goes: 16-bit stereo frames at the library's rate. "null" (the default)
// keeps time and discards; "wav:<path>" writes the mix to a WAV file whose header is kept
// valid after every block; "alsa" or "alsa:<device>" plays it on an ALSA device (PulseAudio
// and PipeWire desktops serve the "default" device through their ALSA plug-ins).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quor::soundchip {

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Takes `frames` interleaved stereo frames; a sink without a device of its own paces the
  // caller to real time.
  virtual void Write(const std::int16_t* frames, int count) = 0;
  // Whether the writer may stop writing while nothing sounds (a device plays nothing
  // meanwhile); Skip then tells the frames it slept, for a sink that paces the writer.
  virtual bool MaySleep() const { return true; }
  virtual void Skip(int count) { (void)count; }
};

// The sink a setting names; the null sink for an empty or unknown name or one that cannot
// be opened (the reason goes to the log).
std::unique_ptr<SoundSink> MakeSoundSink(const std::string& setting, int rate);

// The sink setting: the environment variable QUOR_SOUND_SINK, else the key "SoundSink" of
// the [Sound] section of the emulator's ini file, else "null".
std::string SoundSinkSetting();

}  // namespace quor::soundchip
