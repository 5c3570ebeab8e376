#include "vm/platform/log/log_capture.h"
#include "psai_test_support.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/whole_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

namespace {

std::string makeTempFolder() {
  char pattern[] = "/tmp/psai_file_test.XXXXXX";
  return std::string(mkdtemp(pattern)) + "/";
}

void writeFile(const std::string& path, const std::string& content) { std::ofstream(path) << content; }

std::int32_t openPath(const std::string& path, std::int32_t mode) {
  return PsaiFileOpenPath(path.c_str(), static_cast<std::int32_t>(path.size()), mode, PsaiFileKind::kApplicationFile);
}

std::int32_t openName(const std::string& name, std::int32_t mode) {
  return PsaiFileOpen(name.c_str(), static_cast<std::int32_t>(name.size()), mode, PsaiFileKind::kApplicationFile);
}

bool canRead(std::int32_t fd) {
  char byte;
  return PsaiFileRead(fd, &byte, 1) >= 0;
}

bool canWrite(std::int32_t fd) { return write(fd, "", 0) == 0 && PsaiFileWrite(fd, "w", 1) == 1; }

}  // namespace

class PsaiFiles : public PsaiTest {
 protected:
  void SetUp() override {
    PsaiTest::SetUp();
    root_ = makeTempFolder();
    mkdir((root_ + "program").c_str(), 0755);
    gui_.setProgramFolder(root_ + "program/");
    gui_.setProjectAppFolder(root_ + "project/sapp/");
    PsaiSetGuiServices(&gui_);
  }
  void TearDown() override {
    PsaiSetGuiServices(nullptr);
    std::string command = "rm -rf " + root_;
    std::system(command.c_str());
    PsaiTest::TearDown();
  }

  std::string root_;
  PsaiHeadlessGui gui_;
};

TEST_F(PsaiFiles, ModeFlagsChooseTheAccess) {
  struct Row {
    std::int32_t mode;
    bool read;
    bool write;
  } rows[] = {{0x01, true, false}, {0x03, true, false}, {0x02, false, true}, {0x06, true, true},
              {0x04, true, true},  {0x00, true, false}, {0x05, true, true}};
  std::string file = root_ + "program/data.bin";
  for (const Row& row : rows) {
    writeFile(file, "abc");
    std::int32_t fd = openPath("data.bin", row.mode);
    ASSERT_GE(fd, 0) << row.mode;
    EXPECT_EQ(canRead(fd), row.read) << row.mode;
    EXPECT_EQ(canWrite(fd), row.write) << row.mode;
    PsaiFileClose(fd);
  }
}

TEST_F(PsaiFiles, CreateMakesAMissingFileAndTruncateEmptiesIt) {
  EXPECT_EQ(openPath("new.bin", 0x04), -1);
  std::int32_t fd = openPath("new.bin", 0x0C);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(PsaiFileWrite(fd, "hello", 5), 5);
  PsaiFileClose(fd);
  struct stat info {};
  ASSERT_EQ(stat((root_ + "program/new.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  fd = openPath("new.bin", 0x14);
  EXPECT_EQ(PsaiFileGetSize(fd), 0);
  PsaiFileClose(fd);
}

TEST_F(PsaiFiles, ProgramPathsDropOneLeadingBackslashAndAbsolutePathsAreKept) {
  writeFile(root_ + "program/conf.ini", "x");
  writeFile(root_ + "outside.txt", "y");
  for (const std::string& path : {std::string("\\conf.ini"), std::string("conf.ini"), std::string(".\\conf.ini"),
                                  root_ + "outside.txt"}) {
    std::int32_t fd = openPath(path, 0x01);
    EXPECT_GE(fd, 0) << path;
    PsaiFileClose(fd);
  }
  EXPECT_EQ(openPath("..\\outside.txt", 0x01), -1);
  EXPECT_EQ(openPath("C:\\conf.ini", 0x01), -1);
}

TEST_F(PsaiFiles, ApplicationNamesLandInTheProjectFolderWhichIsCreated) {
  std::int32_t fd = openName("rms\\store.db", 0x0C);
  EXPECT_EQ(fd, -1);  // the sub-folder does not exist; only the application folder is created
  fd = openName("store.db", 0x0C);
  ASSERT_GE(fd, 0);
  PsaiFileClose(fd);
  struct stat info {};
  EXPECT_EQ(stat((root_ + "project/sapp/store.db").c_str(), &info), 0);
  EXPECT_EQ(PsaiFileRemove("store.db", 8), 0);
  EXPECT_NE(stat((root_ + "project/sapp/store.db").c_str(), &info), 0);
}

TEST_F(PsaiFiles, ApplicationNamesCannotEscapeTheirFolder) {
  writeFile(root_ + "project/secret", "s");
  for (const char* name : {"..\\secret", "../secret", "a/../../secret", "..", "/etc/passwd", "C:\\x.txt", "\\abs",
                           ""}) {
    EXPECT_EQ(openName(name, 0x01), -1) << name;
    EXPECT_EQ(PsaiFileRemove(name, static_cast<std::int32_t>(std::strlen(name))), -1) << name;
  }
  std::string longName(260, 'a');
  EXPECT_EQ(openName(longName, 0x0C), -1);
  EXPECT_GE(openName(std::string(255, 'a'), 0x0C), 0);  // the longest name the host allows
  EXPECT_GE(openName("..name", 0x0C), 0);  // dots inside a component are a plain name
}

// A refusal keeps its own reason for the caller to name: a link on the way into the
// application folder inside the program folder is ELOOP, not a bad name.
TEST_F(PsaiFiles, ALinkedApplicationFolderIsRefusedWithItsOwnReason) {
  mkdir((root_ + "elsewhere").c_str(), 0755);
  ASSERT_EQ(symlink((root_ + "elsewhere").c_str(), (root_ + "program/project").c_str()), 0);
  gui_.setProjectAppFolder(root_ + "program/project/sapp/");
  errno = 0;
  EXPECT_EQ(openName("store.db", 0x0C), -1);
  EXPECT_EQ(errno, ELOOP);
  std::string bytes;
  errno = 0;
  EXPECT_FALSE(PsaiWholeFileRead("store.db", PsaiFileKind::kApplicationFile, &bytes));
  EXPECT_EQ(errno, ELOOP);
}

TEST_F(PsaiFiles, WithoutAProjectApplicationNamesFail) {
  gui_.setProjectAppFolder("");
  EXPECT_EQ(openName("a.txt", 0x0C), -1);
}

TEST_F(PsaiFiles, ShiftJisNamesAreStoredAsUtf8) {
  const char sjisName[] = "\x83\x65\x83\x58\x83\x67.txt";  // "テスト.txt"
  const char sjisWithBackslashByte[] = "\x95\x5c.txt";       // "表.txt": the trail byte is 0x5C
  for (const char* name : {sjisName, sjisWithBackslashByte}) {
    std::int32_t fd = openName(name, 0x0C);
    ASSERT_GE(fd, 0);
    PsaiFileClose(fd);
  }
  struct stat info {};
  EXPECT_EQ(stat((root_ + "project/sapp/\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.txt").c_str(), &info), 0);
  EXPECT_EQ(stat((root_ + "project/sapp/\xe8\xa1\xa8.txt").c_str(), &info), 0);
  EXPECT_EQ(openName("\x81", 0x0C), -1);  // a lone lead byte is no name
}

TEST_F(PsaiFiles, SeekTruncateAndSize) {
  std::int32_t fd = openPath("t.bin", 0x0C | 0x04);
  ASSERT_EQ(PsaiFileWrite(fd, "0123456789", 10), 10);
  EXPECT_EQ(PsaiFileSeek(fd, 4, 0), 4);
  EXPECT_EQ(PsaiFileSeek(fd, 2, 1), 6);
  EXPECT_EQ(PsaiFileSeek(fd, -1, 2), 9);
  EXPECT_EQ(PsaiFileSeek(fd, 0, 3), -1);
  EXPECT_EQ(PsaiFileSeek(fd, 0, 1), 9);  // origin 3 did not move
  EmuLogCapture log;
  EXPECT_EQ(PsaiFileTruncate(fd, 10), 0);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(PsaiFileTruncate(fd, 11), -1);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"PsaiFileTruncate() error. designated size > file length"}));
  EXPECT_NE(log.lines()[0].find(" [PsaiFile.cpp:"), std::string::npos);
  EXPECT_EQ(PsaiFileTruncate(fd, 3), 0);
  EXPECT_EQ(PsaiFileGetSize(fd), 3);
  PsaiFileClose(fd);
  log.clear();
  EXPECT_EQ(PsaiFileTruncate(fd, 0), -1);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"PsaiFileTruncate() Unknown error"}));
  EXPECT_EQ(PsaiFileGetSize(fd), -1);
}

TEST_F(PsaiFiles, ListingReturnsPlainFilesOnly) {
  std::string folder = root_ + "list/";
  mkdir(folder.c_str(), 0755);
  mkdir((folder + "sub").c_str(), 0755);
  PsaiFileNameRecord** records = reinterpret_cast<PsaiFileNameRecord**>(1);
  EXPECT_EQ(PsaiFileListDirectory(&records, folder.c_str()), 0);
  EXPECT_EQ(records, nullptr);

  writeFile(folder + "a.txt", "1");
  writeFile(folder + "\xe8\xa1\xa8.dat", "2");
  std::size_t before = PsaiMemoryOutstanding();
  ASSERT_EQ(PsaiFileListDirectory(&records, folder.c_str()), 2);
  std::set<std::string> names;
  for (int i = 0; i < 2; ++i) {
    names.insert(std::string(records[i]->name, records[i]->length));
    PsaiMemoryFree(records[i]);
  }
  PsaiMemoryFree(records);
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "\x95\x5c.dat"}));
  EXPECT_EQ(PsaiMemoryOutstanding(), before);
  EXPECT_EQ(PsaiFileListDirectory(&records, (root_ + "missing/").c_str()), -1);
}

TEST_F(PsaiFiles, ListingWithoutAFolderUsesTheProgramFolder) {
  writeFile(root_ + "program/vmsetting.txt", "");
  PsaiFileNameRecord** records = nullptr;
  ASSERT_EQ(PsaiFileListDirectory(&records, nullptr), 1);
  EXPECT_EQ(std::string(records[0]->name, records[0]->length), "vmsetting.txt");
  PsaiMemoryFree(records[0]);
  PsaiMemoryFree(records);
}

// The one whole-file writer: whatever lies at the scratch name is removed, never written
// through; the old file stays whole when a step fails, and the failure is reported.
TEST_F(PsaiFiles, ReplacingAFileNeverWritesThroughTheScratchName) {
  const std::string target = root_ + "data.csv", scratch = target + ".swp", victim = root_ + "victim";
  struct Case {
    const char* planted;  // what lies at the scratch name first
    int expected;         // the answer
    const char* content;  // the target's content afterwards
  };
  const Case cases[] = {
      {"nothing", 0, "new"},
      {"leftover", 0, "new"},
      {"link", 0, "new"},
      {"dangling link", 0, "new"},
      {"folder", EISDIR, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planted);
    writeFile(target, "old");
    writeFile(victim, "outside");
    const std::string planted = c.planted;
    if (planted == "leftover") writeFile(scratch, "half a file");
    if (planted == "link") {
      ASSERT_EQ(symlink(victim.c_str(), scratch.c_str()), 0);
    }
    if (planted == "dangling link") {
      ASSERT_EQ(symlink((root_ + "nowhere").c_str(), scratch.c_str()), 0);
    }
    if (planted == "folder") {
      ASSERT_EQ(mkdir(scratch.c_str(), 0755), 0);
    }
    bool created = true;
    EXPECT_EQ(PsaiReplaceHostFile(target, scratch, std::string("new"), PsaiFileKind::kSettings, 0644, &created), c.expected);
    EXPECT_EQ(created, c.expected == 0);
    std::string content;
    EXPECT_TRUE(PsaiHostFileRead(target, PsaiFileKind::kSettings, &content));
    EXPECT_EQ(content, c.content);
    EXPECT_TRUE(PsaiHostFileRead(victim, PsaiFileKind::kSettings, &content));
    EXPECT_EQ(content, "outside");
    EXPECT_FALSE(access((root_ + "nowhere").c_str(), F_OK) == 0);
    struct stat info {};
    if (planted == "folder") {
      rmdir(scratch.c_str());
    } else {
      EXPECT_NE(lstat(scratch.c_str(), &info), 0);  // no scratch file is left
    }
  }
  // A folder that does not exist: reported, nothing created.
  EXPECT_EQ(PsaiReplaceHostFile(root_ + "missing/data.csv", root_ + "missing/data.csv.swp", std::string("x"),
                                PsaiFileKind::kSettings), ENOENT);
  // Application files go the same way, through "name~", and stay the owner's.
  writeFile(root_ + "victim", "outside");
  ASSERT_TRUE(PsaiWholeFileWriteBesideThenRename("list.dat", std::string("one"), PsaiFileKind::kApplicationFile));
  ASSERT_EQ(symlink(victim.c_str(), (root_ + "project/sapp/list.dat~").c_str()), 0);
  ASSERT_TRUE(PsaiWholeFileWriteBesideThenRename("list.dat", std::string("two"), PsaiFileKind::kApplicationFile));
  std::string content;
  EXPECT_TRUE(PsaiWholeFileRead("list.dat", PsaiFileKind::kApplicationFile, &content));
  EXPECT_EQ(content, "two");
  EXPECT_TRUE(PsaiHostFileRead(victim, PsaiFileKind::kSettings, &content));
  EXPECT_EQ(content, "outside");
  struct stat info {};
  ASSERT_EQ(stat((root_ + "project/sapp/list.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}
