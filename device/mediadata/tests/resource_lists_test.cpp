#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "device/mediadata/resource_lists.h"
#include "settings/file_functions.h"
#include "vm/platform/RkPorting.h"

namespace {

class ResourceListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quor_resource_lists_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    SetProgramFolder(folder_);
    ASSERT_EQ(std::system("mkdir -p res/melody/sub"), 0);
    // Created out of order: the lists are in byte order of the names.
    for (const char* name : {"res/melody/b.mld", "res/melody/A.mld", "res/melody/\xE6\x9B\xB2.mid"})
      std::ofstream(name) << "x";
  }
  void TearDown() override {
    SetProgramFolder("");
    ASSERT_EQ(chdir("/"), 0);
    std::system(("rm -rf " + folder_).c_str());
  }
  static std::u16string title(std::int32_t id, std::int32_t capacity, std::int32_t* length) {
    std::u16string text(32, u'#');
    *length = ResourceOperatorGetTitle(id, reinterpret_cast<std::uint16_t*>(text.data()), capacity);
    return text.substr(0, text.find(u'#'));
  }
  static std::u16string path(std::int32_t id, std::int32_t capacity, std::int32_t* length) {
    std::u16string text(32, u'#');
    *length = ResourceOperatorGetPath(id, reinterpret_cast<std::uint16_t*>(text.data()), capacity);
    return text.substr(0, text.find(u'#'));
  }
  std::string folder_;
};

TEST_F(ResourceListsTest, MelodiesAreTheFolderFilesInNameOrder) {
  EXPECT_EQ(ResourceOperatorGetCount(kResourceMelody), 3);  // the sub-folder is no entry
  EXPECT_EQ(ResourceOperatorGetId(kResourceMelody, 0), 0);
  EXPECT_EQ(ResourceOperatorGetId(kResourceMelody, 2), 2);
  EXPECT_EQ(ResourceOperatorGetId(kResourceMelody, 3), -1);
  EXPECT_EQ(ResourceOperatorGetId(kResourceMelody, -1), -1);
  EXPECT_EQ(ResourceOperatorGetIndex(1), 1);
  EXPECT_EQ(ResourceOperatorGetIndex(3), -1);
  std::int32_t length = 0;
  EXPECT_EQ(title(0, 32, &length), u"A.mld");
  EXPECT_EQ(length, 5);
  EXPECT_EQ(title(1, 32, &length), u"b.mld");
  EXPECT_EQ(title(2, 32, &length), u"\u66F2.mid");  // a UTF-8 host name read back as UTF-16
  EXPECT_EQ(length, 5);
  EXPECT_EQ(path(1, 32, &length), u"res\\melody\\b.mld");
  EXPECT_EQ(length, 16);
}

TEST_F(ResourceListsTest, TooSmallBuffersCopyNothingButTellTheLength) {
  std::int32_t length = 0;
  EXPECT_EQ(title(0, 4, &length), u"");
  EXPECT_EQ(length, 5);
  EXPECT_EQ(title(0, 5, &length), u"A.mld");
  EXPECT_EQ(path(0, 15, &length), u"");
  EXPECT_EQ(length, 16);
  EXPECT_EQ(path(0, 16, &length), u"res\\melody\\A.mld");
}

TEST_F(ResourceListsTest, AMissingImageFolderHasNoImages) {
  EXPECT_EQ(ResourceOperatorGetCount(kResourceImage), 0);
  EXPECT_EQ(ResourceOperatorGetId(kResourceImage, 0), -1);
  EXPECT_EQ(ResourceOperatorGetIndex(0x10000), -1);
  std::int32_t length = 0;
  title(0x10000, 32, &length);
  EXPECT_EQ(length, -1);
  path(0x10000, 32, &length);
  EXPECT_EQ(length, -1);
  EXPECT_EQ(ResourceOperatorGetCount(2), 0);
  EXPECT_EQ(ResourceOperatorGetId(2, 0), -1);
}

TEST_F(ResourceListsTest, ImagesTakeIdsFrom0x10000AndFollowTheFolder) {
  ASSERT_EQ(std::system("mkdir -p res/image"), 0);
  std::ofstream("res/image/logo.gif") << "GIF89a";
  EXPECT_EQ(RkResourceGetCount(kResourceImage), 1);
  EXPECT_EQ(RkResourceGetId(kResourceImage, 0), 0x10000);
  EXPECT_EQ(RkResourceGetIndex(0x10000), 0);
  std::uint16_t text[32];
  EXPECT_EQ(RkResourceGetPath(0x10000, text, 32), 18);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(text), 18), u"res\\image\\logo.gif");
  EXPECT_EQ(RkResourceGetTitle(0x10000, text, 32), 8);
  std::ofstream("res/image/a.png") << "png";
  EXPECT_EQ(RkResourceGetIndex(0x10000), 0);
  EXPECT_EQ(RkResourceGetIndex(0x10001), 1);
  EXPECT_EQ(RkResourceGetTitle(0x10000, text, 32), 5);  // a.png comes first now
}

TEST_F(ResourceListsTest, TheListsAreTheFoldersBesideTheProgramNotTheWorkingDirectory) {
  ASSERT_EQ(std::system("mkdir -p elsewhere/res/melody elsewhere/res/image"), 0);
  std::ofstream("elsewhere/res/melody/other.mld") << "x";
  std::ofstream("elsewhere/res/image/other.png") << "x";
  ASSERT_EQ(chdir("elsewhere"), 0);
  EXPECT_EQ(ResourceOperatorGetCount(kResourceMelody), 3);
  EXPECT_EQ(ResourceOperatorGetCount(kResourceImage), 0);
  std::int32_t length = 0;
  EXPECT_EQ(title(0, 32, &length), u"A.mld");
}

}  // namespace
