// EGL over Mesa's surfaceless platform, so that OpenGL ES runs without a display: a
// pbuffer of the target's size stands for the 32-bit bitmap of the handset. The
// target's pixels go in as a texture drawn by a second, private context (the
// application's context keeps all its state) and come back with glReadPixels.
//
// A frame costs little beyond the application's own calls: the pbuffer and the
// texture are kept from one bind to the next of a target of the same size, only the
// rows that differ from what the surface already stands for are loaded, and only the
// clip's rows are read back, converted row by row.
#include "gl3d/opengles/opgl_porting.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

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
};

struct TargetRecord {
  GfxContext* bound = nullptr;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
  std::int32_t width = 0, height = 0;
  std::int32_t shifted = 0, rowOffset = 0;
};

// The pbuffer kept between binds, with the copier's texture, and what it stands for:
// the target's pixels as they were read after the last write-back, and per row whether
// the surface holds that row (a row the write-back did not cover holds what OpenGL ES
// drew, not what the target shows).
struct KeptSurface {
  EGLSurface surface = EGL_NO_SURFACE;
  std::int32_t width = 0, height = 0;
  GLuint texture = 0;
  std::uint32_t textureWidth = 0, textureHeight = 0;
  std::vector<std::uint32_t> shown;
  std::vector<std::uint8_t> rowHeld;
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

// RGBA bytes, bottom row first (OpenGL's order), of target rows first to last.
std::vector<std::uint8_t> toGlRows(const TargetRecord& t, std::int32_t first, std::int32_t last) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(t.width) * (last - first + 1) * 4);
  std::uint8_t* out = rgba.data();
  for (std::int32_t row = last; row >= first; --row) {
    const std::uint32_t* in = t.pixels.data() + static_cast<std::size_t>(row) * t.width;
    for (std::int32_t x = 0; x < t.width; ++x, out += 4) {
      out[0] = static_cast<std::uint8_t>(in[x] >> 16);
      out[1] = static_cast<std::uint8_t>(in[x] >> 8);
      out[2] = static_cast<std::uint8_t>(in[x]);
      out[3] = 0xFF;
    }
  }
  return rgba;
}

// Target rows first to last, as 0xFFRRGGBB, from RGBA bytes bottom row first.
void fromGlRows(TargetRecord& t, const std::vector<std::uint8_t>& rgba, std::int32_t first, std::int32_t last) {
  const std::uint8_t* in = rgba.data();
  for (std::int32_t row = last; row >= first; --row) {
    std::uint32_t* out = t.pixels.data() + static_cast<std::size_t>(row) * t.width;
    for (std::int32_t x = 0; x < t.width; ++x, in += 4)
      out[x] = 0xFF000000u | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
  }
}

void dropKeptSurface() {
  if (kept.surface == EGL_NO_SURFACE) return;
  eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (kept.texture && eglMakeCurrent(egl.display, kept.surface, kept.surface, egl.copier)) {
    glDeleteTextures(1, &kept.texture);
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
  kept.shown.assign(t.pixels.size(), 0);
  return true;
}

// The first and last rows (-1 for none) whose pixels the surface does not hold.
void rowsToLoad(const TargetRecord& t, std::int32_t* first, std::int32_t* last) {
  *first = *last = -1;
  const std::size_t rowBytes = static_cast<std::size_t>(t.width) * sizeof(std::uint32_t);
  for (std::int32_t row = 0; row < t.height; ++row) {
    const std::size_t at = static_cast<std::size_t>(row) * t.width;
    if (kept.rowHeld[row] && std::memcmp(&t.pixels[at], &kept.shown[at], rowBytes) == 0) continue;
    if (*first < 0) *first = row;
    *last = row;
  }
}

// Draws target rows first to last over the same rows of the surface with the private
// context, through a texture kept with the surface.
bool loadPixels(const TargetRecord& t, std::int32_t first, std::int32_t last) {
  if (!eglMakeCurrent(egl.display, kept.surface, kept.surface, egl.copier)) return false;
  if (!kept.texture) {
    kept.textureWidth = nextPowerOfTwo(t.width);
    kept.textureHeight = nextPowerOfTwo(t.height);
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
    glViewport(0, 0, t.width, t.height);
  }
  const std::int32_t rows = last - first + 1;
  std::vector<std::uint8_t> rgba = toGlRows(t, first, last);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // The rows' band of the surface, bottom up as OpenGL counts, in clip coordinates.
  const GLfloat bottom = 2.0f * (t.height - 1 - last) / t.height - 1, top = 2.0f * (t.height - first) / t.height - 1;
  const GLfloat s = static_cast<GLfloat>(t.width) / kept.textureWidth;
  const GLfloat u = static_cast<GLfloat>(rows) / kept.textureHeight;
  const GLfloat corners[] = {-1, bottom, 1, bottom, -1, top, 1, top};
  const GLfloat texCoords[] = {0, 0, s, 0, 0, u, s, u};
  glVertexPointer(2, GL_FLOAT, 0, corners);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glFinish();
  return glGetError() == GL_NO_ERROR;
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
  t.pixels.assign(static_cast<std::size_t>(t.width) * t.height, 0);
  std::int32_t firstRow = 0;
  if (t.shifted && NAppDisplayGetMode() == 0) {
    t.rowOffset = quor::SettingsGetScreenFullHeight() - quor::SettingsGetScreenHeight();
    if (t.rowOffset < 0 || t.rowOffset > t.height) t.rowOffset = 0;
    firstRow = t.rowOffset;
  }
  // Points outside the surface read as 0.
  std::int32_t rows = t.height - firstRow, columns = t.width;
  if (rows > GfxSurfaceGetHeight(surface)) rows = GfxSurfaceGetHeight(surface);
  if (columns > GfxSurfaceGetWidth(surface)) columns = GfxSurfaceGetWidth(surface);
  GfxSurfaceReadArgb(t.pixels.data() + static_cast<std::size_t>(firstRow) * t.width, t.width, surface, 0, 0, columns,
                     rows);
  if (!surfaceFor(t)) return -2;
  std::int32_t first = 0, last = 0;
  rowsToLoad(t, &first, &last);
  bool loaded = (first < 0 || loadPixels(t, first, last)) &&
                eglMakeCurrent(egl.display, kept.surface, kept.surface, egl.context);
  if (!loaded) {
    dropKeptSurface();
    return -2;
  }
  resolveExtensions();
  t.bound = context;
  target = std::move(t);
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

void RkOpglFinish() {
  if (!target.bound) return;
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
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(target.width) * (last - first + 1) * 4);
    // The application's context: its pack alignment is its own state.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, target.height - 1 - last, target.width, last - first + 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    fromGlRows(target, rgba, first, last);
    std::uint32_t* from = target.pixels.data() + static_cast<std::size_t>(first) * target.width;
    GfxSurfaceWriteArgb(from + left, target.width, surface, left, top, right - left, bottom - top);
    // What the target now shows of those rows is what the surface stands for; a row
    // written only in part holds pixels the target does not show.
    GfxSurfaceReadArgb(kept.shown.data() + static_cast<std::size_t>(first) * target.width + left, target.width,
                       surface, left, top, right - left, bottom - top);
    if (left == 0 && right == target.width)
      std::fill(kept.rowHeld.begin() + first, kept.rowHeld.begin() + last + 1, 1);
  }
  releaseSurface();
  NAppDisplayUnlockRotation();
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
  if (!extensions.weightPointer) return -1;
  extensions.weightPointer(size, type, stride, pointer);
  return 0;
}

std::int32_t RkOpglMatrixIndexPointerOES(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  if (!extensions.matrixIndexPointer) return -1;
  extensions.matrixIndexPointer(size, type, stride, pointer);
  return 0;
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
  extensions.drawTexf ? extensions.drawTexf(x, y, z, width, height) : recordMissingCall();
}

void RkOpglDrawTexiOES(GLint x, GLint y, GLint z, GLint width, GLint height) {
  extensions.drawTexi ? extensions.drawTexi(x, y, z, width, height) : recordMissingCall();
}

void RkOpglDrawTexsOES(GLshort x, GLshort y, GLshort z, GLshort width, GLshort height) {
  extensions.drawTexs ? extensions.drawTexs(x, y, z, width, height) : recordMissingCall();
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
