/*
 * Reads numbers, versions and comma-separated fields out of counted byte strings, in place:
 * returned pointers lead into the caller's text, which must outlive them. The version parser hands
 * its parts to the integer parser and passes on the first failing status, and the validity check
 * adds a range limit on top. Field lookup ends in the trimming function, which fills in the length
 * and status. Quoting alone builds a new string, and no state is kept between calls.
 */
#include "archive/jad_text.h"

#include <cstring>
#include <limits>

namespace quor {

namespace {

// This is also a legal result: "2147483647" parses to it with an OK status, so callers must test
// the status and not the number.
constexpr std::int32_t kNumberFailure = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMaxVersionPart = 99;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A length of 0 finds nothing, which is the case after a trailing comma or dot.
const char* findByte(const char* text, std::int32_t length, char byte) {
  return static_cast<const char*>(std::memchr(text, byte, static_cast<std::size_t>(length)));
}

}  // namespace

std::int32_t omJad_parseInt(const char* text, std::int32_t length, std::int32_t* status) {
  if (text == nullptr || length <= 0) {
    omArchive_setStatus(status, kJadBadArgument);
    return kNumberFailure;
  }
  bool negative = text[0] == '-';
  std::int32_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == length) {
    omArchive_setStatus(status, kJadSyntaxError);
    return kNumberFailure;
  }
  std::int64_t magnitude = 0;
  // The negative limit is one larger, 2,147,483,648, so the smallest 32-bit number still parses.
  // The magnitude is 64-bit so that it can pass either limit without wrapping.
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                      : std::numeric_limits<std::int32_t>::max();
  bool overflow = false;
  for (; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      omArchive_setStatus(status, kJadSyntaxError);
      return kNumberFailure;
    }
    // After an overflow the digits are no longer added up, but the loop goes on checking
    // characters: "99999999999x" is a syntax error, not an overflow.
    if (!overflow) magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) overflow = true;
  }
  if (overflow) {
    omArchive_setStatus(status, kJadOverflow);
    return negative ? std::numeric_limits<std::int32_t>::min() : kNumberFailure;
  }
  omArchive_setStatus(status, kJadOk);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t omJad_indexOf(const char* text, std::int32_t start, std::int32_t end, const char* pattern,
                           std::int32_t patternLength) {
  if (text == nullptr || pattern == nullptr || start < 0 || end < start || patternLength < 1) return kJadBadArgument;
  // The whole pattern must fit before end: with end 5 and a pattern of 2 bytes, the last index
  // tried is 3.
  for (std::int32_t i = start; i + patternLength <= end; ++i) {
    if (std::memcmp(text + i, pattern, static_cast<std::size_t>(patternLength)) == 0) return i;
  }
  return kJadNotFound;
}

const char* omJad_trim(const char* text, std::int32_t length, std::int32_t* newLength, std::int32_t* status) {
  if (text == nullptr || length < 0) {
    omArchive_setStatus(newLength, 0);
    omArchive_setStatus(status, kJadBadArgument);
    return nullptr;
  }
  std::int32_t first = 0;
  while (first < length && isBlank(text[first])) ++first;
  std::int32_t last = length;
  while (last > first && isBlank(text[last - 1])) --last;
  omArchive_setStatus(newLength, last - first);
  omArchive_setStatus(status, kJadOk);
  // An all-blank text gives a pointer to its end with length 0, not null.
  return text + first;
}

const char* getAttributeField(const char* text, std::int32_t length, std::int32_t field, std::int32_t* fieldLength,
                              std::int32_t* status) {
  omArchive_setStatus(fieldLength, 0);
  if (text == nullptr || length < 0 || field < 0) {
    omArchive_setStatus(status, kJadBadArgument);
    return nullptr;
  }
  const char* begin = text;
  const char* end = text + length;
  // Each round steps over one comma. In "a, b,,c" field 1 is "b", field 2 is empty but found, and
  // field 4 is not found.
  for (std::int32_t n = 0; n < field; ++n) {
    const char* comma = findByte(begin, static_cast<std::int32_t>(end - begin), ',');
    if (comma == nullptr) {
      omArchive_setStatus(status, kJadNotFound);
      return nullptr;
    }
    begin = comma + 1;
  }
  const char* comma = findByte(begin, static_cast<std::int32_t>(end - begin), ',');
  const char* fieldEnd = comma != nullptr ? comma : end;
  return omJad_trim(begin, static_cast<std::int32_t>(fieldEnd - begin), fieldLength, status);
}

std::int32_t countAttributeFields(const char* text, std::int32_t length) {
  if (text == nullptr || length < 0) return kJadBadArgument;
  std::int32_t fields = 1;
  for (std::int32_t i = 0; i < length; ++i) fields += text[i] == ',' ? 1 : 0;
  return fields;
}

std::int32_t omJad_parseVersion(const char* text, std::int32_t length, std::int32_t* major, std::int32_t* minor,
                                std::int32_t* micro) {
  if (text == nullptr || length < 0) return kJadBadArgument;
  const char* firstDot = findByte(text, length, '.');
  if (firstDot == nullptr) return kJadNotFound;
  const char* end = text + length;
  const char* minorStart = firstDot + 1;
  const char* secondDot = findByte(minorStart, static_cast<std::int32_t>(end - minorStart), '.');
  const char* minorEnd = secondDot != nullptr ? secondDot : end;
  std::int32_t status = kJadOk;
  // The third part stays 0 when there is no second dot, so "1.2" reads as 1, 2, 0.
  std::int32_t parts[3] = {0, 0, 0};
  parts[0] = omJad_parseInt(text, static_cast<std::int32_t>(firstDot - text), &status);
  if (status != kJadOk) return status;
  parts[1] = omJad_parseInt(minorStart, static_cast<std::int32_t>(minorEnd - minorStart), &status);
  if (status != kJadOk) return status;
  if (secondDot != nullptr) {
    parts[2] = omJad_parseInt(secondDot + 1, static_cast<std::int32_t>(end - secondDot - 1), &status);
    if (status != kJadOk) return status;
  }
  // The outputs are written only after every part has parsed, so a failure leaves them untouched.
  omArchive_setStatus(major, parts[0]);
  omArchive_setStatus(minor, parts[1]);
  omArchive_setStatus(micro, parts[2]);
  return kJadOk;
}

bool omJad_isValidVersion(const char* text, std::int32_t length) {
  std::int32_t parts[3];
  if (omJad_parseVersion(text, length, &parts[0], &parts[1], &parts[2]) != kJadOk) return false;
  for (std::int32_t part : parts) {
    // The integer parser accepts signs, so "-1.0" gets this far and is refused here, while "+1.0"
    // passes.
    if (part < 0 || part > kMaxVersionPart) return false;
  }
  return true;
}

std::string omJad_quoted(const char* text, std::int32_t length) {
  constexpr std::int32_t kShown = 60;
  static const char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  std::int32_t i = 0;
  while (text != nullptr && i < length && i < kShown) {
    auto b = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes follow: one for C2 to DF, two for E0 to EF. Other bytes
    // from 80 up, four-byte characters included, are escaped one by one.
    std::int32_t trailing = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : 0;
    // The length test keeps the check of the following bytes inside the text. C3 A9 is copied as
    // one character, while C3 41 becomes \xc3 and then A.
    bool whole = b >= 0x80 && trailing > 0 && i + trailing < length;
    for (std::int32_t k = 1; whole && k <= trailing; ++k)
      whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (whole) {
      quoted.append(text + i, static_cast<std::size_t>(trailing + 1));
      i += trailing + 1;
      continue;
    }
    // A backslash is doubled so that one in the text cannot be mistaken for the start of an
    // escape.
    if (b >= 0x20 && b < 0x7F && b != '\\') quoted += static_cast<char>(b);
    else if (b == '\\') quoted += "\\\\";
    else quoted += std::string("\\x") + kHex[b >> 4] + kHex[b & 15];
    ++i;
  }
  if (text != nullptr && i < length) quoted += "...";
  return quoted + "\"";
}

}  // namespace quor
