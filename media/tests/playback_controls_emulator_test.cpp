// The playback controls of the sequence players in the real emulator window (offscreen),
// with the mix written to a WAV file: rate and tempo change the rendered notes' timing,
// a stop time ends a note at its media time, a MIDI control's messages sound, the
// metadata of SMAF, MIDI and WAV files is read from their content, a SMAF file with a
// compressed score track (packed by make_resources.py) plays, and a SMAF file's voice-part
// and channel volumes, play end and user events take effect.
#include "media/tests/media_midlet_fixture.h"

using namespace media_tests;

TEST_F(MediaMidlets, RateTempoStopTimeAndMidiControlsShapeTheRenderedNotes) {
  Run("PlaybackMidlet", "playback done\n");
  std::string text = Console().toStdString();
  EXPECT_EQ(text.find("failed"), std::string::npos) << text;
  ExpectInOrder(text, {"rate range 25000 130000\n", "tempo 120000 same control true\n",
                       "rate set 50000 and 500000 gives 130000\n", "tune endOfMedia", "tempo set 156000\n",
                       "tune endOfMedia", "wav rate control false\n", "stop time unset true\n",
                       "stopped at time near 1 s: true\n", "state after stop time 300, stop time reset true\n",
                       "channel volume 90\n", "short long event gives -1\n", "note off sent 3\n",
                       "smaf keys 62: title=Tune contentsclass=0 contentstype=50 copystatus=0 copycount=0\n",
                       "smaf last key endPf\n", "smaf metadata listed true\n",
                       "midi keys 4: copyright=Quor title=Scale\n", "midi last key title\n",
                       "wav keys 9: format=1 channel=1 rate=8000 bits=16 datasize=6400\n", "wav last key datasize\n",
                       "compressed type application/x-smaf duration 1000000\n", "phrases 0 500 500 1000 null\n",
                       "compressed endOfMedia"});
  std::vector<Note> notes = Notes();
  // tune.mid at half rate, then at 130 %; long.mid stopped at 1 s; C5 of the MIDI control;
  // the compressed SMAF score.
  ASSERT_EQ(notes.size(), 11u) << Describe(notes);
  ExpectNote(notes[0], 69, 600, "half rate A4");
  ExpectNote(notes[1], 72, 600, "half rate C5");
  ExpectNote(notes[2], 76, 1200, "half rate E5");
  EXPECT_NEAR(notes[1].startMs - notes[0].startMs, 600, 15) << Describe(notes);
  ExpectNote(notes[3], 69, 300 / 1.3, "fast tempo A4", kShortNoteToleranceMs);
  ExpectNote(notes[4], 72, 300 / 1.3, "fast tempo C5", kShortNoteToleranceMs);
  // The end of a note before silence is where its release falls below three tenths; its
  // start is where the pitch changes, found on 5 ms frames that meet the tune wherever it
  // began: some 30 ms short of the score, give or take one frame.
  ExpectNote(notes[5], 76, 600 / 1.3, "fast tempo E5", 36);
  EXPECT_NEAR(notes[4].startMs - notes[3].startMs, 300 / 1.3, 15) << Describe(notes);
  EXPECT_NEAR(notes[5].startMs - notes[3].startMs, 600 / 1.3, 15) << Describe(notes);
  // The watcher stops the player within a few of its polls of the media time.
  EXPECT_NEAR(notes[6].hz, NoteHz(69), NoteHz(69) * 0.01);
  EXPECT_NEAR(notes[6].durationMs, 1000, 60) << "stopped at 1 s\n" << Describe(notes);
  // The MIDlet's own sleep times the note: loose on a loaded machine.
  EXPECT_NEAR(notes[7].hz, NoteHz(72), NoteHz(72) * 0.01);
  EXPECT_NEAR(notes[7].durationMs, 400, 80) << Describe(notes);
  ExpectNote(notes[8], 67, 250, "compressed G4", kShortNoteToleranceMs);
  ExpectNote(notes[9], 71, 250, "compressed B4", kShortNoteToleranceMs);
  ExpectNote(notes[10], 74, 500, "compressed D5", 30);
  EXPECT_NEAR(notes[10].startMs - notes[8].startMs, 500, 15) << "D5 follows two notes of 250 ms";
}

// parts.mmf three times: as it is, with its voice part and channel 1 at 64, and cut by a
// play end at 500 ms. Voice-part volumes scale the speech linearly, channel volumes as
// General MIDI's volume does (40 log10(v / 127) dB: (64 / 127)^2 in amplitude).
TEST_F(MediaMidlets, SmafPartVolumesAndThePlayEndShapeTheSoundAndUserEventsReachTheListener) {
  Run("SmafControlsMidlet", "smaf controls done\n");
  std::string text = Console().toStdString();
  EXPECT_EQ(text.find("failed"), std::string::npos) << text;
  ExpectInOrder(text, {"controls by type name and class name: true true true\n", "defaults 127 127 -1\n",
                       "plain user event jp.co.dravol.smaf.User 3\n", "plain user event jp.co.dravol.smaf.User 5\n",
                       "plain ended\n", "set 64 64\n", "channel 16 refused\n",
                       "quieter user event jp.co.dravol.smaf.User 3\n",
                       "quieter user event jp.co.dravol.smaf.User 5\n", "quieter ended\n",
                       "play end 500, now 64 64 127 500\n", "cut user event jp.co.dravol.smaf.User 3\n",
                       "cut ended\n", "midi has null null\n"});
  EXPECT_EQ(text.find("cut user event jp.co.dravol.smaf.User 5"), std::string::npos) << "beyond the play end";
  std::vector<Note> notes = Notes();
  ASSERT_EQ(notes.size(), 8u) << Describe(notes);
  // Notes before silence end where the patch's release falls below three tenths of their
  // loudest frame: up to 50 ms late when the note ends at the top of one of its beats.
  constexpr double kReleaseToleranceMs = 50;
  for (int pass = 0; pass < 3; ++pass) {
    const Note& voice = notes[static_cast<std::size_t>(pass) * 3];
    ExpectNote(voice, 57, 150, "the voice part's syllable", kShortNoteToleranceMs);
    ExpectNote(notes[static_cast<std::size_t>(pass) * 3 + 1], 69, pass == 2 ? 200 : 400, "A4 on channel 0",
               kReleaseToleranceMs);
    EXPECT_NEAR(notes[static_cast<std::size_t>(pass) * 3 + 1].startMs - voice.startMs, 300, 15) << Describe(notes);
  }
  ExpectNote(notes[2], 76, 400, "E5 on channel 1", kReleaseToleranceMs);
  ExpectNote(notes[5], 76, 400, "quieter E5 on channel 1", kReleaseToleranceMs);
  EXPECT_NEAR(notes[2].startMs - notes[0].startMs, 900, 15) << Describe(notes);
  EXPECT_NEAR(notes[3].peak / notes[0].peak, 64.0 / 127, 0.03) << "the voice part at 64";
  EXPECT_NEAR(notes[4].peak / notes[1].peak, 1.0, 0.05) << "channel 0 kept its volume";
  EXPECT_NEAR(notes[5].peak / notes[2].peak, (64.0 / 127) * (64.0 / 127), 0.03) << "channel 1 at 64";
  EXPECT_NEAR(notes[7].peak / notes[1].peak, 1.0, 0.05);
}

TEST_F(MediaMidlets, StreamedSourcesFactoriesAndMediaInformationAnswerThisHandset) {
  Run("SourcesMidlet", "sources done\n");
  ExpectInOrder(Console().toStdString(),
                {"profiles 1 31 31 27 30 1 31 0\n", "factories 0 [][] 0 [][]\n", "stream types 0 0 null\n",
                 "smaf streams false -1 0 -1\n", "no stream control 0 -1 null null -1\n",
                 "stream refused: no stream for http://x/\n", "input device on an unknown player 0\n"});
}
