// The fixture of the media MIDlet tests: the real emulator window (offscreen) runs a
// MIDlet of the media jar with the mix written to a WAV file, which the analysis scripts
// measure afterwards.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "media/tests/media_descriptor.h"
#include "win_vm_interface.h"
#include "media/registry/sound_chip_control.h"
#include "media/soundchip/soft_emu.h"
#include "vm/platform/VirtualPlatformThread.h"

namespace media_tests {

struct Note {
  double startMs, durationMs, hz, peak;
};

inline double NoteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

class MediaMidlets : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    wav_ = Folder() + "/mix.wav";
    setenv("QUOR_SOUND_SINK", ("wav:" + wav_).c_str(), 1);
  }
  void TearDown() override {
    quor::SoundChipEmuStop();  // the next test gets a file of its own
    unsetenv("QUOR_SOUND_SINK");
    WindowTest::TearDown();
  }
  std::string WriteDescriptor(const char* midlet, const char* attributes = "") {
    return WriteMediaDescriptor(Folder(), "media.jad", midlet, attributes);
  }
  // Runs the MIDlet until it prints `done` and powers off; then no stream of the library
  // is left (the MIDlet's end released every player) and the library stops, so the file
  // holds the whole mix.
  // attributes as for WriteDescriptor; packs: the handset's option packs it needs on.
  void Run(const char* midlet, const char* done, const char* attributes = "",
           std::initializer_list<OptionPack::Flag> packs = {}) {
    ASSERT_TRUE(Start({WriteProject("demo", packs), "-direct", WriteDescriptor(midlet, attributes)}));
    ASSERT_TRUE(WaitForConsole(done)) << Console().toStdString();
    Finish();
  }
  void Finish() {
    PowerOff();
    for (std::int32_t handle = 0; handle < 16; ++handle) {
      std::int32_t state = 0;
      EXPECT_EQ(quor::soundchip::SoftEmu44_control(handle, quor::soundchip::kCtlStreamState, &state), -1)
          << "stream " << handle << " left in state " << state;
    }
    quor::SoundChipEmuStop();
  }
  std::vector<Note> Notes() {
    std::string command = std::string(QUOR_PYTHON) + " " + QUOR_SOUND_ANALYSIS + " " + wav_;
    std::vector<Note> notes;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return notes;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
      Note n;
      if (std::sscanf(line, "%lf %lf %lf %lf", &n.startMs, &n.durationMs, &n.hz, &n.peak) == 4) notes.push_back(n);
    }
    pclose(pipe);
    std::printf("rendered notes:\n%s", Describe(notes).c_str());
    return notes;
  }
  // The lines of numbers that channel_analysis.py prints for a mode.
  std::vector<std::vector<double>> Channels(const char* mode) {
    std::string command = std::string(QUOR_PYTHON) + " " + QUOR_CHANNEL_ANALYSIS + " " + mode + " " + wav_;
    std::vector<std::vector<double>> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return lines;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
      std::istringstream in(line);
      std::vector<double> values;
      for (double v; in >> v;) values.push_back(v);
      if (!values.empty()) lines.push_back(values);
      std::printf("%s %s", mode, line);
    }
    pclose(pipe);
    return lines;
  }
  static std::string Describe(const std::vector<Note>& notes) {
    std::ostringstream out;
    for (const Note& n : notes) out << n.startMs << " ms: " << n.durationMs << " ms " << n.hz << " Hz " << n.peak << "\n";
    return out.str();
  }
  // What the Application menu's Suspend (Ctrl+F5) and Resume (F5) send the handset.
  static bool Press(int functionKey) {
    CWinVMInterface* vm = GetVMInterface();
    if (!vm) return false;
    vm->KeyEvent(functionKey, 1);
    return true;
  }
  std::string wav_;
};

constexpr int kSuspendKey = 116, kResumeKey = 118;

inline void ExpectInOrder(const std::string& text, const std::vector<std::string>& expected) {
  std::size_t at = 0;
  for (const std::string& e : expected) {
    std::size_t found = text.find(e, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << e << "\n" << text;
    at = found + e.size();
  }
}

inline void ExpectNote(const Note& n, int midiNote, double durationMs, const std::string& what, double toleranceMs = 0) {
  EXPECT_NEAR(n.hz, NoteHz(midiNote), NoteHz(midiNote) * 0.01) << what;
  EXPECT_NEAR(n.durationMs, durationMs, std::max(durationMs * 0.05, toleranceMs)) << what;
}

// Short notes are measured to the analysis' resolution: four frames of 5 ms.
constexpr double kShortNoteToleranceMs = 20;

}  // namespace media_tests
