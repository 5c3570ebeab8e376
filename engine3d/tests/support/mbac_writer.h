// Builder of Mbac figure data for the tests: unpacked vertex and normal sections,
// polygons in format 1 or in the bit-packed format 2 (whose attributes carry the
// lighting bit 0x20), unpacked bones.
#pragma once

#include <array>
#include <vector>

#include "fixture_writer.h"

namespace l3dtest {

struct MbacPolygon {
  uint16_t attribute;
  std::vector<uint16_t> index;
  std::vector<uint8_t> uv;
};
struct MbacBone {
  uint16_t vertexCount;
  int16_t parent;
  std::array<int16_t, 12> m{4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096, 0};
};
struct MbacModel {
  int version = 3;
  int normalFormat = 0;   // 0 or 1 (versions 4 and 5 only)
  int polygonFormat = 1;  // 1, or 2 for versions 4 and 5 (textured polygons, 7-bit texel coordinates)
  std::vector<std::array<int16_t, 3>> vertices;
  std::vector<std::array<int16_t, 3>> normals;
  std::vector<MbacPolygon> triangles, quads;
  std::vector<MbacBone> bones;
  bool trailer = true;
};

inline std::vector<uint8_t> writeMbac(const MbacModel& m) {
  Bytes b;
  b.u16(0x424D).s16(m.version);
  if (m.version >= 4) b.u8(1).u8(m.normalFormat).u8(m.polygonFormat).u8(1);
  b.u16(static_cast<uint32_t>(m.vertices.size()))
      .u16(static_cast<uint32_t>(m.triangles.size()))
      .u16(static_cast<uint32_t>(m.quads.size()))
      .u16(static_cast<uint32_t>(m.bones.size()));
  if (m.version == 5) b.u16(static_cast<uint32_t>(m.triangles.size())).u16(static_cast<uint32_t>(m.quads.size()));
  for (const auto& v : m.vertices) b.s16(v[0]).s16(v[1]).s16(v[2]);
  if (m.version >= 4 && m.normalFormat == 1)
    for (const auto& n : m.normals) b.s16(n[0]).s16(n[1]).s16(n[2]);
  if (m.polygonFormat == 2) {
    BitWriter bits;
    bits.put(8, 8).put(16, 8);  // attribute and index widths
    for (const auto* list : {&m.triangles, &m.quads})
      for (const auto& p : *list) {
        bits.put(p.attribute, 8);
        for (auto i : p.index) bits.put(i, 16);
        for (auto c : p.uv) bits.put(c, 7);
      }
    for (auto byte : bits.out) b.u8(byte);
  } else {
    for (const auto* list : {&m.triangles, &m.quads})
      for (const auto& p : *list) {
        b.u16(p.attribute);
        for (auto i : p.index) b.u16(i);
        for (auto c : p.uv) b.u8(c);
      }
  }
  for (const auto& bone : m.bones) {
    b.u16(bone.vertexCount).s16(bone.parent);
    for (auto v : bone.m) b.s16(v);
  }
  if (m.trailer && m.version >= 3) b.zeros(20);
  return b.b;
}

// One root bone over a unit quad split in two textured triangles.
inline MbacModel quadModel() {
  MbacModel m;
  m.vertices = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 100, 0}};
  m.triangles = {{0, {0, 1, 2}, {0, 0, 255, 0, 0, 255}}, {0, {1, 3, 2}, {255, 0, 255, 255, 0, 255}}};
  m.bones = {{4, -1}};
  return m;
}

}  // namespace l3dtest
