// The streaming PNG decoder: pulls the file through a read callback, walks the chunks,
// inflates the image data through a caller's inflater in pieces, undoes the row
// filters, unpacks every row (Adam7 included) and hands each pixel, as 16-bit samples
// with an alpha flag, to a pixel sink.
//
// gAMA is kept but never applied; chunks other than the critical ones and tRNS are skipped
// unchecked. Widths, heights and chunk lengths above 2^31 - 1 are refused before any
// reading; row and buffer sizes are computed in 64 bits and refused above 31; a chunk's
// buffer grows with the bytes that actually arrive, so a hostile length costs no huge
// allocation; bytes behind the zlib stream's end are dropped. A fault in an IDAT after the
// first ends the image at that row, and the decode still succeeds at IEND.
#pragma once

#include <cstddef>
#include <cstdint>

using PngAllocFunc = void* (*)(void* user, std::size_t size);
using PngFreeFunc = void (*)(void* user, void* block);
// Copies up to wanted bytes and sets *got; 0 when nothing is left (or user is none).
using PngReadFunc = std::int32_t (*)(void* user, std::uint8_t* destination, std::uint32_t wanted,
                                     std::uint32_t* got);
// samples: red, green, blue, alpha. colour 0 is a gray pixel (red = green = blue);
// alphaFlag 0 an opaque pixel. Returns 1 to go on, 0 to fail the decode.
using PngPixelSink = std::int32_t (*)(void* user, std::uint32_t depth, std::uint32_t colour, std::uint32_t alphaFlag,
                                      std::uint32_t x, std::uint32_t y, std::uint32_t blockWidth,
                                      std::uint32_t blockHeight, const std::uint16_t* samples);

struct PngInflateOps {
  std::int32_t (*begin)(void* state, std::uint32_t inputSize, std::uint32_t outputSize);
  std::int32_t (*end)(void* state);
  std::int32_t (*feed)(void* state, const std::uint8_t* bytes, std::uint32_t count);
  std::int32_t (*available)(void* state, std::uint32_t* count);
  std::int32_t (*read)(void* state, std::uint8_t* destination, std::uint32_t count);
  void* state;
};

struct PngHeader {
  std::uint32_t width, height, bitDepth, colourType, compression, filter, interlace;
};

struct PngTransparency {
  std::uint16_t gray, red, green, blue;
  const std::uint8_t* paletteAlpha;
  std::uint32_t paletteAlphaCount;
};

struct PngRgb {
  std::uint8_t red, green, blue;
};

using PngRowConverter = std::int32_t (*)(std::uint32_t depth, std::uint32_t y, std::uint32_t width,
                                         std::uint32_t height, std::uint32_t interlaced, std::uint32_t pass,
                                         const std::uint8_t* row, const PngRgb* palette,
                                         std::uint32_t paletteCount, const PngTransparency* transparency,
                                         PngPixelSink sink, void* sinkUser);

struct PngRowState {
  std::uint32_t zlibHeaderSeen;
  std::uint8_t zlibHeader[2];
  std::uint8_t* current;   // filter byte + row
  std::uint8_t* previous;
  std::uint32_t filterBytesPerPixel;
  std::uint32_t rowsDelivered;  // over all passes
  PngRowConverter converter;
  std::uint32_t pass;
  PngTransparency transparency;
  bool imageDataEnded;
};

struct PngDecoder {
  PngAllocFunc allocate;
  void* allocateUser;
  PngFreeFunc free;
  void* freeUser;
  PngReadFunc read;
  void* readUser;
  const PngInflateOps* inflater;
  PngPixelSink sink;
  void* sinkUser;
  std::uint32_t crcCheck;
  PngHeader header;
  std::uint64_t rowLength;
  std::uint64_t imageDataSize;
  std::uint32_t bitsPerPixel;
  std::uint32_t passRows[7], passColumns[7];
  std::int64_t passLastRow[7];
  std::uint32_t headerRead;
  PngRgb palette[256];
  std::uint32_t paletteCount;
  std::uint32_t plteSeen, idatCount, gamaSeen, gamma, trnsSeen;
  PngTransparency transparency;
  std::uint8_t* paletteAlpha;
  std::uint8_t* chunk;
  std::uint64_t chunkCapacity;
  PngRowState rows;
};

PngDecoder* PngDecoderCreate(PngAllocFunc allocate, void* allocateUser, PngFreeFunc free, void* freeUser);
std::int32_t PngDecoderDestroy(PngDecoder* decoder);
void PngDecoderSetCrcCheck(PngDecoder* decoder, std::uint32_t on);
void PngDecoderSetReader(PngDecoder* decoder, PngReadFunc read, void* user);
void PngDecoderSetInflater(PngDecoder* decoder, const PngInflateOps* ops);
void PngDecoderSetPixelSink(PngDecoder* decoder, PngPixelSink sink, void* user);
std::int32_t PngDecoderReadHeader(PngDecoder* decoder);
std::uint32_t PngDecoderGetWidth(const PngDecoder* decoder);
std::uint32_t PngDecoderGetHeight(const PngDecoder* decoder);
std::int32_t PngDecoderDecode(PngDecoder* decoder);

// Readers of a chunk in memory (length, type, data, CRC), all big-endian.
std::uint32_t PngReadBigEndian32(const std::uint8_t* p);
std::uint32_t PngChunkLength(const std::uint8_t* chunk);
bool PngChunkIs(const std::uint8_t* chunk, const char* type);
const std::uint8_t* PngChunkData(const std::uint8_t* chunk);
std::uint32_t PngChunkStoredCrc(const std::uint8_t* chunk);
std::uint32_t PngChunkComputedCrc(const std::uint8_t* chunk);
bool PngChunkCrcMatches(const std::uint8_t* chunk);
std::uint32_t PngCrc32(const std::uint8_t* data, std::size_t count);

// The zlib inflater; a bound of 0 keeps its default (256, 10,240, 256, 46,080).
PngInflateOps* PngInflaterCreate(std::uint32_t minimumInput, std::uint32_t maximumInput, std::uint32_t minimumOutput,
                                 std::uint32_t maximumOutput, PngAllocFunc allocate, void* allocateUser,
                                 PngFreeFunc free, void* freeUser);
void PngInflaterDestroy(PngInflateOps* ops);
