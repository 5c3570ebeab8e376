// Handset paths of the data folders mapped into the project's host folders, with every
// way out of a root refused.
#include <gtest/gtest.h>

#include <string>

#include "device/datafolder/data_folder_map.h"

namespace {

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
    char host[kDataFolderHostPathBytes] = "untouched";
    EXPECT_EQ(DataFolderMapPath(c.handset, host), c.result) << c.handset;
    if (c.host) EXPECT_STREQ(host, c.host) << c.handset;
  }
  char host[kDataFolderHostPathBytes];
  std::string longName = "/ms/" + std::string(499, 'a');  // 13 + 1 + 499 = 513 characters
  EXPECT_EQ(DataFolderMapPath(longName.c_str(), host), -11);
  longName.pop_back();
  EXPECT_EQ(DataFolderMapPath(longName.c_str(), host), 0);
  EXPECT_EQ(DataFolderMapPath(nullptr, host), -11);
  DataFolderSetRoots("/host/storage", "");
  EXPECT_EQ(DataFolderMapPath("/mc/a.png", host), -11) << "no memory card folder";
}

TEST(DataFolderMap, OpensForReadingOrWriting) {
  EXPECT_EQ(DataFolderOpenFile("/nonexistent/file", 1), -1);
  EXPECT_EQ(DataFolderOpenFile("/tmp", 3), -1);
  EXPECT_EQ(DataFolderOpenFile(nullptr, 1), -1);
}

}  // namespace
