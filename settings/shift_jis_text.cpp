/*
 * Converts text between Shift_JIS, UTF-8 and UTF-16LE, with UTF-16 units as the middle step. The
 * two conversions that return an optional refuse text they cannot convert in full, which lets
 * callers keep the original bytes.
 */
#include "shift_jis_text.h"

#include <cstdint>
#include <vector>

#include "interp/charset/string_conversion.h"

// Settings texts use the system's one Shift_JIS mapping, so that a name typed in a
// dialog and the same name seen by the handset are the same bytes.
namespace {

std::vector<std::uint16_t> Utf16Units(std::string_view utf16le) {
  std::vector<std::uint16_t> units(utf16le.size() / 2);
  for (size_t i = 0; i < units.size(); ++i) {
    // Low byte first: the bytes 42 30 give 0x3042. The casts stop bytes from 0x80 up being
    // sign-extended. An odd last byte is dropped by the halved size.
    units[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(utf16le[2 * i]) |
                                          static_cast<unsigned char>(utf16le[2 * i + 1]) << 8);
  }
  return units;
}

// Shift_JIS from UTF-16; nullopt when a unit has no form and strict is set.
std::optional<std::string> SjisFromUnits(const std::vector<std::uint16_t>& units, bool strict) {
  // Two bytes per unit is the most Shift_JIS needs; the surplus is cut off below.
  std::string out(units.size() * 2, '\0');
  int written = 0, unmapped = 0;
  int n = static_cast<int>(units.size());
  if (quor::utf16ToSjis(units.data(), n, reinterpret_cast<std::uint8_t*>(out.data()), static_cast<int>(out.size()),
                        &written, &unmapped, 0) < 0 ||
      (strict && unmapped > 0)) {
    return std::nullopt;
  }
  out.resize(written);
  return out;
}

}  // namespace

std::string Utf16LeToShiftJis(std::string_view utf16le) {
  return SjisFromUnits(Utf16Units(utf16le), false).value_or(std::string());
}

std::optional<std::string> ShiftJisToUtf8(std::string_view sjis) {
  auto* src = reinterpret_cast<const std::uint8_t*>(sjis.data());
  int srcLen = static_cast<int>(sjis.size());
  std::vector<std::uint16_t> units(sjis.size());
  int count = 0, bad = 0;
  // A lead byte still pending at the end means the text stops inside a two-byte character, and it
  // is refused.
  std::uint8_t pendingLead = 0;
  if (quor::sjisToUtf16(src, srcLen, units.data(), srcLen, &count, &pendingLead, &bad, 0) < 0 || bad > 0 ||
      pendingLead != 0) {
    return std::nullopt;
  }
  // One unit needs at most 3 bytes in UTF-8; a surrogate pair needs 4 for its two units.
  std::string out(static_cast<size_t>(count) * 3, '\0');
  int written = 0;
  if (quor::utf16ToUtf8(units.data(), count, reinterpret_cast<std::uint8_t*>(out.data()), static_cast<int>(out.size()),
                        &written) < 0) {
    return std::nullopt;
  }
  out.resize(written);
  return out;
}

std::optional<std::string> Utf8ToShiftJis(std::string_view utf8) {
  auto* src = reinterpret_cast<const std::uint8_t*>(utf8.data());
  int srcLen = static_cast<int>(utf8.size());
  std::vector<std::uint16_t> units(utf8.size());
  int count = 0, bad = 0;
  // The whole input must be consumed, so a sequence cut off at the end fails as well.
  if (quor::utf8ToUtf16(src, srcLen, units.data(), srcLen, &count, &bad, 0) != srcLen || bad > 0) {
    return std::nullopt;
  }
  // The buffer had one unit per input byte; without this cut its unused zeros would be converted
  // too.
  units.resize(count);
  return SjisFromUnits(units, true);
}
