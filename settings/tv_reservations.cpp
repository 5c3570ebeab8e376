/*
 * Keeps the list of TV reservations and converts their twelve-digit time texts to calendar seconds
 * and back. The list is a fixed array with a count: the entries below the count are the live ones,
 * without gaps. HandsetTimeText adds nine hours before a UTC library call and ParseReserveTime
 * subtracts them after one, so the host's zone has no influence. The overlap search brings both
 * intervals to seconds before it compares them.
 */
#include "tv_reservations.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int Digits(const std::string& text, size_t at, size_t count) { return std::atoi(text.substr(at, count).c_str()); }

// Reservation texts are the handset's wall-clock times: applications run in Asia/Tokyo
// (UTC+9 all year), whatever zone the host is set to.
constexpr long long kHandsetZoneSeconds = 9 * 3600;

// The handset's wall-clock time of calendar seconds t, as "YYYYMMDDhhmm".
std::string HandsetTimeText(long long t) {
  // Shifting first and then splitting as UTC gives Tokyo fields: t = 0 becomes "197001010900".
  const std::time_t shifted = static_cast<std::time_t>(t + kHandsetZoneSeconds);
  std::tm wall{};
  gmtime_r(&shifted, &wall);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", wall.tm_year + 1900, wall.tm_mon + 1, wall.tm_mday,
                wall.tm_hour, wall.tm_min);
  return text;
}

}  // namespace

int TVInfo::AddReserve(const TVReserve& reserve) {
  if (m_reserveCount < 0 || m_reserveCount >= kMaxReserves) return 0;
  m_reserves[m_reserveCount] = reserve;
  ++m_reserveCount;
  return 1;
}

// The pointer leads into the array itself, so after RemoveReserve of this or an earlier index it
// shows the reservation that moved into the slot.
TVReserve* TVInfo::GetReserve(int n) {
  return n >= 0 && n < m_reserveCount && n < kMaxReserves ? &m_reserves[n] : nullptr;
}

const TVReserve* TVInfo::GetReserve(int n) const {
  return n >= 0 && n < m_reserveCount && n < kMaxReserves ? &m_reserves[n] : nullptr;
}

int TVInfo::RemoveReserve(int n) {
  if (n < 0 || n >= m_reserveCount || m_reserveCount > kMaxReserves) return 0;
  for (int i = n; i + 1 < m_reserveCount; ++i) m_reserves[i] = m_reserves[i + 1];
  --m_reserveCount;
  return 1;
}

int TVInfo::ClearReserves() {
  m_reserveCount = 0;
  m_recording = 0;
  return 1;
}

void TVReserve::SetDefaultTimes(int minutes) { SetDefaultTimes(minutes, static_cast<long long>(std::time(nullptr))); }

void TVReserve::SetDefaultTimes(int minutes, long long now) {
  const long long wall = now + kHandsetZoneSeconds;
  // At 10:20:00 the remainder is 1200, so 2400 seconds are added and the start is 11:00; at
  // exactly 10:00:00 a whole 3600 are added. The second modulo keeps the remainder from being
  // negative for times before 1970.
  const long long start = now + (3600 - ((wall % 3600) + 3600) % 3600);  // the next full hour
  m_start = HandsetTimeText(start);
  m_end = HandsetTimeText(start + static_cast<long long>(minutes) * 60);
}

long long ParseReserveTime(const std::string& text, int minutes) {
  if (text.size() < 12) return -1;
  std::tm wall{};
  wall.tm_year = Digits(text, 0, 4) - 1900;
  wall.tm_mon = Digits(text, 4, 2) - 1;
  wall.tm_mday = Digits(text, 6, 2);
  wall.tm_hour = Digits(text, 8, 2);
  // The sum may pass 59, because timegm carries it over: "202301312350" plus 20 minutes becomes
  // 00:10 on 1 February.
  wall.tm_min = Digits(text, 10, 2) + minutes;
  wall.tm_sec = 0;
  const std::time_t t = timegm(&wall);
  // With the seconds at zero a real result is a multiple of 60, so -1 can only mean failure.
  return t == static_cast<std::time_t>(-1) ? -1 : static_cast<long long>(t) - kHandsetZoneSeconds;
}

int CompareReserveTimes(long long a, long long b) { return a > b ? 1 : a == b ? 0 : -1; }

bool IsReserveDurationInvalid(long long start, long long end) {
  const long long seconds = end - start;
  return seconds < 60 || seconds > 14400;
}

bool IsReserveTimeTextInvalid(const std::string& text) {
  if (text.size() < 12) return true;
  for (size_t i = 0; i < 12; ++i) {
    if (text[i] < '0' || text[i] > '9') return true;
  }
  return false;
}

bool HasControlCharacters(const char* text) {
  if (text == nullptr) return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if ((*p < 0x80 && *p < 0x20) || *p == 0x7F) return true;
  }
  return false;
}

bool IsTvChannelInvalid(int kind, int channel) {
  switch (kind) {
    case 1: return channel < 1 || channel > 62;
    case 2: return channel < 13 || channel > 63;
    case 3: return channel < 13 || channel > 62;
    default: return true;
  }
}

int FindOverlappingReserve(const TVInfo& info, const std::string& start, const std::string& end, int except) {
  const long long s = ParseReserveTime(start, 0);
  const long long e = ParseReserveTime(end, 0);
  for (int i = 0; i < info.m_reserveCount && i < TVInfo::kMaxReserves; ++i) {
    if (i == except) continue;
    const long long rs = ParseReserveTime(info.m_reserves[i].m_start, 0);
    const long long re = ParseReserveTime(info.m_reserves[i].m_end, 0);
    // Each interval includes its start but not its end: 11:00-12:00 against a stored 10:00-11:00
    // fails all four tests, while 10:30-12:00 passes the first.
    const bool overlaps = (s >= rs && s < re) || (rs < e && re >= e) || (rs >= s && rs < e) || (s < re && e >= re);
    if (overlaps) return i + 1;
  }
  return 0;
}
