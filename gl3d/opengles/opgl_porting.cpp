// EGL over Mesa's surfaceless platform, so that OpenGL ES runs without a display: a
// pbuffer of the target's size stands for the 32-bit bitmap of the handset. The
// target's pixels go in as a texture drawn by a second, private context (the
// application's context keeps all its state) and come back with glReadPixels.
#include "gl3d/opengles/opgl_porting.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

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

// Process-wide: kept across VM runs like the library's own state.
EglState egl;
TargetRecord target;

// A 5-5-5 colour buffer or better with a 16-bit depth buffer, renderable by OpenGL ES 1.
const EGLint kConfigAttributes[] = {EGL_BUFFER_SIZE, 16, EGL_BLUE_SIZE, 5, EGL_GREEN_SIZE, 5, EGL_RED_SIZE, 5,
                                    EGL_DEPTH_SIZE, 16, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_NONE};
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
std::int32_t rowOffsetInEffect() {
  return target.shifted && NAppDisplayGetMode() == 0 ? target.rowOffset : 0;
}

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
  if (target.bound) releaseSurface();
  eglTerminate(egl.display);
  egl = EglState{};
}

bool RkOpglIsBound() { return target.bound != nullptr; }

std::int32_t RkOpglStart(GfxContext* context, std::int32_t gameScreen) {
  NAppDisplayLockRotation();
  if (!context || egl.display == EGL_NO_DISPLAY || target.bound) return -2;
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
  t.bound = context;
  target = std::move(t);
  return 0;
}

void RkOpglFinish() {
  if (!target.bound) return;
  std::int32_t offset = rowOffsetInEffect();
  GfxRect clip = GfxContextGetClip(target.bound);
  eglWaitGL();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(target.width) * target.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  fromGlRows(target, rgba);
  GfxSurface* surface = target.bound->surface;
  for (std::int32_t y = clip.y; y < clip.y + clip.height && y + offset < target.height; ++y)
    for (std::int32_t x = clip.x; x < clip.x + clip.width && x < target.width; ++x)
      if (y + offset >= 0 && x >= 0)
        GfxSurfaceSetPixel(surface, x, y, target.pixels[static_cast<std::size_t>(y + offset) * target.width + x]);
  releaseSurface();
  NAppDisplayUnlockRotation();
}

}  // namespace opgl
