// The record-store file layer seen from its callers: names, the shared quota and
// "rms_filelist", reservations, commit checking, truncation and path safety.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ams/rms/rk_file.h"
#include "ams/rms/tests/rms_test_folder.h"
#include "vm/platform/RkPlatformServices.h"
#include "vm/platform/RkPorting.h"

using namespace rms_test;

namespace {

// The limit in kilobytes times 1,024, plus 118 bytes: 8,192,118 here. The tests that set a limit
// of their own expect the same formula.
constexpr std::int32_t kDefaultQuota = 8000 * 1024 + 118;

struct NameCase {
  std::u16string a, b;
  std::uint8_t type;
  std::u16string expected;
};

// A name is each key's length in four hex digits followed by the key, then the type in two. The
// length counts characters before escaping: "a/b", "x" and type 2 give 0003 a 002f b 0001 x 02.
TEST(RkFileNames, SuiteNamesEscapeEveryOtherCharacterAsFourHexDigits) {
  const NameCase cases[] = {
      {u"ACME", u"Game", 0, u"0004ACME0004Game00"},
      {u"a/b", u"x", 2, u"0003a002fb0001x02"},
      {u"G\u00e9", u"x", 1, u"0002G00e90001x01"},
      {u"A_b. 9", u"\u30b2", 0xAB, u"0006A_b. 90001" u"30b2ab"},
      {u"..", u"\\", 0, u"0002..0001005c00"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(suiteName(c.a, c.b, c.type), c.expected);
    std::int32_t escaped = 0;
    // Characters from 128 up are passed to isalnum as 0, which keeps its argument in range and
    // counts them as escaped.
    for (char16_t ch : c.a + c.b) escaped += !(std::isalnum(ch < 128 ? ch : 0) || ch == u' ' || ch == u'_' || ch == u'.');
    // The 10 is two four-digit lengths and the two-digit type; an escaped character takes four
    // places instead of one, hence 3 more. For "a/b" and "x" that is 4 + 10 + 3 = 17.
    EXPECT_EQ(static_cast<std::int32_t>(c.expected.size()),
              static_cast<std::int32_t>(c.a.size() + c.b.size()) + 10 + 3 * escaped);
  }
  std::u16string key = u"k";
  EXPECT_EQ(RkFileGetFileNameBySuite(nullptr, 1, key.data(), 1, 0, nullptr), -1);
  EXPECT_EQ(RkFileGetFileNameBySuite(key.data(), 1, key.data(), 0, 0, nullptr), -1);
  EXPECT_EQ(RkFileGetFileNameBySuite(key.data(), 0, key.data(), 1, 0, nullptr), -1);
}

// The refusals must also leave no trace on disk: the list may not even be created, so a name has
// to be checked before it is listed.
TEST(RkFileOpen, NamesThatCouldLeaveTheFolderOrTouchTheListAreRefused) {
  std::string folder = useNewAppFolder();
  const std::u16string refused[] = {u"../x", u"a/b", u"a\\b", u"C:x", u"..", u"rms_filelist", u"x~j",
                                    u"caf\u00e9", std::u16string(257, u'a'), u""};
  for (const std::u16string& name : refused) {
    EXPECT_EQ(openName(name, RK_FILE_MODE_CREATE), -1) << narrow(name);
  }
  std::u16string name = u"plain";
  EXPECT_EQ(RkFileOpen(nullptr, 3, RK_FILE_MODE_READ), -1);
  // The name is a good one here, so it is the mode 3 that is refused.
  EXPECT_EQ(RkFileOpen(name.data(), 5, 3), -1);
  EXPECT_FALSE(std::filesystem::exists(folder + "rms_filelist"));
  EXPECT_FALSE(std::filesystem::exists(folder + "../x"));
  EXPECT_EQ(openName(u"missing", RK_FILE_MODE_READ), -1);
  EXPECT_EQ(openName(u"missing", RK_FILE_MODE_READ_WRITE), -1);
}

TEST(RkFileQuota, TheListCountsEveryListedFileAndDropsVanishedOnes) {
  std::string folder = useNewAppFolder();
  EXPECT_EQ(RkFileGetAvailableSize(), 0) << "no rms_filelist yet";
  RkFileSetCommitChecking(0);
  RkFileHandleId first = openName(u"first", RK_FILE_MODE_CREATE);
  RkFileHandleId second = openName(u"second", RK_FILE_MODE_CREATE);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  // An entry is the name's length as four little-endian bytes, then the name without a terminator:
  // 9 bytes for "first" and 10 for "second", the 19 checked further down.
  EXPECT_EQ(readFile(folder + "rms_filelist"),
            (Bytes{5, 0, 0, 0, 'f', 'i', 'r', 's', 't', 6, 0, 0, 0, 's', 'e', 'c', 'o', 'n', 'd'}));
  // Both files are still empty, and the list's own 19 bytes do not count against the quota.
  EXPECT_EQ(RkFileGetAvailableSize(), kDefaultQuota);
  Bytes hundred(100, 7);
  EXPECT_EQ(RkFileWrite(first, hundred.data(), 100), 0);
  EXPECT_EQ(RkFileWrite(second, hundred.data(), 30), 0);
  EXPECT_EQ(RkFileGetAvailableSize(), kDefaultQuota - 130);
  EXPECT_EQ(RkFileClose(first), 0);
  EXPECT_EQ(RkFileClose(first), -1) << "a closed handle is no handle";
  EXPECT_EQ(RkFileGetAvailableSize(), kDefaultQuota - 130) << "closed files still count";
  RkFileHandleId again = openName(u"first", RK_FILE_MODE_READ);
  EXPECT_EQ(readFile(folder + "rms_filelist").size(), 19u) << "listed once";
  EXPECT_EQ(RkFileClose(again), 0);
  std::filesystem::remove(folder + "first");
  // The file was removed without the layer knowing. Its 100 bytes come back and its entry leaves
  // the list with no open in between, so asking for the size is enough to bring the list up to
  // date.
  EXPECT_EQ(RkFileGetAvailableSize(), kDefaultQuota - 30);
  EXPECT_EQ(readFile(folder + "rms_filelist"), (Bytes{6, 0, 0, 0, 's', 'e', 'c', 'o', 'n', 'd'}));
  EXPECT_EQ(RkFileClose(second), 0);
}

TEST(RkFileQuota, TheSettingSetsTheQuotaAndADamagedListStopsCountingAndUnlistedOpens) {
  std::string folder = useNewAppFolder();
  // The source answers in kilobytes.
  RkFileSetRecordStoreLimitSource([] { return 3072; });
  RkFileInitialize();
  RkFileHandleId file = openName(u"listed", RK_FILE_MODE_CREATE);
  EXPECT_EQ(RkFileGetAvailableSize(), 3072 * 1024 + 118);
  EXPECT_EQ(RkFileClose(file), 0);
  Bytes list = readFile(folder + "rms_filelist");
  // A whole length word that no accepted name can have, since 257 characters are refused on open.
  // That makes it damage, unlike the unfinished length in the next test, which is dropped.
  Bytes damaged = {0x01, 0x01, 0, 0};  // 257
  list.insert(list.end(), damaged.begin(), damaged.end());
  writeFile(folder + "rms_filelist", list);
  EXPECT_EQ(RkFileGetAvailableSize(), 0);
  EXPECT_EQ(openName(u"unlisted", RK_FILE_MODE_CREATE), -1);
  file = openName(u"listed", RK_FILE_MODE_READ);
  EXPECT_GT(file, 0) << "names listed before the damage still open";
  EXPECT_EQ(RkFileClose(file), 0);
}

TEST(RkFileQuota, AnAppendCutShortByACrashIsDroppedBeforeTheNextEntry) {
  std::string folder = useNewAppFolder();
  // One whole entry for "a", then two of the four length bytes of a second. If they stayed, the
  // entry for "b" would be read from the wrong place.
  writeFile(folder + "rms_filelist", Bytes{1, 0, 0, 0, 'a', 9, 0});
  RkFileHandleId file = openName(u"b", RK_FILE_MODE_CREATE);
  ASSERT_GT(file, 0);
  EXPECT_EQ(readFile(folder + "rms_filelist"), (Bytes{1, 0, 0, 0, 'a', 1, 0, 0, 0, 'b'}));
  EXPECT_EQ(RkFileClose(file), 0);
}

TEST(RkFileReservations, AFileGrowsIntoItsOwnReservationButNotIntoOthers) {
  useNewAppFolder();
  RkFileSetRecordStoreLimitSource([] { return 1; });  // quota 1,142
  RkFileInitialize();
  RkFileSetCommitChecking(0);
  RkFileHandleId a = openName(u"a", RK_FILE_MODE_CREATE);
  RkFileHandleId b = openName(u"b", RK_FILE_MODE_CREATE);
  // Leaves 1,142 - 1,000 = 142 bytes, so the 143 asked for next are one too many, and after b's
  // 100 there are 42.
  EXPECT_EQ(RkFileReserveSpace(a, 1000), 0);
  EXPECT_EQ(RkFileReserveSpace(b, 143), -1);
  EXPECT_EQ(RkFileReserveSpace(b, 100), 0);
  EXPECT_EQ(RkFileReserveSpace(b, 0), -2);
  EXPECT_EQ(RkFileGetAvailableSize(), 42);
  Bytes data(900, 1);
  EXPECT_EQ(RkFileWrite(a, data.data(), 900), 0) << "inside its own reservation";
  // The write used up 900 of a's 1,000 reserved bytes, which leaves 100 for a and 100 for b.
  EXPECT_EQ(RkFileReservedTotal(), 200);
  EXPECT_EQ(RkFileWrite(b, data.data(), 300), -1) << "beyond its reservation and the free rest";
  // Exactly what b can have: its own 100 and the 42 nobody reserved. Its reservation is then
  // spent, and the 100 left in the total are a's.
  EXPECT_EQ(RkFileWrite(b, data.data(), 142), 0);
  EXPECT_EQ(RkFileReservedTotal(), 100);
  // Freeing more than is reserved stops at zero and does not touch the quota otherwise.
  RkFileFreeSpace(a, 5000);
  EXPECT_EQ(RkFileReservedTotal(), 0);
  EXPECT_EQ(RkFileReserveSpace(b, 50), 0);
  EXPECT_EQ(RkFileClose(b), 0);
  EXPECT_EQ(RkFileReservedTotal(), 0) << "closing returns the reservation";
  EXPECT_EQ(RkFileClose(a), 0);
}

// Lines are joined as they come, so comparing the whole text also shows that nothing else was
// traced.
class TraceCapture : public RkPlatformStandInServices {
 public:
  std::string text;
  std::int32_t TraceOutput(const char* line) override {
    text += line;
    return 0;
  }
};

TEST(RkFileCommits, WritesAndTruncationOutsideACommitAreRefusedWithATrace) {
  std::string folder = useNewAppFolder();
  TraceCapture trace;
  SetRkPlatformServices(&trace);
  RkTraceInitialize();
  const std::u16string vendor = u"V", suite = u"S";
  // Creating the file is allowed outside a commit; it is the write that is refused.
  RkFileHandleId data = openName(suiteName(vendor, suite, 2), RK_FILE_MODE_CREATE);
  Bytes bytes = {1, 2, 3, 4};
  EXPECT_EQ(RkFileWrite(data, bytes.data(), 4), -2);
  EXPECT_EQ(trace.text, "RkFileWrite(): error: called before RkFileBeginCommit()\n");
  RkFileBeginCommit(vendor.data(), 1, suite.data(), 1);
  EXPECT_EQ(RkFileWrite(data, bytes.data(), 4), 0);
  EXPECT_EQ(RkFileClose(data), 0);
  data = openName(suiteName(vendor, suite, 2), RK_FILE_MODE_READ_WRITE);
  EXPECT_EQ(RkFileSeek(data, 0, RK_FILE_SEEK_END), 4);
  EXPECT_EQ(RkFileWrite(data, bytes.data(), 4), 0) << "a file closed in the commit stays in it";
  // The file has 8 bytes now, and a truncation must make it shorter: its present length is refused
  // just like a longer or a negative one.
  EXPECT_EQ(RkFileTruncate(data, 8), -1);
  EXPECT_EQ(RkFileTruncate(data, 9), -1);
  EXPECT_EQ(RkFileTruncate(data, -1), -1);
  EXPECT_EQ(readFile(folder + narrow(suiteName(vendor, suite, 2))).size(), 8u);
  EXPECT_EQ(RkFileTruncate(data, 6), 0);
  RkFileEndCommit(vendor.data(), 1, suite.data(), 1);
  // Emptied so that the next comparison sees the truncation's trace alone.
  trace.text.clear();
  EXPECT_EQ(RkFileTruncate(data, 2), -2);
  EXPECT_EQ(trace.text, "RkFileTruncate(): error: called before RkFileBeginCommit()\n");
  EXPECT_EQ(RkFileWrite(data, bytes.data(), 4), -2);
  EXPECT_EQ(readFile(folder + narrow(suiteName(vendor, suite, 2))), (Bytes{1, 2, 3, 4, 1, 2}));
  EXPECT_FALSE(std::filesystem::exists(folder + "0001V0001S~j")) << "the ended commit leaves no journal";
  EXPECT_EQ(RkFileClose(data), 0);
  // The trace object is a local one, so tracing ends and the services are unset before it goes out
  // of scope.
  RkTraceFinalize();
  SetRkPlatformServices(nullptr);
}

TEST(RkFileSeekAndRead, PositionsFollowTheThreeOrigins) {
  useNewAppFolder();
  RkFileSetCommitChecking(0);
  RkFileHandleId file = openName(u"seek", RK_FILE_MODE_CREATE);
  Bytes bytes = {10, 11, 12, 13, 14};
  EXPECT_EQ(RkFileWrite(file, bytes.data(), 5), 0);
  EXPECT_EQ(RkFileClose(file), 0);
  file = openName(u"seek", RK_FILE_MODE_READ);
  struct Case { std::int32_t offset; std::uint8_t whence; std::int32_t position; std::int32_t byte; };
  // Each read moves the position on by one, and the next case starts from there: after reading at
  // 1 the position is 2, so 1 from the current position gives 3. From the end, 5 - 2 is 3 as well.
  // Origin 3 does not exist.
  const Case cases[] = {{1, 0, 1, 11}, {1, 1, 3, 13}, {-2, 2, 3, 13}, {0, 3, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(RkFileSeek(file, c.offset, c.whence), c.position);
    if (c.byte < 0) continue;
    std::uint8_t read = 0;
    EXPECT_EQ(RkFileRead(file, &read, 1), 1);
    EXPECT_EQ(read, c.byte);
  }
  EXPECT_EQ(RkFileWrite(file, bytes.data(), 1), -2) << "read-only";
  EXPECT_EQ(RkFileRead(12345, bytes.data(), 1), -1) << "no such handle";
  EXPECT_EQ(RkFileClose(file), 0);
  EXPECT_EQ(RkFileGetPreferredIoSize(), 1024);
}

}  // namespace
