#include "vm/support/vm_utf.h"

namespace {

bool onlyCounting(std::int32_t flags) { return (flags & VM_UTF_COUNT) && !(flags & VM_UTF_COUNT_CONVERTING); }
bool writing(std::int32_t flags) { return !(flags & VM_UTF_COUNT); }
bool replacing(std::int32_t flags) { return flags & VM_UTF_REPLACE; }
bool passingThrough(std::int32_t flags) { return !replacing(flags) && (flags & VM_UTF_PASS_THROUGH); }
std::uint16_t replacementOf(std::int32_t flags) { return static_cast<std::uint16_t>((flags >> 16) & 0xFFFF); }

void setIfGiven(std::int32_t* out, std::int32_t value) {
  if (out) *out = value;
}

// The count-only length, which the VM has always taken as 2 bytes for U+0000 and U+007F.
std::int32_t countedUtf8Length(std::uint16_t unit) {
  if (unit >= 0x0001 && unit <= 0x007E) return 1;
  if (unit <= 0x07FF) return 2;
  return 3;
}

bool isSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The bytes a UTF-16 unit becomes; 0 for a dropped unit.
int encodeUnit(std::uint16_t unit, std::int32_t flags, std::uint8_t bytes[3], bool& failed) {
  failed = false;
  if (unit <= 0x7F) {
    bytes[0] = static_cast<std::uint8_t>(unit);
    return 1;
  }
  if (unit <= 0x7FF) {
    bytes[0] = static_cast<std::uint8_t>(0xC0 | (unit >> 6));
    bytes[1] = static_cast<std::uint8_t>(0x80 | (unit & 0x3F));
    return 2;
  }
  if (!isSurrogate(unit)) {
    bytes[0] = static_cast<std::uint8_t>(0xE0 | (unit >> 12));
    bytes[1] = static_cast<std::uint8_t>(0x80 | ((unit >> 6) & 0x3F));
    bytes[2] = static_cast<std::uint8_t>(0x80 | (unit & 0x3F));
    return 3;
  }
  failed = true;
  if (replacing(flags)) {
    std::uint16_t replacement = replacementOf(flags);
    if (replacement == 0) replacement = '?';
    if (replacement < 256) {
      bytes[0] = static_cast<std::uint8_t>(replacement);
      return 1;
    }
    bytes[0] = static_cast<std::uint8_t>(replacement >> 8);
    bytes[1] = static_cast<std::uint8_t>(replacement);
    return 2;
  }
  if (passingThrough(flags)) {
    bytes[0] = static_cast<std::uint8_t>(unit >> 8);
    bytes[1] = static_cast<std::uint8_t>(unit);
    return 2;
  }
  return 0;
}

std::int32_t countUtf8Characters(const std::uint8_t* src, std::int32_t start, std::int32_t end) {
  std::int32_t count = 0;
  for (std::int32_t i = start; i < end;) {
    std::uint8_t b = src[i++];
    if (b < 0x80) {
      ++count;
    } else if (b >= 0xC0 && b <= 0xDF) {
      ++count;
      i += 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      ++count;
      i += 2;
    }
  }
  return count;
}

bool isContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// Decodes a complete two- or three-byte sequence strictly; false for a bad one.
bool decodeStrict(const std::uint8_t* s, int length, std::uint32_t& c) {
  if (length == 2) {
    c = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    return isContinuation(s[1]) && c >= 0x80;
  }
  c = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
  return isContinuation(s[1]) && isContinuation(s[2]) && c >= 0x800 && !isSurrogate(c);
}

// The character decoded as if every continuation byte had the form 10xxxxxx.
std::uint32_t decodeForced(const std::uint8_t* s, int length) {
  if (length == 2) return ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
  return ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
}

}  // namespace

std::int32_t vmUtf16ToUtf8(const std::uint16_t* src, std::int32_t start, std::int32_t end, std::uint8_t* dst,
                           std::int32_t dstStart, std::int32_t dstSize, std::int32_t* outBytes,
                           std::int32_t* outErrors, std::int32_t flags) {
  if (!src || end < start || dstSize < dstStart || start < 0 || dstStart < 0) return -1;
  if (onlyCounting(flags)) {
    std::int32_t length = 0;
    for (std::int32_t i = start; i < end; ++i) length += countedUtf8Length(src[i]);
    if (length < 1) {
      setIfGiven(outBytes, 0);
      return 0;
    }
    setIfGiven(outBytes, length);
    return end - start;
  }
  if (writing(flags) && !dst) return -1;
  std::int32_t errors = 0;
  std::int32_t position = writing(flags) ? dstStart : 0;
  for (std::int32_t i = start; i < end; ++i) {
    std::uint8_t bytes[3];
    bool failed;
    int n = encodeUnit(src[i], flags, bytes, failed);
    if (failed) ++errors;
    if (writing(flags)) {
      if (n > dstSize - position) {
        setIfGiven(outBytes, position);
        setIfGiven(outErrors, errors);
        return -1;
      }
      for (int k = 0; k < n; ++k) dst[position + k] = bytes[k];
    }
    position += n;
  }
  setIfGiven(outBytes, position);
  setIfGiven(outErrors, errors);
  return end - start;
}

std::int32_t vmUtf8ToUtf16(const std::uint8_t* src, std::int32_t start, std::int32_t end, std::uint16_t* dst,
                           std::int32_t dstStart, std::int32_t dstSize, std::int32_t* outUnits,
                           std::int32_t* outPendingLead, std::int32_t* outErrors, std::int32_t flags) {
  // A negative destination start would write before the buffer.
  if (!src || end < start || start < 0 || dstStart < 0) return -1;
  setIfGiven(outPendingLead, 0);
  if (onlyCounting(flags)) {
    setIfGiven(outUnits, countUtf8Characters(src, start, end));
    return end - start;
  }
  if (writing(flags) && (!dst || dstSize < dstStart)) return -1;
  std::int32_t errors = 0;
  std::int32_t position = writing(flags) ? dstStart : 0;
  auto store = [&](std::uint32_t c) {
    if (writing(flags)) {
      if (position >= dstSize) return false;
      dst[position] = static_cast<std::uint16_t>(c);
    }
    ++position;
    return true;
  };
  auto fail = [&] {
    setIfGiven(outUnits, position);
    setIfGiven(outErrors, errors);
    return -1;
  };

  for (std::int32_t i = start; i < end;) {
    std::uint8_t lead = src[i];
    if (lead < 0x80) {
      if (!store(lead)) return fail();
      ++i;
      continue;
    }
    int length = lead >= 0xC0 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : 0;
    if (length == 0) {  // a stray continuation byte or 0xF0-0xFF
      ++i;
      continue;
    }
    if (i == end - 1) setIfGiven(outPendingLead, lead);
    if (end - i < length) break;  // cut off by the end: dropped
    std::uint32_t c;
    if (decodeStrict(src + i, length, c)) {
      if (!store(c)) return fail();
    } else {
      errors += length;
      bool stored = true;
      if (replacing(flags)) {
        std::uint16_t replacement = replacementOf(flags);
        stored = store(replacement ? replacement : 0xFFFD);
      } else if (passingThrough(flags)) {
        stored = store(decodeForced(src + i, length));
      }
      if (!stored) return fail();
    }
    i += length;
  }
  setIfGiven(outUnits, position);
  setIfGiven(outErrors, errors);
  return end - start;
}
