// The two UTF-8 codecs (see modified_utf8.h).
#include "vm/rom/modified_utf8.h"

namespace quor {

// The bound is tested first, so the byte at end is never read.
static bool isContinuation(const char* p, const char* end) {
  return p < end && (static_cast<std::uint8_t>(*p) & 0xC0) == 0x80;
}

// The first byte is read without a look at end, so the caller must have *cursor < end. Each path
// advances by at least one byte, which lets a decoding loop finish on malformed input.
std::uint16_t utf8DecodeChar(const char** cursor, const char* end) {
  const char* p = *cursor;
  std::uint8_t lead = static_cast<std::uint8_t>(p[0]);
  if (lead < 0x80) {
    *cursor = p + 1;
    return lead;
  }
  if (lead >= 0xC0 && lead <= 0xDF && isContinuation(p + 1, end)) {
    *cursor = p + 2;
    // Overlong forms are accepted: C0 80 gives 0, the encoded NUL.
    return static_cast<std::uint16_t>(((lead & 0x1F) << 6) | (static_cast<std::uint8_t>(p[1]) & 0x3F));
  }
  if (lead >= 0xE0 && lead <= 0xEF && isContinuation(p + 1, end)) {
    if (isContinuation(p + 2, end)) {
      *cursor = p + 3;
      // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC. Surrogate halves come out as ordinary units.
      return static_cast<std::uint16_t>(((lead & 0x0F) << 12) | ((static_cast<std::uint8_t>(p[1]) & 0x3F) << 6) |
                                        (static_cast<std::uint8_t>(p[2]) & 0x3F));
    }
    *cursor = p + 2;
    // Only the two good bytes are skipped, so decoding resumes at the byte that broke the
    // sequence.
    return 0x80;
  }
  *cursor = p + 1;
  return 0x80;
}

// Goes by lead bytes alone and does not check continuation bytes; a sequence cut off by length
// still counts as one unit.
std::int32_t utf8CharCount(const char* bytes, std::uint32_t length) {
  std::int32_t count = 0;
  for (std::uint32_t i = 0; i < length; ++count) {
    std::uint8_t lead = static_cast<std::uint8_t>(bytes[i]);
    if (lead < 0x80) i += 1;
    else if (lead >= 0xC0 && lead <= 0xDF) i += 2;
    else if (lead >= 0xE0 && lead <= 0xEF) i += 3;
    else return -1;
  }
  return count;
}

// 0 falls through to two bytes, so the encoded text holds no zero byte.
static std::uint32_t modifiedUtf8Bytes(std::uint16_t c) {
  if (c >= 0x0001 && c <= 0x007F) return 1;
  return c <= 0x07FF ? 2 : 3;
}

char* charsToModifiedUtf8(const std::uint16_t* chars, std::uint32_t count, char* buffer, std::uint32_t size) {
  if (size == 0) return buffer;
  std::uint32_t at = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint16_t c = chars[i];
    std::uint32_t need = modifiedUtf8Bytes(c);
    // The 1 is the NUL. With size 4, 'A' followed by 0x20AC needs 1 + 3 + 1 = 5, so only "A" is
    // written.
    if (at + need + 1 > size) break;
    if (need == 1) {
      buffer[at++] = static_cast<char>(c);
    } else if (need == 2) {
      buffer[at++] = static_cast<char>(0xC0 | (c >> 6));
      buffer[at++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      buffer[at++] = static_cast<char>(0xE0 | (c >> 12));
      buffer[at++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      buffer[at++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  buffer[at] = 0;
  return buffer;
}

// A buffer of this length plus one lets charsToModifiedUtf8 write every character.
std::uint32_t modifiedUtf8Length(const std::uint16_t* chars, std::uint32_t count) {
  std::uint32_t total = 0;
  for (std::uint32_t i = 0; i < count; ++i) total += modifiedUtf8Bytes(chars[i]);
  return total;
}

int utf8DecodeStrict(const std::uint8_t* bytes, std::uint32_t available, std::uint32_t* code) {
  *code = 0xFFFD;
  if (available == 0) return 0;
  std::uint8_t lead = bytes[0];
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  auto cont = [&](std::uint32_t i) { return i < available && (bytes[i] & 0xC0) == 0x80; };
  if (lead >= 0xC0 && lead <= 0xDF) {
    if (!cont(1)) return 0;
    std::uint32_t value = ((lead & 0x1Fu) << 6) | (bytes[1] & 0x3Fu);
    // Refuses overlong forms: C1 81 would give 0x41. C0 80 is refused too, unlike in
    // utf8DecodeChar.
    if (value < 0x80) return 0;
    *code = value;
    return 1;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    std::uint32_t value = ((lead & 0x0Fu) << 12) | ((bytes[1] & 0x3Fu) << 6) | (bytes[2] & 0x3Fu);
    // E0 81 81 would give 0x41, which is overlong, and ED A0 80 gives 0xD800, a surrogate.
    if (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *code = value;
    return 1;
  }
  // Reached by a stray continuation byte (80-BF) and by F0-FF.
  return 0;
}

int utf8EncodeStrict(std::uint32_t code, std::uint8_t* buffer, std::uint32_t size) {
  // Four bytes are demanded even for a code that takes one, so the writes below need no checks of
  // their own.
  if (size < 4) return -1;
  if (code <= 0x7F) {
    buffer[0] = static_cast<std::uint8_t>(code);
    return 1;
  }
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  if (code <= 0x7FF) {
    buffer[0] = static_cast<std::uint8_t>(0xC0 | (code >> 6));
    buffer[1] = static_cast<std::uint8_t>(0x80 | (code & 0x3F));
    return 2;
  }
  // Three bytes carry 16 bits, so code must not exceed 0xFFFF here.
  buffer[0] = static_cast<std::uint8_t>(0xE0 | ((code >> 12) & 0x0F));
  buffer[1] = static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F));
  buffer[2] = static_cast<std::uint8_t>(0x80 | (code & 0x3F));
  return 3;
}

}  // namespace quor
