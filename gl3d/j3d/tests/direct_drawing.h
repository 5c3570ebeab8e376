// The test MIDlets' frames drawn here, straight with the software engine library, as the
// drawing natives draw them, and the colour comparison of a frame the emulator shows with
// such a frame: the milestone's animated figure (FigureMidlet), and TextureOrderMidlet's
// figure, its textured quad (built from the texture's own texels) and its off-screen
// image.
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "lumi3d/lumi3d_api.h"
#include "milestone_fixtures.h"
#include "test_allocator.h"

namespace j3dtest {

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
  X(Vec3i_cross) X(Vec3i_normalize12) X(Render_setTexture) X(Render_setOrthographicScale) X(Render_drawPrimitive)  \
  X(Render_flush)
#define J3D_FN(name) decltype(&::name) name = nullptr;
  J3D_FUNCTIONS(J3D_FN)
#undef J3D_FN
  // The OpenGL build's start and end; none in the software build.
  decltype(&::l3d_start) start = nullptr;
  decltype(&::l3d_end) end = nullptr;
  explicit Engine(const char* library) {
    handle = library ? dlopen(library, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!handle) return;
#define J3D_LOAD(name) name = reinterpret_cast<decltype(name)>(dlsym(handle, #name));
    J3D_FUNCTIONS(J3D_LOAD)
#undef J3D_LOAD
    start = reinterpret_cast<decltype(start)>(dlsym(handle, "l3d_start"));
    end = reinterpret_cast<decltype(end)>(dlsym(handle, "l3d_end"));
    if (start) start(0);
  }
};

// The library the frames are drawn with: the software build, unless a program names
// another before the first drawing.
inline const char*& engineLibrary() {
#ifdef J3D_SOFT_LIBRARY
  static const char* path = J3D_SOFT_LIBRARY;
#else
  static const char* path = nullptr;
#endif
  return path;
}

inline Engine& engine() {
  static Engine e(engineLibrary());
  return e;
}

constexpr std::int32_t kDirection[3] = {0, 0, 4096};
constexpr std::int32_t kDirIntensity = 3072, kAmbIntensity = 1024;

// What FigureMidlet.view(frame) computes: turned about y, then times a turn about x, at a distance.
inline Atrans3i View(int frame, std::int32_t distance = 400) {
  Engine& e = engine();
  Atrans3i y{}, x{}, out{};
  e.Atrans3i_setRotateY(&y, frame * 37 & 4095);
  e.Atrans3i_setRotateX(&x, frame * 23 & 4095);
  e.Atrans3i_multiply2(&out, &y, &x);
  out.m[11] = distance;
  return out;
}

// Where a figure goes on its frame: the view and the screen centre.
struct FigurePlace {
  Atrans3i view;
  int centerX, centerY;
};

struct Scene {
  l3dtest::TestAllocator alloc;
  Texture texture{};
  Figure figure{};
  ActTable actions{};
  bool ok = true;  // every load and every drawing succeeded
  Scene() {
    Engine& e = engine();
    l3dtest::MemoryStream ts(textureBytes()), fs(figureBytes()), as(actionBytes());
    e.Texture_initialize(&texture, &alloc);
    ok = e.Texture_loadBmpData(&texture, &ts, 0);
    e.Figure_initialize(&figure, &alloc);
    ok = e.Figure_loadMbacData(&figure, &fs) && ok;
    e.ActTable_initialize(&actions, &alloc);
    ok = e.ActTable_loadMtraData(&actions, &as) && ok;
  }
  ~Scene() {
    engine().ActTable_finalize(&actions);
    engine().Figure_finalize(&figure);
    engine().Texture_finalize(&texture);
  }
  // The figure as the drawing natives draw it through one render context over the frame,
  // in the posture of the frame number, lit as the MIDlets light it.
  void Draw(Render* r, int frame, const FigurePlace& place, int width, int height) {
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
    e.Render_setViewTrans(r, &place.view);
    e.Render_setPerspectiveFov(r, 1, 4000, 512);
    e.Render_setScreenCenter(r, place.centerX, place.centerY);
    e.Render_setClipRect(r, 0, 0, width, height);
    ok = e.Render_drawFigure_v2(r, &figure) && ok;
    e.Render_setTextureArray(r, nullptr);
  }
  void Draw(Render* r, int frame, int width, int height) {
    Draw(r, frame, FigurePlace{View(frame), width / 2, height / 2}, width, height);
  }
};

// An RGB555 frame of the size, in the background colour, drawn into by draw.
inline std::vector<std::uint16_t> Frame(int width, int height, std::uint16_t background,
                                        const std::function<void(Render*)>& draw) {
  std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * height, background);
  l3dtest::TestAllocator alloc;
  Render r{};
  engine().Render_initialize(&r, &alloc);
  engine().Render_setVram(&r, width, height, width, pixels.data());
  draw(&r);
  engine().Render_finalize(&r);
  return pixels;
}

// FigureMidlet's canvas at a frame number; ok (if given) tells whether it was drawn.
inline std::vector<std::uint16_t> DirectFrame(int frame, int width, int height, std::uint16_t background,
                                              bool* ok = nullptr) {
  Scene scene;
  std::vector<std::uint16_t> pixels =
      Frame(width, height, background, [&](Render* r) { scene.Draw(r, frame, width, height); });
  if (ok) *ok = scene.ok;
  return pixels;
}

inline std::uint16_t Rgb555(std::uint32_t rgb) {
  return static_cast<std::uint16_t>((rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31));
}

// TextureOrderMidlet's drawing, in its constants: the figure in the frame's upper part,
// the quad of texels (0, 0) to (64, 64) at its corner, and the image with the figure of
// its own drawn below the figure.
constexpr std::uint32_t kOrderBackground = 0x203040;
constexpr int kOrderFrame = 7;
constexpr int kQuadX = 16, kQuadY = 200, kQuadSide = 64;
constexpr int kImageX = 128, kImageY = 200, kImageSide = 96;

// The quad as renderPrimitives draws it: orthographic at scale 1, unlit, unfiltered.
inline bool DrawQuad(Render* r, Texture* texture, int width, int height) {
  Engine& e = engine();
  const std::int32_t corners[12] = {kQuadX, kQuadY, 0, kQuadX + kQuadSide, kQuadY, 0, kQuadX + kQuadSide,
                                    kQuadY + kQuadSide, 0, kQuadX, kQuadY + kQuadSide, 0};
  const std::int32_t texels[8] = {0, 0, kQuadSide, 0, kQuadSide, kQuadSide, 0, kQuadSide};
  Atrans3i identity{};
  identity.m[0] = identity.m[5] = identity.m[10] = 4096;
  e.Render_setTexture(r, texture);
  e.Render_setAttribute(r, 0);
  e.Render_setViewTrans(r, &identity);
  e.Render_setOrthographicScale(r, 4096, 4096);
  e.Render_setScreenCenter(r, 0, 0);
  e.Render_setClipRect(r, 0, 0, width, height);
  RenderIntArray vertices{12, corners}, coordinates{8, texels};
  const bool drawn = e.Render_drawPrimitive(r, 0x04013080, &vertices, nullptr, &coordinates, nullptr) &&
                     e.Render_flush(r);
  e.Render_setTextureArray(r, nullptr);
  return drawn;
}

inline std::vector<std::uint16_t> OrderFrame(int width, int height, bool* ok) {
  const std::uint16_t background = Rgb555(kOrderBackground);
  Scene scene;
  bool quad = false;
  std::vector<std::uint16_t> frame = Frame(width, height, background, [&](Render* r) {
    scene.Draw(r, kOrderFrame, FigurePlace{View(kOrderFrame, 800), width / 2, 90}, width, height);
    quad = DrawQuad(r, &scene.texture, width, height);
  });
  std::vector<std::uint16_t> image = Frame(kImageSide, kImageSide, background, [&](Render* r) {
    scene.Draw(r, kOrderFrame, FigurePlace{View(kOrderFrame, 1000), kImageSide / 2, kImageSide / 2}, kImageSide,
               kImageSide);
  });
  for (int y = 0; y < kImageSide; ++y)
    std::copy_n(image.begin() + y * kImageSide, kImageSide,
                frame.begin() + static_cast<std::size_t>(kImageY + y) * width + kImageX);
  *ok = scene.ok && quad;
  return frame;
}

// The quad's texels straight from the texture, each the palette colour of its index, in a
// frame of the background colour.
inline std::vector<std::uint16_t> TexelQuadFrame(int width, int height) {
  std::vector<std::uint16_t> frame(static_cast<std::size_t>(width) * height, Rgb555(kOrderBackground));
  for (int v = 0; v < kQuadSide; ++v)
    for (int u = 0; u < kQuadSide; ++u)
      frame[static_cast<std::size_t>(kQuadY + v) * width + kQuadX + u] = Rgb555(TexelColour(u, v));
  return frame;
}

// The share of the pixels that either frame draws (those not in the background colour)
// where the shown frame has the expected colour, each RGB555 channel within 3 of it. An
// edge drawn by the engine may lie a pixel away from one drawn otherwise, so a pixel
// agrees with any expected pixel around it.
inline double ColourAgreement(const std::vector<std::uint16_t>& expected, int width, int height,
                              const std::function<std::uint16_t(int, int)>& shown, std::uint16_t background) {
  auto near = [](std::uint16_t a, std::uint16_t b) {
    for (int shift : {0, 5, 10})
      if (std::abs((a >> shift & 31) - (b >> shift & 31)) > 3) return false;
    return true;
  };
  int drawn = 0, agreeing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint16_t s = shown(x, y) & 0x7FFF, e = expected[static_cast<std::size_t>(y) * width + x];
      if (s == background && e == background) continue;
      ++drawn;
      bool agrees = false;
      for (int dy = -1; dy <= 1 && !agrees; ++dy)
        for (int dx = -1; dx <= 1 && !agrees; ++dx) {
          const int ex = x + dx, ey = y + dy;
          agrees = ex >= 0 && ey >= 0 && ex < width && ey < height &&
                   near(s, expected[static_cast<std::size_t>(ey) * width + ex]);
        }
      agreeing += agrees;
    }
  return drawn == 0 ? 0 : static_cast<double>(agreeing) / drawn;
}

}  // namespace j3dtest
