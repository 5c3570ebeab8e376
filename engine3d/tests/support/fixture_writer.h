// Builders of Mtra, Mbac and BMP byte streams for the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace l3dtest {

// Byte streams grow here in little-endian order through chained calls, and the track, header and
// bitmap builders below use them to lay out their fields. Each call appends at the end and returns
// the same object, so the order of calls is the layout of the data. A value wider than its field
// silently loses its high bits.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& s16(int32_t v) { return u16(static_cast<uint32_t>(v)); }
  Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  Bytes& zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  Bytes& append(const std::vector<uint8_t>& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
};

// Least-significant-bit-first packer matching the figure bit reader.
struct BitWriter {
  std::vector<uint8_t> out;
  uint32_t bitPos = 0;
  // Opens a new zero byte whenever bitPos is a multiple of 8, so unused high bits of the last byte
  // stay 0. For example, put(5, 3) then put(1, 2) leaves the single byte 0x0D.
  BitWriter& put(uint32_t value, uint32_t width) {
    for (uint32_t i = 0; i < width; ++i) {
      if (bitPos % 8 == 0) out.push_back(0);
      // Shifting a 32-bit value by 32 or more is undefined, so wider fields get zero bits there.
      if (i < 32 && ((value >> i) & 1)) out.back() |= static_cast<uint8_t>(1u << (bitPos % 8));
      ++bitPos;
    }
    return *this;
  }
};

// A 3-value key (frame, x, y, z) and a 1-value key (frame, v).
struct Key3 {
  uint16_t frame;
  int16_t x, y, z;
};
struct Key1 {
  uint16_t frame;
  int16_t v;
};
struct PatternKey {
  uint16_t frame;
  uint32_t mask;
};

inline void putTrack3(Bytes& b, const std::vector<Key3>& keys) {
  b.u16(static_cast<uint32_t>(keys.size()));
  for (const auto& k : keys) b.u16(k.frame).s16(k.x).s16(k.y).s16(k.z);
}
inline void putTrack1(Bytes& b, const std::vector<Key1>& keys) {
  b.u16(static_cast<uint32_t>(keys.size()));
  for (const auto& k : keys) b.u16(k.frame).s16(k.v);
}

// Mtra header; declared counts and dataWords as given.
inline Bytes mtraHeader(int version, uint32_t actions, uint32_t bones, std::initializer_list<uint32_t> declared,
                        uint32_t dataWords) {
  Bytes b;
  b.u16(0x544D).s16(version).u16(actions).u16(bones);
  std::vector<uint32_t> d(declared);
  // Exactly eight counts go out: a shorter list is padded with zeros, a longer one is cut.
  d.resize(8, 0);
  for (uint32_t v : d) b.u16(v);
  b.u32(dataWords);
  return b;
}

// A BMP of 8-bit indices; rows given top row first.
inline std::vector<uint8_t> bmp8(int32_t width, int32_t height, const std::vector<uint32_t>& palette,
                                 const std::vector<std::vector<uint8_t>>& rowsTopFirst, bool topDown = false,
                                 uint32_t coloursUsedField = 0xFFFFFFFF, uint16_t bits = 8, uint32_t headerSize = 40,
                                 uint32_t compression = 0) {
  Bytes b;
  // The all-ones default stands for the palette's own size. Another value changes just this header
  // field; the pixel offset and palette bytes still follow the real palette.
  const uint32_t colours = coloursUsedField == 0xFFFFFFFF ? static_cast<uint32_t>(palette.size()) : coloursUsedField;
  const uint32_t paletteBytes = static_cast<uint32_t>(palette.size()) * 4;
  b.u16(0x4D42).u32(0).u32(0).u32(54 + paletteBytes);
  b.u32(headerSize).u32(static_cast<uint32_t>(width)).u32(static_cast<uint32_t>(topDown ? -height : height));
  b.u16(1).u16(bits).u32(compression).u32(0).u32(0).u32(0).u32(colours).u32(0);
  for (uint32_t c : palette) b.u8(c & 0xFF).u8((c >> 8) & 0xFF).u8((c >> 16) & 0xFF).u8(0);
  // Rows are padded to a multiple of 4 bytes: width 3 adds 1 byte, width 4 adds none.
  const int padding = (4 - (width & 3)) & 3;
  for (int i = 0; i < height; ++i) {
    const auto& row = rowsTopFirst[topDown ? i : height - 1 - i];
    for (int x = 0; x < width; ++x) b.u8(row[x]);
    b.zeros(padding);
  }
  return b.b;
}

}  // namespace l3dtest
