// The bitmap texture loader of the core, against the recording back end.
#include <gtest/gtest.h>

#include "fixture_writer.h"
#include "lumi3d/lumi3d_api.h"
#include "recording_backend.h"
#include "test_allocator.h"

using namespace l3dtest;

namespace {

// Bitmaps built in memory are loaded into one texture per test, then the result, the texture's
// fields and the palette and rows captured by the recorder are checked. Loads within a test share
// that texture, so each starts from the state the previous one left, and their order matters. The
// recorder outlives a single test, so its switches are reset during set-up. Pixel values here
// start at 1 and vary by position, which exposes swapped or shifted rows.
std::vector<std::vector<uint8_t>> rowsOf(int w, int h) {
  std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>(w));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rows[y][x] = static_cast<uint8_t>(y * 16 + x + 1);
  return rows;
}

struct TextureTest : ::testing::Test {
  TestAllocator alloc;
  Texture texture;
  void SetUp() override {
    recorder().createFails = false;
    recorder().traits.textureOversizeKeepsOld = false;
    Texture_initialize(&texture, &alloc);
  }
  // Runs before the members are destroyed, so the allocator is still there when the texture is
  // finalized.
  void TearDown() override { Texture_finalize(&texture); }
  bool load(const std::vector<uint8_t>& bytes, int kind = 0) {
    MemoryStream s(bytes);
    return Texture_loadBmpData(&texture, &s, kind);
  }
};

TEST_F(TextureTest, RefusedFormatsLeaveAnEmptyTexture) {
  const std::vector<uint32_t> pal(4, 0x112233);
  const auto rows = rowsOf(4, 2);
  // In order: 24 bits per pixel, compression 1, a 108-byte info header, and 257 colours used.
  const std::vector<std::vector<uint8_t>> bad = {
      bmp8(4, 2, pal, rows, false, 0xFFFFFFFF, 24), bmp8(4, 2, pal, rows, false, 0xFFFFFFFF, 8, 40, 1),
      bmp8(4, 2, pal, rows, false, 0xFFFFFFFF, 8, 108), bmp8(4, 2, pal, rows, false, 257)};
  for (const auto& b : bad) {
    // A good load first makes the checks below prove that the refusal cleared the texture, not
    // that it was empty already.
    ASSERT_TRUE(load(bmp8(4, 2, pal, rows)));
    EXPECT_FALSE(load(b));
    EXPECT_EQ(texture.width, 0);
    EXPECT_EQ(texture.backendData, nullptr);
  }
  // The same bytes load with kind 0, so the kind alone causes this refusal.
  EXPECT_FALSE(load(bmp8(4, 2, pal, rows), 2));
}

TEST_F(TextureTest, SizeLimitsByKind) {
  const std::vector<uint32_t> pal(2, 0);
  EXPECT_TRUE(load(bmp8(256, 256, pal, rowsOf(256, 256)), 0));
  EXPECT_FALSE(load(bmp8(256, 256, pal, rowsOf(256, 256)), 1));
  EXPECT_TRUE(load(bmp8(64, 64, pal, rowsOf(64, 64)), 0));
  EXPECT_TRUE(load(bmp8(64, 64, pal, rowsOf(64, 64)), 1));
  EXPECT_TRUE(Texture_isSphereTexture(&texture));
  EXPECT_FALSE(load(bmp8(257, 1, pal, rowsOf(257, 1)), 0));
  // Zero width is accepted and the height is still recorded.
  EXPECT_TRUE(load(bmp8(0, 3, pal, rowsOf(0, 3))));
  EXPECT_EQ(texture.width, 0);
  EXPECT_EQ(texture.height, 3);
}

TEST_F(TextureTest, HeightOfInt32MinIsRefused) {
  Bytes b;
  // Written by hand because bmp8 takes a signed height and would have to negate it; 0x80000000 has
  // no positive 32-bit counterpart.
  b.u16(0x4D42).u32(0).u32(0).u32(54).u32(40).u32(4).u32(0x80000000u).u16(1).u16(8).u32(0).zeros(12).u32(1).u32(0);
  b.zeros(4 + 64);
  EXPECT_FALSE(load(b.b));
}

TEST_F(TextureTest, PaletteEntriesAboveTheUsedCountAreBlack) {
  std::vector<uint32_t> pal(16);
  for (int i = 0; i < 16; ++i) pal[i] = 0x010203u * (i + 1);
  ASSERT_TRUE(load(bmp8(2, 2, pal, rowsOf(2, 2))));
  ASSERT_EQ(recorder().palette.size(), 256u);
  EXPECT_EQ(recorder().palette[15], 0x010203u * 16);
  for (int i = 16; i < 256; ++i) EXPECT_EQ(recorder().palette[i], 0u);
}

TEST_F(TextureTest, TopDownAndBottomUpGiveTheSameRows) {
  const std::vector<uint32_t> pal(8, 0);
  // Width 3 needs a padding byte per row and width 4 needs none, so both row strides are covered.
  for (int width : {3, 4}) {
    const auto rows = rowsOf(width, 3);
    ASSERT_TRUE(load(bmp8(width, 3, pal, rows, false)));
    const auto bottomUp = recorder().rows;
    ASSERT_TRUE(load(bmp8(width, 3, pal, rows, true)));
    EXPECT_EQ(recorder().rows, bottomUp);
    // Comparing with the source too catches both orders being wrong in the same way.
    EXPECT_EQ(recorder().rows, rows);
  }
}

TEST_F(TextureTest, PixelDataOffsetBeyondThePaletteIsSkipped) {
  const std::vector<uint32_t> pal(2, 0);
  auto b = bmp8(4, 1, pal, {{1, 2, 3, 4}});
  // Byte 10 is the low byte of the pixel offset, which goes from 62 to 65 to match the three
  // filler bytes inserted after the 8-byte palette.
  b[10] = static_cast<uint8_t>(b[10] + 3);
  b.insert(b.begin() + 54 + 8, {9, 9, 9});
  ASSERT_TRUE(load(b));
  EXPECT_EQ(recorder().rows[0], (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(TextureTest, LoadingResetsTheShaderButKeepsToonParameters) {
  Texture_setToonShader(&texture, 100, 200, 50);
  EXPECT_EQ(texture.toon, 1);
  ASSERT_TRUE(load(bmp8(1, 1, {0}, {{0}})));
  EXPECT_EQ(texture.toon, 0);
  EXPECT_EQ(texture.toonThreshold, 100);
  Texture_setToonShader(&texture, 1, 2, 3);
  Texture_setNormalShader(&texture);
  EXPECT_EQ(texture.toon, 0);
}

TEST_F(TextureTest, LockedOrUnallocatedTexturesAreNotTouched) {
  ASSERT_TRUE(load(bmp8(2, 1, {0}, {{0, 0}})));
  texture.lockCount = 1;
  EXPECT_TRUE(Texture_isLocked(&texture));
  EXPECT_FALSE(load(bmp8(4, 1, {0}, {{0, 0, 0, 0}})));
  EXPECT_EQ(texture.width, 2);
  // Unlocked first, so that the next refusal comes from the null stream and not from the lock.
  texture.lockCount = 0;
  EXPECT_FALSE(Texture_loadBmpData(&texture, nullptr, 0));
  EXPECT_EQ(texture.width, 2);
  recorder().createFails = true;
  EXPECT_FALSE(load(bmp8(4, 1, {0}, {{0, 0, 0, 0}})));
  // Unlike the two refusals above, a failed creation in the back end loses the old image.
  EXPECT_EQ(texture.width, 0);
}

TEST_F(TextureTest, OversizedBitmapKeepsTheOldImageWhereTheBuildSaysSo) {
  const std::vector<uint32_t> pal(2, 0);
  ASSERT_TRUE(load(bmp8(2, 2, pal, rowsOf(2, 2)), 1));
  EXPECT_FALSE(load(bmp8(128, 128, pal, rowsOf(128, 128)), 1));
  EXPECT_EQ(texture.width, 0);
  recorder().traits.textureOversizeKeepsOld = true;
  // Loaded again because the refusal above emptied the texture.
  ASSERT_TRUE(load(bmp8(2, 2, pal, rowsOf(2, 2)), 1));
  EXPECT_FALSE(load(bmp8(128, 128, pal, rowsOf(128, 128)), 1));
  EXPECT_EQ(texture.width, 2);
}

TEST_F(TextureTest, TruncatedFilesFail) {
  const auto full = bmp8(4, 4, std::vector<uint32_t>(4, 0), rowsOf(4, 4));
  // The full file is 54 + 16 + 16 = 86 bytes, so the cuts run from an empty file to 85 bytes, just
  // one pixel short.
  for (size_t cut = 0; cut < full.size(); cut += 5) {
    EXPECT_FALSE(load(std::vector<uint8_t>(full.begin(), full.begin() + cut))) << cut;
    EXPECT_EQ(texture.width, 0);
  }
}

}  // namespace
