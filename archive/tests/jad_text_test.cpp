/*
 * Checks the text helpers for integers, versions, comma-separated fields, trimming and searching,
 * mostly through tables of input and expected outcome. The helpers take a pointer with an explicit
 * length and report failure by status or negative code, so the tables pin down which code each
 * kind of bad input gives as well as the good results.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/jad_text.h"

namespace quor {
namespace {

std::int32_t len(const char* text) { return static_cast<std::int32_t>(std::string(text).size()); }

struct IntCase {
  const char* text;
  std::int32_t value;
  std::int32_t status;
};

// A failed parse still returns a value: overflow stops at the limit on the number's own side, and
// the other errors give 2147483647. That is also a legal result, so only the status tells them
// apart.
TEST(JadTextTest, ParseInt) {
  const IntCase cases[] = {
      {"0", 0, kJadOk},
      {"1234", 1234, kJadOk},
      {"+7", 7, kJadOk},
      {"-7", -7, kJadOk},
      {"2147483647", 2147483647, kJadOk},
      {"-2147483648", INT32_MIN, kJadOk},
      {"2147483648", 2147483647, kJadOverflow},
      {"-2147483649", INT32_MIN, kJadOverflow},
      {"99999999999999999999", 2147483647, kJadOverflow},
      {"", 2147483647, kJadBadArgument},
      {"-", 2147483647, kJadSyntaxError},
      {"+", 2147483647, kJadSyntaxError},
      {"12a", 2147483647, kJadSyntaxError},
      {" 12", 2147483647, kJadSyntaxError},
      {"1.0", 2147483647, kJadSyntaxError},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t status = 1;
    EXPECT_EQ(omJad_parseInt(c.text, len(c.text), &status), c.value);
    EXPECT_EQ(status, c.status);
  }
  std::int32_t status = 1;
  EXPECT_EQ(omJad_parseInt(nullptr, 3, &status), 2147483647);
  EXPECT_EQ(status, kJadBadArgument);
}

// The three parts are compared only when status is kJadOk; valid is checked for each row.
struct VersionCase {
  const char* text;
  std::int32_t status;
  std::int32_t major, minor, micro;
  bool valid;
};

// Parsing and validity are separate: 100.0 parses but is not valid, while 99.99.99 is both. A
// missing third part reads as 0. With no dot the code is kJadNotFound, and an empty part, as in
// "1." or "1.2.", gives kJadBadArgument.
TEST(JadTextTest, Versions) {
  const VersionCase cases[] = {
      {"1.0", kJadOk, 1, 0, 0, true},
      {"1.2.3", kJadOk, 1, 2, 3, true},
      {"99.99.99", kJadOk, 99, 99, 99, true},
      {"1", kJadNotFound, 0, 0, 0, false},
      {"1.", kJadBadArgument, 0, 0, 0, false},
      {".1", kJadBadArgument, 0, 0, 0, false},
      {"100.0", kJadOk, 100, 0, 0, false},
      {"1.0.0.0", kJadSyntaxError, 0, 0, 0, false},
      {"1.a", kJadSyntaxError, 0, 0, 0, false},
      {"1.2.", kJadBadArgument, 0, 0, 0, false},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t major = -9, minor = -9, micro = -9;
    EXPECT_EQ(omJad_parseVersion(c.text, len(c.text), &major, &minor, &micro), c.status);
    if (c.status == kJadOk) {
      EXPECT_EQ(major, c.major);
      EXPECT_EQ(minor, c.minor);
      EXPECT_EQ(micro, c.micro);
    }
    EXPECT_EQ(omJad_isValidVersion(c.text, len(c.text)), c.valid);
  }
}

struct FieldCase {
  const char* text;
  std::int32_t field;
  const char* expected;  // null: not found
};

// Fields count from 0. An empty field between two commas is found with length 0, whereas field 3
// of the three in "Game,,Main" is null.
TEST(JadTextTest, FieldsAreCommaSeparatedAndTrimmed) {
  const FieldCase cases[] = {
      {"Game, /icon.png , com.example.Game", 0, "Game"},
      {"Game, /icon.png , com.example.Game", 1, "/icon.png"},
      {"Game, /icon.png , com.example.Game", 2, "com.example.Game"},
      {"Game,,Main", 1, ""},
      {"Game,,Main", 3, nullptr},
      {"", 0, ""},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + "#" + std::to_string(c.field));
    // Starting at -1 keeps a length that was not written from passing as an empty field's 0.
    std::int32_t length = -1;
    std::int32_t status = 1;
    const char* field = getAttributeField(c.text, len(c.text), c.field, &length, &status);
    if (c.expected == nullptr) {
      EXPECT_EQ(field, nullptr);
      EXPECT_EQ(status, kJadNotFound);
    } else {
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(status, kJadOk);
      EXPECT_EQ(std::string(field, length), c.expected);
    }
  }
  // The count is commas plus one, so empty text still has one field; a null pointer is an error
  // even with length 0.
  EXPECT_EQ(countAttributeFields("a,b,,c", 6), 4);
  EXPECT_EQ(countAttributeFields("", 0), 1);
  EXPECT_EQ(countAttributeFields(nullptr, 0), kJadBadArgument);
}

TEST(JadTextTest, TrimAndIndexOf) {
  std::int32_t length = 0;
  std::int32_t status = 1;
  const char* text = " \t value \t";
  const char* trimmed = omJad_trim(text, len(text), &length, &status);
  EXPECT_EQ(std::string(trimmed, length), "value");
  EXPECT_EQ(status, kJadOk);
  EXPECT_EQ(omJad_trim(nullptr, 1, &length, &status), nullptr);
  EXPECT_EQ(status, kJadBadArgument);

  // The third argument is an exclusive end index. The second MIDP covers positions 9 to 12, so it
  // is found with end 17 but not with end 12.
  EXPECT_EQ(omJad_indexOf("MIDP-2.0 MIDP-1.0", 0, 17, "MIDP", 4), 0);
  EXPECT_EQ(omJad_indexOf("MIDP-2.0 MIDP-1.0", 1, 17, "MIDP", 4), 9);
  EXPECT_EQ(omJad_indexOf("MIDP-2.0 MIDP-1.0", 1, 12, "MIDP", 4), kJadNotFound);
  EXPECT_EQ(omJad_indexOf("abc", 2, 1, "c", 1), kJadBadArgument);
  EXPECT_EQ(omJad_indexOf("abc", 0, 3, "", 0), kJadBadArgument);
}

}  // namespace
}  // namespace quor
