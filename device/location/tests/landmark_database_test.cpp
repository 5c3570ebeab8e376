// The landmark store over a real landmark file: loading (creation, the 20-landmark limit,
// names cut to their column's length, broken numbers), the file's number and quoting
// formats, add, update and delete with the file rewritten through a scratch file, and
// the one-store rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include "device/location/landmark_database.h"

namespace quor::location {
namespace {

// Drives the landmark store through its public calls against a real CSV file, and checks return
// codes, records read back and the raw bytes on disk. The fixture gives each test its own folder
// and puts the file's path in filePath, which the store reads through testPath. A test opens a
// store and loads it with BeginGetData before it adds, updates or deletes. Tests of what survives
// on disk then close the store and load the same file again. Refusal texts come from
// LastLandmarkRefusal, which reflects the latest change or load, so it is read right after that
// call.
std::string filePath;
std::string testPath() { return filePath; }

// Binary mode keeps the CR LF row ends, which the tests compare byte for byte. A file that cannot
// be opened reads as an empty string, so a comparison with "" does not prove that the file exists.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A row has 24 columns: name, description, five numbers and 17 address fields. A landmark without
// an address therefore ends in quotedEmpties(17), and one whose last filled field is index 3 ends
// in quotedEmpties(13).
std::string quotedEmpties(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += ",\"\"";
  return text;
}

class LandmarkDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("landmarks_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an earlier run that ended before TearDown may have left, so that the
    // missing-file test really starts without a file.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    filePath = (folder_ / "landmark.csv").string();
    SetLandmarkFileSource(&testPath);
    // One store may be open at a time, so a store left open by another test would make the next
    // open return -1.
    LandmarkStoreCloseAll();
  }
  void TearDown() override {
    // The store closes while its path source and folder still exist; only then are both taken
    // away.
    LandmarkStoreCloseAll();
    SetLandmarkFileSource(nullptr);
    std::filesystem::remove_all(folder_);
  }
  // Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failure the
  // test goes on with whatever handle came back.
  std::int32_t OpenLoaded() {
    std::int32_t store = RkLocationOpenLandmarkStore(u"");
    EXPECT_GT(store, 0);
    EXPECT_EQ(RkLocationLandmarkStoreBeginGetData(store), 0);
    return store;
  }
  std::filesystem::path folder_;
};

// Relies on the record's defaults: no coordinates and no address, written as five bare empty
// columns and 17 quoted empty ones.
LandmarkRecord named(const std::u16string& name) {
  LandmarkRecord landmark;
  landmark.name = name;
  return landmark;
}

TEST_F(LandmarkDatabaseTest, AMissingFileIsCreatedEmptyAndOnlyOneStoreOpens) {
  std::int32_t store = OpenLoaded();
  EXPECT_TRUE(std::filesystem::exists(filePath));
  EXPECT_EQ(RkLocationGetNumLandmarks(store), 0);
  EXPECT_EQ(RkLocationOpenLandmarkStore(u""), -1);
  RkLocationCloseLandmarkStore(store);
  std::int32_t again = RkLocationOpenLandmarkStore(u"");
  EXPECT_GT(again, 0);
  // The new store gets a new number, so a caller still holding the old handle cannot reach it by
  // accident.
  EXPECT_NE(again, store);
  EXPECT_EQ(RkLocationGetNumLandmarks(store), 0);  // the closed handle is refused
  LandmarkRecord out;
  EXPECT_EQ(RkLocationGetLandmark(store, 0, &out), -2);
}

TEST_F(LandmarkDatabaseTest, WritesNumbersAndQuotesAsTheFileFormatSays) {
  std::int32_t store = OpenLoaded();
  LandmarkRecord station = named(u"Tokyo \"Station\"");
  station.description = u"central";
  // The leading 1 marks the coordinates as present; latitude, longitude, altitude and the two
  // accuracies follow, in the order of the file's columns.
  station.coordinates = {1, 35.6812, 139.7671, 12.25f, 3, 10};
  station.address.present = 1;
  station.address.fields[3] = u"Chiyoda";
  ASSERT_EQ(RkLocationAddLandmark(store, station), 0);
  ASSERT_EQ(RkLocationAddLandmark(store, named(u"plain")), 0);
  // Degrees carry seven decimals and the other measures two, a quote inside a text is doubled, and
  // texts are quoted even when empty while missing numbers are bare. Chiyoda, at address index 3,
  // is column 11: two texts, five numbers and three empty address fields come before it.
  std::string expected = "\"Tokyo \"\"Station\"\"\",\"central\",35.6812000,139.7671000,12.25,3.00,10.00,\"\",\"\",\"\","
                         "\"Chiyoda\"" + quotedEmpties(13) + "\r\n\"plain\",\"\",,,,," + quotedEmpties(17) + "\r\n";
  EXPECT_EQ(readFile(filePath), expected);
  EXPECT_FALSE(std::filesystem::exists(filePath + ".swp"));

  RkLocationCloseLandmarkStore(store);
  store = OpenLoaded();
  ASSERT_EQ(RkLocationGetNumLandmarks(store), 2);
  LandmarkRecord back;
  ASSERT_EQ(RkLocationGetLandmark(store, 0, &back), 0);
  EXPECT_EQ(back.name, u"Tokyo \"Station\"");
  EXPECT_EQ(back.coordinates.present, 1);
  // Exact equality holds because 35.6812 fits within the seven decimals written, so the text
  // parses back to the same double.
  EXPECT_EQ(back.coordinates.latitude, 35.6812);
  EXPECT_EQ(back.coordinates.altitude, 12.25f);
  EXPECT_EQ(back.address.present, 1);
  EXPECT_EQ(back.address.fields[3], u"Chiyoda");
  ASSERT_EQ(RkLocationGetLandmark(store, 1, &back), 0);
  // The row has no column for the present flags; loading derives them. Five empty numbers give no
  // coordinates, and 17 empty texts give no address.
  EXPECT_EQ(back.coordinates.present, 0);
  EXPECT_EQ(back.address.present, 0);
  EXPECT_TRUE(back.description.empty());
}

TEST_F(LandmarkDatabaseTest, UpdateAndDeleteRewriteTheFileAndRefuseIndexesOutside) {
  std::int32_t store = OpenLoaded();
  for (const char16_t* name : {u"a", u"b", u"c"}) ASSERT_EQ(RkLocationAddLandmark(store, named(name)), 0);
  LandmarkRecord changed = named(u"B2");
  // Zero accuracies are known values and are written as 0.00, unlike the empty columns of a
  // landmark without coordinates.
  changed.coordinates = {1, -33.5, 151.25, 3, 0, 0};
  EXPECT_EQ(RkLocationUpdateLandmark(store, 1, changed), 0);
  EXPECT_EQ(RkLocationDeleteLandmark(store, 0), 0);
  // After the delete, B2 and c stand at indexes 0 and 1, so 2 is just past the end although it was
  // valid before.
  EXPECT_EQ(RkLocationDeleteLandmark(store, 2), -2);
  EXPECT_EQ(RkLocationDeleteLandmark(store, -1), -2);
  EXPECT_EQ(RkLocationUpdateLandmark(store, 5, changed), -2);
  std::string expected = "\"B2\",\"\",-33.5000000,151.2500000,3.00,0.00,0.00" + quotedEmpties(17) + "\r\n\"c\",\"\",,,,," +
                         quotedEmpties(17) + "\r\n";
  EXPECT_EQ(readFile(filePath), expected);
}

// What the file cannot keep as it is is refused, not changed on its way to disk; an unknown
// altitude or accuracy comes back unknown.
TEST_F(LandmarkDatabaseTest, RefusesTextsTheFileCannotKeepAndKeepsUnknownMeasures) {
  std::int32_t store = OpenLoaded();
  struct Case {
    const char* what;
    LandmarkRecord landmark;
    std::int32_t result;
    std::string refusal;  // LastLandmarkRefusal()
  };
  LandmarkRecord longCity = named(u"city");
  longCity.address.present = 1;
  longCity.address.fields[3] = std::u16string(41, u'c');
  LandmarkRecord euroStreet = named(u"street");
  euroStreet.address.present = 1;
  // The euro sign is at index 1 of the string and is reported as character 2: positions in the
  // messages count from 1.
  euroStreet.address.fields[1] = u"1\u20AC Road";
  LandmarkRecord longDescription = named(u"described");
  longDescription.description = std::u16string(65, u'd');
  LandmarkRecord faceInUrl = named(u"url");
  faceInUrl.address.present = 1;
  // Nine characters precede the face, so it is character 10. It takes two UTF-16 units but is
  // reported as one code point, U+1F600.
  faceInUrl.address.fields[15] = u"http://a/\U0001F600";
  const std::string shiftJisOnly =
      ", which is not a Shift_JIS character (the landmark store keeps Shift_JIS characters only)";
  // The text with two unsuitable characters expects only the first to be named: the euro sign
  // after the four letters of Euro, not the later hangul syllable.
  const Case cases[] = {
      {"a name of 40 characters", named(std::u16string(40, u'n')), 0, ""},
      {"a name of 50 characters", named(std::u16string(50, u'n')), kLandmarkNotKept,
       "the name has 50 characters, more than the 40 the landmark store keeps"},
      {"an empty name", named(u""), kLandmarkNotKept, "the name is empty (a landmark needs a name)"},
      {"a euro sign and a hangul syllable", named(u"Euro\u20AC Hangul\uD55C"), kLandmarkNotKept,
       "the name holds U+20AC at character 5" + shiftJisOnly},
      {"kana and kanji", named(u"\u6771\u4EAC\u30BF\u30EF\u30FC"), 0, ""},
      {"a city of 41 characters", longCity, kLandmarkNotKept,
       "the city (AddressInfo.CITY) has 41 characters, more than the 40 the landmark store keeps"},
      {"a euro sign in the street", euroStreet, kLandmarkNotKept,
       "the street (AddressInfo.STREET) holds U+20AC at character 2" + shiftJisOnly},
      {"a description of 65 characters", longDescription, kLandmarkNotKept,
       "the description has 65 characters, more than the 64 the landmark store keeps"},
      {"a character beyond the basic plane in the URL", faceInUrl, kLandmarkNotKept,
       "the URL (AddressInfo.URL) holds U+1F600 at character 10" + shiftJisOnly},
  };
  // The order of the cases matters: the kana name is accepted right after a refusal and expects an
  // empty text, so a successful add must clear the earlier message. LandmarkRefusal gives the same
  // answer from the record alone, without a store.
  for (const Case& c : cases) {
    EXPECT_EQ(RkLocationAddLandmark(store, c.landmark), c.result) << c.what;
    EXPECT_EQ(LastLandmarkRefusal(), c.refusal) << c.what;
    EXPECT_EQ(LandmarkRefusal(c.landmark), c.refusal) << c.what;
  }
  // Each address field, one character over its limit, is named with its limit.
  const struct {
    // The loop below pairs these rows with address.fields by index, so they must stay in that
    // order.
    const char* name;
    std::size_t limit;
  } fields[kAddressFieldCount] = {{"extension (AddressInfo.EXTENSION)", 20},
                                  {"street (AddressInfo.STREET)", 30},
                                  {"postal code (AddressInfo.POSTAL_CODE)", 10},
                                  {"city (AddressInfo.CITY)", 40},
                                  {"county (AddressInfo.COUNTY)", 40},
                                  {"state (AddressInfo.STATE)", 30},
                                  {"country (AddressInfo.COUNTRY)", 25},
                                  {"country code (AddressInfo.COUNTRY_CODE)", 20},
                                  {"district (AddressInfo.DISTRICT)", 20},
                                  {"building name (AddressInfo.BUILDING_NAME)", 20},
                                  {"building floor (AddressInfo.BUILDING_FLOOR)", 20},
                                  {"building room (AddressInfo.BUILDING_ROOM)", 20},
                                  {"building zone (AddressInfo.BUILDING_ZONE)", 20},
                                  {"crossing 1 (AddressInfo.CROSSING1)", 20},
                                  {"crossing 2 (AddressInfo.CROSSING2)", 20},
                                  {"URL (AddressInfo.URL)", 1024},
                                  {"phone number (AddressInfo.PHONE_NUMBER)", 40}};
  for (int i = 0; i < kAddressFieldCount; ++i) {
    LandmarkRecord over = named(u"over");
    over.address.present = 1;
    over.address.fields[i] = std::u16string(fields[i].limit, u'x');
    // A text of exactly the limit passes; the one x appended next tips it over.
    EXPECT_EQ(LandmarkRefusal(over), "") << fields[i].name;
    over.address.fields[i] += u'x';
    EXPECT_EQ(LandmarkRefusal(over), std::string("the ") + fields[i].name + " has " +
                                         std::to_string(fields[i].limit + 1) + " characters, more than the " +
                                         std::to_string(fields[i].limit) + " the landmark store keeps");
  }
  // Of the nine cases only two were stored: the name of 40 characters at index 0 and the kana and
  // kanji name at index 1.
  ASSERT_EQ(RkLocationGetNumLandmarks(store), 2);
  const std::string before = readFile(filePath);
  EXPECT_EQ(RkLocationUpdateLandmark(store, 0, named(std::u16string(41, u'n'))), kLandmarkNotKept);
  EXPECT_EQ(LastLandmarkRefusal(), "the name has 41 characters, more than the 40 the landmark store keeps");
  EXPECT_EQ(RkLocationUpdateLandmark(store, 0, named(u"")), kLandmarkNotKept);
  EXPECT_EQ(LastLandmarkRefusal(), "the name is empty (a landmark needs a name)");
  EXPECT_EQ(readFile(filePath), before);
  EXPECT_EQ(RkLocationUpdateLandmark(store, 0, named(u"kept")), 0);
  EXPECT_EQ(LastLandmarkRefusal(), "");

  LandmarkRecord unknown = named(u"unknown");
  // NaN stands for an unknown measure. It never equals itself, so the checks after reloading need
  // isnan.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  unknown.coordinates = {1, 35.5, 139.5, nan, nan, nan};
  ASSERT_EQ(RkLocationAddLandmark(store, unknown), 0);
  RkLocationCloseLandmarkStore(store);
  store = OpenLoaded();
  LandmarkRecord back;
  ASSERT_EQ(RkLocationGetLandmark(store, 2, &back), 0);
  EXPECT_EQ(back.coordinates.present, 1);
  EXPECT_EQ(back.coordinates.latitude, 35.5);
  EXPECT_TRUE(std::isnan(back.coordinates.altitude));
  EXPECT_TRUE(std::isnan(back.coordinates.horizontalAccuracy));
  EXPECT_TRUE(std::isnan(back.coordinates.verticalAccuracy));
  ASSERT_EQ(RkLocationGetLandmark(store, 1, &back), 0);
  EXPECT_EQ(back.name, u"\u6771\u4EAC\u30BF\u30EF\u30FC");
}

TEST_F(LandmarkDatabaseTest, TwentyLandmarksAtMost) {
  std::int32_t store = OpenLoaded();
  for (int i = 0; i < kLandmarkCapacity; ++i)
    ASSERT_EQ(RkLocationAddLandmark(store, named(u"n" + std::u16string(1, char16_t(u'a' + i)))), 0);
  std::string before = readFile(filePath);
  // A full store answers -2, the code for a bad index, and not kLandmarkNotKept, because the
  // record itself is acceptable.
  EXPECT_EQ(RkLocationAddLandmark(store, named(u"one too many")), -2);
  EXPECT_EQ(readFile(filePath), before);
}

TEST_F(LandmarkDatabaseTest, LoadingKeepsTwentyNamedRecordsCutsLongNamesAndRefusesBrokenNumbers) {
  std::ostringstream file;
  // Loading is more lenient than adding: this name of 50 characters is cut to 40, whereas
  // RkLocationAddLandmark refuses one as long.
  file << "\"" << std::string(50, 'x') << "\",\"d\",35.5,139.5,1,2,3\r\n";
  file << "\"\",\"nameless\",1,1,1,1,1\r\n";  // skipped: no name
  file << "\"nan\",\"\",nan,inf,1,1,1\r\n";   // numbers that are not finite
  file << "\"far\",\"\",91,139,0,0,0\r\n";    // a latitude no Coordinates may hold
  file << "\"text\",\"\",abc,12abc,,,\r\n";   // text where numbers belong
  // Four of the rows above are kept, which leaves room for 16 of these 25: r0 to r15. They also
  // show that a row may stop after its name.
  for (int i = 0; i < 25; ++i) file << "\"r" << i << "\"\r\n";
  writeFile(filePath, file.str());
  std::int32_t store = OpenLoaded();
  ASSERT_EQ(RkLocationGetNumLandmarks(store), 20);
  LandmarkRecord r;
  ASSERT_EQ(RkLocationGetLandmark(store, 0, &r), 0);
  EXPECT_EQ(r.name, std::u16string(40, u'x'));
  EXPECT_EQ(r.coordinates.latitude, 35.5);
  ASSERT_EQ(RkLocationGetLandmark(store, 1, &r), 0);
  EXPECT_EQ(r.name, u"nan");
  EXPECT_EQ(r.coordinates.present, 1);
  // A number that is not finite loads as 0 and the coordinates stay present, while the latitude of
  // 91 in the next record drops the coordinates altogether.
  EXPECT_EQ(r.coordinates.latitude, 0);
  EXPECT_EQ(r.coordinates.longitude, 0);
  ASSERT_EQ(RkLocationGetLandmark(store, 2, &r), 0);
  EXPECT_EQ(r.name, u"far");
  EXPECT_EQ(r.coordinates.present, 0);
  ASSERT_EQ(RkLocationGetLandmark(store, 3, &r), 0);
  EXPECT_EQ(r.coordinates.latitude, 0);
  // The number is read as far as it makes sense: 12abc gives 12, and abc, with no leading digits,
  // gives 0.
  EXPECT_EQ(r.coordinates.longitude, 12);
  ASSERT_EQ(RkLocationGetLandmark(store, 19, &r), 0);
  EXPECT_EQ(r.name, u"r15");
  // The next change writes only those twenty.
  ASSERT_EQ(RkLocationDeleteLandmark(store, 19), 0);
  std::string written = readFile(filePath);
  // The file held 30 rows. The rewrite saves the 19 landmarks left in memory, so the nameless row
  // and r16 to r24 are gone from disk.
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 19);
}

TEST_F(LandmarkDatabaseTest, AnUnwritableFileKeepsTheChangeInMemory) {
  std::int32_t store = OpenLoaded();
  // Without write permission on the folder no new file can be made in it, and that includes the
  // scratch file a save needs.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  bool refused = !std::ofstream((folder_ / "probe").string());  // root may write anyway
  EXPECT_EQ(RkLocationAddLandmark(store, named(u"kept")), 0);
  // Write permission comes back before the checks, since TearDown could not empty the folder
  // without it.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
  EXPECT_EQ(RkLocationGetNumLandmarks(store), 1);
  if (refused) {
    EXPECT_EQ(readFile(filePath), "");
  }
}

// Bytes the reader cannot take as text (not Shift_JIS: a lead byte without its trail, a
// byte no Shift_JIS text holds) would load as other characters and be written back
// changed: the load refuses the file, naming it, the line and the field, and the store never
// writes over it. Shift_JIS texts, however odd, load by the reader's rules.
TEST_F(LandmarkDatabaseTest, AFileWithBytesThatAreNotShiftJisIsRefusedNamingTheLineAndKeptAsItIs) {
  struct Case {
    std::string bytes;
    const char* refusal;  // after the path; null: it loads
  };
  const Case cases[] = {
      {"\"a\"\r\n\"b\"\r\n\"c\x81\"\r\n", ": line 3: the name holds bytes that are not Shift_JIS text"},
      {"\"a\",\"\xFF\"\r\n", ": line 1: the description holds bytes that are not Shift_JIS text"},
      {"\"a\",\"\",1,2,3,4,5,\"\x80\"\n",
       ": line 1: the extension (AddressInfo.EXTENSION) holds bytes that are not Shift_JIS text"},
      {"\"\x93\x8C\x8B\x9E\",\"\xB1\xB2\"\r\n\"q\"\"q\",\"\x81\x40\"\r\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // The previous round leaves its store open, and the open below would return -1 if it were
    // still there.
    LandmarkStoreCloseAll();
    writeFile(filePath, c.bytes);
    std::int32_t store = RkLocationOpenLandmarkStore(u"");
    if (!c.refusal) {
      EXPECT_EQ(RkLocationLandmarkStoreBeginGetData(store), 0);
      EXPECT_EQ(RkLocationGetNumLandmarks(store), 2);
      continue;
    }
    EXPECT_EQ(RkLocationLandmarkStoreBeginGetData(store), kLandmarkFileRefused);
    EXPECT_EQ(LastLandmarkRefusal(), filePath + c.refusal);
    // The new name is acceptable in itself; -2 shows that the store takes no changes after a
    // refused load, which is what keeps the file's bytes as they were.
    EXPECT_EQ(RkLocationAddLandmark(store, named(u"new")), -2);
    EXPECT_EQ(readFile(filePath), c.bytes);
  }
}

// A change the file cannot take (its folder is a file here, as a full disk fails the write)
// fails with the file and the cause, and the store stays as it was.
TEST_F(LandmarkDatabaseTest, AChangeTheFileCannotTakeFailsNamingTheFileAndTheStoreStaysAsItWas) {
  std::int32_t store = OpenLoaded();
  ASSERT_EQ(RkLocationAddLandmark(store, named(u"kept")), 0);
  const std::string before = readFile(filePath);
  // The scratch file beside the landmark file cannot be made: a folder stands at its name.
  std::filesystem::create_directories(filePath + ".swp/inside");
  EXPECT_EQ(RkLocationAddLandmark(store, named(u"lost")), kLandmarkNotWritten);
  // rfind with position 0 tests for a prefix. The cause after the colon is left open and printed
  // if the check fails.
  EXPECT_EQ(LastLandmarkRefusal().rfind("cannot write " + filePath + ": ", 0), 0u) << LastLandmarkRefusal();
  EXPECT_EQ(RkLocationDeleteLandmark(store, 0), kLandmarkNotWritten);
  LandmarkRecord changed = named(u"changed");
  EXPECT_EQ(RkLocationUpdateLandmark(store, 0, changed), kLandmarkNotWritten);
  // One landmark still named kept shows that all three failed changes were undone in memory:
  // nothing added, deleted or renamed.
  ASSERT_EQ(RkLocationGetNumLandmarks(store), 1);
  LandmarkRecord r;
  ASSERT_EQ(RkLocationGetLandmark(store, 0, &r), 0);
  EXPECT_EQ(r.name, u"kept");
  EXPECT_EQ(readFile(filePath), before);
}

}  // namespace
}  // namespace quor::location
