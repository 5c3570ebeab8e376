// The game milestone in the real emulator window (offscreen): a MIDlet builds a tiled
// background with an animated tile and eight transformed, animated sprites behind a
// layer manager's view window on a full-screen GameCanvas, checks the collision table
// for every transform pair, and shows two scenes. Each LCD frame is compared, pixel by
// pixel, with the scene computed here from the MIDP 2.0 layer rules.
#include <QImage>

#include <array>
#include <fstream>
#include <vector>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "console_view.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

constexpr int kWidth = 240, kHeight = 320;
constexpr std::uint32_t kTileColours[] = {0xF80000, 0x00F800, 0x0000F8, 0xF8F800, 0x00F8F8, 0xF800F8, 0x808080};
constexpr std::uint32_t kSpriteColours[] = {0x280048, 0x480028, 0x682008, 0x084868, 0x886848};
constexpr std::uint32_t kTransparent = 0xFFFFFFFF;

// The MIDlet's image formulas: tile n (1-4) pixel (i, j), frame f (0-1) pixel (i, j).
std::uint32_t TilePixel(int n, int i, int j) {
  if (n == 3 && (i + j) % 3 == 0) return kTransparent;
  return kTileColours[(n * 5 + i + 2 * j) % 7];
}
std::uint32_t FramePixel(int f, int i, int j) {
  if ((i * j + f) % 5 == 0) return kTransparent;
  return kSpriteColours[(i + 3 * j + 4 * f) % 5];
}

// A Java transform is a mirror about the vertical axis (transforms 1, 2, 4, 7) followed
// by clockwise quarter turns: 0 for 0 and 2, one for 5 and 7, two for 3 and 1, three
// for 6 and 4. Frame pixel (px, py) of fw x fh lands at the returned point.
std::array<int, 2> Forward(int t, int fw, int fh, int px, int py) {
  static const int kTurns[8] = {0, 2, 0, 2, 3, 1, 3, 1};
  bool mirror = t == 1 || t == 2 || t == 4 || t == 7;
  int x = mirror ? fw - 1 - px : px, y = py, w = fw, h = fh;
  for (int i = 0; i < kTurns[t]; ++i) {
    int nx = h - 1 - y;
    y = x;
    x = nx;
    std::swap(w, h);
  }
  return {x, y};
}

struct Scene {
  int viewX, viewY;
  int animatedTile;
  int frameOffset;       // added to k % 2
  int turnedFirst;       // transform of sprite 0
  bool lastVisible;
};

// RGB555 of the LCD: five bits a channel, taken from the top.
constexpr std::uint16_t Pack555(std::uint32_t rgb) {
  return static_cast<std::uint16_t>(((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31));
}

std::vector<std::uint16_t> Expected(const Scene& s) {
  std::vector<std::uint32_t> canvas(kWidth * kHeight, 0xFFFFFF);
  // The view window (x, y, 200, 280) shown at (20, 20).
  const int clipX = 20, clipY = 20, clipW = 200, clipH = 280, ox = 20 - s.viewX, oy = 20 - s.viewY;
  auto put = [&](int x, int y, std::uint32_t c) {
    if (c == kTransparent || x < clipX || y < clipY || x >= clipX + clipW || y >= clipY + clipH) return;
    canvas[y * kWidth + x] = c;
  };
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 40; ++c) {
      int tile = 1 + (c + 2 * r) % 4;
      if ((c * 7 + r * 3) % 11 == 0) tile = 0;
      else if (c >= 10 && c <= 17 && r >= 5 && r <= 9) tile = s.animatedTile;
      if (tile == 0) continue;
      for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) put(ox - 16 + c * 8 + i, oy - 8 + r * 8 + j, TilePixel(tile, i, j));
    }
  // Layer 0 is nearest: paint from the last sprite to the first.
  for (int k = 7; k >= 0; --k) {
    if (k == 7 && !s.lastVisible) continue;
    int t = k == 0 ? s.turnedFirst : k, frame = (k + s.frameOffset) % 2;
    std::array<int, 2> ref = Forward(t, 12, 18, 5, 7);
    int x = 60 + (k % 4) * 15 - ref[0], y = 70 + (k / 4) * 14 - ref[1];
    for (int j = 0; j < 18; ++j)
      for (int i = 0; i < 12; ++i) {
        std::array<int, 2> p = Forward(t, 12, 18, i, j);
        put(ox + x + p[0], oy + y + p[1], FramePixel(frame, i, j));
      }
  }
  std::vector<std::uint16_t> out(canvas.size());
  for (std::size_t i = 0; i < canvas.size(); ++i) out[i] = Pack555(canvas[i]);
  return out;
}

class GameLayers : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
  // attributes: further descriptor lines, such as the MIDqlet-API that a MIDlet of the
  // handset's own libraries declares.
  std::string WriteDescriptor(const char* midlet = "LayersMidlet", const char* attributes = "") {
    std::string path = Folder() + "/layers.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: GameLayers\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_GAME_LAYERS_JAR) << "MIDlet-1: Game, , " << midlet << "\n"
        << attributes;
    return path;
  }
  int Differences(const std::vector<std::uint16_t>& expected) {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += Pixel(x, y) != expected[y * kWidth + x];
    return n;
  }
  // The LCD once it shows the expected scene (the flush may still be on its way).
  void ExpectScene(const Scene& scene, const char* name) {
    std::vector<std::uint16_t> expected = Expected(scene);
    bool same = GuiWait([&] { return Differences(expected) == 0; }, 20000);
    EXPECT_TRUE(same) << name << ": " << Differences(expected) << " pixels differ";
    if (!same)
      for (int y = 0, shown = 0; y < kHeight && shown < 10; ++y)
        for (int x = 0; x < kWidth && shown < 10; ++x)
          if (Pixel(x, y) != expected[y * kWidth + x])
            ADD_FAILURE() << name << " at " << x << "," << y << ": " << Pixel(x, y) << " not "
                          << expected[y * kWidth + x] << (++shown, "");
  }
  // Once the application has ended, the power key goes from the manager's menu to standby,
  // then off. Each press waits for the screen that takes it: a press while the application
  // is still ending is lost, and the white of the manager's exit comes before the standby
  // loop takes keys; only the menu and the moving "standing by" show that they are ready.
  void PowerOff() {
    constexpr std::uint16_t kMenu555 = Pack555(0xCCCC66), kStandbyText555 = Pack555(0x009900);
    ASSERT_TRUE(GuiWait([&] { return Pixel(0, 0) == kMenu555; }, 10000)) << "no menu after the application";
    PressF6();
    ASSERT_TRUE(GuiWait([&] { return Ink(0, 0, kWidth, kScreenHeight, kStandbyText555) > 0; }, 10000)) << "no standby";
    PressF6();
    ASSERT_TRUE(WaitPower(false));
  }
};

TEST_F(GameLayers, ScrollsAnimatesCollidesAndPaintsByTheRules) {
  std::string project = WriteProject("demo");
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor()}));
  ASSERT_TRUE(WaitForConsole("state 1 shown\n")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("sprite/sprite, every transform pair: 12800 cases, 0 wrong, hits and misses\n"))
      << Console().toStdString();
  EXPECT_TRUE(Console().contains("sprite/image, every transform, mutable and not: 2048 cases, 0 wrong\n"));
  EXPECT_TRUE(Console().contains("sprite/tiled layer, every transform: 1920 cases, 0 wrong\n"));
  EXPECT_TRUE(Console().contains("shared column: true, next column: false\n"));
  ExpectScene(Scene{24, 16, 2, 0, 0, true}, "scene 1");

  Key(13);  // SELECT is FIRE
  ASSERT_TRUE(WaitForConsole("state 2 shown\n")) << Console().toStdString();
  ExpectScene(Scene{37, 23, 4, 1, 5, false}, "scene 2");

  Key(13);
  ASSERT_TRUE(WaitForConsole("sprites drawn per second: ")) << Console().toStdString();
  QString text = Console();
  int at = text.indexOf("sprites drawn per second: ");
  std::printf("Sprite.paint of 12 x 18 frames, all transforms, in the emulator: %s\n",
              text.mid(at, text.indexOf('\n', at) - at).toStdString().c_str());
  PowerOff();
}

// The sprite canvas MIDlet's frame buffer, from its formulas: 64 palette colours, four
// patterns, cells rotated clockwise by their quarter turns and then mirrored, index 0
// skipped where the cell is transparent, then two background cells scrolled by (2, 1)
// and copied back to (40, 20).
std::vector<std::uint32_t> ExpectedFrameBuffer() {
  auto palette = [](int i) -> std::uint32_t {
    return std::uint32_t((i * 37) % 32 * 8) << 16 | std::uint32_t((i * 11) % 32 * 8) << 8 | std::uint32_t((i * 5) % 32 * 8);
  };
  auto pattern = [](int p, int c, int r) { return (p * 7 + r * 3 + c * 5) % 32; };
  auto draw = [&](std::vector<std::uint32_t>& target, int w, int h, int p, bool flipH, bool flipV, int turns,
                  bool transparent, int group, int x, int y) {
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        int dx = c, dy = r;
        for (int t = 0; t < turns; ++t) {
          int nx = 7 - dy;
          dy = dx;
          dx = nx;
        }
        if (flipH) dx = 7 - dx;
        if (flipV) dy = 7 - dy;
        int index = pattern(p, c, r);
        if (transparent && index == 0) continue;
        int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < w && py < h) target[py * w + px] = palette((group * 32 + index) % 256);
      }
  };
  std::vector<std::uint32_t> frame(64 * 32, 0);
  const int chars[7][8] = {{0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 8, 0}, {2, 0, 1, 1, 0, 0, 16, 0},
                           {3, 0, 0, 2, 1, 1, 24, 0}, {1, 1, 1, 3, 1, 0, 28, 4}, {0, 0, 0, 0, 0, 0, -3, 20},
                           {2, 0, 0, 1, 0, 1, 60, 28}};
  for (const auto& c : chars) draw(frame, 64, 32, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
  // Background cells ignore transparency.
  std::vector<std::uint32_t> back(16 * 8, 0xFFFFFF);
  draw(back, 16, 8, 3, false, false, 0, false, 0, 0, 0);
  draw(back, 16, 8, 2, true, false, 0, false, 0, 8, 0);
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 16; ++i) frame[(20 + j) * 64 + 40 + i] = back[j * 16 + i];
  // The same region copied to x -4: 12 columns from the region's fifth, to column 0.
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 12; ++i) frame[(12 + j) * 64 + i] = back[j * 16 + i + 4];
  return frame;
}

TEST_F(GameLayers, TheSpriteCanvasShowsItsCellsOnTheLcd) {
  std::string project = WriteProject("demo");
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor("SpriteMidlet", "MIDqlet-API: NXCL\n")}));
  ASSERT_TRUE(WaitForConsole("shown ")) << Console().toStdString();
  QString text = Console();
  for (const char* line : {"before the frame buffer: false\n", "frame buffer: true\n", "char before palettes: false\n",
                           "palettes true, patterns true\n",
                           "palette 64: false, pattern 4: false, char of pattern 9: false\n", "scroll true\n",
                           "copy true, copy outside false, copy to x -4 true\n", "off the screen false, false\n", "shown true\n"})
    EXPECT_TRUE(text.contains(line)) << line << text.toStdString();
  // The full virtual screen: the 240 x 320 display and its 16-pixel margin.
  EXPECT_TRUE(text.contains("virtual screen 256x336\n")) << text.toStdString();
  std::vector<std::uint32_t> frame = ExpectedFrameBuffer();
  auto differences = [&] {
    int n = 0;
    for (int j = 0; j < 32; ++j)
      for (int i = 0; i < 64; ++i) n += Pixel(40 + i, 100 + j) != Pack555(frame[j * 64 + i]);
    return n;
  };
  EXPECT_TRUE(GuiWait([&] { return differences() == 0; }, 20000)) << differences() << " pixels differ";
  EXPECT_EQ(Pixel(39, 100), 0x7FFF);  // the white sprite screen around it
  EXPECT_EQ(Pixel(104, 131), 0x7FFF);
  Key(13);
  ASSERT_TRUE(WaitForConsole("stopped\n")) << Console().toStdString();
  PowerOff();
}

TEST_F(GameLayers, TheOlderACanvasShowsTheSameCells) {
  std::string project = WriteProject("demo");
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor("ACanvasMidlet", "MIDqlet-API: NXCL\n")}));
  ASSERT_TRUE(WaitForConsole("shown ")) << Console().toStdString();
  QString text = Console();
  for (const char* line : {"background before the start: false\n", "started true\n", "tables true\n",
                           "scroll true, copy true, true\n", "shown true\n"})
    EXPECT_TRUE(text.contains(line)) << line << text.toStdString();
  std::vector<std::uint32_t> frame = ExpectedFrameBuffer();
  auto differences = [&] {
    int n = 0;
    for (int j = 0; j < 32; ++j)
      for (int i = 0; i < 64; ++i) n += Pixel(40 + i, 100 + j) != Pack555(frame[j * 64 + i]);
    return n;
  };
  EXPECT_TRUE(GuiWait([&] { return differences() == 0; }, 20000)) << differences() << " pixels differ";
  Key(13);
  ASSERT_TRUE(WaitForConsole("stopped\n")) << Console().toStdString();
  PowerOff();
}

// A GameCanvas loop that goes on flushing behind a Form leaves the Form on the LCD.
TEST_F(GameLayers, AFlushBehindAFormDoesNotReachTheLcd) {
  constexpr std::uint16_t kRed555 = 0x7C00;
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("HiddenLoopMidlet")}));
  ASSERT_TRUE(GuiWait([&] { return Pixel(120, 200) == kRed555; }, 20000)) << Console().toStdString();
  Key(97);  // NUM1: the form in front
  ASSERT_TRUE(WaitForConsole("flushed behind the form\n")) << Console().toStdString();
  // Fifty flushes have come and gone since the form was shown: none of them is on the LCD.
  int red = 0;
  for (int y = 0; y < kHeight; y += 4)
    for (int x = 0; x < kWidth; x += 4) red += Pixel(x, y) == kRed555;
  Screenshot("game_flush_behind_form.png");
  EXPECT_EQ(red, 0);
}

}  // namespace
