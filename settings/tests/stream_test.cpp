/*
 * Exercises the input and output streams over memory, string lists and files. Most tests build a
 * small input from a literal, run one operation and then check both its result and the position
 * left behind, since later reads depend on that position. Output tests take the collected bytes
 * out with ToString and compare them, in hex where the count prefix matters. The file test writes
 * through one stream class and reads the same file back through two others.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "input_streams.h"
#include "output_streams.h"
#include "test_support.h"

namespace {

// A refused seek must leave the stream where it was, so positionAfter equals startAt in every row
// that is not accepted.
struct SeekCase {
  int startAt;  // position before the seek
  int origin;
  int offset;
  bool accepted;
  int positionAfter;
};

TEST(MemoryInputStream, SeekRulesOnTenBytes) {
  // The bounds depend on the origin. From the beginning the offset must stay below the size, so 9
  // passes and 10 does not; from the current position the end itself can be reached, as 5 + 5 =
  // 10; from the end even 15 is accepted.
  const SeekCase cases[] = {
      {0, CInputStream::begin, 10, false, 0},  // the end itself is refused from the beginning
      {0, CInputStream::begin, 9, true, 9},
      {0, CInputStream::begin, -1, false, 0},
      {10, CInputStream::current, 0, true, 10},  // zero move at the end
      {0, CInputStream::end, 5, true, 15},       // after the end is accepted from the end
      {0, CInputStream::end, -10, true, 0},
      {0, CInputStream::end, -11, false, 0},
      {5, CInputStream::current, 5, true, 10},  // forward may reach the end
      {5, CInputStream::current, 6, false, 5},
      {5, CInputStream::current, -6, false, 5},
      {5, 7, 0, false, 5},  // unknown origin
  };
  const std::string bytes = "0123456789";
  for (const SeekCase& c : cases) {
    CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
    char skip[16];
    // Reading moves to the start position without using Seek, which is the operation under test.
    in.Read(skip, c.startAt);
    EXPECT_EQ(in.Seek(c.origin, c.offset), c.accepted) << c.startAt << " " << c.origin << " " << c.offset;
    EXPECT_EQ(in.Tell(), c.positionAfter);
  }
}

// Reaching the end exactly does not set the flag; only a read that gets fewer bytes than asked for
// does. Loops that test IsEof after a read depend on this difference.
TEST(MemoryInputStream, EndFlagOnlyAfterShortRead) {
  const std::string bytes = "ab";
  CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
  char buffer[4];
  EXPECT_EQ(in.Read(buffer, 2), 2);
  EXPECT_FALSE(in.IsEof());
  EXPECT_EQ(in.ReadByte(), -1);
  EXPECT_TRUE(in.IsEof());
  // A successful seek clears the flag. The following read asks for four bytes from position 1,
  // gets only the b and sets it again.
  EXPECT_TRUE(in.Seek(CInputStream::begin, 1));
  EXPECT_FALSE(in.IsEof());
  EXPECT_EQ(in.Read(buffer, 4), 1);
  EXPECT_TRUE(in.IsEof());
}

TEST(MemoryInputStream, FromOutputStreamTakesTheBytes) {
  CMemoryOutputStream out;
  out.WriteText("hello");
  CMemoryInputStream in = CMemoryInputStream::FromOutputStream(out);
  EXPECT_EQ(in.GetSize(), 5);
  // The bytes are moved rather than copied, so the output stream is empty afterwards.
  EXPECT_EQ(out.GetSize(), 0);
  char buffer[5];
  ASSERT_EQ(in.Read(buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
}

TEST(InputStreamFind, FindsAPatternAcrossTheReadWindow) {
  // With a window of 8 the pattern "XYZ" at 6..8 lies across the first read's border.
  const std::string bytes = "abcdefXYZghijk";
  CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
  // The first window covers bytes 0 to 7 and sees only XY. A search that looked at each window
  // alone would miss the match. On success the stream stands at the start of the pattern, not
  // behind it.
  EXPECT_EQ(in.Find("XYZ", 3, 8), 6);
  EXPECT_EQ(in.Tell(), 6);
}

TEST(InputStreamFind, MissingPatternRestoresThePosition) {
  const std::string bytes = "abcdefghijklmnop";
  CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
  in.Seek(CInputStream::begin, 2);
  EXPECT_EQ(in.Find("zz", 2, 5), -1);
  // A failed search has read to the end, so it must go back to where it began, here 2, and not to
  // the start of the stream.
  EXPECT_EQ(in.Tell(), 2);
}

TEST(InputStreamFind, WindowNotLargerThanPatternIsRefused) {
  const std::string bytes = "aaaaXYZ";
  CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
  // The pattern does occur at 4, so -1 comes from the window size and not from a missing match. A
  // window of 3 leaves no room to move on past a pattern of 3.
  EXPECT_EQ(in.Find("XYZ", 3, 3), -1);
}

TEST(InputStreamFind, EmptyStreamGivesMinusOne) {
  const std::string bytes;
  CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
  EXPECT_EQ(in.Find("a", 1, 10), -1);
}

// A line end is LF, CR LF or a lone CR, and the result is the position after it. After a lone CR
// the next byte must still be readable, so looking ahead for LF may not consume the x. Where there
// is no line end, nothing is skipped.
TEST(InputStream, SkipLineEndForms) {
  struct Case {
    const char* text;
    int64_t after;
    int nextByte;
  };
  const Case cases[] = {
      {"\nx", 1, 'x'}, {"\r\nx", 2, 'x'}, {"\rx", 1, 'x'}, {"x", 0, 'x'}, {"\r", 1, -1},
  };
  for (const Case& c : cases) {
    const std::string bytes = c.text;
    CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
    EXPECT_EQ(in.SkipLineEnd(), c.after) << Hex(bytes);
    EXPECT_EQ(in.ReadByte(), c.nextByte) << Hex(bytes);
  }
}

TEST(InputStream, CountedStrings) {
  CMemoryOutputStream out;
  // The result counts the four-byte length as well as the text, 4 + 3 = 7.
  EXPECT_EQ(out.WriteCountedString("abc"), 7);
  std::string bytes;
  out.ToString(bytes);
  EXPECT_EQ(Hex(bytes), "03 00 00 00 61 62 63");
  CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
  EXPECT_EQ(in.ReadCountedString(), "abc");

  // The explicit size is needed because the literal contains zero bytes. Three bytes cannot hold a
  // four-byte count, and the result is an empty string rather than a count made from part of it.
  const std::string threeBytes("\x01\x00\x00", 3);
  CMemoryInputStream shortCount = CMemoryInputStream::FromString(threeBytes);
  EXPECT_EQ(shortCount.ReadCountedString(), "");

  // A damaged count far beyond the data gives the empty string without allocating it.
  const std::string huge(
      "\xFF\xFF\xFF\x7F"
      "ab",
      6);
  // The count reads as 2147483647 with two bytes behind it. The literal is written in two pieces
  // because a and b are hex digits and would otherwise be taken into the \x7F escape.
  CMemoryInputStream damaged = CMemoryInputStream::FromString(huge);
  EXPECT_EQ(damaged.ReadCountedString(), "");
}

TEST(MemoryOutputStream, GrowsByWholeStepsAndHonoursTheLimit) {
  CMemoryOutputStream out(4, 4);
  const std::string ten = "0123456789";
  // With both constructor sizes at 4, ten bytes need more than a single step of growth within one
  // write.
  EXPECT_EQ(out.Write(ten.data(), 10), 10);
  std::string bytes;
  out.ToString(bytes);
  EXPECT_EQ(bytes, ten);
  out.SetSizeLimit(12);
  EXPECT_FALSE(out.CanWrite(3));
  // The limit is inclusive and a write is all or nothing: 10 + 3 exceeds 12, so nothing is stored,
  // while 10 + 2 fits exactly.
  EXPECT_EQ(out.Write("abc", 3), 0);
  EXPECT_EQ(out.Write("ab", 2), 2);
  EXPECT_EQ(out.GetSize(), 12);
}

TEST(StringListStream, CutsAndCountsStrings) {
  CStringListStream list(2);
  // The limit of 2 cuts abcd to ab, and the stored count is that of the cut text, giving 4 + 2 = 6
  // bytes. A reader can therefore walk the list by its counts.
  EXPECT_EQ(list.WriteCountedString("abcd"), 6);
  EXPECT_EQ(list.WriteCountedString("x"), 5);
  EXPECT_EQ(list.GetCount(), 2);
  std::string bytes;
  list.ToString(bytes);
  EXPECT_EQ(Hex(bytes), "02 00 00 00 61 62 01 00 00 00 78");
  list.Reset(true);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetSize(), 0);

  // A limit of 0 means no cutting, not empty strings.
  CStringListStream unlimited(0);
  EXPECT_EQ(unlimited.WriteCountedString("abcd"), 8);
}

TEST(OutputStream, CopyFromCopiesEverything) {
  std::string big(25000, 'q');
  // The different last byte reveals a lost or repeated tail, which a run of equal characters would
  // hide.
  big[24999] = 'z';
  CMemoryInputStream in = CMemoryInputStream::FromString(big);
  CMemoryOutputStream out;
  EXPECT_EQ(out.CopyFrom(in), 25000);
  std::string copied;
  out.ToString(copied);
  EXPECT_EQ(copied, big);
  EXPECT_EQ(out.CopyFrom(in), 0);  // already at its end
}

TEST(FileStreams, StdioAndFileStreamsReadWhatWasWritten) {
  TempDir dir;
  const std::string path = dir / "data.bin";
  {
    // The inner block ends the output stream's life before the file is opened for reading, so
    // buffered bytes cannot be missing from it.
    CStdioOutputStream out;
    ASSERT_TRUE(out.Open(path, "wb", PsaiFileKind::kSettings));
    out.WriteText("line1\r\n");
    EXPECT_EQ(out.GetSize(), 7);
    std::string all;
    out.ToString(all);
    EXPECT_EQ(all, "line1\r\n");
  }
  CFileInputStream file;
  ASSERT_TRUE(file.Open(path, PsaiFileKind::kSettings));
  EXPECT_EQ(file.GetSize(), 7);
  EXPECT_TRUE(file.Seek(CInputStream::begin, 5));
  // CR and LF are at 5 and 6, so skipping them leads to 7, the file's size.
  EXPECT_EQ(file.SkipLineEnd(), 7);
  EXPECT_TRUE(file.IsEof());
  file.Close();
  EXPECT_FALSE(file.Open(path, PsaiFileKind::kSettings));  // a closed file stream stays closed

  CStdioInputStream stdio;
  ASSERT_TRUE(stdio.Open(path, "rb", PsaiFileKind::kSettings));
  EXPECT_EQ(stdio.GetSize(), 7);
  EXPECT_EQ(stdio.ReadByte(), 'l');
  EXPECT_EQ(stdio.Remaining(), 6);
}

}  // namespace
