// The image utility porting functions: pixels as an RGB555 screen shows them, unclipped
// pixel writes, scaled drawing in the Sprite orientations, effect jobs that copy their
// source, and masked-image jobs whose token is taken once through RkImageCreateFromData.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "graphics/image/image_util_jobs.h"
#include "graphics/image/rk_image.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "graphics/screen/napp_display.h"
#include "graphics/surface/gfx_surface.h"
#include "graphics/tests/gfx_fake_lcd.h"
#include "vm/platform/host_handles.h"

namespace {

// Guards gReports, which a job's completion callback fills while the test thread waits on
// gChanged. The list is never emptied between tests, so a test reads the count before it starts a
// job and then waits for that count plus one.
std::mutex gMutex;
std::condition_variable gChanged;
struct Report {
  std::int32_t job, result, size;
};
std::vector<Report> gReports;

// Runs on the thread that reports the job. The push happens under the lock, so a waiter that
// checks the size sees a complete entry.
std::int32_t record(std::int32_t job, std::int32_t result, std::int32_t size) {
  std::lock_guard<std::mutex> lock(gMutex);
  gReports.push_back({job, result, size});
  gChanged.notify_all();
  return 0;
}

// n is a running total counted from 1, so the n-th report is at index n - 1. The predicate is
// checked before sleeping, so a job that reports before this call is still found. The wait has no
// time limit. The report is returned as a copy made while the lock is held.
Report waitForReport(std::size_t n) {
  std::unique_lock<std::mutex> lock(gMutex);
  gChanged.wait(lock, [&] { return gReports.size() >= n; });
  return gReports[n - 1];
}

class ImageUtil : public ::testing::Test {
 protected:
  void SetUp() override {
    NAppDisplayStart();
    RkImageUtilSetNotify(record);
    // Tokens outlive a single test, so the table is emptied here; otherwise tokens left by one
    // test would take room from the next.
    ImageHandleTokenClearAll();
  }
  void TearDown() override {
    // The callback is withdrawn before the display stops, the reverse of the order in SetUp.
    RkImageUtilSetNotify(nullptr);
    NAppDisplayStop();
  }
  std::size_t reported() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gReports.size();
  }
  gfxtest::FakeLcd lcd;
};

RkImageHandle argbImage(int w, int h, const std::vector<std::uint32_t>& argb) {
  std::int32_t code = 0;
  return RkImageCreateFromArgb(argb.data(), w, h, 1, &code);
}

TEST_F(ImageUtil, PixelsComeBackAsTheRgb555ScreenShowsThem) {
  RkImageHandle image = argbImage(2, 1, {0xFF123456, 0x80FFFFFF});
  std::uint32_t colour = 1;
  // Each channel keeps its top five bits, and its own top bits then fill the low three. 0x12 gives
  // 2, shown as 0x10; 0x34 gives 6, shown as 0x31; 0x56 gives 10, shown as 0x52. The alpha byte
  // does not appear in the result.
  RkGraphicsUtilGetPixel(image, 0, 0, &colour);
  EXPECT_EQ(colour, 0x103152u);
  // Column 5 lies outside the image, which is two pixels wide. colour still holds the value from
  // the first read, so the 0 expected next proves that the call writes its output for outside
  // points too.
  RkGraphicsUtilGetPixel(image, 5, 0, &colour);
  EXPECT_EQ(colour, 0u);
  RkImageDestroy(image);
}

TEST_F(ImageUtil, SetPixelWritesTheColourWithoutClipAndIgnoresOutsidePoints) {
  RkImageHandle image = argbImage(3, 3, std::vector<std::uint32_t>(9, 0xFF000000));
  RkGraphicsHandle g = RkGraphicsCreate(image);
  // The clip admits only pixel (0, 0), so a write that respected it would leave (2, 2) black. The
  // second write, at (3, 0), is one column past the image. The colour is given without alpha and
  // is stored opaque.
  RkRect clip{0, 0, 1, 1};
  RkGraphicsSetClip(g, &clip);
  RkGraphicsSetColor(g, 0x00FF00);
  RkGraphicsUtilSetPixel(g, 2, 2);
  RkGraphicsUtilSetPixel(g, 3, 0);
  EXPECT_EQ(GfxSurfaceGetPixel(RkImageFromHandle(image), 2, 2), 0xFF00FF00u);
  RkGraphicsDestroy(g);
  RkImageDestroy(image);
}

TEST_F(ImageUtil, ScaledDrawingTurnsThenStretchesToTheNearestPixel) {
  RkImageHandle image = argbImage(2, 1, {0xFFFF0000, 0xFF0000FF});
  RkImageHandle target = argbImage(4, 4, std::vector<std::uint32_t>(16, 0xFF000000));
  RkGraphicsHandle g = RkGraphicsCreate(target);
  // Borrowed from the target handle, so it is valid only until that handle is destroyed and is not
  // freed here.
  const GfxSurface* t = RkImageFromHandle(target);
  // Transform 5 (a quarter turn) of 2 × 1 into 1 × 2: the left pixel lands at the top.
  RkGraphicsUtilDrawScaled(g, image, 1, 1, 5, 1, 2, 0);
  EXPECT_EQ(GfxSurfaceGetPixel(t, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(GfxSurfaceGetPixel(t, 1, 2), 0xFF0000FFu);
  // The turned image is one column wide at x = 1, so its left neighbour must keep the background.
  EXPECT_EQ(GfxSurfaceGetPixel(t, 0, 1), 0xFF000000u);
  // Mirrored (2) and doubled: 4 × 1 of blue, blue, red, red.
  RkGraphicsUtilDrawScaled(g, image, 0, 3, 2, 4, 1, 0);
  // The mirrored source row is blue, red. Stretched from 2 to 4 columns, target column x takes
  // source column x / 2, that is 0, 0, 1, 1.
  const std::uint32_t expected[4] = {0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GfxSurfaceGetPixel(t, x, 3), expected[x]) << x;
  RkGraphicsDestroy(g);
  RkImageDestroy(target);
  RkImageDestroy(image);
}

TEST_F(ImageUtil, EveryEffectDeliversAnUnchangedCopy) {
  std::vector<std::uint32_t> pixels = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  RkImageHandle source = argbImage(2, 2, pixels);
  for (int kind = 1; kind <= 5; ++kind) {
    SCOPED_TRACE(kind);
    RkImageHandle destination = argbImage(2, 2, std::vector<std::uint32_t>(4, 0));
    // The count is taken before the job starts, because the report may arrive before the start
    // call returns.
    std::size_t before = reported();
    std::int32_t started = kind == 1   ? RkImageUtilAdjustBrightness(source, 50, destination, 40 + kind)
                           : kind == 2 ? RkImageUtilReverseColor(source, destination, 40 + kind)
                           : kind == 3 ? RkImageUtilCreateMonotone(source, 3, destination, 40 + kind)
                           : kind == 4 ? RkImageUtilCreateGrayScale(source, destination, 40 + kind)
                                       : RkImageUtilOverwrapColor(source, destination, 0xFF0000, 40 + kind);
    ASSERT_EQ(started, 0);
    // The destination is read only after this wait, as the job fills it after the start call has
    // returned. Job numbers 41 to 45 differ per kind, so a report left over from another kind
    // would be noticed.
    Report r = waitForReport(before + 1);
    EXPECT_EQ(r.job, 40 + kind);
    EXPECT_EQ(r.result, 0);
    std::vector<std::uint32_t> back(4);
    RkRect all{0, 0, 2, 2};
    // Offset 0 and a row length of 2 pack the 2 by 2 area into exactly the four entries of back.
    RkImageGetRgb(destination, back.data(), 0, 2, &all);
    EXPECT_EQ(back, pixels);
    RkImageDestroy(destination);
  }
  // A smaller destination receives no more than its own pixel memory.
  RkImageHandle small = argbImage(1, 1, {0});
  // The source has four pixels and the destination room for one, so only the first source pixel
  // may be copied.
  std::size_t before = reported();
  ASSERT_EQ(RkImageUtilReverseColor(source, small, 50), 0);
  waitForReport(before + 1);
  EXPECT_EQ(GfxSurfaceGetPixel(RkImageFromHandle(small), 0, 0), pixels[0]);
  RkImageDestroy(small);
  RkImageDestroy(source);
}

TEST_F(ImageUtil, AMaskedImageComesBackOnceThroughItsToken) {
  RkImageHandle source = argbImage(2, 1, {0xFF112233, 0x80445566});
  const std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  std::size_t before = reported();
  // A mask that is too short is still accepted at the start. The refusal arrives later as the
  // job's result, so both values have to be checked.
  ASSERT_EQ(RkImageUtilCreateMaskedImageByBytes(source, kSignature, 7, 1), 0);
  EXPECT_EQ(waitForReport(before + 1).result, kMaskNotPng);  // seven bytes
  std::uint8_t token[kImageHandleTokenBytes];
  EXPECT_EQ(RkImageUtilGetMaskedImage(1, token, sizeof token), -1);  // after a failed job

  ASSERT_EQ(RkImageUtilCreateMaskedImageByBytes(source, kSignature, 8, 2), 0);
  Report r = waitForReport(before + 2);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.size, kImageHandleTokenBytes);
  // One masked job is held at a time: job 3 is turned away while job 2's token waits. A refused
  // start sends no report, which is why job 4 below is report before + 3.
  EXPECT_EQ(RkImageUtilCreateMaskedImageByBytes(source, kSignature, 8, 3), -1);  // token not fetched yet
  EXPECT_EQ(RkImageUtilGetMaskedImage(2, token, 25), -1);                       // would not fit
  // The failed call with the short buffer did not use up the token, so the same job can still be
  // fetched with a buffer of full size.
  ASSERT_EQ(RkImageUtilGetMaskedImage(2, token, sizeof token), 0);
  std::int32_t code = 0;
  RkImageHandle masked = RkImageCreateFromData(token, sizeof token, &code);
  ASSERT_NE(masked, kRkInvalidHandle);
  EXPECT_EQ(GfxSurfaceGetFormat(RkImageFromHandle(masked)), GFX_FORMAT_ARGB8888);
  // The alpha 0x80 survives, which shows that the pixel took the ARGB8888 path rather than an
  // opaque format.
  EXPECT_EQ(GfxSurfaceGetPixel(RkImageFromHandle(masked), 1, 0), 0x80445566u);
  // The first creation took the token out of the table, so the same bytes no longer name an image.
  EXPECT_EQ(RkImageCreateFromData(token, sizeof token, &code), kRkInvalidHandle);  // taken
  RkImageDestroy(masked);

  // Disposed instead of fetched: the token's handle is withdrawn.
  ASSERT_EQ(RkImageUtilCreateMaskedImageByBytes(source, kSignature, 8, 4), 0);
  waitForReport(before + 3);
  RkImageUtilDisposeMaskedImage(4);
  EXPECT_EQ(RkImageUtilGetMaskedImage(4, token, sizeof token), -1);
  EXPECT_EQ(RkImageUtilCreateMaskedImageByBytes(source, kSignature, 8, 5), 0);  // idle again
  waitForReport(before + 4);
  RkImageUtilDisposeMaskedImage(5);
  RkImageDestroy(source);
}

// Issued tokens that nobody took (a MIDlet ended between the job and the fetch) fill the
// table: the next job fails and frees its surface on its own thread, during a VM run,
// without ending the process.
TEST_F(ImageUtil, AMaskedImageJobWithNoRoomForItsTokenFailsDuringARun) {
  RkImageHandle source = argbImage(2, 1, {0xFF112233, 0x80445566});
  const std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<RkImageHandle> untaken;
  // Fills the table by asking it for room instead of assuming its capacity. The bound of 64 ends
  // the loop if room never runs out, and the assertion after it then fails.
  for (int i = 0; i < 64 && ImageHandleTokenHasRoom(); ++i) {
    untaken.push_back(argbImage(1, 1, {0xFF000000}));
    ASSERT_TRUE(ImageHandleTokenIssue(untaken.back()));
  }
  ASSERT_FALSE(ImageHandleTokenHasRoom());
  quor::hostHandleStartVmRun();  // this thread is the run's; the job's thread is not
  std::size_t before = reported();
  // The start succeeds even with a full table; the lack of room shows only in the job's result of
  // -1.
  ASSERT_EQ(RkImageUtilCreateMaskedImageByBytes(source, kSignature, 8, 6), 0);
  EXPECT_EQ(waitForReport(before + 1).result, -1);
  std::uint8_t token[kImageHandleTokenBytes];
  EXPECT_EQ(RkImageUtilGetMaskedImage(6, token, sizeof token), -1);
  quor::hostHandleEndVmRun();
  // Emptying the table makes room for job 7. The images themselves are still held in untaken and
  // are destroyed one by one at the end.
  ImageHandleTokenClearAll();
  EXPECT_EQ(RkImageUtilCreateMaskedImageByBytes(source, kSignature, 8, 7), 0);  // the job is idle again
  EXPECT_EQ(waitForReport(before + 2).result, 0);
  RkImageUtilDisposeMaskedImage(7);
  for (RkImageHandle image : untaken) RkImageDestroy(image);
  RkImageDestroy(source);
}

}  // namespace
