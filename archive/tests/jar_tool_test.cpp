// Archives written by the real zip and jar tools: data descriptors, directory
// entries, deflated manifests and the tools' own header layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/jad_attributes.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// Each test packs the same source folder with a different tool and hands the result to
// checkArchive, which reads it back and compares the icon with the bytes kept in icon_.
class JarToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and the removal clears anything left under a
    // reused id.
    folder_ = fs::temp_directory_path() / ("quor_jar_tool_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "src" / "img");
    write(folder_ / "manifest.txt",
          "MIDlet-Name: Tool Game\nMIDlet-Icon: /img/i.png\nMIDlet-Vendor: Tools\nMIDlet-Version: 2.1\nMIDlet-1: Tool Game, /img/i.png, a.Main\n"
          "MicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\n");
    std::string icon(3000, '\0');
    // The pattern repeats every 251 bytes, so it deflates well, and it includes zero bytes and
    // values above 127. For example, i = 9 gives 279 % 251 = 28.
    for (std::size_t i = 0; i < icon.size(); ++i) icon[i] = static_cast<char>(i * 31 % 251);
    write(folder_ / "src" / "img" / "i.png", icon);
    icon_ = icon;
  }
  void TearDown() override { fs::remove_all(folder_); }

  static void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  static std::vector<std::uint8_t> read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The directory change stays in the child shell. Because of the && chain, the result is 0 only
  // if the cd and the command both succeed.
  bool run(const std::string& command) { return std::system(("cd '" + folder_.string() + "' && " + command + " >/dev/null 2>&1").c_str()) == 0; }

  // The ASSERT macros return from the function they stand in, which must therefore be void; a
  // failure here leaves this helper, not the calling test.
  void checkArchive(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> block(384000);
    ArchiveContext* context = omJad_createContext(384000, block.data(), nullptr);
    std::int32_t status = 1;
    ArchiveHandle* archive = omJad_openArchive(context, static_cast<std::int32_t>(bytes.size()), bytes.data(), nullptr, &status);
    ASSERT_NE(archive, nullptr) << status;
    AttributeSet* manifest = omJad_openManifest(context, archive, &status);
    ASSERT_NE(manifest, nullptr) << status;
    EXPECT_EQ(omJad_checkManifest(context, manifest), kJadOk);
    EXPECT_EQ(omJad_verifyAgainstManifest(context, nullptr, manifest, 0), kJadOk);
    std::vector<char> icon(4000);
    // The buffer is larger than the icon, so the result must be the icon's real size, 3000, not
    // the capacity.
    EXPECT_EQ(omJad_readIcon(context, manifest, archive, icon.data(), 4000), 3000);
    EXPECT_TRUE(std::string(icon.data(), 3000) == icon_) << "icon bytes differ";
    omJad_closeAttributes(context, manifest);
    omJad_closeArchive(context, archive);
    omJad_destroyContext(context);
  }

  fs::path folder_;
  std::string icon_;
};

TEST_F(JarToolTest, ZipToolArchive) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip not installed";
  // zip packs the tree as it finds it, so the manifest must first be put in its archive path. The
  // jar tool writes that entry itself.
  fs::create_directories(folder_ / "src" / "META-INF");
  fs::copy_file(folder_ / "manifest.txt", folder_ / "src" / "META-INF" / "MANIFEST.MF");
  ASSERT_TRUE(run("cd src && zip -q -r -9 ../app.jar META-INF img"));
  checkArchive(read(folder_ / "app.jar"));
}

TEST_F(JarToolTest, JarToolArchiveWithDataDescriptors) {
  if (std::system("command -v jar >/dev/null 2>&1") != 0) GTEST_SKIP() << "jar not installed";
  // The letters f and m fix the order of the two file names after them. -C enters src first, so
  // the entry is named img/i.png without src.
  ASSERT_TRUE(run("jar cfm app.jar manifest.txt -C src img"));
  checkArchive(read(folder_ / "app.jar"));
}

}  // namespace
}  // namespace quor
