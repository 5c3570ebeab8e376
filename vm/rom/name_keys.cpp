// Key scheme shared by the VM and the romizer (see name_keys.h).
#include "vm/rom/name_keys.h"

#include <cstring>

namespace quor {

std::int32_t nameHash(const char* bytes, std::uint32_t length) {
  std::uint32_t h = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    // Bytes from 0x80 up count as negative: 0xC3 adds -61. The sum is kept unsigned so that
    // overflow wraps; "ab" gives 97 * 37 + 98 = 3687.
    h = h * 37u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(bytes[i])));
  }
  return static_cast<std::int32_t>(h);
}

std::int32_t classHash(const char* package, std::uint32_t packageLength, bool hasPackage, const char* base,
                       std::uint32_t baseLength) {
  std::uint32_t h = static_cast<std::uint32_t>(nameHash(base, baseLength));
  if (hasPackage) h += 3u * static_cast<std::uint32_t>(nameHash(package, packageLength));
  return static_cast<std::int32_t>(h + 37u);
}

bool isPrimitiveLetter(char c, bool allowVoid) {
  switch (c) {
    case 'B': case 'C': case 'D': case 'F': case 'I': case 'J': case 'S': case 'Z': return true;
    case 'V': return allowVoid;
    default: return false;
  }
}

// End (exclusive) of the element type after the brackets, or 0 when malformed.
static std::uint32_t elementEnd(const char* bytes, std::uint32_t length, std::uint32_t at, bool allowVoid) {
  // 0 can stand for malformed because a real end is at least at + 1.
  if (at >= length) return 0;
  if (bytes[at] == 'L') {
    const void* semi = std::memchr(bytes + at + 1, ';', length - at - 1);
    if (!semi) return 0;
    std::uint32_t end = static_cast<std::uint32_t>(static_cast<const char*>(semi) - bytes);
    // "L;" has an empty class name and is refused; otherwise the end lies just after the
    // semicolon.
    return end == at + 1 ? 0 : end + 1;
  }
  return isPrimitiveLetter(bytes[at], allowVoid) ? at + 1 : 0;
}

std::int32_t parseFieldTypeKey(const char* bytes, std::uint32_t length, std::uint32_t* consumed,
                               TypeKeyResolver& resolver, bool allowVoid) {
  std::uint32_t depth = 0;
  while (depth < length && bytes[depth] == '[') ++depth;
  // Void is allowed only without brackets, so "[V" is malformed even as a result type.
  std::uint32_t end = elementEnd(bytes, length, depth, allowVoid && depth == 0);
  // consumed stays untouched on this path, so callers must test the key before using it.
  if (end == 0 || depth > 255) return -1;
  *consumed = end;
  // The key has three bits for the depth, and 7 is taken as the mark of a deep array. Such an
  // array is therefore resolved by its whole name, brackets included.
  if (depth > kMaxShallowArrayDepth) {
    return static_cast<std::int32_t>(resolver.deepArrayKey(std::string_view(bytes, end)));
  }
  std::uint32_t base;
  if (bytes[depth] == 'L') {
    // Drops the 'L' and the semicolon: for "[Lab;" depth is 1 and end is 5, so two bytes from
    // index 2 give "ab".
    base = resolver.classKey(std::string_view(bytes + depth + 1, end - depth - 2));
  } else {
    base = static_cast<std::uint8_t>(bytes[depth]);
  }
  // "I" gives 0x49 and "[I" gives 1 << 13 | 0x49 = 0x2049.
  return static_cast<std::int32_t>(arrayTypeKey(depth, base));
}

// Writes a primitive as its letter and other keys as two bytes, high byte first. A high byte in
// the range A to Z would read back as a primitive, so an 'L' goes before it: 0x2049 becomes 20 49,
// but 0x4149 becomes 4C 41 49.
static bool emitTypeKey(std::uint32_t key, std::uint8_t* out, std::uint32_t capacity, std::uint32_t* at) {
  if (key < 256) {
    if (*at + 1 > capacity) return false;
    out[(*at)++] = static_cast<std::uint8_t>(key);
    return true;
  }
  std::uint8_t high = static_cast<std::uint8_t>(key >> 8);
  bool escape = high >= 'A' && high <= 'Z';
  if (*at + (escape ? 3u : 2u) > capacity) return false;
  if (escape) out[(*at)++] = 'L';
  out[(*at)++] = high;
  out[(*at)++] = static_cast<std::uint8_t>(key);
  return true;
}

// Writes the argument count, the argument keys and then the result key. "(I[I)V" becomes 02 49 20
// 49 56. On failure out may be partly written, while outLength is not set.
bool compressMethodSignature(const char* descriptor, std::uint32_t length, TypeKeyResolver& resolver,
                             std::uint8_t* out, std::uint32_t capacity, std::uint32_t* outLength) {
  if (length == 0 || descriptor[0] != '(' || capacity < 1) return false;
  // at starts at 1 because out[0] is kept for the count, known only after the loop.
  std::uint32_t pos = 1, at = 1, count = 0, used = 0;
  while (pos < length && descriptor[pos] != ')') {
    std::int32_t key = parseFieldTypeKey(descriptor + pos, length - pos, &used, resolver, false);
    if (key < 0 || !emitTypeKey(static_cast<std::uint32_t>(key), out, capacity, &at)) return false;
    ++count;
    pos += used;
  }
  // Fails when the closing parenthesis is missing or the count does not fit in one byte.
  if (pos >= length || count > 255) return false;
  ++pos;
  std::int32_t result = parseFieldTypeKey(descriptor + pos, length - pos, &used, resolver, true);
  if (result < 0 || pos + used != length) return false;
  if (!emitTypeKey(static_cast<std::uint32_t>(result), out, capacity, &at)) return false;
  out[0] = static_cast<std::uint8_t>(count);
  *outLength = at;
  return true;
}

// Undoes emitTypeKey key by key; the one extra key beyond the stored count is the result.
std::int32_t expandMethodSignature(const std::uint8_t* bytes, std::uint32_t length, std::uint16_t* keys,
                                   std::uint32_t maxKeys) {
  if (length < 1) return -1;
  std::uint32_t total = bytes[0] + 1u;
  if (total > maxKeys) return -1;
  std::uint32_t pos = 1;
  for (std::uint32_t k = 0; k < total; ++k) {
    if (pos >= length) return -1;
    std::uint8_t c = bytes[pos];
    // Must be tested before the letter range below, since 'L' lies in it.
    if (c == 'L') {
      if (pos + 3 > length) return -1;
      keys[k] = static_cast<std::uint16_t>((bytes[pos + 1] << 8) | bytes[pos + 2]);
      pos += 3;
    } else if (c >= 'A' && c <= 'Z') {
      keys[k] = c;
      pos += 1;
    } else {
      if (pos + 2 > length) return -1;
      keys[k] = static_cast<std::uint16_t>((c << 8) | bytes[pos + 1]);
      pos += 2;
    }
  }
  // Bytes left over after the last key make the signature malformed.
  return pos == length ? static_cast<std::int32_t>(total) : -1;
}

std::uint32_t typeKeyWords(std::uint32_t key) {
  if (key == 'V') return 0;
  return key == 'J' || key == 'D' ? 2 : 1;
}

bool typeKeyIsReference(std::uint32_t key) { return key >= 256; }

// Slash-separated identifier runs of a class name (or one identifier for members).
static bool isIdentifierRun(const char* name, std::uint32_t length, bool allowSlash) {
  if (length == 0) return false;
  bool previousSlash = false;
  for (std::uint32_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // Bytes from 0x80 up pass as letters, so multi-byte UTF-8 characters are accepted without
    // being decoded.
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
    bool digit = c >= '0' && c <= '9';
    if (c == '/' && allowSlash) {
      // Refuses a leading slash and two in a row, which would leave an empty part.
      if (i == 0 || previousSlash) return false;
      previousSlash = true;
      continue;
    }
    if (digit && i == 0) return false;
    if (!letter && !digit) return false;
    previousSlash = false;
  }
  return true;
}

// Unlike parseFieldTypeKey, the type has to fill the whole length.
static bool isValidFieldDescriptor(const char* d, std::uint32_t length) {
  std::uint32_t depth = 0;
  while (depth < length && d[depth] == '[') ++depth;
  if (depth > 255 || depth >= length) return false;
  if (d[depth] == 'L') {
    if (d[length - 1] != ';') return false;
    // The semicolon just found cannot be the 'L' itself, so length is at least depth + 2 and the
    // subtraction does not wrap. "L;" leaves length 0, which isIdentifierRun refuses.
    return isIdentifierRun(d + depth + 1, length - depth - 2, true);
  }
  return depth + 1 == length && isPrimitiveLetter(d[depth], false);
}

bool isValidClassFileName(const char* name, int kind) {
  std::uint32_t length = static_cast<std::uint32_t>(std::strlen(name));
  // Refuses the empty name, and also any length that is a multiple of 65536, whose low 16 bits are
  // 0.
  if ((length & 0xFFFF) == 0) return false;
  if (name[0] == '<') {
    return kind == NAME_METHOD && (std::strcmp(name, "<init>") == 0 || std::strcmp(name, "<clinit>") == 0);
  }
  // An array class is named by its descriptor, such as "[I", which would fail as an identifier
  // run.
  if (kind == NAME_CLASS && name[0] == '[') return isValidFieldDescriptor(name, length);
  return isIdentifierRun(name, length, kind == NAME_CLASS);
}

}  // namespace quor
