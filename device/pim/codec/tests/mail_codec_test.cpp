// The mail text codecs: keyword codes, header encoded words, base64 and quoted-printable.
#include <gtest/gtest.h>

#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/utf16_text.h"
#include "input_streams.h"
#include "output_streams.h"

namespace {

using namespace pim;

std::string encodeHeader(const std::string& text, int column) {
  CMemoryOutputStream out;
  EncodeHeaderText(text, column, out);
  std::string s;
  out.ToString(s);
  return s;
}

// Feeds a string through a stream function and returns what it wrote, even when the function
// reports failure, so tests can check partial output as well as the result.
template <typename Fn>
std::string runStream(const std::string& input, Fn fn, bool* result = nullptr) {
  CMemoryInputStream in = CMemoryInputStream::FromString(input);
  CMemoryOutputStream out;
  const bool ok = fn(in, out);
  if (result) *result = ok;
  std::string s;
  out.ToString(s);
  return s;
}

// "日本語" in Shift_JIS.
const std::string kNihongo = "\x93\xfa\x96\x7b\x8c\xea";

// The near misses matter most: "text/plain" without its semicolon is 0x10F, "multipart/related"
// loses its boundary, and a "type=x" ahead of the boundary hides it. Unknown and empty values fall
// through to 0x100.
TEST(ContentTypeCode, TableOfValues) {
  struct Case {
    const char* value;
    int code;
    const char* parameter;
  } cases[] = {
    {"text/plain;charset=ISO-2022-JP", 0x100, "ISO-2022-JP"},
    {"TEXT/PLAIN; charset=\"us-ascii\"", 0x100, "us-ascii"},
    {"text/plain", 0x10F, ""},
    {"text/html; charset=utf-8", 0x10F, ""},
    {"multipart/mixed; boundary=\"abc def\"", 0x4001, "abc def"},
    {"multipart/alternative;\r\n\tboundary=xyz", 0x4002, "xyz"},
    {"multipart/related; boundary=r1", 0x400F, ""},
    {"multipart/mixed; type=x; boundary=b", 0x4001, ""},
    {"image/jpeg; name=a.jpg", 0x800, ""},
    {"application/octet-stream", 0x400, ""},
    {"message/rfc822", 0x201, ""},
    {"message/news", 0x20F, ""},
    {"weird", 0x100, ""},
    {"", 0x100, ""},
  };
  for (const Case& c : cases) {
    // A new string for each case, because a value without a parameter leaves it untouched and
    // would show the previous case's text.
    std::string parameter;
    EXPECT_EQ(GetContentTypeCode(c.value, &parameter), c.code) << c.value;
    EXPECT_EQ(parameter, c.parameter) << c.value;
  }
}

// Unknown and empty encodings both give 0, which is apart from the codes of the known ones.
TEST(TransferEncodingCode, ByPrefixWithoutCase) {
  EXPECT_EQ(GetTransferEncodingCode("Base64"), 5);
  EXPECT_EQ(GetTransferEncodingCode("quoted-printable"), 4);
  EXPECT_EQ(GetTransferEncodingCode("7BIT"), 1);
  EXPECT_EQ(GetTransferEncodingCode("x-uuencode"), 0);
  EXPECT_EQ(GetTransferEncodingCode(""), 0);
}

// A quoted name ends at its closing quote and loses the fold inside it. An unquoted one loses its
// leading blanks but keeps "; size=3". The word "filename" without an equals sign gives an empty
// name.
TEST(FilenameParameter, QuotedUnquotedAndAbsent) {
  EXPECT_EQ(GetFilenameParameter("attachment; filename=\"photo 1.jpg\""), "photo 1.jpg");
  EXPECT_EQ(GetFilenameParameter("attachment; FILENAME=  a.txt; size=3"), "a.txt; size=3");
  EXPECT_EQ(GetFilenameParameter("attachment; filename=\"fo\r\n\tld.png\""), "fold.png");
  EXPECT_EQ(GetFilenameParameter("attachment; filename=\"open"), "open");
  EXPECT_EQ(GetFilenameParameter("inline"), "");
  EXPECT_EQ(GetFilenameParameter("attachment; filename"), "");
}

// One text holds all three line ends: CR LF before a tab and LF before blanks continue the
// subject, while the lone CR before "To" ends it.
TEST(UnfoldedHeaderLine, RemovesOnlyTheLineEndsOfContinuations) {
  const std::string data = "Subject: a\r\n\tb\n  c\rTo: x\r\n\r\nbody";
  const char* end = data.data() + data.size();
  std::string line;
  const char* next = ReadUnfoldedHeaderLine(data.data(), end, line);
  EXPECT_EQ(line, "Subject: a\tb  c");
  // Needed before each call, since the reader appends to what the string already holds.
  line.clear();
  next = ReadUnfoldedHeaderLine(next, end, line);
  EXPECT_EQ(line, "To: x");
  line.clear();
  next = ReadUnfoldedHeaderLine(next, end, line);
  // The blank line gives an empty text with a pointer that is not null, which is how the end of
  // the headers differs from the end of the data.
  EXPECT_EQ(line, "");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(std::string(next, end), "body");
}

// Null reports that no further line follows, and the text read so far must still be there.
TEST(UnfoldedHeaderLine, DataEndingInsideALineGivesNull) {
  const std::string data = "Subject: unterminated";
  std::string line;
  EXPECT_EQ(ReadUnfoldedHeaderLine(data.data(), data.data() + data.size(), line), nullptr);
  EXPECT_EQ(line, "Subject: unterminated");
}

TEST(HeaderText, AsciiFoldsOnlyBeforeItsOwnBlanks) {
  EXPECT_EQ(encodeHeader("Hello world", 9), "Hello world");
  const std::string word(100, 'a');
  EXPECT_EQ(encodeHeader(word, 9), word);
  // The 101 characters break before the blank they already contain. That blank then marks the
  // continuation, so unfolding gives back the same text; the 100-letter word above has no blank
  // and stays whole.
  const std::string words = std::string(70, 'a') + " " + std::string(30, 'b');
  EXPECT_EQ(encodeHeader(words, 9), std::string(70, 'a') + "\r\n " + std::string(30, 'b'));
}

TEST(HeaderText, ThirtyDoubleByteCharactersGiveTwoEncodedWordsOnTwoLines) {
  std::string text;
  // Ten times three characters make the thirty, or 60 bytes of Shift_JIS.
  for (int i = 0; i < 10; ++i) text += kNihongo;
  const std::string written = encodeHeader(text, 9);
  const std::size_t br = written.find("\r\n\t");
  ASSERT_NE(br, std::string::npos);
  // A second search from behind the first break proves that there are exactly two lines.
  EXPECT_EQ(written.find("\r\n\t", br + 1), std::string::npos);
  EXPECT_EQ(written.rfind("=?ISO-2022-JP?B?", 0), 0u);
  // Skips the three bytes CR, LF and tab; the prefix compared is 16 characters long.
  EXPECT_EQ(written.compare(br + 3, 16, "=?ISO-2022-JP?B?"), 0);
  EXPECT_EQ(written.substr(written.size() - 2), "?=");
}

TEST(HeaderText, MixedTextEncodesOnlyTheDoubleByteRun) {
  // The encoded word holds 12 bytes: a three-byte escape into the double-byte set, six bytes of
  // text and a three-byte escape back to ASCII. Twelve bytes give 16 Base64 characters without
  // padding.
  EXPECT_EQ(encodeHeader("Re: " + kNihongo + " ok", 9), "Re: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?= ok");
}

TEST(Base64Stream, PaddingAndEmptyInput) {
  auto encode = [](CInputStream& in, COutputStream& out) { return Base64EncodeStream(in, out); };
  bool ok = false;
  EXPECT_EQ(runStream("a", encode, &ok), "YQ==");
  EXPECT_TRUE(ok);
  EXPECT_EQ(runStream("ab", encode), "YWI=");
  EXPECT_EQ(runStream("abc", encode), "YWJj");
  // 100 bytes fill 34 groups of three, the last one padded, and 34 * 4 = 136 with no line breaks.
  EXPECT_EQ(runStream(std::string(100, 'x'), encode).size(), 136u);
  EXPECT_EQ(runStream("", encode, &ok), "");
  // Empty input counts as failure and writes nothing.
  EXPECT_FALSE(ok);
}

TEST(QuotedPrintable, EncodeEscapesEqualsAndControlBytes) {
  // The encoder returns nothing, so the lambda supplies the bool that runStream expects.
  auto keep = [](CInputStream& in, COutputStream& out) { QuotedPrintableEncodeStream(in, out, true); return true; };
  auto escape = [](CInputStream& in, COutputStream& out) { QuotedPrintableEncodeStream(in, out, false); return true; };
  EXPECT_EQ(runStream("a=b\tc\r\n\xff", keep), "a=3Db\tc\r\n=FF");
  // With the flag off, CR and LF are escaped like other control bytes.
  EXPECT_EQ(runStream("a\r\n", escape), "a=0D=0A");
}

TEST(QuotedPrintable, DecodeStopsAtABadEscape) {
  auto decode = [](CInputStream& in, COutputStream& out) { return QuotedPrintableDecodeStream(in, out); };
  bool ok = false;
  EXPECT_EQ(runStream("x=3dy", decode, &ok), "x=y");
  EXPECT_TRUE(ok);
  // The input ends inside the escape; bytes decoded before it have already been written and stay
  // in the output.
  EXPECT_EQ(runStream("ab=4", decode, &ok), "ab");
  EXPECT_FALSE(ok);
  EXPECT_EQ(runStream("ab=zz cd", decode, &ok), "ab");
  EXPECT_FALSE(ok);
}

TEST(QuotedPrintable, SoftLineBreaksAreRemoved) {
  auto remove = [](CInputStream& in, COutputStream& out) { RemoveSoftLineBreaks(in, out); return true; };
  // Covers a soft break with CR LF, with LF, and with a lone CR, after which the X must survive.
  // "=3D" passes through undecoded and the final equals sign is dropped.
  EXPECT_EQ(runStream("ab=\r\ncd=\nef=\rXgh=3D=", remove), "abcdefXgh=3D");
}

TEST(CharsetConversion, ShiftJisIso2022JpRoundTripAndRefusedPairs) {
  std::string jis;
  ASSERT_TRUE(ConvertCStringEncoding(kNihongo, quor::kMailShiftJis, jis, quor::kMailIso2022Jp));
  EXPECT_EQ(jis, "\x1b$BF|K\\8l\x1b(B");
  std::string back;
  ASSERT_TRUE(ConvertCStringEncoding(jis, quor::kMailIso2022Jp, back, quor::kMailShiftJis));
  EXPECT_EQ(back, kNihongo);
  // Holds a known text to show that neither a refused pair of encodings nor an empty source
  // touches the destination.
  std::string untouched = "keep";
  EXPECT_FALSE(ConvertCStringEncoding(jis, quor::kMailIso2022Jp, untouched, quor::kMailUtf8));
  EXPECT_FALSE(ConvertCStringEncoding("", quor::kMailShiftJis, untouched, quor::kMailUtf8));
  EXPECT_EQ(untouched, "keep");
}

TEST(CharsetConversion, LongTextCrossesManyWorkBuffers) {
  std::string text;
  // Changing between double-byte and single-byte text 2000 times, over 14000 bytes, checks that
  // the converter's state is carried from one call to the next.
  for (int i = 0; i < 2000; ++i) text += kNihongo + "a";
  std::string jis, back;
  ASSERT_TRUE(ConvertCStringEncoding(text, quor::kMailShiftJis, jis, quor::kMailIso2022Jp));
  ASSERT_TRUE(ConvertCStringEncoding(jis, quor::kMailIso2022Jp, back, quor::kMailShiftJis));
  EXPECT_EQ(back, text);
}

TEST(TransferText, DecodeFallsBackToTheSource) {
  EXPECT_EQ(Base64DecodeText("aGVsbG8="), "hello");
  EXPECT_EQ(QuotedPrintableDecodeText("a=3Db"), "a=b");
  // An empty source cannot be converted, so the fallback returns the source, which is empty too.
  EXPECT_EQ(Base64DecodeText(""), "");
}

TEST(Utf16Text, StringToUtf16CutsToCapacity) {
  std::uint16_t buffer[8] = {};
  int written = 0;
  // The capacity includes the terminator: five units hold "abcd" and a zero, and the count written
  // is five. With no capacity even the terminator has no place, so the call fails.
  ASSERT_TRUE(StringToUtf16("abcdefghij", buffer, 5, &written));
  EXPECT_EQ(written, 5);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buffer)), u"abcd");
  ASSERT_TRUE(StringToUtf16("", buffer, 3, &written));
  EXPECT_EQ(written, 1);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_FALSE(StringToUtf16("abc", buffer, 0, &written));
}

TEST(Utf16Text, SizesAndListsOfCountedStrings) {
  EXPECT_EQ(Utf16SizeWithTerminator(kNihongo), 4);
  // Empty text needs 0 units here, not 1 for a terminator; a limit of 3 below also gives 0 because
  // four units are needed.
  EXPECT_EQ(Utf16SizeWithTerminator(""), 0);
  EXPECT_EQ(Utf16SizeWithTerminator(kNihongo, 3), 0);
  CStringListStream strings(0);
  strings.WriteCountedString("ab");
  strings.WriteCountedString(kNihongo);
  CMemoryInputStream in = CMemoryInputStream::FromOutputStream(strings);
  int count = 0;
  // "ab" takes 3 units with its terminator, the Japanese text 4, and one more zero closes the
  // list.
  EXPECT_EQ(SumUtf16ListSizes(in, 0, nullptr, &count), 3 + 4 + 1);
  EXPECT_EQ(count, 2);
  // Summing has read the stream to its end, so it must go back before the list is read.
  in.Rewind();
  std::uint16_t buffer[16];
  int total = 0;
  ASSERT_TRUE(ReadUtf16List(in, 0, buffer, 16, &total, &count));
  EXPECT_EQ(total, 8);
  // The explicit length of 8 keeps the zeros inside the list, where a plain conversion would stop
  // at the first.
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buffer), 8), std::u16string(u"ab\0日本語\0\0", 8));
  in.Rewind();
  EXPECT_FALSE(ReadUtf16List(in, 0, buffer, 5, &total, &count));
}

TEST(Utf16Text, JapaneseRoundTrip) {
  EXPECT_EQ(SjisToUtf16Text(kNihongo), u"日本語");
  // The half-width katakana letter is a single byte in Shift_JIS, unlike the three characters
  // before it.
  EXPECT_EQ(Utf16ToSjisText(u"日本語 ｱ"), kNihongo + " \xb1");
}

}  // namespace
