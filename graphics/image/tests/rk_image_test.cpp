// The image porting functions: images from PNG and JPEG bytes through the decoder table
// with the codes the natives turn into exceptions, handle tokens taken once, ARGB
// arrays, the eight transforms against the Sprite placement rule, and reading pixels
// back with positive, wide and negative scan lengths.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "graphics/image/img_jpeg.h"
#include "graphics/image/img_png.h"
#include "graphics/image/rk_image.h"
#include "graphics/image/tests/png_fixture.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "vm/platform/Psai.h"

namespace {

using png_fixture::Bytes;
using png_fixture::pattern;
using png_fixture::rgbaPng;

// Checks the image porting functions by building pixels, turning them into an image handle, and
// reading them back to compare. Input goes in as PNG, JPEG or token bytes through
// RkImageCreateFromData, or as an ARGB array through RkImageCreateFromArgb. Results come back
// through RkImageGetRgb or straight from the surface behind the handle. The decoder table and the
// issued tokens are shared state, so SetUp resets both and registers the PNG and JPEG decoders
// before a test body runs. The suite brackets its tests with GfxInitialize and GfxTerminate, and a
// test destroys the images it creates.
class RkImage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GfxInitialize(); }
  static void TearDownTestSuite() { GfxTerminate(); }
  void SetUp() override {
    GfxDecoderClear();
    GfxDecoderRegister(ImgPngDecoderEntry());
    GfxDecoderRegister(ImgJpegDecoderEntry());
    ImageHandleTokenClearAll();
  }
  void TearDown() override { GfxDecoderClear(); }
};

TEST_F(RkImage, PngBytesBecomeAnArgb8888Image) {
  std::vector<std::uint32_t> pixels;
  // Rows on the outside, because rgbaPng reads its pixels as argb[y * w + x]. The alphas are 0x40
  // in row 0 and 0x70 in row 1; pattern(2, 1), for example, is 0x7000620F, so a lost or
  // multiplied-in alpha shows up in the comparison.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pixels.push_back(pattern(x, y));
  Bytes png = rgbaPng(3, 2, pixels);
  std::int32_t code = 99;
  RkImageHandle image = RkImageCreateFromData(png.data(), std::int32_t(png.size()), &code);
  ASSERT_NE(image, kRkInvalidHandle);
  EXPECT_EQ(code, kRkImageOk);
  GfxSurface* surface = RkImageFromHandle(image);
  EXPECT_EQ(GfxSurfaceGetFormat(surface), GFX_FORMAT_ARGB8888);
  std::vector<std::uint32_t> back(6);
  RkRect all{0, 0, 3, 2};
  // Offset 0 and a scan length equal to the width pack the rows without gaps, which is what lets
  // the whole vector be compared at once.
  RkImageGetRgb(image, back.data(), 0, 3, &all);
  EXPECT_EQ(back, pixels);
  RkImageDestroy(image);
}

TEST_F(RkImage, CodesTellUndecodableDataFromMissingMemory) {
  // Taken before the first attempt: every creation in this test fails, so the count must be back
  // at this value at the end, or a failure path has kept memory.
  const std::size_t memoryBefore = PsaiMemoryOutstanding();
  std::int32_t code = 0;
  Bytes garbage(40, 0x55);
  EXPECT_EQ(RkImageCreateFromData(garbage.data(), std::int32_t(garbage.size()), &code), kRkInvalidHandle);
  EXPECT_EQ(code, kRkImageUndecodable);
  Bytes brokenPng = rgbaPng(2, 2, std::vector<std::uint32_t>(4, 0));
  // The 20 bytes are the 12 of the empty IEND chunk (length, type, CRC), the 4 of the IDAT CRC and
  // the last 4 of the zlib stream, so the pixel data is cut as well.
  brokenPng.resize(brokenPng.size() - 20);  // no IEND: the decoder finds it undecodable
  EXPECT_EQ(RkImageCreateFromData(brokenPng.data(), std::int32_t(brokenPng.size()), &code), kRkInvalidHandle);
  EXPECT_EQ(code, kRkImageUndecodable);
  // Start-of-image and end-of-image markers with no frame or scan between them: it opens like a
  // JPEG but holds no picture.
  Bytes brokenJpeg = {0xFF, 0xD8, 0xFF, 0xD9};
  EXPECT_EQ(RkImageCreateFromData(brokenJpeg.data(), 4, &code), kRkInvalidHandle);
  EXPECT_EQ(code, kRkImageUndecodable);
  // A header of 4,100 × 4,100 needs a pixel buffer beyond the 64 MB platform pool.
  Bytes huge = rgbaPng(1, 1, {0});
  // The 8-byte signature, the chunk length and the type put the width at byte 16 and the height at
  // byte 20, both big-endian. Setting their low two bytes to 0x10 0x04 gives 0x1004 = 4,100. At 4
  // bytes a pixel that is 67,240,000 bytes, just over the 67,108,864 of 64 MB.
  huge[16 + 2] = 0x10, huge[16 + 3] = 0x04, huge[20 + 2] = 0x10, huge[20 + 3] = 0x04;
  // The CRC covers the type and the 13 header bytes, 17 from byte 12, and is stored right after
  // them at 12 + 17 = 29. With the old CRC the decoder could reject the header as damaged before
  // it ever asked for memory.
  std::uint32_t crc = std::uint32_t(crc32(0, &huge[12], 17));
  for (int i = 0; i < 4; ++i) huge[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
  EXPECT_EQ(RkImageCreateFromData(huge.data(), std::int32_t(huge.size()), &code), kRkInvalidHandle);
  EXPECT_EQ(code, kRkImageNoMemory);
  // The pointer is valid but the size is 0, which has its own code, apart from undecodable data.
  EXPECT_EQ(RkImageCreateFromData(garbage.data(), 0, &code), kRkInvalidHandle);
  EXPECT_EQ(code, kRkImageFailed);
  EXPECT_EQ(PsaiMemoryOutstanding(), memoryBefore);
}

TEST_F(RkImage, AHandleTokenGivesItsImageOnlyWhenIssuedAndOnlyOnce) {
  std::int32_t code = 0;
  std::uint32_t one = 0xFF123456;
  RkImageHandle image = RkImageCreateFromArgb(&one, 1, 1, 1, &code);
  ASSERT_NE(image, kRkInvalidHandle);
  std::uint8_t token[kImageHandleTokenBytes];
  // Building writes the token bytes for a handle but does not issue them, so the creation below
  // must fail even though the image exists.
  ImageHandleTokenBuild(image, token);
  EXPECT_EQ(RkImageCreateFromData(token, kImageHandleTokenBytes, &code), kRkInvalidHandle);
  EXPECT_EQ(code, kRkImageUndecodable);  // never issued: just bytes no decoder takes

  ASSERT_TRUE(ImageHandleTokenIssue(image));
  // The same bytes now yield the existing handle, not a copy. Taking it uses up the issue, so the
  // next attempt fails, and the single destroy at the end is enough.
  EXPECT_EQ(RkImageCreateFromData(token, kImageHandleTokenBytes, &code), image);
  EXPECT_EQ(code, kRkImageOk);
  EXPECT_EQ(RkImageCreateFromData(token, kImageHandleTokenBytes, &code), kRkInvalidHandle);

  // A handle can be issued again after its token was taken. Revoking withdraws that issue before
  // anyone takes it and leaves the image itself alive.
  ASSERT_TRUE(ImageHandleTokenIssue(image));
  EXPECT_TRUE(ImageHandleTokenRevoke(image));
  EXPECT_EQ(RkImageCreateFromData(token, kImageHandleTokenBytes, &code), kRkInvalidHandle);
  RkImageDestroy(image);
}

TEST_F(RkImage, ArgbArraysMakeArgbOrOpaqueRgbImages) {
  std::vector<std::uint32_t> argb = {0x00112233, 0x80445566, 0xFF778899, 0x12ABCDEF};
  std::int32_t code = 0;
  for (std::int32_t processAlpha : {1, 0}) {
    RkImageHandle image = RkImageCreateFromArgb(argb.data(), 2, 2, processAlpha, &code);
    ASSERT_NE(image, kRkInvalidHandle);
    EXPECT_EQ(GfxSurfaceGetFormat(RkImageFromHandle(image)), processAlpha ? GFX_FORMAT_ARGB8888 : GFX_FORMAT_RGB888);
    std::vector<std::uint32_t> back(4);
    RkRect all{0, 0, 2, 2};
    RkImageGetRgb(image, back.data(), 0, 2, &all);
    // Without alpha processing the stored alpha is dropped and reads back as opaque: 0x00112233
    // returns as 0xFF112233. With it, even alpha 0 keeps its colour bits.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i], processAlpha ? argb[i] : argb[i] | 0xFF000000u);
    RkImageDestroy(image);
  }
  // An empty width is reported with the no-memory code, not with kRkImageFailed.
  EXPECT_EQ(RkImageCreateFromArgb(argb.data(), 0, 2, 1, &code), kRkInvalidHandle);
  EXPECT_EQ(code, kRkImageNoMemory);
}

// Where the Sprite transforms put source pixel (x, y) of a W × H region.
std::pair<int, int> placed(int t, int x, int y, int w, int h) {
  // Transforms 4 to 7 swap the axes, so the result is h wide and w high. For t = 5, a clockwise
  // quarter turn, pixel (2, 1) of a 3 × 2 region goes to (2 - 1 - 1, 2) = (0, 2) of a 2 × 3 image.
  switch (t) {
    case 0: return {x, y};
    case 1: return {x, h - 1 - y};
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {y, x};
    case 5: return {h - 1 - y, x};
    case 6: return {y, w - 1 - x};
    default: return {h - 1 - y, w - 1 - x};
  }
}

TEST_F(RkImage, TransformedRegionsFollowTheSpritePlacementRule) {
  const int W = 5, H = 4;
  std::vector<std::uint32_t> source;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) source.push_back(pattern(x, y));
  std::int32_t code = 0;
  RkImageHandle image = RkImageCreateFromArgb(source.data(), W, H, 1, &code);
  const RkRect region{1, 1, 3, 2};  // a region off the corner
  for (int t = 0; t < 8; ++t) {
    SCOPED_TRACE(t);
    RkImageHandle turned = RkImageCreateTransformed(image, 0, &region, t, &code);
    ASSERT_NE(turned, kRkInvalidHandle);
    GfxSurface* s = RkImageFromHandle(turned);
    bool swaps = t >= 4;
    ASSERT_EQ(s->width, swaps ? 2 : 3);
    ASSERT_EQ(s->height, swaps ? 3 : 2);
    for (int y = 0; y < region.height; ++y)
      for (int x = 0; x < region.width; ++x) {
        auto [px, py] = placed(t, x, y, region.width, region.height);
        // The result is indexed from its own corner, the source from the region's, hence region.x
        // + x and region.y + y on the expected side.
        EXPECT_EQ(GfxSurfaceGetPixel(s, px, py), pattern(region.x + x, region.y + y)) << x << "," << y;
      }
    RkImageDestroy(turned);
  }
  // The second argument, 1 here, asks for an opaque result: pattern(1, 1) is 0x70005108 and comes
  // back as 0xFF005108.
  RkImageHandle opaque = RkImageCreateTransformed(image, 1, &region, 0, &code);
  EXPECT_EQ(GfxSurfaceGetFormat(RkImageFromHandle(opaque)), GFX_FORMAT_RGB888);
  EXPECT_EQ(GfxSurfaceGetPixel(RkImageFromHandle(opaque), 0, 0), pattern(1, 1) | 0xFF000000u);
  RkImageDestroy(opaque);
  // Taller than wide, the reverse of the loop's region, so the size swap is checked in the other
  // direction too.
  RkRect tall{0, 0, 2, 3};
  RkImageHandle quarter = RkImageCreateTransformed(image, 0, &tall, 5, &code);
  EXPECT_EQ(RkImageFromHandle(quarter)->width, 3);
  EXPECT_EQ(RkImageFromHandle(quarter)->height, 2);
  RkImageDestroy(quarter);
  RkImageDestroy(image);
}

TEST_F(RkImage, ScanLengthsPlaceRowsAndLeaveTheGapsAlone) {
  const int W = 3, H = 3;
  std::vector<std::uint32_t> source;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) source.push_back(pattern(x, y) & 0x00FFFFFF);  // alpha 0
  std::int32_t code = 0;
  RkImageHandle image = RkImageCreateFromArgb(source.data(), W, H, 1, &code);
  RkRect region{1, 0, 2, 3};

  // Three rows of four entries for a region two wide: entries 2 and 3 of a row lie in the gap and
  // must keep the filler. The region starts at x = 1, so row r begins at source[r * W + 1].
  std::vector<std::uint32_t> wide(2 * 2 * 3, 0xDEADBEEF);
  RkImageGetRgb(image, wide.data(), 0, 4, &region);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(wide[r * 4], source[r * W + 1]);
    EXPECT_EQ(wide[r * 4 + 1], source[r * W + 2]);
    EXPECT_EQ(wide[r * 4 + 2], 0xDEADBEEFu);
    EXPECT_EQ(wide[r * 4 + 3], 0xDEADBEEFu);
  }
  // Negative: the region's top row at the offset, each next row one scan length back.
  std::vector<std::uint32_t> backwards(6, 0);
  // Row 0 goes to entries 4 and 5, row 1 to 2 and 3, row 2 to 0 and 1. The pointer has to start
  // two scan lengths in, or the later rows would land before the buffer.
  RkImageGetRgb(image, backwards.data() + 4, 0, -2, &region);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(backwards[4 - 2 * r], source[r * W + 1]);
    EXPECT_EQ(backwards[5 - 2 * r], source[r * W + 2]);
  }
  std::vector<std::uint32_t> opaque(2 * 2 * 3, 0x00000001);
  // The source alpha is 0, so 0xFF here can come only from the opaque read: 0x00001107 becomes
  // 0xFF001107. The gaps stay untouched as before.
  RkImageGetRgbOpaque(image, opaque.data(), 0, 4, &region);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(opaque[r * 4], source[r * W + 1] | 0xFF000000u);
    EXPECT_EQ(opaque[r * 4 + 2], 0x00000001u);
  }
  RkImageDestroy(image);
}

}  // namespace
