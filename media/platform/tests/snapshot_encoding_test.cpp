// The snapshot encoders checked by independent decoders: libpng for the PNG writer (and
// zlib for its rows' filter bytes), libjpeg for the JPEG path; and the encode-parameter
// rules of the capture and still-image players.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "interp/charset/work_buffer.h"
#include "media/platform/snapshot_encoding.h"

namespace quor {
namespace {

// Sends synthetic pictures through the snapshot encoder and reads the results back with libpng,
// zlib and libjpeg, so an error in the encoder cannot hide behind a matching one in a decoder of
// its own. A Picture goes from Gradient() through ImageOf() and snapshotEncode() to DecodePng() or
// DecodeJpeg(), and the two Pictures are compared. The test owns both the image and the encoded
// bytes and frees each with its own function. The other tests cover the encode parameters and the
// memory stream.
struct Picture {
  int width, height;
  std::vector<std::uint8_t> rgb;  // rows from the top
};

// Red rises to the right and green downwards, so swapped axes, flipped rows or skewed lines change
// the pixels. A width of 5 gives reds of 0, 63, 127, 191 and 255. The max keeps a side of one
// pixel from dividing by zero.
Picture Gradient(int width, int height) {
  Picture p{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      p.rgb.push_back(static_cast<std::uint8_t>(x * 255 / std::max(width - 1, 1)));
      p.rgb.push_back(static_cast<std::uint8_t>(y * 255 / std::max(height - 1, 1)));
      p.rgb.push_back(static_cast<std::uint8_t>(128));
    }
  return p;
}

// The stride is exactly 3 * width, without padding, which is what allows one memcpy for all rows.
// The caller frees the image with rgbImageFree.
RgbImageBuffer* ImageOf(const Picture& p) {
  RgbImageBuffer* image = rgbImageAllocate(p.width, p.height, 3 * p.width, PictureMemory::kPlatform);
  std::memcpy(image->pixels, p.rgb.data(), p.rgb.size());
  return image;
}

Picture DecodePng(const std::uint8_t* bytes, std::int32_t length) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p{0, 0, {}};
  // An unreadable header gives a 0 x 0 picture. A failure later on keeps the size but clears the
  // pixels, so either way the comparison with the source fails.
  if (!png_image_begin_read_from_memory(&image, bytes, static_cast<std::size_t>(length))) return p;
  image.format = PNG_FORMAT_RGB;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) p.rgb.clear();
  return p;
}

Picture DecodeJpeg(const std::uint8_t* bytes, std::int32_t length) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  // The error manager has to be in place before the decompressor is created. The standard one ends
  // the process on a fatal error, so a badly broken JPEG stops the whole test program.
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
  Picture p{0, 0, {}};
  if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
    // The output colours can be chosen only after the header is read and before decompression
    // starts.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    p.width = static_cast<int>(info.output_width);
    p.height = static_cast<int>(info.output_height);
    p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
    // jpeg_read_scanlines moves output_scanline on, which both ends the loop and places the next
    // row.
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = p.rgb.data() + static_cast<std::size_t>(info.output_scanline) * p.width * 3;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  return p;
}

// The first byte is widened before the shift, as a value of 0x80 or more moved up 24 bits would
// not fit a signed int.
std::uint32_t Be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

TEST(SnapshotEncoding, APngDecodesToThePicturesPixelsWithOneIdatOfUnfilteredRows) {
  Picture picture = Gradient(84, 70);
  RgbImageBuffer* image = ImageOf(picture);
  std::uint8_t* png = nullptr;
  std::int32_t length = 0;
  ASSERT_EQ(snapshotEncode(image, kSnapshotPng, &png, &length), 0);
  Picture decoded = DecodePng(png, length);
  EXPECT_EQ(decoded.width, 84);
  EXPECT_EQ(decoded.height, 70);
  EXPECT_EQ(decoded.rgb, picture.rgb);
  int idats = 0;
  // Each row is one filter byte and 84 * 3 = 252 colour bytes, 253 in all, so 70 rows take 17710
  // bytes.
  std::vector<std::uint8_t> rows(70 * (84 * 3 + 1));
  // Walks the chunks from behind the 8-byte signature. A chunk is a length, a type, the data and a
  // CRC, so the next one lies 12 bytes plus the data size further on.
  for (std::int32_t at = 8; at + 8 <= length;) {
    std::uint32_t size = Be32(png + at);
    if (std::memcmp(png + at + 4, "IDAT", 4) == 0) {
      ++idats;
      uLongf n = rows.size();
      // Unpacking a chunk by itself works only if it holds the whole zlib stream, which fits the
      // single IDAT expected below.
      ASSERT_EQ(uncompress(rows.data(), &n, png + at + 8, size), Z_OK);
    }
    at += 12 + static_cast<std::int32_t>(size);
  }
  EXPECT_EQ(idats, 1);
  // Filter type 0 means that the row is stored as it is; row 2, for example, starts at byte 506.
  for (int y = 0; y < 70; ++y) EXPECT_EQ(rows[y * (84 * 3 + 1)], 0) << "row " << y;
  freeWorkBuffer(png);
  rgbImageFree(image);
}

// 5 pixels make 15 bytes a row: the BMP pads them to 16, and the JPEG must not be skewed.
TEST(SnapshotEncoding, AJpegOfAPictureFivePixelsWideDecodesWithinJpegError) {
  Picture picture = Gradient(5, 6);
  RgbImageBuffer* image = ImageOf(picture);
  std::uint8_t* jpeg = nullptr;
  std::int32_t length = 0;
  ASSERT_EQ(snapshotEncode(image, kSnapshotNone, &jpeg, &length), 0) << "no encoding chosen gives JPEG";
  ASSERT_GT(length, 2);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  Picture decoded = DecodeJpeg(jpeg, length);
  ASSERT_EQ(decoded.width, 5);
  ASSERT_EQ(decoded.height, 6);
  double error = 0;
  // JPEG is lossy, so the test takes the mean difference over the 5 * 6 * 3 = 90 colour values and
  // not an exact match.
  for (std::size_t i = 0; i < picture.rgb.size(); ++i) error += std::abs(decoded.rgb[i] - picture.rgb[i]);
  EXPECT_LT(error / picture.rgb.size(), 12.0);
  freeWorkBuffer(jpeg);
  rgbImageFree(image);
}

struct Pair {
  std::u16string key, value;
};

// The results point into the strings of pairs, so that vector must outlive them and stay
// unchanged; this is why callers pass a named object.
std::vector<MediaParamPair> PairsOf(const std::vector<Pair>& pairs) {
  std::vector<MediaParamPair> out;
  for (const Pair& p : pairs)
    out.push_back({reinterpret_cast<const std::uint16_t*>(p.key.data()), static_cast<std::int32_t>(p.key.size()),
                   reinterpret_cast<const std::uint16_t*>(p.value.data()), static_cast<std::int32_t>(p.value.size())});
  return out;
}

TEST(SnapshotEncoding, EncodeParametersOfTheCapturePlayers) {
  struct Case {
    std::vector<Pair> pairs;
    bool accepted;
    std::int32_t encoding;  // afterwards, from kSnapshotNone
  };
  // Pairs take effect in order and a refusal does not undo them: jpeg followed by a width of -1 is
  // refused, yet the encoding stays JPEG. An empty width and an unknown key are accepted, while
  // values are compared with case.
  const std::vector<Case> cases = {
      {{{u"encoding", u"png"}}, true, kSnapshotPng},
      {{{u"encoding", u"image/png"}, {u"width", u"84"}}, true, kSnapshotPng},
      {{{u"encoding", u"jpeg"}}, true, kSnapshotJpeg},
      {{{u"encoding", u"jpeg"}, {u"width", u"-1"}}, false, kSnapshotJpeg},
      {{{u"width", u""}}, true, kSnapshotNone},
      {{{u"height", u"7x"}}, false, kSnapshotNone},
      {{{u"encoding", u"gif"}}, false, kSnapshotNone},
      {{{u"quality", u"high"}}, true, kSnapshotNone},
      {{{u"encoding", u"PNG"}}, false, kSnapshotNone},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::vector<MediaParamPair> pairs = PairsOf(cases[i].pairs);
    std::int32_t encoding = kSnapshotNone;
    const std::uint16_t* text = nullptr;
    std::int32_t n = snapshotEncodeParamsCapture(pairs.data(), static_cast<std::int32_t>(pairs.size()), &encoding, &text);
    // Acceptance returns 9 and sets the text; a refusal returns 0 and leaves the pointer null.
    EXPECT_EQ(n, cases[i].accepted ? 9 : 0) << i;
    EXPECT_EQ(text != nullptr, cases[i].accepted) << i;
    EXPECT_EQ(encoding, cases[i].encoding) << i;
  }
  const std::uint16_t* text = nullptr;
  std::vector<Pair> jpegPair = {{u"encoding", u"jpeg"}};
  std::vector<MediaParamPair> jpeg = PairsOf(jpegPair);
  EXPECT_EQ(snapshotEncodeParamsStill(jpeg.data(), 1, &text), 0) << "still images encode PNG only";
  EXPECT_EQ(snapshotEncodeParamsStill(nullptr, 0, &text), 9);
}

TEST(SnapshotEncoding, MemoryStreamsCutWhatDoesNotFit) {
  std::uint8_t out[4] = {};
  // With neither input nor output there is nothing to stream, and no stream is made.
  EXPECT_EQ(memoryStreamCreate(nullptr, 0, nullptr, 0), nullptr);
  MemoryStream* stream = memoryStreamCreate(nullptr, 0, out, 4);
  std::uint32_t written = 0;
  // The write reports success although only 4 of the 6 bytes fit, so a caller has to look at
  // written to notice the cut.
  EXPECT_TRUE(memoryStreamWrite(stream, "abcdef", 6, &written));
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(std::memcmp(out, "abcd", 4), 0);
  memoryStreamFree(stream);
}

}  // namespace
}  // namespace quor
