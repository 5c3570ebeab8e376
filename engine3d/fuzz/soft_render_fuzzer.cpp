// Fuzzes the software build end to end: a figure from the input, drawn lit,
// blended and sphere-mapped in orthographic and perspective modes into a small
// frame, then points, lines and lit triangles whose commands and arrays (often
// longer or shorter than the command needs) come from the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lumi3d/lumi3d_api.h"
#include "test_allocator.h"

namespace {

// Words of the input from `at` on, as 16-bit values (so coordinates reach both planes).
std::vector<int32_t> wordsFrom(const uint8_t* data, size_t size, size_t at, size_t most) {
  std::vector<int32_t> out;
  for (size_t i = at; i + 1 < size && out.size() < most; i += 2)
    out.push_back(static_cast<int16_t>(data[i] | data[i + 1] << 8));
  return out;
}

// Command word: type 1 points, 2 lines, 3 triangles; a count; the normal mode (lit
// triangles only); one colour; the lighting bit.
void drawPrimitives(Render& r, const uint8_t* data, size_t size) {
  if (size < 8) return;
  const uint32_t type = 1 + data[2] % 3, count = 1 + data[3] % 24, normalMode = type == 3 ? data[4] % 4 : 0;
  const uint32_t command = type << 24 | count << 16 | 1u << 10 | normalMode << 8 | (data[5] & 0x79u);
  const std::vector<int32_t> words = wordsFrom(data, size, 8, 3 * 3 * 64);
  const size_t vertexValues = words.size() < 3 ? words.size() : words.size() - words.size() % 3;
  const int32_t colour = static_cast<int32_t>(data[6] * 0x010101u);
  const RenderIntArray va{static_cast<int32_t>(vertexValues), words.data()};
  const RenderIntArray na{static_cast<int32_t>(words.size() * data[7] / 255), words.data()};
  const RenderIntArray ca{1, &colour};
  Render_setAmbientLight(&r, data[7] * 16);
  const Vec3i direction{words.empty() ? 0 : words[0], 0, 4096};
  Render_setDirectionLight(&r, &direction, 4096);
  Render_enableLight(&r, (data[5] & 0x80) != 0);
  Render_drawPrimitive(&r, command, &va, normalMode ? &na : nullptr, nullptr, &ca);
  Render_flush(&r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  l3dtest::TestAllocator alloc;
  static uint16_t frame[48 * 40];
  Render r;
  Render_initialize(&r, &alloc);
  Render_setVram(&r, 48, 40, 48, frame);
  Render_setAttribute(&r, data[0] & 15);
  Render_setScreenCenter(&r, 24, 20);
  if (data[1] & 1) Render_setPerspectiveFov(&r, 1 + (data[1] >> 4), 2000, 512);
  l3dtest::MemoryStream stream(std::vector<uint8_t>(data + 2, data + size));
  Figure f;
  Figure_initialize(&f, &alloc);
  if (Figure_loadMbacData(&f, &stream)) {
    Figure_setPattern(&f, 0xFFFFFFFFu);
    Render_drawFigure(&r, &f);
    Render_flush(&r);
  }
  Figure_finalize(&f);
  drawPrimitives(r, data, size);
  Render_finalize(&r);
  return 0;
}
