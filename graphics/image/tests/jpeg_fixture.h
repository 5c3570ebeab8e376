// JPEG files written by libjpeg for the tests: baseline, progressive, restart markers,
// subsamplings and gray, over a picture with edges and gradients.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace jpeg_fixture {

using Bytes = std::vector<std::uint8_t>;

struct JpegOptions {
  const char* name;
  int width, height;
  bool gray = false;
  bool progressive = false;
  int restartRows = 0;
  int hSample = 2, vSample = 2;  // of the luminance component; 1 × 1 is 4:4:4
};

// A picture with edges and gradients, so that every block differs.
inline std::uint8_t sample(int x, int y, int c) { return std::uint8_t((x * 37 + y * 11 + c * 80 + (x ^ y) * 5) & 0xFF); }

// quality 0 keeps the library's default.
inline Bytes encode(const JpegOptions& o, int quality = 85) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = o.width;
  c.image_height = o.height;
  c.input_components = o.gray ? 1 : 3;
  c.in_color_space = o.gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  if (quality > 0) jpeg_set_quality(&c, quality, TRUE);
  if (!o.gray) {
    c.comp_info[0].h_samp_factor = o.hSample;
    c.comp_info[0].v_samp_factor = o.vSample;
  }
  if (o.progressive) jpeg_simple_progression(&c);
  c.restart_in_rows = o.restartRows;
  jpeg_start_compress(&c, TRUE);
  std::vector<std::uint8_t> row(std::size_t(o.width) * c.input_components);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < o.width; ++x)
      for (int k = 0; k < c.input_components; ++k) row[x * c.input_components + k] = sample(x, c.next_scanline, k);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

}  // namespace jpeg_fixture
