/*
 * Builds chunks as bytes, low byte first. Fields are appended to one buffer through chained calls,
 * with every wider field ending in u8, and chunk() then wraps the buffer in type, length and
 * trailer. Nothing checks the order or number of fields, so the caller must follow the object's
 * layout, and tests use that freedom to write broken chunks.
 */
#include "m3g_chunk_writer.h"

#include <cstring>

namespace m3gtest {

ChunkWriter& ChunkWriter::u8(std::uint32_t v) {
  data_.push_back(std::uint8_t(v));
  return *this;
}

// Low byte first, as u8 keeps only the low eight bits: 0x1234 becomes 34 12.
ChunkWriter& ChunkWriter::u16(std::uint32_t v) { return u8(v).u8(v >> 8); }

ChunkWriter& ChunkWriter::u32(std::uint32_t v) { return u16(v).u16(v >> 16); }

ChunkWriter& ChunkWriter::f32(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return u32(bits);
}

ChunkWriter& ChunkWriter::floats(std::initializer_list<float> v) {
  for (float f : v) f32(f);
  return *this;
}

ChunkWriter& ChunkWriter::text(const std::string& s) {
  for (char c : s) u8(std::uint8_t(c));
  return u8(0);
}

ChunkWriter& ChunkWriter::object3d(std::uint32_t userId, std::initializer_list<std::uint32_t> tracks,
                                   std::initializer_list<std::pair<std::uint32_t, std::string>> parameters) {
  u32(userId).u32(std::uint32_t(tracks.size()));
  for (std::uint32_t t : tracks) u32(t);
  u32(std::uint32_t(parameters.size()));
  for (const auto& [id, value] : parameters) {
    u32(id).u32(std::uint32_t(value.size()));
    for (char c : value) u8(std::uint8_t(c));
  }
  return *this;
}

ChunkWriter& ChunkWriter::plainNode() {
  return boolean(false).boolean(false).boolean(true).boolean(true).u8(255).u32(0xFFFFFFFF).boolean(false);
}

ChunkWriter& ChunkWriter::translatedNode(float x, float y, float z) {
  boolean(true).floats({x, y, z}).floats({1, 1, 1}).f32(0).floats({0, 0, 1});
  return boolean(false).boolean(true).boolean(true).u8(255).u32(0xFFFFFFFF).boolean(false);
}

// The length counts the data alone: 26 bytes of data give a chunk of 1 + 4 + 26 + 4 = 35. The
// writer is left unchanged and can be used again.
Bytes ChunkWriter::chunk(std::uint8_t type) const {
  ChunkWriter c;
  c.u8(type).u32(std::uint32_t(data_.size()));
  c.data_.insert(c.data_.end(), data_.begin(), data_.end());
  c.u32(0);
  return c.data_;
}

Bytes headerChunk() {
  ChunkWriter w;
  w.u8(1).u8(0).boolean(false).u32(0).u32(0).text("test");
  return w.chunk(0);
}

Bytes concat(std::initializer_list<Bytes> chunks) {
  Bytes all;
  for (const Bytes& c : chunks) all.insert(all.end(), c.begin(), c.end());
  return all;
}

}  // namespace m3gtest
