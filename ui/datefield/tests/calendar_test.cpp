// Calendar rules of the date field: the change of calendar in October 1582, leap years
// on both sides of it, weekdays, and the date and time lines a field shows.
#include <gtest/gtest.h>

#include <cstdint>

#include "ui/datefield/calendar.h"

namespace {

TEST(Calendar, ValidDatesAcrossTheChangeOfCalendar) {
  struct Case {
    std::int32_t year, month, day;
    bool valid;
  } cases[] = {
      {1582, 9, 15, true},  {1582, 9, 4, true},   {1582, 9, 10, false}, {1582, 9, 5, false},
      {1582, 9, 14, false}, {1500, 1, 29, true},  // Julian: every fourth year
      {1700, 1, 29, false}, {1600, 1, 29, true},  {2000, 1, 29, true},  {1900, 1, 29, false},
      {2024, 1, 29, true},  {2023, 1, 29, false}, {2023, 3, 31, false}, {2023, 11, 31, true},
      {2023, 12, 1, false}, {2023, -1, 1, false}, {2023, 0, 0, false},  {0, 0, 1, true},  // any year
  };
  for (const Case& c : cases)
    EXPECT_EQ(calendarIsValid(c.year, c.month, c.day, 0, 0), c.valid) << c.year << "-" << c.month << "-" << c.day;
  EXPECT_FALSE(calendarIsValid(2023, 0, 1, 24, 0));
  EXPECT_FALSE(calendarIsValid(2023, 0, 1, 0, 60));
  EXPECT_TRUE(calendarIsValid(2023, 0, 1, 23, 59));
  EXPECT_TRUE(calendarIsGregorian(1582, 9, 15));
  EXPECT_FALSE(calendarIsGregorian(1582, 9, 4));
}

TEST(Calendar, Weekdays) {
  struct Case {
    std::int32_t year, month, day, weekday;
  } cases[] = {
      {2006, 0, 1, 0},    // Sunday
      {1970, 0, 1, 4},    // Thursday
      {2000, 1, 29, 2},   // Tuesday
      {2026, 11, 15, 2},  // Tuesday
      {1582, 9, 15, 5},   // the first Gregorian day was a Friday
      {1582, 9, 4, 4},    // and the day before it, a Thursday
      {1066, 9, 14, 6},   // Julian: a Saturday
  };
  for (const Case& c : cases) EXPECT_EQ(calendarDayOfWeek(c.year, c.month, c.day), c.weekday) << c.year;
  // Any int year: the Gregorian calendar repeats every 400 years to the weekday.
  for (std::int32_t year : {INT32_MAX, INT32_MAX - 1, 2147483247}) {
    std::int32_t alike = 2000 + year % 400;
    for (std::int32_t month : {0, 1, 11})
      EXPECT_EQ(calendarDayOfWeek(year, month, 31), calendarDayOfWeek(alike, month, 31)) << year << "-" << month;
  }
}

TEST(Calendar, DateAndTimeLines) {
  EXPECT_EQ(RkWexDateFieldFormat(kDateFieldDateLine, nullptr), u"<date>");
  EXPECT_EQ(RkWexDateFieldFormat(kDateFieldTimeLine, nullptr), u"<time>");
  struct Case {
    CalendarValue value;
    std::u16string date, time;
  } cases[] = {
      {{2006, 0, 1, 13, 5}, u"Sun, 01 Jan 2006", u"01:05:00 PM"},
      {{1970, 0, 1, 0, 30}, u"Thu, 01 Jan 1970", u"00:30:00 AM"},
      {{2024, 11, 31, 12, 0}, u"Tue, 31 Dec 2024", u"00:00:00 PM"},  // 12 shows as 00
      {{5, 4, 9, 23, 59}, u"Sat, 09 May 5", u"11:59:00 PM"},         // a one-digit year
      {{12345, 5, 1, 11, 1}, u"Fri, 01 Jun 2345", u"11:01:00 AM"},   // its last four digits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RkWexDateFieldFormat(kDateFieldDateLine, &c.value), c.date);
    EXPECT_EQ(RkWexDateFieldFormat(kDateFieldTimeLine, &c.value), c.time);
  }
  CalendarValue zero{0, 0, 1, 0, 0};
  EXPECT_EQ(RkWexDateFieldFormat(kDateFieldDateLine, &zero).substr(5), u"01 Jan ");  // year 0: no digits
  EXPECT_EQ(calendarPack(11, 31, 23, 59), 11 << 24 | 31 << 16 | 23 << 8 | 59);
}

}  // namespace
