// Entries of the data folders: type codes, the application folders, hidden and
// read-only files, the memory card's state.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "device/datafolder/data_folder_entry.h"
#include "device/datafolder/tests/data_folder_roots.h"

namespace {

using namespace data_folder_test;

// The text after the last dot decides, without regard to case: "a.b.zip" is typed as zip, and
// ".eml" counts as an extension. No extension, an empty one or an unknown one gives 17. The name
// dcf.csv is matched as a whole, since other.csv gives 17 and dcf.csv gives 24.
TEST(DataFolderEntry, TypeCodesFollowTheExtension) {
  struct Case {
    const char* name;
    std::int32_t type;
  } cases[] = {
      {"A.JPG", 5},        {"b.jpeg", 5},       {"readme", 17},     {"dcf.csv", 24},     {"x.dcf", 24},
      {"other.csv", 17},   {"p.PNG", 3},        {"p.pnz", 3},       {"page.HTML", 2},    {"m.smx", 7},
      {"v.svgz", 20},      {"s.3gp", 16},       {"s.mp4", 18},      {"d.ppt", 29},       {"a.b.zip", 1},
      {"x.abcdefghij", 17}, {"/ms/Pictures/photo.jpe", 5}, {"a.", 17}, {".eml", 15},
  };
  for (const Case& c : cases) EXPECT_EQ(DataFolderTypeOf(c.name), c.type) << c.name;
}

TEST(DataFolderEntry, DepthsAndApplicationPaths) {
  // The depth counts the parts between slashes, with the empty one before the first slash: "/ms/"
  // has "" and "ms", which makes 2. A trailing slash adds nothing, so "/ms/Pictures" and
  // "/ms/Pictures/" are both 3.
  EXPECT_EQ(DataFolderPathDepth("/ms/"), 2);
  EXPECT_EQ(DataFolderPathDepth("/ms/Pictures"), 3);
  EXPECT_EQ(DataFolderPathDepth("/ms/Pictures/"), 3);
  EXPECT_EQ(DataFolderPathDepth("/ms/Pictures/a.jpg"), 4);
  EXPECT_TRUE(DataFolderIsAppPath("/mc/Commerce/shop.jav"));
  // The slash after the folder name is part of the match, so the folder without it is not an
  // application path. The folder must also stand directly below the root, which rules out
  // "/ms/Pictures/Commerce/".
  EXPECT_TRUE(DataFolderIsAppPath("/ms/Games and More/"));
  EXPECT_FALSE(DataFolderIsAppPath("/ms/Games and More"));
  EXPECT_FALSE(DataFolderIsAppPath("/ms/Pictures/Commerce/"));
  EXPECT_TRUE(DataFolderHasSuffix("/ms/Games and More/APP.JAV", ".jav"));
  // An empty suffix asks for a folder path: it matches only where the path ends in '/'.
  EXPECT_TRUE(DataFolderHasSuffix("/ms/Pictures/", ""));
  EXPECT_FALSE(DataFolderHasSuffix("/ms/Pictures", ""));
}

// One path with the answer expected for it. When result is not 0, the fields after it are not
// compared.
struct EntryCase {
  const char* path;
  std::int32_t result;
  std::int32_t type;
  std::int32_t size;
  std::uint8_t readOnly;
  std::int32_t protectedFlag;
};

// The trailing slash is part of the question: a folder is found only with it and a file only
// without it. A stored application answers both ways, as type 25 without the slash and as a plain
// folder of type 0 with it.
TEST(DataFolderEntry, EntryInformationOfFilesFoldersAndApplications) {
  Roots roots;
  writeFile(roots.storage / "Pictures" / "A.JPG", "12345");
  writeFile(roots.storage / "Pictures" / "readme", "");
  writeFile(roots.storage / "Pictures" / "dcf.csv", "3\n");
  // Names that begin with a dot are hidden, so this file answers -12 although it exists.
  writeFile(roots.storage / "Pictures" / ".hidden.jpg", "x");
  writeFile(roots.storage / "Pictures" / "locked.txt", "abc");
  fs::create_directories(roots.storage / "Pictures" / ".secret");
  writeFile(roots.storage / "Pictures" / ".secret" / "in.jpg", "x");
  // Without write permission the file is expected as read-only and protected. The application
  // app.jav is protected too, but not read-only.
  fs::permissions(roots.storage / "Pictures" / "locked.txt", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directories(roots.storage / "Games and More" / "app.jav");
  // A plain file in an application folder is not reported: it answers -12 like a missing one.
  writeFile(roots.storage / "Games and More" / "readme.txt", "x");
  const EntryCase cases[] = {
      {"/ms/Pictures/A.JPG", 0, 5, 5, 0, 0},
      {"/ms/Pictures/readme", 0, 17, 0, 0, 0},
      {"/ms/Pictures/dcf.csv", 0, 24, 2, 0, 0},
      {"/ms/Pictures/locked.txt", 0, 8, 3, 1, 1},
      {"/ms/Pictures/", 0, 0, 0, 0, 0},
      {"/ms/", 0, 0, 0, 0, 0},
      {"/ms/Pictures", -12, 0, 0, 0, 0},
      {"/ms/Pictures/A.JPG/", -12, 0, 0, 0, 0},
      {"/ms/Pictures/.hidden.jpg", -12, 0, 0, 0, 0},
      {"/ms/Pictures/missing.jpg", -12, 0, 0, 0, 0},
      {"/ms/../outside/secret.txt", -12, 0, 0, 0, 0},
      {"/ms/Games and More/app.jav", 0, 25, 0, 0, 1},
      {"/ms/Games and More/app.jav/", 0, 0, 0, 0, 0},
      {"/ms/Games and More/", 0, 0, 0, 0, 0},
      {"/ms/Games and More/readme.txt", -12, 0, 0, 0, 0},
      {"/mc/Pictures/", 0, 0, 0, 0, 0},
  };
  for (const EntryCase& c : cases) {
    std::u16string path = utf16(c.path);
    // No case expects these starting values, so a field that the call fails to fill in shows up as
    // a mismatch.
    DataFolderEntryInfo info{-5, -5, 9, -5};
    ASSERT_EQ(RkNxclStorageGetEntryInfo(units(path), count(path), &info), c.result) << c.path;
    if (c.result != 0) continue;
    EXPECT_EQ(info.type, c.type) << c.path;
    EXPECT_EQ(info.size, c.size) << c.path;
    EXPECT_EQ(info.readOnly, c.readOnly) << c.path;
    // Packed after a byte: read by value, since a reference to it would be misaligned.
    const std::int32_t protectedFlag = info.protectedFlag;
    EXPECT_EQ(protectedFlag, c.protectedFlag) << c.path;
  }
  DataFolderEntryInfo info{};
  // A null path is a bad argument and gives -1. A path that names nothing gives -12.
  EXPECT_EQ(RkNxclStorageGetEntryInfo(nullptr, 0, &info), -1);
  // Don't read 0 as "visible" here: A.JPG, whose entry information was answered above, gives -12,
  // while the file below the dot folder .secret gives 0. A folder that does not exist gives -1.
  EXPECT_EQ(DataFolderCheckVisible("/ms/Pictures/A.JPG"), -12);
  EXPECT_EQ(DataFolderCheckVisible("/ms/Pictures/.secret/in.jpg"), 0);
  EXPECT_EQ(DataFolderCheckVisible("/ms/Pictures/missing/"), -1);
}

TEST(DataFolderEntry, PathsWithNulAreRefused) {
  Roots roots;
  std::u16string path = u"/ms/Pictures/a.jpg";
  // Index 13 is the "a" after "/ms/Pictures/". Cut at the NUL, the path would name the existing
  // folder Pictures and succeed, so the refusal shows that the whole counted length is examined.
  path[13] = 0;
  DataFolderEntryInfo info{};
  EXPECT_EQ(RkNxclStorageGetEntryInfo(units(path), count(path), &info), -1);
  EXPECT_EQ(RkNxclStorageCheckPath(units(path), count(path)), -11);
}

// The limit applies to bytes after conversion, not to UTF-16 units. The refused path has only 4 +
// 252 + 67 = 323 units but 512 bytes, and one byte less, 511, is accepted. The folders need not
// exist, because only the form of the path is checked.
TEST(DataFolderEntry, CheckPathMeasuresTheShiftJisForm) {
  Roots roots;
  std::u16string deep = u"/ms/";
  for (int i = 0; i < 63; ++i) deep += u"\u5199\u5199\u5199/";  // 7 Shift_JIS bytes each
  struct Case {
    std::u16string path;
    std::int32_t result;
  } cases[] = {
      {u"/ms/Pictures/a b.jpg", 0},
      {u"/ms/", 0},
      {u"/xx/a.jpg", -11},
      {u"/ms/../a.jpg", -11},
      {u"", -1},
      {deep + std::u16string(67, u'a'), -11},  // 4 + 441 + 67 = 512 bytes
      {deep + std::u16string(66, u'a'), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RkNxclStorageCheckPath(units(c.path), count(c.path)), c.result);
}

TEST(DataFolderEntry, TheMemoryCardAnswersByItsState) {
  Roots roots;
  std::u16string card = u"/mc/Pictures/";
  DataFolderEntryInfo info{};
  // Index 0 is the handset storage and index 1 the memory card. Any other index, such as 2, is
  // refused.
  EXPECT_EQ(RkNxclStorageGetExternalState(0), 1);
  EXPECT_EQ(RkNxclStorageGetExternalState(1), 1);
  EXPECT_EQ(RkNxclStorageGetExternalState(2), -1);
  DataFolderSetCardState(true, 2);
  EXPECT_EQ(RkNxclStorageGetExternalState(1), 2);
  DataFolderSetCardState(true, 0);
  // State 0 means that no card is in, and it is answered as the error -12 rather than as 0. The
  // free space uses another code, -2, for the same condition.
  EXPECT_EQ(RkNxclStorageGetExternalState(1), -12);
  EXPECT_EQ(RkNxclStorageGetExternalState(0), 1) << "the handset storage is always there";
  EXPECT_EQ(RkNxclStorageGetEntryInfo(units(card), count(card), &info), -12);
  EXPECT_EQ(RkNxclStorageGetFreeSpace(1), -2) << "no card in";
  DataFolderSetFreeSpace(1000, 2000);
  EXPECT_EQ(RkNxclStorageGetFreeSpace(0), 1000);
  // State 3 still counts as a card that is in, so its free space is answered.
  DataFolderSetCardState(true, 3);
  EXPECT_EQ(RkNxclStorageGetFreeSpace(1), 2000);
  EXPECT_STREQ(DevPropGetSupportsExternalStorage(), "true");
  // With the first argument false the device has no card slot at all. That gives -20, apart from
  // the -12 of an empty slot, and turns the property to "false".
  DataFolderSetCardState(false, 1);
  EXPECT_EQ(RkNxclStorageGetExternalState(1), -20);
  EXPECT_EQ(RkNxclStorageGetFreeSpace(1), -2);
  EXPECT_STREQ(DevPropGetSupportsExternalStorage(), "false");
  DataFolderSetCardState(true, 1);
  // State 1 alone is not enough: without the folder that backs the card, the answer is the same as
  // for an empty slot.
  fs::remove_all(roots.card);
  EXPECT_EQ(RkNxclStorageGetExternalState(1), -12) << "no card folder";
}

// Besides control characters and punctuation such as ';' and '|', single code points of the
// private use range are refused while their neighbours pass: U+E030 is refused and U+E060 is not.
// A slash and a space are allowed, since whole paths are checked, and an empty text has nothing to
// refuse.
TEST(DataFolderEntry, NamesWithCharactersTheHandsetRefuses) {
  struct Case {
    std::u16string text;
    bool invalid;
  } cases[] = {
      {u"/ms/Pictures/a b.jpg", false}, {u"a\uE060.jpg", false}, {u"\u5199\u771F.jpg", false},
      {u"a;b", true},  {u"a|b", true},  {u"a\tb", true},  {u"a\uE030", true},  {u"\uE001", true},
      {u"\uE55E", true}, {u"\uE100", false}, {u"\uE15F", false}, {u"a*", true},  {u"a:b", true},
      {u"<a>", true},  {u"a?", true},  {u"a\"", true},  {u"a\\b", true}, {u"\u007F", true},
      {u"\u00A0", true}, {u"\uFFFD", true}, {std::u16string(1, u'\0'), true}, {u"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DataFolderHasInvalidChar(units(c.text), count(c.text)), c.invalid)
        << std::string(c.text.begin(), c.text.end());
}

// The device layer's state of the run and the developer's answer, as a test sets them.
struct FakeDevice {
  // The state is static because the callbacks below capture nothing. A test can change it after
  // the services are installed, and the next call sees the new value.
  static inline bool external = true;
  static inline std::int32_t card = 1;
  static inline std::int32_t answer = 0;
  static inline std::string askedPath;
  static inline std::int32_t askedSize = -1;
  // Counts the questions put to the developer, so that a test can prove that a refusal came
  // without one.
  static inline std::int32_t asked = 0;
  static const DataFolderDeviceServices* services() {
    // The table is static because its address stays installed until TearDown, long after this
    // function has returned.
    static const DataFolderDeviceServices device = {
        [] { return external; },
        [] { return external ? card : -1; },
        [](std::int32_t kind) { return kind == 0 ? 111 : 222; },
        [](const char* path, std::int32_t size) {
          ++asked;
          askedPath = path;
          askedSize = size;
          return answer;
        },
    };
    return &device;
  }
};

class DataFolderDeviceTest : public ::testing::Test {
 protected:
  // The static values outlive each test, so they are set back before the services are installed.
  // The recorded path and size are not, so check them only after a call that asks.
  void SetUp() override {
    FakeDevice::external = true;
    FakeDevice::card = 1;
    FakeDevice::answer = 0;
    FakeDevice::asked = 0;
    DataFolderSetDeviceServices(FakeDevice::services());
  }
  // Null takes the services out again. The plain tests in this program rely on that, since they
  // work with the fixed card state or with no device layer at all.
  void TearDown() override { DataFolderSetDeviceServices(nullptr); }
  std::int32_t precheck(const std::u16string& path, std::int32_t size = 100) {
    return RkNxclStoragePrecheckStorable(units(path), count(path), size);
  }
};

TEST_F(DataFolderDeviceTest, TheCardFollowsTheDeviceStateOfTheRun) {
  Roots roots;
  DataFolderSetCardState(true, 1);  // the fixed state no longer counts
  std::u16string card = u"/mc/Pictures/";
  DataFolderEntryInfo info{};
  EXPECT_EQ(RkNxclStorageGetEntryInfo(units(card), count(card), &info), 0);
  EXPECT_EQ(RkNxclStorageGetFreeSpace(1), 222);
  // Nothing is installed again after this change: each native asks the device layer anew, so a
  // card pulled in mid-run is noticed at the next call.
  FakeDevice::card = 0;  // removed while running
  EXPECT_EQ(RkNxclStorageGetEntryInfo(units(card), count(card), &info), -12);
  EXPECT_EQ(RkNxclStorageGetExternalState(1), -12);
  EXPECT_EQ(RkNxclStorageGetFreeSpace(1), -2);
  EXPECT_EQ(RkNxclStorageGetFreeSpace(0), 111);
  // Write protection does not hide the card: its entries can still be looked up.
  FakeDevice::card = 2;  // inserted write-protected
  EXPECT_EQ(RkNxclStorageGetExternalState(1), 2);
  EXPECT_EQ(RkNxclStorageGetEntryInfo(units(card), count(card), &info), 0);
  FakeDevice::external = false;
  EXPECT_EQ(RkNxclStorageGetExternalState(1), -20);
  EXPECT_STREQ(DevPropGetSupportsExternalStorage(), "false");
}

// The place is judged before the developer is asked. A root, an application folder, a missing or
// hidden parent and a path that leads out all give -25, and a name already taken gives -13.
TEST_F(DataFolderDeviceTest, PrecheckRefusesWhatCannotBeStoredAndAsksForTheRest) {
  Roots roots;
  writeFile(roots.storage / "Pictures" / "there.jpg", "x");
  fs::create_directories(roots.storage / "Games and More" / "app.jav");
  fs::create_directories(roots.storage / ".hidden");
  struct Case {
    std::u16string path;
    std::int32_t result;
  } cases[] = {
      {u"/ms/a.jpg", -25},                           // in a root
      {u"/ms/", -25},
      {u"/ms/Games and More/new.jav", -25},          // an application folder
      {u"/ms/Missing/a.jpg", -25},                   // no such folder
      {u"/ms/.hidden/a.jpg", -25},                   // a hidden one
      {u"/ms/Pictures/there.jpg", -13},
      {u"/ms/Pictures/../../outside/x.jpg", -25},    // the parent does not map
  };
  for (const Case& c : cases) EXPECT_EQ(precheck(c.path), c.result) << std::string(c.path.begin(), c.path.end());
  EXPECT_EQ(FakeDevice::asked, 0) << "refused without asking";

  // Once the path passes, the developer's answer is returned unchanged, whether it is 0 or an
  // error code.
  for (std::int32_t answer : {0, -18, -21, -23, -1, -4}) {
    FakeDevice::answer = answer;
    EXPECT_EQ(precheck(u"/ms/Pictures/写真.jpg", 30530), answer);
  }
  // The callback gets the path in Shift_JIS: each of the two characters becomes two bytes, and the
  // ASCII part stays as it is.
  EXPECT_EQ(FakeDevice::askedPath, "/ms/Pictures/\x8e\xca\x90\x5e.jpg") << "the Shift_JIS path";
  EXPECT_EQ(FakeDevice::askedSize, 30530);
}

// The answer -23 equals none of the refusals, so the first row proves that the developer was
// asked. Only state 1 gets that far: states 2 and 3 give -25, an empty slot gives -1 here and not
// -12, and a device without a slot gives -20.
TEST_F(DataFolderDeviceTest, PrecheckOnTheMemoryCardFollowsItsState) {
  Roots roots;
  FakeDevice::answer = -23;
  struct Case {
    bool external;
    std::int32_t card, result;
  } cases[] = {{true, 1, -23}, {true, 2, -25}, {true, 3, -25}, {true, 0, -1}, {false, 1, -20}};
  for (const Case& c : cases) {
    FakeDevice::external = c.external;
    FakeDevice::card = c.card;
    EXPECT_EQ(precheck(u"/mc/Pictures/new.jpg"), c.result) << c.external << " " << c.card;
  }
}

// This is a plain TEST, so no services are installed. The path itself could be stored, which
// leaves the absent device layer as the reason for -4.
TEST(DataFolderEntry, PrecheckWithoutADeviceLayerHasNoWindowToAsk) {
  Roots roots;
  std::u16string path = u"/ms/Pictures/new.jpg";
  EXPECT_EQ(RkNxclStoragePrecheckStorable(units(path), count(path), 1), -4);
}

}  // namespace
