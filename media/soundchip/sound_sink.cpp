#include "media/soundchip/sound_sink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "settings/file_functions.h"
#include "settings/private_profile.h"
#include "vm/platform/log/emu_log.h"

namespace quor::soundchip {
namespace {

// Keeps a writer at real time: each block waits until its own start time comes.
class RealTimeClock {
 public:
  explicit RealTimeClock(int rate) : rate_(rate), start_(std::chrono::steady_clock::now()) {}
  // The frames from the last one written to the start of the first block due at or after
  // `t`: the block during whose wait a call at `t` came, had the writer gone on.
  std::int64_t FramesTo(std::chrono::steady_clock::time_point t, int blockFrames) const {
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(t - start_).count();
    std::int64_t owed = (elapsed * rate_ + 999999) / 1000000 - written_;
    return owed <= 0 ? 0 : (owed + blockFrames - 1) / blockFrames * blockFrames;
  }
  // When the next frame written is due.
  std::chrono::steady_clock::time_point NextDue() const {
    return start_ + std::chrono::microseconds(written_ * 1000000 / rate_);
  }
  void Advance(std::int64_t frames) {
    written_ += frames;
    auto due = NextDue();
    auto now = std::chrono::steady_clock::now();
    // After a long stall (a suspended process, a loaded machine) start again from now
    // rather than rush to catch up.
    if (now - due > std::chrono::milliseconds(200)) {
      start_ = now;
      written_ = 0;
      return;
    }
    std::this_thread::sleep_until(due);
  }

 private:
  int rate_;
  std::chrono::steady_clock::time_point start_;
  std::int64_t written_ = 0;
};

class NullSink : public SoundSink {
 public:
  explicit NullSink(int rate) : clock_(rate) {}
  void Write(const std::int16_t*, int count) override { clock_.Advance(count); }
  bool TakesSamples() const override { return false; }
  void SkipTo(std::chrono::steady_clock::time_point woken, int blockFrames) override {
    clock_.Advance(clock_.FramesTo(woken, blockFrames));
  }
  std::chrono::steady_clock::time_point NextFrameDue() const override { return clock_.NextDue(); }

 private:
  RealTimeClock clock_;
};

void PutLe(std::FILE* f, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>(v >> (8 * i) & 0xFF), f);
}

// The file holds the mix frame by frame at real time, the time the mixer slept as silence.
// The header is rewritten after every block, so the file is a complete WAV whenever a
// reader (a test, a player) looks at it, also while the emulator still runs.
class WavFileSink : public SoundSink {
 public:
  WavFileSink(std::FILE* file, int rate) : file_(file), rate_(rate), clock_(rate) { WriteHeader(); }
  ~WavFileSink() override { std::fclose(file_); }
  void Write(const std::int16_t* frames, int count) override {
    Append(frames, count);
    Finish(count);
  }
  void SkipTo(std::chrono::steady_clock::time_point woken, int blockFrames) override {
    static const std::int16_t kSilence[2 * kSilenceFrames] = {};
    std::int64_t count = clock_.FramesTo(woken, blockFrames);
    for (std::int64_t left = count; left > 0; left -= kSilenceFrames)
      Append(kSilence, static_cast<int>(std::min<std::int64_t>(left, kSilenceFrames)));
    Finish(count);
  }
  std::chrono::steady_clock::time_point NextFrameDue() const override { return clock_.NextDue(); }

 private:
  static constexpr int kSilenceFrames = 1024;
  void Append(const std::int16_t* frames, int count) {
    bytes_.resize(static_cast<std::size_t>(count) * 4);
    for (int i = 0; i < count * 2; ++i) {
      auto v = static_cast<std::uint16_t>(frames[i]);
      bytes_[static_cast<std::size_t>(i) * 2] = static_cast<std::uint8_t>(v & 0xFF);
      bytes_[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    std::fwrite(bytes_.data(), 1, bytes_.size(), file_);
    dataBytes_ += static_cast<std::uint32_t>(count) * 4;
  }
  // The header names the frames appended; then the writer waits for real time to catch up.
  void Finish(std::int64_t count) {
    WriteHeader();
    std::fseek(file_, 0, SEEK_END);
    std::fflush(file_);
    clock_.Advance(count);
  }
  void WriteHeader() {
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite("RIFF", 1, 4, file_);
    PutLe(file_, 36 + dataBytes_, 4);
    std::fwrite("WAVEfmt ", 1, 8, file_);
    PutLe(file_, 16, 4);
    PutLe(file_, 1, 2);  // integer PCM
    PutLe(file_, 2, 2);
    PutLe(file_, static_cast<std::uint32_t>(rate_), 4);
    PutLe(file_, static_cast<std::uint32_t>(rate_) * 4, 4);
    PutLe(file_, 4, 2);
    PutLe(file_, 16, 2);
    std::fwrite("data", 1, 4, file_);
    PutLe(file_, dataBytes_, 4);
  }
  std::FILE* file_;
  int rate_;
  RealTimeClock clock_;
  std::uint32_t dataBytes_ = 0;
  std::vector<std::uint8_t> bytes_;
};

class AlsaSink : public SoundSink {
 public:
  explicit AlsaSink(snd_pcm_t* pcm) : pcm_(pcm) {}
  ~AlsaSink() override {
    snd_pcm_drain(pcm_);
    snd_pcm_close(pcm_);
  }
  void Write(const std::int16_t* frames, int count) override {
    while (count > 0) {
      snd_pcm_sframes_t n = snd_pcm_writei(pcm_, frames, static_cast<snd_pcm_uframes_t>(count));
      if (n < 0) n = snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0 ? -1 : 0;
      if (n < 0) return;  // the device is gone: drop the block
      frames += n * 2;
      count -= static_cast<int>(n);
    }
  }

 private:
  snd_pcm_t* pcm_;
};

std::unique_ptr<SoundSink> OpenAlsa(const std::string& device, int rate) {
  snd_pcm_t* pcm = nullptr;
  int error = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (error == 0)
    error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                               static_cast<unsigned>(rate), 1, 100000);
  if (error < 0) {
    EmuLogError(__FILE__, __LINE__, "Sound: ALSA device %s cannot be opened (%s); no sound\n", device.c_str(), snd_strerror(error));
    if (pcm) snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaSink>(pcm);
}

}  // namespace

std::unique_ptr<SoundSink> MakeSoundSink(const std::string& setting, int rate) {
  std::unique_ptr<SoundSink> sink;
  if (setting.rfind("wav:", 0) == 0) {
    std::FILE* file = std::fopen(setting.c_str() + 4, "wb");
    if (file) sink = std::make_unique<WavFileSink>(file, rate);
    else EmuLogError(__FILE__, __LINE__, "Sound: %s cannot be written; no sound\n", setting.c_str() + 4);
  } else if (setting == "alsa" || setting.rfind("alsa:", 0) == 0) {
    sink = OpenAlsa(setting.size() > 5 ? setting.substr(5) : "default", rate);
  } else if (!setting.empty() && setting != "null") {
    EmuLogError(__FILE__, __LINE__, "Sound: unknown sink %s; no sound\n", setting.c_str());
  }
  return sink ? std::move(sink) : std::make_unique<NullSink>(rate);
}

std::string SoundSinkSetting() {
  if (const char* value = std::getenv("QUOR_SOUND_SINK")) return value;
  return CPrivateProfile(GetProgramFilePath("quor_emulator.ini")).GetString("Sound", "SoundSink", "null");
}

}  // namespace quor::soundchip
