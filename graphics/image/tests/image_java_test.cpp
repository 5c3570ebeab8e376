// The lcdui Image class from Java: a program run by vmrun (which starts the display as
// the platform does) makes images from a PNG and a JPEG resource, from bytes, a stream,
// ARGB arrays and regions, prints their pixels and the exceptions of bad requests, and
// makes twice the image memory the platform holds. The expected text is built here from
// the fixtures' own pixels (the PNG's by the pattern, the JPEG's as libjpeg decodes it).
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "graphics/image/tests/png_fixture.h"

namespace {

using png_fixture::Bytes;
using png_fixture::pattern;

constexpr int kPngW = 5, kPngH = 3;
constexpr int kJpegW = 7, kJpegH = 4;

std::string hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", v);
  return text;
}

Bytes jpegOf(int w, int h) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<std::uint8_t> row(std::size_t(w) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) row[x * 3 + k] = std::uint8_t(x * 30 + c.next_scanline * 50 + k * 70);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

// The JPEG's pixels as libjpeg itself decodes them, as opaque 0xAARRGGBB values.
std::vector<std::uint32_t> libjpegPixels(const Bytes& jpeg) {
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, jpeg.data(), jpeg.size());
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> row(std::size_t(c.output_width) * 3);
  while (c.output_scanline < c.output_height) {
    JSAMPROW p = row.data();
    jpeg_read_scanlines(&c, &p, 1);
    for (std::size_t x = 0; x < c.output_width; ++x)
      pixels.push_back(0xFF000000u | row[x * 3] << 16 | row[x * 3 + 1] << 8 | row[x * 3 + 2]);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return pixels;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Expected {
  std::ostringstream text;
  void line(const std::string& s) { text << s << "\n"; }
  void image(const std::string& name, int w, int h, bool mutableImage) {
    line(name + " " + std::to_string(w) + "x" + std::to_string(h) + (mutableImage ? " mutable" : " immutable"));
  }
  template <class Pixel>
  void pixels(const std::string& name, int w, int h, Pixel pixel) {
    image(name, w, h, false);
    for (int y = 0; y < h; ++y) {
      std::string row;
      for (int x = 0; x < w; ++x) row += (x ? " " : "") + hex(pixel(x, y));
      line(row);
    }
  }
};

std::string runProgram(const std::string& classPath, const char* mainClass = "ImageSteps") {
  std::string command = std::string(VMRUN_PATH) + " -classpath '" + classPath + "' " + mainClass + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << out;
  return out;
}

TEST(ImageFromJava, ImagesFromResourcesBytesArraysAndRegionsShowTheirPixels) {
  auto fixtures = std::filesystem::temp_directory_path() / ("image_java_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(fixtures);
  std::vector<std::uint32_t> pngPixels;
  for (int y = 0; y < kPngH; ++y)
    for (int x = 0; x < kPngW; ++x) pngPixels.push_back(pattern(x, y));
  writeFile(fixtures / "rgba.png", png_fixture::rgbaPng(kPngW, kPngH, pngPixels));
  Bytes jpeg = jpegOf(kJpegW, kJpegH);
  writeFile(fixtures / "photo.jpg", jpeg);
  std::vector<std::uint32_t> jpegPixels = libjpegPixels(jpeg);

  Expected e;
  auto png = [&](int x, int y) { return pattern(x, y); };
  e.pixels("resource png", kPngW, kPngH, png);
  e.pixels("resource jpeg", kJpegW, kJpegH, [&](int x, int y) { return jpegPixels[y * kJpegW + x]; });
  e.pixels("bytes at offset 3", kPngW, kPngH, png);
  e.pixels("stream", kPngW, kPngH, png);
  const std::uint32_t argb[] = {0x00112233, 0x80445566, 0xff778899, 0x12abcdef, 0x7f000000, 0xffffffff};
  e.pixels("rgb alpha", 3, 2, [&](int x, int y) { return argb[y * 3 + x]; });
  e.pixels("rgb opaque", 3, 2, [&](int x, int y) { return argb[y * 3 + x] | 0xFF000000u; });
  // Transform 5 (a quarter turn clockwise) puts region pixel (x, y) of 3 × 2 at (1 - y, x).
  e.pixels("region turned 5", 2, 3, [&](int x, int y) { return pattern(1 + y, 1 - x); });
  e.line("same immutable: true");
  e.image("mutable", 4, 3, true);
  e.line("graphics: true");
  e.image("snapshot", 4, 3, false);
  std::string negative = "negative scan";
  const std::uint32_t wide[8] = {pattern(0, 1), pattern(1, 1), 0x5a5a5a5a, 0x5a5a5a5a,
                                 pattern(0, 0), pattern(1, 0), 0x5a5a5a5a, 0x5a5a5a5a};
  for (std::uint32_t v : wide) negative += " " + hex(v);
  e.line(negative);
  const char* kThrown[][2] = {
      {"missing resource", "java.io.IOException"},
      {"garbage bytes", "java.lang.IllegalArgumentException"},
      {"empty stream", "java.io.IOException"},
      {"bytes past the end", "java.lang.ArrayIndexOutOfBoundsException"},
      {"null name", "java.lang.NullPointerException"},
      {"region outside", "java.lang.IllegalArgumentException"},
      {"bad transform", "java.lang.IllegalArgumentException"},
      {"rgb short array", "java.lang.ArrayIndexOutOfBoundsException"},
      {"rgb zero width", "java.lang.IllegalArgumentException"},
      {"getRGB outside", "java.lang.IllegalArgumentException"},
      {"getRGB short scan", "java.lang.IllegalArgumentException"},
      {"getRGB past the array", "java.lang.ArrayIndexOutOfBoundsException"},
      {"immutable graphics", "java.lang.IllegalStateException"},
      {"mutable zero size", "java.lang.IllegalArgumentException"},
      {"mutable 40000 wide", "java.lang.IllegalArgumentException"},
      {"rgb 40000 high", "java.lang.IllegalArgumentException"},
  };
  for (auto& [step, exception] : kThrown) e.line(std::string(step) + ": " + exception);
  e.line("many images made");

  EXPECT_EQ(runProgram(std::string(IMAGE_STEPS_CLASSES) + ";" + fixtures.string()), e.text.str());
  std::filesystem::remove_all(fixtures);
}

// The image utilities: every colour effect delivers an exact copy of its source, in the
// source's own pixel format (a mutable copy of a mutable source); a masked image is an
// immutable copy once the mask starts with the PNG signature, and anything else as a mask
// is refused without leaving the job busy.
TEST(ImageFromJava, ImageUtilityJobsCopyTheirSourceAndCheckTheMaskSignature) {
  const std::uint32_t argb[] = {0xff112233, 0xff445566, 0xff778899, 0xffabcdef, 0xff000000, 0xffffffff};
  std::string copied = " 3x2 same: true";
  for (std::uint32_t v : argb) copied += " " + hex(v);
  Expected e;
  for (const char* effect : {"brightness", "reverse", "monotone", "gray", "overwrap"}) e.line(effect + copied);
  e.line("painted brightness 4x3 same: true");
  e.line("painted copy mutable: true");
  e.line("masked" + copied);
  e.line("masked mutable: false");
  e.line("masked again" + copied);  // the first token was fetched: the job is free again
  e.line("seven-byte mask: java.lang.IllegalArgumentException");
  e.line("gif mask: java.lang.IllegalArgumentException");
  e.line("null image: java.lang.NullPointerException");
  e.line("null mask: java.lang.NullPointerException");
  e.line("null source: java.lang.NullPointerException");
  e.line("after failures" + copied);
  EXPECT_EQ(runProgram(IMAGE_STEPS_CLASSES, "ImageUtilSteps"), e.text.str());
}

}  // namespace
