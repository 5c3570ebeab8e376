#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "file_functions.h"
#include "test_support.h"

namespace {

TEST(ProgramFolder, ComesFromTheExecutablesPath) {
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string folder = exe.substr(0, exe.rfind('/') + 1);
  EXPECT_EQ(GetProgramFilePath("quor_emulator.ini"), folder + "quor_emulator.ini");
  EXPECT_EQ(GetProgramFilePath(""), folder + "/");
}

TEST(ProgramFolder, RelativePathsResolveAgainstItAndKeepOthers) {
  SetProgramFolder("/opt/quor");
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {".\\resource\\mail\\address.csv", "/opt/quor/resource/mail/address.csv"},
      {"./ota/list.txt", "/opt/quor/ota/list.txt"},
      {"/data/book.csv", "/data/book.csv"},
      {"relative\\x", "relative\\x"},
      {".x", ".x"},
  };
  for (const Case& c : cases) {
    std::string path = c.in;
    ResolveProgramRelativePath(path);
    EXPECT_EQ(path, c.out);
  }
  SetProgramFolder("");
}

TEST(FileFunctions, FileExtensions) {
  EXPECT_EQ(GetFileExtension("/a/b/demo.cjp"), ".cjp");
  EXPECT_EQ(GetFileExtension("C:\\x\\demo.CJP"), ".CJP");
  EXPECT_EQ(GetFileExtension("/a.b/demo"), "");
  EXPECT_EQ(GetFileExtension("demo"), "");
}

TEST(EnsureDirectory, ExistingNewAndRefused) {
  TempDir dir;
  EXPECT_EQ(EnsureDirectory(dir.path(), true), 1);
  EXPECT_EQ(EnsureDirectory(dir / "a/b", false), 0);
  EXPECT_FALSE(DirectoryExists(dir / "a"));
  EXPECT_EQ(EnsureDirectory(dir / "a/b", true), 2);
  EXPECT_TRUE(DirectoryExists(dir / "a/b"));
  EXPECT_EQ(EnsureDirectory(dir / "a/b", true), 1);

  WriteFileBytes(dir / "plain", "x");
  EXPECT_TRUE(FileExists(dir / "plain"));
  EXPECT_FALSE(DirectoryExists(dir / "plain"));
  EXPECT_EQ(EnsureDirectory(dir / "plain/sub", true), 0);
}

// Two emulator processes saving the same file at once: every save succeeds and the file
// is always one whole save, never a mixture or a lost rename.
TEST(WriteFileReplacing, TwoProcessesSavingTheSameFileDoNotCollide) {
  TempDir dir;
  const std::string path = dir / "shared.cjp";
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      ::close(start[1]);
      char go;
      if (::read(start[0], &go, 1) != 0) _exit(3);  // both start when the pipe closes
      const std::string bytes(65536, c == 0 ? 'A' : 'B');
      for (int i = 0; i < 300; ++i) {
        int error = 0;
        bool opened = false;
        if (!WriteFileReplacing(path, bytes, &error, &opened)) _exit(1);
        const std::string seen = ReadFileBytes(path);
        if (seen != std::string(65536, 'A') && seen != std::string(65536, 'B')) _exit(2);
      }
      _exit(0);
    }
  }
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a save failed, 2: the file held no whole save";
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(WriteFileReplacing, FailureKeepsThePreviousFile) {
  TempDir dir;
  const std::string path = dir / "keep.bin";
  int error = 0;
  bool opened = false;
  ASSERT_TRUE(WriteFileReplacing(path, "old", &error, &opened));
  EXPECT_EQ(ReadFileBytes(path), "old");

  // The new file cannot be created (a folder stands in its place): nothing is replaced.
  std::filesystem::create_directory(ReplacementFileName(path));
  EXPECT_FALSE(WriteFileReplacing(path, "new", &error, &opened));
  EXPECT_FALSE(opened);
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(ReadFileBytes(path), "old");
  std::filesystem::remove(ReplacementFileName(path));

  // A path that names a folder cannot be renamed over: the folder stays, no temporary left.
  std::filesystem::create_directory(dir / "folder");
  WriteFileBytes(dir / "folder/inner", "x");
  EXPECT_FALSE(WriteFileReplacing(dir / "folder", "new", &error, &opened));
  EXPECT_TRUE(opened);
  EXPECT_TRUE(DirectoryExists(dir / "folder"));
  EXPECT_FALSE(FileExists(ReplacementFileName(dir / "folder")));

  ASSERT_TRUE(WriteFileReplacing(path, "new", &error, &opened));
  EXPECT_EQ(ReadFileBytes(path), "new");
}

// A link planted at the temporary name is not written through: the file it names keeps
// its bytes and the save still lands in its own place.
TEST(WriteFileReplacing, APlantedLinkAtTheTemporaryNameIsNotFollowed) {
  TempDir dir;
  const std::string path = dir / "project.cjp", victim = dir / "victim.txt";
  WriteFileBytes(victim, "precious");
  std::filesystem::create_symlink(victim, ReplacementFileName(path));
  int error = 0;
  bool opened = false;
  ASSERT_TRUE(WriteFileReplacing(path, "saved", &error, &opened));
  EXPECT_EQ(ReadFileBytes(path), "saved");
  EXPECT_EQ(ReadFileBytes(victim), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::symlink_status(path)));
}

}  // namespace
