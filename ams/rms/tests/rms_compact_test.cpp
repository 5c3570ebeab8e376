// Garbage count and compaction of a suite: both modes give packed tables, every kept
// index entry points at its data, the garbage count is 0; damaged or too-small cases
// change nothing. The compactions of a run: a reclaim takes the caller's suite and the
// listed suites nothing has open, under the manager's question; a suite's open finds
// the mark a killed run left and compacts it.
#include <gtest/gtest.h>

#include "ams/rms/rk_file.h"
#include "ams/rms/tests/rms_suite_files.h"

using namespace rms_test;

namespace {

const std::u16string kVendor = u"Acme", kSuite = u"Game";

struct Suite {
  std::string folder;
  std::string path(std::uint8_t type) const { return folder + narrow(suiteName(kVendor, kSuite, type)); }
  void write(const Bytes& table, const Bytes& index, const Bytes& data) const {
    writeFile(path(0), table);
    writeFile(path(1), index);
    writeFile(path(2), data);
  }
  std::vector<Bytes> contents() const { return {readFile(path(0)), readFile(path(1)), readFile(path(2))}; }
};

// Calls the compaction directly, without a commit around it, so checking is off for the call. The
// buffer size is what the cases vary: it decides between the two modes and the refusal for lack of
// room.
std::int32_t compact(std::int32_t bufferSize) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bufferSize));
  RkFileSetCommitChecking(0);
  std::int32_t result = RmsCompactFiles(buffer.data(), bufferSize, kVendor.data(), 4, kSuite.data(), 4);
  RkFileSetCommitChecking(1);
  return result;
}

// Needs room for the file name only, 36 bytes for this suite, not for the tables.
std::int32_t garbage(std::int32_t bufferSize) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bufferSize));
  return RmsGetGarbageCount(buffer.data(), bufferSize, kVendor.data(), 4, kSuite.data(), 4);
}

// Records "abc" at 0, a freed record at 3, "wxyz" at 10 and "hello" at 5, in that index order.
Suite fragmentedSuite() {
  // The garbage count of 2 is the freed record's two bytes. The order of the index differs from
  // the order of the data on purpose: only then do the two modes give different files.
  Suite suite{useNewAppFolder()};
  suite.write(storeTable(2, {7, -1, 9}),
              indexTable({{7, 1, 0, 3}, {7, -1, 3, 2}, {9, 2, 10, 4}, {7, 3, 5, 5}}), text("abc--hellowxyz"));
  return suite;
}

// The 8-byte header of the store table, its three 94-byte entries and the four 16-byte index
// entries: 354 bytes, free entries included.
constexpr std::int32_t kTables = 8 + 3 * 94 + 4 * 16;

struct ModeCase {
  const char* mode;
  std::int32_t bufferSize;
  const char* data;
  std::vector<IndexEntry> index;
};

TEST(RmsCompactFiles, BothModesPackTheTablesAndPointEveryEntryAtItsData) {
  // The data file has 14 bytes. With room for all of it beside the tables the records are laid out
  // in index order, so "wxyz" goes to 3 and "hello" to 7. With 2 bytes to spare they move within
  // the file by ascending old offset, "hello" from 5 to 3 and "wxyz" from 10 to 8; each then moves
  // down, over bytes already moved or freed.
  const ModeCase cases[] = {
      {"in memory: data in index order", kTables + 14, "abcwxyzhello", {{7, 1, 0, 3}, {9, 2, 3, 4}, {7, 3, 7, 5}}},
      {"in place: data in ascending old offset, two-byte chunks", kTables + 2, "abchellowxyz",
       {{7, 1, 0, 3}, {9, 2, 8, 4}, {7, 3, 3, 5}}},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    Suite suite = fragmentedSuite();
    EXPECT_EQ(garbage(1000), 2);
    EXPECT_EQ(compact(c.bufferSize), 0);
    std::vector<Bytes> after = suite.contents();
    // The free store entry and the freed index entry are gone in both modes; the kept index
    // entries stay in their order and only their offsets change.
    EXPECT_EQ(after[0], storeTable(0, {7, 9}));
    EXPECT_EQ(after[1], indexTable(c.index));
    EXPECT_EQ(after[2], text(c.data));
    EXPECT_EQ(garbage(1000), 0);
    EXPECT_EQ(RkFileOpenHandleCount(), 0) << "every file is closed again";
  }
}

TEST(RmsCompactFiles, OnlyTheGarbageWordIsRewrittenWhenNoStoreWasFreed) {
  Suite suite{useNewAppFolder()};
  // The count of 5 matches no freed entry or byte, and still it must become 0 while the index and
  // the data come out as they were.
  suite.write(storeTable(5, {1}), indexTable({{1, 1, 0, 2}}), text("ok"));
  EXPECT_EQ(compact(4096), 0);
  EXPECT_EQ(suite.contents(), (std::vector<Bytes>{storeTable(0, {1}), indexTable({{1, 1, 0, 2}}), text("ok")}));
}

struct RefusedCase {
  const char* why;
  Bytes table, index, data;
  std::int32_t bufferSize;
  std::int32_t result;
};

TEST(RmsCompactFiles, DamagedOrOversizedSuitesAreLeftUntouched) {
  // The sizes pick the check that is reached. 8 + 94 + 16 holds the tables but not one byte of
  // data, and 35 is one short for the name. In the overlap case one byte is left for data, which
  // forces the move in place; the records take bytes 0 to 3 and 2 to 5. The record beyond the data
  // would end at 8 of 6, and 20 bytes are not whole 16-byte index entries.
  const RefusedCase cases[] = {
      {"tables do not fit", storeTable(1, {1}), indexTable({{1, 1, 0, 2}}), text("ab"), 8 + 94 + 16, -2},
      {"name does not fit", storeTable(1, {1}), indexTable({{1, 1, 0, 2}}), text("ab"), 35, -2},
      {"overlapping records in place", storeTable(1, {1}), indexTable({{1, 1, 0, 4}, {1, 2, 2, 4}}), text("abcdef"),
       8 + 94 + 32 + 1, -1},
      {"record beyond the data", storeTable(1, {1}), indexTable({{1, 1, 4, 4}}), text("abcdef"), 4096, -1},
      {"index cut mid-entry", storeTable(1, {1}), Bytes(20, 0), text("ab"), 4096, -1},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.why);
    Suite suite{useNewAppFolder()};
    suite.write(c.table, c.index, c.data);
    EXPECT_EQ(compact(c.bufferSize), c.result);
    EXPECT_EQ(suite.contents(), (std::vector<Bytes>{c.table, c.index, c.data}));
    EXPECT_EQ(RkFileOpenHandleCount(), 0);
  }
}

TEST(RmsCompactFiles, AMissingSuiteAndSmallNameBuffersGiveTheirCodes) {
  useNewAppFolder();
  EXPECT_EQ(garbage(1000), -1);
  // The suite is missing here too, so the name buffer is checked before any file is looked for.
  EXPECT_EQ(garbage(35), -2) << "the 18-character name needs 36 bytes";
  EXPECT_EQ(compact(1000), -1);
  // A value the calls are not expected to give, so that the checks below show that status was
  // written.
  std::int32_t status = 99;
  std::vector<std::uint8_t> buffer(10);
  EXPECT_EQ(RmsFileOpenBySuite(buffer.data(), 10, kVendor.data(), 4, kSuite.data(), 4, 0, RK_FILE_MODE_CREATE, &status), -1);
  EXPECT_EQ(status, -2);
  buffer.resize(36);
  RkFileHandleId file =
      RmsFileOpenBySuite(buffer.data(), 36, kVendor.data(), 4, kSuite.data(), 4, 0, RK_FILE_MODE_CREATE, &status);
  EXPECT_GT(file, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(RkFileClose(file), 0);
}

const std::u16string kOther = u"Other";

// A fragmented suite of the vendor and the suite name, listed in "rms_filelist".
void listedSuite(const std::string& folder, const std::u16string& name) {
  for (std::uint8_t type = 0; type < 3; ++type) {
    std::string file = folder + narrow(suiteName(kVendor, name, type));
    const Bytes contents[] = {storeTable(2, {7, -1, 9}),
                              indexTable({{7, 1, 0, 3}, {7, -1, 3, 2}, {9, 2, 10, 4}, {7, 3, 5, 5}}),
                              text("abc--hellowxyz")};
    writeFile(file, contents[type]);
    // The file was written without the layer; opening it, even to read, is what enters its name in
    // the list.
    EXPECT_EQ(RkFileClose(openName(suiteName(kVendor, name, type), RK_FILE_MODE_READ)), 0);
  }
}

std::vector<Bytes> contentsOf(const std::string& folder, const std::u16string& name) {
  std::vector<Bytes> contents;
  for (std::uint8_t type = 0; type < 3; ++type) contents.push_back(readFile(folder + narrow(suiteName(kVendor, name, type))));
  return contents;
}

// The layout of the in-memory mode, data in index order: a reclaim is expected to have room for
// the whole suite.
const std::vector<Bytes> kCompacted = {storeTable(0, {7, 9}), indexTable({{7, 1, 0, 3}, {9, 2, 3, 4}, {7, 3, 7, 5}}),
                                       text("abcwxyzhello")};

// Shared with ask(), which takes no arguments; each case sets both again before it reclaims.
bool answer = false;
int questions = 0;
bool ask() {
  ++questions;
  return answer;
}

bool reclaim() { return RkFileReclaimSpace(kVendor.data(), 4, kSuite.data(), 4); }
std::int32_t reclaimable() { return RkFileReclaimableSize(kVendor.data(), 4, kSuite.data(), 4); }

struct QuestionCase {
  const char* what;
  RkCompactionQuestion question;
  bool yes;
  bool compacted;
};

TEST(RkFileReclaimSpace, CompactsTheCallersSuiteAndTheListedOnesNothingHasOpenOnceAgreed) {
  const QuestionCase cases[] = {
      {"no question", nullptr, false, true}, {"the user agrees", &ask, true, true}, {"the user refuses", &ask, false, false}};
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = useNewAppFolder();
    listedSuite(folder, kSuite);
    listedSuite(folder, kOther);
    std::vector<Bytes> before = contentsOf(folder, kSuite);
    RkFileSetCompactionQuestion(c.question);
    answer = c.yes;
    questions = 0;
    // With a question set the size is 0 even where the user would agree, and asking for the size
    // must not put the question: the count of 1 below covers this call as well.
    EXPECT_EQ(reclaimable(), c.question ? 0 : 2 * 2) << "the garbage of both, when nobody is asked";
    EXPECT_EQ(reclaim(), c.compacted);
    EXPECT_EQ(questions, c.question ? 1 : 0) << "one question for all the suites";
    EXPECT_EQ(contentsOf(folder, kSuite), c.compacted ? kCompacted : before);
    EXPECT_EQ(contentsOf(folder, kOther), c.compacted ? kCompacted : before);
    if (c.compacted) {
      EXPECT_FALSE(reclaim()) << "nothing is left to give back";
    }
    // The question outlives the case, so it is taken back before other tests reclaim.
    RkFileSetCompactionQuestion(nullptr);
  }
}

TEST(RkFileReclaimSpace, LeavesAnotherSuiteAloneWhileOneOfItsFilesIsOpen) {
  std::string folder = useNewAppFolder();
  listedSuite(folder, kOther);
  std::vector<Bytes> before = contentsOf(folder, kOther);
  // One open file of the three is enough to keep the whole suite out. The caller's own suite has
  // no files in this test, so nothing else could be reclaimed.
  RkFileHandleId open = openName(suiteName(kVendor, kOther, 2), RK_FILE_MODE_READ);
  EXPECT_EQ(reclaimable(), 0);
  EXPECT_FALSE(reclaim());
  EXPECT_EQ(contentsOf(folder, kOther), before);
  EXPECT_EQ(RkFileClose(open), 0);
  EXPECT_TRUE(reclaim());
  EXPECT_EQ(contentsOf(folder, kOther), kCompacted);
}

TEST(RkFileOpenSuite, CompactsTheSuiteThatARunLeftOpenAndOnlyThat) {
  std::string folder = useNewAppFolder();
  listedSuite(folder, kSuite);
  std::vector<Bytes> before = contentsOf(folder, kSuite);
  const std::string mark = folder + "0004Acme0004Game~o";
  EXPECT_FALSE(RkFileOpenSuite(kVendor.data(), 4, kSuite.data(), 4)) << "no earlier run left it open";
  EXPECT_TRUE(std::filesystem::exists(mark));
  RkFileCloseSuite(kVendor.data(), 4, kSuite.data(), 4);
  EXPECT_FALSE(std::filesystem::exists(mark));
  // The suite had garbage, yet opening and closing it in order compacts nothing; only a mark found
  // at the open does.
  EXPECT_EQ(contentsOf(folder, kSuite), before);

  EXPECT_FALSE(RkFileOpenSuite(kVendor.data(), 4, kSuite.data(), 4));
  RkFileCloseOpenSuites();  // the end of a VM that never closed the suite
  EXPECT_FALSE(std::filesystem::exists(mark));

  // Written by hand while the suite is not open in this run, so the next open must take it for an
  // earlier run's.
  writeFile(mark, {});  // what a killed run leaves
  EXPECT_TRUE(RkFileOpenSuite(kVendor.data(), 4, kSuite.data(), 4));
  EXPECT_EQ(contentsOf(folder, kSuite), kCompacted);
  // The mark exists now as well, but this run made it, so it is no sign of a killed one.
  EXPECT_FALSE(RkFileOpenSuite(kVendor.data(), 4, kSuite.data(), 4)) << "opened already in this run";
  RkFileCloseSuite(kVendor.data(), 4, kSuite.data(), 4);
  EXPECT_EQ(RkFileOpenHandleCount(), 0);
}

}  // namespace
