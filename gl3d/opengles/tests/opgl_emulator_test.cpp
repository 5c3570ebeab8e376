// The OpenGL ES milestone in the real emulator window (offscreen): OpglMidlet draws its
// scene through the binding into its full-screen canvas. The LCD must show exactly what
// the same calls made here, straight against the library on an off-screen surface of the
// canvas's size, give after the LCD's RGB555 conversion, and the block the MIDlet read
// back must be the block read here. Without MIDqlet-OPGL in the descriptor the MIDlet is
// refused. OpglUnderMidlet's 3D over its 2D must be what the same calls give straight
// over the 2D picture drawn in as a texture.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

// Mesa unloads its DRI driver at eglTerminate but keeps a few blocks the driver made, whose
// allocation stacks then point into whatever is mapped there later. Holding the driver
// loaded to the end lets LeakSanitizer name the library (cmake/lsan_suppressions.txt), and
// the emulator's own display then shares this load of it.
void HoldMesaDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0)
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
        return 0;
      },
      nullptr);
}

// The binding's surface: the same configuration, one context, pixels read back top row first.
struct DirectSurface {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  int width, height;

  // With alpha, the binding's configuration; without, the milestone's.
  DirectSurface(int w, int h, bool alpha = false) : width(w), height(h) {
    auto platformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    const EGLint attributes[] = {EGL_BUFFER_SIZE,
                                 16,
                                 EGL_ALPHA_SIZE,
                                 alpha ? 1 : 0,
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
    const EGLint size[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
    EGLint found = 0;
    eglInitialize(display, nullptr, nullptr);
    HoldMesaDriverLoaded();
    eglBindAPI(EGL_OPENGL_ES_API);
    eglChooseConfig(display, attributes, &config, 1, &found);
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
    surface = eglCreatePbufferSurface(display, config, size);
    eglMakeCurrent(display, surface, surface, context);
  }
  ~DirectSurface() {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    eglTerminate(display);
  }
  bool ready() const { return surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT; }

  // The LCD's RGB555 words of the surface, the target's top row (OpenGL's top) first.
  std::vector<std::uint16_t> Rgb555() const {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<std::uint16_t> out(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
        out[static_cast<std::size_t>(y) * width + x] = (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | p[2] >> 3;
      }
    return out;
  }
};

bool Named(const std::string& extensions, const char* name) {
  return (extensions + " ").find(std::string(name) + " ") != std::string::npos;
}

// How both MIDlets begin: the canvas's pixels as coordinates, y down, no dithering.
void UseCanvasCoordinates(int w, int h) {
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof(0, w, h, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DITHER);
}

// A w x h texture of RGBA bytes, sampled at its texels and replacing the colour, bound
// and enabled; its name.
GLuint TexelTexture(GLsizei w, GLsizei h, const std::uint8_t* rgba) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
  return texture;
}

// OpglMidlet's scene, call for call; the read-back block as the MIDlet prints it.
std::string DrawScene(int w, int h) {
  UseCanvasCoordinates(w, h);
  glClearColor(0.125f, 0.25f, 0.375f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glShadeModel(GL_SMOOTH);
  const GLfloat corners[] = {20, 20, 220, 40, 60, 150};
  const GLfloat colours[] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
  glVertexPointer(2, GL_FLOAT, 0, corners);
  glColorPointer(4, GL_FLOAT, 0, colours);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisableClientState(GL_COLOR_ARRAY);
  glColor4f(1, 1, 1, 1);

  std::uint8_t texels[8 * 8 * 4];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      std::uint8_t* t = &texels[(y * 8 + x) * 4];
      t[0] = x * 32;
      t[1] = y * 32;
      t[2] = ((x ^ y) & 1) * 255;
      t[3] = 255;
    }
  GLuint texture = TexelTexture(8, 8, texels);

  GLuint buffers[2];
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  const GLfloat quad[] = {40, 170, 0, 0, 136, 170, 1, 0, 136, 266, 1, 1, 40, 266, 0, 1};
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glVertexPointer(2, GL_FLOAT, 16, nullptr);
  glTexCoordPointer(2, GL_FLOAT, 16, reinterpret_cast<const void*>(8));
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  const GLushort indices[] = {0, 1, 2, 0, 2, 3};
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDeleteBuffers(2, buffers);

  std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (Named(extensions, "GL_OES_draw_texture")) {
    const GLint crop[] = {0, 0, 8, 8};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_CROP_RECT_OES, crop);
    reinterpret_cast<PFNGLDRAWTEXIOESPROC>(eglGetProcAddress("glDrawTexiOES"))(150, 40, 0, 64, 64);
  }
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &texture);

  if (Named(extensions, "GL_OES_point_size_array")) {
    const GLfloat points[] = {170, 150, 200, 150, 220, 200};
    const GLfloat sizes[] = {4, 8, 12};
    glVertexPointer(2, GL_FLOAT, 0, points);
    glPointSizePointerOES(GL_FLOAT, 0, sizes);
    glEnableClientState(GL_POINT_SIZE_ARRAY_OES);
    glDrawArrays(GL_POINTS, 0, 3);
    glDisableClientState(GL_POINT_SIZE_ARRAY_OES);
  }
  glDisableClientState(GL_VERTEX_ARRAY);

  std::uint8_t block[8 * 8 * 4];
  glReadPixels(56, 250, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, block);
  std::ostringstream line;
  line << "read" << std::hex;
  for (std::uint8_t b : block) line << ' ' << int{b};
  return line.str() + "\n";
}

class OpglMilestone : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
  std::string Descriptor(bool opgl, const char* midlet = "OpglMidlet") {
    std::string path = Folder() + "/opgl.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: OpglMidlet\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\nMIDqlet-API: QUOR-1.0\n"
        << (opgl ? "MIDqlet-OPGL: Y\n" : "") << suite_fixture::InstallAttributes(OPGL_MIDLET_JAR)
        << "MIDlet-1: Opgl, , " << midlet << "\n";
    return path;
  }
};

TEST_F(OpglMilestone, TheLcdShowsWhatTheSameCallsDrawStraightAgainstTheLibrary) {
  constexpr int kWidth = 240, kHeight = 320;
  std::vector<std::uint16_t> expected;
  std::string read;
  {
    DirectSurface direct(kWidth, kHeight);
    ASSERT_TRUE(direct.ready());
    read = DrawScene(kWidth, kHeight);
    expected = direct.Rgb555();
  }
  ASSERT_TRUE(Start({WriteProject("demo", {OptionPack::kQuorOpgl}), "-direct", Descriptor(true)}));
  ASSERT_TRUE(WaitForConsole("opgl drawn\n")) << Console().toStdString();
  std::string console = Console().toStdString();
  ASSERT_NE(console.find("canvas 240 320\n"), std::string::npos) << console;
  EXPECT_NE(console.find("draw texture true, point sizes true, error 0\n"), std::string::npos) << console;
  EXPECT_NE(console.find(read), std::string::npos) << "expected " << read << console;

  const std::uint16_t background = (0x20 >> 3) << 10 | (0x40 >> 3) << 5 | (0x60 >> 3);
  EXPECT_EQ(expected[0], background);
  int drawn = 0;
  for (std::uint16_t p : expected) drawn += p != background;
  EXPECT_GT(drawn, 20000) << "the triangle, the quad, the drawn texture and the points";
  EXPECT_EQ(PixelsDifferingFrom(expected, kWidth, kHeight), 0);
  Screenshot("opgl_milestone.png");
}

TEST_F(OpglMilestone, WithoutTheAttributeTheMidletIsRefused) {
  ASSERT_TRUE(Start({WriteProject("demo", {OptionPack::kQuorOpgl}), "-direct", Descriptor(false)}));
  EXPECT_TRUE(WaitForConsole("getInstance: not OPGL application\n")) << Console().toStdString();
}

// OpglUnderMidlet's 2D picture, drawn in over the whole surface as the binding loads a
// target: an RGBA texture of the picture's 8-bit values (the 5-bit levels widened as
// the LCD widens them), bottom row first, replacing the colour, sampled at its texels.
void DrawPictureIn(int w, int h) {
  const int tw = 256, th = 512;
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(tw) * th * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* t = &texels[(static_cast<std::size_t>(h - 1 - y) * tw + x) * 4];
      const int level = x / 7;
      if (level < 32) {
        t[0] = level * 255 / 31;
        t[1] = (31 - level) * 255 / 31;
        t[2] = (level * 7 & 31) * 255 / 31;
      }
      t[3] = 255;
    }
  GLuint texture = TexelTexture(tw, th, texels.data());
  glViewport(0, 0, w, h);
  const GLfloat s = static_cast<GLfloat>(w) / tw, u = static_cast<GLfloat>(h) / th;
  const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  const GLfloat coordinates[] = {0, 0, s, 0, 0, u, s, u};
  glVertexPointer(2, GL_FLOAT, 0, corners);
  glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &texture);
}

// OpglUnderMidlet's calls; the row it reads back as it prints it.
std::string DoubleTheLowerHalfTwice(int w, int h) {
  UseCanvasCoordinates(w, h);
  glEnable(GL_BLEND);
  glBlendFunc(GL_DST_COLOR, GL_ONE);
  glColor4f(1, 1, 1, 1);
  const GLfloat corners[] = {0, GLfloat(h / 2), GLfloat(w), GLfloat(h / 2), 0, GLfloat(h), GLfloat(w), GLfloat(h)};
  glVertexPointer(2, GL_FLOAT, 0, corners);
  glEnableClientState(GL_VERTEX_ARRAY);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_BLEND);
  std::uint8_t row[224 * 4];
  glReadPixels(0, 40, 224, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
  std::ostringstream line;
  line << "read" << std::hex;
  for (int i = 0; i < 224 * 4; i += 28) line << ' ' << int{row[i]} << ',' << int{row[i + 1]} << ',' << int{row[i + 2]};
  return line.str() + "\n";
}

TEST_F(OpglMilestone, WhatTheBindLoadsIsTheTwoDPictureDrawnInAsATexture) {
  constexpr int kWidth = 240, kHeight = 320;
  std::vector<std::uint16_t> expected;
  std::string read;
  {
    DirectSurface direct(kWidth, kHeight, true);
    ASSERT_TRUE(direct.ready());
    DrawPictureIn(kWidth, kHeight);
    read = DoubleTheLowerHalfTwice(kWidth, kHeight);
    expected = direct.Rgb555();
  }
  ASSERT_TRUE(Start({WriteProject("demo", {OptionPack::kQuorOpgl}), "-direct", Descriptor(true, "OpglUnderMidlet")}));
  ASSERT_TRUE(WaitForConsole("under drawn, error 0\n")) << Console().toStdString();
  EXPECT_NE(Console().toStdString().find(read), std::string::npos) << "expected " << read << Console().toStdString();
  // The upper half is the picture as the LCD showed it, the lower half brighter.
  EXPECT_EQ(expected[10 * kWidth + 7 * 7], (7 << 10) | (24 << 5) | (49 & 31));
  EXPECT_NE(expected[300 * kWidth + 7 * 7], expected[10 * kWidth + 7 * 7]);
  EXPECT_EQ(PixelsDifferingFrom(expected, kWidth, kHeight), 0);
  Screenshot("opgl_under.png");
}

}  // namespace
