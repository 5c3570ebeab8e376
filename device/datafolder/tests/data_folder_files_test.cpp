// File jobs, descriptors and listings of the data folders: completions by code and value,
// the refused operations, and nothing left open when the VM run ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "device/datafolder/data_folder_files.h"
#include "device/datafolder/tests/data_folder_roots.h"
#include "vm/support/vm_options.h"

namespace {

using namespace data_folder_test;
using Clock = std::chrono::steady_clock;

// The hundreds of code tell the kind of job, and the last digit is 0 for done and 1 for failed:
// 100 is a folder created, 101 one refused. The value holds the error or the result, such as a
// byte count.
struct Completion {
  std::int32_t code;
  std::int32_t value;
  Clock::time_point when;
};

// Guards gCompletions and gRefusalsLeft, which the notifier changes while a test waits or reads.
// Hold it for every access to either.
std::mutex gLock;
std::condition_variable gArrived;
std::map<std::int32_t, Completion> gCompletions;
// The number of completions still to be turned away, for tests of a full queue.
int gRefusalsLeft = 0;

// An answer of -1 tells the job that its completion was not taken, and nothing is recorded. The
// job then has to post it again. An answer of 0 ends the matter.
std::int32_t recordCompletion(std::int32_t target, std::int32_t code, std::int32_t value) {
  std::lock_guard<std::mutex> hold(gLock);
  if (gRefusalsLeft > 0) {
    --gRefusalsLeft;
    return -1;
  }
  gCompletions[target] = Completion{code, value, Clock::now()};
  gArrived.notify_all();
  return 0;
}

// Each job gets a target of its own across all tests, so a late completion can't be taken for that
// of another job. Targets that the tests write out themselves, such as 1 and 77, lie below this
// range.
int gNextTarget = 1000;

class DataFolderFiles : public ::testing::Test {
 protected:
  // The notifier must be in place before the first job starts, and what an earlier test left
  // behind is cleared under the lock.
  void SetUp() override {
    DataFolderSetJobNotifier(recordCompletion);
    std::lock_guard<std::mutex> hold(gLock);
    gCompletions.clear();
    gRefusalsLeft = 0;
  }
  // Closes what a test left open, so a test may end with open descriptors, and then proves that
  // the count really falls to 0.
  void TearDown() override {
    DataFolderCloseAll();
    EXPECT_EQ(DataFolderOpenDescriptorCount(), 0);
  }

  // The completion of a job started with the given start function.
  template <typename Start>
  Completion run(Start start) {
    // A start function answers 0 when the job is accepted, and only then does a completion follow.
    // Without the early return, a refused start would wait out the full 10 seconds.
    std::int32_t target = ++gNextTarget;
    std::int32_t started = start(target);
    EXPECT_EQ(started, 0) << "job not started";
    if (started != 0) return Completion{-1, -1, Clock::now()};
    std::unique_lock<std::mutex> hold(gLock);
    // The condition is checked before the first wait, so a completion that arrives before this
    // line is not missed. The lock is still held when the entry is copied out.
    bool arrived = gArrived.wait_for(hold, std::chrono::seconds(10), [&] { return gCompletions.count(target) == 1; });
    EXPECT_TRUE(arrived) << "no completion";
    return arrived ? gCompletions[target] : Completion{-1, -1, Clock::now()};
  }

  Completion createFolder(const std::string& parent, const std::string& name) {
    // The job gets pointers into these strings. They stay valid while run waits, since run returns
    // only after the completion or the timeout.
    std::u16string p = utf16(parent), n = utf16(name);
    return run([&](std::int32_t t) { return RkNxclStorageCreateFolder(units(p), count(p), units(n), count(n), t); });
  }
  Completion createFile(const std::string& parent, const std::string& name) {
    std::u16string p = utf16(parent), n = utf16(name);
    return run([&](std::int32_t t) { return RkNxclStorageCreateFile(units(p), count(p), units(n), count(n), t); });
  }
  Completion rename(const std::string& path, const std::string& name) {
    std::u16string p = utf16(path), n = utf16(name);
    return run([&](std::int32_t t) { return RkNxclStorageRename(units(p), count(p), units(n), count(n), t); });
  }
  Completion remove(const std::string& path) {
    std::u16string p = utf16(path);
    return run([&](std::int32_t t) { return RkNxclStorageDelete(units(p), count(p), t); });
  }
  // Opening is no job: the descriptor, or a negative code, is returned at once.
  std::int32_t open(const std::string& path, std::int32_t mode, std::int32_t allowProtected = 0) {
    std::u16string p = utf16(path);
    return RkNxclStorageOpen(units(p), count(p), mode, allowProtected);
  }
  Completion close(std::int32_t fd) {
    return run([&](std::int32_t t) { return RkNxclStorageClose(fd, t); });
  }

  // As a member, it is built before SetUp and removed after TearDown, so the folders still exist
  // while the descriptors are closed.
  Roots roots;
};

void expectCompletion(const Completion& got, std::int32_t code, std::int32_t value, const char* what) {
  EXPECT_EQ(got.code, code) << what;
  EXPECT_EQ(got.value, value) << what;
}

// Each step builds on the one before. An existing name is found only while the job runs, so it
// arrives as a failed completion with -13 and not as a refused start.
TEST_F(DataFolderFiles, CreatesRenamesAndDeletesEntries) {
  expectCompletion(createFolder("/ms/Pictures/", "Trip"), 100, 0, "new folder");
  EXPECT_TRUE(fs::is_directory(roots.storage / "Pictures" / "Trip"));
  expectCompletion(createFolder("/ms/Pictures", "Trip"), 101, -13, "existing folder");
  expectCompletion(createFile("/ms/Pictures/Trip/", "a.jpg"), 200, 0, "new file");
  EXPECT_EQ(fs::file_size(roots.storage / "Pictures" / "Trip" / "a.jpg"), 0u);
  expectCompletion(createFile("/ms/Pictures/Trip/", "a.jpg"), 201, -13, "existing file");
  expectCompletion(createFile("/ms/Pictures/Trip/", "b.jpg"), 200, 0, "second file");
  expectCompletion(rename("/ms/Pictures/Trip/a.jpg", "b.jpg"), 301, -13, "rename onto an existing name");
  expectCompletion(rename("/ms/Pictures/Trip/a.jpg", "c.jpg"), 300, 0, "rename");
  EXPECT_TRUE(fs::exists(roots.storage / "Pictures" / "Trip" / "c.jpg"));
  expectCompletion(rename("/ms/Pictures/Trip/", "Holiday/"), 300, 0, "rename a folder, trailing '/' dropped");
  EXPECT_TRUE(fs::is_directory(roots.storage / "Pictures" / "Holiday"));
  expectCompletion(createFolder("/mc/Pictures/", "Card"), 100, 0, "on the memory card");
  EXPECT_TRUE(fs::is_directory(roots.card / "Pictures" / "Card"));
  expectCompletion(remove("/ms/Pictures/Holiday/b.jpg"), 400, 0, "delete a file");
  std::u16string missing = u"/ms/Pictures/Holiday/b.jpg";
  // Deleting a missing file is refused at the start with -1, so no job runs and target 1 never
  // receives a completion.
  EXPECT_EQ(RkNxclStorageDelete(units(missing), count(missing), 1), -1) << "no such file";
}

TEST_F(DataFolderFiles, DeletesATreeWithoutFollowingLinks) {
  fs::path tree = roots.storage / "Pictures" / "Tree";
  fs::create_directories(tree / "sub" / "deeper");
  writeFile(tree / "one.txt", "1");
  writeFile(tree / "sub" / "two.txt", "2");
  writeFile(tree / "sub" / "deeper" / "three.txt", "3");
  // The link sits two levels down and points to a folder with a file in it. If the deletion went
  // through the link, secret.txt would be gone.
  fs::create_symlink(roots.outside, tree / "sub" / "out");
  expectCompletion(remove("/ms/Pictures/Tree/"), 400, 0, "delete a tree");
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(fs::exists(roots.outside / "secret.txt")) << "the link was removed, not followed";
}

TEST_F(DataFolderFiles, RefusesJobsOnRootsTopFoldersAndHostilePaths) {
  struct Case {
    const char* path;
    const char* name;
    int kind;  // 0 create folder, 1 create file, 2 rename, 3 delete
  } cases[] = {
      {"/ms/", "New", 0},
      {"/ms/", "new.txt", 1},
      {"/ms/Pictures", "Photos", 2},
      {"/ms/Pictures/", nullptr, 3},
      {"/ms/Games and More/", "x", 0},
      {"/ms/../outside/", "x", 0},
      {"/ms/Pictures/../../outside/secret.txt", nullptr, 3},
      {"/xx/Pictures/", "x", 0},
      {"", "x", 0},
  };
  for (const Case& c : cases) {
    // A deletion has no name, so a null one becomes an empty string before the conversion.
    std::u16string p = utf16(c.path), n = utf16(c.name ? c.name : "");
    // A bad path is refused when the job is started, so these calls don't go through run, which
    // would report the refusal as a failure.
    std::int32_t result = c.kind == 0   ? RkNxclStorageCreateFolder(units(p), count(p), units(n), count(n), 1)
                          : c.kind == 1 ? RkNxclStorageCreateFile(units(p), count(p), units(n), count(n), 1)
                          : c.kind == 2 ? RkNxclStorageRename(units(p), count(p), units(n), count(n), 1)
                                        : RkNxclStorageDelete(units(p), count(p), 1);
    EXPECT_EQ(result, -1) << c.path;
  }
  // Names are one component and may not climb.
  expectCompletion(createFolder("/ms/Pictures/", "../../outside/x"), 101, -1, "a name that climbs");
  // Unlike the path, the name is judged within the job: the start is accepted, and the refusal
  // arrives as a failed completion with -1.
  expectCompletion(createFile("/ms/Pictures/", ".."), 201, -1, "a name that climbs");
  expectCompletion(createFolder("/ms/Pictures/", "Trip"), 100, 0, "a folder to move");
  expectCompletion(rename("/ms/Pictures/Trip", "../../../outside/moved"), 301, -1, "a rename out");
  expectCompletion(createFile("/ms/Pictures/", std::string(300, 'n')), 201, -1, "a name longer than the host keeps");
  // The path looks harmless as text and only the link on disk leads out, so a check of the text
  // alone would let it pass.
  fs::create_symlink(roots.outside, roots.storage / "Pictures" / "out");
  std::u16string out = u"/ms/Pictures/out/", planted = u"planted.txt";
  EXPECT_EQ(RkNxclStorageCreateFile(units(out), count(out), units(planted), count(planted), 1), -1) << "a link out";
  // The error code alone would not prove that nothing was written, so the outside folder is
  // checked as well.
  EXPECT_FALSE(fs::exists(roots.outside / "planted.txt"));
  EXPECT_TRUE(fs::exists(roots.outside / "secret.txt"));
}

TEST_F(DataFolderFiles, WritesSeeksAndReadsAMegabyte) {
  ASSERT_EQ(createFile("/ms/Pictures/", "big.bin").code, 200);
  std::vector<std::uint8_t> data(1 << 20);
  // i * 7 alone would repeat every 256 bytes. Adding i / 256 shifts each block by one, so a block
  // of 256 bytes read back from a wrong place within the same 64 KiB shows up.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  // Mode 2 opens for writing and mode 1 for reading.
  std::int32_t out = open("/ms/Pictures/big.bin", 2);
  ASSERT_GE(out, 0);
  Completion written = run([&](std::int32_t t) { return RkNxclStorageWrite(out, data.data(), 1 << 20, t); });
  expectCompletion(written, 600, 1 << 20, "write");
  expectCompletion(run([&](std::int32_t t) { return RkNxclStorageFlush(out, t); }), 700, 1 << 20, "flush");
  expectCompletion(close(out), 800, 0, "close");
  EXPECT_EQ(fs::file_size(roots.storage / "Pictures" / "big.bin"), data.size());

  std::int32_t in = open("/ms/Pictures/big.bin", 1);
  ASSERT_GE(in, 0);
  // Whence 0, 1 and 2 count from the start, the current position and the end. The order of the
  // rows matters, because the position carries over: after {100, 1} it is 100, so -101 is refused
  // and leaves it there, and -100 then reaches 0. Positions past the end are refused too.
  struct Seek {
    std::int32_t offset, whence, result;
  } seeks[] = {
      {1 << 20, 0, 1 << 20}, {(1 << 20) + 1, 0, -1}, {-1, 0, -1},   {1, 2, -1},          {-(1 << 20), 2, 0},
      {100, 1, 100},         {-101, 1, -1},          {-100, 1, 0},  {0, 3, -1},          {-16, 2, (1 << 20) - 16},
  };
  for (const Seek& s : seeks) EXPECT_EQ(RkNxclStorageSeek(in, s.offset, s.whence), s.result) << s.offset << "/" << s.whence;
  std::vector<std::uint8_t> tail(16);
  // The buffer has 16 bytes although 64 are asked for. This relies on the last seek, which left
  // exactly 16 bytes before the end. Keep that row last.
  expectCompletion(run([&](std::int32_t t) { return RkNxclStorageRead(in, tail.data(), 64, t); }), 500, 16, "tail");
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data.end() - 16));
  // The end of the file is no failure: the code is still 500, with -17 as the value. Even a read
  // of 0 bytes reports it there.
  expectCompletion(run([&](std::int32_t t) { return RkNxclStorageRead(in, tail.data(), 16, t); }), 500, -17, "at end");
  expectCompletion(run([&](std::int32_t t) { return RkNxclStorageRead(in, tail.data(), 0, t); }), 500, -17, "0 at end");
  // Away from the end, a read of 0 bytes completes as failed with the value 0. This seek also puts
  // the position back for the full read below.
  ASSERT_EQ(RkNxclStorageSeek(in, 0, 0), 0);
  expectCompletion(run([&](std::int32_t t) { return RkNxclStorageRead(in, tail.data(), 0, t); }), 501, 0, "0 bytes");
  std::vector<std::uint8_t> back(data.size());
  std::size_t got = 0;
  // One read may bring fewer bytes than asked for, so the loop asks for the rest each time. The
  // value must be above 0, or the loop would never end or would count -17 as progress.
  while (got < back.size()) {
    Completion part = run([&](std::int32_t t) {
      return RkNxclStorageRead(in, back.data() + got, static_cast<std::int32_t>(back.size() - got), t);
    });
    ASSERT_EQ(part.code, 500);
    ASSERT_GT(part.value, 0);
    got += static_cast<std::size_t>(part.value);
  }
  EXPECT_EQ(back, data);
  expectCompletion(close(in), 800, 0, "close");
  // A closed descriptor is no longer known, so the second close fails with -10 instead of reaching
  // the host.
  expectCompletion(close(in), 801, -10, "closed twice");
}

TEST_F(DataFolderFiles, OnlyItsOwnDescriptorsAreAccepted) {
  // This descriptor is valid for the host but was not opened through RkNxclStorageOpen. Seek
  // returns -10 directly, while the jobs start and then fail with -10.
  int foreign = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(foreign, 0);
  std::uint8_t byte = 1;
  EXPECT_EQ(RkNxclStorageSeek(foreign, 0, 0), -10);
  expectCompletion(run([&](std::int32_t t) { return RkNxclStorageWrite(foreign, &byte, 1, t); }), 601, -10, "write");
  expectCompletion(run([&](std::int32_t t) { return RkNxclStorageRead(foreign, &byte, 1, t); }), 501, -10, "read");
  expectCompletion(run([&](std::int32_t t) { return RkNxclStorageFlush(foreign, t); }), 701, -10, "flush");
  expectCompletion(close(foreign), 801, -10, "close");
  // The flags can be read only while the descriptor is open. This shows that the refused close did
  // not close it after all.
  EXPECT_EQ(::fcntl(foreign, F_GETFD), FD_CLOEXEC) << "still open";
  ::close(foreign);
}

TEST_F(DataFolderFiles, OpensOnlyFilesItMayOpen) {
  writeFile(roots.storage / "Pictures" / "a.txt", "abc");
  writeFile(roots.storage / "Pictures" / "locked.txt", "abc");
  fs::permissions(roots.storage / "Pictures" / "locked.txt", fs::perms::owner_read);
  fs::create_directories(roots.storage / "Games and More" / "app.jav");
  EXPECT_EQ(open("/ms/Pictures/missing.txt", 1), -1);
  EXPECT_EQ(open("/ms/Pictures/", 1), -1);
  EXPECT_EQ(open("/ms/Games and More/app.jav", 1), -1);
  // A file without write permission counts as protected even for reading, and opens only when the
  // last argument allows it.
  EXPECT_EQ(open("/ms/Pictures/locked.txt", 1), -1) << "protected";
  EXPECT_EQ(open("/ms/Pictures/a.txt", 3), -1);
  std::int32_t fd = open("/ms/Pictures/locked.txt", 1, 1);
  EXPECT_GE(fd, 0) << "protected, allowed";
  // Only the successful open is counted, so the refused ones left no descriptor behind. This one
  // is left for TearDown to close.
  EXPECT_EQ(DataFolderOpenDescriptorCount(), 1);
}

// An open file blocks changes to itself and to the folder that holds it with -26, except that
// deleting the file itself gives -1. The last rename succeeds only because the descriptor was
// closed first.
TEST_F(DataFolderFiles, TheOpenFileAndItsFoldersStayPut) {
  fs::create_directories(roots.storage / "Pictures" / "Box");
  writeFile(roots.storage / "Pictures" / "Box" / "open.txt", "x");
  std::int32_t fd = open("/ms/Pictures/Box/open.txt", 1);
  ASSERT_GE(fd, 0);
  expectCompletion(rename("/ms/Pictures/Box/", "Crate"), 301, -26, "rename the folder of the open file");
  expectCompletion(rename("/ms/Pictures/Box/open.txt", "other.txt"), 301, -26, "rename the open file");
  expectCompletion(remove("/ms/Pictures/Box/"), 401, -26, "delete the folder of the open file");
  expectCompletion(remove("/ms/Pictures/Box/open.txt"), 401, -1, "delete the open file");
  expectCompletion(close(fd), 800, 0, "close");
  expectCompletion(rename("/ms/Pictures/Box/", "Crate"), 300, 0, "after the close");
}

// Names come in the order of their character codes, so '.' is first and capitals precede small
// letters, and folders end in '/'. Hidden names are listed here, although the entry information
// refuses them.
TEST_F(DataFolderFiles, ListsNamesInOrderWithFoldersMarked) {
  fs::create_directories(roots.storage / "Pictures" / "Empty");
  fs::create_directories(roots.storage / "Pictures" / "Sub");
  writeFile(roots.storage / "Pictures" / "b.jpg", "");
  writeFile(roots.storage / "Pictures" / "a.jpg", "");
  writeFile(roots.storage / "Pictures" / ".hidden", "");
  std::u16string pictures = u"/ms/Pictures/", empty = u"/ms/Pictures/Empty/";
  std::int32_t handle = 0;
  ASSERT_EQ(RkNxclStorageOpenFolder(units(pictures), count(pictures), &handle), 0);
  std::vector<std::u16string> names;
  std::uint16_t name[513];
  std::int32_t result;
  // Each call yields one name until -17 marks the end. Another code would end the loop too, so the
  // result is checked after it.
  while ((result = RkNxclStorageReadFolder(handle, name, 512)) == 0)
    names.emplace_back(reinterpret_cast<const char16_t*>(name));
  EXPECT_EQ(result, -17);
  EXPECT_EQ(names, (std::vector<std::u16string>{u".hidden", u"Empty/", u"Sub/", u"a.jpg", u"b.jpg"}));
  EXPECT_EQ(RkNxclStorageCloseFolder(handle), 0);
  // A closed handle is dead: closing it again and reading from it both give -1.
  EXPECT_EQ(RkNxclStorageCloseFolder(handle), -1);
  EXPECT_EQ(RkNxclStorageReadFolder(handle, name, 512), -1);

  ASSERT_EQ(RkNxclStorageOpenFolder(units(empty), count(empty), &handle), 0);
  EXPECT_EQ(RkNxclStorageReadFolder(handle, name, 512), -17);
  EXPECT_EQ(RkNxclStorageCloseFolder(handle), 0);

  ASSERT_EQ(RkNxclStorageOpenFolder(units(pictures), count(pictures), &handle), 0);
  // The name has 7 characters, so a limit of 7 leaves no space for the terminator. The call fails
  // instead of cutting the name.
  EXPECT_EQ(RkNxclStorageReadFolder(handle, name, 7), -1) << "\".hidden\" needs 7 bytes and more";
  EXPECT_EQ(RkNxclStorageCloseFolder(handle), 0);

  fs::create_directories(roots.storage / "Games and More" / "app.jav");
  writeFile(roots.storage / "Games and More" / "app.jav" / "app.jad", "");
  std::u16string app = u"/ms/Games and More/app.jav/", missing = u"/ms/Pictures/None/", out = u"/ms/../";
  // The folder of an application can be opened, but its app.jad is not shown: the first read
  // already reports the end.
  ASSERT_EQ(RkNxclStorageOpenFolder(units(app), count(app), &handle), 0);
  EXPECT_EQ(RkNxclStorageReadFolder(handle, name, 512), -17) << "an application's folder view is empty";
  EXPECT_EQ(RkNxclStorageCloseFolder(handle), 0);
  EXPECT_EQ(RkNxclStorageOpenFolder(units(missing), count(missing), &handle), -1);
  EXPECT_EQ(RkNxclStorageOpenFolder(units(out), count(out), &handle), -1);
}

TEST_F(DataFolderFiles, ARefusedCompletionIsPostedAgainASecondLater) {
  {
    std::lock_guard<std::mutex> hold(gLock);
    gRefusalsLeft = 1;
  }
  // Taken before the job starts, so the measured time covers the whole wait. The bound is 900 ms
  // rather than a full second, to leave some tolerance for timing.
  Clock::time_point started = Clock::now();
  Completion done = createFolder("/ms/Pictures/", "Later");
  expectCompletion(done, 100, 0, "delivered after a refusal");
  EXPECT_GE(done.when - started, std::chrono::milliseconds(900));
}

TEST_F(DataFolderFiles, TheEndOfARunClosesEverythingAndDropsCompletions) {
  quor::resetOpsChain();
  writeFile(roots.storage / "Pictures" / "a.txt", "abc");
  std::int32_t reading = open("/ms/Pictures/a.txt", 1);
  std::int32_t writing = open("/ms/Pictures/a.txt", 2);
  ASSERT_GE(reading, 0);
  ASSERT_GE(writing, 0);
  std::u16string pictures = u"/ms/Pictures/";
  std::int32_t handle = 0;
  ASSERT_EQ(RkNxclStorageOpenFolder(units(pictures), count(pictures), &handle), 0);
  {
    std::lock_guard<std::mutex> hold(gLock);
    // At about one attempt a second, 1000 refusals outlast the test, so the job is still waiting
    // when the run ends.
    gRefusalsLeft = 1000;  // the queue refuses: the job waits to post
  }
  std::uint8_t buffer[3];
  // Started without run, which would wait 10 seconds for a completion that must not come. The
  // buffer is on the stack, so the job has to be over before this test returns. The running job
  // count checks that.
  ASSERT_EQ(RkNxclStorageRead(reading, buffer, 3, 77), 0);
  EXPECT_EQ(DataFolderOpenDescriptorCount(), 2);
  quor::omOpsChain_runStop();  // the VM run ends
  EXPECT_EQ(DataFolderRunningJobCount(), 0);
  EXPECT_EQ(DataFolderOpenDescriptorCount(), 0);
  // Asks the host itself, since the module's own count could fall to 0 while the descriptor stayed
  // open.
  EXPECT_EQ(::fcntl(reading, F_GETFD), -1) << "closed";
  EXPECT_EQ(::fcntl(writing, F_GETFD), -1) << "closed";
  EXPECT_EQ(RkNxclStorageReadFolder(handle, reinterpret_cast<std::uint16_t*>(buffer), 1), -1);
  std::lock_guard<std::mutex> hold(gLock);
  // The waiting completion was dropped, not delivered late.
  EXPECT_EQ(gCompletions.count(77), 0u);
}

}  // namespace
