// The 3D milestone in the real emulator window (offscreen): a MIDlet loads a figure, a
// texture and an action table from its JAR and draws the animated, textured, lit figure
// through its canvas graphics for ten seconds. The LCD's final frame is compared, pixel by
// pixel, with the same frame drawn here by the software engine library directly; the
// MIDlet's transform and vector arithmetic is compared with the engine's functions. The
// OpenGL build's frames, of the milestone and of textures made before, with and after the
// canvas shows, are compared with what that build draws in a program of its own
// (j3d_direct_frame). Run again without the engine library on the search path, the MIDlet
// gets the natives' error and the VM goes on.
#include <QProcess>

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
#include "direct_drawing.h"
#include "lumi3d/lumi3d_api.h"
#include "settings/project_data.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "ams/appbase/tests/suite_descriptor.h"

using namespace l3dtest;
using namespace j3dtest;

namespace {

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

// A frame that j3d_direct_frame draws with the OpenGL build, in a program of its own (the
// build keeps one GL context a process); empty when it could not.
std::vector<std::uint16_t> GlFrame(const QStringList& arguments, int width, int height) {
  QProcess program;
  program.start(J3D_DIRECT_FRAME, QStringList{J3D_GL_LIBRARY} + arguments);
  if (!program.waitForFinished(60000) || program.exitCode() != 0) return {};
  const QByteArray bytes = program.readAllStandardOutput();
  if (bytes.size() != width * height * 2) return {};
  std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  return pixels;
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
  std::string Descriptor(const char* midlet = "FigureMidlet", const std::string& attributes = "") {
    std::string path = Folder() + "/figure.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: Figure3D\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\nMIDqlet-API: QUOR-1.0\n"
        << suite_fixture::InstallAttributes(J3D_MIDLET_JAR) << "MIDlet-1: Figure, , " << midlet << "\n"
        << attributes;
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
  bool drawnDirectly = false;
  std::vector<std::uint16_t> expected = DirectFrame(last, width, height, background, &drawnDirectly);
  EXPECT_TRUE(drawnDirectly);
  int drawn = 0;
  for (std::uint16_t p : expected) drawn += p != background;
  EXPECT_GT(drawn, 3000) << "the cube covers a good part of the screen";
  EXPECT_EQ(PixelsDifferingFrom(expected, width, height), 0) << "pixels differ from the direct drawing";
  Screenshot("j3d_figure.png");

  std::string arithmetic = ExpectedArithmetic();
  EXPECT_NE(console.find(arithmetic), std::string::npos) << "expected:\n" << arithmetic << "console:\n" << console;

  // Frames per second, through the canvas graphics and drawn directly (a benchmark, not a target).
  int spent = ConsoleNumber(" in ");
  Scene scene;
  EXPECT_TRUE(scene.ok);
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

// The OpenGL build (the project's default engine) draws the same milestone, textured: the
// LCD shows what the build draws of the final frame in a program of its own, and its
// colours are those of the software build's drawing (which maps the texture without
// perspective, so only most of them).
TEST_F(Figure3D, TheOpenGlBuildDrawsTheFigureToo) {
  ASSERT_TRUE(Start({Project(1), "-direct", Descriptor()}));
  ASSERT_TRUE(WaitForConsole("done\n")) << Console().toStdString();
  std::uint16_t background = Pixel(0, 0);
  std::string console = Console().toStdString();
  int width = 0, height = 0;
  ASSERT_NE(console.find("canvas "), std::string::npos);
  ASSERT_EQ(std::sscanf(console.c_str() + console.find("canvas "), "canvas %d %d", &width, &height), 2);
  const int frame = ConsoleNumber("final frame ");
  std::vector<std::uint16_t> expected =
      GlFrame({"figure", QString::number(frame), QString::number(width), QString::number(height),
               QString::number(background)},
              width, height);
  ASSERT_FALSE(expected.empty()) << "j3d_direct_frame drew no frame";
  // The last frame may still be on its way to the LCD.
  EXPECT_EQ(PixelsDifferingFrom(expected, width, height), 0) << "pixels differ from the OpenGL build's own drawing";
  bool drawnDirectly = false;
  std::vector<std::uint16_t> software = DirectFrame(frame, width, height, background, &drawnDirectly);
  ASSERT_TRUE(drawnDirectly);
  const double agreement =
      ColourAgreement(software, width, height, [&](int x, int y) { return Pixel(x, y); }, background);
  EXPECT_GE(agreement, 0.5) << agreement * 100 << " % of the figure's pixels have the software build's colours";
  Screenshot("j3d_figure_gl.png");
  EXPECT_NE(console.find(ExpectedArithmetic()), std::string::npos) << "the same fixed-point functions in both builds";
}

// Textures made before the canvas first shows, after it painted once, or with an
// off-screen image drawn before it shows: in the OpenGL build (the default project's) the
// canvas shows the figure, the quad of texels and the image in the texture's colours. Each
// order runs in a program of its own: the engine's first start in the process is the one
// that matters.
class TextureOrder : public Figure3D, public ::testing::WithParamInterface<const char*> {};

TEST_P(TextureOrder, TexturesDrawInTheirColours) {
  ASSERT_TRUE(Start({Project(1), "-direct",
                     Descriptor("TextureOrderMidlet", std::string("Texture-Order: ") + GetParam() + "\n")}));
  ASSERT_TRUE(WaitForConsole("shown\n")) << Console().toStdString();
  std::string console = Console().toStdString();
  EXPECT_EQ(console.find("failed"), std::string::npos) << console;
  int width = 0, height = 0;
  ASSERT_EQ(std::sscanf(console.c_str() + console.find("canvas "), "canvas %d %d", &width, &height), 2);
  std::vector<std::uint16_t> expected = GlFrame({"order", QString::number(width), QString::number(height)}, width,
                                                height);
  ASSERT_FALSE(expected.empty()) << "j3d_direct_frame drew no frame";
  EXPECT_EQ(PixelsDifferingFrom(expected, width, height), 0)
      << "pixels differ from the OpenGL build's drawing in a program of its own";
  // The quad shows the texture's texels, as the texture's own bytes give them.
  std::vector<std::uint16_t> texels = TexelQuadFrame(width, height);
  const double agreement = ColourAgreement(
      texels, width, height,
      [&](int x, int y) {
        const bool inQuad = x >= kQuadX - 1 && x <= kQuadX + kQuadSide && y >= kQuadY - 1 && y <= kQuadY + kQuadSide;
        return inQuad ? Pixel(x, y) : Rgb555(kOrderBackground);
      },
      Rgb555(kOrderBackground));
  EXPECT_GE(agreement, 0.95) << agreement * 100 << " % of the quad's pixels have its texels' colours";
  Screenshot((std::string("j3d_texture_") + GetParam() + ".png").c_str());
}

INSTANTIATE_TEST_SUITE_P(Orders, TextureOrder, ::testing::Values("before", "after", "image"));

TEST_F(Figure3D, WithoutTheLibraryTheMidletGetsTheErrorAndTheVmGoesOn) {
  ASSERT_TRUE(Start({Project(1), "-direct", Descriptor()}));
  ASSERT_TRUE(WaitForConsole("the VM goes on\n")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("load: java.lang.RuntimeException\n")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("rectangle 10 0 5 10 true false\n"));
  EXPECT_TRUE(WaitPixel(120, 160, (0x20 >> 3) << 10 | (0x30 >> 3) << 5 | (0x40 >> 3)));
}

}  // namespace
