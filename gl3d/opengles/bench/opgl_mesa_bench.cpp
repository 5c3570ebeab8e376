// Frames per second of the 1,000-triangle textured mesh of OpglBench, drawn straight
// against the library at 240 x 320: draws alone (each waited for with a one-pixel read)
// and whole frames that also read every pixel back, as the binding's release does.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench_mesh.h"

namespace {

// Twenty by 25 quads make 500 quads, so 1,000 triangles and 3,000 indices. Their 21 x 26 = 546
// vertices fit the 16-bit indices that BenchMesh stores.
constexpr int kWidth = 240, kHeight = 320, kColumns = 20, kRows = 25;
constexpr double kSeconds = 3;

bool makeCurrent() {
  // An EGL extension function has to be looked up at run time.
  auto platformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // The surfaceless platform needs no window system; drawing goes to the pbuffer made below.
  EGLDisplay display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  // The binding's configuration.
  const EGLint attributes[] = {EGL_BUFFER_SIZE,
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
  const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
  const EGLint size[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
  EGLConfig config;
  EGLint found = 0;
  // The display must be initialized before configurations can be chosen, and the bound API decides
  // what eglCreateContext makes. eglChooseConfig also succeeds when nothing matches, with found at
  // 0 and config unset, hence the test of found.
  if (!eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API) ||
      !eglChooseConfig(display, attributes, &config, 1, &found) || found != 1)
    return false;
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
  EGLSurface surface = eglCreatePbufferSurface(display, config, size);
  return eglMakeCurrent(display, surface, surface, context);
}

// Calls frame with 0, 1, 2 and so on until kSeconds have passed. The last frame may overrun, so
// the count is divided by the time really spent: frames of 2 s give two frames in 4 s, or 0.5. The
// body runs at least once.
template <class Frame>
double framesPerSecond(Frame frame) {
  int frames = 0;
  auto start = std::chrono::steady_clock::now();
  double spent = 0;
  do {
    frame(frames++);
    spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (spent < kSeconds);
  return frames / spent;
}

}  // namespace

int main() {
  if (!makeCurrent()) {
    std::fprintf(stderr, "no OpenGL ES 1 context\n");
    return 1;
  }
  const BenchMesh mesh(kColumns, kRows, 0, 0, kWidth, kHeight);
  // Needs the context made current above. OpenGL ES keeps the address of the mesh's vertices, so
  // the mesh must outlive every draw.
  mesh.Use(kWidth, kHeight);
  const std::vector<GLushort>& indices = mesh.indices;

  auto draw = [&](int n) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Use left the modelview matrix selected. Resetting it keeps the shifts from adding up: frame
    // 7 is moved 7 pixels, frame 8 none.
    glLoadIdentity();
    glTranslatef(n % 8, 0, 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
  };
  std::uint8_t pixel[4];
  // 240 x 320 x 4 = 307,200 bytes. A row of 960 bytes is a multiple of the default pack alignment
  // of 4, so no padding is written.
  std::vector<std::uint8_t> frame(kWidth * kHeight * 4);
  double whole = framesPerSecond([&](int n) {
    draw(n);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
  });
  double alone = framesPerSecond([&](int n) {
    draw(n);
    // Without a read the loop could time the queueing of commands rather than the drawing.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  });
  std::printf("straight, whole frames (read back): %.0f frames/s\nstraight, draws alone: %.0f frames/s\n", whole,
              alone);
  return 0;
}
