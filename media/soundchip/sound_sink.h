// Where the mix goes: 16-bit stereo frames at the library's rate. "null" (the default)
// keeps time and discards; "wav:<path>" writes the mix to a WAV file whose header is kept
// valid after every block; "alsa" or "alsa:<device>" plays it on an ALSA device (PulseAudio
// and PipeWire desktops serve the "default" device through their ALSA plug-ins).
#pragma once

#include <chrono>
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
  // Whether the sink uses the frames it is given; one that only keeps time (the null sink)
  // may be given silence in their place.
  virtual bool TakesSamples() const { return true; }
  // The writer stopped writing while nothing sounded, and a call at `woken` asked for
  // sound again. A sink that keeps time goes on at the block (of `blockFrames`) that a
  // writer that never stopped would have mixed first after that call; a WAV file gets the
  // frames between as silence, so that it holds the same frames either way. A device
  // plays nothing meanwhile.
  virtual void SkipTo(std::chrono::steady_clock::time_point woken, int blockFrames) {
    (void)woken;
    (void)blockFrames;
  }
  // When the first frame of the next block written is due: for a sink that keeps time, its
  // place at real time (also while the writer runs late); a device takes a block as soon as
  // it has room for one, so for it that is now, its own buffer's delay staying the same.
  virtual std::chrono::steady_clock::time_point NextFrameDue() const { return std::chrono::steady_clock::now(); }
};

// The sink a setting names; the null sink for an empty or unknown name or one that cannot
// be opened (the reason goes to the log).
std::unique_ptr<SoundSink> MakeSoundSink(const std::string& setting, int rate);

// The sink setting: the environment variable QUOR_SOUND_SINK, else the key "SoundSink" of
// the [Sound] section of the emulator's ini file, else "null".
std::string SoundSinkSetting();

}  // namespace quor::soundchip
