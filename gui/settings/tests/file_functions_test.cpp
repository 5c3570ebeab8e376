/*
 * Checks the path and file helpers, partly on real files in temporary folders: how the program's
 * folder is found and put before relative paths, what counts as an extension, the result codes of
 * EnsureDirectory, and that a failed replacing write keeps the old content. The program folder
 * outlasts a single call, so a test that sets it also has to clear it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "file_functions.h"
#include "test_support.h"

namespace {

TEST(ProgramFolder, ComesFromTheExecutablesPath) {
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string folder = exe.substr(0, exe.rfind('/') + 1);
    EXPECT_EQ(GetProgramFilePath("quor_emulator.ini"), folder + "quor_emulator.ini");
    // The folder already ends in a slash and the empty name adds another, so /x/bin/test gives
    // /x/bin//.
    EXPECT_EQ(GetProgramFilePath(""), folder + "/");
}

// A path is resolved when it starts with a dot and either separator, and then its backslashes
// become slashes; the other paths keep theirs.
TEST(ProgramFolder, RelativePathsResolveAgainstItAndKeepOthers) {
    SetProgramFolder("/opt/quor");
    struct Case { const char* in; const char* out; };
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

// The dot and the case are kept, and a dot in a folder name does not count.
TEST(FileFunctions, FileExtensions) {
    EXPECT_EQ(GetFileExtension("/a/b/demo.cjp"), ".cjp");
    EXPECT_EQ(GetFileExtension("C:\\x\\demo.CJP"), ".CJP");
    EXPECT_EQ(GetFileExtension("/a.b/demo"), "");
    EXPECT_EQ(GetFileExtension("demo"), "");
}

// The flag permits creation. 1 means the folder was there, 2 that it was made along with its
// parents, 0 that there is no such folder afterwards.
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

TEST(WriteFileReplacing, FailureKeepsThePreviousFile) {
    TempDir dir;
    const std::string path = dir / "keep.bin";
    int error = 0;
    bool opened = false;
    ASSERT_TRUE(WriteFileReplacing(path, "old", &error, &opened));
    EXPECT_EQ(ReadFileBytes(path), "old");

    // The new file cannot be created (a folder stands in its place): nothing is replaced.
    std::filesystem::create_directory(path + ".new");
    EXPECT_FALSE(WriteFileReplacing(path, "new", &error, &opened));
    // The opened flag tells the two failures apart: here the temporary file never opened, while
    // below it did and the rename failed.
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(ReadFileBytes(path), "old");
    std::filesystem::remove(path + ".new");

    // A path that names a folder cannot be renamed over: the folder stays, no temporary left.
    std::filesystem::create_directory(dir / "folder");
    WriteFileBytes(dir / "folder/inner", "x");
    EXPECT_FALSE(WriteFileReplacing(dir / "folder", "new", &error, &opened));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(DirectoryExists(dir / "folder"));
    EXPECT_FALSE(FileExists(dir / "folder.new"));

    ASSERT_TRUE(WriteFileReplacing(path, "new", &error, &opened));
    EXPECT_EQ(ReadFileBytes(path), "new");
}

}  // namespace
