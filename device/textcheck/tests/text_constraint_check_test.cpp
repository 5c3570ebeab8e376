// The text check by constraint kind: a table of texts per kind, with and without the
// "jtwi.supported" option.
#include <gtest/gtest.h>

#include <string>

#include "device/textcheck/text_constraint_check.h"

namespace {

struct Case {
  std::int32_t kind;
  std::u16string text;
  bool accepted;
};

bool check(const Case& c) {
  return TextVerifyByConstraint(c.kind, c.text.data(), static_cast<std::int32_t>(c.text.size())) == 1;
}

TEST(TextConstraintCheck, EachKindTakesItsTexts) {
  SetJtwiOptionForTest(false);
  const Case cases[] = {
      {kTextAny, u"\ue001\n\uff71 any", true},
      {7, u"\ue001", true},  // an unknown kind takes everything
      {kTextNumeric, u"", true},
      {kTextNumeric, u"-12", true},
      {kTextNumeric, u"-", true},
      {kTextNumeric, u"1-2", false},
      {kTextNumeric, u"1.5", false},
      {kTextNumeric, u"\uff11", false},  // full-width digits are no digits
      {kTextPhoneNumber, u"+81(3)1234-5678,P#*", true},
      {kTextPhoneNumber, u"03 1234", false},
      {kTextPhoneNumber, u"p", false},
      {kTextDecimal, u"-3.25", true},
      {kTextDecimal, u".5", true},
      {kTextDecimal, u"-", true},
      {kTextDecimal, u"", true},
      {kTextDecimal, u".", false},      // a dot needs a digit
      {kTextDecimal, u"-.", false},
      {kTextDecimal, u"1.2.3", false},
      {kTextDecimal, u"1-2", false},
      {kTextEmailAddr, u"me@example.com", true},
      {kTextEmailAddr, u"me\n@example.com", false},
      {kTextEmailAddr, u"me\r", false},
      {kTextEmailAddr, u"\u00a0", false},
      {kTextEmailAddr, u"\ue05e", false},   // a pictograph
      {kTextEmailAddr, u"\ue05f", true},    // just past the page
      {kTextUrl, u"http://\uff71", false},  // half-width katakana
      {kTextUrl, u"http://\u65e5\u672c", true},
      {kTextInternet, u"line\nbreak", true},
      {kTextInternet, u"\ue501", false},
      {kTextInternet, u"\uff9f", false},
      {kTextHankaku, u"abc\u00a0\uff61\uff9f\x7f", true},
      {kTextHankaku, u"\u00e9", false},
      {kTextHankaku, u"\u3042", false},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c), c.accepted) << c.kind << " " << c.text.size();
  EXPECT_EQ(TextVerifyByConstraint(kTextNumeric, nullptr, 5), 1);  // no text: acceptable
}

TEST(TextConstraintCheck, TheJtwiOptionLetsMailAndUrlsTakeEverything) {
  SetJtwiOptionForTest(true);
  EXPECT_TRUE(check({kTextEmailAddr, u"\ue001\n\uff71", true}));
  EXPECT_TRUE(check({kTextUrl, u"\u00a0\r", true}));
  EXPECT_FALSE(check({kTextInternet, u"\ue001", false}));  // the others keep their rules
  // Read once: without a platform option the answer is "not present", and it stays.
  ResetJtwiOption();
  CheckJtwiOption();
  EXPECT_FALSE(check({kTextUrl, u"\n", false}));
  CheckJtwiOption();
  EXPECT_FALSE(check({kTextUrl, u"\n", false}));
}

TEST(TextConstraintCheck, TheUtilityCheckKnowsMailAddressesAndPhoneNumbersOnly) {
  SetJtwiOptionForTest(true);  // it does not relax the mail rule here
  struct { std::int32_t kind; std::u16string text; std::int32_t accepted; } cases[] = {
      {kTextEmailAddr, u"me@example.com", 1}, {kTextEmailAddr, u"me\n", 0}, {kTextEmailAddr, u"\ue001", 0},
      {kTextPhoneNumber, u"+81(3)1234-5678", 1}, {kTextPhoneNumber, u"p", 0},
      {kTextNumeric, u"123", 0},  // even digits: the kind is not one of the two
      {kTextUrl, u"http://a", 0}, {0, u"a", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextVerifyForUtility(c.kind, c.text.data(), static_cast<std::int32_t>(c.text.size())), c.accepted)
        << c.kind;
  EXPECT_EQ(TextVerifyForUtility(kTextNumeric, nullptr, 0), 1);
}

}  // namespace
