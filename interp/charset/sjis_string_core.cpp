// String cores of the Shift_JIS mapping.
#include "interp/charset/sjis_string_core.h"

#include "interp/charset/sjis_mapping.h"

namespace quor {

namespace {

// The quick count estimates from byte or unit ranges; the exact count runs the real conversion
// without writing. kSjisCoreExact has no effect unless kSjisCoreCount is set too.
bool isQuickCount(std::uint32_t flags) { return (flags & (kSjisCoreCount | kSjisCoreExact)) == kSjisCoreCount; }
bool isExactCount(std::uint32_t flags) {
  return (flags & (kSjisCoreCount | kSjisCoreExact)) == (kSjisCoreCount | kSjisCoreExact);
}

// Upper bound of the Shift_JIS length for the default replacement.
int quickSjisByteCount(std::uint16_t unit) {
  // No table is consulted. Units outside these ranges count as 2, even one that has no mapping and
  // would end up as a single "?".
  bool singleByte = unit <= 0x80 || unit == 0xA0 || unit == 0xA5 || unit == 0x203E || (unit >= 0xFF61 && unit <= 0xFF9E);
  return singleByte ? 1 : 2;
}

// The bytes one unit becomes: the mapping, or the replacement or pass-through.
int encodeUnitForCore(std::uint16_t unit, std::uint32_t flags, std::uint8_t bytes[2], bool* unmapped) {
  int n = unicodeToSjisCode(unit, bytes, 2);
  *unmapped = n == 0;
  if (n != 0) return n;
  // Replacement wins when both flags are set. A replacement from 0x100 up is taken as a Shift_JIS
  // code and written high byte first.
  if (flags & kSjisCoreReplace) {
    std::uint16_t replacement = static_cast<std::uint16_t>(flags >> 16);
    if (replacement == 0) replacement = '?';
    if (replacement < 0x100) {
      bytes[0] = static_cast<std::uint8_t>(replacement);
      return 1;
    }
    bytes[0] = static_cast<std::uint8_t>(replacement >> 8);
    bytes[1] = static_cast<std::uint8_t>(replacement);
    return 2;
  }
  if (flags & kSjisCorePassThrough) {
    // The raw unit goes out high byte first: an unmapped U+1234 becomes 0x12 0x34.
    bytes[0] = static_cast<std::uint8_t>(unit >> 8);
    bytes[1] = static_cast<std::uint8_t>(unit);
    return 2;
  }
  // With neither flag the unit vanishes from the output, though the caller still counts it as
  // unmapped.
  return 0;
}

// The unit a bad Shift_JIS sequence becomes; false when it becomes nothing.
bool badSjisUnit(std::uint32_t flags, unsigned first, int second, std::uint16_t* unit) {
  if (flags & kSjisCoreReplace) {
    *unit = static_cast<std::uint16_t>(flags >> 16);
    if (*unit == 0) *unit = 0xFFFD;
    return true;
  }
  if (flags & kSjisCorePassThrough) {
    *unit = static_cast<std::uint16_t>(second < 0 ? first : first << 8 | static_cast<unsigned>(second));
    return true;
  }
  return false;
}

}  // namespace

// Returns the number of units read, or -1 for bad arguments or a full destination. *outDstPos is
// an index into dst when writing, so it includes dstStart, but a plain total when counting.
int utf16ToSjisCore(const std::uint16_t* src, int srcStart, int srcEnd, std::uint8_t* dst, int dstStart, int dstEnd,
                    int* outDstPos, int* outUnmapped, std::uint32_t flags) {
  if (!src || srcStart < 0 || srcStart > srcEnd || dstStart < 0 || dstStart > dstEnd) return -1;
  if (isQuickCount(flags)) {
    int count = 0;
    for (int i = srcStart; i < srcEnd; ++i) count += quickSjisByteCount(src[i]);
    if (outDstPos) *outDstPos = count;
    return count > 0 ? srcEnd - srcStart : 0;
  }
  bool counting = isExactCount(flags);
  if (!counting && !dst) return -1;
  if (outUnmapped) *outUnmapped = 0;
  int pos = counting ? 0 : dstStart;
  for (int i = srcStart; i < srcEnd; ++i) {
    std::uint8_t bytes[2];
    bool unmapped;
    int n = encodeUnitForCore(src[i], flags, bytes, &unmapped);
    if (unmapped && outUnmapped) ++*outUnmapped;
    if (counting) {
      pos += n;
      continue;
    }
    // A character is written whole or not at all. On failure *outDstPos marks the end of the
    // output so far, which stays in dst.
    if (n > dstEnd - pos) {
      if (outDstPos) *outDstPos = pos;
      return -1;
    }
    for (int k = 0; k < n; ++k) dst[pos++] = bytes[k];
  }
  if (outDstPos) *outDstPos = pos;
  return srcEnd - srcStart;
}

namespace {

// A lead byte and its successor count as one without a check that they form a valid pair.
int quickSjisCharCount(const std::uint8_t* src, int srcStart, int srcEnd) {
  int count = 0;
  for (int i = srcStart; i < srcEnd; ++i) {
    if (isSjisLeadByte(src[i])) {
      if (i + 1 >= srcEnd) break;  // a lead byte in the last position is not counted
      ++i;
    }
    ++count;
  }
  return count;
}

}  // namespace

// Walks the input byte by byte, with lead holding the first half of an open pair. Thanks to
// pendingLead a pair may span two calls: 0x82 at the end of one and 0xA0 at the start of the next
// give U+3042.
int sjisToUtf16Core(const std::uint8_t* src, int srcStart, int srcEnd, std::uint16_t* dst, int dstStart, int dstEnd,
                    int* outDstPos, std::uint8_t* pendingLead, int* outBadBytes, std::uint32_t flags) {
  if (!src || !outDstPos || srcStart < 0 || srcStart > srcEnd || dstStart < 0 || dstStart > dstEnd) return -1;
  if (isQuickCount(flags)) {
    int count = quickSjisCharCount(src, srcStart, srcEnd);
    *outDstPos = count;
    return count > 0 ? srcEnd - srcStart : 0;
  }
  // A null dst turns a normal conversion into a count as well, and pos then starts at 0.
  bool writing = !isExactCount(flags) && dst;
  if (outBadBytes) *outBadBytes = 0;
  int pos = writing ? dstStart : 0;
  unsigned lead = pendingLead ? *pendingLead : 0;

  auto output = [&](std::uint16_t unit) {
    if (!writing) {
      ++pos;
      return true;
    }
    if (pos >= dstEnd) return false;
    dst[pos++] = unit;
    return true;
  };
  // Adds the bytes to the error total even if nothing is output for them. It fails only when a
  // substitute unit finds no room.
  auto bad = [&](int byteCount, unsigned first, int second) {
    if (outBadBytes) *outBadBytes += byteCount;
    std::uint16_t unit;
    return !badSjisUnit(flags, first, second, &unit) || output(unit);
  };

  for (int i = srcStart; i < srcEnd; ++i) {
    unsigned b = src[i];
    bool ok;
    if (lead != 0) {
      // The byte after a lead byte goes with it whatever it is.
      std::uint8_t pair[2] = {static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(b)};
      std::uint16_t unit;
      bool decoded = isSjisTrailByte(b) && sjisCodeToUnicode(pair, 2, &unit) == 1;
      ok = decoded ? output(unit) : bad(2, lead, static_cast<int>(b));
      lead = 0;
    } else if (isSjisLeadByte(b)) {
      lead = b;
      // A final lead byte is no error: it yields no unit and is not added to the bad bytes, and
      // without a cell it is dropped.
      if (i + 1 == srcEnd && pendingLead) *pendingLead = static_cast<std::uint8_t>(b);
      ok = true;
    } else if (b < 0x80) {
      ok = output(static_cast<std::uint16_t>(b));
    } else if (isSjisHalfwidthKana(b)) {
      ok = output(static_cast<std::uint16_t>(b - 0xA1 + 0xFF61));
    } else {
      ok = bad(1, b, -1);
    }
    // The destination is full. Unlike utf16ToSjisCore, this path leaves *outDstPos as it was.
    if (!ok) return -1;
  }
  *outDstPos = pos;
  return srcEnd - srcStart;
}

}  // namespace quor
