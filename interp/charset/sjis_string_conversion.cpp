// Shift_JIS <-> UTF-16 string entry points over the string cores.
#include "interp/charset/sjis_mapping.h"
#include "interp/charset/sjis_string_core.h"
#include "interp/charset/string_conversion.h"

namespace quor {

namespace {

// The upper 16 bits carry the replacement. A replacement of 0 lets the core choose its default:
// "?" towards Shift_JIS, U+FFFD towards UTF-16.
std::uint32_t replaceFlags(std::uint16_t replacement) {
  return kSjisCoreReplace | static_cast<std::uint32_t>(replacement) << 16;
}

}  // namespace

int sjisToUtf16(const std::uint8_t* src, int srcLen, std::uint16_t* dst, int dstCap, int* outWritten,
                std::uint8_t* pendingLead, int* outBadBytes, std::uint16_t replacement) {
  if (!src || !dst || srcLen < 0 || dstCap < 0) return -2;
  // Stands in when the caller passes no cell; a lead byte at the very end of the input is then
  // lost when the call returns.
  std::uint8_t oneCallCell = 0;
  int written = 0;
  // sjisToUtf16Core refuses a null position pointer, whereas utf16ToSjisCore accepts one.
  int* writtenCell = outWritten ? outWritten : &written;
  return sjisToUtf16Core(src, 0, srcLen, dst, 0, dstCap, writtenCell, pendingLead ? pendingLead : &oneCallCell,
                         outBadBytes, replaceFlags(replacement));
}

// Counts without decoding, so invalid pairs count as one unit and a final lead byte as none.
int sjisToUtf16Length(const std::uint8_t* src, int srcLen) {
  if (!src || srcLen < 0) return -1;
  int count = 0;
  sjisToUtf16Core(src, 0, srcLen, nullptr, 0, 0, &count, nullptr, nullptr, kSjisCoreCount);
  return count;
}

int utf16ToSjis(const std::uint16_t* src, int srcLen, std::uint8_t* dst, int dstCap, int* outWritten,
                int* outUnmapped, std::uint16_t replacement) {
  if (!src || !dst || srcLen < 0 || dstCap < 0) return -2;
  return utf16ToSjisCore(src, 0, srcLen, dst, 0, dstCap, outWritten, outUnmapped, replaceFlags(replacement));
}

// The result is meant for sizing a buffer and can exceed what utf16ToSjis writes.
int utf16ToSjisLength(const std::uint16_t* src, int srcLen) {
  if (!src || srcLen < 0) return -1;
  int count = 0;
  utf16ToSjisCore(src, 0, srcLen, nullptr, 0, 0, &count, nullptr, kSjisCoreCount);
  return count;
}

std::uint16_t sjisCharToUtf16(int code) {
  std::uint16_t value = static_cast<std::uint16_t>(code);
  std::uint16_t unit = sjisValueToUnicode(value);
  // A NUL stays NUL; only a nonzero code without a mapping becomes "?".
  return unit == 0 && value != 0 ? '?' : unit;
}

std::uint16_t utf16CharToSjis(std::uint16_t unit) {
  std::uint16_t code = unicodeToSjisValue(unit);
  return code == 0 && unit != 0 ? '?' : code;
}

}  // namespace quor
