// Writes M3G object chunks for the loader's tests and fuzz seeds: the data of one
// object field by field, then the chunk (type byte, length, data, trailer word).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace m3gtest {

using Bytes = std::vector<std::uint8_t>;

class ChunkWriter {
 public:
  ChunkWriter& u8(std::uint32_t v);
  ChunkWriter& u16(std::uint32_t v);
  ChunkWriter& u32(std::uint32_t v);
  ChunkWriter& f32(float v);
  ChunkWriter& floats(std::initializer_list<float> v);
  ChunkWriter& boolean(bool v) { return u8(v ? 1 : 0); }
  ChunkWriter& text(const std::string& s);
  // The Object3D part: user ID, animation track indexes, user parameters.
  ChunkWriter& object3d(std::uint32_t userId, std::initializer_list<std::uint32_t> tracks = {},
                        std::initializer_list<std::pair<std::uint32_t, std::string>> parameters = {});
  // A Node part with no component or general transform, enabled, alpha 255, scope -1.
  ChunkWriter& plainNode();
  // A Node part with a translation.
  ChunkWriter& translatedNode(float x, float y, float z);
  Bytes chunk(std::uint8_t type) const;
  const Bytes& data() const { return data_; }

 private:
  Bytes data_;
};

Bytes headerChunk();
// Several chunks one after the other, as the fuzzer splits its input.
Bytes concat(std::initializer_list<Bytes> chunks);

}  // namespace m3gtest
