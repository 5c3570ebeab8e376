// The CVCL encoder engine: the attribute table, an encoding of a region into
// ENCODED_FILE.JPG (black outside the surface) read back within its limit, the too-large
// result that lowers the quality by the step until it reaches 10, and a scratch file
// name that is a planted link refused instead of written through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "graphics/image/jpeg_encoder_job.h"
#include "graphics/surface/gfx_pixel_format.h"
#include "graphics/surface/gfx_surface.h"

namespace {

namespace fs = std::filesystem;

// The encoder writes its scratch file under a relative name, so each test runs inside a temporary
// directory named after the process id. Changing the working directory affects the whole process,
// so these tests cannot share it with others running at the same time.
class JpegEncoderJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JpegEncoderJobSetPaceForTests(0);
    dir_ = fs::temp_directory_path() / ("cvcl_encoder_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The old directory is restored first, so that the process is no longer inside the one being
    // removed.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Sets the region, starts the job and yields until it has stopped, so a caller can read
  // encodedCount and quality without racing the job. A failed start ends only this helper, not the
  // test that called it.
  void encode(JpegEncoderJob* e, GfxSurface* s, int x, int y, int w, int h) {
    e->image = s;
    e->x = x;
    e->y = y;
    e->width = w;
    e->height = h;
    ASSERT_EQ(JpegEncoderJobStart(e), 0);
    while (JpegEncoderJobIsRunning(e)) std::this_thread::yield();
  }
  fs::path dir_, old_;
};

struct Decoded {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

// pub comes first because the error handler gets a pointer to it and casts that to the whole
// struct.
struct ErrorJump {
  jpeg_error_mgr pub;
  std::jmp_buf back;
};

// Decodes with the library directly, apart from the encoder under test. A fatal error gives an
// empty result of width 0, which the size assertions in the caller catch.
Decoded decode(const std::vector<std::uint8_t>& bytes) {
  Decoded out;
  jpeg_decompress_struct d{};
  ErrorJump err;
  d.err = jpeg_std_error(&err.pub);
  // The handler may not return to the library, so it jumps to the setjmp below. A lambda without
  // captures converts to the plain function pointer needed here.
  err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorJump*>(c->err)->back, 1); };
  if (setjmp(err.back)) {
    jpeg_destroy_decompress(&d);
    return Decoded{};
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, bytes.data(), bytes.size());
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  out.width = static_cast<int>(d.output_width);
  out.height = static_cast<int>(d.output_height);
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out.rgb.data() + static_cast<std::size_t>(d.output_scanline) * out.width * 3;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

TEST_F(JpegEncoderJobTest, AttributeTable) {
  JpegEncoderJob* e = JpegEncoderJobCreate();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->ownerId, -1);
  EXPECT_EQ(e->quality, 90);
  EXPECT_EQ(e->sizeLimit, 0);
  // The rows run in order on one encoder, so each must fully replace the settings of the one
  // before. An unknown value of attribute 0 or 1 gives -1 and zeroes all three settings; an
  // unknown attribute zeroes them too but returns 0. Limits are whole kilobytes: 6 * 1024 = 6144.
  struct Case {
    std::int32_t attribute, value, result, limit, quality, step;
  } cases[] = {
      {0, 10, 0, 6144, 90, 15},   {0, 11, 0, 12288, 90, 15},  {0, 12, 0, 30720, 90, 15},
      {0, 13, 0, 102400, 90, 15}, {0, 14, 0, 204800, 90, 15}, {0, 15, 0, 307200, 90, 15},
      {1, 20, 0, 1048576, 90, 0}, {0, 16, -1, 0, 0, 0},      {1, 21, -1, 0, 0, 0},
      {2, 10, 0, 0, 0, 0},         {-1, 20, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JpegEncoderJobSetSizeClass(e, c.attribute, c.value), c.result) << c.attribute << "/" << c.value;
    EXPECT_EQ(e->sizeLimit, c.limit) << c.attribute << "/" << c.value;
    EXPECT_EQ(e->quality, c.quality) << c.attribute << "/" << c.value;
    EXPECT_EQ(e->qualityStep, c.step) << c.attribute << "/" << c.value;
  }
  JpegEncoderJobDestroy(e);
}

TEST_F(JpegEncoderJobTest, EncodesTheRegionWithinItsLimit) {
  GfxSurface* s = GfxSurfaceCreate(nullptr, GFX_FORMAT_ARGB8888, 16, 8, nullptr, 0, nullptr);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) GfxSurfaceSetPixel(s, x, y, x < 8 ? 0xFFFF0000 : 0xFF0000FF);
  JpegEncoderJob* e = JpegEncoderJobCreate();
  ASSERT_EQ(JpegEncoderJobSetSizeClass(e, 1, 20), 0);
  EXPECT_EQ(JpegEncoderJobGetData(e, nullptr), -1) << "nothing encoded yet";
  // From (8, 0), 16 wide: blue for 8 columns, then outside the surface (black).
  encode(e, s, 8, 0, 16, 8);
  ASSERT_GT(e->encodedCount, 0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(e->encodedCount));
  ASSERT_EQ(JpegEncoderJobGetData(e, bytes.data()), 0);
  // The job leaves its scratch file behind, so its content can be compared with what
  // JpegEncoderJobGetData returned.
  std::ifstream file(kJpegEncoderJobFile, std::ios::binary);
  std::vector<std::uint8_t> onDisk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(onDisk, bytes) << "read back from the scratch file in the working directory";
  Decoded d = decode(bytes);
  ASSERT_EQ(d.width, 16);
  ASSERT_EQ(d.height, 8);
  // JPEG is lossy, so a channel may differ from the wanted value by up to 24.
  auto near = [](int v, int want) { return std::abs(v - want) <= 24; };
  for (int y = 0; y < 8; ++y) {
    // Output column 2 is surface column 10, which is blue; column 13 would be surface column 21,
    // past the width of 16. Both stay clear of the colour edge at column 8, where compression
    // blurs.
    const std::uint8_t* in = &d.rgb[(y * 16 + 2) * 3];
    const std::uint8_t* out = &d.rgb[(y * 16 + 13) * 3];
    EXPECT_TRUE(near(in[0], 0) && near(in[1], 0) && near(in[2], 255)) << "blue at row " << y;
    EXPECT_TRUE(near(out[0], 0) && near(out[1], 0) && near(out[2], 0)) << "black at row " << y;
  }
  JpegEncoderJobDestroy(e);
  GfxSurfaceFree(s);
}

// Each too-large encoding lowers the quality by the step (the caller encodes again);
// once lowered to 10 or below the encoder stops trying.
TEST_F(JpegEncoderJobTest, TooLargeLowersTheQualityByTheStep) {
  // Starting at 90 with step 15, the qualities after each failure are 75, 60, 45, 30, 15. The
  // smaller image fits when encoded at 15, so the list ends there; the larger one fails again and
  // drops to 0.
  struct Case {
    int side;
    std::vector<std::int32_t> qualities;  // after each encoding that did not fit
    bool fits;
  } cases[] = {{160, {75, 60, 45, 30, 15}, true}, {320, {75, 60, 45, 30, 15, 0}, false}};
  for (const Case& c : cases) {
    GfxSurface* s = GfxSurfaceCreate(nullptr, GFX_FORMAT_ARGB8888, c.side, c.side, nullptr, 0, nullptr);
    std::uint32_t seed = 12345;
    for (int y = 0; y < c.side; ++y)
      for (int x = 0; x < c.side; ++x) {
        // A fixed seed and wrapping unsigned arithmetic give the same noise on every run, so the
        // compressed sizes repeat. Noise compresses badly, which is what pushes the image over the
        // limit.
        seed = seed * 1103515245 + 12345;
        GfxSurfaceSetPixel(s, x, y, 0xFF000000 | (seed >> 8));
      }
    JpegEncoderJob* e = JpegEncoderJobCreate();
    ASSERT_EQ(JpegEncoderJobSetSizeClass(e, 0, 10), 0);  // 6 KB, step 15
    std::vector<std::int32_t> qualities;
    // The encoder only lowers its quality; encoding again is left to this loop. It ends when data
    // fits or the quality is 10 or less, and the bound of 8 stops it if neither happens.
    for (int i = 0; i < 8 && e->quality > 10 && e->encodedCount == 0; ++i) {
      encode(e, s, 0, 0, c.side, c.side);
      if (e->encodedCount == 0) qualities.push_back(e->quality);
    }
    EXPECT_EQ(qualities, c.qualities) << c.side;
    EXPECT_EQ(e->encodedCount > 0, c.fits) << c.side;
    EXPECT_LE(e->encodedCount, 6144) << c.side;
    // With a null buffer the call only tells whether encoded data is there: 0 if so, -1 if not.
    EXPECT_EQ(JpegEncoderJobGetData(e, nullptr), c.fits ? 0 : -1) << c.side;
    JpegEncoderJobDestroy(e);
    GfxSurfaceFree(s);
  }
}

// The size class of attribute 1 has no step: an image over its 1 MB is refused at once.
TEST_F(JpegEncoderJobTest, WithoutAStepATooLargeImageIsNeverRetried) {
  GfxSurface* s = GfxSurfaceCreate(nullptr, GFX_FORMAT_ARGB8888, 1200, 1200, nullptr, 0, nullptr);
  std::uint32_t seed = 777;
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1200; ++x) {
      seed = seed * 1103515245 + 12345;
      GfxSurfaceSetPixel(s, x, y, 0xFF000000 | (seed >> 8));
    }
  JpegEncoderJob* e = JpegEncoderJobCreate();
  ASSERT_EQ(JpegEncoderJobSetSizeClass(e, 1, 20), 0);
  encode(e, s, 0, 0, 1200, 1200);
  // The oversized file stays on disk although its data is refused, so its size shows that the
  // limit was the reason for the empty result.
  EXPECT_GT(fs::file_size(kJpegEncoderJobFile), 1048576u) << "the noise does not fit 1 MB at quality 90";
  EXPECT_EQ(e->encodedCount, 0);
  EXPECT_EQ(e->quality, 90) << "no step: the quality stays";
  EXPECT_EQ(JpegEncoderJobGetData(e, nullptr), -1);
  JpegEncoderJobDestroy(e);
  GfxSurfaceFree(s);
}

TEST_F(JpegEncoderJobTest, APlantedLinkIsNotWrittenThrough) {
  { std::ofstream("target") << "keep"; }
  // The scratch name now leads to target, so a job that simply opened it for writing would replace
  // the text keep.
  fs::create_symlink("target", kJpegEncoderJobFile);
  GfxSurface* s = GfxSurfaceCreate(nullptr, GFX_FORMAT_ARGB8888, 4, 4, nullptr, 0, nullptr);
  JpegEncoderJob* e = JpegEncoderJobCreate();
  ASSERT_EQ(JpegEncoderJobSetSizeClass(e, 1, 20), 0);
  encode(e, s, 0, 0, 4, 4);
  // The start itself succeeded inside encode; the refusal shows only as a count of 0 once the job
  // has stopped.
  EXPECT_EQ(e->encodedCount, 0);
  EXPECT_EQ(JpegEncoderJobGetData(e, nullptr), -1);
  std::ifstream target("target");
  std::string kept;
  target >> kept;
  EXPECT_EQ(kept, "keep");
  JpegEncoderJobDestroy(e);
  GfxSurfaceFree(s);
}

}  // namespace
