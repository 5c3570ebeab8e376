/*
 * Decides which calendar a date belongs to and derives month lengths, validity, weekdays and
 * display text from that. calendarDaysInMonth and calendarDayOfWeek both ask calendarIsGregorian,
 * so they agree on the changeover. calendarIsValid builds on the month length,
 * RkWexDateFieldFormat on the weekday. Nothing here keeps state between calls.
 */
#include "ui/datefield/calendar.h"

namespace {

bool gregorianLeap(std::int32_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

// Floor division and modulo, so that years before 1 keep the weekday cycle; 64-bit, so
// that the sums of the weekday formula hold for any int year.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

void appendTwoDigits(std::u16string& out, std::int32_t value) {
  out += static_cast<char16_t>(u'0' + value / 10 % 10);
  out += static_cast<char16_t>(u'0' + value % 10);
}

}  // namespace

bool calendarIsGregorian(std::int32_t year, std::int32_t month, std::int32_t day) {
  if (year != 1582) return year > 1582;
  if (month != 9) return month > 9;
  return day >= 15;
}

std::int32_t calendarDaysInMonth(std::int32_t year, std::int32_t month) {
  switch (month) {
    case 0: case 2: case 4: case 6: case 7: case 9: case 11: return 31;
    case 3: case 5: case 8: case 10: return 30;
    case 1:
      // One February day decides for the whole month. February 1582 is still Julian; 1500 gets 29
      // days, 1900 gets 28.
      if (calendarIsGregorian(year, 1, 15)) return gregorianLeap(year) ? 29 : 28;
      return floorMod(year, 4) == 0 ? 29 : 28;
    default: return 0;
  }
}

bool calendarIsValid(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute) {
  if (month < 0 || month > 11 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
  if (day < 1 || day > calendarDaysInMonth(year, month)) return false;
  // October 1582 still reports 31 days, so the removed days pass the length test and need this
  // check of their own.
  return !(year == 1582 && month == 9 && day >= 5 && day <= 14);
}

std::int32_t calendarDayOfWeek(std::int32_t year, std::int32_t month, std::int32_t day) {
  std::int64_t m = std::int64_t{month} + 1, y = year;
  // January and February count as months 13 and 14 of the year before, which puts the leap day
  // last. For 1 January 2006, y is 2005 and e is 35; 501 + 2005 + 35 + 5 + 1 - 20 = 2527, a
  // multiple of 7, so Sunday.
  if (month < 2) m = std::int64_t{month} + 13, y = std::int64_t{year} - 1;
  std::int64_t e = (13 * m + 8) / 5;
  if (calendarIsGregorian(year, month, day))
    return static_cast<std::int32_t>(floorMod(floorDiv(y, 4) + y + e + floorDiv(y, 400) + day - floorDiv(y, 100), 7));
  // The 5 joins the two calendars: 4 October 1582 gives 4, Thursday, and 15 October gives 5,
  // Friday.
  return static_cast<std::int32_t>(floorMod(y + e + floorDiv(y, 4) + day + 5, 7));
}

std::u16string RkWexDateFieldFormat(std::int32_t line, const CalendarValue* value) {
  static const char16_t kWeekdays[] = u"SunMonTueWedThuFriSat";
  static const char16_t kMonths[] = u"JanFebMarAprMayJunJulAugSepOctNovDec";
  if (!value) return line == kDateFieldDateLine ? u"<date>" : u"<time>";
  std::u16string out;
  if (line == kDateFieldDateLine) {
    std::int32_t weekday = calendarDayOfWeek(value->year, value->month, value->day);
    out.append(kWeekdays + 3 * weekday, 3);
    out += u", ";
    appendTwoDigits(out, value->day);
    out += u' ';
    // A month outside 0 to 11 would index outside the table, so it shows as Jan.
    out.append(kMonths + 3 * (value->month >= 0 && value->month < 12 ? value->month : 0), 3);
    out += u' ';
    // The last four digits of the year, without leading zeros; a year of 0 gives none.
    std::int32_t year = value->year < 0 ? -(value->year % 10000) : value->year % 10000;
    std::u16string digits;
    for (; year > 0; year /= 10) digits.insert(digits.begin(), static_cast<char16_t>(u'0' + year % 10));
    return out + digits;
  }
  std::int32_t hour = value->hour;
  bool afternoon = hour >= 12;
  if (afternoon) hour -= 12;
  appendTwoDigits(out, hour);
  out += u':';
  appendTwoDigits(out, value->minute);
  out += afternoon ? u":00 PM" : u":00 AM";
  return out;
}
