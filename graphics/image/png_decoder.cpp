// The PNG decoder's header check, chunk walk, row delivery, unfiltering and row
// converters. Every length from the file is held in 64 bits and checked before use.
#include "graphics/image/png_decoder.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace {

// Decoding runs in two steps on one PngDecoder: PngDecoderReadHeader validates the signature and
// IHDR and derives the row sizes, then PngDecoderDecode walks the chunks up to IEND. Palette and
// transparency chunks only fill state; IDAT bodies go in small pieces to the caller's inflater,
// and each full row that comes out is unfiltered, converted and passed to the sink pixel by pixel.
// PngRowState carries the progress across IDAT chunks, so a row may span several. The reader,
// inflater and sink must be set before decoding, and what the decode allocates is released before
// it returns.
constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// The PNG standard's limit for widths, heights and chunk lengths.
constexpr std::uint64_t kPngMaxValue = 0x7FFFFFFF;
constexpr std::uint32_t kFeedPiece = 1024;
// Both the largest buffer a chunk gets before its body arrives and the smallest size a full buffer
// grows to, unless the chunk itself needs less.
constexpr std::uint64_t kChunkGrowthStep = 65536;

// The Adam7 tables, indexed by pass: where a pass starts in the image and how far apart its pixels
// lie.
constexpr std::uint32_t kStartRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr std::uint32_t kStartColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr std::uint32_t kRowStep[7] = {8, 8, 8, 4, 4, 2, 2};
constexpr std::uint32_t kColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};
// The area one pixel of a pass may fill until later passes refine it: a pixel of pass 0 stands for
// 8 x 8 pixels, one of pass 6 only for itself.
constexpr std::uint32_t kBlockWidth[7] = {8, 4, 4, 2, 2, 1, 1};
constexpr std::uint32_t kBlockHeight[7] = {8, 8, 4, 4, 2, 2, 1};

// Bit 2 of the colour type means colour and bit 4 alpha, so type 0 gives 1 channel, 2 gives 3, 4
// gives 2 and 6 gives 4. Palette images have one index per pixel and must not be sized with this;
// the header check takes their bit depth directly.
std::uint32_t channelsOf(std::uint32_t colourType) {
  return 1 + ((colourType & 2) ? 2 : 0) + ((colourType & 4) ? 1 : 0);
}

// The depths the PNG standard permits for each colour type. The converters rely on it: only gray
// and palette rows can have pixels smaller than a byte.
bool depthAllowed(std::uint32_t colourType, std::uint32_t depth) {
  switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    default: return false;
  }
}

// Refuses zero and anything above 32 bits before the cast to size_t, so a large 64-bit size can
// never be cut down to a small block.
void* allocate(PngDecoder* d, std::uint64_t size) {
  if (size == 0 || size > 0xFFFFFFFFu) return nullptr;
  return d->allocate(d->allocateUser, static_cast<std::size_t>(size));
}
void release(PngDecoder* d, void* block) {
  if (block) d->free(d->freeUser, block);
}

// Asks the reader once and treats a short count as failure; it does not ask again for the rest, as
// readChunkBody does.
bool readExactly(PngDecoder* d, std::uint8_t* destination, std::uint32_t count) {
  std::uint32_t got = 0;
  if (!d->read || d->read(d->readUser, destination, count, &got) == 0) return false;
  return got == count;
}

// ---- Per-pixel unpacking ----------------------------------------------------------

struct RowWalk {
  std::uint32_t startColumn, columnStep, blockWidth, blockHeight;
};

RowWalk walkOf(std::uint32_t interlaced, std::uint32_t pass) {
  if (!interlaced) return {0, 1, 1, 1};
  return {kStartColumn[pass], kColumnStep[pass], kBlockWidth[pass], kBlockHeight[pass]};
}

// The index-th sample of a row packed most significant bits first.
std::uint32_t packedSample(const std::uint8_t* row, std::uint64_t index, std::uint32_t depth) {
  // With depth 2 and index 5 the bit offset is 10: byte 1, shift 8 - 2 - 2 = 4, mask 3, which
  // picks the second pair of bits from the top. Depth 8 gives shift 0 and the whole byte; depth 16
  // must not come here, as the shift would go below zero.
  std::uint64_t bit = index * depth;
  std::uint32_t shift = 8 - depth - static_cast<std::uint32_t>(bit & 7);
  return (row[bit >> 3] >> shift) & ((1u << depth) - 1);
}

std::uint32_t big16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }

// Calls emit(i, samples, colour, alphaFlag) for every pixel of the row and the sink.
template <class Unpack>
std::int32_t walkRow(std::uint32_t depth, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                     std::uint32_t interlaced, std::uint32_t pass, PngPixelSink sink, void* user, Unpack unpack) {
  RowWalk walk = walkOf(interlaced, pass);
  // Blocks are clipped to the image, so a sink never gets a rectangle reaching past the last row
  // or column. With width 10, the pass 0 pixel at x = 8 is 2 wide instead of 8.
  std::uint32_t blockHeight = interlaced ? std::min(walk.blockHeight, height - y) : 1;
  std::uint64_t i = 0;
  // i counts the pixels stored in the row while x is the image column; they differ in interlaced
  // passes, where the row holds only that pass's pixels. x has 64 bits so that the step cannot
  // wrap.
  for (std::uint64_t x = walk.startColumn; x < width; x += walk.columnStep, ++i) {
    // Cleared for each pixel: a converter that sets alphaFlag for a transparent key leaves
    // samples[3] at 0, which is what makes the pixel fully transparent.
    std::uint16_t samples[4] = {};
    std::uint32_t colour = 0, alphaFlag = 0;
    unpack(i, samples, colour, alphaFlag);
    std::uint32_t blockWidth = interlaced ? std::min<std::uint64_t>(walk.blockWidth, width - x) : 1;
    if (!sink(user, depth, colour, alphaFlag, static_cast<std::uint32_t>(x), y, blockWidth, blockHeight, samples))
      return 0;
  }
  return 1;
}

std::int32_t convertGray(std::uint32_t depth, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                         std::uint32_t interlaced, std::uint32_t pass, const std::uint8_t* row, const PngRgb*,
                         std::uint32_t, const PngTransparency* t, PngPixelSink sink, void* user) {
  // Below 16 bits only the low bits of the stored key count: at depth 2 a key of 0x0105 compares
  // as 1. Without the mask such a key would match no sample.
  std::uint32_t key = t ? (depth == 16 ? t->gray : t->gray & ((1u << depth) - 1)) : 0;
  return walkRow(depth, y, width, height, interlaced, pass, sink, user,
                 [&](std::uint64_t i, std::uint16_t* s, std::uint32_t&, std::uint32_t& alphaFlag) {
                   std::uint32_t v = depth == 16 ? big16(row + i * 2) : packedSample(row, i, depth);
                   // Samples are not scaled up: white at depth 1 is passed on as 1, and the sink
                   // gets the depth to interpret it.
                   s[0] = s[1] = s[2] = static_cast<std::uint16_t>(v);
                   if (t && v == key) alphaFlag = 1;
                 });
}

std::int32_t convertRgb(std::uint32_t depth, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                        std::uint32_t interlaced, std::uint32_t pass, const std::uint8_t* row, const PngRgb*,
                        std::uint32_t, const PngTransparency* t, PngPixelSink sink, void* user) {
  return walkRow(depth, y, width, height, interlaced, pass, sink, user,
                 [&](std::uint64_t i, std::uint16_t* s, std::uint32_t& colour, std::uint32_t& alphaFlag) {
                   for (int c = 0; c < 3; ++c)
                     s[c] = static_cast<std::uint16_t>(depth == 16 ? big16(row + i * 6 + c * 2) : row[i * 3 + c]);
                   colour = 1;
                   if (t && s[0] == t->red && s[1] == t->green && s[2] == t->blue) alphaFlag = 1;
                 });
}

// Looks indices up in the palette. The sink is told depth 8 whatever the index depth, because
// palette entries and their alphas are bytes.
std::int32_t convertPalette(std::uint32_t depth, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                            std::uint32_t interlaced, std::uint32_t pass, const std::uint8_t* row,
                            const PngRgb* palette, std::uint32_t paletteCount, const PngTransparency* t,
                            PngPixelSink sink, void* user) {
  return walkRow(8, y, width, height, interlaced, pass, sink, user,
                 [&](std::uint64_t i, std::uint16_t* s, std::uint32_t& colour, std::uint32_t& alphaFlag) {
                   std::uint32_t index = packedSample(row, i, depth);
                   // An index past the palette falls back to entry 0, and the alpha lookup below
                   // then uses entry 0 as well. The palette array starts zeroed, so even an empty
                   // PLTE yields black rather than stray data.
                   if (index >= paletteCount) index = 0;
                   s[0] = palette[index].red;
                   s[1] = palette[index].green;
                   s[2] = palette[index].blue;
                   colour = 1;
                   // Entries beyond the tRNS list stay opaque: with 3 alphas, index 3 and up leave
                   // alphaFlag at 0.
                   if (t && t->paletteAlpha && index < t->paletteAlphaCount) {
                     alphaFlag = 1;
                     s[3] = t->paletteAlpha[index];
                   }
                 });
}

std::int32_t convertGrayAlpha(std::uint32_t depth, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                              std::uint32_t interlaced, std::uint32_t pass, const std::uint8_t* row, const PngRgb*,
                              std::uint32_t, const PngTransparency*, PngPixelSink sink, void* user) {
  // Only depths 8 and 16 get here, so a sample is 1 or 2 bytes and a pixel, gray then alpha, is 2
  // or 4.
  std::uint32_t bytes = depth / 8;
  return walkRow(depth, y, width, height, interlaced, pass, sink, user,
                 [&](std::uint64_t i, std::uint16_t* s, std::uint32_t&, std::uint32_t& alphaFlag) {
                   const std::uint8_t* p = row + i * 2 * bytes;
                   std::uint32_t v = bytes == 2 ? big16(p) : p[0];
                   s[0] = s[1] = s[2] = static_cast<std::uint16_t>(v);
                   s[3] = static_cast<std::uint16_t>(bytes == 2 ? big16(p + 2) : p[1]);
                   alphaFlag = 1;
                 });
}

std::int32_t convertRgba(std::uint32_t depth, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                         std::uint32_t interlaced, std::uint32_t pass, const std::uint8_t* row, const PngRgb*,
                         std::uint32_t, const PngTransparency*, PngPixelSink sink, void* user) {
  std::uint32_t bytes = depth / 8;
  return walkRow(depth, y, width, height, interlaced, pass, sink, user,
                 [&](std::uint64_t i, std::uint16_t* s, std::uint32_t& colour, std::uint32_t& alphaFlag) {
                   const std::uint8_t* p = row + i * 4 * bytes;
                   for (int c = 0; c < 4; ++c)
                     s[c] = static_cast<std::uint16_t>(bytes == 2 ? big16(p + c * 2) : p[c]);
                   colour = 1;
                   alphaFlag = 1;
                 });
}

// Pairs each permitted colour type and depth with its row converter; null tells prepareRows to
// fail the decode.
PngRowConverter converterFor(std::uint32_t colourType, std::uint32_t depth) {
  if (!depthAllowed(colourType, depth)) return nullptr;
  switch (colourType) {
    case 0: return convertGray;
    case 2: return convertRgb;
    case 3: return convertPalette;
    case 4: return convertGrayAlpha;
    case 6: return convertRgba;
    default: return nullptr;
  }
}

// ---- Filters ----------------------------------------------------------------------

std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  int p = a + b - c;
  int pa = p > a ? p - a : a - p;
  int pb = p > b ? p - b : b - p;
  int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the filter in place, from left to right, so that row[i - bpp] is already the restored
// byte of the pixel to the left. Bytes before the row's start count as 0, and sums wrap modulo 256
// as the format requires. An unknown filter type fails the row.
bool unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* previous, std::uint64_t length,
              std::uint32_t bpp) {
  switch (filter) {
    case 0: return true;
    case 1:
      // The first pixel has no left neighbour and stays as it is, so the loop starts at bpp.
      for (std::uint64_t i = bpp; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
      return true;
    case 2:
      for (std::uint64_t i = 0; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + previous[i]);
      return true;
    case 3:
      for (std::uint64_t i = 0; i < length; ++i) {
        std::uint32_t a = i >= bpp ? row[i - bpp] : 0;
        // The sum is kept in 32 bits before halving: 200 and 100 average to 150, while an 8-bit
        // sum would wrap to 44 and give 22.
        row[i] = static_cast<std::uint8_t>(row[i] + ((a + previous[i]) >> 1));
      }
      return true;
    case 4:
      for (std::uint64_t i = 0; i < length; ++i) {
        std::uint8_t a = i >= bpp ? row[i - bpp] : 0;
        std::uint8_t c = i >= bpp ? previous[i - bpp] : 0;
        row[i] = static_cast<std::uint8_t>(row[i] + paeth(a, previous[i], c));
      }
      return true;
    default: return false;
  }
}

// ---- Rows -------------------------------------------------------------------------

bool prepareRows(PngDecoder* d) {
  const PngInflateOps* ops = d->inflater;
  if (!ops || !ops->begin || !ops->end || !ops->feed || !ops->available || !ops->read) return false;
  PngRowState& r = d->rows;
  r = PngRowState{};
  r.converter = converterFor(d->header.colourType, d->header.bitDepth);
  if (!r.converter) return false;
  r.previous = static_cast<std::uint8_t*>(allocate(d, d->rowLength));
  r.current = static_cast<std::uint8_t*>(allocate(d, d->rowLength + 1));
  if (!r.previous || !r.current) return false;
  // The filters take the row above the first one to be all zeros.
  std::memset(r.previous, 0, d->rowLength);
  // takeRow needs a whole row with its filter byte waiting at once, so that size is handed to the
  // inflater.
  if (!ops->begin(ops->state, 128, static_cast<std::uint32_t>(d->rowLength + 1))) return false;
  // Pixels smaller than a byte filter against the previous byte, so the distance is at least 1;
  // 16-bit RGB gives 6.
  r.filterBytesPerPixel = std::max(1u, (d->bitsPerPixel + 7) / 8);
  return true;
}

// Releases the row buffers and ends the inflater; true when the inflater ended well.
bool endImageData(PngDecoder* d) {
  PngRowState& r = d->rows;
  // Makes a second call harmless: after a faulty later IDAT has ended the data, the call at the
  // end of the decode finds no buffers and reports success, so the image is kept.
  bool hadInflater = r.current != nullptr && r.previous != nullptr && !r.imageDataEnded;
  release(d, r.current);
  release(d, r.previous);
  r.current = r.previous = nullptr;
  r.imageDataEnded = true;
  return hadInflater ? d->inflater->end(d->inflater->state) == 1 : true;
}

const PngTransparency* transparencyOf(const PngDecoder* d) {
  // Points at the copy made at the first IDAT; null means no tRNS chunk came and the converters
  // skip their key and alpha tests.
  return d->trnsSeen ? &d->rows.transparency : nullptr;
}

// Unfilters and converts the row waiting in the current buffer, then keeps it as the previous.
bool deliverRow(PngDecoder* d, std::uint64_t length, std::uint32_t y, std::uint32_t interlaced, std::uint32_t pass) {
  PngRowState& r = d->rows;
  // current[0] is the filter type; the pixel bytes follow it.
  std::uint8_t* row = r.current + 1;
  if (!unfilter(r.current[0], row, r.previous, length, r.filterBytesPerPixel)) return false;
  if (!r.converter(d->header.bitDepth, y, d->header.width, d->header.height, interlaced, pass, row, d->palette,
                   d->paletteCount, transparencyOf(d), d->sink, d->sinkUser))
    return false;
  // The restored bytes, not the filtered ones, are the reference for the next row, so this must
  // come after unfilter.
  std::memcpy(r.previous, row, length);
  return true;
}

// Takes a row only when all of it is waiting. Otherwise nothing is consumed, and the same row is
// tried again after more input.
bool takeRow(PngDecoder* d, std::uint64_t bytes) {
  std::uint32_t waiting = 0;
  d->inflater->available(d->inflater->state, &waiting);
  if (waiting < bytes) return false;
  return d->inflater->read(d->inflater->state, d->rows.current, static_cast<std::uint32_t>(bytes)) == 1;
}

// -1 on failure, else 1.
int drainPlain(PngDecoder* d) {
  PngRowState& r = d->rows;
  while (r.rowsDelivered < d->header.height) {
    if (!takeRow(d, d->rowLength + 1)) return 1;
    if (!deliverRow(d, d->rowLength, r.rowsDelivered, 0, 0)) return -1;
    ++r.rowsDelivered;
  }
  return 1;
}

// As drainPlain, for Adam7. rowsDelivered counts rows over all passes, and the pass is found from
// it each time. An 8 x 8 image has last rows 0, 1, 2, 4, 6, 10 and 14, so row 6 belongs to pass 4.
int drainInterlaced(PngDecoder* d) {
  PngRowState& r = d->rows;
  for (;;) {
    std::uint32_t pass = 0;
    while (pass < 7 && d->passLastRow[pass] < std::int64_t{r.rowsDelivered}) ++pass;
    if (pass == 7) return 1;
    if (pass != r.pass) {
      // Each pass is filtered as an image of its own, so its first row must see zeros above it and
      // not the last row of the pass before.
      std::memset(r.previous, 0, d->rowLength);
      r.pass = pass;
    }
    std::uint64_t columns = d->passColumns[pass];
    std::uint64_t rowsBefore = static_cast<std::uint64_t>(d->passLastRow[pass] + 1) - d->passRows[pass];
    // In a narrow image a pass can have rows but no columns. Such rows take no bytes in the
    // stream, not even a filter byte, so they are counted without reading.
    if (columns == 0) {
      ++r.rowsDelivered;
      continue;
    }
    std::uint64_t length = (columns * d->bitsPerPixel + 7) / 8;
    if (!takeRow(d, length + 1)) return 1;
    // In the 8 x 8 example, row 6 has 5 rows before its pass, so y = 2 + (6 - 5) * 4 = 6.
    std::uint64_t y = kStartRow[pass] + (r.rowsDelivered - rowsBefore) * kRowStep[pass];
    if (!deliverRow(d, length, static_cast<std::uint32_t>(y), 1, pass)) return -1;
    ++r.rowsDelivered;
  }
}

bool allRowsDelivered(const PngDecoder* d) {
  // passLastRow holds the index of the last row, hence the + 1 to get the total over the seven
  // passes.
  std::uint64_t rows = d->header.interlace ? static_cast<std::uint64_t>(d->passLastRow[6] + 1) : d->header.height;
  return d->rows.rowsDelivered >= rows;
}

std::uint32_t inflatedWaiting(const PngDecoder* d) {
  std::uint32_t waiting = 0;
  d->inflater->available(d->inflater->state, &waiting);
  return waiting;
}

// Feeds one piece, then takes rows out and inflates the rest of the piece until the
// inflater gives nothing more: memory stays at a few rows however well the data packs.
bool feedAndDrain(PngDecoder* d, const std::uint8_t* piece, std::uint32_t count) {
  if (!d->inflater->feed(d->inflater->state, piece, count)) return false;
  for (;;) {
    int result = d->header.interlace ? drainInterlaced(d) : drainPlain(d);
    if (result < 0) return false;
    if (allRowsDelivered(d)) return true;
    std::uint32_t before = inflatedWaiting(d);
    // Feeding zero bytes lets the inflater go on with input it already holds. If the waiting count
    // does not change, no more can come from this piece and the loop must stop.
    if (!d->inflater->feed(d->inflater->state, piece, 0)) return false;
    if (inflatedWaiting(d) == before) return true;
  }
}

// Stops at the last row, so whatever follows it in the chunk is never fed. Once the image data has
// ended, chunks are accepted and ignored.
bool deliverImageData(PngDecoder* d, const std::uint8_t* data, std::uint64_t count) {
  if (d->rows.imageDataEnded) return true;
  for (std::uint64_t done = 0; done < count && !allRowsDelivered(d);) {
    std::uint32_t piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(kFeedPiece, count - done));
    if (!feedAndDrain(d, data + done, piece)) return false;
    done += piece;
  }
  return true;
}

// ---- Chunks -----------------------------------------------------------------------

bool growChunk(PngDecoder* d, std::uint64_t capacity, std::uint64_t keep) {
  auto* bigger = static_cast<std::uint8_t*>(allocate(d, capacity));
  if (!bigger) return false;
  if (d->chunk) std::memcpy(bigger, d->chunk, keep);
  release(d, d->chunk);
  d->chunk = bigger;
  d->chunkCapacity = capacity;
  return true;
}

// Reads the body and CRC of the chunk whose 8 header bytes are given. The buffer grows
// with the bytes that actually arrive, so a hostile length costs no huge allocation.
bool readChunkBody(PngDecoder* d, const std::uint8_t* head) {
  std::uint64_t length = PngReadBigEndian32(head);
  if (length > kPngMaxValue) return false;
  // 8 bytes of length and type before the data and 4 bytes of CRC after it.
  std::uint64_t needed = length + 12;
  if (d->chunkCapacity < std::min(needed, kChunkGrowthStep) &&
      !growChunk(d, std::min(needed, kChunkGrowthStep), 0))
    return false;
  std::memcpy(d->chunk, head, 8);
  std::uint64_t filled = 8;
  while (filled < needed) {
    // For a 200,000-byte body the buffer goes 65,536, 131,072, then exactly 200,012. Doubling
    // keeps the number of copies small.
    if (filled == d->chunkCapacity &&
        !growChunk(d, std::min(needed, std::max(d->chunkCapacity * 2, kChunkGrowthStep)), filled))
      return false;
    std::uint64_t wanted = std::min(needed, d->chunkCapacity) - filled;
    std::uint32_t got = 0;
    // Short reads are fine here and the loop asks again, but a read of 0 bytes must fail or it
    // would never end.
    if (!d->read || d->read(d->readUser, d->chunk + filled, static_cast<std::uint32_t>(wanted), &got) == 0 ||
        got == 0 || got > wanted)
      return false;
    filled += got;
  }
  return !d->crcCheck || PngChunkCrcMatches(d->chunk);
}

bool skipChunk(PngDecoder* d, const std::uint8_t* head) {
  // The 4 extra bytes are the CRC, read past but not compared.
  std::uint64_t left = std::uint64_t{PngReadBigEndian32(head)} + 4;
  std::uint8_t scratch[4];
  for (; left >= 4; left -= 4)
    if (!readExactly(d, scratch, 4)) return false;
  for (; left > 0; --left)
    if (!readExactly(d, scratch, 1)) return false;
  return true;
}

// Accepts one PLTE, before any IDAT and not for gray images. Its length is checked before the body
// is read, so the copy cannot overrun the 256 entries.
bool handlePalette(PngDecoder* d, const std::uint8_t* head) {
  std::uint32_t length = PngReadBigEndian32(head);
  std::uint32_t type = d->header.colourType;
  if (d->plteSeen || d->idatCount || type == 0 || type == 4 || length % 3 != 0) return false;
  std::uint64_t entries = length / 3;
  // A palette may not exceed what the indices can reach: at depth 2, at most 4 entries.
  if (entries > 256 || (d->header.bitDepth < 8 && entries > (1u << d->header.bitDepth))) return false;
  if (!readChunkBody(d, head)) return false;
  std::memcpy(d->palette, PngChunkData(d->chunk), entries * 3);
  d->paletteCount = static_cast<std::uint32_t>(entries);
  ++d->plteSeen;
  return true;
}

bool handleTransparency(PngDecoder* d, const std::uint8_t* head) {
  std::uint32_t length = PngReadBigEndian32(head);
  std::uint32_t type = d->header.colourType;
  // Palette alphas belong to palette entries, so PLTE must come first. Refusing a second tRNS also
  // means paletteAlpha is allocated only once.
  if (d->trnsSeen || d->idatCount || (type == 3 && !d->plteSeen)) return false;
  if (!((type == 0 && length == 2) || (type == 2 && length == 6) || type == 3)) return false;
  if (!readChunkBody(d, head)) return false;
  const std::uint8_t* data = PngChunkData(d->chunk);
  if (type == 0) d->transparency.gray = static_cast<std::uint16_t>(big16(data));
  if (type == 2) {
    d->transparency.red = static_cast<std::uint16_t>(big16(data));
    d->transparency.green = static_cast<std::uint16_t>(big16(data + 2));
    d->transparency.blue = static_cast<std::uint16_t>(big16(data + 4));
  }
  // Alphas past entry 255 can never be looked up.
  std::uint32_t alphas = type == 3 ? std::min(length, 256u) : 0;
  if (alphas > 0) {
    // Copied out because the chunk buffer is overwritten by the next chunk that is read.
    d->paletteAlpha = static_cast<std::uint8_t*>(allocate(d, alphas));
    if (!d->paletteAlpha) return false;
    std::memcpy(d->paletteAlpha, data, alphas);
  }
  d->transparency.paletteAlpha = d->paletteAlpha;
  d->transparency.paletteAlphaCount = alphas;
  ++d->trnsSeen;
  return true;
}

bool handleGamma(PngDecoder* d, const std::uint8_t* head) {
  if (PngReadBigEndian32(head) != 4 || !readChunkBody(d, head)) return false;
  d->gamma = PngReadBigEndian32(PngChunkData(d->chunk));
  ++d->gamaSeen;
  return true;
}

bool zlibHeaderValid(std::uint8_t cmf, std::uint8_t flg) {
  // Requires the deflate method, no preset dictionary and a header divisible by 31. For 0x78 0x9C:
  // 120 * 256 + 156 = 30876 = 31 * 996.
  return (cmf & 0x0F) == 8 && !(flg & 0x20) && (std::uint32_t{cmf} * 256 + flg) % 31 == 0;
}

// Checks the zlib header once both of its bytes have arrived, over as many IDATs as it takes.
bool checkZlibHeader(PngDecoder* d, const std::uint8_t* data, std::uint32_t length) {
  PngRowState& r = d->rows;
  for (std::uint32_t i = 0; i < length && r.zlibHeaderSeen < 2; ++i) r.zlibHeader[r.zlibHeaderSeen++] = data[i];
  // zlibHeaderSeen counts 0 to 2 bytes, and 3 marks the header as checked. With fewer than 2 bytes
  // the verdict waits for the next IDAT.
  if (r.zlibHeaderSeen < 2 || r.zlibHeaderSeen == 3) return true;
  r.zlibHeaderSeen = 3;
  return zlibHeaderValid(r.zlibHeader[0], r.zlibHeader[1]);
}

// Fixes the transparency for all rows before any is delivered. Here every failure fails the
// decode, unlike in a later IDAT.
bool handleFirstImageData(PngDecoder* d, const std::uint8_t* head) {
  if (!readChunkBody(d, head)) return false;
  if (!d->inflater || !d->sink || (d->header.colourType == 3 && !d->plteSeen)) return false;
  std::uint32_t length = PngChunkLength(d->chunk);
  if (!checkZlibHeader(d, PngChunkData(d->chunk), length)) return false;
  d->rows.transparency = d->transparency;
  return deliverImageData(d, PngChunkData(d->chunk), length);
}

bool handleLaterImageData(PngDecoder* d, const std::uint8_t* head) {
  // Still read after the image data has ended, since the reader must reach the next chunk. A short
  // read or a CRC mismatch here fails the whole decode.
  if (!readChunkBody(d, head)) return false;
  std::uint32_t length = PngChunkLength(d->chunk);
  if (d->rows.imageDataEnded) return true;
  // A failure in a later chunk ends the image where it stands; what was delivered stays.
  if (!checkZlibHeader(d, PngChunkData(d->chunk), length) ||
      !deliverImageData(d, PngChunkData(d->chunk), length))
    endImageData(d);
  return true;
}

enum class Walk { kFailed, kEnded };

// Dispatches on each 8-byte chunk head until IEND, whose CRC is left unread. The handlers must
// consume the body and CRC, or the next head would be read from the wrong place.
Walk walkChunks(PngDecoder* d) {
  bool previousWasImageData = false;
  for (;;) {
    std::uint8_t head[8];
    if (!readExactly(d, head, 8)) return Walk::kFailed;
    if (PngChunkLength(head) > kPngMaxValue) return Walk::kFailed;
    // Like libpng, a file without image data is no image.
    if (PngChunkIs(head, "IEND")) return d->idatCount ? Walk::kEnded : Walk::kFailed;
    bool ok;
    if (PngChunkIs(head, "IDAT")) {
      if (d->idatCount == 0) ok = handleFirstImageData(d, head);
      else ok = previousWasImageData && handleLaterImageData(d, head);
      ++d->idatCount;
      previousWasImageData = true;
      if (!ok) return Walk::kFailed;
      continue;
    }
    previousWasImageData = false;
    if (PngChunkIs(head, "PLTE")) ok = handlePalette(d, head);
    else if (PngChunkIs(head, "tRNS")) ok = handleTransparency(d, head);
    else if (PngChunkIs(head, "gAMA")) ok = handleGamma(d, head);
    else ok = skipChunk(d, head);
    if (!ok) return Walk::kFailed;
  }
}

// Rounds up the rows and columns of each Adam7 pass: height 5 in pass 3 gives (5 + 3) / 4 = 2,
// rows 0 and 4. A pass that starts below the image adds no rows and repeats the previous last row,
// so drainInterlaced steps over it.
void computePasses(PngDecoder* d) {
  std::int64_t last = -1;
  for (int p = 0; p < 7; ++p) {
    std::uint32_t rows = 0, columns = 0;
    if (kStartRow[p] < d->header.height) {
      rows = (d->header.height - kStartRow[p] + kRowStep[p] - 1) / kRowStep[p];
      columns = kStartColumn[p] < d->header.width
                    ? (d->header.width - kStartColumn[p] + kColumnStep[p] - 1) / kColumnStep[p]
                    : 0;
    }
    d->passRows[p] = rows;
    d->passColumns[p] = columns;
    last += rows;
    d->passLastRow[p] = last;
  }
}

}  // namespace

std::uint32_t PngReadBigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
std::uint32_t PngChunkLength(const std::uint8_t* chunk) { return PngReadBigEndian32(chunk); }
bool PngChunkIs(const std::uint8_t* chunk, const char* type) { return std::memcmp(chunk + 4, type, 4) == 0; }
const std::uint8_t* PngChunkData(const std::uint8_t* chunk) { return chunk + 8; }
std::uint32_t PngChunkStoredCrc(const std::uint8_t* chunk) {
  // Finds the CRC through the chunk's own length field, so the caller must hold the whole chunk
  // that field claims.
  return PngReadBigEndian32(chunk + 8 + PngChunkLength(chunk));
}
// PNG chunks use the zlib CRC-32; zlib is linked for the inflater anyway.
std::uint32_t PngCrc32(const std::uint8_t* data, std::size_t count) {
  return static_cast<std::uint32_t>(crc32_z(0L, data, count));
}
std::uint32_t PngChunkComputedCrc(const std::uint8_t* chunk) {
  // The CRC covers the type and the data but not the length field.
  return PngCrc32(chunk + 4, std::size_t{PngChunkLength(chunk)} + 4);
}
bool PngChunkCrcMatches(const std::uint8_t* chunk) { return PngChunkStoredCrc(chunk) == PngChunkComputedCrc(chunk); }

PngDecoder* PngDecoderCreate(PngAllocFunc allocateFunc, void* allocateUser, PngFreeFunc freeFunc, void* freeUser) {
  if (!allocateFunc || !freeFunc) return nullptr;
  auto* d = static_cast<PngDecoder*>(allocateFunc(allocateUser, sizeof(PngDecoder)));
  if (!d) return nullptr;
  // Zeroing gives the null pointers and zero counters that the later checks and releases depend
  // on.
  std::memset(static_cast<void*>(d), 0, sizeof(PngDecoder));
  d->allocate = allocateFunc;
  d->allocateUser = allocateUser;
  d->free = freeFunc;
  d->freeUser = freeUser;
  d->crcCheck = 1;
  return d;
}

std::int32_t PngDecoderDestroy(PngDecoder* d) {
  // Frees only the decoder itself; the row, chunk and alpha buffers are gone by the time
  // PngDecoderDecode returns. The inflater stays with the caller.
  if (d) d->free(d->freeUser, d);
  return 1;
}

void PngDecoderSetCrcCheck(PngDecoder* d, std::uint32_t on) { d->crcCheck = on; }
void PngDecoderSetReader(PngDecoder* d, PngReadFunc read, void* user) {
  d->read = read;
  d->readUser = user;
}
void PngDecoderSetInflater(PngDecoder* d, const PngInflateOps* ops) { d->inflater = ops; }
void PngDecoderSetPixelSink(PngDecoder* d, PngPixelSink sink, void* user) {
  d->sink = sink;
  d->sinkUser = user;
}
std::uint32_t PngDecoderGetWidth(const PngDecoder* d) { return d->header.width; }
std::uint32_t PngDecoderGetHeight(const PngDecoder* d) { return d->header.height; }

std::int32_t PngDecoderReadHeader(PngDecoder* d) {
  std::uint8_t signature[8];
  if (!readExactly(d, signature, 8) || std::memcmp(signature, kSignature, 8) != 0) return 0;
  // IHDR has a fixed size: 8 bytes of length and type, 13 of data and 4 of CRC.
  std::uint8_t chunk[25];
  if (!readExactly(d, chunk, 25) || !PngChunkIs(chunk, "IHDR")) return 0;
  // The length is compared first because the CRC is located through it; a larger value would send
  // the check past these 25 bytes.
  if (d->crcCheck && (PngChunkLength(chunk) != 13 || !PngChunkCrcMatches(chunk))) return 0;
  const std::uint8_t* data = chunk + 8;
  PngHeader h{PngReadBigEndian32(data), PngReadBigEndian32(data + 4), data[8], data[9], data[10], data[11], data[12]};
  if (h.width == 0 || h.height == 0 || h.width > kPngMaxValue || h.height > kPngMaxValue) return 0;
  if (!depthAllowed(h.colourType, h.bitDepth) || h.compression != 0 || h.filter != 0 || h.interlace > 1) return 0;
  d->header = h;
  d->bitsPerPixel = h.colourType == 3 ? h.bitDepth : h.bitDepth * channelsOf(h.colourType);
  // Rounds up to whole bytes: 10 pixels at 1 bit take (10 + 7) / 8 = 2. The filter byte is not
  // included.
  d->rowLength = (std::uint64_t{d->bitsPerPixel} * h.width + 7) / 8;
  d->imageDataSize = (d->rowLength + 1) * h.height;
  // A row must fit the 32-bit counts of the inflater.
  if (d->rowLength + 1 > 0xFFFFFFFFu) return 0;
  if (h.interlace) computePasses(d);
  d->headerRead = 1;
  return 1;
}

// Needs a successful PngDecoderReadHeader first. Whatever the outcome, everything allocated here
// is released on the single way out.
std::int32_t PngDecoderDecode(PngDecoder* d) {
  if (!d->headerRead) return 0;
  bool prepared = prepareRows(d);
  Walk walk = Walk::kFailed;
  if (prepared) {
    d->chunk = static_cast<std::uint8_t*>(allocate(d, 128));
    d->chunkCapacity = d->chunk ? 128 : 0;
    if (d->chunk) walk = walkChunks(d);
  }
  // If preparation failed, the inflater never started, so its end must not be called and only the
  // row buffers are released.
  bool ended = prepared ? endImageData(d) : (release(d, d->rows.current), release(d, d->rows.previous), true);
  d->rows.current = d->rows.previous = nullptr;
  release(d, d->chunk);
  d->chunk = nullptr;
  d->chunkCapacity = 0;
  release(d, d->paletteAlpha);
  d->paletteAlpha = nullptr;
  // Both transparency structs share the freed alpha block, so both pointers are cleared.
  d->transparency.paletteAlpha = nullptr;
  d->rows.transparency.paletteAlpha = nullptr;
  // Reaching IEND is not enough: an inflater that reports a bad end also fails the decode, unless
  // a faulty later IDAT had already ended it.
  return walk == Walk::kEnded && ended ? 1 : 0;
}
