// The JPEG glue around libjpeg: a memory byte stream, a data source and a data
// destination over callbacks, an error exit that long-jumps back to the entry point,
// a BMP output module, and the JPEG entry points. Everything between a setjmp and its
// longjmp is plain C data; the library's pools own every allocation made meanwhile, so
// destroying the library object releases them on the failing path too.
#include "graphics/image/img_jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

#include "vm/platform/Psai.h"

namespace {

// Serves as the size of both the source's read buffer and the destination's write buffer, so the
// fill, flush and terminate callbacks all have to agree on it.
constexpr std::uint32_t kStreamBufferBytes = 4096;
// A 14-byte file header followed by a 40-byte info header; pixel rows start right after it in the
// BMPs made here.
constexpr std::uint32_t kBmpHeaderBytes = 54;
// Sizes are computed in 64 bits and compared with this before they are narrowed to the int32
// values the entry points return.
constexpr std::uint64_t kSizeLimit = 0x7FFFFFFF;
// What the library may keep in memory for whole-image arrays (progressive files): the
// platform pool's budget. Beyond it the library fails cleanly (it has no backing store).
constexpr long kLibraryMemoryLimit = 64L * 1024 * 1024;

using ImgReadFunc = std::uint32_t (*)(void* stream, std::uint8_t* destination, std::uint32_t wanted);
using ImgWriteByteFunc = std::int32_t (*)(void* stream, std::int32_t byte);

std::uint32_t readMemory(void* stream, std::uint8_t* destination, std::uint32_t wanted) {
  return ImgMemoryStreamRead(static_cast<ImgMemoryStream*>(stream), destination, wanted);
}
// Besides being the byte-wise writer for memory, its address is what bmpWriteBytes compares
// against to choose the single-copy path.
std::int32_t writeMemoryByte(void* stream, std::int32_t byte) {
  return ImgMemoryStreamWriteByte(static_cast<ImgMemoryStream*>(stream), byte);
}

// --- error exit ---------------------------------------------------------------------

struct ErrorExit {
  // Must stay the first member: the library only holds a pointer to this part, and the error exit
  // casts that pointer back to the whole ErrorExit.
  jpeg_error_mgr pub;
  std::jmp_buf back;
};

// The library does not expect its error exit to return, so control leaves through the jump. It
// lands in the entry point whose setjmp filled this same ErrorExit, and that function must still
// be running.
[[noreturn]] void returnToEntryPoint(j_common_ptr library) {
  (*library->err->output_message)(library);
  std::longjmp(reinterpret_cast<ErrorExit*>(library->err)->back, 1);
}

// Needed before the library object is created, since creation itself can already report an error.
// jpeg_std_error fills in every handler first; the replacement must come after it or it would be
// overwritten.
jpeg_error_mgr* useErrorExit(ErrorExit* exit) {
  jpeg_std_error(&exit->pub);
  exit->pub.error_exit = returnToEntryPoint;
  exit->pub.trace_level = 0;
  return &exit->pub;
}

// --- data source --------------------------------------------------------------------

struct ImgJpegSource {
  // First member for the same reason as in ErrorExit: the callbacks recover the whole struct from
  // library->src.
  jpeg_source_mgr pub;
  JOCTET* buffer;
  ImgReadFunc read;
  void* stream;
  // True until the first successful fill; it separates an empty input, which is an error, from one
  // that merely stops early.
  boolean startOfFile;
};

void sourceStart(j_decompress_ptr library) {
  reinterpret_cast<ImgJpegSource*>(library->src)->startOfFile = TRUE;
}

// Refills the whole buffer from the stream and always returns TRUE, so the library never suspends
// to wait for data. Running out of input is either fatal or patched over, depending on whether
// anything was read before.
boolean sourceFill(j_decompress_ptr library) {
  auto* source = reinterpret_cast<ImgJpegSource*>(library->src);
  std::uint32_t count = source->read(source->stream, source->buffer, kStreamBufferBytes);
  if (count == 0) {
    if (source->startOfFile) ERREXIT(library, JERR_INPUT_EMPTY);
    // A truncated file ends as if its end-of-image marker followed.
    WARNMS(library, JWRN_JPEG_EOF);
    // If the decoder still asks for more, the next fill reads 0 again and supplies the same two
    // bytes, so a truncated file can never run the decoder out of input.
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    count = 2;
  }
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = count;
  source->startOfFile = FALSE;
  return TRUE;
}

// Skips may reach beyond the buffer, so whole buffers are dropped first. With 1000 bytes buffered
// and 5000 to skip, 4000 remain after the first drop; a fill brings 4096, the pointer moves on by
// 4000 and 96 bytes stay readable. Past the end of the input each fill still yields two bytes, so
// the loop finishes.
void sourceSkip(j_decompress_ptr library, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = library->src;
  while (static_cast<std::size_t>(count) > source->bytes_in_buffer) {
    count -= static_cast<long>(source->bytes_in_buffer);
    sourceFill(library);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

// Nothing to release: the stream belongs to the caller and the buffer to the library's permanent
// pool.
void sourceTerminate(j_decompress_ptr) {}

void useSource(j_decompress_ptr library, ImgReadFunc read, void* stream) {
  // The permanent pool keeps the source and its buffer until the library object is destroyed, so a
  // second call on the same object reuses them instead of allocating again.
  if (!library->src) {
    auto* source = static_cast<ImgJpegSource*>(
        (*library->mem->alloc_small)(reinterpret_cast<j_common_ptr>(library), JPOOL_PERMANENT, sizeof(ImgJpegSource)));
    source->buffer = static_cast<JOCTET*>(
        (*library->mem->alloc_small)(reinterpret_cast<j_common_ptr>(library), JPOOL_PERMANENT, kStreamBufferBytes));
    library->src = &source->pub;
  }
  auto* source = reinterpret_cast<ImgJpegSource*>(library->src);
  source->pub.init_source = sourceStart;
  source->pub.fill_input_buffer = sourceFill;
  source->pub.skip_input_data = sourceSkip;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = sourceTerminate;
  // An empty buffer makes the library call sourceFill before it looks at the first byte.
  source->pub.bytes_in_buffer = 0;
  source->pub.next_input_byte = nullptr;
  source->read = read;
  source->stream = stream;
}

// --- data destination ---------------------------------------------------------------

struct ImgJpegDestination {
  jpeg_destination_mgr pub;
  JOCTET* buffer;
  ImgWriteByteFunc write;
  void* stream;
  // Bytes the writer has accepted so far; those still in the buffer are not counted until they are
  // flushed.
  std::uint32_t written;
};

// Runs from jpeg_start_compress. The buffer comes from the image pool, so it lasts for one image
// and is released by the library.
void destinationStart(j_compress_ptr library) {
  auto* destination = reinterpret_cast<ImgJpegDestination*>(library->dest);
  destination->buffer = static_cast<JOCTET*>(
      (*library->mem->alloc_small)(reinterpret_cast<j_common_ptr>(library), JPOOL_IMAGE, kStreamBufferBytes));
  destination->pub.next_output_byte = destination->buffer;
  destination->pub.free_in_buffer = kStreamBufferBytes;
}

// Hands count buffered bytes to the writer one by one; a refused byte is a write error.
void destinationFlush(j_compress_ptr library, std::uint32_t count) {
  auto* destination = reinterpret_cast<ImgJpegDestination*>(library->dest);
  for (std::uint32_t i = 0; i < count; ++i)
    if (destination->write(destination->stream, destination->buffer[i]) < 0) ERREXIT(library, JERR_FILE_WRITE);
  // Reached only when every byte was accepted, because ERREXIT does not return.
  destination->written += count;
}

// Called when the buffer is full. The library requires the entire buffer to be written here
// whatever free_in_buffer says, hence the constant rather than a difference.
boolean destinationEmpty(j_compress_ptr library) {
  auto* destination = reinterpret_cast<ImgJpegDestination*>(library->dest);
  destinationFlush(library, kStreamBufferBytes);
  destination->pub.next_output_byte = destination->buffer;
  destination->pub.free_in_buffer = kStreamBufferBytes;
  return TRUE;
}

// Writes the partly filled last buffer: with 4000 bytes still free, 96 go out.
// jpeg_finish_compress calls it; destroying the object without finishing does not.
void destinationTerminate(j_compress_ptr library) {
  destinationFlush(library, static_cast<std::uint32_t>(kStreamBufferBytes - library->dest->free_in_buffer));
}

// The caller owns the destination struct, and it must outlive the compression because the library
// keeps a pointer into it. The buffer is not set here; destinationStart allocates it.
void useDestination(j_compress_ptr library, ImgJpegDestination* destination, ImgWriteByteFunc write, void* stream) {
  destination->pub.init_destination = destinationStart;
  destination->pub.empty_output_buffer = destinationEmpty;
  destination->pub.term_destination = destinationTerminate;
  destination->write = write;
  destination->stream = stream;
  destination->written = 0;
  library->dest = &destination->pub;
}

// --- BMP output module (Windows form, 24-bit RGB) ------------------------------------

struct ImgBmpWriter {
  JSAMPARRAY scanlines;  // what jpeg_read_scanlines fills
  JDIMENSION scanlineCount;
  JSAMPARRAY image;      // the whole image, rows already in file order of bytes
  // Bytes of one row in the file, including the padding to a multiple of 4.
  std::uint32_t rowBytes;
  // The next row of image to fill, counted from the top of the picture.
  std::uint32_t row;
  ImgWriteByteFunc write;
  void* stream;
};

// Lowest byte first: 54 in four bytes becomes 36 00 00 00 in hexadecimal.
void bmpPutLittleEndian(std::uint8_t* p, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Must follow jpeg_start_decompress, which settles the output size, the colour components and the
// recommended row count used here.
void bmpWriterStart(j_decompress_ptr library, ImgBmpWriter* writer, std::uint32_t capacity) {
  if (library->out_color_space != JCS_RGB || library->out_color_components != 3)
    ERREXIT(library, JERR_CONVERSION_NOTIMPL);
  // Rounds up to a multiple of 4: a width of 5 needs 15 bytes and gets 16.
  writer->rowBytes = (library->output_width * 3 + 3) & ~3u;
  // The whole file must fit the caller's buffer; refuse before holding the image.
  if (kBmpHeaderBytes + std::uint64_t{writer->rowBytes} * library->output_height > capacity)
    ERREXIT(library, JERR_FILE_WRITE);
  auto common = reinterpret_cast<j_common_ptr>(library);
  // The decoder delivers rows from the top while the file starts with the bottom one, so the whole
  // image is held until bmpWriterFinish can write it in reverse.
  writer->image = (*library->mem->alloc_sarray)(common, JPOOL_IMAGE, writer->rowBytes, library->output_height);
  writer->scanlineCount = static_cast<JDIMENSION>(library->rec_outbuf_height);
  writer->scanlines =
      (*library->mem->alloc_sarray)(common, JPOOL_IMAGE, library->output_width * 3, writer->scanlineCount);
  writer->row = 0;
}

// Moves decoded rows into the held image, swapping red and blue because BMP stores blue first. The
// second loop condition keeps surplus rows from running past the image array.
void bmpWriterPutRows(j_decompress_ptr library, ImgBmpWriter* writer, JDIMENSION rows) {
  for (JDIMENSION r = 0; r < rows && writer->row < library->output_height; ++r, ++writer->row) {
    const JSAMPLE* in = writer->scanlines[r];
    JSAMPLE* out = writer->image[writer->row];
    for (JDIMENSION x = 0; x < library->output_width; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
    // By now out points just past the last pixel. Pool memory is not cleared, so without this the
    // padding would carry leftover bytes into the file.
    std::memset(out, 0, writer->rowBytes - library->output_width * 3);
  }
}

void bmpWriteBytes(j_decompress_ptr library, ImgBmpWriter* writer, const std::uint8_t* bytes, std::uint32_t count) {
  // Into memory the bytes land exactly as the byte writer would put them, in one copy.
  if (writer->write == writeMemoryByte) {
    auto* stream = static_cast<ImgMemoryStream*>(writer->stream);
    // The copy bypasses the bounds check of ImgMemoryStreamWriteByte, so the room is checked here
    // first. The position never exceeds the size, so the subtraction cannot wrap.
    if (count > stream->size - stream->position) ERREXIT(library, JERR_FILE_WRITE);
    std::memcpy(stream->data + stream->position, bytes, count);
    stream->position += count;
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i)
    if (writer->write(writer->stream, bytes[i]) < 0) ERREXIT(library, JERR_FILE_WRITE);
}

// Header fields not set below stay 0, among them the compression field, which means plain
// uncompressed pixels.
void bmpWriterFinish(j_decompress_ptr library, ImgBmpWriter* writer) {
  std::uint8_t header[kBmpHeaderBytes] = {'B', 'M'};
  // Cannot overflow 32 bits: bmpWriterStart has already checked that header and rows together fit
  // a capacity that came from an int32.
  std::uint32_t pixelBytes = writer->rowBytes * library->output_height;
  bmpPutLittleEndian(header + 2, kBmpHeaderBytes + pixelBytes, 4);
  bmpPutLittleEndian(header + 10, kBmpHeaderBytes, 4);
  bmpPutLittleEndian(header + 14, 40, 4);
  bmpPutLittleEndian(header + 18, library->output_width, 4);
  // A positive height declares the rows as stored bottom-up, which the loop at the end has to
  // match.
  bmpPutLittleEndian(header + 22, library->output_height, 4);
  bmpPutLittleEndian(header + 26, 1, 2);
  bmpPutLittleEndian(header + 28, 24, 2);
  if (library->density_unit == 2) {  // dots per centimetre: BMP wants dots per metre
    // A density of 118 dots per centimetre is written as 11800 dots per metre. With any other unit
    // both fields stay 0.
    bmpPutLittleEndian(header + 38, library->X_density * 100u, 4);
    bmpPutLittleEndian(header + 42, library->Y_density * 100u, 4);
  }
  bmpWriteBytes(library, writer, header, kBmpHeaderBytes);
  // The test comes before the decrement takes effect, so the unsigned counter works: a height of 3
  // writes rows 2, 1, 0 and stops.
  for (JDIMENSION row = library->output_height; row-- > 0;)
    bmpWriteBytes(library, writer, writer->image[row], writer->rowBytes);
}

// --- shared set-up ------------------------------------------------------------------

void startDecompressor(jpeg_decompress_struct* library, ImgMemoryStream* input) {
  jpeg_create_decompress(library);
  library->mem->max_memory_to_use = kLibraryMemoryLimit;
  useSource(library, readMemory, input);
  jpeg_read_header(library, TRUE);
}

// An upper bound, not the exact file size: the width is rounded up to 8 pixels and counted at 4
// bytes each. For 10 × 2 it gives 2 · 2 · 32 + 58 = 186, while the file takes 54 + 2 · 32 = 118.
std::uint64_t bmpSizeFor(std::uint64_t width, std::uint64_t height) {
  return height * ((width + 7) / 8) * 32 + 58;
}

std::uint32_t readLittleEndian(const std::uint8_t* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes; i-- > 0;) value = value << 8 | p[i];
  return value;
}

// Decodes into a BMP of at most capacity bytes (the caller's ImgJpegBmpSize).
std::int32_t decodeToBmp(const std::uint8_t* data, std::int32_t size, std::uint8_t* buffer, std::int32_t capacity) {
  // The cast only satisfies the shared stream type; this stream is read and never written.
  ImgMemoryStream input{const_cast<std::uint8_t*>(data), static_cast<std::uint32_t>(size), 0};
  ImgMemoryStream output{buffer, static_cast<std::uint32_t>(capacity), 0};
  ImgBmpWriter writer{nullptr, 0, nullptr, 0, 0, writeMemoryByte, &output};
  jpeg_decompress_struct library{};
  ErrorExit exit;
  library.err = useErrorExit(&exit);
  // Any library error from here on, even one after the BMP has been written, arrives here and
  // yields 0. Warnings do not, so a truncated file can still give a full-size BMP.
  if (setjmp(exit.back)) {
    jpeg_destroy_decompress(&library);
    return 0;
  }
  startDecompressor(&library, &input);
  // Output settings belong between reading the header, which sets their defaults, and
  // jpeg_start_decompress, which fixes them.
  library.out_color_space = JCS_RGB;
  library.quantize_colors = FALSE;
  jpeg_start_decompress(&library);
  bmpWriterStart(&library, &writer, output.size);
  while (library.output_scanline < library.output_height) {
    // A call may return fewer rows than asked for, so the count returned is what gets stored.
    JDIMENSION rows = jpeg_read_scanlines(&library, writer.scanlines, writer.scanlineCount);
    bmpWriterPutRows(&library, &writer, rows);
  }
  bmpWriterFinish(&library, &writer);
  jpeg_finish_decompress(&library);
  jpeg_destroy_decompress(&library);
  return static_cast<std::int32_t>(output.position);
}

}  // namespace

// Returns what is left when less than wanted remains, and 0 at the end, which sourceFill takes as
// end of input. A 10000-byte stream read 4096 at a time gives 4096, 4096, 1808, then 0.
std::uint32_t ImgMemoryStreamRead(ImgMemoryStream* stream, std::uint8_t* destination, std::uint32_t wanted) {
  if (stream->position >= stream->size) return 0;
  std::uint32_t count = std::min(wanted, stream->size - stream->position);
  std::memcpy(destination, stream->data + stream->position, count);
  stream->position += count;
  return count;
}

std::int32_t ImgMemoryStreamWriteByte(ImgMemoryStream* stream, std::int32_t byte) {
  if (stream->position >= stream->size) return -1;
  stream->data[stream->position++] = static_cast<std::uint8_t>(byte);
  // Masked to 0..255 so that a written 0xFF cannot be mistaken for the -1 of a full stream.
  return byte & 0xFF;
}

// Looks only at the start-of-image marker; a true result does not mean the data can be decoded.
bool ImgIsJpeg(const std::uint8_t* data, std::int32_t size) {
  return data && size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

// Parses the header without decoding any pixels. Returns 1 on success; on 0 both sizes are left at
// 0, which ImgJpegProbe and ImgJpegDecode rely on instead of checking the result.
std::int32_t ImgJpegGetSize(const std::uint8_t* data, std::int32_t size, std::int32_t* width, std::int32_t* height) {
  *width = *height = 0;
  if (!data || size <= 0) return 0;
  ImgMemoryStream input{const_cast<std::uint8_t*>(data), static_cast<std::uint32_t>(size), 0};
  jpeg_decompress_struct library{};
  ErrorExit exit;
  library.err = useErrorExit(&exit);
  if (setjmp(exit.back)) {
    jpeg_destroy_decompress(&library);
    return 0;
  }
  startDecompressor(&library, &input);
  *width = static_cast<std::int32_t>(library.image_width);
  *height = static_cast<std::int32_t>(library.image_height);
  jpeg_destroy_decompress(&library);
  return 1;
}

// Gives the buffer size to provide for ImgJpegDecodeToBmp, usually more than the BMP really takes.
// 0 means an unreadable header or a size beyond int32.
std::int32_t ImgJpegBmpSize(const std::uint8_t* data, std::int32_t size) {
  std::int32_t width = 0, height = 0;
  if (!ImgJpegGetSize(data, size, &width, &height) || width <= 0 || height <= 0) return 0;
  std::uint64_t bytes = bmpSizeFor(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
  return bytes > kSizeLimit ? 0 : static_cast<std::int32_t>(bytes);
}

// Receives no buffer length: it computes ImgJpegBmpSize again and assumes the buffer holds at
// least that much. Returns the bytes actually written, or 0 on failure.
std::int32_t ImgJpegDecodeToBmp(const std::uint8_t* data, std::int32_t size, std::uint8_t* buffer) {
  if (!buffer) return 0;
  std::int32_t capacity = ImgJpegBmpSize(data, size);
  return capacity > 0 ? decodeToBmp(data, size, buffer, capacity) : 0;
}

// Compresses a rectangle of a surface into an open file one row at a time, so only a single RGB
// row is held here. The file is left open for the caller, also on failure.
bool ImgJpegWriteSurfaceRegion(const GfxSurface* surface, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, int quality, std::FILE* file) {
  if (width <= 0 || height <= 0 || !file) return false;
  // Allocated before setjmp and outside the library's pools, so the failing path must free it
  // itself and can rely on the pointer being unchanged.
  auto* row = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(width) * 3));
  if (!row) return false;
  jpeg_compress_struct library{};
  ErrorExit exit;
  library.err = useErrorExit(&exit);
  if (setjmp(exit.back)) {
    jpeg_destroy_compress(&library);
    std::free(row);
    return false;
  }
  jpeg_create_compress(&library);
  jpeg_stdio_dest(&library, file);
  library.image_width = static_cast<JDIMENSION>(width);
  library.image_height = static_cast<JDIMENSION>(height);
  library.input_components = 3;
  library.in_color_space = JCS_RGB;
  jpeg_set_defaults(&library);
  // A quality of 0 or less keeps the one chosen by jpeg_set_defaults, so this has to come after
  // that call. TRUE limits the quantisation tables to baseline values.
  if (quality > 0) jpeg_set_quality(&library, quality, TRUE);
  jpeg_start_compress(&library, TRUE);
  while (library.next_scanline < library.image_height) {
    std::int32_t py = y + static_cast<std::int32_t>(library.next_scanline);
    for (std::int32_t i = 0; i < width; ++i) {
      std::int32_t px = x + i;
      // Parts of the rectangle outside the surface, or all of it when the surface is null, come
      // out black: with x = -2 the first two pixels of each row are 0.
      bool inside = surface && px >= 0 && py >= 0 && px < surface->width && py < surface->height;
      std::uint32_t argb = inside ? GfxSurfaceGetPixel(surface, px, py) : 0;
      row[i * 3] = static_cast<std::uint8_t>(argb >> 16);
      row[i * 3 + 1] = static_cast<std::uint8_t>(argb >> 8);
      row[i * 3 + 2] = static_cast<std::uint8_t>(argb);
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&library, rows, 1);
  }
  jpeg_finish_compress(&library);
  jpeg_destroy_compress(&library);
  std::free(row);
  return !std::ferror(file);
}

// Returns the JPEG's size in bytes, or 0 when the header does not fit the data or the output
// buffer is too small. The latter shows up as a refused byte, which becomes a library error.
std::int32_t ImgBmpEncodeJpeg(const std::uint8_t* bmp, std::int32_t bmpSize, std::uint8_t* out,
                              std::int32_t outCapacity) {
  if (!bmp || bmpSize < static_cast<std::int32_t>(kBmpHeaderBytes) || !out || outCapacity <= 0) return 0;
  if (bmp[0] != 'B' || bmp[1] != 'M' || readLittleEndian(bmp + 2, 4) != static_cast<std::uint32_t>(bmpSize)) return 0;
  auto width = static_cast<std::int32_t>(readLittleEndian(bmp + 18, 4));
  auto height = static_cast<std::int32_t>(readLittleEndian(bmp + 22, 4));
  // Also turns away top-down BMPs, whose height is negative.
  if (width <= 0 || height <= 0) return 0;
  std::uint32_t offset = readLittleEndian(bmp + 10, 2);
  // In 64 bits neither this nor the product with the height can wrap, even for the largest int32
  // width and height, so the bounds check that follows is reliable.
  std::uint64_t rowBytes = (std::uint64_t{static_cast<std::uint32_t>(width)} * 3 + 3) & ~std::uint64_t{3};
  // Every row read must lie inside the file the caller gave.
  if (offset + rowBytes * static_cast<std::uint64_t>(height) > static_cast<std::uint64_t>(bmpSize)) return 0;

  ImgMemoryStream output{out, static_cast<std::uint32_t>(outCapacity), 0};
  ImgJpegDestination destination;
  jpeg_compress_struct library{};
  ErrorExit exit;
  library.err = useErrorExit(&exit);
  if (setjmp(exit.back)) {
    jpeg_destroy_compress(&library);
    return 0;
  }
  jpeg_create_compress(&library);
  useDestination(&library, &destination, writeMemoryByte, &output);
  library.image_width = static_cast<JDIMENSION>(width);
  library.image_height = static_cast<JDIMENSION>(height);
  library.input_components = 3;
  library.in_color_space = JCS_RGB;
  jpeg_set_defaults(&library);
  jpeg_start_compress(&library, TRUE);
  // Rows from the file's last (the image's top) to its first, bytes as they stand.
  while (library.next_scanline < library.image_height) {
    // For a height of 3 the scanlines 0, 1, 2 take file rows 2, 1, 0.
    std::uint64_t fileRow = static_cast<std::uint64_t>(height) - 1 - library.next_scanline;
    JSAMPROW row = const_cast<JSAMPROW>(bmp + offset + fileRow * rowBytes);
    jpeg_write_scanlines(&library, &row, 1);
  }
  jpeg_finish_compress(&library);
  // Complete only after jpeg_finish_compress, which flushes the last partial buffer through
  // destinationTerminate.
  std::int32_t written = static_cast<std::int32_t>(destination.written);
  jpeg_destroy_compress(&library);
  return written;
}

// Claims the data on its marker alone: with a damaged header it still returns 1, and info then
// carries a size of 0 × 0. The info pointer may be null when only the answer matters.
std::int32_t ImgJpegProbe(GfxImageProbeInfo* info, const std::uint8_t* data, std::int32_t size) {
  if (!ImgIsJpeg(data, size)) return 0;
  if (info) {
    std::int32_t width = 0, height = 0;
    ImgJpegGetSize(data, size, &width, &height);
    info->kind = kImgJpegProbeTag;
    info->width = static_cast<std::uint16_t>(width);
    info->height = static_cast<std::uint16_t>(height);
    // A fixed value, not read from the file; ImgJpegDecode creates an RGB888 surface.
    info->bitsPerPixel = 32;
  }
  return 1;
}

// Decodes by way of a temporary BMP, then copies that into a new surface which the caller
// receives. On each failure *out stays null and whatever was allocated up to then is freed.
std::int32_t ImgJpegDecode(GfxSurface** out, const std::uint8_t* data, std::int32_t size) {
  *out = nullptr;
  std::int32_t width = 0, height = 0;
  ImgJpegGetSize(data, size, &width, &height);
  if (width <= 0 || height <= 0) return kImgDecodeUndecodable;
  // The same bound ImgJpegBmpSize uses, computed here directly because the width and height are
  // needed for the surface as well.
  std::uint64_t bmpBytes = bmpSizeFor(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
  if (bmpBytes > kSizeLimit) return kImgDecodeUndecodable;
  auto bmpSize = static_cast<std::int32_t>(bmpBytes);
  auto* bmp = static_cast<std::uint8_t*>(PsaiMemoryAlloc(static_cast<std::size_t>(bmpSize)));
  if (!bmp) return kImgDecodeNoMemory;
  // Created before decoding, so a failure here costs no decode; it is reported as undecodable, not
  // as lack of memory.
  GfxSurface* surface = GfxSurfaceCreate(nullptr, GFX_FORMAT_RGB888, width, height, nullptr, 0, nullptr);
  if (!surface) {
    PsaiMemoryFree(bmp);
    return kImgDecodeUndecodable;
  }
  if (decodeToBmp(data, size, bmp, bmpSize) == 0) {
    PsaiMemoryFree(bmp);
    GfxSurfaceFree(surface);
    return kImgDecodeUndecodable;
  }
  // Bottom-up blue, green, red rows become the surface's top-down red, green, blue.
  std::size_t rowBytes = (std::size_t(width) * 3 + 3) & ~std::size_t{3};
  for (std::int32_t y = 0; y < height; ++y) {
    // With a height of 3, y = 0 reads the file row at 54 + 2 · rowBytes, the last one stored. The
    // row size must follow the same rounding as in bmpWriterStart.
    const std::uint8_t* in = bmp + kBmpHeaderBytes + std::size_t(height - 1 - y) * rowBytes;
    // The surface's rowLength counts pixels, hence the factor of 3 bytes, and is used instead of
    // the width because the two may differ.
    auto* row = static_cast<std::uint8_t*>(surface->pixels) + std::size_t(y) * surface->rowLength * 3;
    for (std::int32_t x = 0; x < width; ++x, in += 3, row += 3) {
      row[0] = in[2];
      row[1] = in[1];
      row[2] = in[0];
    }
  }
  PsaiMemoryFree(bmp);
  *out = surface;
  return 0;
}

// Each call returns the same static entry, so the pointer stays valid for the life of the program
// and must not be freed.
const GfxImageDecoder* ImgJpegDecoderEntry() {
  static const GfxImageDecoder entry{ImgJpegProbe, ImgJpegDecode};
  return &entry;
}
