// Bitmap jobs: the 8-bit BMP file layout, the median-cut palette by its rules (one
// colour, transparency, a two-colour cut worked out by hand, the 256-leaf wrap), the
// keyed result list, and a job on its worker thread reporting its completion.
#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include "graphics/image/bitmap_jobs.h"
#include "graphics/surface/gfx_surface.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t le(const std::uint8_t* p, int n) {
  std::uint32_t v = 0;
  for (int i = n; i-- > 0;) v = v << 8 | p[i];
  return v;
}

GfxSurface* argbSurface(int w, int h, const std::vector<std::uint32_t>& argb) {
  GfxSurface* s = GfxSurfaceCreate(nullptr, GFX_FORMAT_ARGB8888, w, h, nullptr, 0, nullptr);
  GfxSurfaceWriteArgb(argb.data(), w, s, 0, 0, w, h);
  return s;
}

Bytes convert(const GfxSurface* s, int x, int y, int w, int h, std::int32_t* code) {
  BitmapJobBmp bmp = BitmapJobConvert(s, x, y, w, h, code);
  Bytes bytes(bmp.bytes, bmp.bytes + bmp.size);
  std::free(bmp.bytes);
  return bytes;
}

std::uint32_t paletteEntry(const Bytes& bmp, int i) { return le(&bmp[54 + 4 * i], 4); }  // 0x00RRGGBB
std::uint8_t indexAt(const Bytes& bmp, int w, int h, int x, int y) {
  std::size_t rowBytes = (std::size_t(w) * 8 + 31) / 32 * 4;
  return bmp[1078 + std::size_t(h - 1 - y) * rowBytes + x];
}

TEST(BitmapJobs, TheFileLayoutOfAOneColourRegion) {
  GfxSurface* s = argbSurface(7, 4, std::vector<std::uint32_t>(28, 0xFF123456));
  std::int32_t code = -1;
  Bytes bmp = convert(s, 1, 1, 5, 2, &code);
  ASSERT_EQ(code, 0);
  ASSERT_EQ(bmp.size(), 1078u + 2 * 8);  // width 5: row bytes 8
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(le(&bmp[2], 4), 1094u);
  EXPECT_EQ(le(&bmp[6], 4), 0u);
  EXPECT_EQ(le(&bmp[10], 4), 1078u);
  EXPECT_EQ(le(&bmp[14], 4), 40u);
  EXPECT_EQ(le(&bmp[18], 4), 5u);
  EXPECT_EQ(le(&bmp[22], 4), 2u);
  EXPECT_EQ(le(&bmp[26], 2), 1u);
  EXPECT_EQ(le(&bmp[28], 2), 8u);
  EXPECT_EQ(le(&bmp[30], 4), 0u);
  EXPECT_EQ(le(&bmp[34], 4), 16u);
  for (int i = 38; i < 54; ++i) EXPECT_EQ(bmp[i], 0) << i;
  EXPECT_EQ(paletteEntry(bmp, 0), 0x123456u);  // blue, green, red, 0 in the file
  for (int i = 1; i < 256; ++i) EXPECT_EQ(paletteEntry(bmp, i), 0u);
  for (std::size_t i = 1078; i < bmp.size(); ++i) EXPECT_EQ(bmp[i], 0) << i;  // pixels and padding
  GfxSurfaceFree(s);
}

TEST(BitmapJobs, TransparentAndIndexedSourcesGiveAnEmptyPalette) {
  GfxSurface* clear = argbSurface(3, 3, std::vector<std::uint32_t>(9, 0x80FFFFFF));
  std::uint32_t palette[2] = {0xFFFF0000, 0xFF00FF00};
  GfxSurface* indexed = GfxSurfaceCreate(nullptr, GFX_FORMAT_INDEXED8, 3, 3, nullptr, 2, palette);
  for (GfxSurface* s : {clear, indexed}) {
    std::int32_t code = -1;
    Bytes bmp = convert(s, 0, 0, 3, 3, &code);
    ASSERT_EQ(code, 0);
    for (std::size_t i = 54; i < bmp.size(); ++i) EXPECT_EQ(bmp[i], 0) << i;
    GfxSurfaceFree(s);
  }
  GfxSurface unknown{};
  std::int32_t code = 0;
  EXPECT_TRUE(convert(&unknown, 0, 0, 1, 1, &code).empty());
  EXPECT_EQ(code, kBitmapJobNoPixelSize);
}

// Red (200, 0, 0) three times and blue (0, 0, 200) once: the weighted variances are
// red 7,500 × 3 and blue 7,500 × 2, so the cut is on red around its mean 150; the part
// above the mean is cut first and becomes entry 0, the rest entry 1.
TEST(BitmapJobs, TheCutFollowsTheWeightedVarianceAndNumbersTheUpperPartFirst) {
  std::vector<std::uint32_t> argb = {0xFFC80000, 0xFF0000C8, 0xFFC80000, 0xFFC80000};
  GfxSurface* s = argbSurface(2, 2, argb);
  std::int32_t code = -1;
  Bytes bmp = convert(s, 0, 0, 2, 2, &code);
  EXPECT_EQ(paletteEntry(bmp, 0), 0xC80000u);
  EXPECT_EQ(paletteEntry(bmp, 1), 0x0000C8u);
  EXPECT_EQ(indexAt(bmp, 2, 2, 0, 0), 0);
  EXPECT_EQ(indexAt(bmp, 2, 2, 1, 0), 1);
  EXPECT_EQ(indexAt(bmp, 2, 2, 0, 1), 0);
  GfxSurfaceFree(s);

  // The cell colour is the cell's upper bits with its pixels' mean low bits: 0x11 and
  // 0x12 share a cell (mean low bits (1 + 2) / 2 = 1), so both show as 0x11.
  GfxSurface* near = argbSurface(2, 1, {0xFF110000, 0xFF120000});
  bmp = convert(near, 0, 0, 2, 1, &code);
  EXPECT_EQ(paletteEntry(bmp, 0), 0x110000u);
  GfxSurfaceFree(near);
}

TEST(BitmapJobs, ManyColoursWithTransparencyReserveIndexZeroUntilTheLastLeafWraps) {
  std::mt19937 random(3);
  std::vector<std::uint32_t> argb(64 * 64);
  for (auto& c : argb) c = 0xFF000000u | (random() & 0xFFFFFF);
  argb[0] = 0x00000000;
  GfxSurface* s = argbSurface(64, 64, argb);
  std::int32_t code = -1;
  Bytes bmp = convert(s, 0, 0, 64, 64, &code);
  std::set<int> leaves;
  bool opaqueAtZero = false;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      if (x == 0 && y == 0) {
        EXPECT_EQ(indexAt(bmp, 64, 64, 0, 0), 0);
        continue;
      }
      int index = indexAt(bmp, 64, 64, x, y);
      leaves.insert(index);
      opaqueAtZero |= index == 0;
    }
  ASSERT_EQ(leaves.size(), 256u);  // every leaf took pixels
  EXPECT_TRUE(opaqueAtZero);       // the 256th leaf shares index 0 with the transparent pixel
  EXPECT_NE(paletteEntry(bmp, 0), 0u);
  GfxSurfaceFree(s);
}

TEST(BitmapJobs, RowsComeBottomUpFromEveryPixelSize) {
  GfxSurface* rgb = GfxSurfaceCreate(nullptr, GFX_FORMAT_RGB888, 1, 2, nullptr, 0, nullptr);
  GfxSurfaceSetPixel(rgb, 0, 0, 0xFFFF0000);
  GfxSurfaceSetPixel(rgb, 0, 1, 0xFF0000FF);
  GfxSurface* rgb555 = GfxSurfaceCreate(nullptr, GFX_FORMAT_RGB555, 1, 2, nullptr, 0, nullptr);
  GfxSurfaceSetPixel(rgb555, 0, 0, 0xFFFF0000);
  GfxSurfaceSetPixel(rgb555, 0, 1, 0xFF0000FF);
  for (GfxSurface* s : {rgb, rgb555}) {
    std::int32_t code = -1;
    Bytes bmp = convert(s, 0, 0, 1, 2, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(paletteEntry(bmp, indexAt(bmp, 1, 2, 0, 0)), 0xFF0000u);
    EXPECT_EQ(paletteEntry(bmp, indexAt(bmp, 1, 2, 0, 1)), 0x0000FFu);
    EXPECT_EQ(bmp[1078 + 4], indexAt(bmp, 1, 2, 0, 0));  // the top row is the file's last
    GfxSurfaceFree(s);
  }
}

std::mutex gMutex;
std::condition_variable gChanged;
std::vector<std::array<std::int32_t, 3>> gReports;

std::int32_t record(std::int32_t key, std::int32_t code, std::int32_t size) {
  std::lock_guard<std::mutex> lock(gMutex);
  gReports.push_back({key, code, size});
  gChanged.notify_all();
  return 0;
}

std::array<std::int32_t, 3> waitForReport(std::size_t n) {
  std::unique_lock<std::mutex> lock(gMutex);
  gChanged.wait(lock, [&] { return gReports.size() >= n; });
  return gReports[n - 1];
}

TEST(BitmapJobs, JobsRunOnWorkersAndTheirResultsAreFetchedOnceByKey) {
  BitmapJobSetNotify(record);
  GfxSurface* s = argbSurface(5, 3, std::vector<std::uint32_t>(15, 0xFF00FF00));
  ASSERT_EQ(RkBitmapJobStart(RkImageToHandle(s), 0, 0, 5, 3, 7), 0);
  auto report = waitForReport(1);
  EXPECT_EQ(report[0], 7);
  EXPECT_EQ(report[1], 0);
  EXPECT_EQ(report[2], 1078 + 3 * 8);
  Bytes short1(static_cast<std::size_t>(report[2]) - 1);
  EXPECT_EQ(RkBitmapJobGetData(7, short1.data(), std::int32_t(short1.size())), -1);
  Bytes full(static_cast<std::size_t>(report[2]));
  EXPECT_EQ(RkBitmapJobGetData(7, full.data(), std::int32_t(full.size())), -1);  // lost with the short fetch

  ASSERT_EQ(RkBitmapJobStart(RkImageToHandle(s), 1, 1, 2, 2, 8), 0);
  waitForReport(2);
  ASSERT_EQ(RkBitmapJobGetData(8, full.data(), std::int32_t(full.size())), 0);
  EXPECT_EQ(paletteEntry(full, 0), 0x00FF00u);
  ASSERT_EQ(RkBitmapJobStart(RkImageToHandle(s), 0, 0, 1, 1, 9), 0);
  waitForReport(3);
  RkBitmapJobDispose(9);
  EXPECT_EQ(RkBitmapJobGetData(9, full.data(), std::int32_t(full.size())), -1);

  EXPECT_EQ(RkBitmapJobStart(kRkInvalidHandle, 0, 0, 1, 1, 10), -1);
  EXPECT_EQ(RkBitmapJobStart(RkImageToHandle(s), 4, 0, 2, 1, 10), -1);  // past the right edge
  EXPECT_EQ(RkBitmapJobStart(RkImageToHandle(s), 0, 0, 0, 1, 10), -1);
  {
    std::lock_guard<std::mutex> lock(gMutex);
    EXPECT_EQ(gReports.size(), 3u);
  }
  BitmapJobSetNotify(nullptr);
  GfxSurfaceFree(s);
}

}  // namespace
