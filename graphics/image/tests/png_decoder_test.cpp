// The PNG decoder against libpng: fixtures written by libpng (every colour type, depth,
// interlace and transparency, all filters) decode to the pixels libpng reads from them;
// hand-built files show the chunk rules; hostile and mutated files give errors and
// leave no memory behind.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "graphics/image/img_png.h"
#include "graphics/image/png_decoder.h"
#include "vm/platform/Psai.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The description of a picture from which writeWithLibpng makes a file. Rows are whole scanlines
// without filter bytes, also for interlaced images, since libpng splits them into passes itself.
// An empty palette or paletteAlpha and a false hasKey mean that the matching chunk is not written.
struct Image {
  std::uint32_t width = 0, height = 0;
  int colourType = 0, depth = 8, interlace = 0;
  std::vector<Bytes> rows;  // packed as the file holds them
  std::vector<png_color> palette;
  Bytes paletteAlpha;
  bool hasKey = false;
  png_color_16 key{};
};

// Samples per pixel: one for gray and palette, two for gray with alpha, three for RGB. Whatever
// else is passed counts as four, so callers must give a valid type.
int channels(int colourType) { return colourType == 0 || colourType == 3 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4; }

// Random samples; for key colours the first pixel's value, so that some pixels match.
Image makeImage(std::uint32_t w, std::uint32_t h, int colourType, int depth, int interlace, bool transparency,
                std::uint32_t seed) {
  // The generator depends on the seed alone, so a failing case can be repeated exactly.
  std::mt19937 random(seed);
  Image image;
  image.width = w;
  image.height = h;
  image.colourType = colourType;
  image.depth = depth;
  image.interlace = interlace;
  // Bits are rounded up to whole bytes: 17 gray pixels of 1 bit need (17 + 7) / 8 = 3 bytes. The
  // spare bits at the end of a row keep random values, which a decoder must ignore.
  std::size_t rowBytes = (std::size_t(w) * channels(colourType) * depth + 7) / 8;
  // Two entries at depth 1, otherwise one fewer than the depth can index: 3, 15 or 255. The
  // palette is thus shorter than the index range at the larger depths.
  int paletteSize = colourType == 3 ? std::min(256, (1 << depth) - (depth > 1 ? 1 : 0)) : 0;
  for (int i = 0; i < paletteSize; ++i)
    image.palette.push_back(png_color{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())});
  for (std::uint32_t y = 0; y < h; ++y) {
    Bytes row(rowBytes);
    for (auto& b : row) b = std::uint8_t(random());
    // Few distinct values make key matches and repeats that the filters like.
    if (y % 3 == 1) std::fill(row.begin(), row.end(), std::uint8_t(y * 7));
    if (colourType == 3) {
      // Random bytes could name entries past the palette, so each index is drawn again within its
      // size, including those in the rows filled with one value.
      for (std::uint32_t x = 0; x < w; ++x) {
        std::uint32_t index = random() % paletteSize;
        std::uint32_t bit = x * depth;
        // Pixels are packed from the high bit down. For depth 2 and x = 5 the bit offset is 10, so
        // the index goes into byte 1, shifted left by 8 - 2 - 2 = 4, after the mask 0x30 has
        // cleared its old bits.
        row[bit / 8] = std::uint8_t((row[bit / 8] & ~(((1u << depth) - 1) << (8 - depth - bit % 8))) |
                                    index << (8 - depth - bit % 8));
      }
    }
    image.rows.push_back(row);
  }
  if (transparency && colourType == 3) {
    // Just over half of the entries get an alpha, such as 2 of 3 or 128 of 255; at depths above 1
    // the remaining ones must come out opaque.
    for (int i = 0; i < paletteSize / 2 + 1; ++i) image.paletteAlpha.push_back(std::uint8_t(i * 37));
    image.paletteAlpha[0] = 0;
  } else if (transparency && (colourType == 0 || colourType == 2)) {
    image.hasKey = true;
    const Bytes& r = image.rows[0];
    // Reads one sample of the first pixel, high byte first at 16 bits. Depths below 8 occur only
    // with gray here, so the sample sits at the top of byte 0: 0xB7 at depth 4 gives 0xB.
    auto sample = [&](int c) -> std::uint16_t {
      if (depth == 16) return std::uint16_t(r[c * 2] << 8 | r[c * 2 + 1]);
      if (depth == 8) return r[c];
      return std::uint16_t(r[0] >> (8 - depth));
    };
    if (colourType == 0) image.key.gray = sample(0);
    else image.key = png_color_16{0, sample(0), sample(1), sample(2), 0};
  }
  return image;
}

// The I/O pointer is the vector handed to png_set_write_fn, so that vector must live until writing
// ends.
void writeToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// With a null flush function libpng may fall back to its own, which treats the I/O pointer as a
// FILE; here it points to a vector.
void flushNothing(png_structp) {}

Bytes writeWithLibpng(const Image& image) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error inside libpng jumps back to this point. The empty result tells the caller that no
  // file was made.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, writeToVector, flushNothing);
  png_set_IHDR(png, info, image.width, image.height, image.depth, image.colourType,
               image.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Allowing all filters lets libpng choose one for each row, so the decoder meets more than plain
  // unfiltered data.
  png_set_filter(png, 0, PNG_ALL_FILTERS);
  if (!image.palette.empty()) png_set_PLTE(png, info, image.palette.data(), int(image.palette.size()));
  if (!image.paletteAlpha.empty())
    png_set_tRNS(png, info, image.paletteAlpha.data(), int(image.paletteAlpha.size()), nullptr);
  if (image.hasKey) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(&image.key));
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (const Bytes& r : image.rows) rows.push_back(const_cast<png_bytep>(r.data()));
  // For an interlaced image this call goes over the same full rows once for each Adam7 pass.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Borrows the file's bytes and remembers how far libpng has read; both the bytes and the cursor
// must outlive the read calls.
struct ReadCursor {
  const Bytes* data;
  std::size_t position;
};
void readFromVector(png_structp png, png_bytep out, png_size_t length) {
  auto* c = static_cast<ReadCursor*>(png_get_io_ptr(png));
  // png_error does not return but jumps to the caller's setjmp, so the copy below runs only when
  // enough bytes are left.
  if (c->position + length > c->data->size()) png_error(png, "end of data");
  std::memcpy(out, c->data->data() + c->position, length);
  c->position += length;
}

// libpng's reading reduced to 0xAARRGGBB: samples expanded, 16 bits cut to the high
// byte, gray spread over the three channels, keys and palette alphas as alpha.
bool readWithLibpng(const Bytes& file, std::vector<std::uint32_t>* pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Declared ahead of setjmp, so a jump back does not skip the destructor of a vector created
  // after it.
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  ReadCursor cursor{&file, 0};
  png_set_read_fn(png, &cursor, readFromVector);
  png_read_info(png, info);
  // Turns palette entries into RGB, widens small gray samples to 8 bits and makes tRNS data into
  // alpha.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // The filler is added only where a pixel has no alpha, so each pixel ends up with four bytes.
  // With the BGR order set next, the bytes are blue, green, red, alpha, which a little-endian
  // machine reads as 0xAARRGGBB.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  // Must come after all the transformations and before the rows are read, since it fixes the row
  // layout that they produce.
  png_read_update_info(png, info);
  std::uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  pixels->assign(std::size_t(w) * h, 0);
  // The row pointers lead straight into the pixel vector, which must not be resized from here on.
  for (std::uint32_t y = 0; y < h; ++y) rows.push_back(reinterpret_cast<png_bytep>(pixels->data() + std::size_t(y) * w));
  png_read_image(png, rows.data());
  // Reads on to IEND, so a file that stops after its image data counts as unreadable too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Our decode into a buffer pre-filled with a sentinel; empty on failure.
constexpr std::uint32_t kSentinel = 0x5A5A5A5A;
bool decodeOurs(const Bytes& file, std::vector<std::uint32_t>* pixels, std::int32_t checkCrc = 1) {
  std::int32_t w = 0, h = 0;
  ImgPngGetSize(file.data(), std::int32_t(file.size()), &w, &h, checkCrc);
  std::int32_t reserve = ImgPngBufferSize(file.data(), std::int32_t(file.size()));
  // ImgPngBufferSize has no CRC switch, so with the checks off the size is worked out here. Width
  // is rounded up to 8 pixels of 4 bytes: 5 x 7 gives 7 * 1 * 32 + 16 = 240 bytes.
  if (checkCrc == 0 && w > 0 && h > 0) reserve = std::int32_t(std::int64_t(h) * ((w + 7) / 8) * 32 + 16);
  if (reserve <= 0) return false;
  std::vector<std::uint32_t> buffer(std::size_t(reserve) / 4 + 1, kSentinel);
  std::int32_t written = ImgPngDecodeToBuffer(file.data(), std::int32_t(file.size()), buffer.data(), checkCrc);
  // Leaves before the caller's vector is touched, so after a failure it still holds what it held
  // before.
  if (written == 0) return false;
  // Three words stand before the pixels. The first is the width and the third the bytes per row;
  // the returned count covers the pixels without these words.
  EXPECT_EQ(buffer[0], std::uint32_t(w));
  EXPECT_EQ(buffer[2], std::uint32_t(w) * 4);
  EXPECT_EQ(written, w * h * 4);
  // Pixels start at word 3 and follow each other without padding, although the reserved size is
  // based on a rounded width.
  pixels->assign(buffer.begin() + 3, buffer.begin() + 3 + std::size_t(w) * h);
  return true;
}

struct OracleCase {
  int colourType, depth;
  bool transparency;
};

TEST(PngDecoder, EveryColourTypeDepthAndInterlaceMatchesLibpng) {
  // Transparency is set only for gray, RGB and palette images; the other two types carry alpha in
  // their samples.
  const OracleCase cases[] = {
      {0, 1, false}, {0, 2, false}, {0, 4, false}, {0, 8, false}, {0, 16, false},
      {0, 1, true},  {0, 4, true},  {0, 8, true},  {0, 16, true}, {2, 8, false},
      {2, 16, false}, {2, 8, true}, {2, 16, true}, {3, 1, false}, {3, 2, false},
      {3, 4, false}, {3, 8, false}, {3, 2, true},  {3, 8, true},  {4, 8, false},
      {4, 16, false}, {6, 8, false}, {6, 16, false},
  };
  // The 1 x 1 and 3-wide images leave some Adam7 passes empty, 17 pixels end in the middle of a
  // byte at small depths, and 64 pixels fill whole bytes at every depth.
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{1, 1}, {3, 8}, {17, 13}, {64, 9}, {5, 33}};
  // The seed rises with each case, so the 23 * 2 * 5 = 230 images differ in content even where
  // type and size agree.
  std::uint32_t seed = 1;
  const std::size_t memoryBefore = PsaiMemoryOutstanding();
  for (const OracleCase& c : cases)
    for (int interlace = 0; interlace < 2; ++interlace)
      for (auto [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << "type " << c.colourType << " depth " << c.depth << " trns "
                                        << c.transparency << " interlace " << interlace << " " << w << "x" << h);
        Bytes file = writeWithLibpng(makeImage(w, h, c.colourType, c.depth, interlace, c.transparency, seed++));
        ASSERT_FALSE(file.empty());
        std::vector<std::uint32_t> expected, actual;
        ASSERT_TRUE(readWithLibpng(file, &expected));
        ASSERT_TRUE(decodeOurs(file, &actual));
        ASSERT_EQ(actual, expected);
      }
  // Compared once after all cases, so a block kept by one decode shows up even if its pixels were
  // right.
  EXPECT_EQ(PsaiMemoryOutstanding(), memoryBefore);
}

Bytes readFixture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Real files of every colour type and depth, some odd-sized or interlaced.
TEST(PngDecoder, PngSuiteFilesMatchLibpng) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PNGSUITE_FIXTURES)) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().filename().string());
    Bytes png = readFixture(entry.path());
    std::vector<std::uint32_t> expected, actual;
    ASSERT_TRUE(readWithLibpng(png, &expected));
    ASSERT_TRUE(decodeOurs(png, &actual));
    EXPECT_EQ(actual, expected);
    ++files;
  }
  // Without a minimum count, an empty fixture folder would let the loop pass without comparing
  // anything.
  EXPECT_GE(files, 20);
}

// A full-screen image of one colour packs a whole screen into one small piece of
// compressed data; it decodes, through a bounded inflater, as libpng decodes it.
TEST(PngDecoder, HighlyCompressibleFullScreenImagesDecode) {
  for (int colourType : {PNG_COLOR_TYPE_RGBA, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_GRAY})
    for (int interlace : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "type " << colourType << " interlace " << interlace);
      Image white;
      white.width = 240;
      white.height = 320;
      white.colourType = colourType;
      white.interlace = interlace;
      // For RGBA the inflated data is 320 * (1 + 960) = 307520 bytes without interlace, nearly all
      // 0xFF, which deflate shrinks to a tiny part of that.
      white.rows.assign(320, Bytes(std::size_t(240) * channels(colourType), 0xFF));
      Bytes file = writeWithLibpng(white);
      ASSERT_FALSE(file.empty());
      std::vector<std::uint32_t> expected, actual;
      ASSERT_TRUE(readWithLibpng(file, &expected));
      ASSERT_TRUE(decodeOurs(file, &actual));
      EXPECT_EQ(actual, expected);
      // Checks the very last pixel against a fixed value, so the test does not rest only on the
      // two decoders agreeing.
      EXPECT_EQ(actual[240 * 320 - 1], 0xFFFFFFFFu);
    }
}

// ---- Hand-built files -------------------------------------------------------------

void put32(Bytes& out, std::uint32_t v) {
  // High byte first, as PNG stores its integers. The shift is signed because the loop ends when it
  // drops below 0.
  for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

Bytes chunk(const char* type, const Bytes& data, bool goodCrc = true) {
  Bytes c;
  put32(c, std::uint32_t(data.size()));
  c.insert(c.end(), type, type + 4);
  c.insert(c.end(), data.begin(), data.end());
  // The length field counts the data alone, while the CRC covers type and data. It therefore
  // starts 4 bytes in, spans the data size plus 4, and is taken before the CRC itself is appended.
  std::uint32_t crc = std::uint32_t(crc32(0, c.data() + 4, uInt(data.size() + 4)));
  // Flipping the lowest bit is enough to make the CRC wrong while the chunk's length and content
  // stay good.
  put32(c, goodCrc ? crc : crc ^ 1);
  return c;
}

// Builds the 13 bytes of header data, with compression and filter method 0. Values are not
// checked, so tests can also build headers that must be refused.
Bytes ihdr(std::uint32_t w, std::uint32_t h, int depth, int colourType, int interlace = 0) {
  Bytes d;
  put32(d, w);
  put32(d, h);
  d.insert(d.end(), {std::uint8_t(depth), std::uint8_t(colourType), 0, 0, std::uint8_t(interlace)});
  return d;
}

const Bytes kSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Adds only the signature; each caller lists its own IHDR and IEND, which makes files lacking a
// chunk possible.
Bytes file(std::initializer_list<Bytes> chunks) {
  Bytes out = kSignature;
  for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

// zlib streams of the given rows (filter byte included), each group flushed so that a
// later group's rows arrive with a later IDAT.
std::vector<Bytes> deflateGroups(const std::vector<Bytes>& groups) {
  // One deflate state runs through all the groups, so the pieces joined together form a single
  // zlib stream: the header is in the first piece and the checksum in the last.
  z_stream z{};
  deflateInit(&z, 6);
  std::vector<Bytes> out;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // deflate is called once per group, so the piece must hold all of its output; the extra 64
    // bytes leave room for what a flush adds.
    Bytes piece(compressBound(uLong(groups[i].size())) + 64);
    z.next_in = const_cast<Bytef*>(groups[i].data());
    z.avail_in = uInt(groups[i].size());
    z.next_out = piece.data();
    z.avail_out = uInt(piece.size());
    // A sync flush pushes out all input so far, so a decoder can restore a group's rows without
    // the next piece. The last group finishes the stream.
    deflate(&z, i + 1 == groups.size() ? Z_FINISH : Z_SYNC_FLUSH);
    piece.resize(piece.size() - z.avail_out);
    out.push_back(piece);
  }
  deflateEnd(&z);
  return out;
}

Bytes deflateAll(const Bytes& raw) { return deflateGroups({raw})[0]; }

// A 4 × 3 8-bit gray image: rows of 4 pixels, filter 0.
Bytes grayRows(int rows, std::uint8_t base) {
  // Each row takes 5 bytes. With base 0x10 the first is 0, 0x10, 0x11, 0x12, 0x13 and the next
  // begins its samples at 0x20.
  Bytes raw;
  for (int y = 0; y < rows; ++y) {
    raw.push_back(0);
    for (int x = 0; x < 4; ++x) raw.push_back(std::uint8_t(base + y * 16 + x));
  }
  return raw;
}
std::uint32_t gray(std::uint8_t v) { return 0xFF000000u | v << 16 | v << 8 | v; }

TEST(PngDecoder, ChunkRulesOfHandBuiltFiles) {
  const Bytes header = chunk("IHDR", ihdr(4, 3, 8, 0));
  const Bytes all = deflateAll(grayRows(3, 0x10));
  // The cut falls at half the compressed length, regardless of rows, so the inflater's state has
  // to carry over from one IDAT to the next.
  const Bytes half1(all.begin(), all.begin() + all.size() / 2), half2(all.begin() + all.size() / 2, all.end());
  Bytes badZlib = all;
  badZlib[1] |= 0x20;  // preset dictionary, then fix the check bits
  // The two header bytes, read as a 16-bit number, must be a multiple of 31. From 0x78 0x9C the
  // dictionary bit leads to 0x78A0, which leaves 4, so 27 is added and the byte becomes 0xBB.
  // Without this the header check would refuse the file before the dictionary bit mattered.
  badZlib[1] = std::uint8_t((badZlib[1] & 0xE0) + (31 - (badZlib[0] * 256 + (badZlib[1] & 0xE0)) % 31) % 31);
  // Of the two bad lengths, 0x80000000 is beyond the 31 bits PNG allows, while 0x7FFFFFF0 is
  // within them but far longer than the file. In the CRC cases, the small first letter of zzZz
  // marks a chunk that may be skipped, whereas IDAT is required.
  struct Case {
    const char* name;
    Bytes png;
    bool decodes;
  } cases[] = {
      {"plain", file({header, chunk("IDAT", all), chunk("IEND", {})}), true},
      {"split IDAT", file({header, chunk("IDAT", half1), chunk("IDAT", half2), chunk("IEND", {})}), true},
      {"IDAT run broken by tEXt",
       file({header, chunk("IDAT", half1), chunk("tEXt", {'a', 0, 'b'}), chunk("IDAT", half2), chunk("IEND", {})}),
       false},
      {"unknown chunk with a wrong CRC is skipped",
       file({header, chunk("zzZz", {1, 2, 3}, false), chunk("IDAT", all), chunk("IEND", {})}), true},
      {"IDAT with a wrong CRC", file({header, chunk("IDAT", all, false), chunk("IEND", {})}), false},
      {"preset dictionary", file({header, chunk("IDAT", badZlib), chunk("IEND", {})}), false},
      {"no IEND", file({header, chunk("IDAT", all)}), false},
      {"no IDAT", file({header, chunk("IEND", {})}), false},
      {"gAMA kept", file({header, chunk("gAMA", {0, 0, 0xB1, 0x8F}), chunk("IDAT", all), chunk("IEND", {})}), true},
      {"gAMA of 3 bytes", file({header, chunk("gAMA", {0, 0, 1}), chunk("IDAT", all), chunk("IEND", {})}), false},
      {"PLTE in a gray image", file({header, chunk("PLTE", {1, 2, 3}), chunk("IDAT", all), chunk("IEND", {})}), false},
      {"tRNS of 6 bytes in a gray image",
       file({header, chunk("tRNS", {0, 1, 0, 2, 0, 3}), chunk("IDAT", all), chunk("IEND", {})}), false},
      {"two tRNS",
       file({header, chunk("tRNS", {0, 1}), chunk("tRNS", {0, 1}), chunk("IDAT", all), chunk("IEND", {})}), false},
      {"chunk length past 2^31",
       file({header, Bytes{0x80, 0, 0, 0, 'I', 'D', 'A', 'T', 0, 0, 0, 0}, chunk("IEND", {})}), false},
      {"IDAT longer than the file",
       file({header, Bytes{0x7F, 0xFF, 0xFF, 0xF0, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0, 0}}), false},
  };
  const std::size_t memoryBefore = PsaiMemoryOutstanding();
  for (const Case& c : cases) {
    std::vector<std::uint32_t> pixels;
    EXPECT_EQ(decodeOurs(c.png, &pixels), c.decodes) << c.name;
    if (c.decodes) {
      std::vector<std::uint32_t> expected;
      ASSERT_TRUE(readWithLibpng(c.png, &expected)) << c.name;
      // Files that decode are also compared with libpng, so accepting a file with wrong pixels is
      // not enough.
      EXPECT_EQ(pixels, expected) << c.name;
    }
  }
  EXPECT_EQ(PsaiMemoryOutstanding(), memoryBefore);
}

// Rows that the image data never reaches are transparent black, whatever the buffer held.
TEST(PngDecoder, ImageDataEndingEarlyLeavesTheRowsTransparent) {
  const Bytes header = chunk("IHDR", ihdr(4, 3, 8, 0));
  Bytes bad = grayRows(3, 0x10);
  // Rows are 5 bytes long, so row 2 starts at byte 10. PNG defines filters 0 to 4 only.
  bad[10] = 5;  // filter byte of row 2
  // The first group holds row 0 and the second holds rows 1 and 2, so the bad filter byte comes in
  // the second IDAT with a good row before it.
  const std::vector<Bytes> groups = deflateGroups({Bytes(bad.begin(), bad.begin() + 5), Bytes(bad.begin() + 5, bad.end())});
  struct Case {
    const char* name;
    Bytes png;
    bool decodes;
    // Rows from this one down must read as 0. decodeOurs fills the buffer with a non-zero
    // sentinel, so those zeros have to be written by the decoder.
    int rowsWritten;
  } cases[] = {
      // The rule: a fault in a later IDAT ends the image there; libpng refuses the file.
      {"filter 5 in a later IDAT", file({header, chunk("IDAT", groups[0]), chunk("IDAT", groups[1]), chunk("IEND", {})}), true, 2},
      {"filter 5 in the first IDAT", file({header, chunk("IDAT", deflateAll(bad)), chunk("IEND", {})}), false, 0},
      {"data for one row, then IEND", file({header, chunk("IDAT", groups[0]), chunk("IEND", {})}), true, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> pixels;
    ASSERT_EQ(decodeOurs(c.png, &pixels), c.decodes) << c.name;
    for (int y = 0; c.decodes && y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pixels[y * 4 + x], y < c.rowsWritten ? gray(std::uint8_t(0x10 + y * 16 + x)) : 0u)
            << c.name << " " << x << "," << y;
  }
}

TEST(PngDecoder, SamplesAndPalettesFollowTheReductionRules) {
  // 16-bit gray 0x8000 and 0x80FF: the high byte.
  Bytes gray16 = {0, 0x80, 0x00, 0x80, 0xFF};
  Bytes a = file({chunk("IHDR", ihdr(2, 1, 16, 0)), chunk("IDAT", deflateAll(gray16)), chunk("IEND", {})});
  // 4-bit palette of 16 entries, indexes 1 and 15, then a file whose index 200 is past
  // its 16 entries and shows entry 0; tRNS alphas for entries 0 and 1 only.
  Bytes palette;
  // Entry i is red i * 16, green i, blue 0xAB. Entry 1 is thus 0x1001AB and entry 15 is 0xF00FAB.
  // In the file with tRNS, entry 1 has alpha 0 and keeps its colour, while entry 15 has no alpha
  // of its own and is opaque.
  for (int i = 0; i < 16; ++i) palette.insert(palette.end(), {std::uint8_t(i * 16), std::uint8_t(i), 0xAB});
  Bytes b = file({chunk("IHDR", ihdr(2, 1, 4, 3)), chunk("PLTE", palette), chunk("tRNS", {0x40, 0x00}),
                  chunk("IDAT", deflateAll({0, 0x1F})), chunk("IEND", {})});
  // Index 200 gives entry 0, which is 0xFF0000AB, and index 3 gives 0xFF3003AB.
  Bytes c = file({chunk("IHDR", ihdr(2, 1, 8, 3)), chunk("PLTE", palette), chunk("IDAT", deflateAll({0, 200, 3})),
                  chunk("IEND", {})});
  // A palette image without PLTE, and a palette longer than its depth allows.
  Bytes d = file({chunk("IHDR", ihdr(2, 1, 8, 3)), chunk("IDAT", deflateAll({0, 0, 0})), chunk("IEND", {})});
  // Nine bytes make three entries, but one bit can only index two.
  Bytes e = file({chunk("IHDR", ihdr(2, 1, 1, 3)), chunk("PLTE", Bytes(9, 1)), chunk("IDAT", deflateAll({0, 0})),
                  chunk("IEND", {})});
  struct Case {
    const char* name;
    Bytes png;
    std::vector<std::uint32_t> pixels;  // empty: refused
  } cases[] = {
      {"gray 16", a, {0xFF808080, 0xFF808080}},
      {"palette with short tRNS", b, {0x001001AB, 0xFFF00FAB}},
      {"index past the palette", c, {0xFF0000AB, 0xFF3003AB}},
      {"palette image without PLTE", d, {}},
      {"three entries at depth 1", e, {}},
  };
  for (const Case& k : cases) {
    std::vector<std::uint32_t> pixels;
    bool decoded = decodeOurs(k.png, &pixels);
    EXPECT_EQ(decoded, !k.pixels.empty()) << k.name;
    if (decoded) {
      EXPECT_EQ(pixels, k.pixels) << k.name;
    }
  }
}

TEST(PngDecoder, HeaderChecksSizesAndTheCrcSwitch) {
  // There is no IDAT in this file: size, buffer size and probe have to work from the header alone.
  const Bytes good = file({chunk("IHDR", ihdr(5, 7, 8, 2)), chunk("IEND", {})});
  const Bytes badCrc = file({chunk("IHDR", ihdr(5, 7, 8, 2), false), chunk("IEND", {})});
  std::int32_t w = -1, h = -1;
  // The signature is 8 bytes long, so 7 bytes cannot be recognised even though they all match.
  EXPECT_FALSE(ImgIsPng(good.data(), 7));
  EXPECT_EQ(ImgPngProbe(nullptr, good.data(), 7), 0);
  EXPECT_TRUE(ImgIsPng(good.data(), 8));
  EXPECT_EQ(ImgPngGetSize(good.data(), std::int32_t(good.size()), &w, &h, 1), 1);
  // Folds both sizes into one number: 5 * 100 + 7 = 507.
  EXPECT_EQ(w * 100 + h, 507);
  EXPECT_EQ(ImgPngBufferSize(good.data(), std::int32_t(good.size())), 7 * 1 * 32 + 16);
  ImgPngGetSize(badCrc.data(), std::int32_t(badCrc.size()), &w, &h, 0);
  EXPECT_EQ(w * 100 + h, 507);
  ImgPngGetSize(badCrc.data(), std::int32_t(badCrc.size()), &w, &h, 1);
  // Both still held 5 and 7 from the call before, so 0 shows that a refused header clears them.
  EXPECT_EQ(w * 100 + h, 0);
  EXPECT_EQ(ImgPngProbe(nullptr, badCrc.data(), std::int32_t(badCrc.size())), 0);
  GfxImageProbeInfo info{};
  EXPECT_EQ(ImgPngProbe(&info, good.data(), std::int32_t(good.size())), 1);
  EXPECT_EQ(info.kind, kImgPngProbeTag);
  EXPECT_EQ(info.width * 100 + info.height, 507);
  // The file has 24 bits per pixel; the probe gives the depth of the decoded pixels.
  EXPECT_EQ(info.bitsPerPixel, 32u);

  // With the CRC tests off a wrong IHDR and IDAT CRC pass.
  const Bytes raw = {0, 1, 2, 3, 4, 5, 6};
  const Bytes crcs = file({chunk("IHDR", ihdr(2, 1, 8, 2), false), chunk("IDAT", deflateAll(raw), false), chunk("IEND", {})});
  std::vector<std::uint32_t> pixels;
  // The same bytes are tried with the checks on first, which shows that the wrong CRCs are what
  // makes the difference.
  EXPECT_FALSE(decodeOurs(crcs, &pixels, 1));
  ASSERT_TRUE(decodeOurs(crcs, &pixels, 0));
  EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0xFF010203, 0xFF040506}));

  // Headers that must be refused before anything is reserved.
  struct Refused {
    const char* name;
    Bytes header;
  } refused[] = {
      {"zero width", ihdr(0, 1, 8, 0)},          {"zero height", ihdr(1, 0, 8, 0)},
      {"width 2^31", ihdr(0x80000000u, 1, 8, 0)}, {"huge both", ihdr(0x7FFFFFFF, 0x7FFFFFFF, 8, 6)},
      {"depth 16 palette", ihdr(1, 1, 16, 3)},   {"depth 4 RGB", ihdr(1, 1, 4, 2)},
      {"colour type 5", ihdr(1, 1, 8, 5)},       {"interlace 2", ihdr(1, 1, 8, 0, 2)},
  };
  const std::size_t memoryBefore = PsaiMemoryOutstanding();
  for (const Refused& r : refused) {
    // The CRCs are right here, so the refusal has to come from the header's values.
    Bytes png = file({chunk("IHDR", r.header), chunk("IDAT", deflateAll({0, 0})), chunk("IEND", {})});
    // Starts as a pointer that is not null, so the check below proves that a failed decode resets
    // it. It must never be followed.
    GfxSurface* surface = reinterpret_cast<GfxSurface*>(1);
    EXPECT_EQ(ImgPngDecode(&surface, png.data(), std::int32_t(png.size())), kImgDecodeUndecodable) << r.name;
    EXPECT_EQ(surface, nullptr) << r.name;
    // So small a buffer is enough only because refusal comes before pixels are written; the larger
    // sizes in the table would not fit.
    std::vector<std::uint32_t> buffer(64, 0);
    EXPECT_EQ(ImgPngDecodeToBuffer(png.data(), std::int32_t(png.size()), buffer.data(), 1), 0) << r.name;
  }
  EXPECT_EQ(PsaiMemoryOutstanding(), memoryBefore);
}

TEST(PngDecoder, DecoderTableEntryMakesArgbSurfaces) {
  // The decoder table is shared by the whole process. Clearing it first leaves the PNG entry as
  // the only one, and clearing it at the end keeps that entry from later tests.
  GfxDecoderClear();
  ASSERT_EQ(GfxDecoderRegister(ImgPngDecoderEntry()), 1);
  Bytes png = writeWithLibpng(makeImage(9, 6, 6, 8, 1, false, 77));
  std::vector<std::uint32_t> expected;
  ASSERT_TRUE(readWithLibpng(png, &expected));
  GfxSurface* surface = nullptr;
  ASSERT_EQ(GfxImageDecode(&surface, png.data(), std::int32_t(png.size())), 0);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(GfxSurfaceGetFormat(surface), GFX_FORMAT_ARGB8888);
  ASSERT_EQ(GfxSurfaceGetWidth(surface) * 100 + GfxSurfaceGetHeight(surface), 906);
  std::vector<std::uint32_t> argb(9 * 6);
  GfxSurfaceReadArgb(argb.data(), 9, surface, 0, 0, 9, 6);
  EXPECT_EQ(argb, expected);
  GfxSurfaceFree(surface);
  // Not a PNG: no decoder takes it.
  const std::uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0, 0, 0};
  // These bytes begin like a JPEG, and with only the PNG decoder registered no entry accepts them.
  EXPECT_EQ(GfxImageDecode(&surface, jpeg, sizeof jpeg), kGfxDecodeNoDecoder);
  GfxDecoderClear();
}

// Random byte changes in real files: every result is a clean success or failure, and
// nothing stays allocated.
TEST(PngDecoder, MutatedFilesNeverLeakOrOverrun) {
  std::vector<Bytes> seeds = {
      writeWithLibpng(makeImage(13, 11, 3, 4, 1, true, 5)), writeWithLibpng(makeImage(20, 7, 6, 16, 0, false, 6)),
      writeWithLibpng(makeImage(8, 17, 0, 2, 1, true, 7)), writeWithLibpng(makeImage(31, 3, 2, 8, 1, true, 8))};
  // The fixed seed makes all rounds repeatable, so the round number printed on failure leads back
  // to the same file.
  std::mt19937 random(2024);
  const std::size_t memoryBefore = PsaiMemoryOutstanding();
  int decoded = 0;
  for (int round = 0; round < 4000; ++round) {
    Bytes png = seeds[round % seeds.size()];
    int edits = 1 + random() % 4;
    for (int e = 0; e < edits; ++e) {
      std::size_t at = random() % png.size();
      // About a third of the edits write 0xFF, which drives lengths and header fields towards
      // their largest values more often than random bytes would.
      png[at] = (random() % 3 == 0) ? std::uint8_t(0xFF) : std::uint8_t(random());
    }
    // About one file in eight is also cut short, possibly to nothing.
    if (random() % 8 == 0) png.resize(random() % png.size());
    // Guard words around the reserved buffer catch any write outside it.
    std::int32_t reserve = ImgPngBufferSize(png.data(), std::int32_t(png.size()));
    // Skips files whose header gives no size and those that ask for more than 4 MiB, which keeps
    // the rounds quick.
    if (reserve <= 0 || reserve > (1 << 22)) continue;
    // The decoder is given the buffer from word 4 on. For a reserve of 240 bytes there are 68
    // words: 0 to 3 are guards in front, 4 to 63 are the decoder's, and 64 to 67 lie behind.
    std::vector<std::uint32_t> buffer(std::size_t(reserve) / 4 + 8, 0xDEADBEEF);
    // CRC tests are off, as they would stop most edited files before the inflating and filtering
    // code saw the changed bytes.
    std::int32_t written = ImgPngDecodeToBuffer(png.data(), std::int32_t(png.size()), buffer.data() + 4, 0);
    for (int g = 0; g < 4; ++g) ASSERT_EQ(buffer[g], 0xDEADBEEF) << round;
    ASSERT_EQ(buffer[buffer.size() - 1], 0xDEADBEEF) << round;
    decoded += written > 0;
    ASSERT_LE(written, reserve) << round;
  }
  EXPECT_EQ(PsaiMemoryOutstanding(), memoryBefore);
  // At least one edited file must still decode; otherwise the rounds would have tested refusals
  // only.
  EXPECT_GT(decoded, 0);
}

}  // namespace
