// The byte cursor and chunk walk of the SMAF readers: a chunk is a four-character id, a
// 32-bit big-endian size and that many bytes of body, inside the body of its parent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace quor::soundchip {

struct SmafCursor {
  const std::uint8_t* p;
  std::size_t size, at = 0;
  bool Has(std::size_t n) const { return at <= size && n <= size - at; }
  bool AtEnd() const { return at >= size; }
  // `bytes` bytes, most significant first; the caller checked Has(bytes).
  std::uint32_t Be(int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[at++];
    return v;
  }
  bool Byte(std::uint8_t& b) {
    if (!Has(1)) return false;
    b = p[at++];
    return true;
  }
  bool Is(const char* id) const { return Has(4) && std::memcmp(p + at, id, 4) == 0; }
};

// The next chunk inside `parent`: its id and its body.
inline bool SmafNextChunk(SmafCursor& parent, char id[4], SmafCursor& body, std::string& error) {
  if (!parent.Has(8)) return error = "chunk header cut", false;
  std::memcpy(id, parent.p + parent.at, 4);
  parent.at += 4;
  std::uint32_t length = parent.Be(4);
  if (!parent.Has(length)) return error = "chunk size beyond its parent", false;
  body = SmafCursor{parent.p + parent.at, length};
  parent.at += length;
  return true;
}

// Timebase codes of the tracks in milliseconds; 0 for a code that is not defined.
inline std::uint32_t SmafTimebaseMs(std::uint8_t code) {
  switch (code) {
    case 0x00: return 1;
    case 0x01: return 2;
    case 0x02: return 4;
    case 0x03: return 5;
    case 0x10: return 10;
    case 0x11: return 20;
    case 0x12: return 40;
    case 0x13: return 50;
    default: return 0;
  }
}

}  // namespace quor::soundchip
