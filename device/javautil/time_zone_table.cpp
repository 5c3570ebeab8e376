/*
 * Unpacks zone rules and ids from two constant tables. The first word of a row holds the id's
 * position in its low half and the raw offset in its high half; two more words pack the
 * daylight-saving rule. An id is a length byte followed by its characters.
 */
#include "device/javautil/time_zone_table.h"

namespace {

// A signed field of bits bits at shift.
std::int32_t signedField(std::uint32_t word, int shift, int bits) {
  std::int32_t v = static_cast<std::int32_t>((word >> shift) & ((1u << bits) - 1));
  // Values with the top bit set are negative: in 6 bits, 63 is at least 32 and becomes 63 - 64 =
  // -1.
  return v >= (1 << (bits - 1)) ? v - (1 << bits) : v;
}
std::int32_t unsignedField(std::uint32_t word, int shift, int bits) {
  return static_cast<std::int32_t>((word >> shift) & ((1u << bits) - 1));
}

}  // namespace

// The index must lie within the table; callers check it.
TimeZoneRule TimeZoneRuleAt(std::int32_t index) {
  const std::uint32_t* w = kTimeZoneRows[index];
  TimeZoneRule r{};
  r.rawOffset = signedField(w[0], 16, 16);
  r.startTime = unsignedField(w[1], 0, 11);
  r.endTime = unsignedField(w[1], 11, 11);
  r.save = unsignedField(w[1], 22, 6);
  r.startMonth = unsignedField(w[1], 28, 4);
  r.startDay = signedField(w[2], 0, 6);
  r.startDayOfWeek = signedField(w[2], 6, 4);
  r.endMonth = unsignedField(w[2], 10, 4);
  r.endDay = signedField(w[2], 14, 6);
  r.endDayOfWeek = signedField(w[2], 20, 4);
  return r;
}

std::string TimeZoneIdAt(std::int32_t index) {
  if (index < 0 || index >= kTimeZoneCount) return std::string();
  const std::uint8_t* entry = kTimeZoneIds + (kTimeZoneRows[index][0] & 0xFFFF);
  return std::string(reinterpret_cast<const char*>(entry + 1), entry[0]);
}

std::int32_t TimeZoneIndexOf(const char16_t* id, std::int32_t length) {
  if (!id) return -1;
  for (std::int32_t i = 0; i < kTimeZoneCount; ++i) {
    const std::uint8_t* entry = kTimeZoneIds + (kTimeZoneRows[i][0] & 0xFFFF);
    // Equal lengths rule out prefix matches and keep the comparison inside the entry.
    if (entry[0] != length) continue;
    std::int32_t k = 0;
    while (k < length && id[k] == entry[1 + k]) ++k;
    if (k == length) return i;
  }
  return -1;
}
