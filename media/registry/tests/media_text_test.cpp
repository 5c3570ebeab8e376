// The metadata text of media content: Shift_JIS, single- and double-byte, to UTF-16, and
// the answers that tell a growing caller to try again.
#include <gtest/gtest.h>

#include <vector>

#include "media/registry/media_text.h"

namespace {

using namespace quor;

TEST(MediaText, ShiftJisTextBecomesUtf16) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::int32_t code, capacity, result;
    std::vector<std::uint16_t> units;
  } cases[] = {
      {"ASCII and half-width katakana", {'A', 0xB1, 'z'}, 0, 4, 3, {u'A', 0xFF71, u'z'}},
      {"double-byte kanji", {0x93, 0xFA, 0x96, 0x7B}, 0, 4, 2, {0x65E5, 0x672C}},
      {"unmapped byte", {'a', 0x80, 'b'}, 0, 4, 3, {u'a', 0xFFFD, u'b'}},
      {"no room: twice the capacity", {'A', 'B', 'C'}, 0, 2, 4, {}},
      {"empty", {}, 0, 4, 0, {}},
      {"another encoding", {'A'}, 1, 4, -1, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint16_t> buffer(8, 0xEEEE);
    std::int32_t result = RkMediaTextToUnicode(c.code, c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()),
                                               buffer.data(), c.capacity);
    EXPECT_EQ(result, c.result) << c.what;
    if (!c.units.empty()) {
      EXPECT_EQ(std::vector<std::uint16_t>(buffer.begin(), buffer.begin() + result), c.units) << c.what;
    }
  }
  EXPECT_EQ(RkMediaTextToUnicode(0, nullptr, 2, nullptr, 4), -1) << "no text";
}

TEST(MediaText, TheOneEncodingIsShiftJis) {
  std::int32_t codes[2] = {-5, -5};
  EXPECT_EQ(RkMediaGetTextEncodings(codes, 1), 1);
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], -5);
  EXPECT_EQ(RkMediaGetTextEncodings(nullptr, 0), 1);
}

}  // namespace
