// The handset's time-zone table: 320 zones, each three words (the ID's offset in the ID
// list and the raw offset; the daylight-saving times, amount and start month; the start
// and end days, days of week and the end month), and the ID list of length-prefixed
// ASCII IDs ended by a zero length. The table itself (time_zone_data.cpp) is generated
// into the build tree by gen/time_zone_table_gen.py.
#pragma once

#include <cstdint>
#include <string>

constexpr std::int32_t kTimeZoneCount = 320;

extern const std::uint8_t kTimeZoneIds[];
extern const std::uint32_t kTimeZoneRows[kTimeZoneCount][3];

// One zone's fields, minutes for the offsets and times; save 0 for no daylight saving.
struct TimeZoneRule {
  std::int32_t rawOffset, save;
  std::int32_t startMonth, startDay, startDayOfWeek, startTime;
  std::int32_t endMonth, endDay, endDayOfWeek, endTime;
};

TimeZoneRule TimeZoneRuleAt(std::int32_t index);
// The ID of zone 0..319 (empty for any other index).
std::string TimeZoneIdAt(std::int32_t index);
// The index of the zone whose ID is exactly the text; -1 when none.
std::int32_t TimeZoneIndexOf(const char16_t* id, std::int32_t length);
