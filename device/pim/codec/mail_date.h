// Mail date texts ("Sun, 5 Jan 2025 09:30:00 +0900") both ways.
#pragma once

#include <cstdint>
#include <string>

namespace pim {

struct MailTime {
  int second = 0;
  int minute = 0;
  int hour = 0;
  int dayOfMonth = 1;
  int month = 0;          // 0-11
  int yearsSince1900 = 0;
  int weekday = 0;        // 0 = Sunday
};

// False (output unchanged) for a weekday or month out of range.
bool FormatMailDate(std::string& out, const MailTime& time, int zoneMinutesEast);
// The date's local fields read as local time minus the zone, or -1 when it does not parse.
std::int64_t ParseMailDate(const std::string& text);
// Minutes west of UTC of the C run-time's zone (-540 for Japan).
int GetLocalZoneMinutesWest();
// The text of the current local time with the local zone.
std::string FormatCurrentMailDate();

}  // namespace pim
