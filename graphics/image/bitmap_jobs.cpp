// Bitmap jobs (see bitmap_jobs.h).
#include "graphics/image/bitmap_jobs.h"

#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <thread>

#include "vmhost/platform_notify.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/surface/gfx_surface.h"

namespace {

// Turns a region of a surface into an 8-bit BMP with its own palette, on a detached thread.
// BitmapJobStart checks the region and starts runJob, which converts it, lists the result under
// its key and reports through gNotify; the caller then fetches or drops the bytes by key. One lock
// is held through a whole conversion, so jobs run one at a time and fetching waits for them.
// Colours are counted in cube cells, grouped by median cut and looked up again per pixel.
constexpr std::uint32_t kPaletteOffset = 54;
// The pixels follow the palette: 54 + 256 * 4 = 1078.
constexpr std::uint32_t kPixelOffset = 1078;
constexpr std::uint32_t kCells = 64 * 64 * 64;
// Eight levels of splitting in two give at most 2^8 = 256 ranges, as many as the palette has
// entries.
constexpr int kMaxDepth = 8;

struct ColorCubeCell {
  std::uint32_t paletteIndex;  // low byte
  std::uint32_t cellIndex;
  std::uint32_t count;
  std::uint32_t red, green, blue;  // sums of the two low bits, then the cell's colour
};

struct BitmapJobResult {
  std::int32_t key;
  std::uint8_t* bytes;
  std::int32_t size, width, height;
};

// The lock of the list and of every conversion; made on first use, never destroyed.
std::mutex& bitmapJobLock() {
  // Detached job threads may still run while statics are destroyed at exit, so the mutex, like the
  // list below, is left allocated.
  static std::mutex* lock = new std::mutex;
  return *lock;
}
std::list<BitmapJobResult>& results() {
  static auto* list = new std::list<BitmapJobResult>;
  return *list;
}
BitmapJobNotify gNotify = quor::DmNotifyEncoderJoinEvent;

std::int32_t bytesPerPixel(std::uint32_t format) {
  switch (format) {
    case GFX_FORMAT_INDEXED8: return 1;
    case GFX_FORMAT_RGB555: case GFX_FORMAT_RGB565: case GFX_FORMAT_ARGB4444: case GFX_FORMAT_BGR555: return 2;
    case GFX_FORMAT_RGB888: return 3;
    case GFX_FORMAT_ARGB8888: case GFX_FORMAT_RGBA8888: return 4;
    default: return 0;
  }
}

// The pixel's value as its format stores it: three bytes most significant first, other
// sizes little-endian.
std::uint32_t pixelValue(const std::uint8_t* p, std::int32_t bytes) {
  switch (bytes) {
    case 1: return p[0];
    case 2: return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
    case 3: return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    default: return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
  }
}

// Joins the upper six bits of red, green and blue. 0xFF804020 gives 32, 16 and 8, so the index is
// 32 * 4096 + 16 * 64 + 8 = 132104.
std::uint32_t cellIndexOf(std::uint32_t argb) {
  return ((argb >> 18) & 63) << 12 | ((argb >> 10) & 63) << 6 | ((argb >> 2) & 63);
}

void put(std::uint8_t* p, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct Conversion {
  const GfxSurface* surface;
  std::int32_t x, y, width, height, pixelBytes;
  ColorCubeCell* cells;
  std::uint8_t* palette;  // 256 × {blue, green, red, 0}
  std::uint32_t nextIndex;
  bool sawNonOpaque;

  std::uint32_t argbAt(std::int32_t column, std::int32_t row) const {
    const auto* base = static_cast<const std::uint8_t*>(surface->pixels);
    std::size_t offset = std::size_t(y + row) * surface->rowLength * pixelBytes + std::size_t(x + column) * pixelBytes;
    return GfxPixelToArgb(GfxSurfaceGetFormat(surface), pixelValue(base + offset, pixelBytes));
  }

  void countPixels() {
    for (std::int32_t row = 0; row < height; ++row)
      for (std::int32_t column = 0; column < width; ++column) {
        std::uint32_t argb = argbAt(column, row);
        if ((argb >> 24) != 0xFF) {
          sawNonOpaque = true;
          continue;
        }
        ColorCubeCell& cell = cells[cellIndexOf(argb)];
        ++cell.count;
        // Only the two low bits are summed: the upper six are the same for the whole cell and
        // follow from its index.
        cell.red += (argb >> 16) & 3;
        cell.green += (argb >> 8) & 3;
        cell.blue += argb & 3;
      }
  }

  // Cell colours from the cell's upper bits and its pixels' mean low bits; the counted
  // cells move to the front in index order. Their number.
  std::uint32_t gatherCountedCells() {
    // Works in place, since n never passes i and each cell is copied before its slot can be
    // overwritten. With red index 32, two pixels with low bits 1 and 3 give 32 * 4 + 4 / 2 = 130.
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < kCells; ++i) {
      ColorCubeCell cell = cells[i];
      if (!cell.count) continue;
      cell.red = ((i >> 12) & 63) * 4 + cell.red / cell.count;
      cell.green = ((i >> 6) & 63) * 4 + cell.green / cell.count;
      cell.blue = (i & 63) * 4 + cell.blue / cell.count;
      cells[n++] = cell;
    }
    return n;
  }

  static std::uint32_t channel(const ColorCubeCell& cell, int which) {
    return which == 0 ? cell.red : which == 1 ? cell.green : cell.blue;
  }

  // Splits the cells from start up to end at the mean of one channel until depth 8, where a range
  // becomes one palette entry, its mean colour weighted by pixel count. Cells are reordered but
  // keep their cellIndex. An empty range takes no entry, so a region of one colour uses just one.
  void medianCut(std::uint32_t start, std::uint32_t end, int depth) {
    if (start >= end) return;
    double total = 0, mean[3] = {}, square[3] = {};
    for (std::uint32_t i = start; i < end; ++i) {
      double count = cells[i].count;
      total += count;
      for (int c = 0; c < 3; ++c) {
        double v = channel(cells[i], c);
        mean[c] += count * v;
        square[c] += count * v * v;
      }
    }
    double variance[3];
    for (int c = 0; c < 3; ++c) {
      mean[c] /= total;
      variance[c] = square[c] / total - mean[c] * mean[c];
    }
    if (depth == kMaxDepth) {
      std::uint8_t* entry = palette + 4 * nextIndex;
      entry[0] = static_cast<std::uint8_t>(static_cast<int>(mean[2]));
      entry[1] = static_cast<std::uint8_t>(static_cast<int>(mean[1]));
      entry[2] = static_cast<std::uint8_t>(static_cast<int>(mean[0]));
      entry[3] = 0;
      for (std::uint32_t i = start; i < end; ++i) cells[i].paletteIndex = nextIndex;
      nextIndex = (nextIndex + 1) & 0xFF;
      return;
    }
    // The weights favour green, then red: with a variance of 10 in each channel, green's 40 beats
    // 30 and 20. Ties go to red, then to green.
    double red = variance[0] * 3, green = variance[1] * 4, blue = variance[2] * 2;
    int which = red >= green && red >= blue ? 0 : green >= blue ? 1 : 2;
    std::uint32_t i = start, j = end;
    for (;;) {
      while (i < j && channel(cells[i], which) <= mean[which]) ++i;
      while (j > i && channel(cells[j - 1], which) > mean[which]) --j;
      if (i >= j) break;
      std::swap(cells[i], cells[j - 1]);
    }
    // The upper part goes first, so higher values of the split channel get their palette indices
    // before lower ones.
    medianCut(i, end, depth + 1);
    medianCut(start, i, depth + 1);
  }
};

// Fields not written here keep their value, so the buffer must come zeroed, as calloc gives it.
// The positive height marks the rows as stored bottom-up.
void writeHeader(std::uint8_t* bmp, std::int32_t width, std::int32_t height, std::uint32_t fileSize) {
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(bmp + 2, fileSize, 4);
  put(bmp + 10, kPixelOffset, 4);
  put(bmp + 14, 40, 4);
  put(bmp + 18, static_cast<std::uint32_t>(width), 4);
  put(bmp + 22, static_cast<std::uint32_t>(height), 4);
  put(bmp + 26, 1, 2);
  put(bmp + 28, 8, 2);
  put(bmp + 34, fileSize - kPixelOffset, 4);
}

// The surface is held by pointer, so it must stay alive and unchanged until the notification.
struct BitmapJob {
  const GfxSurface* surface;
  std::int32_t key, x, y, width, height;
};

void runJob(BitmapJob job) {
  std::lock_guard<std::mutex> hold(bitmapJobLock());
  std::list<BitmapJobResult>& list = results();
  std::list<BitmapJobResult>::iterator node;
  try {
    node = list.insert(list.end(), BitmapJobResult{job.key, nullptr, 0, 0, 0});
  } catch (const std::bad_alloc&) {
    gNotify(job.key, kBitmapJobNoMemory, 0);
    return;
  }
  std::int32_t code = 0;
  BitmapJobBmp bmp = BitmapJobConvert(job.surface, job.x, job.y, job.width, job.height, &code);
  if (code != 0) {
    list.erase(node);
    gNotify(job.key, code, 0);
    return;
  }
  *node = BitmapJobResult{job.key, bmp.bytes, bmp.size, job.width, job.height};
  // The lock is still held here and is not recursive, so the callback must not fetch or drop a
  // result on this thread.
  gNotify(job.key, 0, bmp.size);
}

bool regionInside(const GfxSurface* s, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  return width > 0 && height > 0 && x >= 0 && y >= 0 && std::int64_t{x} + width <= s->width &&
         std::int64_t{y} + height <= s->height;
}

}  // namespace

// The region must lie inside the surface; BitmapJobStart checks that before it starts a job. On
// success the caller owns the bytes and releases them with free; on failure they are null.
BitmapJobBmp BitmapJobConvert(const GfxSurface* surface, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, std::int32_t* code) {
  *code = 0;
  std::int32_t pixelBytes = bytesPerPixel(GfxSurfaceGetFormat(surface));
  if (!pixelBytes) {
    *code = kBitmapJobNoPixelSize;
    return {nullptr, 0};
  }
  // Rows are padded to four bytes: width 5 gives (40 + 31) / 32 * 4 = 8.
  std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 8 + 31) / 32 * 4;
  std::uint32_t fileSize = kPixelOffset + static_cast<std::uint32_t>(height) * rowBytes;
  auto* bmp = static_cast<std::uint8_t*>(std::calloc(fileSize, 1));
  auto* cells = static_cast<ColorCubeCell*>(std::calloc(kCells, sizeof(ColorCubeCell)));
  // The palette index of every cell index, filled after the cut.
  auto* lookup = static_cast<std::uint8_t*>(std::calloc(kCells, 1));
  if (!bmp || !cells || !lookup) {
    std::free(bmp);
    std::free(cells);
    std::free(lookup);
    *code = kBitmapJobNoMemory;
    return {nullptr, 0};
  }
  writeHeader(bmp, width, height, fileSize);
  for (std::uint32_t i = 0; i < kCells; ++i) cells[i].cellIndex = i;

  Conversion c{surface, x, y, width, height, pixelBytes, cells, bmp + kPaletteOffset, 0, false};
  c.countPixels();
  std::uint32_t counted = c.gatherCountedCells();
  // Index 0 stays black for the pixels that are not opaque.
  c.nextIndex = c.sawNonOpaque ? 1 : 0;
  c.medianCut(0, counted, 0);
  for (std::uint32_t i = 0; i < counted; ++i) lookup[cells[i].cellIndex] = static_cast<std::uint8_t>(cells[i].paletteIndex);

  for (std::int32_t row = 0; row < height; ++row) {
    // The file holds the bottom row first: with height 3, row 0 goes to file row 2.
    std::uint8_t* out = bmp + kPixelOffset + std::size_t(height - 1 - row) * rowBytes;
    for (std::int32_t column = 0; column < width; ++column) {
      std::uint32_t argb = c.argbAt(column, row);
      out[column] = (argb >> 24) == 0xFF ? lookup[cellIndexOf(argb)] : 0;
    }
  }
  std::free(cells);
  std::free(lookup);
  return {bmp, static_cast<std::int32_t>(fileSize)};
}

// Returns 0 once the thread is started; whether the conversion succeeds comes through the
// notification. After -1 no job runs and no notification follows.
std::int32_t BitmapJobStart(const GfxSurface* surface, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height, std::int32_t key) {
  // A region outside the surface would be read past its pixels.
  if (!surface || !regionInside(surface, x, y, width, height)) return -1;
  bitmapJobLock();
  try {
    std::thread(runJob, BitmapJob{surface, key, x, y, width, height}).detach();
  } catch (const std::exception&) {
    return -1;
  }
  return 0;
}

std::int32_t RkBitmapJobStart(RkImageHandle image, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, std::int32_t key) {
  if (image == kRkInvalidHandle) return -1;
  return BitmapJobStart(RkImageFromHandle(image), x, y, width, height, key);
}

std::int32_t RkImageBitmapJobStart(RkImageHandle image, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height, std::int32_t key) {
  // Handle 0 stands for the current screen, whose image is asked for at each call.
  if (image == 0) {
    RkDisplayInfo info{};
    RkDisplayGetInfo(&info);
    return BitmapJobStart(RkImageFromHandle(static_cast<RkImageHandle>(info.screen)), x, y, width, height, key);
  }
  return RkBitmapJobStart(image, x, y, width, height, key);
}

// Hands over the oldest result with this key, once: it is freed and removed even when the
// destination is null or too small, so take the capacity from the size in the notification.
std::int32_t RkBitmapJobGetData(std::int32_t key, std::uint8_t* destination, std::int32_t capacity) {
  std::lock_guard<std::mutex> hold(bitmapJobLock());
  std::list<BitmapJobResult>& list = results();
  for (auto node = list.begin(); node != list.end(); ++node) {
    if (node->key != key) continue;
    bool fits = destination && capacity >= node->size;
    if (fits) std::memcpy(destination, node->bytes, std::size_t(node->size));
    std::free(node->bytes);
    list.erase(node);
    return fits ? 0 : -1;
  }
  return -1;
}

void RkBitmapJobDispose(std::int32_t key) {
  std::lock_guard<std::mutex> hold(bitmapJobLock());
  std::list<BitmapJobResult>& list = results();
  for (auto node = list.begin(); node != list.end(); ++node) {
    // Only the oldest result with the key is dropped; an unknown key changes nothing.
    if (node->key != key) continue;
    std::free(node->bytes);
    list.erase(node);
    return;
  }
}

// Null restores the default. Job threads read gNotify, so set it while none is running.
void BitmapJobSetNotify(BitmapJobNotify notify) { gNotify = notify ? notify : quor::DmNotifyEncoderJoinEvent; }
