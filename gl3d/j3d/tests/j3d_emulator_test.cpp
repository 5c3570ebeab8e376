// The 3D milestone in the real emulator window (offscreen): a MIDlet loads a figure, a
// texture and an action table from its JAR and draws the animated, textured, lit figure
// through its canvas graphics for ten seconds. The LCD's final frame is compared, pixel by
// pixel, with the same frame drawn here by the software engine library directly; the
// MIDlet's transform and vector arithmetic is compared with the engine's functions. Run
// again without the engine library on the search path, the MIDlet gets the natives' error
// and the VM goes on.
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "gl3d/j3d/dmx3d_module.h"
#include "lumi3d/lumi3d_api.h"
#include "milestone_fixtures.h"
#include "settings/project_data.h"
#include "test_allocator.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "ams/appbase/tests/suite_descriptor.h"

using namespace l3dtest;

namespace {

// The engine entry points the direct drawing and the arithmetic use, from the software build.
struct Engine {
  void* handle = nullptr;
#define J3D_FUNCTIONS(X)                                                                                         \
  X(Render_initialize) X(Render_finalize) X(Render_setVram) X(Render_setClipRect) X(Render_setTextureArray)      \
  X(Render_setDirectionLight) X(Render_setAmbientLight) X(Render_setAttribute) X(Render_setViewTrans)            \
  X(Render_setPerspectiveFov) X(Render_setScreenCenter) X(Render_drawFigure_v2) X(Texture_initialize)         \
  X(Texture_finalize) X(Texture_loadBmpData) X(Texture_setNormalShader) X(Figure_initialize) X(Figure_finalize)  \
  X(Figure_loadMbacData) X(Figure_setPosture) X(ActTable_initialize) X(ActTable_finalize)                        \
  X(ActTable_loadMtraData) X(ActTable_getMaxFrame) X(Atrans3i_setRotateX) X(Atrans3i_setRotateY)                \
  X(Atrans3i_setRotateZ) X(Atrans3i_setRotateV) X(Atrans3i_multiply2) X(Atrans3i_transPoint) X(Vec3i_dot)        \
  X(Vec3i_cross) X(Vec3i_normalize12)
#define J3D_FN(name) decltype(&::name) name = nullptr;
  J3D_FUNCTIONS(J3D_FN)
#undef J3D_FN
  Engine() {
    handle = dlopen(J3D_SOFT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
#define J3D_LOAD(name) name = reinterpret_cast<decltype(name)>(dlsym(handle, #name));
    J3D_FUNCTIONS(J3D_LOAD)
#undef J3D_LOAD
  }
};

Engine& engine() {
  static Engine e;
  return e;
}

constexpr std::int32_t kDirection[3] = {0, 0, 4096};
constexpr std::int32_t kDirIntensity = 3072, kAmbIntensity = 1024;

// What the MIDlet's view(frame) computes: turned about y, then times a turn about x, 400 ahead.
Atrans3i View(int frame) {
  Engine& e = engine();
  Atrans3i y{}, x{}, out{};
  e.Atrans3i_setRotateY(&y, frame * 37 & 4095);
  e.Atrans3i_setRotateX(&x, frame * 23 & 4095);
  e.Atrans3i_multiply2(&out, &y, &x);
  out.m[11] = 400;
  return out;
}

struct Scene {
  TestAllocator alloc;
  Texture texture{};
  Figure figure{};
  ActTable actions{};
  Scene() {
    Engine& e = engine();
    MemoryStream ts(j3dtest::textureBytes()), fs(j3dtest::figureBytes()), as(j3dtest::actionBytes());
    e.Texture_initialize(&texture, &alloc);
    EXPECT_TRUE(e.Texture_loadBmpData(&texture, &ts, 0));
    e.Figure_initialize(&figure, &alloc);
    EXPECT_TRUE(e.Figure_loadMbacData(&figure, &fs));
    e.ActTable_initialize(&actions, &alloc);
    EXPECT_TRUE(e.ActTable_loadMtraData(&actions, &as));
  }
  ~Scene() {
    engine().ActTable_finalize(&actions);
    engine().Figure_finalize(&figure);
    engine().Texture_finalize(&texture);
  }
  // The frame as the drawing natives draw it: one render context over the canvas.
  void Draw(Render* r, int frame, int width, int height) {
    Engine& e = engine();
    e.Figure_setPosture(&figure, &actions, 0, frame % e.ActTable_getMaxFrame(&actions, 0));
    struct {
      std::int32_t count;
      Texture* textures[1];
    } list{1, {&texture}};
    e.Render_setTextureArray(r, reinterpret_cast<const RenderTextureArray*>(&list));
    Vec3i dir{kDirection[0], kDirection[1], kDirection[2]};
    e.Render_setDirectionLight(r, &dir, kDirIntensity);
    e.Render_setAmbientLight(r, kAmbIntensity);
    e.Texture_setNormalShader(&texture);
    e.Render_setAttribute(r, 1);
    Atrans3i view = View(frame);
    e.Render_setViewTrans(r, &view);
    e.Render_setPerspectiveFov(r, 1, 4000, 512);
    e.Render_setScreenCenter(r, width / 2, height / 2);
    e.Render_setClipRect(r, 0, 0, width, height);
    EXPECT_TRUE(e.Render_drawFigure_v2(r, &figure));
    e.Render_setTextureArray(r, nullptr);
  }
};

std::vector<std::uint16_t> DirectFrame(int frame, int width, int height, std::uint16_t background) {
  std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * height, background);
  Scene scene;
  Render r{};
  TestAllocator alloc;
  engine().Render_initialize(&r, &alloc);
  engine().Render_setVram(&r, width, height, width, pixels.data());
  scene.Draw(&r, frame, width, height);
  engine().Render_finalize(&r);
  return pixels;
}

// The MIDlet's case generator and each case's line, with the engine's functions.
struct Cases {
  std::int32_t seed = 12345;
  std::int32_t Next() {
    seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) * 1103515245u + 12345u);
    return (seed >> 8) % 5000;
  }
  Atrans3i Trans() {
    Atrans3i t;
    for (int i = 0; i < 12; ++i) t.m[i] = Next();
    return t;
  }
  Vec3i Vector() {
    Vec3i v;
    v.x = Next();
    v.y = Next();
    v.z = Next();
    return v;
  }
};

std::string Text(const Atrans3i& t) {
  std::string s;
  for (int i = 0; i < 12; ++i) s += (i ? " " : "") + std::to_string(t.m[i]);
  return s;
}
std::string Text(const Vec3i& v) {
  return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}
// A rotation of a zeroed transform written over the 3 × 3 part of t.
void Rotate(Atrans3i* t, const Atrans3i& rotation) {
  for (int i = 0; i < 12; ++i)
    if (i % 4 != 3) t->m[i] = rotation.m[i];
}

std::string ExpectedArithmetic() {
  Engine& e = engine();
  Cases c;
  std::string out;
  for (int i = 0; i < 8; ++i) {
    Atrans3i a = c.Trans(), b = c.Trans();
    Vec3i p = c.Vector(), q = c.Vector();
    std::int32_t angle = c.Next();
    Atrans3i product{};
    e.Atrans3i_multiply2(&product, &a, &b);
    out += "multiply " + Text(product) + "\n";
    Vec3i moved{};
    e.Atrans3i_transPoint(&a, &p, &moved);
    out += "transPoint " + Text(moved) + "\n";
    Atrans3i r = c.Trans(), rotation{};
    e.Atrans3i_setRotateZ(&rotation, angle);
    Rotate(&r, rotation);
    out += "rotationZ " + Text(r) + "\n";
    rotation = Atrans3i{};
    e.Atrans3i_setRotateV(&rotation, &q, angle);
    Rotate(&r, rotation);
    out += "rotationV " + Text(r) + "\n";
    out += "inner " + std::to_string(e.Vec3i_dot(&p, &q)) + "\n";
    Vec3i cross = p;
    e.Vec3i_cross(&cross, &q);
    out += "outer " + Text(cross) + "\n";
    Vec3i unit{};
    e.Vec3i_normalize12(&unit, &cross);
    out += "unit " + Text(unit) + "\n";
  }
  return out;
}

class Figure3D : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
  // A project that selects the given engine generation (0: the software build).
  std::string Project(int generation) {
    std::string path = WriteProject("demo");
    std::unique_ptr<CProjectData> project = LoadProjectFile(path);
    EXPECT_TRUE(project);
    if (!project) return path;
    project->m_handset.m_ext.m_3dEngineGeneration = generation;
    EXPECT_TRUE(SaveProjectFile(*project));
    return path;
  }
  std::string Descriptor(const char* midlet = "FigureMidlet") {
    std::string path = Folder() + "/figure.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: Figure3D\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\nMIDqlet-API: QUOR-1.0\n"
        << suite_fixture::InstallAttributes(J3D_MIDLET_JAR) << "MIDlet-1: Figure, , " << midlet << "\n";
    return path;
  }
  int ConsoleNumber(const std::string& prefix) {
    std::string text = Console().toStdString();
    std::size_t at = text.find(prefix);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + prefix.size());
  }
};

TEST_F(Figure3D, AnimatedFigureMatchesTheEngineDrawingDirectly) {
  ASSERT_TRUE(engine().handle) << dlerror();
  ASSERT_TRUE(Start({Project(0), "-direct", Descriptor()}));
  ASSERT_TRUE(WaitForConsole("done\n")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("rectangle 10 0 5 10 true false\n")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("actions 1, frames ")) << Console().toStdString();
  int frames = ConsoleNumber("\nframes "), last = ConsoleNumber("final frame "), painted = ConsoleNumber("painted ");
  ASSERT_GT(painted, 10) << "the figure is drawn again and again for ten seconds";
  ASSERT_EQ(last, frames);

  std::string console = Console().toStdString();
  int width = 0, height = 0;
  ASSERT_NE(console.find("canvas "), std::string::npos);
  ASSERT_EQ(std::sscanf(console.c_str() + console.find("canvas "), "canvas %d %d", &width, &height), 2);
  std::uint16_t background = Pixel(0, 0);
  EXPECT_EQ(background, (0x20 >> 3) << 10 | (0x30 >> 3) << 5 | (0x40 >> 3));
  std::vector<std::uint16_t> expected = DirectFrame(last, width, height, background);
  int drawn = 0;
  for (std::uint16_t p : expected) drawn += p != background;
  EXPECT_GT(drawn, 3000) << "the cube covers a good part of the screen";
  auto differences = [&] {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += Pixel(x, y) != expected[y * width + x];
    return n;
  };
  bool same = GuiWait([&] { return differences() == 0; }, 20000);
  EXPECT_TRUE(same) << differences() << " pixels differ from the direct drawing";
  Screenshot("j3d_figure.png");

  std::string arithmetic = ExpectedArithmetic();
  EXPECT_NE(console.find(arithmetic), std::string::npos) << "expected:\n" << arithmetic << "console:\n" << console;

  // Frames per second, through the canvas graphics and drawn directly (a benchmark, not a target).
  int spent = ConsoleNumber(" in ");
  Scene scene;
  std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * height);
  Render r{};
  TestAllocator alloc;
  engine().Render_initialize(&r, &alloc);
  engine().Render_setVram(&r, width, height, width, pixels.data());
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < painted; ++f) {
    std::fill(pixels.begin(), pixels.end(), background);
    scene.Draw(&r, f, width, height);
  }
  double direct = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  engine().Render_finalize(&r);
  std::printf("benchmark: %.1f frames/s through ExtensionGraphics, %.1f frames/s drawn directly\n",
              painted * 1000.0 / spent, painted / direct);
}

// A MIDlet ends with a rendered frame still unflushed: the VM's end finalizes the render
// context and every engine object the MIDlet made, and the engine is stopped.
TEST_F(Figure3D, EndingMidFrameReleasesTheRenderContextsAndEngineObjects) {
  ASSERT_TRUE(Start({Project(0), "-direct", Descriptor("EndingMidlet")}));
  ASSERT_TRUE(WaitForConsole("ending mid-frame\n")) << Console().toStdString();
  EXPECT_TRUE(GuiWait([] { return Dmx3d_livePeerCount() == 0 && !Dmx3d_engineStarted(); }, 20000))
      << Dmx3d_livePeerCount() << " engine objects left";
}

// The OpenGL build (the project's default engine) draws the same milestone; its pixels may
// differ from the software build's at edges, so only the figure's presence is checked.
TEST_F(Figure3D, TheOpenGlBuildDrawsTheFigureToo) {
  ASSERT_TRUE(Start({Project(1), "-direct", Descriptor()}));
  ASSERT_TRUE(WaitForConsole("done\n")) << Console().toStdString();
  std::uint16_t background = Pixel(0, 0);
  std::string console = Console().toStdString();
  int width = 0, height = 0;
  ASSERT_NE(console.find("canvas "), std::string::npos);
  ASSERT_EQ(std::sscanf(console.c_str() + console.find("canvas "), "canvas %d %d", &width, &height), 2);
  std::vector<std::uint16_t> expected = DirectFrame(ConsoleNumber("final frame "), width, height, background);
  int drawn = 0;
  for (std::uint16_t p : expected) drawn += p != background;
  auto shown = [&] {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += Pixel(x, y) != background;
    return n;
  };
  // The last frame may still be on its way to the LCD.
  EXPECT_TRUE(GuiWait([&] { return std::abs(shown() - drawn) <= drawn / 10 + 50; }, 20000))
      << shown() << " pixels of the figure shown, " << drawn << " drawn by the software build";
  Screenshot("j3d_figure_gl.png");
  EXPECT_NE(console.find(ExpectedArithmetic()), std::string::npos) << "the same fixed-point functions in both builds";
}

TEST_F(Figure3D, WithoutTheLibraryTheMidletGetsTheErrorAndTheVmGoesOn) {
  ASSERT_TRUE(Start({Project(1), "-direct", Descriptor()}));
  ASSERT_TRUE(WaitForConsole("the VM goes on\n")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("load: java.lang.RuntimeException\n")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("rectangle 10 0 5 10 true false\n"));
  EXPECT_TRUE(WaitPixel(120, 160, (0x20 >> 3) << 10 | (0x30 >> 3) << 5 | (0x40 >> 3)));
}

}  // namespace
