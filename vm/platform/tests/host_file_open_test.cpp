// The one opener and reader of the handset's files: what each kind of file accepts, what
// a planted FIFO, link, folder or oversized file gives (at once, named on the log, nothing
// outside changed), and the reader that reads to the end without trusting a size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "vm/platform/host_file_open.h"
#include "vm/platform/log/log_capture.h"
#include "vm/platform/whole_files.h"

namespace {

constexpr PsaiFileKind kKinds[] = {
    PsaiFileKind::kRecordStore, PsaiFileKind::kRecordJournal, PsaiFileKind::kApplicationFile,
    PsaiFileKind::kAddressBook, PsaiFileKind::kMail,          PsaiFileKind::kCsvData,
    PsaiFileKind::kDataFolderFile, PsaiFileKind::kDictionary, PsaiFileKind::kSettings,
    PsaiFileKind::kDeveloperFile};

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class HostFileOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/host_file_open_test.XXXXXX";
    root_ = std::string(mkdtemp(pattern)) + "/";
    outside_ = root_ + "outside.csv";
    write(outside_, "secret,outside\r\n");
  }
  void TearDown() override {
    PsaiSetRecordStoreLimit(0);
    std::system(("rm -rf " + root_).c_str());
  }
  // A sparse file of exactly size bytes.
  std::string sized(const std::string& name, off_t size) {
    std::string path = root_ + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return path;
  }
  std::string root_, outside_;
};

// What lies at the file, planted before the open.
enum class Planted { kFifo, kLinkOutside, kLinkToDevZero, kFolder, kOversized, kDanglingLink };

struct PlantedCase {
  Planted planted;
  int error;
  const char* reason;  // in the log line
};

const PlantedCase kPlanted[] = {
    {Planted::kFifo, ENODEV, "a FIFO, not a regular file"},
    {Planted::kLinkOutside, ELOOP, "a symbolic link, never followed"},
    {Planted::kLinkToDevZero, ELOOP, "a symbolic link, never followed"},
    {Planted::kFolder, EISDIR, "a folder, not a regular file"},
    {Planted::kOversized, EFBIG, "2147483648 bytes, more than the"},
    {Planted::kDanglingLink, ELOOP, "a symbolic link, never followed"},
};

// Every planted thing at every kind of handset file, opened for reading, for reading and
// writing, with creation and with truncation: refused at once with its reason on the log,
// and the thing (and what a link names) left as it was. (An oversized regular file that is
// to be emptied anyway is not read: it is emptied, below.)
TEST_F(HostFileOpen, PlantedFilesAreRefusedAtOnceAndLeftAsTheyWere) {
  const int opens[] = {O_RDONLY, O_RDWR, O_WRONLY | O_CREAT, O_RDWR | O_CREAT | O_TRUNC};
  for (PsaiFileKind kind : kKinds) {
    if (PsaiFilePolicyOf(kind).followsLinks) continue;  // below
    for (const PlantedCase& c : kPlanted) {
      for (int flags : opens) {
        if (c.planted == Planted::kOversized && (flags & O_TRUNC)) continue;
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " planted " << static_cast<int>(c.planted)
                                        << " flags " << flags);
        const std::string path = root_ + "data.csv";
        std::system(("rm -rf " + path).c_str());
        switch (c.planted) {
          case Planted::kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
          case Planted::kLinkOutside: ASSERT_EQ(symlink(outside_.c_str(), path.c_str()), 0); break;
          case Planted::kLinkToDevZero: ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); break;
          case Planted::kFolder: ASSERT_EQ(mkdir(path.c_str(), 0700), 0); break;
          case Planted::kOversized: sized("data.csv", 2147483648LL); break;
          case Planted::kDanglingLink: ASSERT_EQ(symlink((root_ + "nowhere").c_str(), path.c_str()), 0); break;
        }
        EmuLogCapture log;
        const auto start = std::chrono::steady_clock::now();
        errno = 0;
        EXPECT_EQ(PsaiHostFileOpen(path, flags, kind), -1);
        EXPECT_EQ(errno, c.error);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        ASSERT_EQ(log.messages().size(), 1u);
        EXPECT_EQ(log.messages()[0].rfind("cannot open " + path + ": " + c.reason, 0), 0u) << log.messages()[0];
        EXPECT_STREQ(PsaiHostFileRefusal(errno), log.messages()[0].substr(std::string("cannot open " + path + ": ").size()).c_str());
        EXPECT_EQ(PsaiHostFileRefusal(ENOENT), nullptr) << "another errno is not this refusal";
        struct stat info {};
        ASSERT_EQ(lstat(path.c_str(), &info), 0) << "the planted thing is still there";
        if (c.planted == Planted::kOversized) {
          EXPECT_EQ(info.st_size, 2147483648LL) << "never truncated";
        }
        EXPECT_EQ(read(outside_), "secret,outside\r\n");
        EXPECT_NE(access((root_ + "nowhere").c_str(), F_OK), 0) << "nothing created through a link";
      }
    }
  }
}

// Each kind's limit holds to the byte: a file of the limit opens, one byte more is refused
// before a byte is read. The record stores' limit follows the handset's quota.
TEST_F(HostFileOpen, EachKindTakesFilesUpToItsLimit) {
  PsaiSetRecordStoreLimit(3 * 1024 * 1024 + 118);
  EXPECT_EQ(PsaiFilePolicyOf(PsaiFileKind::kRecordStore).maxBytes, 3 * 1024 * 1024 + 118);
  EXPECT_EQ(PsaiFilePolicyOf(PsaiFileKind::kRecordJournal).maxBytes, 4 * (3 * 1024 * 1024 + 118));
  for (PsaiFileKind kind : kKinds) {
    const PsaiFilePolicy policy = PsaiFilePolicyOf(kind);
    SCOPED_TRACE(policy.what);
    ASSERT_GT(policy.maxBytes, 0);
    std::string path = sized("limit.bin", policy.maxBytes);
    int fd = PsaiHostFileOpen(path, O_RDONLY, kind);
    EXPECT_GE(fd, 0);
    ::close(fd);
    path = sized("limit.bin", policy.maxBytes + 1);
    EmuLogCapture log;
    EXPECT_EQ(PsaiHostFileOpen(path, O_RDONLY, kind), -1);
    EXPECT_EQ(errno, EFBIG);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages()[0].find(std::to_string(policy.maxBytes + 1) + " bytes, more than the " +
                                     std::to_string(policy.maxBytes) + " " + policy.what + " may hold"),
              std::string::npos)
        << log.messages()[0];
  }
  // The handset's largest data-folder file is the largest a 32-bit size names.
  EXPECT_EQ(PsaiFilePolicyOf(PsaiFileKind::kDataFolderFile).maxBytes, 2147483647);
}

// Only the developer's own files may be links: they are followed to a regular file, and
// still never to a FIFO or a device.
TEST_F(HostFileOpen, OnlyTheDevelopersFilesAreFollowedThroughLinks) {
  for (PsaiFileKind kind : kKinds) EXPECT_EQ(PsaiFilePolicyOf(kind).followsLinks, kind == PsaiFileKind::kDeveloperFile);
  const std::string link = root_ + "app.jar";
  ASSERT_EQ(symlink(outside_.c_str(), link.c_str()), 0);
  std::string bytes;
  EXPECT_TRUE(PsaiHostFileRead(link, PsaiFileKind::kDeveloperFile, &bytes));
  EXPECT_EQ(bytes, "secret,outside\r\n");
  EmuLogCapture log;
  for (const char* target : {"/dev/zero", "/dev/null"}) {
    std::remove(link.c_str());
    ASSERT_EQ(symlink(target, link.c_str()), 0);
    EXPECT_FALSE(PsaiHostFileRead(link, PsaiFileKind::kDeveloperFile, &bytes));
    EXPECT_EQ(errno, ENODEV);
  }
  EXPECT_EQ(log.messages().size(), 2u);
}

// A file that passed is blocking again, is not inherited by children, and is emptied only
// now when truncation was asked; a missing file is no refusal and says nothing.
TEST_F(HostFileOpen, AnOpenedFileBlocksAgainAndIsClosedOnExec) {
  const std::string path = root_ + "store.db";
  write(path, "records");
  int fd = PsaiHostFileOpen(path, O_RDWR | O_TRUNC, PsaiFileKind::kRecordStore);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  ::close(fd);
  EXPECT_EQ(read(path), "");
  sized("store.db", 2147483648LL);
  fd = PsaiHostFileOpen(path, O_RDWR | O_TRUNC, PsaiFileKind::kRecordStore);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(read(path), "");
  EmuLogCapture log;
  EXPECT_EQ(PsaiHostFileOpen(root_ + "missing", O_RDONLY, PsaiFileKind::kAddressBook), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(PsaiHostFileRefusal(errno), nullptr);
  EXPECT_TRUE(log.lines().empty());
  // A refusal is forgotten at the next open: a later failure of the same errno elsewhere
  // (a rename onto a folder) is not taken for it.
  ASSERT_EQ(mkdir((root_ + "folder").c_str(), 0700), 0);
  EXPECT_EQ(PsaiHostFileOpen(root_ + "folder", O_RDONLY, PsaiFileKind::kSettings), -1);
  ASSERT_NE(PsaiHostFileRefusal(EISDIR), nullptr);
  fd = PsaiHostFileOpen(path, O_RDONLY, PsaiFileKind::kRecordStore);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(PsaiHostFileRefusal(EISDIR), nullptr);
  // Created when asked, with the bits given, never through a link.
  std::string bytes = "x";
  EXPECT_TRUE(PsaiHostFileRead(root_ + "new.csv", PsaiFileKind::kCsvData, &bytes, true));
  EXPECT_EQ(bytes, "");
  struct stat info {};
  ASSERT_EQ(stat((root_ + "new.csv").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

// The reader goes to the end of what the file holds, whatever size it states (a file of
// /proc states 0), and never past the limit.
TEST_F(HostFileOpen, TheReaderReadsToTheEndAndNoFurtherThanTheLimit) {
  int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string bytes;
  EXPECT_TRUE(PsaiHostFileReadOpened(fd, 1 << 20, &bytes));
  ::close(fd);
  EXPECT_NE(bytes.find("Name:"), std::string::npos);
  fd = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(PsaiHostFileReadOpened(fd, 100000, &bytes));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_TRUE(bytes.empty());
  ::close(fd);
}

// The writer keeps no more than the kind's reader accepts: a save that the next read would
// refuse is refused, and the old file stays.
TEST_F(HostFileOpen, TheWriterRefusesWhatTheReaderWouldRefuse) {
  const std::string path = root_ + "IMDic.ini";
  write(path, "[ANY]\r\n1=old\r\n");
  const std::size_t limit = static_cast<std::size_t>(PsaiFilePolicyOf(PsaiFileKind::kDictionary).maxBytes);
  EmuLogCapture log;
  EXPECT_EQ(PsaiReplaceHostFile(path, path + ".new", std::string(limit + 1, 'w'), PsaiFileKind::kDictionary), EFBIG);
  EXPECT_EQ(read(path), "[ANY]\r\n1=old\r\n");
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0].rfind("cannot write " + path + ": ", 0), 0u);
  EXPECT_EQ(PsaiReplaceHostFile(path, path + ".new", std::string(limit, 'w'), PsaiFileKind::kDictionary), 0);
  std::string bytes;
  EXPECT_TRUE(PsaiHostFileRead(path, PsaiFileKind::kDictionary, &bytes));
  EXPECT_EQ(bytes.size(), limit);
}

}  // namespace
