// Screen graphics over a fake LCD frame: module start and stop, the decoder table, the
// virtual screen flush, display information and colours, layouts.
#include "graphics/screen/gfx_screen_graphics.h"

#include <gtest/gtest.h>

#include "graphics/context/gfx_primitives.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/napp_display.h"
#include "graphics/tests/gfx_fake_lcd.h"
#include "graphics/tests/gfx_test_support.h"
#include "vm/platform/Psai.h"

namespace {

using gfxtest::FakeLcd;

// Tests that need the display module call start(); the others drive the lower layer directly.
// started_ makes TearDown stop the module only where it was started, while RkDisplayInit runs
// after every test.
class Screen : public ::testing::Test {
 protected:
  void TearDown() override {
    if (started_) NAppDisplayStop();
    RkDisplayInit();
  }
  void start() {
    NAppDisplayStart();
    started_ = true;
  }
  bool started_ = false;
};

TEST_F(Screen, TheModuleStartsOnceAndTracesThePixelFormatEveryTime) {
  FakeLcd lcd;
  EXPECT_EQ(GfxInitialize(), 1);
  // A repeated start returns 0 but still writes the trace line. The starts are not counted: one
  // GfxTerminate undoes both.
  EXPECT_EQ(GfxInitialize(), 0);
  EXPECT_EQ(lcd.traces, (std::vector<std::string>{"Pixel format is 16-bit RGB=555\n", "Pixel format is 16-bit RGB=555\n"}));
  GfxTerminate();
  EXPECT_FALSE(GfxIsInitialized());
  EXPECT_EQ(GfxInitialize(), 1);
  GfxTerminate();
}

// Decoders that accept data starting with their letter and count their calls.
int gDecodes[4];
// Accepts data by its first byte: kIndex 1 accepts 'B'. Empty data is refused before that byte is
// read.
template <int kIndex>
std::int32_t probeLetter(GfxImageProbeInfo* info, const std::uint8_t* data, std::int32_t length) {
  EXPECT_EQ(info->kind, 0u);  // a zero-filled scratch record for every probe
  // Dirties the record on purpose, so a table that passed it on uncleared would fail the check
  // above at its next probe.
  info->kind = 1;
  return length > 0 && data[0] == 'A' + kIndex ? 1 : 0;
}
template <int kIndex>
std::int32_t decodeLetter(GfxSurface**, const std::uint8_t*, std::int32_t) {
  ++gDecodes[kIndex];
  // Returning the index lets the result of GfxImageDecode show which decoder ran.
  return kIndex;
}
// Five records for a table of four. The last one shares its functions with the fourth but has its
// own address, so it counts as a different record.
const GfxImageDecoder kDecoders[5] = {{probeLetter<0>, decodeLetter<0>}, {probeLetter<1>, decodeLetter<1>},
                                      {probeLetter<2>, decodeLetter<2>}, {probeLetter<3>, decodeLetter<3>},
                                      {probeLetter<3>, decodeLetter<3>}};

TEST_F(Screen, TheDecoderTableKeepsFourRecordsInOrder) {
  GfxDecoderClear();
  EXPECT_EQ(GfxDecoderRegister(&kDecoders[0]), 1);
  // Registering the same record again succeeds without taking a second slot, which is why slot 1
  // is still empty.
  EXPECT_EQ(GfxDecoderRegister(&kDecoders[0]), 1);
  EXPECT_EQ(GfxDecoderAt(1), nullptr);
  EXPECT_EQ(GfxDecoderRegister(&kDecoders[1]), 1);
  EXPECT_EQ(GfxDecoderRegister(&kDecoders[2]), 1);
  EXPECT_EQ(GfxDecoderRegister(&kDecoders[3]), 1);
  // The table is full now, so a fifth record is refused with 0, the same answer as for null.
  EXPECT_EQ(GfxDecoderRegister(&kDecoders[4]), 0);
  EXPECT_EQ(GfxDecoderRegister(nullptr), 0);

  GfxSurface* result = nullptr;
  const std::uint8_t b[] = {'B'}, z[] = {'Z'};
  // The first record wants 'A' and passes, the second accepts 'B', and its result 1 comes back to
  // the caller.
  EXPECT_EQ(GfxImageDecode(&result, b, 1), 1);
  EXPECT_EQ(gDecodes[1], 1);
  EXPECT_EQ(GfxImageDecode(&result, z, 1), kGfxDecodeNoDecoder);
  EXPECT_EQ(GfxImageDecode(nullptr, b, 1), kGfxDecodeBadArgument);
  EXPECT_EQ(GfxImageDecode(&result, nullptr, 1), kGfxDecodeBadArgument);
  // Probing alone must not decode: the decoders that refused the data were never called.
  EXPECT_EQ(gDecodes[0] + gDecodes[2] + gDecodes[3], 0);

  // Removing the first record moves the later ones down a slot, so their order stays and no gap is
  // left.
  GfxDecoderUnregister(&kDecoders[0]);
  EXPECT_EQ(GfxDecoderAt(0), &kDecoders[1]);
  EXPECT_EQ(GfxDecoderAt(1), &kDecoders[2]);
  EXPECT_EQ(GfxDecoderAt(2), &kDecoders[3]);
  EXPECT_EQ(GfxDecoderAt(3), nullptr);
  // Null empties the whole table instead of removing one record.
  GfxDecoderUnregister(nullptr);
  EXPECT_EQ(GfxDecoderAt(0), nullptr);
}

TEST_F(Screen, TheScreenGraphicsDescribesTheLcdFrame) {
  FakeLcd lcd;
  GfxInitialize();
  // Measured after GfxInitialize, so the difference below counts the screen graphics alone.
  std::size_t before = PsaiMemoryOutstanding();
  EXPECT_EQ(GfxScreenGraphicsCreate(1), nullptr);
  GfxScreenGraphics* screen = GfxScreenGraphicsCreate(0);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GfxScreenGraphicsGet(), screen);
  EXPECT_EQ(GfxSurfaceGetFormat(&screen->surface), GFX_FORMAT_RGB555);
  EXPECT_EQ(screen->surface.width, 1200);
  // Clip edges are inclusive: a width of 1200 ends at column 1199.
  EXPECT_EQ(screen->context.clipX2, 1199);
  EXPECT_EQ(screen->flags, 0u);
  EXPECT_EQ(PsaiMemoryOutstanding() - before, sizeof(GfxScreenGraphics));  // the frame is only described
  GfxScreenGraphicsDestroy(screen);
  EXPECT_EQ(GfxScreenGraphicsGet(), nullptr);
  EXPECT_EQ(PsaiMemoryOutstanding(), before);

  // Frames whose masks match no format, or whose rows overlap, give none.
  lcd.frame().redMask = 0x1234;
  EXPECT_EQ(GfxScreenGraphicsCreate(0), nullptr);
  // The mask is put right before the row length is spoiled, so the second refusal can only come
  // from rows of 1000 pixels for a width of 1200.
  lcd.frame().redMask = 0x7C00;
  lcd.frame().rowLength = 1000;
  EXPECT_EQ(GfxScreenGraphicsCreate(0), nullptr);
  // The refused attempts must give back whatever they allocated.
  EXPECT_EQ(PsaiMemoryOutstanding(), before);
  GfxTerminate();
}

TEST_F(Screen, WithoutAnLcdTheFallbackFrameTakesTheDrawing) {
  FakeLcd lcd(false);
  GfxInitialize();
  GfxScreenGraphics* screen = GfxScreenGraphicsCreate(0);
  ASSERT_NE(screen, nullptr);
  // Creation still succeeds without an LCD; the flag is how a caller can tell that the drawing
  // goes to the fallback frame.
  EXPECT_EQ(screen->flags, kGfxScreenFallbackFrame);
  EXPECT_EQ(GfxSurfaceGetFormat(&screen->surface), GFX_FORMAT_ARGB8888);
  GfxContextSelect(&screen->context);
  GfxContextSetColor(&screen->context, 0x123456);
  GfxFillRect(0, 0, 10, 10);
  // The colour was set without alpha, and the 32-bit frame stores it as opaque.
  EXPECT_EQ(GfxSurfaceGetPixel(&screen->surface, 0, 0), 0xFF123456u);
  GfxTerminate();
}

TEST_F(Screen, EndDrawFlushesTheWholeVirtualScreenAndRepaintsOnce) {
  FakeLcd lcd;
  start();
  RkDisplayInfo info;
  RkDisplayGetInfo(&info);
  GfxSurface* virtualScreen = RkDisplayGetVirtualScreen();
  ASSERT_NE(virtualScreen, nullptr);
  EXPECT_TRUE(RkDisplayVirtualScreenInUse());
  EXPECT_EQ(virtualScreen, NAppDisplayGetOffscreen());
  // The virtual screen is 16 pixels larger than the display each way, 256 by 336.
  EXPECT_EQ(virtualScreen->width, 240 + 16);
  EXPECT_EQ(virtualScreen->height, 320 + 16);
  // The screen field holds a handle number, not a pointer; it has to resolve to the same surface.
  EXPECT_EQ(quor::hostHandleAs<GfxSurface>(kGfxSurfaceHandleKind, static_cast<std::int32_t>(info.screen)), virtualScreen);
  EXPECT_EQ(info.colorCount, 65536);
  EXPECT_EQ(info.alphaLevels, 255);
  EXPECT_EQ(info.softkeyCount, 2);

  // A canvas frame: drawn through a graphics handle, then flushed.
  RkGraphicsHandle g = RkGraphicsCreate(0);
  ASSERT_NE(g, kRkInvalidHandle);
  // In RGB555 this becomes 31, 16 and 8, packed as 0x7C00 + 0x0200 + 0x0008 = 0x7E08, the value
  // expected below.
  RkGraphicsSetColor(g, 0xFF8040);
  RkRect all{0, 0, 256, 336};
  RkGraphicsFillRect(g, &all);
  RkGraphicsSetColor(g, 0x0000FF);
  RkRect box{10, 20, 5, 5};
  RkGraphicsFillRect(g, &box);
  // A marker outside the 256 by 336 area, which the flush must leave alone.
  lcd.setPixel(300, 300, 0x1234);

  // With 0 nothing is copied or repainted: the LCD pixel is still 0 although the virtual screen is
  // already filled.
  EXPECT_EQ(RkScreenEndDraw(0), 0);
  EXPECT_EQ(lcd.repaints, 0);
  EXPECT_EQ(lcd.pixel(0, 0), 0);
  RkScreenBeginDraw();
  EXPECT_EQ(RkScreenEndDraw(1), 0);
  EXPECT_EQ(lcd.repaints, 1);
  // Rows 19 and 25 and columns 9 and 15 lie just outside the box; 335 and 255 are the last row and
  // column flushed.
  for (int y : {0, 19, 25, 335})
    for (int x : {0, 9, 15, 255}) EXPECT_EQ(lcd.pixel(x, y), 0x7E08) << x << "," << y;
  EXPECT_EQ(lcd.pixel(10, 20), 0x001F);
  EXPECT_EQ(lcd.pixel(14, 24), 0x001F);
  EXPECT_EQ(lcd.pixel(256, 0), 0);
  EXPECT_EQ(lcd.pixel(0, 336), 0);
  EXPECT_EQ(lcd.pixel(300, 300), 0x1234);

  // Handle 0 and the virtual screen's own handle both report the application's 240 columns, not
  // the 256 of the surface.
  EXPECT_EQ(RkImageGetWidth(0), 240);
  EXPECT_EQ(RkImageGetWidth(RkImageToHandle(virtualScreen)), 240);
  EXPECT_EQ(RkImageGetHeight(0), 290);  // the soft-key area is not the application's
  RkDisplaySetLayout(1);
  EXPECT_EQ(RkImageGetHeight(0), 320);
  // The information is a copy, so it must be fetched again to show the new layout.
  RkDisplayGetInfo(&info);
  EXPECT_EQ(info.softkeyCount, 0);
  RkGraphicsDestroy(g);
}

TEST_F(Screen, ARotationSwitchesTheVirtualScreenAtItsEnd) {
  FakeLcd lcd;
  start();
  RkDisplayInfo info;
  RkDisplayGetInfo(&info);
  GfxSurface* normal = RkDisplayGetVirtualScreen();
  // Begin takes the new size, but the old surface stays in use until RkDisplayRotateEnd.
  EXPECT_EQ(RkDisplayRotateBegin(320, 240), 0);
  RkDisplayGetInfo(&info);
  EXPECT_EQ(RkDisplayGetVirtualScreen(), normal);
  RkDisplayRotateEnd();
  RkDisplayGetInfo(&info);
  GfxSurface* alternate = RkDisplayGetVirtualScreen();
  EXPECT_NE(alternate, normal);
  EXPECT_EQ(alternate->width, 320 + 16);
  EXPECT_EQ(quor::hostHandleAs<GfxSurface>(kGfxSurfaceHandleKind, static_cast<std::int32_t>(info.screen)), alternate);
}

TEST_F(Screen, TheDisplayedColourIsThePackedColourExpandedAgain) {
  FakeLcd lcd;
  start();
  // Channels keep their top five bits and are widened again: 0x34 becomes 6, then 6 * 8 + 6 / 4 =
  // 0x31. A value below 8 falls to 0, and the top byte of the input is ignored.
  const std::uint32_t cases[][2] = {{0x123456, 0xFF103152}, {0x00FFFFFF, 0xFFFFFFFF}, {0x000008, 0xFF000008},
                                    {0x000007, 0xFF000000}, {0xAB000000, 0xFF000000}};
  for (const auto& c : cases) EXPECT_EQ(RkDisplayGetDisplayColor(c[0]), c[1]) << std::hex << c[0];
}

}  // namespace
