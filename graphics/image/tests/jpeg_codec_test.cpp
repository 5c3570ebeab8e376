// The JPEG glue against libjpeg used directly: files written by the library (baseline,
// progressive, restart markers, three subsamplings, gray) decode to the BMP and the
// surface that the library's own decoding gives; truncated and broken files fail or
// decode as the library fills them, never ending the process; BMPs compress back.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "graphics/image/img_jpeg.h"
#include "graphics/image/img_png.h"
#include "graphics/image/tests/jpeg_fixture.h"
#include "vm/platform/Psai.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using jpeg_fixture::encode;
using jpeg_fixture::JpegOptions;
using jpeg_fixture::sample;

// The library's own decoding to RGB rows, top-down; empty when it fails.
struct Decoded {
  int width = 0, height = 0;
  Bytes rgb;
};
// pub must stay the first member: the library hands back only a pointer to it, and oracleExit
// casts that pointer to the whole struct to reach the jump buffer.
struct OracleError {
  jpeg_error_mgr pub;
  std::jmp_buf back;
};
// The library requires that error_exit does not return, and its default ends the process. Jumping
// back to the setjmp in oracle turns a fatal error into an ordinary empty result.
void oracleExit(j_common_ptr c) { std::longjmp(reinterpret_cast<OracleError*>(c->err)->back, 1); }
// Drops the library's messages, which would otherwise go to stderr for the damaged inputs.
void oracleQuiet(j_common_ptr) {}

Decoded oracle(const Bytes& jpeg) {
  Decoded d;
  jpeg_decompress_struct c{};
  OracleError err{};
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = oracleExit;
  err.pub.output_message = oracleQuiet;
  // A fatal library error lands here. The rows gathered so far are not used: a fresh empty value
  // is returned after the decompressor is released.
  if (setjmp(err.back)) {
    jpeg_destroy_decompress(&c);
    return Decoded{};
  }
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, jpeg.data(), jpeg.size());
  jpeg_read_header(&c, TRUE);
  // Must be set after the header is read, which chooses a default, and before decompression
  // starts. Gray files then also come out as three equal channels, so callers need only one row
  // layout.
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  d.width = c.output_width;
  d.height = c.output_height;
  d.rgb.resize(std::size_t(d.width) * d.height * 3);
  // The library advances output_scanline itself, so the row pointer is worked out afresh each time
  // and the loop ends when all rows are out.
  while (c.output_scanline < c.output_height) {
    JSAMPROW p = d.rgb.data() + std::size_t(c.output_scanline) * d.width * 3;
    jpeg_read_scanlines(&c, &p, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return d;
}

// Reads n bytes with the lowest first, starting from the highest. The bytes F0 0A 00 00 give
// 0x0AF0, which is 2800.
std::uint32_t le(const std::uint8_t* p, int n) {
  std::uint32_t v = 0;
  for (int i = n; i-- > 0;) v = v << 8 | p[i];
  return v;
}

// The 24-bit BMP file that the rules make of top-down RGB rows.
Bytes expectedBmp(const Decoded& d) {
  // BMP rows are padded to a multiple of four bytes: 33 pixels take 99 bytes, and (99 + 3) with
  // its low two bits cleared is 100.
  std::size_t rowBytes = (std::size_t(d.width) * 3 + 3) & ~std::size_t{3};
  // Everything starts as zero, so the padding and the header fields not set below, such as the
  // resolution, are expected to be zero in the decoder's output too.
  Bytes bmp(54 + rowBytes * d.height, 0);
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bmp[at + i] = std::uint8_t(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, std::uint32_t(bmp.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, d.width, 4);
  put(22, d.height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  // The last source row is stored first, and the 2 - k turns red, green, blue into the blue,
  // green, red order of BMP files.
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x)
      for (int k = 0; k < 3; ++k)
        bmp[54 + std::size_t(d.height - 1 - y) * rowBytes + x * 3 + k] = d.rgb[(std::size_t(y) * d.width + x) * 3 + 2 - k];
  return bmp;
}

// Asks for the size first and allocates that much, then cuts the buffer to the bytes really
// written, since the announced size is an upper bound. Data whose size is refused gives an empty
// result.
Bytes decodeToBmp(const Bytes& jpeg) {
  std::int32_t size = ImgJpegBmpSize(jpeg.data(), std::int32_t(jpeg.size()));
  if (size <= 0) return {};
  Bytes buffer(size);
  std::int32_t written = ImgJpegDecodeToBmp(jpeg.data(), std::int32_t(jpeg.size()), buffer.data());
  buffer.resize(written);
  return buffer;
}

class JpegCodec : public ::testing::Test {};

// The fields left out take the defaults of JpegOptions. Sizes such as 33 by 17 and 7 by 5 leave
// partial blocks at the right and bottom edges, where a wrong row stride or crop would show.
const JpegOptions kVariants[] = {
    {"baseline 4:2:0", 33, 17},
    {"baseline 4:2:2", 20, 9, false, false, 0, 2, 1},
    {"baseline 4:4:4", 7, 5, false, false, 0, 1, 1},
    {"progressive", 41, 23, false, true},
    {"restart every row", 24, 40, false, false, 1},
    {"progressive with restarts", 16, 16, false, true, 1},
    {"gray", 13, 11, true},
    {"gray progressive", 9, 30, true, true},
    {"one pixel", 1, 1},
};

TEST_F(JpegCodec, EveryVariantDecodesToTheBmpAndSurfaceOfTheLibrarysOwnDecoding) {
  for (const JpegOptions& o : kVariants) {
    SCOPED_TRACE(o.name);
    Bytes jpeg = encode(o);
    Decoded reference = oracle(jpeg);
    // A failed reference has width 0; stopping here keeps the pixel loop below from indexing empty
    // rows.
    ASSERT_EQ(reference.width, o.width);

    std::int32_t w = -1, h = -1;
    EXPECT_EQ(ImgJpegGetSize(jpeg.data(), std::int32_t(jpeg.size()), &w, &h), 1);
    EXPECT_EQ(w, o.width);
    EXPECT_EQ(h, o.height);
    // The announced size counts four bytes a pixel with the width rounded up to eight, plus 58.
    // For 33 by 17 that is 17 * 5 * 32 + 58 = 2778, while the finished file has 54 + 17 * 100 =
    // 1754 bytes.
    EXPECT_EQ(ImgJpegBmpSize(jpeg.data(), std::int32_t(jpeg.size())), h * ((w + 7) / 8) * 32 + 58);
    EXPECT_EQ(decodeToBmp(jpeg), expectedBmp(reference));

    GfxSurface* surface = nullptr;
    ASSERT_EQ(ImgJpegDecode(&surface, jpeg.data(), std::int32_t(jpeg.size())), 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(GfxSurfaceGetFormat(surface), GFX_FORMAT_RGB888);
    EXPECT_EQ(surface->width, o.width);
    EXPECT_EQ(surface->height, o.height);
    for (int y = 0; y < o.height; ++y)
      for (int x = 0; x < o.width; ++x) {
        const std::uint8_t* p = &reference.rgb[(std::size_t(y) * o.width + x) * 3];
        // The surface has no alpha of its own, so its pixels read back as opaque.
        ASSERT_EQ(GfxSurfaceGetPixel(surface, x, y), 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2]) << x << "," << y;
      }
    GfxSurfaceFree(surface);
  }
}

TEST_F(JpegCodec, JfifDensityInDotsPerCentimetreBecomesTheBmpResolution) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // With a null buffer and size 0 the library allocates the output itself; the caller owns it
  // afterwards and releases it with free.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = c.image_height = 8;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  // Unit 2 means dots per centimetre, while BMP stores pixels per metre, so 28 becomes 2800 and 40
  // becomes 4000. These fields must be set after jpeg_set_defaults, which resets them.
  c.density_unit = 2;
  c.X_density = 28;
  c.Y_density = 40;
  jpeg_start_compress(&c, TRUE);
  std::uint8_t row[24] = {};
  while (c.next_scanline < 8) {
    JSAMPROW p = row;
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes jpeg(out, out + size);
  std::free(out);
  Bytes bmp = decodeToBmp(jpeg);
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(le(&bmp[38], 4), 2800u);
  EXPECT_EQ(le(&bmp[42], 4), 4000u);
}

TEST_F(JpegCodec, ATruncatedFileDecodesAsTheLibraryFillsItsMissingPart) {
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    Bytes jpeg = encode({"t", 32, 32, false, progressive});
    // Keeps two thirds of the file, so the headers survive and the cut falls in the compressed
    // data. The library treats that as a warning and fills the rest, so the reference still has
    // its full size.
    jpeg.resize(jpeg.size() * 2 / 3);
    Decoded reference = oracle(jpeg);
    ASSERT_EQ(reference.width, 32);
    EXPECT_EQ(decodeToBmp(jpeg), expectedBmp(reference));
  }
}

TEST_F(JpegCodec, DataThatIsNoJpegIsRefusedWithoutEndingTheProcess) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  Bytes onlyStart = {0xFF, 0xD8};
  // A frame header whose length field is 2 covers only the length itself, leaving no room for a
  // size or components.
  Bytes garbage = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 1, 2, 3};
  Bytes headerOnly = encode({"h", 8, 8});
  headerOnly.resize(200);  // tables, no scan
  std::int32_t w = -1, h = -1;
  // Compared after the loop, so a failure path that keeps platform memory is caught even though
  // each call returned the right code.
  const std::size_t memoryBefore = PsaiMemoryOutstanding();
  for (const Bytes* data : {&png, &onlyStart, &garbage, &headerOnly}) {
    EXPECT_EQ(ImgJpegGetSize(data->data(), std::int32_t(data->size()), &w, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(ImgJpegBmpSize(data->data(), std::int32_t(data->size())), 0);
    Bytes buffer(4096);
    EXPECT_EQ(ImgJpegDecodeToBmp(data->data(), std::int32_t(data->size()), buffer.data()), 0);
    // Starts as a pointer that is neither null nor usable, so the null check afterwards proves
    // that a failed decode clears its output.
    GfxSurface* surface = reinterpret_cast<GfxSurface*>(1);
    EXPECT_EQ(ImgJpegDecode(&surface, data->data(), std::int32_t(data->size())), kImgDecodeUndecodable);
    EXPECT_EQ(surface, nullptr);
  }
  EXPECT_EQ(PsaiMemoryOutstanding(), memoryBefore);
  // The two start bytes are the whole test, so one byte is too few and a bare start marker is
  // enough.
  EXPECT_FALSE(ImgIsJpeg(onlyStart.data(), 1));
  EXPECT_TRUE(ImgIsJpeg(onlyStart.data(), 2));

  // The probe takes anything that starts like a JPEG; its size is 0 by 0 when unreadable.
  GfxImageProbeInfo info{};
  EXPECT_EQ(ImgJpegProbe(&info, garbage.data(), std::int32_t(garbage.size())), 1);
  EXPECT_EQ(info.kind, kImgJpegProbeTag);
  EXPECT_EQ(info.width, 0);
  EXPECT_EQ(info.bitsPerPixel, 32u);
  EXPECT_EQ(ImgJpegProbe(nullptr, png.data(), std::int32_t(png.size())), 0);
  Bytes good = encode({"g", 300, 2});
  EXPECT_EQ(ImgJpegProbe(&info, good.data(), std::int32_t(good.size())), 1);
  EXPECT_EQ(info.width, 300);
  EXPECT_EQ(info.height, 2);
}

// Finds the frame header and writes a new size into it.
Bytes withFrameSize(Bytes jpeg, int width, int height) {
  // Skips the start marker and looks for FF C0 (baseline) or FF C2 (progressive). After the marker
  // come two length bytes and one precision byte, so the height is at i + 5 and the width at i +
  // 7, high byte first. The bound keeps i + 8 inside the data. Without a frame header the result
  // is empty.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = std::uint8_t(height >> 8);
      jpeg[i + 6] = std::uint8_t(height);
      jpeg[i + 7] = std::uint8_t(width >> 8);
      jpeg[i + 8] = std::uint8_t(width);
      return jpeg;
    }
  return {};
}

TEST_F(JpegCodec, HugeFrameSizesAreRefusedWithoutHugeAllocations) {
  for (bool progressive : {false, true}) {
    // By the size formula this would need 65000 * 8125 * 32 bytes, about 16.9 billion, which a
    // 32-bit size cannot hold.
    Bytes jpeg = withFrameSize(encode({"x", 16, 16, false, progressive}), 65000, 65000);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(ImgJpegBmpSize(jpeg.data(), std::int32_t(jpeg.size())), 0);  // beyond 31 bits
    GfxSurface* surface = nullptr;
    EXPECT_EQ(ImgJpegDecode(&surface, jpeg.data(), std::int32_t(jpeg.size())), kImgDecodeUndecodable);

    // Within 31 bits but beyond the platform pool: the buffer cannot be had.
    Bytes big = withFrameSize(encode({"y", 16, 16, false, progressive}), 9000, 9000);
    // The same formula gives 9000 * 1125 * 32 + 58 = 324,000,058 bytes, which is a valid size. The
    // error is therefore about memory and differs from the one for unreadable data.
    EXPECT_EQ(ImgJpegDecode(&surface, big.data(), std::int32_t(big.size())), kImgDecodeNoMemory);
    EXPECT_EQ(surface, nullptr);
  }
}

// Width and height are written as single bytes, so both must stay below 256. For 21 by 13 a row
// takes 64 bytes and the file 54 + 13 * 64 = 886.
Bytes makeBmp(int width, int height) {
  std::size_t rowBytes = (std::size_t(width) * 3 + 3) & ~std::size_t{3};
  Bytes bmp(54 + rowBytes * height, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  for (int i = 0; i < 4; ++i) bmp[2 + i] = std::uint8_t(bmp.size() >> (8 * i));
  bmp[10] = 54;
  bmp[14] = 40;
  bmp[18] = std::uint8_t(width);
  bmp[22] = std::uint8_t(height);
  bmp[26] = 1;
  bmp[28] = 24;
  // Bottom-up rows, each pixel's bytes in red, green, blue order (what the callers store).
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) bmp[54 + std::size_t(height - 1 - y) * rowBytes + x * 3 + k] = sample(x, y, k);
  return bmp;
}

TEST_F(JpegCodec, ABmpCompressesAsTheLibraryCompressesItsRowsWithDefaultParameters) {
  Bytes bmp = makeBmp(21, 13);
  Bytes out(bmp.size());
  std::int32_t length = ImgBmpEncodeJpeg(bmp.data(), std::int32_t(bmp.size()), out.data(), std::int32_t(out.size()));
  ASSERT_GT(length, 0);
  out.resize(length);
  // Byte equality checks the parameters, the row order and the channel order at once: rows left
  // bottom-up or red swapped with blue would change the compressed data.
  EXPECT_EQ(out, encode({"same rows", 21, 13}, 0));
  Decoded back = oracle(out);
  EXPECT_EQ(back.width, 21);
  EXPECT_EQ(back.height, 13);
}

TEST_F(JpegCodec, BrokenBmpsAndShortOutputsGiveNothing) {
  Bytes bmp = makeBmp(21, 13);
  Bytes out(bmp.size());
  auto encodeBmp = [&](const Bytes& b, std::size_t capacity) {
    return ImgBmpEncodeJpeg(b.data(), std::int32_t(b.size()), out.data(), std::int32_t(capacity));
  };
  std::int32_t length = encodeBmp(bmp, out.size());
  ASSERT_GT(length, 0);
  // One byte less than needed gives 0, not a shortened file.
  EXPECT_EQ(encodeBmp(bmp, std::size_t(length) - 1), 0);
  EXPECT_EQ(encodeBmp(bmp, 10), 0);

  Bytes sizeOff = bmp;
  // The size field now says 887 for a file of 886 bytes.
  sizeOff[2] += 1;
  EXPECT_EQ(encodeBmp(sizeOff, out.size()), 0);
  Bytes notBm = bmp;
  notBm[1] = 'A';
  EXPECT_EQ(encodeBmp(notBm, out.size()), 0);
  Bytes topDown = bmp;
  topDown[22] = 0xF3, topDown[23] = topDown[24] = topDown[25] = 0xFF;  // -13
  EXPECT_EQ(encodeBmp(topDown, out.size()), 0);
  // Rows that would lie past the file's end are never read.
  Bytes tallerThanFile = bmp;
  // Fourteen rows would need 54 + 14 * 64 = 950 bytes, but the file has only 886.
  tallerThanFile[22] = 14;
  EXPECT_EQ(encodeBmp(tallerThanFile, out.size()), 0);
  Bytes farOffset = bmp;
  // Puts the pixel data at offset 65535, far past the end of the file.
  farOffset[10] = 0xFF, farOffset[11] = 0xFF;
  EXPECT_EQ(encodeBmp(farOffset, out.size()), 0);
  // 53 bytes is one short of the two headers together.
  EXPECT_EQ(ImgBmpEncodeJpeg(bmp.data(), 53, out.data(), 1000), 0);
}

TEST_F(JpegCodec, TheDecoderTableAsksPngFirstAndTurnsJpegsIntoRgb888Surfaces) {
  // The decoder table is shared by the whole process, so it is emptied before and after; otherwise
  // entries from elsewhere could answer first, or these could affect later tests.
  GfxDecoderClear();
  GfxDecoderRegister(ImgPngDecoderEntry());
  GfxDecoderRegister(ImgJpegDecoderEntry());
  Bytes jpeg = encode({"t", 10, 6});
  GfxSurface* surface = nullptr;
  ASSERT_EQ(GfxImageDecode(&surface, jpeg.data(), std::int32_t(jpeg.size())), 0);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(GfxSurfaceGetFormat(surface), GFX_FORMAT_RGB888);
  EXPECT_EQ(surface->width, 10);
  GfxSurfaceFree(surface);
  GfxDecoderClear();
}

}  // namespace
