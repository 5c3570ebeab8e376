// The screen graphics in the real emulator window (offscreen): a handset platform main
// starts the display, draws a canvas frame into the virtual screen through the porting
// functions and flushes it; the LCD frame and the LCD window then show it, pixel for pixel.
#include <QImage>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <condition_variable>
#include <mutex>

#include "app_test_support.h"
#include "graphics/font/gfx_font.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/napp_display.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"

namespace {

std::mutex gMutex;
std::condition_variable gStopChanged;
bool gStop = false;
std::atomic<bool> gFlushed{false};

std::int32_t stopOnPowerKey(std::int32_t code, std::int32_t flags) {
  if (code == 19 && !(flags & kPlatformKeyPressed)) {
    std::lock_guard<std::mutex> lock(gMutex);
    gStop = true;
    gStopChanged.notify_all();
  }
  return 0;
}

// Latin, kana and kanji in the medium font, black, top-left at (10, 200).
const char16_t kText[] = u"Quor \u304B\u306A \u6F22\u5B57";
constexpr int kTextX = 10, kTextY = 200;

// White page, a red 50 × 30 box at (40, 60), a blue row at y = 100 from x 10 to 19, the text.
void drawFrame() {
  RkDisplayInfo info;
  RkDisplayGetInfo(&info);
  RkGraphicsHandle g = RkGraphicsCreate(0);
  RkGraphicsSetColor(g, 0xFFFFFF);
  RkRect page{0, 0, 256, 336};
  RkGraphicsFillRect(g, &page);
  RkGraphicsSetColor(g, 0xFF0000);
  RkRect box{40, 60, 50, 30};
  RkGraphicsFillRect(g, &box);
  RkGraphicsSetColor(g, 0x0000FF);
  RkGraphicsDrawLine(g, 10, 100, 19, 100);
  RkGraphicsSetColor(g, 0x000000);
  RkGraphicsDrawString(g, kText, static_cast<std::int32_t>(std::size(kText) - 1), kTextX, kTextY);
  RkGraphicsDestroy(g);
  RkScreenBeginDraw();
  RkScreenEndDraw(1);
}

std::int32_t canvasPlatformMain(std::int32_t, char**) {
  PsaiKeySetHandler(&stopOnPowerKey);
  GfxFontEngineInstall();
  GfxSystemFontsCreate();  // as the platform start does, before the display
  NAppDisplayStart();
  drawFrame();
  gFlushed = true;
  std::unique_lock<std::mutex> lock(gMutex);
  gStopChanged.wait(lock, [] { return gStop; });
  gStop = false;
  lock.unlock();
  NAppDisplayStop();
  return 0;
}

class EmulatorLcd : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&canvasPlatformMain);
    gFlushed = false;
  }
  std::uint16_t framePixel(int x, int y) {
    const LcdFrameDescriptor* frame = GetVMInterface()->GetScreenFrame(0);
    auto* pixels = reinterpret_cast<const std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels));
    return pixels[y * frame->rowLength + x];
  }
};

TEST_F(EmulatorLcd, AFlushedCanvasFrameReachesTheLcdWindow) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path, "-direct"}));
  ASSERT_TRUE(WaitPower(true));
  ASSERT_TRUE(GuiWait([] { return gFlushed.load(); }, 20000));

  // The frame holds the whole virtual screen (the display size + 16) at its top-left.
  for (int y = 0; y < 336; y += 7)
    for (int x = 0; x < 256; x += 5) {
      if (y >= kTextY && y < kTextY + 20) continue;
      bool inBox = x >= 40 && x < 90 && y >= 60 && y < 90;
      ASSERT_EQ(framePixel(x, y), inBox ? 0x7C00 : 0x7FFF) << x << "," << y;
    }
  for (int x = 10; x < 20; ++x) EXPECT_EQ(framePixel(x, 100), 0x001F) << x;
  EXPECT_EQ(framePixel(20, 100), 0x7FFF);
  EXPECT_EQ(framePixel(256, 0), 0);
  // The text is black ink on the white page inside its 20-pixel cell, in every script's part.
  struct Part {
    int from, to;
  } parts[] = {{kTextX, kTextX + 40}, {kTextX + 50, kTextX + 90}, {kTextX + 100, kTextX + 140}};
  for (const Part& part : parts) {
    int ink = 0;
    for (int y = kTextY; y < kTextY + 20; ++y)
      for (int x = part.from; x < part.to; ++x) {
        std::uint16_t p = framePixel(x, y);
        ASSERT_TRUE(p == 0 || p == 0x7FFF) << x << "," << y;
        ink += p == 0;
      }
    EXPECT_GT(ink, 40) << part.from;
  }
  for (int x = 0; x < 256; ++x) EXPECT_EQ(framePixel(x, kTextY - 1), 0x7FFF) << x;

  // The window shows it: the red box is 50 × 30 pixels, 40 and 60 pixels in from the page.
  QImage shown;
  ASSERT_TRUE(GuiWait([&] {
    shown = app_->GetMainLcdFrame()->Client()->grab().toImage();
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixelColor(x, y) == QColor(255, 0, 0)) return true;
    return false;
  }, 10000));
  if (const char* shot = std::getenv("QUOR_LCD_SCREENSHOT")) shown.save(shot);
  int left = shown.width(), top = shown.height(), right = -1, bottom = -1;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (shown.pixelColor(x, y) == QColor(255, 0, 0)) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
      }
  EXPECT_EQ(right - left + 1, 50);
  EXPECT_EQ(bottom - top + 1, 30);
  int pageLeft = left - 40, pageTop = top - 60;
  EXPECT_EQ(shown.pixelColor(pageLeft, pageTop), QColor(255, 255, 255));
  EXPECT_EQ(shown.pixelColor(pageLeft + 10, pageTop + 100), QColor(0, 0, 255));
  EXPECT_EQ(shown.pixelColor(pageLeft + 19, pageTop + 100), QColor(0, 0, 255));
  EXPECT_EQ(shown.pixelColor(pageLeft + 20, pageTop + 100), QColor(255, 255, 255));

  PressF6();
  ASSERT_TRUE(WaitPower(false));
}

}  // namespace
