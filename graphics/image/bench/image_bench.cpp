// build/bin/quor_image_bench: decode time of the PNG decoder against libpng on the same
// files, and of the JPEG decoder-table entry against libjpeg alone (the glue's cost).
// A benchmark, not a test: run it by hand on an idle machine.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "graphics/image/img_jpeg.h"
#include "graphics/image/img_png.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Builds test images in memory at one fixed size, then times two decoders on the same bytes. main
// makes each file with makePng or makeJpeg and hands it to compare, which runs both decoders
// through microseconds and prints one line. The library decoders write into one buffer owned by
// main; its size and their row strides rest on these two constants.
constexpr int kWidth = 240, kHeight = 320;

// The fastest of the calls of body made in about a second after a warm-up, in
// microseconds: the least disturbed by other work on the machine.
double microseconds(const std::function<void()>& body) {
  using Clock = std::chrono::steady_clock;
  // These untimed calls warm the caches and let first-use set-up finish before anything is
  // measured.
  for (int i = 0; i < 5; ++i) body();
  double best = 1e30;
  auto start = Clock::now();
  do {
    auto before = Clock::now();
    body();
    best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - before).count());
  } while (Clock::now() - start < std::chrono::seconds(1));
  return best;
}

// A photo-like picture: smooth gradients with a little noise.
std::uint8_t picture(int x, int y, int c, std::mt19937& random) {
  // The sum is cut to its low byte, so the gradients wrap from 255 to 0. One random number is
  // drawn per sample, so the order of calls decides the noise.
  return std::uint8_t((x * (c + 1) + y * (3 - c) + (x * y >> 6) + random() % 8) & 0xFF);
}

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

Bytes makePng(int colourType, int interlace) {
  // The fixed seed gives the same picture on each run, so that timings can be compared between
  // runs.
  std::mt19937 random(7);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Bytes out;
  png_set_write_fn(png, &out, pngWrite, nullptr);
  png_set_IHDR(png, info, kWidth, kHeight, 8, colourType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = png_color{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3)};
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), 256);
  png_write_info(png, info);
  int channels = colourType == PNG_COLOR_TYPE_RGBA       ? 4
                 : colourType == PNG_COLOR_TYPE_RGB      ? 3
                 : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                         : 1;
  // All rows are kept because png_write_image takes the whole picture and goes over it several
  // times when it is interlaced. The outer vector has its full size before the pointers are taken,
  // so they stay valid.
  std::vector<Bytes> rows(kHeight, Bytes(std::size_t(kWidth) * channels));
  std::vector<png_bytep> pointers;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth * channels; ++x) rows[y][x] = picture(x / channels, y, x % channels, random);
    pointers.push_back(rows[y].data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Read position in a file held in memory; the bytes are borrowed and must outlive the decode.
struct PngSource {
  const Bytes* bytes;
  std::size_t position;
};

void pngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  std::copy_n(source->bytes->data() + source->position, length, data);
  source->position += length;
}

// libpng into 32-bit pixels as the PNG sink makes them: expanded, gray to RGB, with alpha.
void libpngDecode(const Bytes& file, std::vector<std::uint8_t>& pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngSource source{&file, 0};
  png_set_read_fn(png, &source, pngRead);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_strip_16(png);
  png_set_bgr(png);
  // Pixels without alpha get 0xFF as their fourth byte, those with alpha keep it; either way a
  // pixel takes 4 bytes.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // Gives 7 passes for an interlaced file and 1 otherwise; the passes share the same rows, each
  // adding its pixels to them.
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  std::vector<png_bytep> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) rows[y] = pixels.data() + std::size_t(y) * kWidth * 4;
  for (int p = 0; p < passes; ++p) png_read_rows(png, rows.data(), nullptr, kHeight);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
}

Bytes makeJpeg(bool progressive) {
  std::mt19937 random(9);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // As out is null, the library allocates the buffer and grows it. out and size are final only
  // after jpeg_finish_compress, and out must then be freed here.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = kWidth;
  c.image_height = kHeight;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set before; quality and progression
  // change the defaults and must come after.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 85, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  Bytes row(std::size_t(kWidth) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < kWidth * 3; ++x) row[x] = picture(x / 3, c.next_scanline, x % 3, random);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

void libjpegDecode(const Bytes& file, std::vector<std::uint8_t>& pixels) {
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, file.data(), file.size());
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  while (c.output_scanline < c.output_height) {
    // Pixels take three bytes here, so a row is 720 bytes and the picture fills only part of the
    // buffer.
    JSAMPROW p = pixels.data() + std::size_t(c.output_scanline) * kWidth * 3;
    jpeg_read_scanlines(&c, &p, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
}

template <class Decode>
void compare(const char* what, const Bytes& file, Decode ours, const std::function<void()>& reference) {
  double own = microseconds([&] {
    GfxSurface* surface = nullptr;
    // The surface is freed inside the timed body, so its release counts in our time, while the
    // library writes to a buffer that already exists.
    if (ours(&surface, file.data(), std::int32_t(file.size())) == 0) GfxSurfaceFree(surface);
  });
  double library = microseconds(reference);
  // A ratio above 1 means that the library was faster: 300 us against 200 us prints 1.50.
  std::printf("%-30s %8.0f us   library %8.0f us   ratio %.2f\n", what, own, library, own / library);
}

}  // namespace

int main() {
  std::printf("240 x 320 images, fastest decode of each over a second\n");
  // 240 * 320 * 4 = 307200 bytes, enough for the larger of the two outputs, the 32-bit pixels of
  // libpngDecode.
  std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
  const struct {
    const char* name;
    int colourType, interlace;
  } pngs[] = {{"PNG RGBA", PNG_COLOR_TYPE_RGBA, 0},
              {"PNG RGB", PNG_COLOR_TYPE_RGB, 0},
              {"PNG palette", PNG_COLOR_TYPE_PALETTE, 0},
              {"PNG gray", PNG_COLOR_TYPE_GRAY, 0},
              {"PNG gray+alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 0},
              {"PNG RGBA interlaced", PNG_COLOR_TYPE_RGBA, 1}};
  for (const auto& p : pngs) {
    Bytes file = makePng(p.colourType, p.interlace);
    compare(p.name, file, ImgPngDecode, [&] { libpngDecode(file, pixels); });
  }
  for (bool progressive : {false, true}) {
    Bytes file = makeJpeg(progressive);
    compare(progressive ? "JPEG progressive" : "JPEG baseline", file, ImgJpegDecode, [&] { libjpegDecode(file, pixels); });
  }
  return 0;
}
