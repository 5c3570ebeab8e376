// The NXCL JPEG encoder: format names, a region that reaches past its image (black
// outside), the quality options checked by the quantisation tables libjpeg sets for
// each quality, JPEGENC.DAT in the working directory, and a scratch file that cannot be
// written reported as a failure rather than read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "graphics/image/nxcl_image_encoder.h"
#include "graphics/surface/gfx_surface.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The mutex guards the report count and the two result values. The notify hook writes them and
// wakes the condition variable, and encodeAndWait sleeps until the count passes the number it read
// beforehand. Tests then read gResult and gLength without the lock, which relies on the job having
// reported and no second encode being under way.
std::mutex gMutex;
std::condition_variable gChanged;
int gReports = 0;
// The starting values differ from the results the tests look for (0 or -1, and a positive length),
// so a check made before any report fails.
std::int32_t gResult = 99, gLength = -1;

// Result and length are stored before the count rises, all under one lock, so a waiter that sees
// the new count also sees the values that belong to it.
std::int32_t record(NxclImageEncoder*, std::int32_t result, std::int32_t length) {
  std::lock_guard<std::mutex> lock(gMutex);
  gResult = result;
  gLength = length;
  ++gReports;
  gChanged.notify_all();
  return 0;
}

int reportsSoFar() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gReports;
}

// The count is taken before the job starts: a worker may report before the caller looks again.
::testing::AssertionResult encodeAndWait(NxclImageEncoder* encoder, GfxSurface* image, int x, int y, int w, int h) {
  const int before = reportsSoFar();
  // A non-zero return means that no job was started, so waiting for a report would only run into
  // the time limit.
  if (std::int32_t started = RkNxclImageEncoderEncode(encoder, RkImageToHandle(image), x, y, w, h); started != 0)
    return ::testing::AssertionFailure() << "encode refused: " << started;
  std::unique_lock<std::mutex> lock(gMutex);
  // The condition is tested under the lock before the first sleep, so a report that came in
  // between the start and this wait is not lost.
  if (!gChanged.wait_for(lock, std::chrono::seconds(60), [&] { return gReports > before; }))
    return ::testing::AssertionFailure() << "no report within 60 s";
  return ::testing::AssertionSuccess();
}

struct Decoded {
  int width = 0, height = 0;
  Bytes rgb;
  std::vector<unsigned> luminanceTable;
};

Decoded decode(const Bytes& jpeg) {
  Decoded d;
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, jpeg.data(), jpeg.size());
  jpeg_read_header(&c, TRUE);
  // The tables are available once the header is read and belong to the decompressor, so they are
  // copied before it is destroyed. Slot 0 is where libjpeg's defaults put the luminance table.
  for (int i = 0; i < DCTSIZE2; ++i) d.luminanceTable.push_back(c.quant_tbl_ptrs[0]->quantval[i]);
  jpeg_start_decompress(&c);
  d.width = c.output_width;
  d.height = c.output_height;
  d.rgb.resize(std::size_t(d.width) * d.height * 3);
  while (c.output_scanline < c.output_height) {
    JSAMPROW p = d.rgb.data() + std::size_t(c.output_scanline) * d.width * 3;
    jpeg_read_scanlines(&c, &p, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return d;
}

// The luminance table libjpeg writes for a quality (0: its default).
std::vector<unsigned> tableForQuality(int quality) {
  // No destination is set because compression never starts: the tables are filled in by the
  // parameter calls alone. The input colour space has to be set before jpeg_set_defaults, which
  // derives other settings from it.
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  c.in_color_space = JCS_RGB;
  c.input_components = 3;
  jpeg_set_defaults(&c);
  if (quality) jpeg_set_quality(&c, quality, TRUE);
  std::vector<unsigned> table;
  for (int i = 0; i < DCTSIZE2; ++i) table.push_back(c.quant_tbl_ptrs[0]->quantval[i]);
  jpeg_destroy_compress(&c);
  return table;
}

class NxclEncoder : public ::testing::Test {
 protected:
  // The scratch file is opened by a relative name, so each test moves the process into a folder of
  // its own. The process id in the name keeps concurrent runs apart.
  void SetUp() override {
    previous = std::filesystem::current_path();
    folder = std::filesystem::temp_directory_path() / ("nxcl_encoder_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    RkNxclImageEncoderSetNotify(record);
  }
  // The hook goes first, then the working directory is restored, so that the process does not
  // stand in the folder being removed.
  void TearDown() override {
    RkNxclImageEncoderSetNotify(nullptr);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path previous, folder;
};

TEST_F(NxclEncoder, OnlyJpegIsOffered) {
  EXPECT_EQ(RkNxclImageEncoderCreate(nullptr), 0);
  EXPECT_EQ(RkNxclImageEncoderCreate(u"PNG"), -1);
  // A leading part of the name is not enough; the whole name has to match.
  EXPECT_EQ(RkNxclImageEncoderCreate(u"JPE"), -1);
  EXPECT_EQ(RkNxclImageEncoderIsSupported(u"JPEG"), 1);
  EXPECT_EQ(RkNxclImageEncoderIsSupported(u"PNG"), 0);
  std::int32_t handle = RkNxclImageEncoderCreate(u"JPEG");
  ASSERT_GT(handle, 0);
  NxclImageEncoder* encoder = RkNxclImageEncoderOf(handle);
  ASSERT_NE(encoder, nullptr);
  EXPECT_EQ(encoder->qualityOption, kNxclQualityLow);
  EXPECT_EQ(RkNxclImageEncoderSetOption(nullptr, 1, 20), -1);
  EXPECT_EQ(RkNxclImageEncoderOf(handle + 1), nullptr) << "only the handle names the encoder";
  RkNxclImageEncoderDestroy(encoder);
  EXPECT_EQ(RkNxclImageEncoderOf(handle), nullptr) << "nor once it is gone";
}

TEST_F(NxclEncoder, ARegionPastItsImageIsBlackOutsideAndTheFileStays) {
  GfxSurface* image = GfxSurfaceCreate(nullptr, GFX_FORMAT_ARGB8888, 16, 16, nullptr, 0, nullptr);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) GfxSurfaceSetPixel(image, x, y, 0xFFFFFFFF);
  auto* encoder = RkNxclImageEncoderOf(RkNxclImageEncoderCreate(u"JPEG"));
  RkNxclImageEncoderSetOption(encoder, 1, kNxclQualityHigh);
  ASSERT_TRUE(encodeAndWait(encoder, image, 0, 0, 32, 16));
  ASSERT_EQ(gResult, 0);
  ASSERT_GT(gLength, 0);
  // The length was checked to be positive above; a negative one would turn into a huge unsigned
  // size here.
  Bytes jpeg(static_cast<std::size_t>(gLength));
  EXPECT_EQ(RkNxclImageEncoderGetImage(encoder, jpeg.data()), 0);

  std::ifstream in(kNxclEncoderScratchFile, std::ios::binary);
  // Fetching the image must leave the scratch file in place, with the same bytes as the caller
  // received.
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), jpeg);
  Decoded d = decode(jpeg);
  ASSERT_EQ(d.width, 32);
  ASSERT_EQ(d.height, 16);
  EXPECT_EQ(d.luminanceTable, tableForQuality(90));
  for (int y = 0; y < 16; ++y) {
    // Columns 2 and 29 lie far from the edge at column 16, where lossy coding blurs white into
    // black. Only the red byte is read: for row 1, column 2 it is byte 1 * 32 * 3 + 6 = 102.
    EXPECT_GT(d.rgb[std::size_t(y) * 32 * 3 + 3 * 2], 230) << y;   // inside: white
    EXPECT_LT(d.rgb[std::size_t(y) * 32 * 3 + 3 * 29], 25) << y;   // outside: black
  }
  RkNxclImageEncoderDestroy(encoder);
  GfxSurfaceFree(image);
}

TEST_F(NxclEncoder, QualityOptionsSetTheLibrarysTables) {
  GfxSurface* image = GfxSurfaceCreate(nullptr, GFX_FORMAT_RGB888, 8, 8, nullptr, 0, nullptr);
  auto* encoder = RkNxclImageEncoderOf(RkNxclImageEncoderCreate(u"JPEG"));
  // Option 7 is neither of the named qualities and must give the library's default table, which
  // tableForQuality returns for 0.
  const int kCases[][2] = {{kNxclQualityHigh, 90}, {kNxclQualityLow, 50}, {7, 0}};
  for (const auto& [option, quality] : kCases) {
    SCOPED_TRACE(option);
    // One encoder serves all three rounds, so a changed option has to take effect on the next
    // encode.
    RkNxclImageEncoderSetOption(encoder, 1, option);
    ASSERT_TRUE(encodeAndWait(encoder, image, 0, 0, 8, 8));
    ASSERT_EQ(gResult, 0);
    Bytes jpeg(static_cast<std::size_t>(gLength));
    RkNxclImageEncoderGetImage(encoder, jpeg.data());
    EXPECT_EQ(decode(jpeg).luminanceTable, tableForQuality(quality));
  }
  RkNxclImageEncoderDestroy(encoder);
  GfxSurfaceFree(image);
}

TEST_F(NxclEncoder, AScratchFileThatCannotBeWrittenIsAFailureNotAStaleRead) {
  // A stale good file first, then the name taken by a folder: nothing can be written.
  GfxSurface* image = GfxSurfaceCreate(nullptr, GFX_FORMAT_RGB888, 8, 8, nullptr, 0, nullptr);
  auto* encoder = RkNxclImageEncoderOf(RkNxclImageEncoderCreate(u"JPEG"));
  ASSERT_TRUE(encodeAndWait(encoder, image, 0, 0, 8, 8));
  ASSERT_EQ(gResult, 0);
  RkNxclImageEncoderGetImage(encoder, nullptr);
  std::filesystem::remove(kNxclEncoderScratchFile);
  // A folder cannot be opened as a file for writing, even by a user whom file permissions would
  // not stop. The old file has to go first, as it holds the name.
  std::filesystem::create_directory(kNxclEncoderScratchFile);
  // The job still starts and reports, so the wait succeeds; the failure shows only in the reported
  // result and in the size being 0.
  ASSERT_TRUE(encodeAndWait(encoder, image, 0, 0, 8, 8));
  EXPECT_EQ(gResult, -1);
  EXPECT_EQ(encoder->encodedSize, 0);
  RkNxclImageEncoderDestroy(encoder);
  GfxSurfaceFree(image);
}

}  // namespace
