// UTF-8 <-> UTF-16 string entry points: one unit at a time, no four-byte forms out,
// lenient in.
#include "interp/charset/string_conversion.h"

namespace quor {

namespace {

// A surrogate is measured like any other unit, so a pair takes 3 + 3 = 6 bytes.
int utf8LengthOfUnit(std::uint16_t unit) { return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3; }

// Continuation bytes a lead byte announces and its value bits; -1 for a byte that
// cannot start a sequence (a continuation byte, 0xFE, 0xFF).
int announcedContinuations(unsigned lead, unsigned* valueBits) {
  if (lead < 0x80) {
    *valueBits = lead;
    return 0;
  }
  // For 0xE3 the second row matches: 0xE3 & 0xF0 is 0xE0, giving 2 continuations and the value
  // bits 0x3.
  static constexpr struct {
    unsigned mask, pattern;
    int continuations;
  } kLeads[] = {{0xE0, 0xC0, 1}, {0xF0, 0xE0, 2}, {0xF8, 0xF0, 3}, {0xFC, 0xF8, 4}, {0xFE, 0xFC, 5}};
  for (const auto& l : kLeads)
    if ((lead & l.mask) == l.pattern) {
      *valueBits = lead & ~l.mask & 0xFF;
      return l.continuations;
    }
  return -1;
}

}  // namespace

// Returns count when all units fit, -1 when dst fills and -2 for bad arguments.
int utf16ToUtf8(const std::uint16_t* src, int count, std::uint8_t* dst, int dstLen, int* outWritten) {
  if (!src || !dst || count < 0 || dstLen < 0) return -2;
  int pos = 0;
  for (int i = 0; i < count; ++i) {
    unsigned u = src[i];
    int n = utf8LengthOfUnit(static_cast<std::uint16_t>(u));
    // Checked before the first byte is stored, so dst never ends in a partial character.
    if (n > dstLen - pos) {
      if (outWritten) *outWritten = pos;
      return -1;
    }
    if (n == 1) {
      dst[pos++] = static_cast<std::uint8_t>(u);
    } else if (n == 2) {
      dst[pos++] = static_cast<std::uint8_t>(0xC0 | u >> 6);
      dst[pos++] = static_cast<std::uint8_t>(0x80 | (u & 0x3F));
    } else {
      dst[pos++] = static_cast<std::uint8_t>(0xE0 | u >> 12);
      dst[pos++] = static_cast<std::uint8_t>(0x80 | (u >> 6 & 0x3F));
      dst[pos++] = static_cast<std::uint8_t>(0x80 | (u & 0x3F));
    }
  }
  if (outWritten) *outWritten = pos;
  return count;
}

int utf16ToUtf8Length(const std::uint16_t* src, int count) {
  if (!src || count < 0) return -1;
  int length = 0;
  for (int i = 0; i < count; ++i) length += utf8LengthOfUnit(src[i]);
  return length;
}

// Returns the source bytes consumed, which is less than srcLen when the last sequence is cut off;
// -1 means dst is full, -2 bad arguments.
int utf8ToUtf16(const std::uint8_t* src, int srcLen, std::uint16_t* dst, int dstLen, int* outWritten, int* outBad,
                std::uint16_t replacement) {
  if (!src || !dst || srcLen < 0 || dstLen < 0) return -2;
  if (outBad) *outBad = 0;
  // Zero selects U+FFFD, so U+0000 cannot be the replacement.
  if (replacement == 0) replacement = 0xFFFD;
  int pos = 0;
  int i = 0;
  while (i < srcLen) {
    unsigned value;
    int continuations = announcedContinuations(src[i], &value);
    bool good = continuations >= 0;
    if (continuations > srcLen - i - 1) break;  // cut off: the caller keeps the rest
    int length = 1 + (continuations > 0 ? continuations : 0);
    for (int k = 1; k < length; ++k) {
      unsigned b = src[i + k];
      // A wrong byte spoils the sequence but is still consumed with it: E3 41 42 becomes one
      // replacement.
      if ((b & 0xC0) != 0x80) good = false;
      value = value << 6 | (b & 0x3F);
    }
    // F0 9F 98 80 gives 0x1F600, too large for one unit, so it is replaced and not split into
    // surrogates.
    if (value > 0xFFFF) good = false;
    // Tested once a complete sequence is waiting, so a dst of exactly the needed size succeeds.
    if (pos >= dstLen) {
      if (outWritten) *outWritten = pos;
      return -1;
    }
    if (!good && outBad) ++*outBad;
    dst[pos++] = good ? static_cast<std::uint16_t>(value) : replacement;
    i += length;
  }
  if (outWritten) *outWritten = pos;
  return i;
}

// Steps by announced lengths as utf8ToUtf16 does. Good and bad sequences both yield one unit
// there, so this count is the room it needs.
int utf8ToUtf16Length(const std::uint8_t* src, int srcLen) {
  if (!src || srcLen < 0) return -1;
  int count = 0;
  int i = 0;
  while (i < srcLen) {
    unsigned value;
    int continuations = announcedContinuations(src[i], &value);
    int length = 1 + (continuations > 0 ? continuations : 0);
    if (length > srcLen - i) break;
    ++count;
    i += length;
  }
  return count;
}

}  // namespace quor
