// EGL over Mesa's surfaceless platform, so that OpenGL ES runs without a display: a
// pbuffer of the target's size stands for the 32-bit bitmap of the handset. The
// target's pixels go in as a texture drawn by a second, private context (the
// application's context keeps all its state) and come back with glReadPixels.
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
  EGLSurface surface = EGL_NO_SURFACE;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
  std::int32_t width = 0, height = 0;
  std::int32_t shifted = 0, rowOffset = 0;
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

// RGBA bytes, bottom row first (OpenGL's order), of the top-down 0xAARRGGBB pixels.
std::vector<std::uint8_t> toGlRows(const TargetRecord& t) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(t.width) * t.height * 4);
  std::uint8_t* out = rgba.data();
  for (std::int32_t row = t.height - 1; row >= 0; --row)
    for (std::int32_t x = 0; x < t.width; ++x) {
      std::uint32_t argb = t.pixels[static_cast<std::size_t>(row) * t.width + x];
      *out++ = static_cast<std::uint8_t>(argb >> 16);
      *out++ = static_cast<std::uint8_t>(argb >> 8);
      *out++ = static_cast<std::uint8_t>(argb);
      *out++ = 0xFF;
    }
  return rgba;
}

void fromGlRows(TargetRecord& t, const std::vector<std::uint8_t>& rgba) {
  const std::uint8_t* in = rgba.data();
  for (std::int32_t row = t.height - 1; row >= 0; --row)
    for (std::int32_t x = 0; x < t.width; ++x, in += 4)
      t.pixels[static_cast<std::size_t>(row) * t.width + x] =
          0xFF000000u | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
}

// Draws the target's pixels over the whole new surface with the private context.
bool loadPixels(const TargetRecord& t) {
  if (!eglMakeCurrent(egl.display, t.surface, t.surface, egl.copier)) return false;
  std::uint32_t texWidth = nextPowerOfTwo(t.width), texHeight = nextPowerOfTwo(t.height);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texWidth, texHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> rgba = toGlRows(t);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const GLfloat s = static_cast<GLfloat>(t.width) / texWidth, u = static_cast<GLfloat>(t.height) / texHeight;
  const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  const GLfloat texCoords[] = {0, 0, s, 0, 0, u, s, u};
  glViewport(0, 0, t.width, t.height);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, corners);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glFinish();
  glDeleteTextures(1, &texture);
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

void releaseSurface() {
  eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroySurface(egl.display, target.surface);
  target = TargetRecord{};
}

}  // namespace

std::int32_t RkOpglInitialize(std::int32_t phase) {
  if (phase != 1 || egl.display != EGL_NO_DISPLAY) return 0;
  return setUp() ? 0 : -1;
}

void RkOpglFinalize(std::int32_t phase) {
  if (phase != 4 || egl.display == EGL_NO_DISPLAY) return;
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
  const EGLint size[] = {EGL_WIDTH, t.width, EGL_HEIGHT, t.height, EGL_NONE};
  t.surface = eglCreatePbufferSurface(egl.display, egl.config, size);
  if (t.surface == EGL_NO_SURFACE) return -2;
  if (!loadPixels(t) || !eglMakeCurrent(egl.display, t.surface, t.surface, egl.context)) {
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(egl.display, t.surface);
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
  eglWaitGL();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(target.width) * target.height * 4);
  // The application's context: its pack alignment is its own state.
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  fromGlRows(target, rgba);
  GfxSurface* surface = target.bound->surface;
  for (std::int32_t y = clip.y; y < clip.y + clip.height && y + offset < target.height; ++y)
    for (std::int32_t x = clip.x; x < clip.x + clip.width && x < target.width; ++x)
      if (y + offset >= 0 && x >= 0)
        GfxSurfaceSetPixel(surface, x, y, target.pixels[static_cast<std::size_t>(y + offset) * target.width + x]);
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
