// The sound field, phrases, real-time MIDI, pitch and the handset's media lists in the
// real emulator window (offscreen), with the mix written to a WAV file: linked phrases
// start and end together, a 3D source moved from left to right moves the energy across,
// a reverb preset leaves a tail, a MIDI device sounds notes when they are sent, pitch
// shift moves the frequency by the asked semitones. channel_analysis.py and
// sound_analysis.py (numpy) measure the file.
#include <unistd.h>

#include "media/tests/media_midlet_fixture.h"

using namespace media_tests;

namespace {

constexpr double kBufferMs = 20;  // one block of the mix
// A note measured to the analysis' threshold sounds on in the release of its patch.
constexpr double kReleaseMs = 60;

// A rendered note's length against the time between its sends: a block early at most,
// or late by the release.
void ExpectHeldFor(const Note& n, double sentMs, const std::string& what) {
  EXPECT_GE(n.durationMs, sentMs - kBufferMs - 5) << what;
  EXPECT_LE(n.durationMs, sentMs + kReleaseMs) << what;
}

}  // namespace

TEST_F(MediaMidlets, LinkedPhrasesStartOnOneCallAndEndTogether) {
  Run("PhraseMidlet", "phrases done\n");
  std::string console = Console().toStdString();
  ExpectInOrder(console, {"type application/x-smaf-phrase\n", "tracks 4\n", "linked true master set true\n",
                          "leader started", "leader endOfMedia", "ended true\n", "unlinked true\n"});
  // Left: the leader (A4, 400 ms); right: its follower (A4, written 800 ms long).
  std::vector<std::vector<double>> m = Channels("phrases");
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(m[0].size(), 4u);
  double leftOnset = m[0][0], leftEnd = m[0][1], rightOnset = m[0][2], rightEnd = m[0][3];
  EXPECT_NEAR(rightOnset, leftOnset, kBufferMs) << "one start call starts both";
  EXPECT_NEAR(rightEnd, leftEnd, kBufferMs) << "the follower ends with its leader";
  EXPECT_NEAR(leftEnd - leftOnset, 400, 40) << "the leader plays its 400 ms";
  EXPECT_LT(rightEnd - rightOnset, 600) << "the follower is not played to its own end";
}

TEST_F(MediaMidlets, AThreeDSourceMovedFromLeftToRightMovesTheEnergyAcross) {
  Run("Field3dMidlet", "field done\n");
  std::string console = Console().toStdString();
  ExpectInOrder(console, {"channels 4 of 4\n", "skewed orientation refused true\n", "3d mode true 2\n",
                          "channels after 3\n", "position -200 0 0\n", "moved right\n", "ended true\n"});
  std::vector<std::vector<double>> m = Channels("pan");
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(m[0].size(), 2u);
  EXPECT_LT(m[0][0], 0.01) << "on the left, the right channel is 20 dB down";
  EXPECT_GT(m[0][1], 100.0) << "on the right, the left channel is 20 dB down";
}

TEST_F(MediaMidlets, AReverbPresetAddsATailAfterTheNoteEnds) {
  Run("ReverbMidlet", "reverb done\n");
  std::string console = Console().toStdString();
  ExpectInOrder(console, {"preset 7 time 0\n", "preset 55 refused true\n", "preset 0 taken true time 1800\n",
                          "time 50 gives 300\n", "name Generic\n", "ended true\n", "ended true\n"});
  std::vector<std::vector<double>> tails = Channels("tails");
  ASSERT_EQ(tails.size(), 2u) << "a dry note, then a note sent to the reverb";
  double dry = tails[0][1], wet = tails[1][1];
  EXPECT_LT(dry, 1e-3) << "without a send the note ends with its release";
  EXPECT_GT(wet, 0.01) << "the reverb of 1.8 s rings on";
  EXPECT_GT(wet, dry * 20);
}

TEST_F(MediaMidlets, ARealtimeMidiDeviceSoundsNotesWhenTheyAreSent) {
  Run("MidiDeviceMidlet", "device done\n");
  std::string console = Console().toStdString();
  ExpectInOrder(console, {"channel volume 100\n", "long event 11, a lone status -1\n", "sent at 0 ",
                          "closed device refused\n"});
  std::size_t at = console.find("sent at ");
  ASSERT_NE(at, std::string::npos);
  double sent[4];
  ASSERT_EQ(std::sscanf(console.c_str() + at, "sent at %lf %lf %lf %lf", &sent[0], &sent[1], &sent[2], &sent[3]), 4);
  std::vector<Note> notes = Notes();
  ASSERT_EQ(notes.size(), 2u) << Describe(notes);
  EXPECT_NEAR(notes[0].hz, NoteHz(69), NoteHz(69) * 0.01);
  EXPECT_NEAR(notes[1].hz, NoteHz(76), NoteHz(76) * 0.01);
  // Each note lands where it was sent, within a block of the mix (and the analysis' 5 ms).
  EXPECT_NEAR(notes[1].startMs - notes[0].startMs, sent[2] - sent[0], kBufferMs + 5) << Describe(notes);
  ExpectHeldFor(notes[0], sent[1] - sent[0], Describe(notes));
  ExpectHeldFor(notes[1], sent[3] - sent[2], Describe(notes));
}

TEST_F(MediaMidlets, PitchShiftMovesTheRenderedFrequencyByTheAskedSemitones) {
  Run("PitchMidlet", "pitch done\n");
  std::string console = Console().toStdString();
  ExpectInOrder(console, {"range -12000 12000\n", "pitch 0\n", "pitch 7000\n", "pitch -5000\n",
                          "pitch 20000 gives 12000\n"});
  std::vector<Note> notes = Notes();
  ASSERT_EQ(notes.size(), 3u) << Describe(notes);
  const int semitones[] = {0, 7, -5};
  for (int i = 0; i < 3; ++i) {
    double asked = 440.0 * std::pow(2.0, semitones[i] / 12.0);
    EXPECT_NEAR(notes[i].hz, asked, asked * 0.01) << "shift " << semitones[i] << "\n" << Describe(notes);
    ExpectHeldFor(notes[i], 400, Describe(notes));
  }
}

TEST_F(MediaMidlets, TheHandsetMelodyListIsTheFilesOfResMelodyBesideTheProgram) {
  // The working directory stays the test's: the lists come from the program's folder.
  ASSERT_EQ(std::system(("mkdir -p '" + Folder() + "/res/melody/sub' '" + Folder() + "/res/image'").c_str()), 0);
  for (const char* name : {"/res/melody/b.mld", "/res/melody/a.mid", "/res/image/p.png"})
    std::ofstream(Folder() + name) << "x";
  Run("HandsetMediaMidlet", "handset media done\n", "MIDqlet-API: NXCL\n");
  std::string console = Console().toStdString();
  ExpectInOrder(console, {"melodies 2\n", "melody 0 a.mid at 0 path res\\melody\\a.mid\n",
                          "melody 1 b.mld at 1 path res\\melody\\b.mld\n", "melody past the end -1\n",
                          "images 1 first 10000\n", "https true video false keep true\n"});
}

TEST_F(MediaMidlets, SmafAudioPlaysByTypeAndStartsAgainFromItsBeginning) {
  Run("AudioMidlet", "audio done\n");
  std::string console = Console().toStdString();
  ExpectInOrder(console, {"audio started", "audio stopped", "audio started", "audio endOfMedia", "ended true\n"});
  std::vector<Note> notes = Notes();
  ASSERT_EQ(notes.size(), 2u) << Describe(notes);
  for (const Note& n : notes) EXPECT_NEAR(n.hz, 880, 880 * 0.01) << Describe(notes);
  EXPECT_NEAR(notes[0].durationMs, 200, 3 * kBufferMs) << "stopped after 200 ms";
  EXPECT_NEAR(notes[1].durationMs, 400, 2 * kBufferMs) << "the whole wave again, from its beginning";
  EXPECT_NEAR(notes[1].startMs - notes[0].startMs, 500, 4 * kBufferMs);
}

TEST_F(MediaMidlets, TheKaraokeReferenceNativesReadTheInformationAndTheNotesOfEachPart) {
  Run("ReferenceMidlet", "reference done\n", "", {OptionPack::kKaraoke});
  // karaoke.mmf of make_resources.py: "MD:ref1"; C5, E5, G5 on channel 0, C3 on channel 1.
  ExpectInOrder(Console().toStdString(),
                {"info 4 ref1\n", "part 0 count 3 0/72 200/76 400/79\n", "part 1 count 1 0/48\n",
                 "part 0 count 2 0/72 200/76\n", "part 16 count -1\n", "broken info -101 events -1\n",
                 "phrase mode info -102 7\n"});
}
