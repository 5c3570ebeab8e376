// The media milestone in the real emulator window (offscreen), with the mix written to a
// WAV file: single tones, a tone sequence, a MIDI file and a WAV file played by MIDlets.
// The rendered notes are found by sound_analysis.py (numpy FFT) and checked against the
// notes the MIDlets asked for: frequency within 1 %, duration within 5 %.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "media/registry/sound_chip_control.h"
#include "media/soundchip/soft_emu.h"
#include "vm/platform/VirtualPlatformThread.h"

namespace {

struct Note {
  double startMs, durationMs, hz, peak;
};

double NoteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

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
  std::string WriteDescriptor(const char* midlet) {
    std::string path = Folder() + "/media.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: MediaMidlets\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << "MIDlet-Jar-URL: " << QUOR_MEDIA_JAR << "\nMIDlet-1: Media, , " << midlet << "\n";
    return path;
  }
  // Runs the MIDlet until it prints `done` and powers off; then no stream of the library
  // is left (the MIDlet's end released every player) and the library stops, so the file
  // holds the whole mix.
  void Run(const char* midlet, const char* done) {
    ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor(midlet)}));
    ASSERT_TRUE(WaitForConsole(done)) << Console().toStdString();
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
  static std::string Describe(const std::vector<Note>& notes) {
    std::ostringstream out;
    for (const Note& n : notes) out << n.startMs << " ms: " << n.durationMs << " ms " << n.hz << " Hz " << n.peak << "\n";
    return out.str();
  }
  std::string wav_;
};

void ExpectNote(const Note& n, int midiNote, double durationMs, const std::string& what) {
  EXPECT_NEAR(n.hz, NoteHz(midiNote), NoteHz(midiNote) * 0.01) << what;
  EXPECT_NEAR(n.durationMs, durationMs, durationMs * 0.05) << what;
}

}  // namespace

TEST_F(MediaMidlets, ASingleToneAndAToneSequenceSoundAsAsked) {
  Run("ToneMidlet", "tones done\n");
  QString console = Console();
  for (const char* line : {"tone started\n", "bad sequence refused\n", "sequence duration 1750000\n",
                           "tone player: started\n", "tone player: endOfMedia\n", "tone player: closed\n",
                           "note 200 refused\n"})
    EXPECT_TRUE(console.contains(line)) << line << console.toStdString();
  EXPECT_LT(console.indexOf("tone player: started"), console.indexOf("tone player: endOfMedia"));
  EXPECT_LT(console.indexOf("tone player: endOfMedia"), console.indexOf("tone player: closed"));
  std::vector<Note> notes = Notes();
  // playTone(69, 500, 100); then C4 E4 C4 E4 of 250 ms and G4 of 750 ms at half volume.
  ASSERT_EQ(notes.size(), 6u) << Describe(notes);
  ExpectNote(notes[0], 69, 500, "single tone");
  const int sequence[] = {60, 64, 60, 64};
  for (int i = 0; i < 4; ++i) ExpectNote(notes[1 + i], sequence[i], 250, "sequence note " + std::to_string(i));
  ExpectNote(notes[5], 67, 750, "repeated note");
  EXPECT_NEAR(notes[5].peak / notes[1].peak, 0.5, 0.1) << "volume 50 halves the amplitude\n" << Describe(notes);
  // The sequence starts after the MIDlet's 1.5 s pause (later on a loaded machine).
  EXPECT_GT(notes[1].startMs - notes[0].startMs, 1400) << Describe(notes);
}

TEST_F(MediaMidlets, MidiAndWavPlayersFollowTheirLifeCycle) {
  Run("PlayerMidlet", "players done\n");
  QString console = Console();
  std::string text = console.toStdString();
  for (const char* line : {"midi state 100\n", "midi realized 200 audio/midi\n", "midi duration 1200000\n",
                           "midi state after end 300\n", "midi time set 700000\n", "midi state 0\n",
                           "wav type audio/x-wav duration 400000\n", "wav stopped near 150 ms: true\n",
                           "start after close refused\n", "unknown content refused\n", "broken midi refused\n"})
    EXPECT_TRUE(console.contains(line)) << line << text;
  // The events in order: MIDI started, ended, closed; WAV twice ended in one play, then
  // the volume changes, the stop and the close.
  std::vector<std::string> expected = {"event started 0", "event endOfMedia 1200000", "event closed null",
                                       "event started 0", "event endOfMedia 400000", "event endOfMedia 400000",
                                       "event volumeChanged", "event started 0", "event endOfMedia 400000",
                                       "event volumeChanged", "event started 0", "event endOfMedia 400000",
                                       "event volumeChanged", "event started 0", "event stopped", "event closed null"};
  std::size_t at = 0;
  for (const std::string& e : expected) {
    std::size_t found = text.find(e, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << e << "\n" << text;
    at = found + e.size();
  }
  std::vector<Note> notes = Notes();
  // MIDI: A4 300 ms, C5 300 ms, E5 600 ms. WAV 660 Hz, 400 ms: twice in one play (one
  // note of 800 ms), then at level 50, then muted (silent), then stopped after ~150 ms.
  ASSERT_EQ(notes.size(), 6u) << Describe(notes);
  ExpectNote(notes[0], 69, 300, "midi A4");
  ExpectNote(notes[1], 72, 300, "midi C5");
  ExpectNote(notes[2], 76, 600, "midi E5");
  for (int i = 3; i < 6; ++i) EXPECT_NEAR(notes[i].hz, 660, 6.6) << Describe(notes);
  EXPECT_NEAR(notes[3].durationMs, 800, 40) << Describe(notes);
  EXPECT_NEAR(notes[4].durationMs, 400, 20) << Describe(notes);
  EXPECT_NEAR(notes[3].peak, 0.5, 0.03);
  EXPECT_NEAR(notes[4].peak / notes[3].peak, 63.0 / 127.0, 0.03) << "level 50";
  EXPECT_NEAR(notes[5].durationMs, 150, 60) << Describe(notes);
  // Mute leaves a gap of a whole play (400 ms) plus the pauses between.
  EXPECT_GT(notes[5].startMs - (notes[4].startMs + notes[4].durationMs), 900) << Describe(notes);
}
