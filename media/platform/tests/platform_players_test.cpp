// The camera over a fake screen grab, the preview drawing's geometry, and the still-image
// players' states and snapshots.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "graphics/surface/gfx_surface.h"
#include "media/platform/camera_player.h"
#include "media/platform/platform_family.h"
#include "media/platform/preview_drawing.h"
#include "media/platform/snapshot_encoding.h"
#include "media/platform/still_image_player.h"

namespace quor {
namespace {

// The screen piece: red rises to the right, green downwards.
std::uint32_t FrameRgb(int x, int y) { return std::uint32_t(x * 3) << 16 | std::uint32_t(y * 3) << 8 | 0x40; }

// Fills the camera's frame as packed RGB, three bytes a pixel, from the top row down, so that
// snapshots have known colours whatever the display shows. The largest values are 83 * 3 = 249 and
// 69 * 3 = 207, so no channel spills into the next; pixel (1, 2) becomes 3, 6, 0x40.
bool FakeGrab(std::uint8_t* rgb) {
  for (int y = 0; y < kCameraFrameHeight; ++y)
    for (int x = 0; x < kCameraFrameWidth; ++x) {
      std::uint32_t v = FrameRgb(x, y);
      std::uint8_t* p = rgb + (y * kCameraFrameWidth + x) * 3;
      p[0] = static_cast<std::uint8_t>(v >> 16);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      p[2] = static_cast<std::uint8_t>(v);
    }
  return true;
}

// Installs the fake grab before a player exists and takes it away only after every player made by
// NewPlayer() is destroyed, so no player outlives the grab it was started with.
class Camera : public ::testing::Test {
 protected:
  void SetUp() override { cameraSetScreenGrab(&FakeGrab); }
  void TearDown() override {
    for (std::int32_t p : players_) camera_->destroy(p);
    cameraSetScreenGrab(nullptr);
  }
  std::int32_t NewPlayer() {
    std::int32_t p = camera_->create();
    players_.push_back(p);
    return p;
  }
  const MediaSnapshotFunctions* Snapshots() const {
    return static_cast<const MediaSnapshotFunctions*>(camera_->controllers->snapshot);
  }
  const MediaHandler* camera_ = cameraHandler();
  std::vector<std::int32_t> players_;
};

TEST_F(Camera, OnlyOnePlayerHoldsTheCaptureEngine) {
  std::int32_t first = NewPlayer(), second = NewPlayer();
  EXPECT_EQ(camera_->load(first), 0);
  // The refused load leaves the second player without data. Unloading the first frees the engine,
  // and the same call then succeeds.
  EXPECT_EQ(camera_->load(second), -1);
  EXPECT_EQ(camera_->getState(second), kMediaNoData);
  EXPECT_EQ(camera_->unload(first), 0);
  EXPECT_EQ(camera_->load(second), 0);
  EXPECT_EQ(camera_->getState(second), kMediaPrefetched);
}

TEST_F(Camera, ASnapshotIsThePieceUnderThePointer) {
  std::int32_t p = NewPlayer();
  ASSERT_EQ(camera_->load(p), 0);
  ASSERT_EQ(camera_->start(p, 1), 0);
  const MediaSnapshotFunctions* s = Snapshots();
  std::u16string png = u"png";
  std::u16string key = u"encoding";
  // The lengths count UTF-16 units, 8 for the key and 3 for the value. The pair points into the
  // two strings above, which must stay alive for the call.
  MediaParamPair pair{reinterpret_cast<const std::uint16_t*>(key.data()), 8,
                      reinterpret_cast<const std::uint16_t*>(png.data()), 3};
  const std::uint16_t* text = nullptr;
  ASSERT_EQ(s->setEncodeParams(p, &pair, 1, &text), 9);
  ASSERT_EQ(s->capture(p), 0);
  ASSERT_EQ(s->encode(p), 0);
  std::int32_t size = 0;
  const std::uint8_t* bytes = s->getImage(p, &size);
  ASSERT_NE(bytes, nullptr);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes, static_cast<std::size_t>(size)));
  // The format is set between the two libpng calls: the first fills in the picture's size, and
  // PNG_IMAGE_SIZE and the second go by the layout chosen here.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(image.width, 84u);
  ASSERT_EQ(image.height, 70u);
  // Samples 10 rows of 17 pixels. PNG is lossless, so the colours must match exactly.
  for (int y = 0; y < 70; y += 7)
    for (int x = 0; x < 84; x += 5) {
      const std::uint8_t* at = &rgb[(y * 84 + x) * 3];
      EXPECT_EQ(std::uint32_t(at[0]) << 16 | at[1] << 8 | at[2], FrameRgb(x, y)) << x << "," << y;
    }
  EXPECT_EQ(camera_->getState(p), kMediaStarted) << "the frame timer runs again";
  s->releaseImage(p);
  // After the release there is no image to fetch until another is encoded.
  EXPECT_EQ(s->getImage(p, &size), nullptr);
}

TEST_F(Camera, EncodeBeforeAnyEncodingGivesJpeg) {
  std::int32_t p = NewPlayer();
  ASSERT_EQ(camera_->load(p), 0);
  const MediaSnapshotFunctions* s = Snapshots();
  EXPECT_EQ(s->encode(p), -1) << "nothing captured";
  ASSERT_EQ(s->capture(p), 0);
  ASSERT_EQ(s->encode(p), 0);
  std::int32_t size = 0;
  const std::uint8_t* bytes = s->getImage(p, &size);
  ASSERT_GT(size, 2);
  // FF D8 is the marker that starts a JPEG file; no encode parameters were set on this player.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
}

TEST_F(Camera, PausedAndStoppedPlayersKeepTheirTime) {
  std::int32_t p = NewPlayer();
  ASSERT_EQ(camera_->load(p), 0);
  ASSERT_EQ(camera_->start(p, 1), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  ASSERT_EQ(camera_->pause(p), 0);
  std::int32_t high = 0, paused = 0, later = 0;
  camera_->getTime(p, &high, &paused);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  camera_->getTime(p, &high, &later);
  // The player ran for at least 60 ms, and 50000 microseconds leaves some room for clock
  // differences. Once paused, both readings must be equal and not merely close.
  EXPECT_GE(paused, 50000);
  EXPECT_EQ(later, paused);
  ASSERT_EQ(camera_->restart(p), 0);
  camera_->getTime(p, &high, &later);
  EXPECT_LT(later, paused) << "restart counts from 0";
}

// A surface of 0xAARRGGBB values that the preview draws into.
struct Argb {
  // The surface draws straight into this buffer, so the vector must keep its size once the surface
  // exists.
  std::vector<std::uint32_t> pixels;
  GfxSurface surface;
  Argb(int width, int height) : pixels(static_cast<std::size_t>(width) * height, 0) {
    GfxSurfaceCreate(&surface, GFX_FORMAT_ARGB8888, width, height, pixels.data(), 0, nullptr);
  }
  // Drops the alpha byte so that values compare with FrameRgb; 0 marks a pixel that the preview
  // never touched.
  std::uint32_t At(int x, int y) { return GfxSurfaceGetPixel(&surface, x, y) & 0xFFFFFF; }
};

TEST(PreviewDrawing, ZoomOffsetsAndGreyBorders) {
  std::uint8_t frame[kCameraFrameBytes];
  FakeGrab(frame);
  RgbRows rows{frame, kCameraFrameWidth * 3};
  PreviewSource source{&rows, kCameraFrameWidth, kCameraFrameHeight, rgbRowsPixel, PreviewRounding::kTowardZero};
  Argb lcd(240, 200);
  // The rectangle covers x -4 to 195 and y 10 to 169, partly off the left edge. With offsets 6 and
  // 4 the frame starts at (2, 14), and a zoom of 512 doubles each pixel, so it fills x 2 to 169
  // and y 14 to 153. The rest of the rectangle is grey.
  PreviewGeometry g{-4, 10, 200, 160, 6, 4, previewStep(512), previewStep(512)};
  previewDraw(&lcd.surface, g, source);
  EXPECT_EQ(lcd.At(0, 9), 0u) << "outside the rectangle";
  EXPECT_EQ(lcd.At(0, 10), kPreviewGrey) << "left of the offset";
  EXPECT_EQ(lcd.At(2, 14), FrameRgb(0, 0)) << "offset 6 from x -4";
  EXPECT_EQ(lcd.At(3, 15), FrameRgb(0, 0)) << "2 x 2 display pixels a frame pixel";
  // (4 - 2) / 2 = 1 and (16 - 14) / 2 = 1, the second pixel each way.
  EXPECT_EQ(lcd.At(4, 16), FrameRgb(1, 1));
  EXPECT_EQ(lcd.At(2 + 2 * 83, 14 + 2 * 69), FrameRgb(83, 69));
  EXPECT_EQ(lcd.At(2 + 2 * 84, 14), kPreviewGrey) << "beyond the frame";
  EXPECT_EQ(lcd.At(195, 169), kPreviewGrey);
  EXPECT_EQ(lcd.At(196, 169), 0u) << "right of the rectangle";
}

// Makes a PNG of one colour. The first write has no buffer and only reports the size needed, the
// second fills the buffer, and the resize trims it to what was written. Equal arguments give equal
// bytes, which lets a test rebuild a file for comparison.
std::vector<std::uint8_t> PngOf(int width, int height, std::uint32_t rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < width * height; ++i)
    for (int shift : {16, 8, 0}) pixels.push_back(static_cast<std::uint8_t>(rgb >> shift));
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<std::uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

TEST(StillImages, ThePngPlayerKeepsStateTwoAndItsSnapshotIsTheData) {
  const MediaHandler* h = pngImageHandler();
  std::vector<std::uint8_t> png = PngOf(6, 4, 0x336699);
  std::int32_t check = h->checkOpen(png.data(), static_cast<std::int32_t>(png.size()));
  ASSERT_GT(check, kCheckIdBase);
  ASSERT_EQ(h->check(check, nullptr), 0);
  std::int32_t width = 0, height = 0;
  h->mediaSize(check, &width, &height);
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 4);
  h->checkClose(check);
  std::int32_t p = h->create();
  ASSERT_EQ(h->setData(p, png.data(), static_cast<std::int32_t>(png.size()), 0), 0);
  std::fill(png.begin(), png.end(), 0);  // the player keeps a copy
  ASSERT_EQ(h->load(p), 0);
  ASSERT_EQ(h->start(p, 1), 0);
  // An image ends as soon as it starts, so the started state is not seen after start or restart.
  EXPECT_EQ(h->getState(p), kMediaPrefetched);
  ASSERT_EQ(h->restart(p), 0);
  EXPECT_EQ(h->getState(p), kMediaPrefetched);
  const auto* s = static_cast<const MediaSnapshotFunctions*>(h->controllers->snapshot);
  std::int32_t size = 0;
  // No capture or encode comes first: the snapshot is the PNG that was set, byte for byte. The
  // expected bytes are built anew because png was overwritten above.
  const std::uint8_t* bytes = s->getImage(p, &size);
  std::vector<std::uint8_t> original = PngOf(6, 4, 0x336699);
  ASSERT_EQ(size, static_cast<std::int32_t>(original.size()));
  EXPECT_EQ(std::memcmp(bytes, original.data(), original.size()), 0);
  h->destroy(p);
}

TEST(StillImages, UndecodablePngFailsToStartAndAJpegOfGarbageIsRefusedByItsCheck) {
  const MediaHandler* png = pngImageHandler();
  std::vector<std::uint8_t> broken = PngOf(6, 4, 0x336699);
  broken.resize(broken.size() / 2);
  std::int32_t p = png->create();
  // Setting the data does not decode it, so half a file is accepted here and the failure shows
  // only at start.
  ASSERT_EQ(png->setData(p, broken.data(), static_cast<std::int32_t>(broken.size()), 0), 0);
  EXPECT_EQ(png->start(p, 1), -1);
  png->destroy(p);
  const MediaHandler* jpeg = jpegImageHandler();
  // The first three bytes look like a JPEG, which satisfies the probe, and a check can be opened
  // on them. Only the check itself finds that there is no picture.
  std::uint8_t garbage[] = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3};
  EXPECT_EQ(jpeg->probe(garbage, sizeof garbage), 1);
  std::int32_t check = jpeg->checkOpen(garbage, sizeof garbage);
  ASSERT_GT(check, kCheckIdBase);
  EXPECT_EQ(jpeg->check(check, nullptr), -1);
  jpeg->checkClose(check);
}

}  // namespace
}  // namespace quor
