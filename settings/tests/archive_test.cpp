/*
 * Checks the archive's byte format by comparing written bytes with expected hex and by reading
 * bytes back through a second archive. Numbers, text length prefixes, UTF-16 texts and input that
 * ends too early each have a test. Remaining() reaching zero shows that a read consumed exactly
 * what was stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "archive.h"
#include "test_support.h"

namespace {

TEST(Archive, NumbersAreLittleEndian) {
  CArchive ar;
  ar.WriteInt(-2);
  ar.WriteByte(0x7F);
  ar.WriteFloat(1.0f);
  ar.WriteDouble(-2.5);
  int32_t x = 3, y = 0x01020304;
  ar.Point(x, y);
  // The double -2.5 is C004000000000000, so its six zero bytes come first.
  EXPECT_EQ(Hex(ar.Bytes()), "FE FF FF FF 7F 00 00 80 3F 00 00 00 00 00 00 04 C0 03 00 00 00 04 03 02 01");

  CArchive in(ar.Bytes());
  EXPECT_EQ(in.ReadInt(), -2);
  EXPECT_EQ(in.ReadByte(), 0x7F);
  EXPECT_EQ(in.ReadFloat(), 1.0f);
  EXPECT_EQ(in.ReadDouble(), -2.5);
  int32_t rx = 0, ry = 0;
  in.Size(rx, ry);
  EXPECT_EQ(rx, 3);
  EXPECT_EQ(ry, 0x01020304);
  EXPECT_EQ(in.Remaining(), 0u);
}

struct PrefixCase {
  size_t length;
  std::string prefix;
};

TEST(Archive, TextLengthPrefixes) {
  // Lengths up to 254 take one byte; FF introduces a 16-bit length and FF FF FF a 32-bit one.
  // 65534 needs the long form because FF FE after FF marks UTF-16 text. 70000 is 0x11170, hence 70
  // 11 01 00.
  const PrefixCase cases[] = {
      {0, "00"},
      {254, "FE"},
      {255, "FF FF 00"},
      {65533, "FF FD FF"},
      {65534, "FF FF FF FE FF 00 00"},
      {70000, "FF FF FF 70 11 01 00"},
  };
  for (const PrefixCase& c : cases) {
    const std::string text(c.length, 'k');
    CArchive ar;
    ar.WriteText(text);
    const size_t prefixBytes = ar.Bytes().size() - c.length;
    EXPECT_EQ(Hex(ar.Bytes().substr(0, prefixBytes)), c.prefix) << c.length;
    CArchive in(ar.Bytes());
    EXPECT_EQ(in.ReadText(), text) << c.length;
    EXPECT_EQ(in.Remaining(), 0u);
  }
}

TEST(Archive, ReadsUtf16MarkedTextsAsShiftJis) {
  // 0xFF 0xFFFE, length 3 in UTF-16 units: "Aあ" plus a character with no Shift_JIS form.
  const std::string bytes(
      "\xFF\xFE\xFF\x03"
      "A\x00\x42\x30\x00\xAC",
      10);
  CArchive in(bytes);
  EXPECT_EQ(Hex(in.ReadText()), "41 82 A0 3F");
  EXPECT_EQ(in.Remaining(), 0u);

  // The UTF-16 length may itself take the 16-bit form.
  std::string longer("\xFF\xFE\xFF\xFF\x00\x01", 6);
  // The length bytes 00 01 mean 256 units. The explicit size 2 keeps the zero byte of each unit.
  for (int i = 0; i < 256; ++i) longer += std::string("z\x00", 2);
  CArchive in2(longer);
  EXPECT_EQ(in2.ReadText(), std::string(256, 'z'));
}

TEST(Archive, CutShortValuesFailWithEndOfFile) {
  const std::string cases[] = {
      std::string("\x01\x02\x03", 3),  // int
      std::string("\x05"
                  "abc",
                  4),                                  // text shorter than its length
      std::string("\xFF\x10", 2),                      // cut 16-bit length
      std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7),  // 2 GB length, no data: no allocation
      std::string("\xFF\xFE\xFF\x02"
                  "a",
                  5),  // UTF-16 text cut short
  };
  for (const std::string& bytes : cases) {
    CArchive in(bytes);
    try {
      // Size selects the reader: only the integer case has three bytes, so a text case added here
      // needs another length.
      if (bytes.size() == 3) in.ReadInt();
      else in.ReadText();
      ADD_FAILURE() << "no error for " << Hex(bytes);
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.GetCause(), CArchiveException::endOfFile) << Hex(bytes);
    }
  }
}

}  // namespace
