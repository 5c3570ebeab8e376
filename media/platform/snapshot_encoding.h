// What the camera, still-image and MNG players share for pictures: the 24-bit image
// record, the in-memory byte stream that libmng reads from and writes to, the encode
// parameters of their snapshot controllers, and the PNG (libmng's chunk writer over zlib)
// and JPEG (through an in-memory BMP) encoders.
#pragma once

#include <cstdint>

namespace quor {

// MediaParamPair: one key and its value, UTF-16 with counts.
struct MediaParamPair {
  const std::uint16_t* key;
  std::int32_t keyLength;
  const std::uint16_t* value;
  std::int32_t valueLength;
};

enum class PictureMemory { kPlatform, kWork };

// Pixels of 3 bytes (red, green, blue), rows from the top. A filtered buffer (the PNG
// writer's input) has stride 3 × width + 1 and starts every row with filter byte 0.
struct RgbImageBuffer {
  std::int32_t width;
  std::int32_t height;
  std::int32_t stride;
  std::uint8_t* pixels;
  PictureMemory memory;
};

// Cleared pixels; none when a size is not positive, stride × height passes 64 MB or
// memory runs out.
RgbImageBuffer* rgbImageAllocate(std::int32_t width, std::int32_t height, std::int32_t stride, PictureMemory memory);
void rgbImageFree(RgbImageBuffer* image);
// A filtered copy (platform memory), none without memory.
RgbImageBuffer* rgbImageFiltered(const RgbImageBuffer* image);

// A stream with a read side or a write side; none when both are null.
struct MemoryStream {
  const std::uint8_t* readData;
  std::int32_t readLength;
  std::int32_t readPosition;
  std::uint8_t* writeBuffer;
  std::int32_t writeCapacity;
  std::int32_t written;
};
MemoryStream* memoryStreamCreate(const std::uint8_t* readData, std::int32_t readLength, std::uint8_t* writeBuffer,
                                 std::int32_t writeCapacity);
void memoryStreamFree(MemoryStream* stream);
// Copy what fits; the count only when it is above 0; always succeed.
bool memoryStreamRead(MemoryStream* stream, void* buffer, std::uint32_t wanted, std::uint32_t* count);
bool memoryStreamWrite(MemoryStream* stream, const void* bytes, std::uint32_t count, std::uint32_t* written);
bool memoryStreamOpen(MemoryStream* stream);

constexpr std::int32_t kSnapshotNone = 0, kSnapshotPng = 1, kSnapshotJpeg = 2;

// The encode-parameter rules of the camera and MNG players: "encoding" png / image/png /
// jpeg switches *encoding as it goes; "width" and "height" must be numbers of 0 or more.
// The answer "image/png" (9) into *text, or 0 and null on a refused pair.
std::int32_t snapshotEncodeParamsCapture(const MediaParamPair* pairs, std::int32_t count, std::int32_t* encoding,
                                         const std::uint16_t** text);
// The still-image players' rules: only PNG, nothing kept.
std::int32_t snapshotEncodeParamsStill(const MediaParamPair* pairs, std::int32_t count, const std::uint16_t** text);
// The "image/png" answer of the encoder type slots (index 0 only).
std::int32_t snapshotEncoderType(std::int32_t index, const std::uint16_t** text);

// A PNG of a filtered image into out (cut at capacity); 0 with the length, or -1.
std::int32_t pngWriteFiltered(const RgbImageBuffer* filtered, std::uint8_t* out, std::int32_t capacity,
                              std::int32_t* length);
// A JPEG of an image of stride 3 × width; a work buffer in *out; 0 with the length, or -1.
std::int32_t jpegEncodeRgb(const RgbImageBuffer* image, std::uint8_t** out, std::int32_t* length);
// The snapshot encode of the capture players: PNG (output of stride × height bytes) for
// kSnapshotPng, else JPEG; the bytes are a work buffer. 0, or -1.
std::int32_t snapshotEncode(const RgbImageBuffer* image, std::int32_t encoding, std::uint8_t** out,
                            std::int32_t* length);

// Texts of the handlers' constant answers, as UTF-16 with their lengths.
struct MediaText {
  const std::uint16_t* chars;
  std::int32_t length;
};
#define QUOR_MEDIA_TEXT(name, literal)                                                            \
  constexpr char16_t name##Chars[] = u##literal;                                                  \
  inline const MediaText name = {reinterpret_cast<const std::uint16_t*>(name##Chars),             \
                                 static_cast<std::int32_t>(sizeof(name##Chars) / 2 - 1)};
inline std::int32_t mediaTextAnswer(const MediaText& text, const std::uint16_t** out) {
  *out = text.chars;
  return text.length;
}
// A UTF-16 text equal to the ASCII text, of exactly its length.
bool mediaTextEquals(const std::uint16_t* chars, std::int32_t length, const char* ascii);

}  // namespace quor
