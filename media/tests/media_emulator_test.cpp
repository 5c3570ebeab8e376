// The media milestone in the real emulator window (offscreen), with the mix written to a
// WAV file: single tones, a tone sequence, a MIDI file, a WAV file and SMAF files played
// by MIDlets, one of them through a suspend and resume of the MIDlet, one showing its
// pictures on the canvas.
// The rendered notes are found by sound_analysis.py (numpy FFT) and checked against the
// notes the MIDlets asked for: frequency within 1 %, duration within 5 %.
#include <QElapsedTimer>

#include "media/tests/media_midlet_fixture.h"

using namespace media_tests;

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

TEST_F(MediaMidlets, SmafFilesPlayAndAScaleGoesOnAfterASuspend) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("SmafMidlet")}));
  ASSERT_TRUE(WaitForConsole("scale started\n")) << Console().toStdString();
  GuiWait([] { return false; }, 600);  // into the scale's third note
  ASSERT_TRUE(Press(kSuspendKey));
  ASSERT_TRUE(WaitForConsole("paused\n")) << Console().toStdString();
  GuiWait([] { return false; }, 1000);
  ASSERT_TRUE(Press(kResumeKey));
  ASSERT_TRUE(WaitForConsole("smaf done\n")) << Console().toStdString();
  Finish();
  std::string text = Console().toStdString();
  ExpectInOrder(text, {"data source connect start stop: application/x-smaf 1000000\n", "system time base true\n",
                       "other time base refused\n", "smaf type application/x-smaf duration 1000000\n", "event started 0",
                       "event endOfMedia 1000000", "event closed null", "handyphone duration 600000\n",
                       "event started 0", "event endOfMedia 600000", "event closed null", "event started 0",
                       "scale started", "paused", "resumed", "event endOfMedia 2000000", "event closed null"});
  std::vector<Note> notes = Notes();
  // G4 B4 D5 (Mobile Standard), A4 C5 (Handyphone Standard), then the scale.
  ASSERT_GE(notes.size(), 11u) << Describe(notes);
  ExpectNote(notes[0], 67, 250, "mobile G4", kShortNoteToleranceMs);
  ExpectNote(notes[1], 71, 250, "mobile B4", kShortNoteToleranceMs);
  ExpectNote(notes[2], 74, 500, "mobile D5");
  EXPECT_NEAR(notes[2].startMs - notes[0].startMs, 500, 15) << "D5 follows two notes of 250 ms";
  ExpectNote(notes[3], 69, 300, "handyphone A4", kShortNoteToleranceMs);
  ExpectNote(notes[4], 72, 300, "handyphone C5", kShortNoteToleranceMs);
  EXPECT_NEAR(notes[4].startMs - notes[3].startMs, 300, 15) << "C5 follows A4 of 300 ms";
  // The scale: its notes in order; the suspend silences it for a second and cuts the note
  // it came in (that note is not sounded again); every note after the resume is whole.
  const int scale[] = {72, 74, 76, 77, 79, 81, 83, 84};
  std::size_t next = 0, gapAt = 0;
  for (std::size_t i = 5; i < notes.size(); ++i) {
    while (next < 8 && std::fabs(notes[i].hz - NoteHz(scale[next])) > NoteHz(scale[next]) * 0.01) ++next;
    ASSERT_LT(next, 8u) << "note " << i << " is not the scale's next\n" << Describe(notes);
    ++next;
    if (i > 5 && notes[i].startMs - (notes[i - 1].startMs + notes[i - 1].durationMs) > 800) gapAt = i;
  }
  ASSERT_GT(gapAt, 5u) << "no pause in the scale\n" << Describe(notes);
  EXPECT_NEAR(notes.back().hz, NoteHz(84), NoteHz(84) * 0.01) << "the scale played to its end";
  for (std::size_t i = 5; i < notes.size(); ++i) {
    if (i + 1 == gapAt) continue;  // the note the suspend cut
    EXPECT_NEAR(notes[i].durationMs, 250, kShortNoteToleranceMs) << "scale note " << i << "\n" << Describe(notes);
  }
  EXPECT_EQ(notes.size() - 5, 8u - (notes[gapAt - 1].durationMs < 20 ? 1 : 0)) << Describe(notes);
}

namespace {

// pictures.mmf's display by its rules (make_resources.py), shown at (40, 60): dark blue;
// a red 32 x 24 picture at (8, 8) with a transparent 8 x 8 hole at its (12, 8); from
// 600 ms a green 16 x 16 picture at (32, 24) over it; from 1200 ms only the green one, on
// dark red.
constexpr int kShownX = 40, kShownY = 60, kShownWidth = 96, kShownHeight = 64;
constexpr std::uint16_t kWhite = 0x7FFF, kRed = 0x7C00, kGreen = 0x03E0, kDarkBlue = 0x0010, kDarkRed = 0x4000;

std::uint16_t Shown(int phase, int x, int y) {
  auto inside = [&](int left, int top, int width, int height) {
    return x >= left && x < left + width && y >= top && y < top + height;
  };
  if (phase >= 1 && inside(32, 24, 16, 16)) return kGreen;
  if (phase < 2 && inside(8, 8, 32, 24) && !inside(8 + 12, 8 + 8, 8, 8)) return kRed;
  return phase < 2 ? kDarkBlue : kDarkRed;
}

// Three places of the display that tell the phases apart: on the red picture, where the
// green one comes, on the background.
constexpr int kProbes[3][2] = {{10, 10}, {40, 32}, {80, 50}};

}  // namespace

TEST_F(MediaMidlets, ASmafFileShowsItsPicturesOnTheCanvasThroughAVideoControl) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("PictureMidlet")}));
  ASSERT_TRUE(WaitForConsole("pictures hidden\n")) << Console().toStdString();
  EXPECT_EQ(Ink(kShownX, kShownY, kShownX + kShownWidth, kShownY + kShownHeight, kWhite), kShownWidth * kShownHeight)
      << "nothing is shown before setVisible(true)";
  ASSERT_TRUE(WaitForConsole("pictures started\n")) << Console().toStdString();
  struct Seen {
    int phase;
    qint64 at;
  };
  std::vector<Seen> seen;
  QElapsedTimer clock;
  clock.start();
  GuiWait(
      [&] {
        for (int phase = 0; phase < 3; ++phase) {
          bool all = true;
          for (const auto& probe : kProbes)
            all &= Pixel(kShownX + probe[0], kShownY + probe[1]) == Shown(phase, probe[0], probe[1]);
          if (all && (seen.empty() || seen.back().phase != phase)) seen.push_back({phase, clock.elapsed()});
        }
        return Console().contains("pictures ended");
      },
      20000);
  ASSERT_TRUE(WaitForConsole("pictures ended\n")) << Console().toStdString();
  Screenshot("smaf_pictures.png");
  std::vector<int> order;
  for (const Seen& s : seen) order.push_back(s.phase);
  ASSERT_EQ(order, (std::vector<int>{0, 1, 2})) << "the three pictures in their order";
  EXPECT_NEAR(seen[1].at - seen[0].at, 600, 250) << "the green picture 600 ms after the red one";
  EXPECT_NEAR(seen[2].at - seen[1].at, 600, 250) << "the red one cleared 600 ms later";
  int wrong = 0;
  for (int y = 0; y < kShownHeight; ++y)
    for (int x = 0; x < kShownWidth; ++x) wrong += Pixel(kShownX + x, kShownY + y) != Shown(2, x, y);
  EXPECT_EQ(wrong, 0) << "the last picture, pixel for pixel";
  EXPECT_EQ(Pixel(kShownX - 1, kShownY), kWhite) << "the canvas around the pictures";
  EXPECT_EQ(Pixel(kShownX + kShownWidth, kShownY + kShownHeight - 1), kWhite);
  ASSERT_TRUE(WaitForConsole("pictures done\n")) << Console().toStdString();
  Finish();
  std::string text = Console().toStdString();
  EXPECT_NE(text.find("sound-only smaf video none\n"), std::string::npos) << text;
  EXPECT_NE(text.find("pictures source 96 x 64\n"), std::string::npos) << text;
  std::vector<Note> notes = Notes();
  ASSERT_EQ(notes.size(), 4u) << Describe(notes);
  const int keys[] = {67, 71, 74, 79};
  for (int i = 0; i < 4; ++i) ExpectNote(notes[i], keys[i], 400, "note " + std::to_string(i), kShortNoteToleranceMs);
}

// A 90-byte MNG whose empty LOOP of 2^31 - 1 passes would hold the decoder for minutes is
// refused at once with a MediaException that says why: the MIDlet's ticker thread goes
// on, and the end key (answered Yes) ends the MIDlet.
TEST_F(MediaMidlets, AnEndlessMngLoopIsRefusedAndTheEndKeyEndsTheMidlet) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("MngLoopMidlet")}));
  ASSERT_TRUE(WaitForConsole("mng loop refused: the animation's frames, as often as its LOOP chunks replay them, come to more "
                             "than 100000 chunks"))
      << Console().toStdString();
  ASSERT_TRUE(WaitForConsole("mng loop tick 8\n")) << Console().toStdString();
  PressF6();  // the end key: the manager asks "Quit?", and the select key answers Yes
  GuiWait([] { return false; }, 1500);
  Key(13);
  EXPECT_TRUE(WaitForConsole("mng loop destroyed\n")) << Console().toStdString();
  Finish();
}
