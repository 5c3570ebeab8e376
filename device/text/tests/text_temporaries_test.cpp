// The single-byte and Shift_JIS temporaries: where short and long results live, what
// unmappable characters become, and the ASCII converter pair's counting, replacing,
// raw copying and full-destination answers. Shift_JIS bytes are Python's shift_jis codec's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/text/text_temporaries.h"
#include "vm/memory/heap_buffer.h"
#include "vm/memory/native_handles.h"
#include "vm/tests/vm_test_support.h"

namespace {

using Units = std::vector<std::uint16_t>;
using Bytes = std::vector<std::uint8_t>;

// Copies the text without a terminator, so the converters must go by the count they are given.
Units unitsOf(const std::u16string& text) { return Units(text.begin(), text.end()); }
std::string bytesOf(const char* text, std::int32_t length) { return std::string(text, static_cast<std::size_t>(length)); }

class TextTemporaries : public ::testing::Test {
 protected:
  // Long temporaries, new results and handle blocks come from the VM's memory functions, so a VM
  // is started before each test.
  void SetUp() override { quor::test::startVmWithOneThread(); }
};

// The limit is 510 bytes of result without the terminator, whatever the unit width. That makes 510
// characters for single-byte text but 255 for UTF-16. The test checks both sides of each limit by
// comparing addresses with the first static result.
TEST_F(TextTemporaries, ShortAsciiResultsShareOneBufferLongOnesAreOwn) {
  const Units short510(510, u'a'), long511(511, u'b');
  std::int32_t length = -1;
  char* first = Utf16ToAsciiTemp(short510.data(), 510, &length);
  EXPECT_EQ(length, 510);
  // Checked before the next conversion, which overwrites the same buffer.
  EXPECT_EQ(first[510], 0);
  char* second = Utf16ToAsciiTemp(unitsOf(u"xy").data(), 2, &length);
  EXPECT_EQ(second, first) << "510 bytes: the static buffer, reused by the next temporary";
  EXPECT_STREQ(second, "xy");

  char* own = Utf16ToAsciiTemp(long511.data(), 511, &length);
  EXPECT_NE(own, first) << "511 bytes: a heap buffer";
  EXPECT_EQ(length, 511);
  EXPECT_EQ(std::string(own), std::string(511, 'b'));
  Utf16ToAsciiTempFree(own);
  // Freeing a static result does nothing, so callers can free any temporary without knowing where
  // it lives. The conversion after it shows that the buffer still works.
  Utf16ToAsciiTempFree(first);  // the static buffer is never freed
  EXPECT_STREQ(Utf16ToAsciiTemp(unitsOf(u"z").data(), 1, &length), "z");

  const Units short255(255, u'c'), long256(256, u'd');
  std::uint8_t sjisShort[255], sjisLong[256];
  std::memset(sjisShort, 'c', sizeof sjisShort);
  std::memset(sjisLong, 'd', sizeof sjisLong);
  // 255 units are 510 bytes, the most that still fits. 256 units are 512 bytes and go to the heap.
  std::uint16_t* unitsShort = SjisToUtf16Temp(sjisShort, 255, &length);
  EXPECT_EQ(static_cast<void*>(unitsShort), static_cast<void*>(first)) << "255 units: the static buffer";
  EXPECT_EQ(unitsShort[255], 0);
  std::uint16_t* unitsLong = SjisToUtf16Temp(sjisLong, 256, &length);
  EXPECT_NE(static_cast<void*>(unitsLong), static_cast<void*>(first)) << "256 units: a heap buffer";
  EXPECT_EQ(length, 256);
  // The one release function serves results of either width, since it takes an untyped pointer.
  Utf16ToAsciiTempFree(unitsLong);
}

// Runs each text through the measuring, temporary and new forms, which must agree. ASCII output
// has one "?" for each unmappable unit, while Shift_JIS output may take one or two bytes for a
// character.
TEST_F(TextTemporaries, ConversionsByTable) {
  struct Case {
    std::u16string text;
    std::string ascii, sjis;
  } cases[] = {
      {u"", "", ""},
      {u"http", "http", "http"},
      {u"\u3042", "?", "\x82\xA0"},
      {u"\u65E5\u672C", "??", "\x93\xFA\x96\x7B"},
      {u"\uFF71", "?", "\xB1"},                // half-width katakana: one byte
      {u"a\u20ACb", "a?b", "a?b"},             // the euro sign has no Shift_JIS form
  };
  for (const Case& c : cases) {
    const Units units = unitsOf(c.text);
    // data() of an empty vector may be null, and a null source is an error rather than an empty
    // text. This array gives the empty case a valid pointer with a count of 0.
    static const std::uint16_t kNoUnits[1] = {0};
    const std::uint16_t* text = units.empty() ? kNoUnits : units.data();
    const auto n = static_cast<std::int32_t>(units.size());
    std::int32_t length = -1;
    char* ascii = Utf16ToAsciiTemp(text, n, &length);
    EXPECT_EQ(bytesOf(ascii, length), c.ascii);
    // A new result has its own buffer even when it is short, so it must be freed, and it leaves
    // the static buffer alone.
    char* asciiNew = Utf16ToAsciiNew(text, n, &length);
    ASSERT_NE(asciiNew, nullptr);
    EXPECT_EQ(bytesOf(asciiNew, length), c.ascii);
    Utf16ToAsciiTempFree(asciiNew);

    EXPECT_EQ(Utf16ToSjisLength(text, n), static_cast<std::int32_t>(c.sjis.size()));
    // This reuses the static buffer that held the ASCII temporary, so ascii must not be read from
    // here on.
    char* sjis = Utf16ToSjisTemp(text, n, &length);
    EXPECT_EQ(bytesOf(sjis, length), c.sjis);
    EXPECT_EQ(sjis[length], 0);
    char* sjisNew = Utf16ToSjisNew(text, n, &length);
    ASSERT_NE(sjisNew, nullptr);
    EXPECT_EQ(bytesOf(sjisNew, length), c.sjis);
    Utf16ToAsciiTempFree(sjisNew);

    // And back: the Shift_JIS bytes give the text again (unless something was replaced).
    if (c.text.find(u'\u20AC') != std::u16string::npos) continue;
    // The way back reads from the expected bytes, not from sjis: the result of SjisToUtf16Temp
    // goes into the same static buffer that sjis points to.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.sjis.data());
    const auto count = static_cast<std::int32_t>(c.sjis.size());
    // Two-byte characters shrink to one unit: the four bytes 93 FA 96 7B measure as 2.
    EXPECT_EQ(SjisToUtf16Length(bytes, count), n);
    std::uint16_t* back = SjisToUtf16Temp(bytes, count, &length);
    EXPECT_EQ(Units(back, back + length), units);
    std::uint16_t* backNew = SjisToUtf16New(bytes, count, &length);
    ASSERT_NE(backNew, nullptr);
    EXPECT_EQ(Units(backNew, backNew + length), units);
    Utf16ToAsciiTempFree(backNew);
  }
}

// A null text or a negative count makes a temporary fall back to an empty string that can be read
// as usual, with length 0. The new forms answer null instead, and the measuring functions -1.
TEST_F(TextTemporaries, BadInputGivesTheSharedEmptyResult) {
  std::int32_t length = 7;
  char* empty = Utf16ToAsciiTemp(nullptr, 3, &length);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(length, 0);
  length = 7;
  EXPECT_EQ(Utf16ToSjisTemp(nullptr, 1, &length), empty) << "one shared empty result";
  EXPECT_EQ(length, 0);
  // The same address serves both widths, because the empty result holds two zero bytes: a char
  // terminator or a 16-bit one.
  EXPECT_EQ(static_cast<void*>(SjisToUtf16Temp(nullptr, 1, &length)), static_cast<void*>(empty));
  EXPECT_EQ(Utf16ToAsciiNew(nullptr, 1, &length), nullptr);
  EXPECT_EQ(SjisToUtf16New(reinterpret_cast<const std::uint8_t*>("a"), -1, &length), nullptr);
  EXPECT_EQ(Utf16ToSjisLength(nullptr, 1), -1);
  EXPECT_EQ(SjisToUtf16Length(nullptr, 1), -1);
  Utf16ToAsciiTempFree(empty);  // never freed
  Utf16ToAsciiTempFree(nullptr);
}

// The bad pair 0x82 0x20 is consumed as a whole and gives one replacement, so no space appears in
// the result. Six bytes therefore become five units, and measuring must find the same five.
TEST_F(TextTemporaries, BadShiftJisBytesBecomeTheReplacementCharacter) {
  const std::uint8_t bytes[] = {'a', 0x80, 'b', 0x82, 0x20, 'c'};  // a lone 0x80; a lead byte with a bad trail
  std::int32_t length = 0;
  std::uint16_t* units = SjisToUtf16Temp(bytes, 6, &length);
  EXPECT_EQ(Units(units, units + length), (Units{'a', 0xFFFD, 'b', 0xFFFD, 'c'}));
  EXPECT_EQ(SjisToUtf16Length(bytes, 6), 5);
}

TEST_F(TextTemporaries, Utf8ToUtf16) {
  const std::string utf8 = "a\xC3\xA9\xE3\x81\x82";  // a, é, あ
  std::int32_t length = 0;
  std::uint16_t* units = Utf8ToUtf16Temp(reinterpret_cast<const std::uint8_t*>(utf8.data()), 6, &length);
  // Compares one unit more than the length to check the terminator too. The 1 + 2 + 3 input bytes
  // give three units.
  EXPECT_EQ(Units(units, units + length + 1), (Units{'a', 0xE9, 0x3042, 0}));
}

// The code is the Shift_JIS bytes read as one big-endian number: 82 A0 becomes 0x82A0, and a
// one-byte form stays below 0x100. A character without a form gives the code of "?".
TEST_F(TextTemporaries, OneCharacterToItsShiftJisCode) {
  EXPECT_EQ(Utf16CharToSjisCode(u'A'), 0x41u);
  EXPECT_EQ(Utf16CharToSjisCode(0x3042), 0x82A0u);
  EXPECT_EQ(Utf16CharToSjisCode(0xFF71), 0xB1u);
  EXPECT_EQ(Utf16CharToSjisCode(0x20AC), static_cast<std::uint32_t>('?'));
}

TEST_F(TextTemporaries, ShiftJisIntoAHandleBlock) {
  const std::uint8_t bytes[] = {0x93, 0xFA, 0x96, 0x7B, 'x'};
  std::int32_t length = 0;
  quor::NativeHandle handle = SjisToUtf16Handle(bytes, 5, &length);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(length, 3);
  auto* block = static_cast<const std::uint16_t*>(quor::getHandleObject(handle));
  ASSERT_NE(block, nullptr);
  // Only the three converted units are compared, because a handle block gets no terminator.
  EXPECT_EQ(Units(block, block + 3), (Units{0x65E5, 0x672C, 'x'}));
  EXPECT_EQ(quor::freeHandle(handle), 0) << "unlocked once written";
  // A bad source gives handle 0, the same answer as a failed allocation.
  EXPECT_EQ(SjisToUtf16Handle(nullptr, 1, &length), 0u);
}

// Null text gives null, but an empty text gives a real, empty buffer that must still be freed.
TEST_F(TextTemporaries, GuiTextsToUtf8) {
  std::int32_t length = -1;
  EXPECT_EQ(MultiByteToNewUtf8(nullptr, &length), nullptr);
  const char sjis[] = "\x91\x53\x82\xC4\x8B\x96\x89\xC2 OK";  // 全て許可 OK
  char* utf8 = MultiByteToNewUtf8(sjis, &length);
  ASSERT_NE(utf8, nullptr);
  EXPECT_EQ(std::string(utf8), "\xE5\x85\xA8\xE3\x81\xA6\xE8\xA8\xB1\xE5\x8F\xAF OK");
  // Four characters of three UTF-8 bytes each, then a space and two letters: 12 + 3 = 15, without
  // the terminator.
  EXPECT_EQ(length, 15);
  // This buffer comes from the C library, not from the VM heap, so it has its own release
  // function.
  Utf8BufferFree(utf8);
  utf8 = MultiByteToNewUtf8("", &length);
  ASSERT_NE(utf8, nullptr);
  EXPECT_STREQ(utf8, "");
  EXPECT_EQ(length, 0);
  Utf8BufferFree(utf8);
}

// The ASCII pair over the converter interface: count only, exact count, replace (the
// default or the flags' own character), raw copy, drop, and a destination that fills.
TEST_F(TextTemporaries, AsciiConverterPairByFlags) {
  const std::uint16_t text[] = {'a', 0x3042, 'b'};
  struct Case {
    std::uint32_t flags;
    std::int32_t room, answer, count, unmappable;
    Bytes out;
  } cases[] = {
      {kAsciiCount, 0, 3, 3, 0, {}},                                  // the source length unchanged
      {kAsciiCount | kAsciiExact, 0, 3, 2, 1, {}},                    // counted as converted: dropped
      {kAsciiCount | kAsciiExact | kAsciiRaw, 0, 3, 4, 1, {}},        // raw: two bytes
      {kAsciiReplace, 8, 3, 3, 1, {'a', '?', 'b'}},                   // "?"
      {kAsciiReplace | ('#' << 16), 8, 3, 3, 1, {'a', '#', 'b'}},     // the flags' byte
      {kAsciiRaw, 8, 3, 4, 1, {'a', 0x30, 0x42, 'b'}},                // both bytes copied
      {0, 8, 3, 2, 1, {'a', 'b'}},                                    // dropped
      {kAsciiReplace, 2, -2, 2, 1, {'a', '?'}},                       // full after two units
  };
  for (const Case& c : cases) {
    std::uint8_t out[8] = {};
    std::int32_t count = -1, unmappable = -1;
    // A counting call never touches the destination, so it may pass null and no room at all.
    const bool counting = c.flags & kAsciiCount;
    EXPECT_EQ(Utf16ToAsciiCore(text, 0, 3, counting ? nullptr : out, 0, c.room, &count, &unmappable, c.flags),
              c.answer)
        << "flags " << c.flags;
    EXPECT_EQ(count, c.count) << "flags " << c.flags;
    // The plain count returns before it looks at any character and leaves unmappable as it was,
    // here -1. It is compared only where the text was really examined.
    if (!counting || (c.flags & kAsciiExact)) {
      EXPECT_EQ(unmappable, c.unmappable) << "flags " << c.flags;
    }
    if (!counting) {
      // In the last row "a" and "?" fill the two bytes of room and "b" does not fit. The answer -2
      // is the negated number of source units consumed.
      EXPECT_EQ(Bytes(out, out + count), c.out) << "flags " << c.flags;
    }
  }

  const std::uint8_t bytes[] = {'x', 0xA4, 'y'};
  std::uint16_t units[4] = {};
  std::int32_t count = 0, unmappable = 0;
  EXPECT_EQ(AsciiToUtf16Core(bytes, 0, 3, units, 0, 4, &count, &unmappable, kAsciiReplace), 3);
  EXPECT_EQ(Units(units, units + count), (Units{'x', 0xFFFD, 'y'}));
  EXPECT_EQ(unmappable, 1);
  // Raw copying widens the byte to a unit of the same value, so one byte gives one unit here,
  // unlike the two bytes a raw unit gives the other way.
  EXPECT_EQ(AsciiToUtf16Core(bytes, 0, 3, units, 0, 4, &count, nullptr, kAsciiRaw), 3);
  EXPECT_EQ(Units(units, units + count), (Units{'x', 0xA4, 'y'}));
  EXPECT_EQ(AsciiToUtf16Core(bytes, 0, 3, units, 0, 4, &count, nullptr, 0), 3);
  EXPECT_EQ(Units(units, units + count), (Units{'x', 'y'}));
  // Only "x" fits. The replacement for 0xA4 finds no room, so one byte was consumed and the answer
  // is -1.
  EXPECT_EQ(AsciiToUtf16Core(bytes, 0, 3, units, 0, 1, &count, nullptr, kAsciiReplace), -1) << "full after one";
  EXPECT_EQ(AsciiToUtf16Core(bytes, 0, 3, nullptr, 0, 0, &count, nullptr, kAsciiCount), 3);
  EXPECT_EQ(count, 3);
  // A null source is refused before the loop, and count is not written.
  EXPECT_EQ(AsciiToUtf16Core(nullptr, 0, 3, units, 0, 4, &count, nullptr, 0), -1);
}

}  // namespace
