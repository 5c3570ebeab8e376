// The metadata text of media content: Shift_JIS, single- and double-byte, to UTF-16, the
// answers that tell a growing caller to try again, and the porting forwarders reaching
// this conversion once it is installed.
#include <gtest/gtest.h>

#include <vector>

#include "media/registry/media_text.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/media_text_services.h"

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
      {"mixed widths", {'A', 0xB1, 0x8B, 0xC8, 0x82, 0xA0}, 0, 8, 4, {u'A', 0xFF71, 0x66F2, 0x3042}},
      {"unmapped byte", {'a', 0x80, 'b'}, 0, 4, 3, {u'a', 0xFFFD, u'b'}},
      {"unmapped double-byte code", {0x85, 0x40}, 0, 8, 1, {0xFFFD}},
      {"no room: twice the capacity", {'A', 'B', 'C'}, 0, 2, 4, {}},
      {"no room in a short buffer for double bytes", {'A', 0xB1, 0x8B, 0xC8, 0x82, 0xA0}, 0, 3, 6, {}},
      {"no capacity: the byte count", {'A', 'B', 'C'}, 0, 0, 3, {}},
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

TEST(MediaText, TheOneEncodingIsListedWhereThereIsRoomForIt) {
  std::int32_t codes[2] = {-5, -5};
  EXPECT_EQ(RkMediaGetTextEncodings(codes, 1), 1);
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], -5);
  codes[0] = -5;
  EXPECT_EQ(RkMediaGetTextEncodings(codes, 0), 1);
  EXPECT_EQ(codes[0], -5);
  EXPECT_EQ(RkMediaGetTextEncodings(nullptr, 0), 1);
  EXPECT_EQ(RkMediaGetTextEncodings(nullptr, 2), 1);
}

TEST(MediaText, TheForwardersReachItOnceInstalled) {
  mediaInstallTextServices();
  const std::uint8_t kanji[] = {0x8B, 0xC8};
  std::uint16_t out[4] = {};
  EXPECT_EQ(RkMediaConvertTextToUnicode(0, kanji, 2, out, 4), 1);
  EXPECT_EQ(out[0], 0x66F2);
  std::int32_t codes[1] = {-5};
  EXPECT_EQ(RkMediaQueryTextEncodings(codes, 1), 1);
  EXPECT_EQ(codes[0], 0);
  RkSetMediaTextServices(nullptr);
}

}  // namespace
