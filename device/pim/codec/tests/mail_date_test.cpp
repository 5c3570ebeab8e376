// Mail date texts, written and read (the tests run with the zone JST-9).
#include <gtest/gtest.h>

#include "device/pim/codec/mail_date.h"

namespace {

using namespace pim;

std::string format(int zoneMinutesEast) {
  // The weekday is set by hand because formatting does not derive it from the date; 125 years
  // since 1900 is 2025.
  MailTime t;
  t.second = 5;
  t.minute = 4;
  t.hour = 3;
  t.dayOfMonth = 2;
  t.month = 0;
  t.yearsSince1900 = 125;
  t.weekday = 4;
  std::string out;
  EXPECT_TRUE(FormatMailDate(out, t, zoneMinutesEast));
  return out;
}

TEST(MailDate, FormatWritesTheZoneAsHoursAndMinutes) {
  EXPECT_EQ(format(540), "Thu, 2 Jan 2025 03:04:05 +0900");
  EXPECT_EQ(format(0), "Thu, 2 Jan 2025 03:04:05 +0000");
  EXPECT_EQ(format(-90), "Thu, 2 Jan 2025 03:04:05 -0130");
  EXPECT_EQ(format(-330), "Thu, 2 Jan 2025 03:04:05 -0530");
  MailTime bad;
  // One past the last month; the default weekday is valid, so the month alone causes the refusal.
  bad.month = 12;
  std::string out = "kept";
  EXPECT_FALSE(FormatMailDate(out, bad, 0));
  EXPECT_EQ(out, "kept");
}

// Holds only when the process runs with TZ set to JST-9, and the other expectations of local time
// rest on it.
TEST(MailDate, LocalZoneOfTheTestRun) { EXPECT_EQ(GetLocalZoneMinutesWest(), -540); }

// Seconds since 1970 UTC, as the mail header's accessor computes them.
std::int64_t utcOf(const std::string& text) {
  const std::int64_t parsed = ParseMailDate(text);
  // Takes the local zone back out of the parsed value: in Japan this adds 32400 seconds. A failed
  // parse stays -1.
  return parsed < 0 ? -1 : parsed - 60 * GetLocalZoneMinutesWest();
}

TEST(MailDate, ParseTableOfTexts) {
  // 2025-01-02 03:04:05 +0900 is 2025-01-01 18:04:05 UTC.
  const std::int64_t utc = 1735754645;
  // The valid texts all name the same instant through different zones, blanks and letter case;
  // 12:34:05 at -0530 is again 18:04:05 UTC. Each of the others breaks one rule of the parser.
  struct Case {
    const char* text;
    std::int64_t expected;
  } cases[] = {
    {"Thu, 2 Jan 2025 03:04:05 +0900", utc},
    {"thu,  2 jan   2025 03:04:05 +0900", utc},
    {"Thu, 2 Jan 2025 03:04:05\t+0900", utc},
    {"Wed, 1 Jan 2025 18:04:05 +0000", utc},
    {"Wed, 1 Jan 2025 12:34:05 -0530", utc},
    {"Thu, 2 Jan 2025 03:04:05 +0900 (JST)", utc},
    {"2 Jan 2025 03:04:05 +0900", -1},
    {"Thu, 2 Jan 2025 03:04:05", -1},
    {"Thu, 2 Jan 2025 03:04:05 +1300", -1},
    {"Thu, 2 Foo 2025 03:04:05 +0900", -1},
    {"Thu, 0 Jan 2025 03:04:05 +0900", -1},
    {"Thu, 2 Jan 1899 03:04:05 +0900", -1},
    {"Thu, 2 Jan 2025 03-04-05 +0900", -1},
    {"Thu, 2 Jan 2025 03:04:05 zone", -1},
    {"Thu, 99999999999 Jan 2025 03:04:05 +0900", -1},
    {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(utcOf(c.text), c.expected) << c.text;
}

}  // namespace
