// The helper classes: rectangle rules, content placement, the growable array, the
// container's children and focus, and the drawing helpers.
#include <gtest/gtest.h>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_array.h"
#include "ui/engine/wex_container.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_rect.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_toolkit.h"

using namespace wextest;

namespace {

// Exercises the toolkit's helpers and judges them by what they return, the error codes they raise,
// the messages they send and the drawing calls they make. The fixture starts the toolkit on a
// fresh host before each of its tests, while the rectangle tests work on plain structures and need
// no toolkit. Messages and drawing calls pile up in logs shared through messages() and
// host().drawn, so a test clears a log just before the step whose output it compares. The
// comparisons cover whole lists, so an extra, missing or reordered entry fails too.
class WexHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(wexToolkit_start(0, nullptr, freshHost()), 0);
    wexSetEventListener([](WexResponseCallback, WexEventRecord*) -> std::int32_t { return 1; });
  }
};

// Records what reaches the class handler of a container.
std::int32_t containerHandler(WexMessage* m) {
  // Logged before the default handler runs, so anything that handler sends in turn appears after
  // this entry.
  messages().push_back(message(m->handle, m->id, m->p1, m->p2, m->p3, m->p4));
  return wexContainer_defaultHandler(m);
}

std::string str(const WexRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

TEST(WexRectTest, IntersectionRules) {
  // Edges that merely touch do not intersect: the first spans 0 to 10 and the second starts at 10.
  // A zero width inside the other rectangle still counts. A negative size in a leaves a unchanged,
  // while one in b empties a. The last row's right edge, 0x7FFFFFF0 + 0x100, would overflow 32
  // bits, yet the overlap must still come out 4 wide.
  struct Case {
    WexRect a, b;
    std::int32_t intersects;
    const char* intersection;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 0, 5, 5}, 0, "0,0,0,0"},
      {{5, 0, 0, 10}, {0, 0, 10, 10}, 1, "5,0,0,10"},
      {{5, 0, 0, 10}, {6, 0, 10, 10}, 0, "5,0,0,0"},
      {{0, 0, 10, 10}, {5, 5, 10, 10}, 1, "5,5,5,5"},
      {{0, 0, -1, 10}, {0, 0, 10, 10}, 0, "0,0,-1,10"},
      {{0, 0, 10, 10}, {0, 0, 10, -1}, 0, "0,0,0,0"},
      {{0x7FFFFFF0, 0, 0x100, 10}, {0x7FFFFFF8, 0, 4, 4}, 1, "2147483640,0,4,4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wexRect_intersects(&c.a, &c.b), c.intersects) << str(c.a) << " with " << str(c.b);
    // wexRect_intersect writes its result into its first argument, so a copy keeps the case intact
    // for the failure text.
    WexRect a = c.a;
    wexRect_intersect(&a, &c.b);
    EXPECT_EQ(str(a), c.intersection) << str(c.a) << " with " << str(c.b);
  }
  WexRect r{0, 0, 10, 10};
  EXPECT_EQ(wexRect_containsPoint(&r, 10, 10), 1) << "both ends included";
  EXPECT_EQ(wexRect_containsPoint(&r, 11, 0), 0);
  // The far edges decide: 2 + 8 = 10 still lies within r, 2 + 9 = 11 does not.
  WexRect inner{2, 2, 8, 8}, outside{2, 2, 9, 8};
  EXPECT_EQ(wexRect_containsRect(&r, &inner), 1);
  EXPECT_EQ(wexRect_containsRect(&r, &outside), 0);
  EXPECT_EQ(wexSaturatingAdd(0x7FFFFFFF, 1), 0x7FFFFFFF);
}

TEST(WexRectTest, ContentPlacementByAlignment) {
  // The rectangle runs from x 100 to 200. Content that fits follows alignX: right gives 200 - 20 =
  // 180, centre gives 100 + 79 / 2 = 139. Content of 110 follows overflowX instead: 200 - 110 = 90
  // for the right edge, 100 - 10 / 2 = 95 for the centre. The last row stays at 100 although its
  // alignX means centre.
  struct Case {
    std::uint8_t alignX, overflowX;
    std::int32_t contentWidth, x;
  } cases[] = {
      {1, 0, 20, 100}, {2, 0, 20, 180}, {0, 0, 21, 139},  // fits: left, right, centre (truncated)
      {0, 1, 110, 90}, {0, 2, 110, 95}, {0, 0, 110, 100}, // wider: right edge, centre, left
  };
  for (const Case& c : cases) {
    WexComponentRecord record{};
    record.alignX = c.alignX;
    record.overflowX = c.overflowX;
    record.alignY = 2;
    WexRect rect{100, 50, 100, 40};
    std::int32_t x = 0, y = 0;
    wexPlaceContent(&record, &rect, c.contentWidth, 10, &x, &y);
    EXPECT_EQ(x, c.x) << int(c.alignX) << "/" << int(c.overflowX) << "/" << c.contentWidth;
    // Bottom alignment in each case: 50 + 40 - 10 = 80.
    EXPECT_EQ(y, 80);
  }
}

TEST_F(WexHelpersTest, ArrayGrowsByDoublingAndKeepsOrder) {
  WexHandle a = wexArray_create();
  for (int i = 0; i < 8; ++i) ASSERT_EQ(wexArray_append(a, i * 10), 0);
  EXPECT_EQ(wexArray_capacity(a), 8);
  // The ninth element no longer fits in 8 places, so the capacity doubles to 16 and the earlier
  // values must survive the move.
  ASSERT_EQ(wexArray_append(a, 80), 0);
  EXPECT_EQ(wexArray_capacity(a), 16);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(wexArray_get(a, i), i * 10);
  // Shifts the nine values up by one, so the count is 10 and the next insert lands at index 10.
  ASSERT_EQ(wexArray_insert(a, -5, 0), 0);
  ASSERT_EQ(wexArray_insert(a, 99, wexArray_count(a)), 0) << "inserting at count appends";
  EXPECT_EQ(wexArray_get(a, 0), -5);
  EXPECT_EQ(wexArray_get(a, 10), 99);
  EXPECT_EQ(raisedBy([a] { wexArray_insert(a, 1, 12); }), 3) << "count + 1";
  EXPECT_EQ(raisedBy([a] { wexArray_get(a, 11); }), 3);
  EXPECT_EQ(raisedBy([a] { wexArray_remove(a, -1); }), 3);
  wexArray_remove(a, 10);
  EXPECT_EQ(wexArray_count(a), 10);
  EXPECT_EQ(wexArray_capacity(a), 16) << "removing keeps the capacity";
  wexArray_clear(a);
  EXPECT_EQ(wexArray_count(a), 0);
  wexArray_destroy(a);
  // A destroyed array's handle raises 7, unlike a bad index, which raises 3.
  EXPECT_EQ(raisedBy([a] { wexArray_count(a); }), 7);
}

TEST_F(WexHelpersTest, ContainerChildrenFocusAndRemovalMessages) {
  WexHandle box = createContainer(containerHandler);
  WexHandle a = createComponent(), b = createComponent(), c = createComponent();
  EXPECT_EQ(wexContainer_isContainer(box), 1);
  EXPECT_EQ(wexContainer_isContainer(a), 0);
  ASSERT_EQ(wexContainer_addChild(box, 0, a), 0);
  ASSERT_EQ(wexContainer_addChild(box, 1, c), 0);
  // Inserted at 1, b pushes c to index 2, giving the order a, b, c.
  ASSERT_EQ(wexContainer_addChild(box, 1, b), 0);
  // An invalid child handle is reported by the return value alone; a raised error would throw and
  // fail the test.
  EXPECT_EQ(wexContainer_addChild(box, 0, -1), -1);
  EXPECT_EQ(raisedBy([&] { wexContainer_addChild(box, 0, a); }), 5) << "a child with a parent";
  EXPECT_EQ(raisedBy([&] { wexContainer_addChild(box, 5, createComponent()); }), 3);
  EXPECT_EQ(wexComponent_getParent(b), box);
  EXPECT_EQ(wexContainer_getChild(box, 2), c);
  // All three children are created with the same type, so 0 shows that the first match wins.
  EXPECT_EQ(wexContainer_findChildByType(box, 3), 0);
  EXPECT_EQ(wexContainer_findChildByType(box, 9), -1);
  messages().clear();
  wexContainer_setFocusedIndex(box, 2);
  // The child hears of its focus first, then the container gets the new index and the old one, -1
  // for none.
  EXPECT_EQ(messages(), (std::vector<std::string>{message(c, 5, 2, 1), message(box, 32, 2, -1)}));
  messages().clear();
  wexContainer_removeChild(box, 0);
  EXPECT_EQ(wexContainer_getFocusedIndex(box), 1) << "removing before the focused child lowers the index";
  // No focus message here: the index drops from 2 to 1, but c remains the focused child.
  EXPECT_EQ(messages(), (std::vector<std::string>{message(box, 30), message(box, 31)}));
  messages().clear();
  wexContainer_removeChild(box, 1);
  // Removing the focused child clears the focus between messages 30 and 31, so c is told before
  // the removal is reported as finished.
  EXPECT_EQ(messages(), (std::vector<std::string>{message(box, 30, 1), message(c, 5, 1, 2), message(box, 32, -1, 1),
                                                  message(box, 31, 1)}));
  EXPECT_EQ(wexComponent_getParent(c), -1);
  EXPECT_EQ(raisedBy([&] { wexContainer_removeChild(box, 1); }), 3);
  WexHandle outer = createContainer(containerHandler);
  wexContainer_addChild(outer, 0, box);
  {
    // Both calls work on the locked record, so the lock spans them and is released before the
    // checks below.
    WexLock lock(box, 0, kWexTagComponent);
    wexContainer_delete(box, lock.as<WexComponentRecord>());
    wexContainer_fini(lock.as<WexComponentRecord>());
  }
  EXPECT_EQ(wexComponent_getParent(b), -1);
  EXPECT_EQ(wexContainer_getChildCount(outer), 0) << "the deleted container left its own parent";
}

TEST_F(WexHelpersTest, ContainerPaintShowsReachedChildrenAndClipsEachOne) {
  WexHandle box = createContainer(containerHandler);
  wexComponent_setSize(box, 240, 100);
  wexComponent_setInsets(box, 2, 2, 2, 2);
  WexHandle inside = createComponent(), below = createComponent();
  wexComponent_setLocation(inside, 10, 10);
  wexComponent_setSize(inside, 300, 20);
  wexComponent_setLocation(below, 0, 400);
  wexComponent_setSize(below, 10, 10);
  wexContainer_addChild(box, 0, inside);
  wexContainer_addChild(box, 1, below);
  wexComponent_show(box, 9);
  messages().clear();
  wexComponent_paint(box, 9);
  EXPECT_EQ(messages(), (std::vector<std::string>{message(inside, 13, 9), message(box, 14, 9)}));
  host().drawn.clear();
  messages().clear();
  wexContainer_paintChildren(box, 9);
  // The insets leave 236 by 96 at 2,2. The child starts at 10 and is cut at 2 + 236 = 238, hence a
  // width of 228. The child at y 400 is out of reach and gets neither a clip nor a message.
  EXPECT_EQ(host().drawn, (std::vector<std::string>{"clip 2,2,236,96", "clip 10,10,228,20"}));
  EXPECT_EQ(messages(), std::vector<std::string>{message(inside, 14, 9)});
  messages().clear();
  wexComponent_setDirection(box, 2);
  wexComponent_hide(box);
  EXPECT_EQ(wexComponent_getDirection(below), 2) << "the direction reaches every child";
  EXPECT_EQ(wexComponent_isShown(inside), 0);
}

TEST_F(WexHelpersTest, DrawingHelpers) {
  const std::uint8_t solid[15] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  wexGfx_setColor(9, 0x123456);
  // Written directly because the host's setColor forces the alpha to 0xFF; the pattern must come
  // out opaque even from a colour with alpha 0.
  host().color = 0x00123456;  // whatever alpha the colour has
  wexGfx_drawPattern5x3(9, solid, 3, 4);
  EXPECT_EQ(host().drawn.back(), "rgb 15/5 3,4 1");
  EXPECT_EQ(host().lastRgb, std::vector<std::uint32_t>(15, 0xFF123456u));
  const std::uint8_t codes[5] = {0, 1, 2, 3, 4};
  std::uint32_t buffer[5];
  wexGfx_drawPattern(9, buffer, codes, 5, 1, 0, 0);
  EXPECT_EQ(host().lastRgb, (std::vector<std::uint32_t>{0, 0xFF000000, 0xFFFFFFFF, 0xFFC0C0C0, 0xFF808080}));
  host().drawn.clear();
  WexRect empty{1, 1, 0, 5}, point{1, 1, 0, 0};
  wexGfx_fillRect(9, &empty);
  wexGfx_drawRect(9, &point);
  EXPECT_EQ(host().drawn, std::vector<std::string>{"drawRect 1,1,0,0"}) << "no fill of width 0; a 0x0 outline";
  WexHandle s = wexString_create(u"hello", 5);
  host().drawn.clear();
  wexGfx_drawStringRange(9, s, 1, 3, 7, 8);
  // A start equal to the length is allowed with a count of 0 and draws nothing, whereas 3 + 3 = 6
  // in a string of 5 raises an error.
  wexGfx_drawStringRange(9, s, 5, 0, 7, 8);
  wexGfx_drawStringText(9, -1, 0, 0);
  EXPECT_EQ(host().drawn, std::vector<std::string>{"chars ell 7,8"});
  EXPECT_EQ(raisedBy([&] { wexGfx_drawStringRange(9, s, 3, 3, 0, 0); }), 3) << "one past the length";
  host().clip = {0, 0, 100, 100};
  WexRect r{50, 60, 100, 100};
  wexGfx_clipToRect(9, &r);
  // The new clip is the overlap with the old one: 100 - 50 = 50 wide and 100 - 60 = 40 high.
  EXPECT_EQ(str(host().clip), "50,60,50,40");
}

}  // namespace
