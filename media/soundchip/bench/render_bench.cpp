// Renders a 60 s General MIDI file (chords, bass and hi-hat) at 32000 Hz and prints the
// CPU time against the real time: offline (the mix alone), and with --wav OUT.wav through
// the mixer thread and the WAV sink in real time (60 s). With --midi OUT.mid, also writes
// the MIDI file, for the same render by `fluidsynth -F` (same SoundFont and rate).
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <cstdio>
#include <fstream>
#include <vector>

#include "media/soundchip/soft_emu.h"
#include "media/soundchip/tests/media_fixtures.h"

using namespace quor::soundchip;
using media_fixtures::Bytes;

namespace {

// 120 bpm, 480 ticks a quarter: 120 bars of 4/4 in 60 s; per beat a chord of four notes on
// channel 0 (piano), a bass note on channel 1 and a hi-hat on channel 9.
Bytes SixtySeconds() {
  Bytes track;
  auto event = [&](std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
    media_fixtures::Vlq(track, delta);
    track.insert(track.end(), bytes);
  };
  event(0, {0xC0, 0});
  event(0, {0xC1, 33});
  static const int kChords[4][4] = {{60, 64, 67, 72}, {57, 60, 64, 69}, {53, 57, 60, 65}, {55, 59, 62, 67}};
  for (int beat = 0; beat < 120; ++beat) {
    const int* chord = kChords[(beat / 4) % 4];
    for (int n = 0; n < 4; ++n) event(0, {0x90, static_cast<std::uint8_t>(chord[n]), 80});
    event(0, {0x91, static_cast<std::uint8_t>(chord[0] - 24), 90});
    event(0, {0x99, 42, 70});
    event(470, {0x80, static_cast<std::uint8_t>(chord[0]), 0});
    for (int n = 1; n < 4; ++n) event(0, {0x80, static_cast<std::uint8_t>(chord[n]), 0});
    event(0, {0x81, static_cast<std::uint8_t>(chord[0] - 24), 0});
    event(10, {0x89, 42, 0});
  }
  event(0, {0xFF, 0x2F, 0});
  Bytes file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  media_fixtures::Be(file, static_cast<std::uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

}  // namespace

std::int32_t Play(const Bytes& midi) {
  std::int32_t h = SoftEmu42_load(midi.data(), static_cast<std::int32_t>(midi.size()), kKindMidi, 1);
  SoftEmuOpenRecord record;
  SoftEmu52_openDefaults(&record);
  SoftEmu43_open(h, &record);
  SoftEmu45_standby(h, 0, 0);
  SoftEmu47_start(h);
  return h;
}

int main(int argc, char** argv) {
  Bytes midi = SixtySeconds();
  const char* wav = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--midi") == 0)
      std::ofstream(argv[i + 1], std::ios::binary).write(reinterpret_cast<const char*>(midi.data()), midi.size());
    if (std::strcmp(argv[i], "--wav") == 0) wav = argv[i + 1];
  }
  static const char config[72] = {};
  SoftEmu120_initialize(0, config, nullptr, nullptr, nullptr, 0);
  std::clock_t start = std::clock();
  std::int32_t h = Play(midi);
  std::int32_t length = 0;
  SoftEmu44_control(h, kCtlLength, &length);
  std::vector<std::int16_t> out(32000 * 2);
  for (int second = 0; second < 60; ++second) SoftEmuRenderOffline(out.data(), 32000);
  double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
  std::printf("offline: %d ms of MIDI in %.3f s of CPU (load included): %.2f%% of real time\n", length, cpu,
              cpu / 60 * 100);
  SoftEmu51_unload(h);
  if (wav) {
    setenv("QUOR_SOUND_SINK", (std::string("wav:") + wav).c_str(), 1);
    auto wall = std::chrono::steady_clock::now();
    start = std::clock();
    SoftEmu29_start();
    h = Play(midi);
    for (std::int32_t state = kStreamPlaying; state == kStreamPlaying;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      SoftEmu44_control(h, kCtlStreamState, &state);
    }
    SoftEmu30_stop();
    cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
    double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    std::printf("WAV sink, real time: %.1f s played, %.3f s of CPU: %.2f%% of real time\n", real, cpu, cpu / real * 100);
  }
  SoftEmu121_terminate();
  return 0;
}
