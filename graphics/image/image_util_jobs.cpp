// The image utility porting functions (see image_util_jobs.h).
#include "graphics/image/image_util_jobs.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "vmhost/platform_notify.h"
#include "settings/data_folder_map.h"
#include "graphics/context/gfx_primitives.h"
#include "graphics/image/rk_image.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "graphics/surface/gfx_surface.h"
#include "interp/charset/string_conversion.h"
#include "vm/support/vm_utf.h"

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

ImageJobNotify gNotify = quor::DmNotifyImageJoinEvent;

// A format outside the table has 0 bytes per pixel, so pixelMemory is 0 and runEffect copies
// nothing for it.
std::int32_t bytesPerPixel(std::uint32_t format) {
  static const std::int32_t kBytes[kGfxFormatCount] = {0, 2, 2, 3, 4, 2, 1, 4, 2};
  return format < kGfxFormatCount ? kBytes[format] : 0;
}

// Counts the pixels as packed rows: 240 by 320 in a 2-byte format is 153600 bytes.
std::size_t pixelMemory(const GfxSurface* s) {
  return std::size_t(s->width) * s->height * bytesPerPixel(GfxSurfaceGetFormat(s));
}

// Worker body shared by the five effect calls. It copies raw bytes without converting formats,
// bounded by the smaller of the two surfaces, and memmove allows both handles to name the same
// surface. The job is reported with code 0 even when a surface or its pixels are missing and
// nothing was copied.
void runEffect(GfxSurface* source, GfxSurface* destination, std::int32_t jobId) {
  if (source && destination && source->pixels && destination->pixels) {
    std::size_t bytes = std::min(pixelMemory(source), pixelMemory(destination));
    std::memmove(destination->pixels, source->pixels, bytes);
  }
  gNotify(jobId, 0, 0);
}

// The handles are resolved on the calling thread, and the worker gets plain surface pointers, so
// both surfaces must stay alive until the completion arrives. The 0 returned here means only that
// the worker started.
std::int32_t startEffect(RkImageHandle source, RkImageHandle destination, std::int32_t jobId) {
  try {
    std::thread(runEffect, RkImageFromHandle(source), RkImageFromHandle(destination), jobId).detach();
  } catch (const std::exception&) {
    return -1;
  }
  return 0;
}

// The one masked-image job: busy from its start until its token is fetched or disposed,
// or until it failed. The input copy belongs to the worker.
struct MaskedImageJob {
  std::mutex lock;
  bool busy = false;
  // True while token holds an issued token nobody has fetched or disposed of. Busy without it
  // means that the worker is still on its way.
  bool tokenPending = false;
  std::uint8_t token[kImageHandleTokenBytes];
};
MaskedImageJob& maskedJob() {
  // Allocated once and not deleted, so a detached worker still running while the process exits
  // does not find its mutex destroyed.
  static auto* job = new MaskedImageJob;
  return *job;
}

// A mask that could not be read at all arrives as a null input.
void runMasked(GfxSurface* source, std::uint8_t* input, std::int32_t length, std::int32_t jobId) {
  MaskedImageJob& job = maskedJob();
  // Held for the whole conversion, so a fetch, a disposal or a new start waits until the job has
  // its outcome instead of seeing it half made.
  std::unique_lock<std::mutex> hold(job.lock);
  std::int32_t result = -1;
  GfxSurface* made = nullptr;
  if (!input) {
    result = -1;
  } else if (length < 8 || std::memcmp(input, kPngSignature, 8) != 0) {
    // The length test comes first, so memcmp does not read past a short input.
    result = kMaskNotPng;
  } else if (!ImageHandleTokenHasRoom()) {
    result = -1;  // every issued token is still untaken; only this job issues them
  } else if (source && (made = GfxSurfaceCreate(nullptr, GFX_FORMAT_ARGB8888, source->width, source->height,
                                                nullptr, 0, nullptr))) {
    std::uint32_t format = GfxSurfaceGetFormat(source);
    const GfxPixelAccessors* accessors = GfxGetPixelAccessors(format);
    for (std::int32_t y = 0; y < source->height; ++y)
      for (std::int32_t x = 0; x < source->width; ++x)
        *GfxSurfacePixelAt<std::uint32_t>(made, x, y) =
            format == GFX_FORMAT_INDEXED8 ? 0 : accessors->getPixel(source, x, y);
    // The token is built only once the handle has been issued. If issuing fails, result is still
    // -1 and the surface is freed below.
    if (ImageHandleTokenIssue(RkImageToHandle(made))) {
      ImageHandleTokenBuild(RkImageToHandle(made), job.token);
      job.tokenPending = true;
      result = 0;
    }
  }
  std::free(input);
  // A failure makes room for the next job at once, since there will be no token to fetch. On
  // success busy stays set, because the next job would overwrite the token.
  if (result != 0) {
    job.busy = false;
    GfxSurfaceFree(made);
  }
  // The lock is released before the notification, so a receiver may fetch the token directly from
  // the callback; std::mutex is not recursive and would otherwise deadlock.
  hold.unlock();
  gNotify(jobId, result, result == 0 ? kImageHandleTokenBytes : 0);
}

// The first 8 bytes of the mask file the name maps to; null when there is none to read.
std::uint8_t* readMaskHead(const char16_t* name, std::int32_t count, std::int32_t* length) {
  const auto* units = reinterpret_cast<const std::uint16_t*>(name);
  if (quor::utf16ToSjisLength(units, count) < 0) return nullptr;  // no handset name
  char path[kDataFolderHostPathBytes];
  char host[kDataFolderHostPathBytes];
  std::int32_t bytes = 0, errors = 0;
  // One byte of path is kept back for the zero stored below. A failed conversion, or one that
  // reports errors, gives up the name rather than opening a damaged one.
  if (vmUtf16ToUtf8(units, 0, count, reinterpret_cast<std::uint8_t*>(path), 0, sizeof path - 1, &bytes, &errors, 0) < 0 ||
      errors != 0)
    return nullptr;
  path[bytes] = 0;
  if (DataFolderMapPath(path, host) != 0) return nullptr;
  std::int32_t fd = DataFolderOpenFile(host, 1);
  if (fd < 0) return nullptr;
  auto* head = static_cast<std::uint8_t*>(std::malloc(8));
  // Without memory got becomes -1 and takes the same way out as a failed read. A shorter file is
  // no failure here: 5 bytes come back with length 5, and runMasked then answers kMaskNotPng.
  ssize_t got = head ? ::read(fd, head, 8) : -1;
  // The close stands first in the condition so that it runs whatever the read gave; free accepts
  // the null of a failed malloc.
  if (::close(fd) != 0 || got < 0) {
    std::free(head);
    return nullptr;
  }
  *length = static_cast<std::int32_t>(got);
  return head;
}

// Owns name and frees it after the lookup; head passes to runMasked, which frees it. The file is
// read before the job's lock is taken.
void runMaskedFile(GfxSurface* source, char16_t* name, std::int32_t count, std::int32_t jobId) {
  std::int32_t length = 0;
  std::uint8_t* head = readMaskHead(name, count, &length);
  std::free(name);
  runMasked(source, head, length, jobId);
}

RkImageHandle tokenImage(const std::uint8_t* token) {
  // The handle starts one byte after the prefix, lowest byte first: 34 12 00 00 in hexadecimal
  // gives 0x1234.
  const std::uint8_t* p = token + kImageHandleTokenPrefixLength + 1;
  return static_cast<RkImageHandle>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                    std::uint32_t{p[3]} << 24);
}

}  // namespace

std::int32_t RkGraphicsUtilGetPixel(RkImageHandle image, std::int32_t x, std::int32_t y, std::uint32_t* colour) {
  const GfxSurface* surface = RkImageFromHandle(image);
  std::uint32_t argb = surface ? GfxSurfaceGetPixel(surface, x, y) : 0;
  GfxScreenGraphics* screen = GfxScreenGraphicsGet();
  // The colour goes into the screen's pixel format and back, so the caller gets the value the
  // screen can show rather than the stored one. The mask drops alpha and leaves 0xRRGGBB. Without
  // a screen the format is ARGB8888, and a missing image reads as 0.
  std::uint32_t format = screen ? GfxSurfaceGetFormat(&screen->surface) : GFX_FORMAT_ARGB8888;
  *colour = GfxPixelToArgb(format, GfxArgbToPixel(format, argb)) & 0xFFFFFF;
  return 0;
}

void RkGraphicsUtilSetPixel(RkGraphicsHandle graphics, std::int32_t x, std::int32_t y) {
  GfxContext* context = RkGraphicsFromHandle(graphics);
  if (context && context->surface) GfxSurfaceSetPixel(context->surface, x, y, context->colour);
}

std::int32_t RkGraphicsUtilDrawImage(RkGraphicsHandle graphics, RkImageHandle image, std::int32_t x, std::int32_t y) {
  RkGraphicsDrawImage(graphics, image, x, y, 0);
  return 0;
}

std::int32_t RkGraphicsUtilDrawImageBlend(RkGraphicsHandle graphics, RkImageHandle image, std::int32_t x,
                                          std::int32_t y) {
  RkGraphicsDrawImageBlend(graphics, image, x, y, 0);
  return 0;
}

std::int32_t RkGraphicsUtilDrawScaled(RkGraphicsHandle graphics, RkImageHandle image, std::int32_t x, std::int32_t y,
                                      std::int32_t transform, std::int32_t width, std::int32_t height,
                                      std::int32_t) {
  GfxContext* context = RkGraphicsFromHandle(graphics);
  const GfxSurface* source = RkImageFromHandle(image);
  if (!context || !source || width <= 0 || height <= 0 || transform < 0 || transform > 7) return 0;
  std::int64_t w = source->width, h = source->height;
  // Transforms 4 to 7 exchange the axes, so the target's width spans the source's height: a source
  // 2 wide and 3 high counts as 3 by 2.
  bool swaps = transform >= 4;
  std::int64_t turnedW = swaps ? h : w, turnedH = swaps ? w : h;
  // The loop changes the context's colour for each pixel, so the caller's colour is kept here and
  // put back at the end.
  std::uint32_t saved = GfxContextGetColor(context);
  // Nearest-neighbour scaling walks the target, so each target pixel is filled once. Going from 2
  // to 4 columns, column * 2 / 4 gives 0, 0, 1, 1; since column stays below width, the result
  // stays below the turned size. The products are 64-bit and cannot overflow.
  for (std::int64_t row = 0; row < height; ++row) {
    for (std::int64_t column = 0; column < width; ++column) {
      // The turned picture's pixel at the nearest position, then where it came from.
      std::int64_t tx = column * turnedW / width, ty = row * turnedH / height;
      std::int64_t sx = 0, sy = 0;
      // Each case maps a turned position back to its source. 1 and 2 mirror vertically and
      // horizontally, 3 is a half turn, 4 swaps the axes, 5 is a quarter turn clockwise, 6 one
      // anticlockwise, and the default, 7, swaps along the other diagonal. For 5 with a 2 by 3
      // source, turned (0, 0) reads source (0, 2): the bottom left corner moves to the top left.
      switch (transform) {
        case 0: sx = tx, sy = ty; break;
        case 1: sx = tx, sy = h - 1 - ty; break;
        case 2: sx = w - 1 - tx, sy = ty; break;
        case 3: sx = w - 1 - tx, sy = h - 1 - ty; break;
        case 4: sx = ty, sy = tx; break;
        case 5: sx = ty, sy = h - 1 - tx; break;
        case 6: sx = w - 1 - ty, sy = tx; break;
        default: sx = w - 1 - ty, sy = h - 1 - tx; break;
      }
      GfxContextSetColor(context, GfxSurfaceGetPixel(source, std::int32_t(sx), std::int32_t(sy)));
      // GfxFillRect takes no context and so draws with the selected one, which is selected after
      // its colour is set.
      GfxContextSelect(context);
      GfxFillRect(std::int32_t(x + column), std::int32_t(y + row), 1, 1);
    }
  }
  GfxContextSetColor(context, saved);
  return 0;
}

std::int32_t RkImageUtilAdjustBrightness(RkImageHandle source, std::int32_t, RkImageHandle destination,
                                         std::int32_t jobId) {
  return startEffect(source, destination, jobId);
}
std::int32_t RkImageUtilReverseColor(RkImageHandle source, RkImageHandle destination, std::int32_t jobId) {
  return startEffect(source, destination, jobId);
}
std::int32_t RkImageUtilCreateMonotone(RkImageHandle source, std::int32_t, RkImageHandle destination,
                                       std::int32_t jobId) {
  return startEffect(source, destination, jobId);
}
std::int32_t RkImageUtilCreateGrayScale(RkImageHandle source, RkImageHandle destination, std::int32_t jobId) {
  return startEffect(source, destination, jobId);
}
std::int32_t RkImageUtilOverwrapColor(RkImageHandle source, RkImageHandle destination, std::uint32_t,
                                      std::int32_t jobId) {
  return startEffect(source, destination, jobId);
}

std::int32_t RkImageUtilCreateMaskedImageByBytes(RkImageHandle source, const std::uint8_t* bytes, std::int32_t length,
                                                 std::int32_t jobId) {
  MaskedImageJob& job = maskedJob();
  std::lock_guard<std::mutex> hold(job.lock);
  if (job.busy || !bytes || length < 0) return -1;
  // The extra byte keeps the request above zero: malloc(0) may return null, and an empty mask
  // would then look like a lack of memory instead of reaching the worker.
  auto* input = static_cast<std::uint8_t*>(std::malloc(std::size_t(length) + 1));
  if (!input) return -1;
  std::memcpy(input, bytes, std::size_t(length));
  try {
    std::thread(runMasked, RkImageFromHandle(source), input, length, jobId).detach();
  } catch (const std::exception&) {
    // The thread did not start, so the copy still belongs to this call; otherwise runMasked frees
    // it.
    std::free(input);
    return -1;
  }
  // Setting this after the thread exists is sound only because the lock is still held: runMasked
  // waits for it, so it cannot clear busy on a quick failure before it is set here.
  job.busy = true;
  return 0;
}

std::int32_t RkImageUtilCreateMaskedImageByFileName(RkImageHandle source, const char16_t* name, std::int32_t count,
                                                    std::int32_t jobId) {
  MaskedImageJob& job = maskedJob();
  std::lock_guard<std::mutex> hold(job.lock);
  // Bounding count by the path size also keeps count + 1 from overflowing in the allocation.
  if (job.busy || !name || count < 0 || count >= static_cast<std::int32_t>(kDataFolderHostPathBytes)) return -1;
  auto* copy = static_cast<char16_t*>(std::malloc(std::size_t(count + 1) * sizeof(char16_t)));
  if (!copy) return -1;
  std::memcpy(copy, name, std::size_t(count) * sizeof(char16_t));
  copy[count] = 0;
  try {
    std::thread(runMaskedFile, RkImageFromHandle(source), copy, count, jobId).detach();
  } catch (const std::exception&) {
    std::free(copy);
    return -1;
  }
  // As with the byte version, the worker cannot reach the job's state until this lock is released.
  job.busy = true;
  return 0;
}

// The job id is ignored because there is one job at a time. A successful fetch hands the token to
// the caller and frees the slot; a second fetch gives -1.
std::int32_t RkImageUtilGetMaskedImage(std::int32_t, std::uint8_t* destination, std::int32_t capacity) {
  MaskedImageJob& job = maskedJob();
  std::lock_guard<std::mutex> hold(job.lock);
  // A shorter array must not be written past its end: the token stays for a proper fetch.
  if (!job.tokenPending || !destination || capacity < kImageHandleTokenBytes) return -1;
  std::memcpy(destination, job.token, kImageHandleTokenBytes);
  job.tokenPending = false;
  job.busy = false;
  return 0;
}

void RkImageUtilDisposeMaskedImage(std::int32_t) {
  MaskedImageJob& job = maskedJob();
  std::lock_guard<std::mutex> hold(job.lock);
  if (!job.tokenPending) return;  // a running job finishes and keeps its mark
  RkImageHandle image = tokenImage(job.token);
  // The image is destroyed only when its token could still be revoked; otherwise only the job's
  // own marks are cleared.
  if (ImageHandleTokenRevoke(image)) RkImageDestroy(image);
  job.tokenPending = false;
  job.busy = false;
}

// Null brings back the joiner's own notification.
void RkImageUtilSetNotify(ImageJobNotify notify) { gNotify = notify ? notify : quor::DmNotifyImageJoinEvent; }
