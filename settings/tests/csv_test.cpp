/*
 * Pins down how CSV fields are split, unquoted and written. A table of inputs runs through the
 * memory stream reader, one call per field, and further tests cover the read position, the end of
 * a file stream against a memory stream, and the writer. The writer's output is read back to show
 * that the two agree on quoting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_streams.h"
#include "output_streams.h"
#include "test_support.h"

namespace {

// The flag is true only when a line end closed the field; a comma or the end of the input leaves
// it false.
struct Field {
  std::string text;
  bool endOfRecord;
};

struct CsvCase {
  const char* name;
  std::string input;
  std::vector<Field> fields;
};

const std::vector<CsvCase>& CsvCases() {
  // Once a quoted field has opened, a quote followed by another byte is kept as text, so "a"b"
  // gives a"b. With blanks between them, both the quote and the blanks are dropped, so "a"  b"
  // gives ab.
  static const std::vector<CsvCase> cases = {
      {"comma separates", "a,b", {{"a", false}, {"b", false}}},
      {"CR LF ends the record", "x\r\ny", {{"x", true}, {"y", false}}},
      {"LF ends the record", "x\ny", {{"x", true}, {"y", false}}},
      {"lone CR ends the record", "x\ry", {{"x", true}, {"y", false}}},
      {"lone CR after a quoted field", "\"a\"\rb", {{"a", true}, {"b", false}}},
      {"lone CR after blanks", "a \rb", {{"a ", true}, {"b", false}}},
      {"lone CR after quoted blanks", "\"a\" \rb", {{"a", true}, {"b", false}}},
      {"CR at the end", "x\r", {{"x", true}}},
      {"doubled quotes", "\"say \"\"hi\"\" now\",z", {{"say \"hi\" now", false}, {"z", false}}},
      {"quote after text is text", "ab\"c", {{"ab\"c", false}}},
      {"blanks after quoted field dropped", "\"v\"  ,w", {{"v", false}, {"w", false}}},
      {"blanks of unquoted field kept", "v  ,w", {{"v  ", false}, {"w", false}}},
      {"blanks before opening quote dropped", "  \"v\"", {{"v", false}}},
      {"leading blanks before text kept", "  v,w", {{"  v", false}, {"w", false}}},
      {"quoted comma and line end", "\"a,b\r\nc\",d", {{"a,b\r\nc", false}, {"d", false}}},
      {"quote then other byte", "\"a\"b\",c", {{"a\"b", false}, {"c", false}}},
      {"quoted blanks then byte", "\"a\"  b\"", {{"ab", false}}},
      {"quoted field ends record", "\"a\"\r\nb", {{"a", true}, {"b", false}}},
      {"quoted blanks then LF", "\"a\" \nb", {{"a", true}, {"b", false}}},
      {"blank run then CR LF", "a \r\nb", {{"a ", true}, {"b", false}}},
      {"empty fields", ",,", {{"", false}, {"", false}, {"", false}}},
      {"blank run inside text", "a b c", {{"a b c", false}}},
  };
  return cases;
}

TEST(CsvReader, CaseTable) {
  for (const CsvCase& c : CsvCases()) {
    CMemoryInputStream in = CMemoryInputStream::FromString(c.input);
    for (size_t i = 0; i < c.fields.size(); ++i) {
      // Starts as true so that an expected false proves the reader set it.
      bool endOfRecord = true;
      EXPECT_EQ(in.ReadCsvField(&endOfRecord), c.fields[i].text) << c.name << " field " << i;
      EXPECT_EQ(endOfRecord, c.fields[i].endOfRecord) << c.name << " field " << i;
    }
    // Catches input left over after the last expected field, such as an unread line end.
    EXPECT_EQ(in.Tell(), in.GetSize()) << c.name;
  }
}

TEST(CsvReader, ReadsThePositionAfterTheLineEnd) {
  const std::string input = "x\r\nrest";
  CMemoryInputStream in = CMemoryInputStream::FromString(input);
  bool endOfRecord = false;
  EXPECT_EQ(in.ReadCsvField(&endOfRecord), "x");
  EXPECT_TRUE(endOfRecord);
  // One for the x and two for CR LF: both bytes are consumed, so the next field starts at the r of
  // rest.
  EXPECT_EQ(in.Tell(), 3);
}

TEST(CsvReader, StreamEndDuringBlanksAfterQuoteDiffersByStreamKind) {
  // A file stream reports its end before the read: one blank is kept. A memory stream
  // only learns of its end from the failed read: the field simply ends.
  TempDir dir;
  // Two blanks follow the closing quote; the file stream gives back one of them and the memory
  // stream none.
  const std::string input = "\"v\"  ";
  WriteFileBytes(dir / "f.csv", input);
  CFileInputStream file;
  ASSERT_TRUE(file.Open(dir / "f.csv", PsaiFileKind::kCsvData));
  bool endOfRecord = true;
  EXPECT_EQ(file.ReadCsvField(&endOfRecord), "v ");
  EXPECT_FALSE(endOfRecord);

  CMemoryInputStream memory = CMemoryInputStream::FromString(input);
  EXPECT_EQ(memory.ReadCsvField(&endOfRecord), "v");
}

TEST(CsvWriter, QuotesDoubleAndCommasSeparate) {
  CMemoryOutputStream out;
  const std::string quoted = "a\"b";
  // Three bytes of text, one more for the doubled quote and two enclosing quotes make 6.
  EXPECT_EQ(out.WriteCsvQuotedField(quoted.data(), int(quoted.size())), 6);
  // The count includes the comma written before the field: 1 + 2.
  EXPECT_EQ(out.WriteCsvField("12", 2), 3);
  out.EndCsvRecord();
  // Still 6 and not 7, because EndCsvRecord makes the next field the first of its record, with no
  // comma before it.
  EXPECT_EQ(out.WriteCsvQuotedField(quoted.data(), int(quoted.size())), 6);
  std::string bytes;
  out.ToString(bytes);
  EXPECT_EQ(bytes, "\"a\"\"b\",12\r\n\"a\"\"b\"");

  // What the writer produces, the reader gives back.
  CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
  bool endOfRecord = false;
  EXPECT_EQ(in.ReadCsvField(&endOfRecord), quoted);
  EXPECT_EQ(in.ReadCsvField(&endOfRecord), "12");
  // Set by the CR LF after 12, which EndCsvRecord wrote.
  EXPECT_TRUE(endOfRecord);
}

}  // namespace
