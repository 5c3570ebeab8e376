// quor_opgl_frame_bench: what a frame of 2D and 3D costs a game through the OpenGL ES
// binding, against what its parts cost alone, side by side in one run. OpglFrameMidlet,
// in the real emulator window (offscreen) with its full-screen canvas, times inside
// paint, per frame, each case's 2D drawing alone and its 2D and 3D through the binding;
// in the pause it leaves after each, this program makes the same GL calls straight
// against the library on a pbuffer of the canvas's size (the binding's configuration),
// each frame read back whole. For each case it prints the medians and the median over
// the rounds of
//
//     binding / (straight + 2D alone)
//
// against the aim of 1.3. The cases: "untouched" (the 3D alone: the target holds what
// the last frame wrote back), "hud" (a 60 x 12 box of 2D over the 3D each frame) and
// "background" (a whole-screen image in 2D under the 3D each frame).
// A benchmark, not a test: run it by hand (QT_QPA_PLATFORM=offscreen is set if unset).
//   quor_opgl_frame_bench
// It prints the machine's load average before and after, which qualifies the figures.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ams/appbase/platform_main.h"
#include "ams/appbase/tests/suite_descriptor.h"
#include "app_test_support.h"
#include "bench_figures.h"
#include "gl3d/opengles/bench/bench_mesh.h"
#include "vm/platform/VirtualPlatformThread.h"

namespace {

// OpglFrameMidlet's constants.
constexpr int kColumns = 20, kRows = 25, kFrames = 100, kWarmUp = 10, kRounds = 7;
constexpr int kMeshX = 30, kMeshY = 40, kMeshW = 180, kMeshH = 240;
constexpr double kAim = 1.3;
const char* const kCases[] = {"untouched", "hud", "background"};

struct Figures {
  std::map<std::string, std::vector<double>> straight, alone, binding, ratio;
  int width = 240, height = 320;
};
Figures figures;

// The library straight, on the binding's configuration, on this thread: the MIDlet's GL
// calls, with the whole frame read back after each.
class Straight {
 public:
  bool Start(int width, int height) {
    width_ = width;
    height_ = height;
    auto platformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    display_ = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    const EGLint attributes[] = {EGL_BUFFER_SIZE, 16, EGL_ALPHA_SIZE, 1, EGL_BLUE_SIZE, 5, EGL_GREEN_SIZE, 5,
                                 EGL_RED_SIZE, 5, EGL_DEPTH_SIZE, 16, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_NONE};
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLConfig config;
    EGLint found = 0;
    // The binding has initialised the display already; another initialisation is counted
    // by nobody, and the binding terminates it at its power-off.
    if (!eglInitialize(display_, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API) ||
        !eglChooseConfig(display_, attributes, &config, 1, &found) || found != 1)
      return false;
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, version);
    surface_ = eglCreatePbufferSurface(display_, config, size);
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) return false;
    texture_ = mesh_.Use(width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    frame_.resize(static_cast<std::size_t>(width) * height * 4);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return true;
  }
  // Microseconds a frame of the case, kFrames frames after kWarmUp.
  double Time(int scene) {
    eglMakeCurrent(display_, surface_, surface_, context_);
    for (int i = 0; i < kWarmUp; ++i) Draw(scene);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) Draw(scene);
    double micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kFrames;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return micros;
  }
  void Stop() {
    if (context_ == EGL_NO_CONTEXT) return;
    eglMakeCurrent(display_, surface_, surface_, context_);
    glDeleteTextures(1, &texture_);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display_, surface_);
    eglDestroyContext(display_, context_);
    context_ = EGL_NO_CONTEXT;
  }

 private:
  void Draw(int scene) {
    if (scene == 2) {
      glClear(GL_DEPTH_BUFFER_BIT);
    } else {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glLoadIdentity();
    glTranslatef(n_++ % 8, 0, 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh_.indices.size()), GL_UNSIGNED_SHORT, mesh_.indices.data());
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, frame_.data());
  }
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLSurface surface_ = EGL_NO_SURFACE;
  GLuint texture_ = 0;
  int width_ = 0, height_ = 0, n_ = 0;
  const BenchMesh mesh_{kColumns, kRows, kMeshX, kMeshY, kMeshW, kMeshH};
  std::vector<std::uint8_t> frame_;
};

class OpglFrameBench : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
  std::string Descriptor() {
    std::string path = Folder() + "/frames.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: OpglFrames\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\nMIDqlet-API: QUOR-1.0\n"
        << "MIDqlet-OPGL: Y\n" << suite_fixture::InstallAttributes(OPGL_FRAME_JAR)
        << "MIDlet-1: Frames, , OpglFrameMidlet\n";
    return path;
  }
};

TEST_F(OpglFrameBench, FramesThroughTheBindingAndTheirPartsAlone) {
  ASSERT_TRUE(Start({WriteProject("frames", {OptionPack::kQuorOpgl}), "-direct", Descriptor()}));
  Straight straight;
  bool started = false;
  std::size_t read = 0;
  // Each of the MIDlet's lines as it comes: a pause line has the straight calls made now.
  auto step = [&] {
    const std::string console = Console().toStdString();
    for (std::size_t end; (end = console.find('\n', read)) != std::string::npos; read = end + 1) {
      std::istringstream in(console.substr(read, end - read));
      std::string word, scene, twoD, binding;
      double alone = 0, bound = 0;
      int round = 0;
      in >> word;
      if (word == "canvas") {
        in >> figures.width >> figures.height;
        started = straight.Start(figures.width, figures.height);
      } else if (word == "round" && in >> round >> scene >> twoD >> alone >> binding >> bound) {
        figures.alone[scene].push_back(alone);
        figures.binding[scene].push_back(bound);
      } else if (word == "straight" && started && in >> round >> scene) {
        for (int c = 0; c < 3; ++c)
          if (scene == kCases[c]) {
            const double micros = straight.Time(c);
            figures.straight[scene].push_back(micros);
            figures.ratio[scene].push_back(figures.binding[scene].back() / (micros + figures.alone[scene].back()));
          }
      }
    }
    return Console().contains("done\n") || Console().contains("failed");
  };
  ASSERT_TRUE(GuiWait(step, 900000)) << Console().toStdString();
  straight.Stop();
  ASSERT_TRUE(started) << "no OpenGL ES 1 context straight on the library";
  ASSERT_FALSE(Console().contains("failed")) << Console().toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(brief, true);
  const std::string loadBefore = BenchLoadAverage();
  int failed = RUN_ALL_TESTS();
  std::printf("\nframes of 2D and 3D on a %d x %d canvas, microseconds a frame, medians of %d rounds of %d frames\n",
              figures.width, figures.height, kRounds, kFrames);
  std::printf("(load before %s, after %s)\n", loadBefore.c_str(), BenchLoadAverage().c_str());
  std::printf("  %-11s %10s %10s %10s %8s\n", "case", "binding", "straight", "2D alone", "ratio");
  for (const char* scene : kCases) {
    double bound = BenchMedian(figures.binding[scene]), straight = BenchMedian(figures.straight[scene]),
           alone = BenchMedian(figures.alone[scene]), ratio = BenchMedian(figures.ratio[scene]);
    std::printf("  %-11s %10.0f %10.0f %10.0f %8.2f  %s\n", scene, bound, straight, alone, ratio,
                ratio < 0 ? "NOT MEASURED" : ratio <= kAim ? "within the aim of 1.3" : "ABOVE the aim of 1.3");
  }
  return failed;
}
