// The media data registry and the built-in resource lists, through the VM's media
// forwarders as the natives reach them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "device/datafolder/tests/data_folder_roots.h"
#include "device/handset/media_data_registry.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/device_media_services.h"

namespace {

using namespace data_folder_test;

// Runs each test with the working directory moved to a temporary base folder and the registry
// installed behind the VM's media calls.
class MediaDataRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[PATH_MAX];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    previous_ = here;
    // The built-in resources lie below the working directory.
    ASSERT_EQ(::chdir(roots_.base.c_str()), 0);
    quor::DevInstallMediaDataRegistry();
  }
  // Resources are released while the services are still installed, because the release goes
  // through them. The working directory is process-wide and has to be put back for later tests.
  void TearDown() override {
    RkMediaResourceReleaseAll();
    SetDeviceMediaServices(nullptr);
    EXPECT_EQ(::chdir(previous_.c_str()), 0);
  }
  static std::int32_t open(const std::u16string& path) { return RkMediaResourceOpen(units(path), count(path)); }
  static std::string bytesOf(std::int32_t id) {
    const std::uint8_t* data = nullptr;
    std::int32_t size = 0;
    if (RkMediaDataGet(id, &data, &size) != 0) return "<none>";
    return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  }

  Roots roots_;
  std::string previous_;
};

TEST_F(MediaDataRegistryTest, LoadsDataFolderFilesAndBuiltInResourcesOnly) {
  writeFile(roots_.storage / "Pictures" / "tone.mid", "MThd");
  writeFile(roots_.storage / "Pictures" / "empty.mid", "");
  fs::create_directories(roots_.base / "res" / "melody");
  writeFile(roots_.base / "res" / "melody" / "ring.mid", "MThdring");
  // The link sits in the permitted folder under an ordinary name but leads outside, so checking
  // the path text alone would let it through.
  fs::create_symlink(roots_.outside / "secret.txt", roots_.base / "res" / "melody" / "link.mid");
  // Taken before the first open, so the comparison at the end covers the refused opens as well as
  // the loaded files.
  std::size_t outstanding = PsaiMemoryOutstanding();

  // Some refused paths do name something real: empty.mid exists without content, "res/melody" is a
  // folder, and "res//melody/ring.mid" differs from a valid path only by its doubled slash.
  const std::u16string refused[] = {
      u"",  u"/ms/Pictures/missing.mid", u"/ms/Pictures/empty.mid", u"/ms/Pictures/../../outside/secret.txt",
      u"tone.mid", u"../outside/secret.txt", u"res/../outside/secret.txt", u"res/melody/link.mid",
      u"/tmp/x", u"res/melody/", u"res/melody", u"res//melody/ring.mid",
  };
  for (const std::u16string& path : refused) EXPECT_EQ(open(path), -1) << std::string(path.begin(), path.end());

  std::int32_t tone = open(u"/ms/Pictures/tone.mid");
  ASSERT_GT(tone, 0);
  EXPECT_EQ(bytesOf(tone), "MThd");
  std::int32_t again = open(u"/ms/Pictures/tone.mid");
  EXPECT_EQ(again, tone + 1) << "the same file twice gives two ids";
  // Built-in resources may be named with backslashes or slashes; both spellings must load the same
  // bytes.
  std::int32_t ring = open(u"res\\melody\\ring.mid");
  EXPECT_EQ(bytesOf(ring), "MThdring");
  EXPECT_EQ(bytesOf(open(u"res/melody/ring.mid")), "MThdring");
  EXPECT_EQ(bytesOf(ring + 1000), "<none>");

  EXPECT_EQ(RkMediaResourceRelease(tone), 0);
  // An id is good for one release. The second attempt answers -1, and the other id for the same
  // file keeps its data.
  EXPECT_EQ(RkMediaResourceRelease(tone), -1);
  EXPECT_EQ(bytesOf(tone), "<none>");
  EXPECT_EQ(bytesOf(again), "MThd");
  RkMediaResourceReleaseAll();
  EXPECT_EQ(bytesOf(again), "<none>");
  EXPECT_EQ(PsaiMemoryOutstanding(), outstanding);
}

TEST_F(MediaDataRegistryTest, ListsTheBuiltInMelodiesAndImagesInNameOrder) {
  std::uint16_t units[32] = {};
  // Asked before the folders exist and again after they are made, the counts change, so the
  // listing is not fixed when the registry is installed.
  EXPECT_EQ(RkResourceGetCount(1), 0) << "no res/image folder";
  EXPECT_EQ(RkResourceGetId(1, 0), -1);
  EXPECT_EQ(RkResourceGetIndex(0x10000), -1);

  fs::create_directories(roots_.base / "res" / "melody" / "sub");
  fs::create_directories(roots_.base / "res" / "image");
  // b.mid is created before a.mid, so index 0 being a.mid below shows sorting by name and not
  // order of creation.
  writeFile(roots_.base / "res" / "melody" / "b.mid", "x");
  writeFile(roots_.base / "res" / "melody" / "a.mid", "x");
  writeFile(roots_.base / "res" / "image" / "logo.png", "x");
  EXPECT_EQ(RkResourceGetCount(0), 2) << "folders are not resources";
  EXPECT_EQ(RkResourceGetCount(1), 1);
  EXPECT_EQ(RkResourceGetCount(2), 0);
  EXPECT_EQ(RkResourceGetId(0, 0), 0);
  EXPECT_EQ(RkResourceGetId(0, 1), 1);
  EXPECT_EQ(RkResourceGetId(0, 2), -1);
  // An id holds the kind in its upper 16 bits and the index in the lower: image 0 is 0x10000,
  // while melody 1 is plain 1.
  EXPECT_EQ(RkResourceGetId(1, 0), 0x10000);
  EXPECT_EQ(RkResourceGetId(2, 0), -1);
  EXPECT_EQ(RkResourceGetIndex(1), 1);
  EXPECT_EQ(RkResourceGetIndex(0x10000), 0);
  // Kind 1, index 1 would be a second image, and there is only one.
  EXPECT_EQ(RkResourceGetIndex(0x10001), -1);
  EXPECT_EQ(RkResourceGetIndex(-1), -1);

  EXPECT_EQ(RkResourceGetTitle(0, units, 32), 5);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(units), 5), u"a.mid");
  // Cleared first because the previous call left "a.mid" here; a zero afterwards proves that the
  // short buffer was not touched. Four units cannot hold the five of the name.
  units[0] = 0;
  EXPECT_EQ(RkResourceGetTitle(0, units, 4), 5) << "too small: the length, nothing copied";
  EXPECT_EQ(units[0], 0);
  // Paths come back with backslashes, the form open accepts: "res", "image" and "logo.png" with
  // two separators make 3 + 5 + 8 + 2 = 18 units.
  EXPECT_EQ(RkResourceGetPath(0x10000, units, 32), 18);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(units), 18), u"res\\image\\logo.png");
  EXPECT_EQ(RkResourceGetPath(1, units, 32), 16);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(units), 16), u"res\\melody\\b.mid");
  // Id 7 means melody 7, and only indexes 0 and 1 exist.
  EXPECT_EQ(RkResourceGetTitle(7, units, 32), -1);
  EXPECT_EQ(RkResourceGetPath(7, units, 32), -1);
}

}  // namespace
