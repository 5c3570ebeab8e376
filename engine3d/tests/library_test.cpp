// Both library builds loaded with dlopen: their exports, their versions, and
// the same small scenes drawn by each, compared with each other.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "lumi3d/lumi3d_api.h"
#include "mbac_writer.h"
#include "test_allocator.h"

using namespace l3dtest;

namespace {

// Splits the whole map file into words and keeps those that begin with a capital letter or with
// l3d_, so section keywords, braces and wildcards drop out. A semicolon glued to a name is turned
// into a space first: "Render_flush;" gives Render_flush. Repeated names collapse in the set, and
// a file that cannot be opened gives an empty set, which then fails the count check.
std::set<std::string> namesIn(const char* mapFile) {
  std::ifstream in(mapFile);
  std::stringstream all;
  all << in.rdbuf();
  std::set<std::string> names;
  std::string word;
  std::string text = all.str();
  for (char& c : text)
    if (c == ';' || c == '\n') c = ' ';
  std::istringstream words(text);
  while (words >> word)
    if (std::isupper(static_cast<unsigned char>(word[0])) || word.rfind("l3d_", 0) == 0) names.insert(word);
  return names;
}

// The engine entry points a scene needs, taken from one loaded build.
struct Engine {
  // Null when the library could not be loaded; every function pointer below then stays null too,
  // so tests check this before calling anything.
  void* handle = nullptr;
// The leading :: picks the API declaration rather than the member of the same name. It is used
// only inside decltype, so the test needs no link-time reference to the function.
#define E3D_FN(name) decltype(&::name) name = nullptr;
// One list drives both the members and their loading: it is expanded once with E3D_FN to declare
// the pointers and once with E3D_LOAD to fill them. A scene that needs another function only needs
// its name added here.
#define E3D_FUNCTIONS(X)                                                                                             \
  X(Render_initialize)                                                                                               \
  X(Render_finalize) X(Render_setVram) X(Render_setClipRect) X(Render_drawPrimitive) X(Render_flush)                 \
      X(Render_setTexture) X(Render_drawFigure) X(Texture_initialize) X(Texture_finalize) X(Texture_loadBmpData)     \
          X(Figure_initialize) X(Figure_finalize) X(Figure_loadMbacData) X(Figure_setPosture) X(ActTable_initialize) \
              X(ActTable_finalize) X(ActTable_loadMtraData) X(Util3D_getVersion) X(Render_setAttribute)              \
                  X(Render_setAmbientLight)
  E3D_FUNCTIONS(E3D_FN)
#undef E3D_FN
  bool (*start)(int32_t) = nullptr;
  // The software build does not export start and end, so both pointers stay null there. Their
  // signatures are written out by hand and must be kept in step with the library.
  void (*end)() = nullptr;

  explicit Engine(const char* path) {
    // RTLD_NOW makes an unresolved dependency fail here instead of at the first call. RTLD_LOCAL
    // keeps the symbols of each build out of the scope used to resolve later libraries, which
    // matters because both export the same names.
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
#define E3D_LOAD(name) name = reinterpret_cast<decltype(name)>(dlsym(handle, #name));
    E3D_FUNCTIONS(E3D_LOAD)
#undef E3D_LOAD
    start = reinterpret_cast<bool (*)(int32_t)>(dlsym(handle, "l3d_start"));
    end = reinterpret_cast<void (*)()>(dlsym(handle, "l3d_end"));
  }
};

// Loaded on first use and kept for the whole run; the handle is not closed, so the function
// pointers stay valid for later tests.
Engine& software() {
  static Engine e(E3D_SOFT_LIBRARY);
  return e;
}
Engine& opengl() {
  static Engine e(E3D_GL_LIBRARY);
  return e;
}

TEST(Libraries, ExportExactlyTheirNames) {
  const struct {
    const char* path;
    const char* map;
    size_t count;
  } builds[] = {{E3D_SOFT_LIBRARY, E3D_SOFT_MAP, 99}, {E3D_GL_LIBRARY, E3D_GL_MAP, 112}};
  for (const auto& b : builds) {
    void* h = dlopen(b.path, RTLD_NOW | RTLD_LOCAL);
    // The test stops here on failure, since a null handle would make the lookups below
    // meaningless.
    ASSERT_NE(h, nullptr) << dlerror();
    const auto names = namesIn(b.map);
    // The expected count is fixed by hand, so adding or removing an export in a map means changing
    // the number above as well.
    EXPECT_EQ(names.size(), b.count) << b.path;
    for (const auto& n : names) EXPECT_NE(dlsym(h, n.c_str()), nullptr) << n;
    // Internal functions stay hidden.
    EXPECT_EQ(dlsym(h, "_ZN3l3d9emptyListsEP6Render"), nullptr);
  }
  void* soft = dlopen(E3D_SOFT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  // These 13 names match the gap between the two counts, 112 - 99. A new export that only the
  // OpenGL build has belongs in this list too.
  for (const char* glOnly : {"l3d_start", "l3d_end", "Render_changeVram", "Render_setSuspend", "Render_flush2",
                             "Render_fillRect2", "ActTable_getBone", "ActTable_getPattern", "Figure_getBone",
                             "Figure_setBone", "Figure_resetBone", "Figure_getNumBones", "Util3D_getBuildNo"})
    EXPECT_EQ(dlsym(soft, glOnly), nullptr) << glOnly;
}

TEST(Libraries, Versions) {
  ASSERT_NE(software().handle, nullptr);
  ASSERT_NE(opengl().handle, nullptr);
  EXPECT_EQ(software().Util3D_getVersion(), 0x302);
  EXPECT_EQ(opengl().Util3D_getVersion(), 0x43000002);
}

constexpr int W = 48, H = 40;
using Frame = std::vector<uint16_t>;

// One scene drawn by one build into a frame of mid grey.
template <class Draw>
Frame drawScene(Engine& e, Draw draw) {
  TestAllocator alloc;
  // 0x4210 puts 16 in each of the three 5-bit channels, so darker and brighter drawing both show
  // up against it.
  Frame frame(W * H, 0x4210);
  Render r;
  e.Render_initialize(&r, &alloc);
  e.Render_setVram(&r, W, H, W, frame.data());
  // A failing ASSERT inside draw returns from that callable only: Render_finalize still runs and
  // the unfinished frame is still handed back for comparison.
  draw(e, r, alloc);
  e.Render_finalize(&r);
  return frame;
}

// Pixels whose channels differ by more than 1 step; edge pixels may differ
// between rasterisers, so the builds agree when few pixels do.
int differing(const Frame& a, const Frame& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift : {0, 5, 10})
      if (std::abs(((a[i] >> shift) & 31) - ((b[i] >> shift) & 31)) > 1) {
        ++n;
        // One channel is enough, so a pixel counts once however many of its channels differ.
        // Values 16 and 17 agree; 16 and 18 do not.
        break;
      }
  return n;
}

// Counts pixels that no longer hold the exact background value set by drawScene; the two constants
// must stay equal.
int changed(const Frame& f) {
  int n = 0;
  for (uint16_t p : f) n += p != 0x4210;
  return n;
}

struct Scenes : ::testing::Test {
  // The OpenGL build has to be started before any scene is drawn with it, once for the whole
  // suite. The first operand keeps a library that failed to load from being called through a null
  // pointer.
  static void SetUpTestSuite() { ASSERT_TRUE(opengl().start && opengl().start(0)); }
  static void TearDownTestSuite() { opengl().end(); }

  template <class Draw>
  void compare(Draw draw, int minimumChanged) {
    const Frame soft = drawScene(software(), draw);
    const Frame gl = drawScene(opengl(), draw);
    EXPECT_GE(changed(soft), minimumChanged);
    // The tolerance grows with the area drawn: 300 changed pixels allow 300 / 5 + 8 = 68 differing
    // ones. The minimum above keeps two blank frames from passing as equal.
    const int limit = changed(soft) / 5 + 8;
    if (std::getenv("E3D_DUMP"))
      for (int y = 0; y < H; y += 4) {
        // Prints software/OpenGL pairs for every second pixel of every fourth row, enough to see
        // the shapes in a terminal.
        for (int x = 0; x < W; x += 2) fprintf(stderr, "%04x/%04x ", soft[y * W + x], gl[y * W + x]);
        fprintf(stderr, "\n");
      }
    EXPECT_LE(differing(soft, gl), limit);
  }
};

// Takes x, y, z triples and one colour for the whole primitive. The colour array points at this
// function's own parameter, so the call relies on drawPrimitive reading its arrays before it
// returns, as the flush comes later.
void triangle(Engine& e, Render& r, const std::vector<int32_t>& v, int32_t colour) {
  const RenderIntArray va{static_cast<int32_t>(v.size()), v.data()}, ca{1, &colour};
  EXPECT_TRUE(e.Render_drawPrimitive(&r, 0x03010400, &va, nullptr, nullptr, &ca));
}

Texture* loadTexture(Engine& e, TestAllocator& alloc, Texture& t) {
  std::vector<std::vector<uint8_t>> rows(256, std::vector<uint8_t>(256));
  // Squares of 12 texels alternate between palette entries 1 and 2, starting with 2 at the origin:
  // texel (0, 0) gets 2, (12, 0) gets 1 and (12, 12) gets 2 again. Entry 0 is not used.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) rows[y][x] = static_cast<uint8_t>(((x / 12) + (y / 12)) & 1 ? 1 : 2);
  MemoryStream s(bmp8(256, 256, {0, 0xF80000, 0x0000F8}, rows));
  e.Texture_initialize(&t, &alloc);
  EXPECT_TRUE(e.Texture_loadBmpData(&t, &s, 0));
  return &t;
}

TEST_F(Scenes, Triangle) {
  compare(
      [](Engine& e, Render& r, TestAllocator&) {
        triangle(e, r, {4, 4, 0, 40, 10, 0, 12, 34, 0}, 0xF80000);
        EXPECT_TRUE(e.Render_flush(&r));
      },
      300);
}

TEST_F(Scenes, ClippedPolygon) {
  compare(
      [](Engine& e, Render& r, TestAllocator&) {
        // The triangle reaches past all four sides of the 48 by 40 frame, so both the clip
        // rectangle and the frame bounds are put to work.
        e.Render_setClipRect(&r, 8, 6, 30, 28);
        triangle(e, r, {-20, -5, 0, 60, 12, 0, 10, 50, 0}, 0x00F800);
        EXPECT_TRUE(e.Render_flush(&r));
      },
      300);
}

TEST_F(Scenes, TexturedQuad) {
  compare(
      [](Engine& e, Render& r, TestAllocator& alloc) {
        Texture t;
        ASSERT_TRUE(e.Render_setTexture(&r, loadTexture(e, alloc, t)));
        // A 32 by 32 square with texture coordinates that also run from 0 to 32, one texel per
        // pixel. It covers about 1024 pixels, hence the minimum of 900.
        const int32_t v[12] = {4, 4, 0, 36, 4, 0, 36, 36, 0, 4, 36, 0};
        const int32_t uv[8] = {0, 0, 32, 0, 32, 32, 0, 32};
        const RenderIntArray va{12, v}, ta{8, uv};
        EXPECT_TRUE(e.Render_drawPrimitive(&r, 0x04013080, &va, nullptr, &ta, nullptr));
        EXPECT_TRUE(e.Render_flush(&r));
        // Unbound first, because t is finalized and goes out of scope here while the render lives
        // on until drawScene finalizes it.
        e.Render_setTexture(&r, nullptr);
        e.Texture_finalize(&t);
      },
      900);
}

TEST_F(Scenes, PosedFigure) {
  compare(
      [](Engine& e, Render& r, TestAllocator& alloc) {
        Texture t;
        ASSERT_TRUE(e.Render_setTexture(&r, loadTexture(e, alloc, t)));
        MbacModel m;
        m.vertices = {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {20, 20, 0}};
        m.triangles = {{4, {0, 1, 2}, {0, 0, 16, 0, 0, 16}}, {4, {1, 3, 2}, {16, 0, 16, 16, 0, 16}}};
        m.bones = {{4, -1}};
        Figure f;
        e.Figure_initialize(&f, &alloc);
        MemoryStream fs(writeMbac(m));
        ASSERT_TRUE(e.Figure_loadMbacData(&f, &fs));
        Bytes b = mtraHeader(4, 1, 1, {1, 0, 0, 0, 0, 0, 0, 0}, 0);
        b.s16(1).u8(0);
        // Three rows of four values with 4096 as one: no rotation, and a shift of 12 in x and 8 in
        // y. The 20 by 20 square therefore lands clear of the frame's edges.
        for (int v : {4096, 0, 0, 12, 0, 4096, 0, 8, 0, 0, 4096, 0}) b.s16(v);
        b.zeros(20);
        MemoryStream ts(b.b);
        ActTable a;
        e.ActTable_initialize(&a, &alloc);
        ASSERT_TRUE(e.ActTable_loadMtraData(&a, &ts));
        e.Figure_setPosture(&f, &a, 0, 0);
        EXPECT_TRUE(e.Render_drawFigure(&r, &f));
        EXPECT_TRUE(e.Render_flush(&r));
        e.ActTable_finalize(&a);
        e.Render_setTexture(&r, nullptr);
        e.Figure_finalize(&f);
        e.Texture_finalize(&t);
      },
      300);
}

TEST_F(Scenes, PointSprite) {
  compare(
      [](Engine& e, Render& r, TestAllocator& alloc) {
        Texture t;
        ASSERT_TRUE(e.Render_setTexture(&r, loadTexture(e, alloc, t)));
        const int32_t v[3] = {20, 20, 0};
        // The sprite's eight parameters travel in the argument that carries texture coordinates in
        // TexturedQuad.
        const int32_t params[8] = {16, 12, 0, 0, 0, 24, 24, 1};
        const RenderIntArray va{3, v}, pa{8, params};
        EXPECT_TRUE(e.Render_drawPrimitive(&r, 0x05011000, &va, nullptr, &pa, nullptr));
        EXPECT_TRUE(e.Render_flush(&r));
        e.Render_setTexture(&r, nullptr);
        e.Texture_finalize(&t);
      },
      150);
}

// Facing away from the light, lit by the ambient light alone at half strength (2048:
// intensity 127 of 255): the texels are drawn at half brightness in both builds;
// unlit they would be at full.
TEST_F(Scenes, LitFigure) {
  // Kept in a variable because the scene is drawn again below, for checks on absolute brightness:
  // compare alone would accept two builds that both ignore the light.
  auto draw = [](Engine& e, Render& r, TestAllocator& alloc) {
    Texture t;
    ASSERT_TRUE(e.Render_setTexture(&r, loadTexture(e, alloc, t)));
    MbacModel m;
    m.version = 4;
    m.normalFormat = 1;
    m.polygonFormat = 2;
    m.vertices = {{0, 0, 0}, {30, 0, 0}, {0, 30, 0}, {30, 30, 0}};
    m.normals = {{0, 0, 4096}, {0, 0, 4096}, {0, 0, 4096}, {0, 0, 4096}};  // away from the light
    m.triangles = {{0x20, {0, 1, 2}, {0, 0, 10, 0, 0, 10}}, {0x20, {1, 3, 2}, {10, 0, 10, 10, 0, 10}}};
    m.bones = {{4, -1}};
    Figure f;
    e.Figure_initialize(&f, &alloc);
    MemoryStream fs(writeMbac(m));
    ASSERT_TRUE(e.Figure_loadMbacData(&f, &fs));
    e.Render_setAttribute(&r, 1);
    e.Render_setAmbientLight(&r, 2048);
    EXPECT_TRUE(e.Render_drawFigure(&r, &f));
    EXPECT_TRUE(e.Render_flush(&r));
    e.Render_setTexture(&r, nullptr);
    e.Figure_finalize(&f);
    e.Texture_finalize(&t);
  };
  compare(draw, 400);
  for (Engine* e : {&software(), &opengl()}) {
    const Frame frame = drawScene(*e, draw);
    int bright = 0, half = 0;
    for (int y = 2; y < 28; ++y)
      for (int x = 2; x < 28 - y; ++x) {  // inside the first triangle
        const uint16_t p = frame[y * W + x];
        const int strongest = std::max((p >> 10) & 31, p & 31);  // red or blue texels
        bright += strongest > 17;
        // A full channel is 31, and 31 * 127 / 255 is about 15, inside the band from 13 to 16. The
        // grey background reads 16 as well, so the minimum of 400 in compare is what shows that
        // the figure was drawn.
        half += strongest >= 13 && strongest <= 16;
      }
    EXPECT_EQ(bright, 0) << (e == &software() ? "software" : "OpenGL") << ": texels drawn unlit";
    EXPECT_GT(half, 250) << (e == &software() ? "software" : "OpenGL");
  }
}

}  // namespace
