// The M3G milestone in the real emulator window (offscreen): a MIDlet loads a World from
// the M3G file in its JAR and renders it onto the canvas for ten seconds, through a clip
// that leaves a frame of 2D drawing around it. The LCD shows the frame untouched outside
// the clip, the background image's four quadrants stretched over the clip, and the lit,
// textured cube turning between two known times.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

constexpr int kBorder = 12;

std::uint16_t Rgb555(std::uint32_t rgb) {
  return std::uint16_t(((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31));
}

class M3gWorld : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
  // A handset with the 3D pack: without it the handset has no M3G classes.
  std::string Project3d() { return WriteProject("world", {OptionPack::kMobile3d}); }
  std::string Descriptor() {
    std::string path = Folder() + "/world.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: World3D\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(M3G_WORLD_JAR) << "MIDlet-1: World, , M3gWorldMidlet\n";
    return path;
  }
  int ConsoleNumber(const std::string& prefix) {
    std::string text = Console().toStdString();
    std::size_t at = text.find(prefix);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + prefix.size());
  }
  std::vector<std::uint16_t> Lcd(int width, int height) {
    std::vector<std::uint16_t> pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(Pixel(x, y));
    return pixels;
  }
};

TEST_F(M3gWorld, AnimatedWorldFromAnM3gFileIsRenderedOntoTheCanvasInsideTheClip) {
  ASSERT_TRUE(Start({Project3d(), "-direct", Descriptor()}));
  ASSERT_TRUE(WaitForConsole("shown at 0\n")) << Console().toStdString();
  ASSERT_FALSE(Console().contains("failed")) << Console().toStdString();
  std::string console = Console().toStdString();
  int width = 0, height = 0;
  ASSERT_NE(console.find("canvas "), std::string::npos);
  ASSERT_EQ(std::sscanf(console.c_str() + console.find("canvas "), "canvas %d %d", &width, &height), 2);
  const int frames = ConsoleNumber("\nframes "), spent = ConsoleNumber(" in "), rendering = ConsoleNumber("rendering ");
  EXPECT_GT(frames, 10) << "the world is rendered again and again for ten seconds";
  std::printf("benchmark: %d frames in %d ms at %dx%d (%.1f frames/s), %d ms of it in Graphics3D (%.0f%%)\n", frames,
              spent, width, height, frames * 1000.0 / spent, rendering, 100.0 * rendering / spent);

  // The background image's quadrants fill the clip, which is the viewport.
  const int x1 = kBorder, y1 = kBorder, x2 = width - kBorder, y2 = height - kBorder;
  const std::uint16_t frame = Rgb555(0x00FF00);
  const std::uint16_t sky[4] = {Rgb555(0x203060), Rgb555(0x305080), Rgb555(0x102040), Rgb555(0x406090)};
  auto at = [&](const std::vector<std::uint16_t>& p, int x, int y) { return p[std::size_t(y) * width + x]; };
  // At time 0 the cube faces the camera: its front face shows the 4 x 4 checker, lit, so
  // its second texel row alternates between two colours that are neither sky nor frame.
  // The front face at distance 5 with a field of view of 50 degrees spans 1 / (5 tan 25)
  // of the half height, and that over the aspect ratio 0.75 of the half width.
  const int cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const double ndcHalf = 1.0 / (5.0 * 0.46630766);
  const int halfWidth = int(ndcHalf / 0.75 * (x2 - x1) / 2), halfHeight = int(ndcHalf * (y2 - y1) / 2);
  auto texels = [&](const std::vector<std::uint16_t>& p) {
    std::vector<std::uint16_t> t;
    for (int i = 0; i < 4; ++i) t.push_back(at(p, cx - halfWidth + (2 * i + 1) * halfWidth / 4, cy - halfHeight / 4));
    return t;
  };
  auto checker = [&](const std::vector<std::uint16_t>& t) {
    std::set<std::uint16_t> other = {frame, sky[0], sky[1], sky[2], sky[3]};
    return t[0] == t[2] && t[1] == t[3] && t[0] != t[1] && !other.count(t[0]) && !other.count(t[1]);
  };
  // The frame of the last animated time may still be on the LCD: wait for time 0's.
  std::vector<std::uint16_t> first;
  EXPECT_TRUE(GuiWait([&] { return checker(texels(first = Lcd(width, height))); }, 20000))
      << "texels " << std::hex << texels(first)[0] << " " << texels(first)[1] << " " << texels(first)[2] << " "
      << texels(first)[3];
  Screenshot("m3g_world_0.png");
  EXPECT_EQ(sky[0], at(first, x1 + 1, y1 + 1));
  EXPECT_EQ(sky[1], at(first, x2 - 2, y1 + 1));
  EXPECT_EQ(sky[2], at(first, x1 + 1, y2 - 2));
  EXPECT_EQ(sky[3], at(first, x2 - 2, y2 - 2));
  // Outside the clip the 2D frame stays.
  int frameKept = 0, outside = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (x < x1 || x >= x2 || y < y1 || y >= y2) {
        ++outside;
        frameKept += at(first, x, y) == frame;
      }
  EXPECT_EQ(outside, frameKept) << "pixels outside the clip were drawn on";

  // A third of a turn later the picture inside the clip has changed, and the frame has not.
  ASSERT_TRUE(WaitForConsole("shown at 1000\n")) << Console().toStdString();
  ASSERT_TRUE(GuiWait([&] { return Lcd(width, height) != first; }, 20000));
  Screenshot("m3g_world_1000.png");
  const std::vector<std::uint16_t> later = Lcd(width, height);
  int changed = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) changed += at(later, x, y) != at(first, x, y);
  EXPECT_GT(changed, 500) << "the cube turns";
  EXPECT_EQ(frame, at(later, 0, 0));
  EXPECT_EQ(frame, at(later, width - 1, height - 1));
  ASSERT_TRUE(WaitForConsole("done\n")) << Console().toStdString();
}

// A project whose handset lacks the 3D pack has no M3G classes: the MIDlet's first use of
// one is a NoClassDefFoundError, and the console says which class and why.
TEST_F(M3gWorld, WithoutThe3dPackTheMidletFindsNoM3gClasses) {
  ASSERT_TRUE(Start({WriteProject("world"), "-direct", Descriptor()}));
  ASSERT_TRUE(WaitForConsole("failed: java.lang.NoClassDefFoundError\n")) << Console().toStdString();
  EXPECT_TRUE(Console().contains(
      "ALERT: Cannot use class javax/microedition/m3g/Loader: the project's handset does not have it\n"))
      << Console().toStdString();
  EXPECT_FALSE(Console().contains("canvas ")) << Console().toStdString();
}

}  // namespace
