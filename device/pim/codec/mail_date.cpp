/*
 * Turns a broken-down time into a mail header date and such a text back into seconds. Formatting
 * takes its zone in minutes east of UTC, while the C library's zone is reported in minutes west,
 * so the current-time path negates it between the two. Parsing squeezes blanks, cuts the text into
 * fields, checks names and numbers, and lets mktime do the calendar work. mktime applies the
 * process's own zone, so the parsed value still carries that offset and a caller must take it off
 * to get UTC.
 */
#include "device/pim/codec/mail_date.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "device/pim/codec/mail_codec.h"

namespace pim {

namespace {

const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Compares three letters only, so "Thu," with its comma matches. Shorter fields are refused first
// because the comparison reads three bytes unchecked.
int indexOfName(const std::string& field, const char* const* names, int count) {
  if (field.size() < 3) return -1;
  for (int i = 0; i < count; ++i)
    if (CompareNoCasePrefix(field.data(), names[i], 3) == 0) return i;
  return -1;
}

// A decimal number from at most 255 characters (sign allowed); false when no digit.
bool readNumber(const std::string& field, long* value) {
  const std::string text = field.substr(0, 255);
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 10);
  // Text after the digits is ignored; only a field without a leading number fails.
  return end != text.c_str();
}

// The next field up to `separator` from `at`; false when the separator is missing.
bool takeField(const std::string& text, std::size_t& at, char separator, std::string* field) {
  const std::size_t end = text.find(separator, at);
  if (end == std::string::npos) return false;
  *field = text.substr(at, end - at);
  // Moves past the separator only on success; a failed search leaves both position and field as
  // they were.
  at = end + 1;
  return true;
}

std::string squeezeBlanks(const std::string& text) {
  std::string out;
  bool inRun = false;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t';
    if (!blank || !inRun) out += blank ? ' ' : c;
    inRun = blank;
  }
  return out;
}

}  // namespace

bool FormatMailDate(std::string& out, const MailTime& t, int zoneMinutesEast) {
  if (t.weekday < 0 || t.weekday > 6 || t.month < 0 || t.month > 11) return false;
  // Division truncates toward zero, so both parts share the sign: -90 gives -30 + -100 = -130,
  // printed as "-0130".
  const int zone = zoneMinutesEast % 60 + zoneMinutesEast / 60 * 100;
  char text[96];
  std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %+05d", kDayNames[t.weekday], t.dayOfMonth,
                kMonthNames[t.month], t.yearsSince1900 + 1900, t.hour, t.minute, t.second, zone);
  out = text;
  return true;
}

std::int64_t ParseMailDate(const std::string& raw) {
  const std::string text = squeezeBlanks(raw);
  std::size_t at = 0;
  std::string dayName, day, monthName, year, time, zone;
  if (!takeField(text, at, ' ', &dayName) || !takeField(text, at, ' ', &day) ||
      !takeField(text, at, ' ', &monthName) || !takeField(text, at, ' ', &year) ||
      !takeField(text, at, ' ', &time))
    return -1;
  // Stops at the next blank, which drops a trailing "(JST)".
  zone = text.substr(at, text.find(' ', at) == std::string::npos ? std::string::npos : text.find(' ', at) - at);
  std::size_t t = 0;
  std::string hours, minutes;
  if (!takeField(time, t, ':', &hours) || !takeField(time, t, ':', &minutes)) return -1;
  const std::string seconds = time.substr(t);
  const int weekday = indexOfName(dayName, kDayNames, 7);
  const int month = indexOfName(monthName, kMonthNames, 12);
  long dayValue, yearValue, hourValue, minuteValue, secondValue, zoneValue;
  if (weekday < 0 || month < 0) return -1;
  if (!readNumber(day, &dayValue) || !readNumber(year, &yearValue) || !readNumber(hours, &hourValue) ||
      !readNumber(minutes, &minuteValue) || !readNumber(seconds, &secondValue) || !readNumber(zone, &zoneValue))
    return -1;
  if (dayValue <= 0 || yearValue <= 1899 || hourValue < 0 || minuteValue < 0 || secondValue < 0) return -1;
  // Large fields would overflow the broken-down time's ints.
  if (dayValue > 100000 || yearValue > 100000 || hourValue > 100000 || minuteValue > 100000 ||
      secondValue > 100000)
    return -1;
  std::tm broken{};
  broken.tm_sec = static_cast<int>(secondValue);
  broken.tm_min = static_cast<int>(minuteValue);
  broken.tm_hour = static_cast<int>(hourValue);
  broken.tm_mday = static_cast<int>(dayValue);
  broken.tm_mon = month;
  broken.tm_year = static_cast<int>(yearValue - 1900);
  // The fields are read as standard time; mktime also carries excess values over, so 32 January
  // becomes 1 February.
  broken.tm_isdst = 0;
  const std::time_t local = std::mktime(&broken);
  if (local < 0) return -1;
  if (zoneValue < -1200 || zoneValue > 1200) return -1;
  // The zone is hours times 100 plus minutes: -530 splits into -30 and -5, which adds 1800 + 18000
  // seconds.
  return static_cast<std::int64_t>(local) - (zoneValue % 100) * 60 - (zoneValue / 100) * 3600;
}

int GetLocalZoneMinutesWest() {
  tzset();
  return static_cast<int>(timezone / 60);
}

std::string FormatCurrentMailDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  MailTime t;
  t.second = local.tm_sec;
  t.minute = local.tm_min;
  t.hour = local.tm_hour;
  t.dayOfMonth = local.tm_mday;
  t.month = local.tm_mon;
  t.yearsSince1900 = local.tm_year;
  t.weekday = local.tm_wday;
  std::string text;
  // Minutes west become minutes east: -540 is passed as 540 and written "+0900".
  FormatMailDate(text, t, -GetLocalZoneMinutesWest());
  return text;
}

}  // namespace pim
