// The text functions of content metadata once the media layer serves them: the one
// encoding, Shift_JIS converted in full, and the grow-and-retry answer for a short buffer.
#include <gtest/gtest.h>

#include "media/registry/media_text.h"
#include "vm/platform/media_text_services.h"

namespace {

class MediaText : public ::testing::Test {
 protected:
  void SetUp() override { quor::mediaInstallTextServices(); }
  void TearDown() override { RkMediaInstallTextServices(nullptr); }
};

}  // namespace

TEST_F(MediaText, OneEncodingIsListedWhereThereIsRoomForIt) {
  std::int32_t codes[2] = {-5, -5};
  EXPECT_EQ(RkMediaGetTextEncodings(codes, 1), 1);
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], -5);
  EXPECT_EQ(RkMediaGetTextEncodings(codes, 0), 1);
  EXPECT_EQ(RkMediaGetTextEncodings(nullptr, 2), 1);
}

TEST_F(MediaText, ShiftJisTextBecomesUtf16) {
  const std::uint8_t text[] = {'A', 0xB1, 0x8B, 0xC8, 0x82, 0xA0};  // A, half-width katakana A, kanji, hiragana a
  std::uint16_t out[8] = {};
  ASSERT_EQ(RkMediaTextToUnicode(0, text, 6, out, 8), 4);
  EXPECT_EQ(std::u16string(out, out + 4), u"A\uff71\u66f2\u3042");
  EXPECT_EQ(RkMediaTextToUnicode(0, text, 6, out, 3), 6) << "twice the capacity: room to offer next";
  EXPECT_EQ(RkMediaTextToUnicode(1, text, 6, out, 8), -1) << "no other encoding";
  const std::uint8_t unmapped[] = {0x85, 0x40};
  ASSERT_EQ(RkMediaTextToUnicode(0, unmapped, 2, out, 8), 1);
  EXPECT_EQ(out[0], 0xFFFD);
}

TEST_F(MediaText, TheStandInServesAgainWhenTheServicesAreTakenAway) {
  RkMediaInstallTextServices(nullptr);
  const std::uint8_t kanji[] = {0x8B, 0xC8};
  std::uint16_t out[4];
  EXPECT_EQ(RkMediaTextToUnicode(0, kanji, 2, out, 4), -1) << "the stand-in knows single bytes only";
}
