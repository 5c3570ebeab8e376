// The milestone MIDlet's resources, built from the engine tests' writers: a textured cube
// with per-vertex normals and lit polygons, a 256 × 256 checker texture, and an action
// table of one action over the cube's one bone. The fixture writer puts them in the JAR;
// the emulator test loads the same bytes to draw the frames directly.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fixture_writer.h"
#include "mbac_writer.h"

namespace j3dtest {

inline std::vector<std::uint8_t> figureBytes() {
  l3dtest::MbacModel m;
  m.version = 4;
  m.normalFormat = 1;
  m.polygonFormat = 2;
  const int s = 100;
  // Each face: its normal axis and sign; four corners, clockwise seen from outside as the
  // engine's front faces are, in the order quads take (the first two, then the last two the
  // other way round).
  struct Face {
    int axis, sign;
  };
  const Face faces[6] = {{2, 1}, {2, -1}, {0, 1}, {0, -1}, {1, 1}, {1, -1}};
  const int corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  for (const Face& f : faces) {
    std::uint16_t first = static_cast<std::uint16_t>(m.vertices.size());
    for (const auto& c : corners) {
      std::array<std::int16_t, 3> v{}, n{};
      int u = (f.axis + 1) % 3, w = (f.axis + 2) % 3;
      v[f.axis] = static_cast<std::int16_t>(f.sign * s);
      v[u] = static_cast<std::int16_t>(c[0] * s * f.sign);
      v[w] = static_cast<std::int16_t>(c[1] * s);
      n[f.axis] = static_cast<std::int16_t>(f.sign * 4096);
      m.vertices.push_back(v);
      m.normals.push_back(n);
    }
    m.quads.push_back({0x20,
                       {first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2),
                        static_cast<std::uint16_t>(first + 3)},
                       {0, 0, 0, 127, 127, 0, 127, 127}});
  }
  m.bones = {{static_cast<std::uint16_t>(m.vertices.size()), -1}};
  return l3dtest::writeMbac(m);
}

// The texture: a checker of 32-texel squares in entries 1 and 2 (orange and blue), with
// the 16 columns on the left in entries 3 and 4 (white, and black: past the palette's end).
inline std::uint8_t TexelIndex(int x, int y) {
  return static_cast<std::uint8_t>(1 + ((x / 32 + y / 32) & 1) + (x < 16 ? 2 : 0));
}
inline const std::vector<std::uint32_t> kTexturePalette = {0, 0xF8C000, 0x0040F8, 0xF8F8F8};
inline std::uint32_t TexelColour(int x, int y) {
  const std::uint8_t index = TexelIndex(x, y);
  return index < kTexturePalette.size() ? kTexturePalette[index] : 0;
}

inline std::vector<std::uint8_t> textureBytes() {
  std::vector<std::vector<std::uint8_t>> rows(256, std::vector<std::uint8_t>(256));
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) rows[y][x] = TexelIndex(x, y);
  return l3dtest::bmp8(256, 256, kTexturePalette, rows);
}

inline std::vector<std::uint8_t> actionBytes() {
  l3dtest::Bytes b = l3dtest::mtraHeader(4, 1, 1, {1, 0, 0, 0, 0, 0, 0, 0}, 0);
  b.s16(1).u8(0);
  for (int v : {4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096, 0}) b.s16(v);
  b.zeros(20);
  return b.b;
}

}  // namespace j3dtest
