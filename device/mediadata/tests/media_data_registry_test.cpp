#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "settings/data_folder_map.h"
#include "device/mediadata/media_data_registry.h"
#include "settings/file_functions.h"
#include "vm/platform/RkPorting.h"

namespace {

// Runs in a fresh folder, the program's and the working directory, with res/melody, a
// storage data folder and a file outside both.
class MediaDataRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quor_media_data_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    SetProgramFolder(folder_);
    ASSERT_EQ(std::system("mkdir -p res/melody storage card"), 0);
    write("res/melody/tone.mld", "melody");
    write("res/melody/empty.mld", "");
    write("storage/song.mid", "MThd....");
    write("secret.txt", "not handset content");
    DataFolderSetRoots((folder_ + "/storage").c_str(), (folder_ + "/card").c_str());
    MediaResourceSetNextIdForTests(1);
  }
  void TearDown() override {
    MediaResourceReleaseAll();
    DataFolderSetRoots("", "");
    SetProgramFolder("");
    ASSERT_EQ(chdir("/"), 0);
    std::system(("rm -rf " + folder_).c_str());
  }
  static void write(const char* path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  static std::int32_t load(const std::u16string& path) {
    return MediaResourceLoadFile(reinterpret_cast<const std::uint16_t*>(path.data()),
                                 static_cast<std::int32_t>(path.size()));
  }
  static std::string bytesOf(std::int32_t id) {
    const std::uint8_t* data = nullptr;
    std::int32_t size = -1;
    if (MediaResourceFind(id, &data, &size) != 0) return "(none)";
    return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  }
  std::string folder_;
};

TEST_F(MediaDataRegistryTest, LoadsResourcesAndDataFolderFilesWhole) {
  std::int32_t melody = load(u"res\\melody\\tone.mld");
  std::int32_t song = load(u"/ms/song.mid");
  EXPECT_EQ(melody, 1);
  EXPECT_EQ(song, 2);
  EXPECT_EQ(bytesOf(melody), "melody");
  EXPECT_EQ(bytesOf(song), "MThd....");
  EXPECT_EQ(load(u"res/melody/tone.mld"), 3);  // the same file again: a second id
  EXPECT_EQ(bytesOf(3), "melody");
}

TEST_F(MediaDataRegistryTest, RefusesWhatIsNotLoadableHandsetContent) {
  const char16_t* refused[] = {
      u"res\\melody\\empty.mld",      // empty file
      u"res\\melody\\missing.mld",    // missing
      u"res\\melody",                 // a folder
      u"res\\..\\secret.txt",         // out of the resources
      u"res\\melody\\..\\..\\secret.txt",
      u"secret.txt",                  // neither a resource nor a data-folder path
      u"/tmp/secret.txt",
      u"/ms/../secret.txt",
      u"/mc/none.mid",
  };
  for (const char16_t* path : refused) EXPECT_EQ(load(path), -1) << std::string(path, path + std::char_traits<char16_t>::length(path));
  EXPECT_EQ(MediaResourceLoadFile(reinterpret_cast<const std::uint16_t*>(u"res"), 0), -1);
  EXPECT_EQ(MediaResourceLoadFile(nullptr, 5), -1);
  EXPECT_EQ(load(u"res\\melody\\tone.mld"), 1);  // failures take no id
}

TEST_F(MediaDataRegistryTest, ReleaseUnlinksOneEntryAndUnknownIdsFail) {
  std::int32_t a = load(u"res\\melody\\tone.mld"), b = load(u"/ms/song.mid");
  EXPECT_EQ(MediaResourceRelease(a), 0);
  EXPECT_EQ(MediaResourceRelease(a), -1);
  EXPECT_EQ(bytesOf(a), "(none)");
  EXPECT_EQ(bytesOf(b), "MThd....");
  EXPECT_EQ(MediaResourceFind(99, nullptr, nullptr), -1);
  MediaResourceReleaseAll();
  EXPECT_EQ(bytesOf(b), "(none)");
  EXPECT_EQ(MediaResourceRelease(b), -1);
}

TEST_F(MediaDataRegistryTest, IdsWrapToOneAfterTheLastPositiveId) {
  MediaResourceSetNextIdForTests(0x7FFFFFFE);
  EXPECT_EQ(load(u"res\\melody\\tone.mld"), 0x7FFFFFFE);
  EXPECT_EQ(load(u"res\\melody\\tone.mld"), 1);
  EXPECT_EQ(load(u"res\\melody\\tone.mld"), 2);
}

TEST_F(MediaDataRegistryTest, PortingFunctionsForwardToTheRegistry) {
  const std::u16string path = u"/ms/song.mid";
  std::int32_t id = RkMediaResourceOpen(reinterpret_cast<const std::uint16_t*>(path.data()),
                                        static_cast<std::int32_t>(path.size()));
  ASSERT_EQ(id, 1);
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  ASSERT_EQ(RkMediaDataGet(id, &data, &size), 0);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(RkMediaResourceRelease(id), 0);
  EXPECT_EQ(RkMediaDataGet(id, &data, &size), -1);
  ASSERT_EQ(RkMediaResourceOpen(reinterpret_cast<const std::uint16_t*>(path.data()), 12), 2);
  RkMediaResourceReleaseAll();
  EXPECT_EQ(RkMediaDataGet(2, &data, &size), -1);
}

TEST_F(MediaDataRegistryTest, ResourcesLieBesideTheProgramWhereverItWasStarted) {
  ASSERT_EQ(std::system("mkdir -p elsewhere/res/melody"), 0);
  write("elsewhere/res/melody/other.mld", "other");
  ASSERT_EQ(chdir("elsewhere"), 0);
  EXPECT_EQ(load(u"res\\melody\\other.mld"), -1) << "the working directory's file";
  std::int32_t melody = load(u"res\\melody\\tone.mld");
  EXPECT_EQ(bytesOf(melody), "melody");
}

}  // namespace
