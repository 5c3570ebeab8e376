// Drawing contexts: the initial state, the clip and upper-clip rules, selection and
// the module state, colour storage.
#include "graphics/context/gfx_context.h"

#include <gtest/gtest.h>

#include "graphics/context/gfx_primitives.h"
#include "graphics/tests/gfx_test_support.h"
#include "vm/platform/Psai.h"

namespace {

using gfxtest::Canvas;

// Corners are inclusive, so a 240 × 320 surface gives {0, 0, 239, 319}. The defaulted comparison
// lets one EXPECT_EQ check a whole box.
struct ClipBox {
  int x1, y1, x2, y2;
  bool operator==(const ClipBox&) const = default;
};
ClipBox clipOf(const GfxContext* c) { return {c->clipX1, c->clipY1, c->clipX2, c->clipY2}; }
ClipBox upperOf(const GfxContext* c) { return {c->upperX1, c->upperY1, c->upperX2, c->upperY2}; }
// Position is signed and size unsigned, as in GfxRect, so a width of 65535 stays large instead of
// turning into −1.
GfxRect rect(int x, int y, int w, int h) {
  return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
          static_cast<std::uint16_t>(h)};
}

TEST(GfxContext, ANewContextCoversItsSurface) {
  gfxtest::ensureRasterInit();
  gfxtest::Surface surface(GFX_FORMAT_RGB555, 240, 320);
  // Read after the surface exists, so the difference below counts the context block alone, and the
  // last reading shows that GfxContextFree returns all of it.
  std::size_t before = PsaiMemoryOutstanding();
  GfxContext* c = GfxContextInit(nullptr, surface.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(PsaiMemoryOutstanding() - before, sizeof(GfxContext));
  EXPECT_EQ(c->flags, kGfxContextAllocated);
  EXPECT_EQ(clipOf(c), (ClipBox{0, 0, 239, 319}));
  EXPECT_EQ(upperOf(c), (ClipBox{0, 0, 239, 319}));
  EXPECT_EQ(c->colour, 0xFF000000u);
  EXPECT_EQ(c->packedColour, 0u);
  EXPECT_EQ(c->strokeStyle, 0);
  EXPECT_EQ(c->dotCounter, 0);
  EXPECT_EQ(c->primitives, GfxGetPrimitiveTable(GFX_FORMAT_RGB555));
  EXPECT_EQ(c->accessors, GfxGetPixelAccessors(GFX_FORMAT_RGB555));
  GfxRect clip = GfxContextGetClip(c);
  EXPECT_EQ(clip.width, 240);
  EXPECT_EQ(clip.height, 320);
  GfxContextFree(c);
  EXPECT_EQ(PsaiMemoryOutstanding(), before);
  EXPECT_EQ(GfxContextInit(nullptr, nullptr), nullptr);
}

// The rows run in order on one context and each starts from the state the previous one left, so
// inserting or moving a row changes the expectations after it. In the first row x runs from −10 to
// 9 and is cut to 0 … 9.
TEST(GfxContext, ClipsAreCutToTheUpperClipAndEmptyOnesStopDrawing) {
  struct Step {
    bool upper;
    bool none;
    int x, y, w, h;
    ClipBox clip;
    bool nothingToDraw;
  } steps[] = {
      {false, false, -10, -10, 20, 20, {0, 0, 9, 9}, false},
      {false, false, 300, 0, 10, 10, {300, 0, 239, 9}, true},   // corners may cross when empty
      {false, false, 50, 50, 100, 100, {50, 50, 149, 149}, false},
      {true, false, 0, 0, 100, 100, {50, 50, 99, 99}, false},   // narrowed
      {true, true, 0, 0, 0, 0, {50, 50, 99, 99}, false},        // a wider upper clip does not widen it
      {false, true, 0, 0, 0, 0, {0, 0, 239, 319}, false},
      {false, false, 5, 5, 0, 7, {0, 0, 239, 319}, true},       // zero width: nothing, corners kept
      {false, false, 0, 0, 65535, 65535, {0, 0, 239, 319}, false},
      {true, false, 230, 310, 20, 20, {230, 310, 239, 319}, false},
      {true, false, 300, 0, 5, 5, {230, 310, 239, 319}, true},  // empty upper clip
      {false, true, 0, 0, 0, 0, {230, 310, 239, 319}, true},    // stays empty until it is set again
      {true, true, 0, 0, 0, 0, {230, 310, 239, 319}, false},
  };
  Canvas canvas(GFX_FORMAT_RGB555, 240, 320);
  GfxContext* c = canvas.context();
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << (s.upper ? "upper " : "clip ") << s.x << "," << s.y << " " << s.w << "x" << s.h);
    GfxRect r = rect(s.x, s.y, s.w, s.h);
    // A null rectangle removes the limit: the clip goes back to the upper clip, and the upper clip
    // to the surface. Neither is the same as an empty rectangle, which sets the nothing-to-draw
    // flag.
    if (s.upper) GfxContextSetUpperClip(c, s.none ? nullptr : &r);
    else GfxContextSetClip(c, s.none ? nullptr : &r);
    EXPECT_EQ(clipOf(c), s.clip);
    EXPECT_EQ((c->flags & kGfxContextNothingToDraw) != 0, s.nothingToDraw);
  }
}

// Selecting a context with an empty clip leaves current on the old one but sets the module's
// nothingToDraw. The fill that follows must therefore leave first blank, although first is still
// current.
TEST(GfxContext, SelectingAnEmptyContextKeepsThePreviousOneAndDrawsNothing) {
  Canvas first(GFX_FORMAT_RGB555, 4, 4);
  Canvas second(GFX_FORMAT_RGB555, 4, 4);
  GfxRect outside = rect(300, 0, 10, 10);
  GfxContextSetClip(second.context(), &outside);
  first.select();
  EXPECT_EQ(gGfxState.current, first.context());
  GfxContextSelect(second.context());
  EXPECT_EQ(gGfxState.current, first.context());
  EXPECT_EQ(gGfxState.nothingToDraw, 1);
  GfxContextSetColor(first.context(), 0xFFFFFF);
  GfxFillRect(0, 0, 4, 4);
  EXPECT_EQ(first.mask(), gfxtest::art({"....", "....", "....", "...."}));
  // Selecting the drawable context again clears the flag. The single-row fill proves that drawing
  // has resumed.
  first.select();
  GfxFillRect(1, 1, 2, 1);
  EXPECT_EQ(first.mask(), gfxtest::art({"....", ".##.", "....", "...."}));
  // A freed current context leaves the module state with nothing to draw into.
  GfxContext* doomed = GfxContextInit(nullptr, first.surface().get());
  GfxContextSelect(doomed);
  GfxContextFree(doomed);
  EXPECT_EQ(gGfxState.current, nullptr);
  GfxFillRect(0, 0, 4, 4);
  EXPECT_EQ(first.mask(), gfxtest::art({"....", ".##.", "....", "...."}));
}

// 0xFF8040 packs to 5-6-5 bits as 31, 32 and 8: 0xF800 + 0x0400 + 0x0008 = 0xFC08.
TEST(GfxContext, ColoursAreStoredOpaqueAndPackedOnce) {
  Canvas canvas(GFX_FORMAT_RGB565, 1, 1);
  GfxContext* c = canvas.context();
  EXPECT_EQ(GfxContextSetColor(c, 0x00FF8040), 0xFFFF8040u);
  EXPECT_EQ(c->packedColour, 0xFC08u);
  // The top byte of the argument is dropped, so 0x12 in it gives the same opaque colour.
  EXPECT_EQ(GfxContextSetColor(c, 0x12FF8040), 0xFFFF8040u);
  EXPECT_EQ(GfxContextGetColor(c), 0xFFFF8040u);
  EXPECT_EQ(GfxContextSetStrokeStyle(c, 1), 1);
  // The dot phase belongs to the context and must survive a change of stroke style.
  c->dotCounter = 3;
  GfxContextSetStrokeStyle(c, 0);
  EXPECT_EQ(c->dotCounter, 3);
}

}  // namespace
