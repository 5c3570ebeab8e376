// Checks and time arithmetic of TV reservations ("YYYYMMDDhhmm" in the handset's clock,
// Asia/Tokyo, whatever the host's zone).
#pragma once

#include <string>

#include "status_setting.h"

// Calendar seconds of the text's handset time plus the minutes; -1 when not representable.
long long ParseReserveTime(const std::string& text, int minutes);
// 1 when a is later, 0 when equal, -1 when earlier.
int CompareReserveTimes(long long a, long long b);
// True when the end is less than 60 or more than 14400 seconds after the start.
bool IsReserveDurationInvalid(long long start, long long end);
// True when any of the first 12 characters is not a decimal digit.
bool IsReserveTimeTextInvalid(const std::string& text);
// True when a byte below 0x80 is a control character (below 0x20 or 0x7F).
bool HasControlCharacters(const char* text);
// Valid channels: 1-62 analogue (1), 13-63 cable (2), 13-62 digital (3).
bool IsTvChannelInvalid(int kind, int channel);
// 1 + the index of the first valid reservation other than `except` that overlaps the
// interval; 0 when none does. Touching ends do not overlap.
int FindOverlappingReserve(const TVInfo& info, const std::string& start, const std::string& end, int except);
