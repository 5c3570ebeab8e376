// The label: its sizes (a new label is as large as a "W"), the wrapped height for a
// width, the truncate mode, and the painted lines placed inside its content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_label.h"

using namespace wextest;

namespace {

// Whole words only: a run fits up to its last space.
std::int32_t fitWords(std::int32_t, const char16_t* chars, std::int32_t count, std::int32_t width) {
  // Every character counts as 6 wide, so widths in these tests are character counts times 6.
  if (count * 6 <= width) return count;
  std::int32_t fit = width / 6;
  // A break exactly at a space leaves that space out: "ab cd" in 12 gives 2. The test on fit keeps
  // the read inside the run.
  if (fit < count && chars[fit] == u' ') return fit;
  // Otherwise the run goes back to just after the last space. "ab cd" in 24 has room for 4
  // characters, which would split "cd", so 3 are returned and the line keeps its trailing space.
  for (std::int32_t j = fit; j > 0; --j)
    if (chars[j - 1] == u' ') return j;
  // No space was found, so the first word alone is wider than the line.
  return 0;
}

class WexLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static, since the toolkit gets a pointer to the table that must stay valid after SetUp
    // returns.
    static WexPlatformOps ops;
    ops = *freshHost();
    ops.fitChars = fitWords;
    wexLabel_install();
    ASSERT_EQ(wexToolkit_start(0, nullptr, &ops), 0);
    wexSetEventListener([](WexResponseCallback, WexEventRecord*) -> std::int32_t { return 1; });
    label_ = wexLabel_create(3);
  }
  void TearDown() override {
    wexLabel_delete(label_);
    wexToolkit_stop();
  }
  void setText(const std::u16string& text) {
    // The length goes along explicitly. A failed ASSERT here leaves only this helper, not the
    // calling test.
    ASSERT_EQ(wexLabel_setText(label_, text.data(), static_cast<std::int32_t>(text.size())), 0);
  }
  WexHandle label_ = kWexInvalidHandle;
};

TEST_F(WexLabelTest, NewLabelIsAsLargeAsAW) {
  EXPECT_EQ(wexComponent_getType(label_), kWexLabelType);
  EXPECT_EQ(wexComponent_getState(label_), kWexDisabled);
  EXPECT_EQ(wexComponent_getPreferredWidth(label_), wexComponent_getMinimumWidth(label_));
  EXPECT_EQ(wexComponent_getPreferredWidth(label_), 6);
  EXPECT_EQ(wexComponent_getPreferredHeight(label_), 12);
  host().drawn.clear();
  wexComponent_setSize(label_, 50, 20);
  wexComponent_paint(label_, 9);
  std::vector<std::string> expected = {"fillRect 0,0,50,20"};
  EXPECT_EQ(host().drawn, expected) << "before its first text only the background";
}

TEST_F(WexLabelTest, SizesWrapAndTruncate) {
  setText(u"ab cd\nefgh");
  EXPECT_EQ(wexComponent_getPreferredWidth(label_), 36) << "the widest line at unlimited width, its feed measured";
  // The first line has six characters counting its feed, 6 * 6 = 36, against 24 for "efgh". Two
  // lines of 12 give the height.
  EXPECT_EQ(wexComponent_getPreferredHeight(label_), 24);
  EXPECT_EQ(wexComponent_getPreferredHeightForWidth(label_, 24), 36) << "\"ab \", \"cd\", \"efgh\"";
  EXPECT_EQ(wexComponent_getPreferredHeightForWidth(label_, 100), 24);
  wexComponent_setTruncateMode(label_, 1);
  wexComponent_setFont(label_, 78);
  EXPECT_EQ(wexComponent_getPreferredWidth(label_), 36) << "truncate mode: the first line, its feed included";
  EXPECT_EQ(wexComponent_getPreferredHeight(label_), 12);
  // In truncate mode the height stays one line, even at a width of 10 that holds a single
  // character.
  EXPECT_EQ(wexComponent_getPreferredHeightForWidth(label_, 10), 12);
}

TEST_F(WexLabelTest, PaintsLinesPlacedInTheContent) {
  setText(u"ab cd");
  wexComponent_setAlignmentX(label_, 1);
  wexComponent_setAlignmentY(label_, 1);
  wexComponent_setLocation(label_, 10, 20);
  // A width of 24 breaks the text into "ab " and "cd". The lines need 24 of the 30 in height, and
  // alignment 1 on both axes puts them at the top left, at y 20 and 32.
  wexComponent_setSize(label_, 24, 30);
  host().drawn.clear();
  wexComponent_paint(label_, 9);
  std::vector<std::string> expected = {"fillRect 10,20,24,30", "clip 10,20,24,30", "chars ab  10,20", "chars cd 10,32"};
  EXPECT_EQ(host().drawn, expected);
}

}  // namespace
