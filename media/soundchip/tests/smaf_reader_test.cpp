// The SMAF reader: the score track events of both formats (and of compressed Mobile
// Standard tracks) as timed MIDI messages, the content information items, and a clear
// refusal for every broken chunk, number, event and compressed stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "media/soundchip/smaf_reader.h"
#include "media/soundchip/tests/media_fixtures.h"

using namespace quor::soundchip;
using media_fixtures::Bytes;

namespace {

// Chunk names the tests look for in a built file.
constexpr std::string_view kScriptTag = "Mhvs", kTrackTag = "MTR";

// One expected message without its second data byte; tests that care about a velocity or a
// controller value check data2 by index.
struct Expected {
  std::uint32_t timeMs;
  std::uint8_t status, data1;
};

void ExpectMessages(const MidiSequence& score, const std::vector<Expected>& expected) {
  // The loop indexes both lists by the expected count, so the sizes must match first. A failure
  // here returns from this helper, not from the calling test.
  ASSERT_EQ(score.messages.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(score.messages[i].timeMs, expected[i].timeMs) << "message " << i;
    EXPECT_EQ(score.messages[i].status, expected[i].status) << "message " << i;
    EXPECT_EQ(score.messages[i].data1, expected[i].data1) << "message " << i;
  }
}

}  // namespace

TEST(SmafReader, MobileStandardNotesLastTheirGateTimesInTimebaseUnits) {
  // Timebase 4 ms: 75 units are 300 ms. A note-off comes before the note-on of its time.
  Bytes file = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 75}, {72, 75}, {76, 150}}));
  SmafContent smaf;
  std::string error;
  ASSERT_TRUE(ReadSmaf(file.data(), file.size(), smaf, error)) << error;
  EXPECT_EQ(smaf.scoreTracks, 1);
  // Key 69 sounds for 75 units, 0 to 300 ms, key 72 until 600 ms, and key 76 for 150 units more,
  // until 1200 ms. The notes meet exactly, so the order of the messages at 300 and 600 ms is part
  // of the check.
  ExpectMessages(smaf.score, {{0, 0xC0, 80}, {0, 0x90, 69}, {300, 0x80, 69}, {300, 0x90, 72}, {600, 0x80, 72},
                              {600, 0x90, 76}, {1200, 0x80, 76}});
  EXPECT_EQ(smaf.score.messages[1].data2, 100);
  EXPECT_EQ(smaf.score.lengthMs, 1200u);
}

TEST(SmafReader, CompressedMobileStandardTracksReadAsTheirPlainSequence) {
  // The gate times add up to 75 + 75 + 150 + 20 + 20 = 340 units, or 1360 ms. Key 69 is repeated
  // at the end, so the note-off of one note and the note-on of the next share both key and time.
  Bytes sequence = media_fixtures::SmafMobileNotes({{69, 75}, {72, 75}, {76, 150}, {69, 20}, {69, 20}});
  SmafContent plain, compressed;
  std::string error;
  Bytes file = media_fixtures::Smaf(sequence);
  ASSERT_TRUE(ReadSmaf(file.data(), file.size(), plain, error)) << error;
  // Format 1 tells the reader to unpack the sequence before it reads events; the plain file above
  // takes the fixture's default format.
  file = media_fixtures::Smaf(media_fixtures::HuffmanCompress(sequence), 1);
  ASSERT_TRUE(ReadSmaf(file.data(), file.size(), compressed, error)) << error;
  ASSERT_EQ(compressed.score.messages.size(), plain.score.messages.size());
  for (std::size_t i = 0; i < plain.score.messages.size(); ++i) {
    EXPECT_EQ(compressed.score.messages[i].timeMs, plain.score.messages[i].timeMs) << i;
    EXPECT_EQ(compressed.score.messages[i].status, plain.score.messages[i].status) << i;
    EXPECT_EQ(compressed.score.messages[i].data1, plain.score.messages[i].data1) << i;
  }
  EXPECT_EQ(compressed.score.lengthMs, plain.score.lengthMs);
  // Comparing the two readings alone would pass if both were wrong in the same way, so the plain
  // length is also held to a number.
  EXPECT_EQ(plain.score.lengthMs, 1360u);
}

TEST(SmafReader, BrokenCompressedSequencesAreRefused) {
  Bytes sequence = media_fixtures::SmafMobileNotes({{60, 10}, {62, 10}});
  Bytes packed = media_fixtures::HuffmanCompress(sequence);
  Bytes larger = packed, empty = packed, huge = packed, cut(packed.begin(), packed.end() - 2);
  // The first four bytes are the unpacked size, high byte first, so index 3 is its low byte. In
  // the same way 0x7F at index 0 makes the size at least 2,130,706,432 bytes.
  larger[3] = static_cast<std::uint8_t>(larger[3] + 40);  // more bytes than the codes give
  empty[0] = empty[1] = empty[2] = empty[3] = 0;
  huge[0] = 0x7F;
  Bytes leafOnly{0, 0, 0, 4, 0x00, 0x00};  // a tree of one leaf: four zero bytes, no events
  Bytes branches(4 + 80, 0xFF);            // a tree of branches only, deeper than any code
  branches[3] = 10;
  struct Case {
    const char* name;
    Bytes data;
  };
  // The cases fail at different stages. The one-leaf tree can be unpacked, but the zero bytes it
  // gives are no valid sequence; in the cut tree, 0x80 opens a branch and the data ends before its
  // children are complete.
  for (const Case& c : {Case{"size larger than the codes", larger}, Case{"size 0", empty}, Case{"size 2 GB", huge},
                        Case{"codes cut", cut}, Case{"size cut", {0, 0}}, Case{"one-leaf tree", leafOnly}, Case{"tree cut", {0, 0, 0, 4, 0x80}},
                        Case{"tree of branches", branches}}) {
    Bytes file = media_fixtures::Smaf(c.data, 1);
    SmafContent smaf;
    std::string error;
    EXPECT_FALSE(ReadSmaf(file.data(), file.size(), smaf, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(SmafReader, HandyphoneStandardNotesTakeOctaveShiftsAndTwoByteNumbers) {
  // A note byte holds the channel in its top two bits, the octave in the next two and the note in
  // the low four. 0x29 is channel 0, octave 2, note 9: 36 + 24 + 9 = 69, and the shift adds 12 for
  // key 81. 0x50 is channel 1, octave 1, note 0: 36 + 12 = 48. The two-byte number 0x80 0x48 is (0
  // + 1) × 128 + 72 = 200, where a MIDI variable-length number would give 72.
  Bytes sequence = {0x00, 0x00, 0x30, 80,    // program 80 on channel 0
                    0x00, 0x00, 0x32, 0x01,  // octave shift +1 on channel 0
                    0x00, 0x29, 100,         // A of octave 2, shifted: key 81, gate 100 units
                    100,  0x50, 0x80, 0x48,  // after 100 units, C of octave 1 on channel 1: key 48, gate 200
                    0x00, 0x00, 0xB7, 90,    // volume 90 on channel 2
                    0x80, 0x48, 0x00, 0x00, 0x00};  // after 200 units, the end
  Bytes file = media_fixtures::Smaf(sequence, 0, 0x02, 1);
  SmafContent smaf;
  std::string error;
  ASSERT_TRUE(ReadSmaf(file.data(), file.size(), smaf, error)) << error;
  // At 400 ms the messages come as note-off, controller, note-on, although the volume stands after
  // the second note in the sequence.
  ExpectMessages(smaf.score, {{0, 0xC0, 80}, {0, 0x90, 81}, {400, 0x80, 81}, {400, 0xB2, 7}, {400, 0x91, 48},
                              {1200, 0x81, 48}});
  EXPECT_EQ(smaf.score.messages[3].data2, 90);
  EXPECT_EQ(smaf.score.lengthMs, 1200u);
}

TEST(SmafReader, ContentInformationItemsAreRead) {
  // The doubled backslash is one byte in the file. It escapes the comma after it, which then
  // belongs to the title instead of ending the item, and the reader drops the backslash.
  Bytes file = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{60, 10}}), 2, 0x02, 5, "ST:Tu\\,ne,AN:Me,");
  SmafContent smaf;
  std::string error;
  ASSERT_TRUE(ReadSmaf(file.data(), file.size(), smaf, error)) << error;
  EXPECT_EQ(smaf.contentsType, 0x32);
  ASSERT_EQ(smaf.info.size(), 2u);
  EXPECT_EQ(smaf.info[0], std::make_pair(std::string("ST"), std::string("Tu,ne")));
  EXPECT_EQ(smaf.info[1], std::make_pair(std::string("AN"), std::string("Me")));
}

TEST(SmafReader, PhraseItemsOfTheSeekAndPhraseChunkAreMarkersInMilliseconds) {
  // Timebase 4 ms. A start point item and a cut phrase item are passed over.
  Bytes seek{'s', 't', ':', 0, 0, 0, 0, ','};
  // PhraseItem takes the letter after P, then the start and end in timebase units: 'A', 0, 50 is
  // read as PA from 0 to 200 ms.
  for (Bytes item : {media_fixtures::PhraseItem('A', 0, 50), media_fixtures::PhraseItem('R', 50, 100),
                     media_fixtures::PhraseItem('3', 10, 20)})
    seek.insert(seek.end(), item.begin(), item.end());
  // A phrase item needs eight bytes, a four-byte start and a four-byte end, high byte first; this
  // one has two.
  seek.insert(seek.end(), {'P', 'B', ':', 0, 1, ','});
  seek.insert(seek.end(), {'P', 'E', ':', 0, 0, 0, 9, 0, 0, 0, 1, ','});  // ends before it starts
  Bytes file = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{60, 100}}), 2, 0x02, 5, "ST:Tune,", seek);
  SmafContent smaf;
  std::string error;
  ASSERT_TRUE(ReadSmaf(file.data(), file.size(), smaf, error)) << error;
  // Three of the six items remain, in file order and not by time: P3 starts at 40 ms, before PR at
  // 200 ms, yet stays last.
  ASSERT_EQ(smaf.markers.size(), 3u);
  // The explicit length of 2 means the check does not depend on a terminator after the tag.
  EXPECT_EQ(std::string(smaf.markers[0].tag, 2), "PA");
  EXPECT_EQ(smaf.markers[0].startMs, 0u);
  EXPECT_EQ(smaf.markers[0].endMs, 200u);
  EXPECT_EQ(std::string(smaf.markers[1].tag, 2), "PR");
  EXPECT_EQ(smaf.markers[1].startMs, 200u);
  EXPECT_EQ(smaf.markers[1].endMs, 400u);
  EXPECT_EQ(std::string(smaf.markers[2].tag, 2), "P3");
  EXPECT_EQ(smaf.markers[2].endMs, 80u);
}

TEST(SmafReader, UserEventsAreKeptInTheScoreAndOtherExclusiveMessagesAreNot) {
  // Timebase 4 ms: user event 3 at 200 ms; then a number beyond 15 and another message.
  Bytes s{0x00, 0xC0, 80};
  media_fixtures::Vlq(s, 50);
  // The single zero bytes are durations, so the two dropped messages also lie at 200 ms. The
  // exclusive message gives its length, 3, and then three bytes including the closing 0xF7. The
  // note starts 25 units later, at 300 ms, with a gate of 25 units, and the sequence ends at 400
  // ms.
  for (Bytes part : {media_fixtures::SmafUserEvent(3), Bytes{0x00}, media_fixtures::SmafUserEvent(16), Bytes{0x00},
                     Bytes{0xF0, 0x03, 0x43, 0x79, 0xF7}, Bytes{25, 0x90, 69, 100, 25, 25, 0xFF, 0x2F, 0x00}})
    s.insert(s.end(), part.begin(), part.end());
  Bytes file = media_fixtures::Smaf(s);
  SmafContent smaf;
  std::string error;
  ASSERT_TRUE(ReadSmaf(file.data(), file.size(), smaf, error)) << error;
  ExpectMessages(smaf.score, {{0, 0xC0, 80}, {200, kUserEventStatus, 3}, {300, 0x90, 69}, {400, 0x80, 69}});
  EXPECT_EQ(smaf.score.lengthMs, 400u);
}

TEST(SmafReader, TheVoicePartIsTheScriptOfTheFirstHvScriptChunk) {
  Bytes file = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{60, 10}}), 2, 0x02, 5, "ST:Tune,", {}, "ka,ra");
  SmafContent smaf;
  std::string error;
  ASSERT_TRUE(ReadSmaf(file.data(), file.size(), smaf, error)) << error;
  EXPECT_EQ(std::string(smaf.voiceScript.begin(), smaf.voiceScript.end()), "ka,ra");
  // The script chunk's size beyond its HV data chunk.
  auto at = static_cast<std::size_t>(std::search(file.begin(), file.end(), kScriptTag.begin(), kScriptTag.end()) - file.begin());
  // A chunk starts with a four-byte name and a four-byte size, high byte first, so this is the low
  // byte of the size. Nine bytes hold an inner chunk's eight-byte header and one byte more, too
  // few for the five characters of the script.
  file[at + 7] = 9;
  EXPECT_FALSE(ReadSmaf(file.data(), file.size(), smaf, error));
  EXPECT_EQ(error, "chunk size beyond its parent");
}

TEST(SmafReader, BrokenFilesAreRefusedWithAReason) {
  Bytes notes = media_fixtures::SmafMobileNotes({{60, 10}});
  Bytes good = media_fixtures::Smaf(notes);
  auto withSequence = [](Bytes sequence) { return media_fixtures::Smaf(sequence); };
  Bytes fileSize = good, noInfo = good, noTrack = good, cut(good.begin(), good.end() - 12);
  noTrack[static_cast<std::size_t>(std::search(good.begin(), good.end(), kTrackTag.begin(), kTrackTag.end()) - good.begin())] = 'A';
  fileSize[4] = 0x7F;     // the file size beyond the data
  // The file header takes eight bytes, a name and a size, so the name CNTI fills bytes 8 to 11 and
  // this is its last letter.
  noInfo[11] = 'X';       // CNTI missing
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Some sequences need a closer look. The cut gate time 0x81 has its continuation bit set with no
  // byte after it, and the exclusive message claims 127 bytes where two are left. The largest
  // four-byte number is 268,435,455 units; at 4 ms that is 1,073,741,820 ms, still below 2^31, so
  // the last case uses another timebase.
  for (const Case& c : {
           Case{"empty", {}},
           Case{"file size", fileSize},
           Case{"no CNTI", noInfo},
           Case{"cut", cut},
           Case{"compressed", media_fixtures::Smaf(notes, 1)},
           Case{"unknown format", media_fixtures::Smaf(notes, 3)},
           Case{"unknown timebase", media_fixtures::Smaf(notes, 2, 0x05)},
           Case{"no score track", noTrack},
           Case{"five-byte number", withSequence({0x80, 0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00})},
           Case{"reserved event", withSequence({0x00, 0xA0, 0x10, 0x20})},
           Case{"data byte with the high bit", withSequence({0x00, 0x90, 0x80, 100, 10})},
           Case{"gate time cut", withSequence({0x00, 0x90, 60, 100, 0x81})},
           Case{"exclusive beyond the data", withSequence({0x00, 0xF0, 0x7F, 0x43, 0xF7})},
           Case{"bad end of sequence", media_fixtures::Smaf({0x00, 0x00, 0x00, 0x01}, 0, 0x02, 1)},
           Case{"longer than 2^31 ms", media_fixtures::Smaf({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}, 2, 0x13)},
       }) {
    SmafContent smaf;
    std::string error;
    // An empty vector may or may not return a null pointer, so null is passed explicitly: the
    // reader must refuse null data of size 0 with a reason.
    EXPECT_FALSE(ReadSmaf(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size(), smaf, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

namespace {

using media_fixtures::SmafPicture;

// Pixels have five bits per colour, red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4; the
// top bit marks a transparent pixel.
constexpr std::uint16_t kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F, kClear = 0x8000;

// ShowPicture takes the duration before the event, the plane, the image index and the position.
// The five calls give four events, because the end of the graphics is not kept as one.
Bytes PictureSequence() {
  Bytes s;
  media_fixtures::ShowPicture(s, 0, 1, 0, 2, 1);
  media_fixtures::ShowPicture(s, 25, 2, 1, -1, 2);  // 100 ms later, partly off the left edge
  media_fixtures::ClearPlane(s, 25, 1);
  media_fixtures::SetBackground(s, 0, kBlue);
  media_fixtures::EndGraphics(s, 0);
  return s;
}

// Puts a graphics track beside a score of one note, so that a test can check that the sound is
// read whatever becomes of the pictures.
Bytes PictureFile(const Bytes& track) {
  return media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 100}}), 2, 0x02, 5, "ST:Tune,", {}, "", track);
}

}  // namespace

TEST(SmafReader, AGraphicsTrackGivesItsDisplayImagesAndTimedEvents) {
  SmafPicture red = media_fixtures::FilledPicture(3, 2, kRed);
  // Clears the middle pixel of the top row. With the picture at (2, 1), the background must show
  // through at column 3 of row 1 in the frames below.
  red.pixels[1] = kClear;
  Bytes file = PictureFile(
      media_fixtures::SmafGraphicsTrack(6, 4, 0, {red, media_fixtures::FilledPicture(2, 2, kGreen)}, PictureSequence()));
  SmafContent smaf;
  std::string error;
  ASSERT_TRUE(ReadSmaf(file.data(), file.size(), smaf, error)) << error;
  const SmafPictures& p = smaf.pictures;
  ASSERT_EQ(p.width, 6);
  ASSERT_EQ(p.height, 4);
  ASSERT_EQ(p.images.size(), 2u);
  EXPECT_EQ(p.images[0].pixels, red.pixels);
  ASSERT_EQ(p.events.size(), 4u);
  EXPECT_EQ(p.events[0].timeMs, 0u);
  EXPECT_EQ(p.events[1].timeMs, 100u);
  // The position is signed: read as unsigned, the picture would land far to the right instead of
  // one column off the left edge.
  EXPECT_EQ(p.events[1].x, -1);
  EXPECT_EQ(p.events[2].timeMs, 200u);
  EXPECT_EQ(p.events[3].kind, SmafPictureEvent::kBackground);
  // The display after each step, composed by the rules: background, plane 1, plane 2 on
  // top, transparent pixels showing what lies below.
  SmafPicturePlanes planes;
  // The planes carry their state from event to event, so they are reset once and the events
  // applied in order; a skipped event would change the later frames.
  planes.Reset(p);
  std::vector<std::uint16_t> frame;
  // One frame of 6 x 4 pixels per event. The green square at x = -1 shows its right column alone,
  // in column 0 of rows 2 and 3. Clearing plane 1 leaves it in place, and the blue background
  // later fills what no plane covers.
  const std::vector<std::vector<std::uint16_t>> expected = {
      {0, 0, 0, 0, 0, 0,  //
       0, 0, kRed, 0, kRed, 0,
       0, 0, kRed, kRed, kRed, 0,
       0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0,  //
       0, 0, kRed, 0, kRed, 0,
       kGreen, 0, kRed, kRed, kRed, 0,
       kGreen, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0,  //
       0, 0, 0, 0, 0, 0,
       kGreen, 0, 0, 0, 0, 0,
       kGreen, 0, 0, 0, 0, 0},
      {kBlue, kBlue, kBlue, kBlue, kBlue, kBlue,  //
       kBlue, kBlue, kBlue, kBlue, kBlue, kBlue,
       kGreen, kBlue, kBlue, kBlue, kBlue, kBlue,
       kGreen, kBlue, kBlue, kBlue, kBlue, kBlue}};
  for (std::size_t i = 0; i < p.events.size(); ++i) {
    planes.Apply(p, p.events[i]);
    planes.Compose(p, frame);
    EXPECT_EQ(frame, expected[i]) << "after event " << i;
  }
  EXPECT_EQ(smaf.scoreTracks, 1);
}

// A graphics track that breaks the layout leaves no pictures, and the sound still plays.
TEST(SmafReader, ABrokenGraphicsTrackIsPassedOver) {
  SmafPicture green = media_fixtures::FilledPicture(2, 2, kGreen);
  Bytes show;
  media_fixtures::ShowPicture(show, 0, 1, 0, 0, 0);
  Bytes wrongImage, wrongPlane, unknown;
  media_fixtures::ShowPicture(wrongImage, 0, 1, 1, 0, 0);
  media_fixtures::ShowPicture(wrongPlane, 0, 3, 0, 0, 0);
  unknown = {0x00, 0x07};
  Bytes cutImage = media_fixtures::SmafGraphicsTrack(4, 4, 0, {green}, show);
  // The index is 39: three chunk headers of eight bytes, six bytes of content after each of the
  // first two, then byte 3 of the image, where its height of 2 stands. It must follow any change
  // to the fixture's layout.
  cutImage[8 + 6 + 8 + 6 + 8 + 3] = 3;  // the image claims a third row its chunk does not hold
  struct Case {
    const char* what;
    Bytes track;
  };
  const Case cases[] = {
      {"display width 0", media_fixtures::SmafGraphicsTrack(0, 4, 0, {green}, show)},
      {"display height 1025", media_fixtures::SmafGraphicsTrack(4, 1025, 0, {green}, show)},
      {"an image beyond its chunk", cutImage},
      {"an image that is not there", media_fixtures::SmafGraphicsTrack(4, 4, 0, {green}, wrongImage)},
      {"plane 3", media_fixtures::SmafGraphicsTrack(4, 4, 0, {green}, wrongPlane)},
      {"an unknown event", media_fixtures::SmafGraphicsTrack(4, 4, 0, {green}, unknown)},
      {"timebase 0x30", media_fixtures::SmafGraphicsTrack(4, 4, 0, {green}, show, 0x30)},
  };
  for (const Case& c : cases) {
    Bytes file = PictureFile(c.track);
    SmafContent smaf;
    std::string error;
    // Reading must succeed here; a display width of 0 is how the result says that there are no
    // pictures.
    ASSERT_TRUE(ReadSmaf(file.data(), file.size(), smaf, error)) << c.what << ": " << error;
    EXPECT_EQ(smaf.pictures.width, 0) << c.what;
    EXPECT_EQ(smaf.scoreTracks, 1) << c.what;
    EXPECT_FALSE(smaf.score.messages.empty()) << c.what;
  }
  // And the reasons, for the track alone.
  SmafPictures pictures;
  std::string error;
  Bytes track = media_fixtures::SmafGraphicsTrack(4, 4, 0, {green}, wrongImage);
  // ReadSmafGraphics takes the content of the track chunk, so the eight bytes of name and size are
  // skipped.
  EXPECT_FALSE(ReadSmafGraphics(track.data() + 8, track.size() - 8, pictures, error));
  EXPECT_EQ(error, "no such image");
  // Here the content is built by hand without a chunk header and is passed whole below: six bytes
  // of track header, then a sequence chunk with no set-up before it.
  Bytes noSetUp{0x00, 0x00, 0x00, 0x00, 0x02, 0x00};
  media_fixtures::Chunk(noSetUp, "Gtsq", show);
  EXPECT_FALSE(ReadSmafGraphics(noSetUp.data(), noSetUp.size(), pictures, error));
  EXPECT_EQ(error, "graphics track without set-up");
}

// The last item of the content information may end with the chunk, without its comma.
TEST(SmafReader, AnInfoItemMayEndWithTheChunk) {
  Bytes file = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 10}}), 2, 0x02, 5, "AN:Quor,ST:Tune");
  SmafContent smaf;
  std::string error;
  ASSERT_TRUE(ReadSmaf(file.data(), file.size(), smaf, error)) << error;
  ASSERT_EQ(smaf.info.size(), 2u);
  // The outer parentheses are needed because the preprocessor would otherwise split the macro's
  // arguments at the commas between the angle brackets and braces.
  EXPECT_EQ(smaf.info[1], (std::pair<std::string, std::string>{"ST", "Tune"}));
}
