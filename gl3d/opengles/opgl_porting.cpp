// EGL over Mesa's surfaceless platform, so that OpenGL ES runs without a display: a
// pbuffer of the target's size stands for the 32-bit bitmap of the handset. The
// target's pixels go in as a texture drawn by a second, private context (the
// application's context keeps all its state) and come back with glReadPixels. Where
// the pbuffer's pixels are 10-10-10-2 on llvmpipe, a private OpenGL context (the
// blitter) moves them both ways in that layout instead: in by a blit from a texture of
// it, which the library copies byte for byte without drawing, holding the values the
// drawn texture would have left; out by a read of the words as they lie, converted with
// the values a read as RGBA bytes would have given. Drawing and converting to bytes are
// what a frame cost most beyond the application's own calls.
//
// A frame costs little beyond the application's own calls: the pbuffer, the texture and
// the staging buffers are kept from one bind to the next of a target of the same size;
// a bind compares the target's rows, in the surface's own format, with what the last
// write-back left there, and only the rows that differ are loaded, and only once a call
// needs them (a clear of the whole colour buffer makes them needless); only the clip's
// rows are read back. Rows of the common formats are converted by loops of their own.
#include "gl3d/opengles/opgl_porting.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "device/handset/handset_state.h"
#include "graphics/context/gfx_context.h"
#include "graphics/screen/napp_display.h"
#include "graphics/surface/gfx_surface.h"

namespace opgl {
namespace {

struct EglState {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  EGLContext context = EGL_NO_CONTEXT;  // the application's
  EGLContext copier = EGL_NO_CONTEXT;   // loads the target's pixels into a new surface
  bool rendererKnown = false;
  bool llvmpipe = false;  // the library is Mesa's llvmpipe
};

// The bound target: its size (the pbuffer's), where its rows lie in the surface (target
// row r is surface row r - firstRow, columns 0 to columns - 1; the rest of the target
// reads as black), and the rectangle (rows first to last, columns left to right) that
// the pbuffer still has to be given.
struct TargetRecord {
  GfxContext* bound = nullptr;
  std::int32_t width = 0, height = 0;
  std::int32_t shifted = 0, rowOffset = 0;
  std::int32_t firstRow = 0, rows = 0, columns = 0;
  std::int32_t pendingFirst = -1, pendingLast = -1, pendingLeft = 0, pendingRight = -1;
};

// The pbuffer kept between binds, with the copier's texture, and what it stands for:
// the surface's bytes of the target's rows as the last write-back left them, and per
// row whether the pbuffer holds that row (a row the write-back did not cover holds what
// OpenGL ES drew, not what the target shows). rgba stages the rows loaded and read: RGBA
// bytes, or the blitter's words.
struct KeptSurface {
  EGLSurface surface = EGL_NO_SURFACE;
  std::int32_t width = 0, height = 0;
  GLuint texture = 0;
  std::uint32_t textureWidth = 0, textureHeight = 0;
  std::vector<std::uint8_t> shown;
  std::int32_t shownRowBytes = 0;
  std::uint32_t shownFormat = GFX_FORMAT_UNKNOWN;
  std::vector<std::uint8_t> rowHeld;
  std::vector<std::uint8_t> rgba;
  GLuint blitTexture = 0, blitFramebuffer = 0;  // the blitter's
};

// The blitter: an OpenGL context on the pbuffer's configuration, with a texture of the
// pbuffer's layout attached to a framebuffer it blits from, and the 10-bit words that
// the copier's drawing makes of each 8-bit value of a channel (found by drawing them
// all once), in the places of 0xAARRGGBB words, blue lowest; alpha's bits are in blue's.
constexpr GLenum kBgra = 0x80E1, kTenBitsReversed = 0x8368, kReadFramebuffer = 0x8CA8, kColourAttachment0 = 0x8CE0,
                 kFramebufferComplete = 0x8CD5;
using GenFramebuffers = void (*)(GLsizei, GLuint*);
using DeleteFramebuffers = void (*)(GLsizei, const GLuint*);
using BindFramebuffer = void (*)(GLenum, GLuint);
using FramebufferTexture2D = void (*)(GLenum, GLenum, GLenum, GLuint, GLint);
using CheckFramebufferStatus = GLenum (*)(GLenum);
using BlitFramebuffer = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
struct Blitter {
  bool tried = false, ready = false;
  EGLContext context = EGL_NO_CONTEXT;
  GenFramebuffers genFramebuffers = nullptr;
  DeleteFramebuffers deleteFramebuffers = nullptr;
  BindFramebuffer bindFramebuffer = nullptr;
  FramebufferTexture2D framebufferTexture2D = nullptr;
  CheckFramebufferStatus checkFramebufferStatus = nullptr;
  BlitFramebuffer blitFramebuffer = nullptr;
  std::uint32_t red[256] = {}, green[256] = {}, blue[256] = {};
  std::uint32_t red5[32] = {}, green5[32] = {}, blue5[32] = {};
  // The 8-bit value an OpenGL ES read as RGBA bytes gives of each 10-bit value of red,
  // green and blue: the write-back reads the words and converts them alike.
  std::uint8_t eight[3][1024] = {};
};

// The OES entry points the library exports only through eglGetProcAddress.
struct ExtensionCalls {
  bool resolved = false;
  OpglExtensions present{};
  PFNGLDRAWTEXFOESPROC drawTexf = nullptr;
  PFNGLDRAWTEXIOESPROC drawTexi = nullptr;
  PFNGLDRAWTEXSOESPROC drawTexs = nullptr;
  PFNGLCURRENTPALETTEMATRIXOESPROC currentPalette = nullptr;
  PFNGLLOADPALETTEFROMMODELVIEWMATRIXOESPROC loadPalette = nullptr;
  PFNGLWEIGHTPOINTEROESPROC weightPointer = nullptr;
  PFNGLMATRIXINDEXPOINTEROESPROC matrixIndexPointer = nullptr;
};

// Process-wide: kept across VM runs like the library's own state.
EglState egl;
Blitter blitter;
TargetRecord target;
KeptSurface kept;
ExtensionCalls extensions;
// Errors the binding took from the library (to learn whether its own call failed) or
// made for a call the library lacks; glGetError reports them before the library's own.
std::vector<GLenum> keptErrors;

void keepError(GLenum error) {
  if (error != GL_NO_ERROR && std::find(keptErrors.begin(), keptErrors.end(), error) == keptErrors.end())
    keptErrors.push_back(error);
}

// The library keeps one flag per error kind: a few calls empty them all.
void keepLibraryErrors() {
  for (int i = 0; i < 8; ++i) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    keepError(error);
  }
}

// A 5-5-5 colour buffer or better with alpha and a 16-bit depth buffer, renderable by
// OpenGL ES 1: without the alpha size Mesa picks a configuration with no alpha at all, and
// blending by the destination's alpha goes wrong.
const EGLint kConfigAttributes[] = {EGL_BUFFER_SIZE,
                                    16,
                                    EGL_ALPHA_SIZE,
                                    1,
                                    EGL_BLUE_SIZE,
                                    5,
                                    EGL_GREEN_SIZE,
                                    5,
                                    EGL_RED_SIZE,
                                    5,
                                    EGL_DEPTH_SIZE,
                                    16,
                                    EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES_BIT,
                                    EGL_NONE};
const EGLint kContextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};

EGLDisplay surfacelessDisplay() {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return EGL_NO_DISPLAY;
  return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

bool setUp() {
  egl.display = surfacelessDisplay();
  if (egl.display == EGL_NO_DISPLAY) return false;
  EGLint found = 0;
  bool ok = eglInitialize(egl.display, nullptr, nullptr) && eglBindAPI(EGL_OPENGL_ES_API) &&
            eglChooseConfig(egl.display, kConfigAttributes, &egl.config, 1, &found) && found == 1;
  if (ok) egl.context = eglCreateContext(egl.display, egl.config, EGL_NO_CONTEXT, kContextAttributes);
  if (ok && egl.context != EGL_NO_CONTEXT)
    egl.copier = eglCreateContext(egl.display, egl.config, EGL_NO_CONTEXT, kContextAttributes);
  if (egl.copier != EGL_NO_CONTEXT) return true;
  if (egl.context != EGL_NO_CONTEXT) eglDestroyContext(egl.display, egl.context);
  eglTerminate(egl.display);
  egl = EglState{};
  return false;
}

std::uint32_t nextPowerOfTwo(std::int32_t n) {
  std::uint32_t p = 1;
  while (p < static_cast<std::uint32_t>(n)) p <<= 1;
  return p;
}

// Bytes a pixel of the surface takes when its rows can be compared byte for byte with
// what they were: 0 for a palette format, whose colours the palette decides.
std::int32_t comparableBytes(const GfxSurface* surface) {
  const std::uint32_t format = GfxSurfaceGetFormat(surface);
  if (format == GFX_FORMAT_INDEXED8 || format == GFX_FORMAT_UNKNOWN) return 0;
  return GfxPixelFormatBits(format) / 8;
}

const std::uint8_t* surfaceRow(const GfxSurface* surface, std::int32_t y) {
  return static_cast<const std::uint8_t*>(surface->pixels) +
         static_cast<std::int64_t>(y) * GfxSurfaceGetRowLength(surface) * (GfxPixelFormatBits(GfxSurfaceGetFormat(surface)) / 8);
}

// Columns left to right (exclusive) of a target row as RGBA bytes (alpha 255), as the
// 0xAARRGGBB values of the surface give them.
void rowToRgba(const TargetRecord& t, const GfxSurface* surface, std::int32_t row, std::int32_t left,
               std::int32_t right, std::uint8_t* out) {
  std::int32_t x = left;
  const std::int32_t y = row - t.firstRow;
  if (y >= 0 && y < t.rows) {
    const std::uint32_t format = GfxSurfaceGetFormat(surface);
    const std::int32_t end = std::min(right, t.columns);
    if (format == GFX_FORMAT_RGB555) {
      const auto* in = reinterpret_cast<const std::uint16_t*>(surfaceRow(surface, y));
#if defined(__SSE2__)
      // Eight pixels at a time; v x 255 / 31, truncated (the expansion table), is
      // v x 1053 >> 7 for every 5-bit v.
      const __m128i five = _mm_set1_epi16(0x1F), scale = _mm_set1_epi16(1053), alpha = _mm_set1_epi16(0xFF00);
      for (; x + 8 <= end; x += 8, out += 32) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i r = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(v, 10), five), scale), 7);
        const __m128i g = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(v, 5), five), scale), 7);
        const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(v, five), scale), 7);
        const __m128i rg = _mm_or_si128(r, _mm_slli_epi16(g, 8)), ba = _mm_or_si128(b, alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(rg, ba));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(rg, ba));
      }
#endif
      for (; x < end; ++x, out += 4) {
        const std::uint32_t v = in[x];
        const std::uint32_t rgba = GfxExpand5[(v >> 10) & 31] | GfxExpand5[(v >> 5) & 31] << 8 |
                                   GfxExpand5[v & 31] << 16 | 0xFF000000u;
        std::memcpy(out, &rgba, 4);
      }
    } else if (format == GFX_FORMAT_ARGB8888) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(surfaceRow(surface, y));
      for (; x < end; ++x, out += 4) {
        const std::uint32_t v = in[x];
        const std::uint32_t rgba = (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16 | 0xFF000000u;
        std::memcpy(out, &rgba, 4);
      }
    } else {
      const GfxPixelAccessors* a = GfxGetPixelAccessors(format);
      for (; x < end; ++x, out += 4) {
        const std::uint32_t argb = a->getPixel(surface, x, y);
        out[0] = static_cast<std::uint8_t>(argb >> 16);
        out[1] = static_cast<std::uint8_t>(argb >> 8);
        out[2] = static_cast<std::uint8_t>(argb);
        out[3] = 0xFF;
      }
    }
  }
  // Points outside the surface read as 0.
  for (; x < right; ++x, out += 4) out[0] = out[1] = out[2] = 0, out[3] = 0xFF;
}

// Columns left to right (exclusive) of a target row as the blitter's words.
void rowToWords(const TargetRecord& t, const GfxSurface* surface, std::int32_t row, std::int32_t left,
                std::int32_t right, std::uint32_t* out) {
  const Blitter& b = blitter;
  std::int32_t x = left;
  const std::int32_t y = row - t.firstRow;
  if (y >= 0 && y < t.rows) {
    const std::uint32_t format = GfxSurfaceGetFormat(surface);
    const std::int32_t end = std::min(right, t.columns);
    if (format == GFX_FORMAT_RGB555) {
      const auto* in = reinterpret_cast<const std::uint16_t*>(surfaceRow(surface, y));
      for (; x < end; ++x) {
        const std::uint32_t v = in[x];
        *out++ = b.red5[(v >> 10) & 31] | b.green5[(v >> 5) & 31] | b.blue5[v & 31];
      }
    } else if (format == GFX_FORMAT_ARGB8888) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(surfaceRow(surface, y));
      for (; x < end; ++x) {
        const std::uint32_t v = in[x];
        *out++ = b.red[(v >> 16) & 0xFF] | b.green[(v >> 8) & 0xFF] | b.blue[v & 0xFF];
      }
    } else {
      const GfxPixelAccessors* a = GfxGetPixelAccessors(format);
      for (; x < end; ++x) {
        const std::uint32_t v = a->getPixel(surface, x, y);
        *out++ = b.red[(v >> 16) & 0xFF] | b.green[(v >> 8) & 0xFF] | b.blue[v & 0xFF];
      }
    }
  }
  // Points outside the surface read as 0.
  for (; x < right; ++x) *out++ = b.red[0] | b.green[0] | b.blue[0];
}

// Columns left to right (exclusive) of surface row y from the pbuffer's words, each pixel
// written as 0xFFRRGGBB is, with the values a read as RGBA bytes gives.
void wordsToSurface(const std::uint32_t* in, GfxSurface* surface, std::int32_t y, std::int32_t left,
                    std::int32_t right) {
  const std::uint8_t(&e)[3][1024] = blitter.eight;
  const std::uint32_t format = GfxSurfaceGetFormat(surface);
  in += left;
  if (format == GFX_FORMAT_RGB555) {
    auto* out = reinterpret_cast<std::uint16_t*>(const_cast<std::uint8_t*>(surfaceRow(surface, y)));
    for (std::int32_t x = left; x < right; ++x) {
      const std::uint32_t v = *in++;
      out[x] = static_cast<std::uint16_t>((e[0][v >> 20 & 0x3FF] >> 3) << 10 | (e[1][v >> 10 & 0x3FF] >> 3) << 5 |
                                          e[2][v & 0x3FF] >> 3);
    }
    return;
  }
  for (std::int32_t x = left; x < right; ++x) {
    const std::uint32_t v = *in++;
    const std::uint32_t argb =
        0xFF000000u | std::uint32_t{e[0][v >> 20 & 0x3FF]} << 16 | std::uint32_t{e[1][v >> 10 & 0x3FF]} << 8 | e[2][v & 0x3FF];
    if (format == GFX_FORMAT_ARGB8888)
      reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(surfaceRow(surface, y)))[x] = argb;
    else
      GfxGetPixelAccessors(format)->putPixel(surface, x, y, argb);
  }
}

// Columns left to right (exclusive) of surface row y from RGBA bytes, each pixel written
// as 0xFFRRGGBB is.
void rgbaToSurface(const std::uint8_t* in, GfxSurface* surface, std::int32_t y, std::int32_t left, std::int32_t right) {
  const std::uint32_t format = GfxSurfaceGetFormat(surface);
  in += static_cast<std::size_t>(left) * 4;
  if (format == GFX_FORMAT_RGB555) {
    auto* out = reinterpret_cast<std::uint16_t*>(const_cast<std::uint8_t*>(surfaceRow(surface, y)));
    std::int32_t x = left;
#if defined(__SSE2__)
    // Eight pixels at a time: each channel's top five bits into place, the words packed.
    const __m128i five = _mm_set1_epi32(0x1F);
    auto pack = [&](const std::uint8_t* from) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      const __m128i r = _mm_and_si128(_mm_srli_epi32(v, 3), five);
      const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 11), five);
      const __m128i b = _mm_and_si128(_mm_srli_epi32(v, 19), five);
      return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 10), _mm_slli_epi32(g, 5)), b);
    };
    for (; x + 8 <= right; x += 8, in += 32)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packs_epi32(pack(in), pack(in + 16)));
#endif
    for (; x < right; ++x, in += 4) {
      std::uint32_t v;
      std::memcpy(&v, in, 4);
      out[x] = static_cast<std::uint16_t>((v >> 3 & 0x1F) << 10 | (v >> 11 & 0x1F) << 5 | (v >> 19 & 0x1F));
    }
  } else if (format == GFX_FORMAT_ARGB8888) {
    auto* out = reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(surfaceRow(surface, y)));
    for (std::int32_t x = left; x < right; ++x, in += 4) {
      std::uint32_t v;
      std::memcpy(&v, in, 4);
      out[x] = 0xFF000000u | (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
    }
  } else {
    const GfxPixelAccessors* a = GfxGetPixelAccessors(format);
    for (std::int32_t x = left; x < right; ++x, in += 4)
      a->putPixel(surface, x, y, 0xFF000000u | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2]);
  }
}

void dropKeptSurface() {
  if (kept.surface == EGL_NO_SURFACE) return;
  eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (kept.texture && eglMakeCurrent(egl.display, kept.surface, kept.surface, egl.copier)) {
    glDeleteTextures(1, &kept.texture);
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if ((kept.blitTexture || kept.blitFramebuffer) &&
      eglMakeCurrent(egl.display, kept.surface, kept.surface, blitter.context)) {
    if (kept.blitFramebuffer) blitter.deleteFramebuffers(1, &kept.blitFramebuffer);
    if (kept.blitTexture) glDeleteTextures(1, &kept.blitTexture);
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  eglDestroySurface(egl.display, kept.surface);
  kept = KeptSurface{};
}

// A pbuffer of the target's size: the kept one, or a new one that holds no row yet.
bool surfaceFor(const TargetRecord& t) {
  if (kept.surface != EGL_NO_SURFACE && kept.width == t.width && kept.height == t.height) return true;
  dropKeptSurface();
  const EGLint size[] = {EGL_WIDTH, t.width, EGL_HEIGHT, t.height, EGL_NONE};
  kept.surface = eglCreatePbufferSurface(egl.display, egl.config, size);
  if (kept.surface == EGL_NO_SURFACE) return false;
  kept.width = t.width;
  kept.height = t.height;
  kept.rowHeld.assign(static_cast<std::size_t>(t.height), 0);
  kept.rgba.assign(static_cast<std::size_t>(t.width) * t.height * 4, 0);
  return true;
}

// The rectangle of the pixels the pbuffer does not hold: rows first to last (-1 for
// none), columns left to right. A pixel of a row it holds whose bytes in the surface are
// still what the write-back left holds what OpenGL ES drew there.
void rectangleToLoad(TargetRecord& t, const GfxSurface* surface) {
  t.pendingFirst = t.pendingLast = -1;
  t.pendingLeft = t.width;
  t.pendingRight = -1;
  const std::int32_t bytes = comparableBytes(surface);
  const std::size_t rowBytes = static_cast<std::size_t>(t.columns) * bytes;
  const bool comparable = bytes > 0 && static_cast<std::int32_t>(rowBytes) == kept.shownRowBytes &&
                          GfxSurfaceGetFormat(surface) == kept.shownFormat;
  for (std::int32_t row = 0; row < t.height; ++row) {
    const std::int32_t y = row - t.firstRow;
    std::int32_t left = 0, right = t.width - 1;
    if (kept.rowHeld[row] && comparable && y >= 0 && y < t.rows) {
      const std::uint8_t* now = surfaceRow(surface, y);
      const std::uint8_t* was = &kept.shown[static_cast<std::size_t>(row) * rowBytes];
      if (std::memcmp(now, was, rowBytes) == 0) continue;
      const auto same = [&](std::int32_t x) {
        std::uint32_t a = 0, b = 0;
        if (bytes > 4) return std::memcmp(now + x * bytes, was + x * bytes, bytes) == 0;
        std::memcpy(&a, now + x * bytes, bytes);
        std::memcpy(&b, was + x * bytes, bytes);
        return a == b;
      };
      while (same(left)) ++left;
      while (same(right)) --right;
    }
    if (t.pendingFirst < 0) t.pendingFirst = row;
    t.pendingLast = row;
    t.pendingLeft = std::min(t.pendingLeft, left);
    t.pendingRight = std::max(t.pendingRight, right);
  }
}

// The copier's texture, made once for the kept surface, with the copier's state.
bool makeCopierTexture(std::int32_t width, std::int32_t height) {
  if (kept.texture) return true;
  if (!eglMakeCurrent(egl.display, kept.surface, kept.surface, egl.copier)) return false;
  kept.textureWidth = nextPowerOfTwo(width);
  kept.textureHeight = nextPowerOfTwo(height);
  glGenTextures(1, &kept.texture);
  glBindTexture(GL_TEXTURE_2D, kept.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kept.textureWidth, kept.textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glViewport(0, 0, width, height);
  if (!egl.rendererKnown) {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    egl.llvmpipe = renderer && std::strstr(renderer, "llvmpipe");
    egl.rendererKnown = true;
  }
  return glGetError() == GL_NO_ERROR;
}

// The blitter's texture and framebuffer, made once for the kept surface.
bool makeBlitterTexture(std::int32_t width, std::int32_t height) {
  if (kept.blitFramebuffer) return true;
  if (!eglMakeCurrent(egl.display, kept.surface, kept.surface, blitter.context)) return false;
  glGenTextures(1, &kept.blitTexture);
  glBindTexture(GL_TEXTURE_2D, kept.blitTexture);
  // The format of the words given: the library keeps them as they are.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, kBgra, kTenBitsReversed, nullptr);
  blitter.genFramebuffers(1, &kept.blitFramebuffer);
  blitter.bindFramebuffer(kReadFramebuffer, kept.blitFramebuffer);
  blitter.framebufferTexture2D(kReadFramebuffer, kColourAttachment0, GL_TEXTURE_2D, kept.blitTexture, 0);
  return blitter.checkFramebufferStatus(kReadFramebuffer) == kFramebufferComplete && glGetError() == GL_NO_ERROR;
}

// The texture the loads come through, with the way they take.
bool makeLoaderTexture(std::int32_t width, std::int32_t height) {
  return blitter.ready ? makeBlitterTexture(width, height) : makeCopierTexture(width, height);
}

// The rectangle to load as the bind found it, in the staging buffer until it is
// loaded: the blitter's words top row first, or RGBA bytes bottom row first (OpenGL's
// order) for the copier.
void stageRectangle(const TargetRecord& t, const GfxSurface* surface) {
  const std::size_t columns = static_cast<std::size_t>(t.pendingRight - t.pendingLeft + 1);
  if (blitter.ready) {
    auto* out = reinterpret_cast<std::uint32_t*>(kept.rgba.data());
    for (std::int32_t r = t.pendingFirst; r <= t.pendingLast; ++r, out += columns)
      rowToWords(t, surface, r, t.pendingLeft, t.pendingRight + 1, out);
    return;
  }
  std::uint8_t* out = kept.rgba.data();
  for (std::int32_t r = t.pendingLast; r >= t.pendingFirst; --r, out += columns * 4)
    rowToRgba(t, surface, r, t.pendingLeft, t.pendingRight + 1, out);
}

// Blits the staged rectangle over the same pixels of the surface; the application's
// context is made current again.
bool blitPixels(const TargetRecord& t) {
  // The library copies the bytes at once, not in turn with the drawing it has been
  // given: the application's must be done.
  glFinish();
  if (!makeBlitterTexture(t.width, t.height) ||
      !eglMakeCurrent(egl.display, kept.surface, kept.surface, blitter.context))
    return false;
  blitter.bindFramebuffer(kReadFramebuffer, kept.blitFramebuffer);
  const std::int32_t rows = t.pendingLast - t.pendingFirst + 1, columns = t.pendingRight - t.pendingLeft + 1;
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, columns, rows, kBgra, kTenBitsReversed, kept.rgba.data());
  // Texture row 0 is the rectangle's top row: the blit turns it upside down into the
  // surface, bottom up as OpenGL counts, which the library stores top row first.
  blitter.blitFramebuffer(0, 0, columns, rows, t.pendingLeft, t.height - t.pendingFirst, t.pendingRight + 1,
                          t.height - 1 - t.pendingLast, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Nothing to wait for once the bytes are copied; a blit drawn is waited for.
  glFinish();
  const bool drawn = glGetError() == GL_NO_ERROR;
  return eglMakeCurrent(egl.display, kept.surface, kept.surface, egl.context) && drawn;
}

// Draws the staged rectangle over the same pixels of the surface with the private
// context, through a texture kept with the surface; the application's context is made
// current again.
bool loadPixels(const TargetRecord& t) {
  if (blitter.ready) return blitPixels(t);
  if (!makeCopierTexture(t.width, t.height) ||
      !eglMakeCurrent(egl.display, kept.surface, kept.surface, egl.copier))
    return false;
  const std::int32_t rows = t.pendingLast - t.pendingFirst + 1, columns = t.pendingRight - t.pendingLeft + 1;
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, kept.rgba.data());
  // The rectangle in the surface, bottom up as OpenGL counts, in clip coordinates.
  const GLfloat bottom = 2.0f * (t.height - 1 - t.pendingLast) / t.height - 1;
  const GLfloat top = 2.0f * (t.height - t.pendingFirst) / t.height - 1;
  const GLfloat left = 2.0f * t.pendingLeft / t.width - 1, right = 2.0f * (t.pendingRight + 1) / t.width - 1;
  const GLfloat s = static_cast<GLfloat>(columns) / kept.textureWidth;
  const GLfloat u = static_cast<GLfloat>(rows) / kept.textureHeight;
  const GLfloat corners[] = {left, bottom, right, bottom, left, top, right, top};
  const GLfloat texCoords[] = {0, 0, s, 0, 0, u, s, u};
  glVertexPointer(2, GL_FLOAT, 0, corners);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // The application's drawing and reading must find the pixels in place.
  glFinish();
  const bool drawn = glGetError() == GL_NO_ERROR;
  return eglMakeCurrent(egl.display, kept.surface, kept.surface, egl.context) && drawn;
}

// The rectangle the bind found changed, once a call needs it: what the target showed at
// the bind, whatever 2D drawing it has had since.
void loadPendingRectangle() {
  if (target.pendingFirst < 0) return;
  const bool loaded = loadPixels(target);
  target.pendingFirst = target.pendingLast = -1;
  if (!loaded) {
    // The pbuffer holds no row the target is known to show.
    std::fill(kept.rowHeld.begin(), kept.rowHeld.end(), 0);
    keepError(GL_OUT_OF_MEMORY);
  }
}

template <class Fn>
Fn coreEntry(const char* name) {
  return reinterpret_cast<Fn>(eglGetProcAddress(name));
}

// The blitter, where the pbuffer's pixels are 10-10-10-2 and the library is llvmpipe,
// which copies a blit between two resources of one layout: its context, and the words
// that the copier's drawing of every 8-bit value leaves in a pbuffer, read back as they
// lie. Otherwise the copier draws every load.
void setUpBlitter() {
  Blitter& b = blitter;
  b.tried = true;
  EGLint red = 0, green = 0, blue = 0, alpha = 0, renderable = 0;
  eglGetConfigAttrib(egl.display, egl.config, EGL_RED_SIZE, &red);
  eglGetConfigAttrib(egl.display, egl.config, EGL_GREEN_SIZE, &green);
  eglGetConfigAttrib(egl.display, egl.config, EGL_BLUE_SIZE, &blue);
  eglGetConfigAttrib(egl.display, egl.config, EGL_ALPHA_SIZE, &alpha);
  eglGetConfigAttrib(egl.display, egl.config, EGL_RENDERABLE_TYPE, &renderable);
  if (red != 10 || green != 10 || blue != 10 || alpha != 2 || !(renderable & EGL_OPENGL_BIT)) return;
  const EGLenum api = eglQueryAPI();
  if (!eglBindAPI(EGL_OPENGL_API)) return;
  b.context = eglCreateContext(egl.display, egl.config, EGL_NO_CONTEXT, nullptr);
  eglBindAPI(api);
  if (b.context == EGL_NO_CONTEXT) return;
  b.genFramebuffers = coreEntry<GenFramebuffers>("glGenFramebuffers");
  b.deleteFramebuffers = coreEntry<DeleteFramebuffers>("glDeleteFramebuffers");
  b.bindFramebuffer = coreEntry<BindFramebuffer>("glBindFramebuffer");
  b.framebufferTexture2D = coreEntry<FramebufferTexture2D>("glFramebufferTexture2D");
  b.checkFramebufferStatus = coreEntry<CheckFramebufferStatus>("glCheckFramebufferStatus");
  b.blitFramebuffer = coreEntry<BlitFramebuffer>("glBlitFramebuffer");
  TargetRecord ramp;
  ramp.width = ramp.rows = ramp.columns = 256;
  ramp.height = 1;
  ramp.pendingFirst = ramp.pendingLast = ramp.pendingLeft = 0;
  ramp.pendingRight = 255;
  std::uint32_t words[256] = {};
  bool ok = b.genFramebuffers && b.deleteFramebuffers && b.bindFramebuffer && b.framebufferTexture2D &&
            b.checkFramebufferStatus && b.blitFramebuffer && surfaceFor(ramp);
  if (ok) {
    for (std::size_t v = 0; v < 256; ++v)
      std::memset(&kept.rgba[v * 4], static_cast<int>(v), 3), kept.rgba[v * 4 + 3] = 0xFF;
    ok = loadPixels(ramp) && egl.llvmpipe && eglMakeCurrent(egl.display, kept.surface, kept.surface, b.context);
  }
  if (ok) {
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, 256, 1, kBgra, kTenBitsReversed, words);
    ok = glGetError() == GL_NO_ERROR;
  }
  for (std::size_t v = 0; ok && v < 256; ++v) {
    b.red[v] = words[v] & 0x3FF00000u;
    b.green[v] = words[v] & 0x000FFC00u;
    b.blue[v] = words[v] & 0xC00003FFu;
    // The drawing's alpha is the same for every pixel.
    ok = (words[v] ^ words[0]) >> 30 == 0;
  }
  for (std::size_t v = 0; v < 32; ++v)
    b.red5[v] = b.red[GfxExpand5[v]], b.green5[v] = b.green[GfxExpand5[v]], b.blue5[v] = b.blue[GfxExpand5[v]];
  dropKeptSurface();
  // What a read as RGBA bytes gives of every 10-bit value, blitted in (the words as they
  // are) and read by the copier, an OpenGL ES context like the application's.
  TargetRecord values;
  values.width = values.columns = 256;
  values.height = values.rows = 4;
  values.pendingFirst = values.pendingLeft = 0;
  values.pendingLast = 3;
  values.pendingRight = 255;
  ok = ok && surfaceFor(values);
  if (ok) {
    auto* words = reinterpret_cast<std::uint32_t*>(kept.rgba.data());
    for (std::uint32_t v = 0; v < 1024; ++v) words[v] = (b.blue[255] & 0xC0000000u) | v << 20 | v << 10 | v;
    ok = eglMakeCurrent(egl.display, kept.surface, kept.surface, egl.context) && blitPixels(values) &&
         eglMakeCurrent(egl.display, kept.surface, kept.surface, egl.copier);
  }
  if (ok) {
    std::vector<std::uint8_t> rgba(1024 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, 256, 4, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    ok = glGetError() == GL_NO_ERROR;
    // Rows come bottom row first: value v is in target row v / 256.
    for (std::size_t v = 0; ok && v < 1024; ++v)
      for (std::size_t c = 0; c < 3; ++c) b.eight[c][v] = rgba[((3 - v / 256) * 256 + v % 256) * 4 + c];
  }
  dropKeptSurface();
  b.ready = ok;
  if (!ok) {
    eglDestroyContext(egl.display, b.context);
    b = Blitter{};
    b.tried = true;
  }
}

// Target rows 0.. land this many rows down in the surface: the screen in the mode in
// which the application owns everything below the status strip.
std::int32_t rowOffsetInEffect() { return target.shifted && NAppDisplayGetMode() == 0 ? target.rowOffset : 0; }

bool named(const char* list, const char* extension) {
  std::size_t length = std::strlen(extension);
  for (const char* at = list ? std::strstr(list, extension) : nullptr; at; at = std::strstr(at + 1, extension))
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == 0)) return true;
  return false;
}

template <class Fn>
Fn entry(bool present, const char* name) {
  return present ? reinterpret_cast<Fn>(eglGetProcAddress(name)) : nullptr;
}

// A stub of glvnd may stand behind a name the context does not have, so an entry point
// counts only when the extension string names its extension.
void resolveExtensions() {
  if (extensions.resolved) return;
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  ExtensionCalls& e = extensions;
  e.present = {named(list, "GL_OES_point_size_array"), named(list, "GL_OES_matrix_palette"),
               named(list, "GL_OES_draw_texture")};
  e.drawTexf = entry<PFNGLDRAWTEXFOESPROC>(e.present.drawTexture, "glDrawTexfOES");
  e.drawTexi = entry<PFNGLDRAWTEXIOESPROC>(e.present.drawTexture, "glDrawTexiOES");
  e.drawTexs = entry<PFNGLDRAWTEXSOESPROC>(e.present.drawTexture, "glDrawTexsOES");
  e.currentPalette = entry<PFNGLCURRENTPALETTEMATRIXOESPROC>(e.present.matrixPalette, "glCurrentPaletteMatrixOES");
  e.loadPalette =
      entry<PFNGLLOADPALETTEFROMMODELVIEWMATRIXOESPROC>(e.present.matrixPalette, "glLoadPaletteFromModelViewMatrixOES");
  e.weightPointer = entry<PFNGLWEIGHTPOINTEROESPROC>(e.present.matrixPalette, "glWeightPointerOES");
  e.matrixIndexPointer = entry<PFNGLMATRIXINDEXPOINTEROESPROC>(e.present.matrixPalette, "glMatrixIndexPointerOES");
  e.resolved = true;
}

void recordMissingCall() { keepError(GL_INVALID_OPERATION); }

// An array pointer of the matrix palette, whose entry point the library may lack (-1).
template <typename Call>
std::int32_t palettePointer(Call call, GLint size, GLenum type, GLsizei stride, const void* pointer) {
  if (!call) return -1;
  call(size, type, stride, pointer);
  return 0;
}

// A draw-texture call, whose entry point the library may lack; it draws into the colour
// buffer, so the target's pending rows go in first.
template <typename Call, typename T>
void drawTexture(Call call, T x, T y, T z, T width, T height) {
  if (!call) return recordMissingCall();
  RkOpglColourBufferUsed();
  call(x, y, z, width, height);
}

// The target is let go; its pbuffer stays for the next bind, but no context stays
// current on it, so that other users of the library on this thread find none.
void releaseSurface() {
  eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  target = TargetRecord{};
}

}  // namespace

std::int32_t RkOpglInitialize(std::int32_t phase) {
  if (phase != 1 || egl.display != EGL_NO_DISPLAY) return 0;
  return setUp() ? 0 : -1;
}

void RkOpglFinalize(std::int32_t phase) {
  if (phase != 4 || egl.display == EGL_NO_DISPLAY) return;
  dropKeptSurface();
  eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(egl.display, egl.context);
  eglDestroyContext(egl.display, egl.copier);
  if (blitter.context != EGL_NO_CONTEXT) eglDestroyContext(egl.display, blitter.context);
  blitter = Blitter{};
  if (target.bound) {
    releaseSurface();
    // The next application must not find rotations held by this one's surface.
    NAppDisplayUnlockRotation();
  }
  eglTerminate(egl.display);
  egl = EglState{};
  extensions = ExtensionCalls{};
  keptErrors.clear();
}

bool RkOpglIsBound() { return target.bound != nullptr; }

// The start proper; the caller holds the rotation.
static std::int32_t startOn(GfxContext* context, std::int32_t gameScreen) {
  GfxSurface* surface = context->surface;
  TargetRecord t;
  t.width = GfxSurfaceGetWidth(surface);
  t.height = GfxSurfaceGetHeight(surface);
  if (surface == NAppDisplayGetOffscreen() && t.width > 16 && t.height > 16) {
    t.width -= 16;
    t.height -= 16;
    t.shifted = 1;
  } else if (gameScreen) {
    t.shifted = 1;
  }
  if (t.width <= 0 || t.height <= 0) return -2;
  if (t.shifted && NAppDisplayGetMode() == 0) {
    t.rowOffset = quor::SettingsGetScreenFullHeight() - quor::SettingsGetScreenHeight();
    if (t.rowOffset < 0 || t.rowOffset > t.height) t.rowOffset = 0;
    t.firstRow = t.rowOffset;
  }
  t.rows = std::min(t.height - t.firstRow, GfxSurfaceGetHeight(surface));
  t.columns = std::min(t.width, GfxSurfaceGetWidth(surface));
  if (!blitter.tried) setUpBlitter();
  if (!surfaceFor(t)) return -2;
  rectangleToLoad(t, surface);
  if (t.pendingFirst >= 0) stageRectangle(t, surface);
  // The first load makes the copier's texture: a target it cannot be made for is refused.
  bool ready = (t.pendingFirst < 0 || makeLoaderTexture(t.width, t.height)) &&
               eglMakeCurrent(egl.display, kept.surface, kept.surface, egl.context);
  if (!ready) {
    dropKeptSurface();
    return -2;
  }
  resolveExtensions();
  t.bound = context;
  target = t;
  return 0;
}

std::int32_t RkOpglStart(GfxContext* context, std::int32_t gameScreen) {
  if (!context || egl.display == EGL_NO_DISPLAY || target.bound) return -2;
  NAppDisplayLockRotation();
  std::int32_t result = startOn(context, gameScreen);
  // A failed start leaves nothing bound, so no finish would lift the hold.
  if (result != 0) NAppDisplayUnlockRotation();
  return result;
}

namespace {

// Rows first to last of the pbuffer, bottom row first, as the words it holds, read by
// the blitter once the application's drawing is done (the library reads them without
// waiting for another context's); false, with the application's context current, if
// the read fails or there is no blitter.
bool readWords(std::int32_t first, std::int32_t last) {
  if (!blitter.ready) return false;
  glFinish();
  if (eglMakeCurrent(egl.display, kept.surface, kept.surface, blitter.context)) {
    blitter.bindFramebuffer(kReadFramebuffer, 0);
    glReadPixels(0, target.height - 1 - last, target.width, last - first + 1, kBgra, kTenBitsReversed,
                 kept.rgba.data());
    if (glGetError() == GL_NO_ERROR) return true;
  }
  eglMakeCurrent(egl.display, kept.surface, kept.surface, egl.context);
  return false;
}

}  // namespace

void RkOpglFinish() {
  if (!target.bound) return;
  // Rows no call needed: the pbuffer must hold them before it is read.
  loadPendingRectangle();
  std::int32_t offset = rowOffsetInEffect();
  GfxRect clip = GfxContextGetClip(target.bound);
  GfxSurface* surface = target.bound->surface;
  // The clip within the surface and the pbuffer, in target coordinates.
  const std::int32_t clipX = clip.x, clipY = clip.y, clipRight = clipX + clip.width, clipBottom = clipY + clip.height;
  const std::int32_t left = std::max(clipX, 0), top = std::max(clipY, 0);
  const std::int32_t right = std::min({clipRight, target.width, std::int32_t{surface->width}});
  const std::int32_t bottom = std::min({clipBottom, target.height - offset, std::int32_t{surface->height}});
  std::fill(kept.rowHeld.begin(), kept.rowHeld.end(), 0);
  eglWaitGL();
  if (left < right && top < bottom) {
    const std::int32_t first = top + offset, last = bottom - 1 + offset;
    // The rows come bottom row first.
    const std::size_t rowStride = static_cast<std::size_t>(target.width) * 4;
    if (readWords(first, last)) {
      for (std::int32_t y = top; y < bottom; ++y)
        wordsToSurface(reinterpret_cast<const std::uint32_t*>(kept.rgba.data()) + (bottom - 1 - y) * target.width,
                       surface, y, left, right);
    } else {
      // The application's context: its pack alignment is its own state.
      GLint alignment = 4;
      glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, target.height - 1 - last, target.width, last - first + 1, GL_RGBA, GL_UNSIGNED_BYTE,
                   kept.rgba.data());
      glPixelStorei(GL_PACK_ALIGNMENT, alignment);
      for (std::int32_t y = top; y < bottom; ++y)
        rgbaToSurface(kept.rgba.data() + static_cast<std::size_t>(bottom - 1 - y) * rowStride, surface, y, left,
                      right);
    }
    // What the target now shows of those rows is what the pbuffer stands for; a row
    // written only in part holds pixels the target does not show.
    const std::int32_t bytes = comparableBytes(surface);
    if (left == 0 && right == target.width && bytes > 0) {
      const std::size_t rowBytes = static_cast<std::size_t>(target.width) * bytes;
      kept.shownRowBytes = static_cast<std::int32_t>(rowBytes);
      kept.shownFormat = GfxSurfaceGetFormat(surface);
      kept.shown.resize(rowBytes * target.height);
      for (std::int32_t y = top; y < bottom; ++y)
        std::memcpy(&kept.shown[static_cast<std::size_t>(y + offset) * rowBytes], surfaceRow(surface, y), rowBytes);
      std::fill(kept.rowHeld.begin() + first, kept.rowHeld.begin() + last + 1, 1);
    }
  }
  releaseSurface();
  NAppDisplayUnlockRotation();
}

void RkOpglColourBufferUsed() {
  if (target.bound) loadPendingRectangle();
}

void RkOpglClearing(GLbitfield mask) {
  if (!target.bound || target.pendingFirst < 0) return;
  // A clear that is carried out, of every pixel and every channel, leaves nothing of
  // the rectangle. Any other is preceded by the load, while the application's context
  // has no drawing pending (the load costs least then).
  GLboolean channels[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
  glGetBooleanv(GL_COLOR_WRITEMASK, channels);
  const bool whole = (mask & GL_COLOR_BUFFER_BIT) &&
                     (mask & ~GLbitfield{GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}) == 0 &&
                     !glIsEnabled(GL_SCISSOR_TEST) && channels[0] && channels[1] && channels[2] && channels[3];
  if (whole) {
    target.pendingFirst = target.pendingLast = -1;
  } else {
    loadPendingRectangle();
  }
}

OpglExtensions RkOpglExtensions() { return extensions.present; }

std::int32_t RkOpglVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  glVertexPointer(size, type, stride, pointer);
  return 0;
}

std::int32_t RkOpglNormalPointer(GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  glNormalPointer(type, stride, pointer);
  return 0;
}

std::int32_t RkOpglColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  glColorPointer(size, type, stride, pointer);
  return 0;
}

std::int32_t RkOpglTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  glTexCoordPointer(size, type, stride, pointer);
  return 0;
}

std::int32_t RkOpglWeightPointerOES(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  return palettePointer(extensions.weightPointer, size, type, stride, pointer);
}

std::int32_t RkOpglMatrixIndexPointerOES(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  return palettePointer(extensions.matrixIndexPointer, size, type, stride, pointer);
}

std::int32_t RkOpglPointSizePointerOES(GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  if (!extensions.present.pointSizeArray) return -1;
  glPointSizePointerOES(type, stride, pointer);
  return 0;
}

std::int32_t RkOpglBindBuffer(GLenum target, GLuint name) {
  glBindBuffer(target, name);
  return 0;
}

void RkOpglDrawTexfOES(GLfloat x, GLfloat y, GLfloat z, GLfloat width, GLfloat height) {
  drawTexture(extensions.drawTexf, x, y, z, width, height);
}

void RkOpglDrawTexiOES(GLint x, GLint y, GLint z, GLint width, GLint height) {
  drawTexture(extensions.drawTexi, x, y, z, width, height);
}

void RkOpglDrawTexsOES(GLshort x, GLshort y, GLshort z, GLshort width, GLshort height) {
  drawTexture(extensions.drawTexs, x, y, z, width, height);
}

void RkOpglCurrentPaletteMatrixOES(GLuint index) {
  extensions.currentPalette ? extensions.currentPalette(index) : recordMissingCall();
}

void RkOpglLoadPaletteFromModelViewMatrixOES() {
  extensions.loadPalette ? extensions.loadPalette() : recordMissingCall();
}

GLenum RkOpglGetError() {
  if (keptErrors.empty()) return glGetError();
  GLenum error = keptErrors.front();
  keptErrors.erase(keptErrors.begin());
  return error;
}

bool RkOpglCallSucceeded(void (*call)(void*), void* argument) {
  keepLibraryErrors();
  call(argument);
  GLenum error = glGetError();
  keepError(error);
  return error == GL_NO_ERROR;
}

}  // namespace opgl
