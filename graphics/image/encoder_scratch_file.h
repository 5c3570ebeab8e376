// The scratch files through which the JPEG encoders pass their output ("JPEGENC.DAT",
// "ENCODED_FILE.JPG", in the current folder): written and read back through the
// platform's one opener, so that a link planted at the name is never followed, a FIFO or
// a device there is refused at once, and no more than an encoder's largest output is read.
#pragma once

#include <cstdint>
#include <string>

struct GfxSurface;

// Compresses the region as ImgJpegWriteSurfaceRegion does into the file name; true only
// when every byte reached it.
bool ImgWriteJpegScratchFile(const char* name, const GfxSurface* surface, std::int32_t x, std::int32_t y,
                             std::int32_t width, std::int32_t height, int quality);
// The file's length (-1 when it cannot be read) and, when it is at most limit, its bytes.
std::int32_t ImgReadScratchFile(const char* name, std::int32_t limit, std::string* bytes);
