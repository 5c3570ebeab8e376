// Calendar rules of the date field and its editor: the Julian calendar up to 4 October
// 1582, the Gregorian one from 15 October 1582 on (the ten days between never existed),
// weekdays by Zeller's congruence, and the two text lines a date field shows. Months run
// 0 (January) to 11; values are local calendar parts, no time zone.
#pragma once

#include <cstdint>
#include <string>

bool calendarIsGregorian(std::int32_t year, std::int32_t month, std::int32_t day);
std::int32_t calendarDaysInMonth(std::int32_t year, std::int32_t month);
bool calendarIsValid(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute);
// 0 Sunday to 6 Saturday.
std::int32_t calendarDayOfWeek(std::int32_t year, std::int32_t month, std::int32_t day);

// The packed value of messages and events: month << 24 | day << 16 | hour << 8 | minute.
constexpr std::int32_t calendarPack(std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(month & 0xFF) << 24 | (day & 0xFF) << 16 |
                                   (hour & 0xFF) << 8 | (minute & 0xFF));
}

struct CalendarValue {
  std::int32_t year = 1970;
  std::int32_t month = 0;
  std::int32_t day = 1;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
};

enum : std::int32_t { kDateFieldDateLine = 1, kDateFieldTimeLine = 2 };

// The date line ("Sun, 01 Jan 2006") or the time line ("01:05:00 PM") of a value, or
// "<date>" and "<time>" without one. Years below 1 show their last digits without sign.
std::u16string RkWexDateFieldFormat(std::int32_t line, const CalendarValue* value);
