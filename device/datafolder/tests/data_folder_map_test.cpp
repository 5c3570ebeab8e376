// Handset paths of the data folders mapped into the project's host folders, with every
// way out of a root refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "settings/data_folder_map.h"
#include "device/datafolder/tests/data_folder_roots.h"

namespace {

// A result of 0 is a mapped path, 2 a root itself and -11 a refusal. "/ms" without its closing
// slash is refused, while "a..b.png" passes because its dots are not a whole path component.
TEST(DataFolderMap, MapsHandsetPathsIntoTheirRoots) {
  DataFolderSetRoots("/host/storage", "/host/card");
  struct Case {
    const char* handset;
    std::int32_t result;
    const char* host;
  } cases[] = {
      {"/ms/", 2, "/host/storage"},
      {"/mc/", 2, "/host/card"},
      {"/ms/Pictures/a.png", 0, "/host/storage/Pictures/a.png"},
      {"/mc/Pictures/", 0, "/host/card/Pictures"},
      {"/ms/\xE5\x86\x99\xE7\x9C\x9F/b.png", 0, "/host/storage/\xE5\x86\x99\xE7\x9C\x9F/b.png"},
      {"/ms/a..b.png", 0, "/host/storage/a..b.png"},
      {"/ms", -11, nullptr},
      {"", -11, nullptr},
      {"/xx/a.png", -11, nullptr},
      {"ms/a.png", -11, nullptr},
      {"/ms/../secret", -11, nullptr},
      {"/ms/Pictures/../../secret", -11, nullptr},
      {"/ms/./a.png", -11, nullptr},
      {"/ms/a\\..\\b", -11, nullptr},
  };
  for (const Case& c : cases) {
    // Filled beforehand so that an accepted path which left the buffer unwritten would fail the
    // comparison below.
    char host[kDataFolderHostPathBytes] = "untouched";
    EXPECT_EQ(DataFolderMapPath(c.handset, host), c.result) << c.handset;
    // Refused cases carry no host path, so only their result is compared.
    if (c.host) {
      EXPECT_STREQ(host, c.host) << c.handset;
    }
  }
  char host[kDataFolderHostPathBytes];
  std::string longName = "/ms/" + std::string(499, 'a');  // 13 + 1 + 499 = 513 characters
  EXPECT_EQ(DataFolderMapPath(longName.c_str(), host), -11);
  // One character fewer makes a host path of 512, the longest accepted; the two calls pin the
  // limit from both sides.
  longName.pop_back();
  EXPECT_EQ(DataFolderMapPath(longName.c_str(), host), 0);
  EXPECT_EQ(DataFolderMapPath(nullptr, host), -11);
  // This call replaces both roots; with an empty card folder, /mc/ paths have nowhere to go.
  DataFolderSetRoots("/host/storage", "");
  EXPECT_EQ(DataFolderMapPath("/mc/a.png", host), -11) << "no memory card folder";
}

// A missing path, an existing folder and a null path each answer -1 instead of a descriptor.
TEST(DataFolderMap, OpensForReadingOrWriting) {
  EXPECT_EQ(DataFolderOpenFile("/nonexistent/file", 1), -1);
  EXPECT_EQ(DataFolderOpenFile("/tmp", 3), -1);
  EXPECT_EQ(DataFolderOpenFile(nullptr, 1), -1);
}

}  // namespace

namespace {

using namespace data_folder_test;

// Every way out of a root is refused, also through links the folder holds.
TEST(DataFolderMap, RefusesEveryHostilePath) {
  // Must come first: its constructor makes the folders the links need and points the mapping at
  // them.
  Roots roots;
  fs::create_symlink(roots.outside, roots.storage / "Pictures" / "out");
  fs::create_symlink(roots.outside / "secret.txt", roots.storage / "Pictures" / "secret.txt");
  // The target does not exist, so the refusal cannot depend on finding a file behind the link.
  fs::create_symlink(roots.outside / "missing.txt", roots.storage / "Pictures" / "dangling.txt");
  // Resolved from storage/Pictures, the two steps up reach the base folder, and so the outside
  // folder beside the storage.
  fs::create_symlink("../../outside", roots.storage / "Pictures" / "up");
  // The counterexample: a link is refused for where it leads, not for being a link.
  fs::create_symlink(roots.storage / "Pictures", roots.storage / "Pictures" / "inside");
  // The list mixes paths refused by their text alone with paths that look harmless and leave the
  // root only once links are followed. "out/new-file.txt" names no existing file, so its parent
  // folder has to be resolved.
  const std::string hostile[] = {
      "/ms/..",
      "/ms/../outside/secret.txt",
      "/ms/Pictures/../../outside/secret.txt",
      "/ms/Pictures/..",
      "/ms/./Pictures",
      "/ms/Pictures\\..\\..\\outside",
      "/ms/..\\outside",
      "/ms/C:/secret.txt",
      "/ms/Pictures//a.jpg",
      "/ms/Pictures/a\tb.jpg",
      "/ms/Pictures/a\x7F.jpg",
      "/ms/Pictures/out/secret.txt",
      "/ms/Pictures/out/",
      "/ms/Pictures/secret.txt",
      "/ms/Pictures/dangling.txt",
      "/ms/Pictures/up/secret.txt",
      "/ms/Pictures/out/new-file.txt",
      "/ms/Pictures/" + std::string(600, 'n') + ".jpg",
      roots.outside.string() + "/secret.txt",
  };
  char host[kDataFolderHostPathBytes];
  for (const std::string& path : hostile) EXPECT_EQ(DataFolderMapPath(path.c_str(), host), -11) << path;
  EXPECT_EQ(DataFolderMapPath("/ms/Pictures/inside/a.jpg", host), 0) << "a link that stays inside";
}

TEST(DataFolderMap, OpensOnlyExistingFilesAndNeverThroughALink) {
  Roots roots;
  fs::path file = roots.storage / "Pictures" / "a.txt";
  fs::path link = roots.storage / "Pictures" / "link.txt";
  writeFile(file, "abc");
  fs::create_symlink(file, link);
  // The target is an ordinary file inside the root; the open is refused because the last component
  // is a link.
  EXPECT_EQ(DataFolderOpenFile(link.c_str(), 1), -1);
  EXPECT_EQ(DataFolderOpenFile((roots.storage / "new.txt").c_str(), 2), -1) << "not created";
  EXPECT_FALSE(fs::exists(roots.storage / "new.txt"));
  // Mode 2 opens for writing but keeps the content, so the three bytes of "abc" must still be
  // there after closing.
  std::int32_t fd = DataFolderOpenFile(file.c_str(), 2);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(fs::file_size(file), 3u) << "not emptied";
}

}  // namespace
