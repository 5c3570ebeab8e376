// The encoders' scratch files (see encoder_scratch_file.h).
#include "graphics/image/encoder_scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "graphics/image/img_jpeg.h"
#include "vm/platform/host_file_open.h"

bool ImgWriteJpegScratchFile(const char* name, const GfxSurface* surface, std::int32_t x, std::int32_t y,
                             std::int32_t width, std::int32_t height, int quality) {
  int fd = PsaiHostFileOpen(name, O_WRONLY | O_CREAT | O_TRUNC, PsaiFileKind::kEncoderScratch, 0600);
  std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  // Once fdopen succeeds the stream owns the descriptor and fclose closes it; only when fdopen
  // failed is it closed here.
  if (!file && fd >= 0) ::close(fd);
  bool written = file && ImgJpegWriteSurfaceRegion(surface, x, y, width, height, quality, file);
  if (file) written = std::fflush(file) == 0 && !std::ferror(file) && std::fclose(file) == 0 && written;
  return written;
}

std::int32_t ImgReadScratchFile(const char* name, std::int32_t limit, std::string* bytes) {
  bytes->clear();
  int fd = PsaiHostFileOpen(name, O_RDONLY, PsaiFileKind::kEncoderScratch);
  if (fd < 0) return -1;
  struct stat st {};
  std::int32_t length = -1;
  // A size above 0x7FFFFFFF does not fit the result and leaves it at -1.
  if (::fstat(fd, &st) == 0 && st.st_size <= 0x7FFFFFFF) {
    length = static_cast<std::int32_t>(st.st_size);
    // A file over the limit still reports its true length with bytes left empty: with limit 100, a
    // 150-byte file gives 150 and no bytes, while a failed read gives -1. The caller can thus tell
    // too large from unreadable.
    if (length <= limit && !PsaiHostFileReadOpened(fd, limit, bytes)) length = -1;
  }
  ::close(fd);
  return length;
}
