// Graphics3D: the render target, viewport, camera and lights, the clear, and the entry
// points of the render pass. The renderer draws straight into the target's 0xAARRGGBB
// words, whose first row is the top one; GL's window y runs up from the bottom row, so
// rectangles are turned over on the way in.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render_state.h"

namespace m3g {

namespace {

// Limits the sides of an image target and the size m3gSetViewport accepts, and is reported by
// m3gProperties. A target in caller memory has its own, larger limit in m3gBindTarget.
constexpr std::int32_t kMaxTargetSide = 1024;

// A handle that gives no transform object stands for the identity, so callers may pass none. The
// matrix is returned by value: what is stored from it does not follow later changes to the
// transform object.
Mat4 matrixOf(M3gHandle transform) {
  auto* t = as<TransformObject>(transform);
  return t ? t->matrix : Mat4::identity();
}

// Packs the image's bytes into words in the target's layout. An RGB image has no alpha byte, so
// its pixels become opaque: bytes 11 22 33 (hex) give 0xFF112233. g.imagePixels must already have
// one word per image pixel, since its size drives the loop.
void copyImageIn(Graphics3D& g) {
  const Image2D& im = *g.image;
  const std::int32_t bytes = im.format == M3G_IMAGE_RGBA ? 4 : 3;
  for (std::size_t i = 0; i < g.imagePixels.size(); ++i) {
    const std::uint8_t* p = &im.pixels[i * bytes];
    const std::uint32_t a = bytes == 4 ? p[3] : 255;
    g.imagePixels[i] = (a << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
  }
}

// The reverse of copyImageIn, run at release. For an RGB image the alpha that rendering left in
// the word is dropped.
void copyImageOut(Graphics3D& g) {
  Image2D& im = *g.image;
  const std::int32_t bytes = im.format == M3G_IMAGE_RGBA ? 4 : 3;
  for (std::size_t i = 0; i < g.imagePixels.size(); ++i) {
    const std::uint32_t w = g.imagePixels[i];
    std::uint8_t* p = &im.pixels[i * bytes];
    p[0] = std::uint8_t(w >> 16), p[1] = std::uint8_t(w >> 8), p[2] = std::uint8_t(w);
    if (bytes == 4) p[3] = std::uint8_t(w >> 24);
  }
  // The pixels were rewritten in place, so the image takes a new revision number.
  im.revision = nextImageRevision();
}

// The background's image stretched from its crop over the viewport, within the draw
// area; where the image does not reach (border mode), the background's colour.
void drawBackgroundImage(Graphics3D& g, const Background& b, const std::int32_t area[4]) {
  // A non-empty area lies inside the viewport, so each offset into it fits an int.
  if (area[2] <= area[0] || area[3] <= area[1]) return;
  // The crop is scaled to the whole viewport, but only the part inside the draw area is written.
  // The window is that part counted from the viewport's corner: with the viewport at x = -20 and
  // the area starting at 0, sampling starts 20 pixels into the stretched picture.
  const std::int32_t* v = g.viewport;
  const std::int32_t window[4] = {area[0] - v[0], area[1] - v[1], area[2] - v[0], area[3] - v[1]};
  sampleCrop(*b.image, b.crop, v[2], v[3], window, b.modeX == M3G_REPEAT, b.modeY == M3G_REPEAT, b.color,
             g.pixels + std::size_t(area[1]) * std::size_t(g.width) + std::size_t(area[0]), g.width);
}

// Mesa's colour buffer takes the whole target's words, so that what it copies back when
// it finishes is the picture drawn over them.
void loadPixels(const GlApi& gl, Graphics3D& g) {
  // glDrawPixels makes fragments that pass through the same tests, texturing, fog and blending as
  // triangles, so whatever an earlier draw left on would alter or drop words. With the depth test
  // off the depth buffer is not written either, so reloading colour keeps the depths.
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_BLEND);
  gl.Disable(GL_ALPHA_TEST);
  gl.Disable(GL_FOG);
  gl.Disable(GL_LIGHTING);
  disableTextures(gl);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The words' first row is the top one: drawn downwards from the top edge.
  gl.WindowPos2i(0, g.height);
  // The negative zoom makes each following row land one lower, so the first row fills window row
  // height - 1. The zoom is put back afterwards because it is context state that outlives this
  // call.
  gl.PixelZoom(1.0f, -1.0f);
  gl.DrawPixels(g.width, g.height, GL_BGRA, GL_UNSIGNED_BYTE, g.pixels);
  gl.PixelZoom(1.0f, 1.0f);
}

// The last step of both kinds of bind. The clip must be set before it, because the viewport starts
// out equal to the clip. Mesa's copy is marked stale even if the address and size match the last
// target, as the words may have changed between binds. Camera, lights and depth range carry over.
void bindCommon(Graphics3D& g, std::int32_t width, std::int32_t height, bool depthBuffer, std::int32_t hints) {
  g.glHoldsPixels = false;
  g.width = width, g.height = height;
  g.viewport[0] = g.clip[0], g.viewport[1] = g.clip[1];
  g.viewport[2] = g.clip[2], g.viewport[3] = g.clip[3];
  g.depthBuffer = depthBuffer;
  g.hints = hints;
}

}  // namespace

// The viewport may sit anywhere an int reaches: its edges are summed in 64 bits.
void drawArea(const Graphics3D& g, std::int32_t area[4]) {
  // The area is the overlap of viewport, clip and target as left, top, right, bottom, with right
  // and bottom exclusive.
  const std::int32_t* v = g.viewport;
  area[0] = std::max({v[0], g.clip[0], 0});
  area[1] = std::max({v[1], g.clip[1], 0});
  area[2] = std::int32_t(std::min<std::int64_t>({std::int64_t(v[0]) + v[2], g.clip[0] + g.clip[2], g.width}));
  area[3] = std::int32_t(std::min<std::int64_t>({std::int64_t(v[1]) + v[3], g.clip[1] + g.clip[3], g.height}));
  // Without an overlap the right edge would fall left of the left one: a viewport at x = 300 with
  // a clip ending at 200 gives 300 and 200. Raising it to 300 makes the width 0, which glScissor
  // accepts, while a negative width is a GL error.
  area[2] = std::max(area[2], area[0]);
  area[3] = std::max(area[3], area[1]);
}

namespace {

// The viewport's lower edge counted from the target's bottom, as GL counts it, within an
// int: a viewport that far away draws nothing, wherever GL puts it.
std::int32_t viewportFromBottom(const Graphics3D& g) {
  // With a target 240 high and a viewport at y = 10 that is 100 high, the lower edge is 240 - 10 -
  // 100 = 130 rows up.
  const std::int64_t y = std::int64_t(g.height) - g.viewport[1] - g.viewport[3];
  return std::int32_t(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX));
}

}  // namespace

// Readies the shared context for this target. Whoever draws after it must call Finish, which is
// when Mesa's picture reaches the target's words. Null means no context could be had for the
// target, and callers report that as out of memory.
const GlApi* beginDrawing(Graphics3D& g) {
  bool sameBuffer = false;
  const GlApi* gl = glCurrentOn(g.pixels, g.width, g.height, &sameBuffer);
  if (!gl) return nullptr;
  // Two separate reasons to reload: the context was last used on another buffer or size, or the
  // words were changed without Mesa. Skipping the reload in either case would let the next Finish
  // copy an outdated picture over the target.
  if (!sameBuffer || !g.glHoldsPixels) {
    loadPixels(*gl, g);
    g.glHoldsPixels = true;
  }
  const std::int32_t* v = g.viewport;
  gl->Viewport(v[0], viewportFromBottom(g), v[2], v[3]);
  gl->DepthRange(g.depthNear, g.depthFar);
  std::int32_t a[4];
  drawArea(g, a);
  gl->Enable(GL_SCISSOR_TEST);
  // Area rows count down from the top and GL's count up, so the area's bottom edge becomes the
  // scissor's y: rows 10 to 50 of a target 240 high give y = 190 and height 40.
  gl->Scissor(a[0], g.height - a[3], a[2] - a[0], a[3] - a[1]);
  return gl;
}

// Clears only the draw area, since beginDrawing leaves the scissor on and glClear obeys it. A null
// background means a default-constructed one.
std::int32_t clearTarget(Graphics3D& g, const Background* background) {
  if (!g.pixels) return M3G_ILLEGAL_STATE;
  static const Background defaults;
  const Background& b = background ? *background : defaults;
  const GlApi* gl = beginDrawing(g);
  if (!gl) return M3G_OUT_OF_MEMORY;
  // The image counts only when colour clearing is on. The GL colour clear is then skipped, because
  // drawBackgroundImage fills the whole area, using the background's colour where the image does
  // not reach.
  const bool image = b.colorClear && b.image;
  float c[4];
  toFloats(b.color, c);
  gl->ClearColor(c[0], c[1], c[2], c[3]);
  gl->ClearDepth(1.0);
  // glClear also obeys the write masks, so masks left off by an earlier draw would make it do
  // nothing.
  gl->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl->DepthMask(GL_TRUE);
  GLbitfield bits = 0;
  if (b.colorClear && !image) bits |= GL_COLOR_BUFFER_BIT;
  if (b.depthClear && g.depthBuffer) bits |= GL_DEPTH_BUFFER_BIT;
  if (bits) gl->Clear(bits);
  // Finish has to come before the image is drawn: it copies Mesa's whole buffer onto the words and
  // would wipe out pixels the CPU had put there.
  gl->Finish();
  if (image) {
    std::int32_t area[4];
    drawArea(g, area);
    drawBackgroundImage(g, b, area);
    // The image is now in the words but not in Mesa's buffer, so the next beginDrawing has to load
    // it.
    g.glHoldsPixels = false;
  }
  return M3G_NO_ERROR;
}

}  // namespace m3g

using namespace m3g;

// Running out of memory gives handle 0 rather than an exception.
M3gHandle m3gCreateGraphics3D() {
  try {
    return allocObject<Graphics3D>()->handle;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Binds memory the caller owns. Only the pointer is kept, so the words must stay valid until
// m3gReleaseTarget. A bound target has to be released before another bind, and a refused bind
// changes nothing.
std::int32_t m3gBindTarget(M3gHandle handle, std::uint32_t* argb, std::int32_t width, std::int32_t height,
                           std::int32_t clipX, std::int32_t clipY, std::int32_t clipWidth, std::int32_t clipHeight,
                           bool depthBuffer, std::int32_t hints) {
  auto* g = as<Graphics3D>(handle);
  if (!g) return M3G_NO_ERROR;
  if (!argb) return M3G_NULL_ARGUMENT;
  if (g->pixels) return M3G_ILLEGAL_STATE;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return M3G_ILLEGAL_ARGUMENT;
  // The clip is kept inside the target, so nothing outside its words is ever drawn.
  const std::int32_t x1 = std::clamp(clipX, 0, width), y1 = std::clamp(clipY, 0, height);
  // The far edge comes from the unclamped clipX, so a clip hanging over the left edge is cut, not
  // shifted: clipX = -10 with width 50 leaves 0 to 40. The sum is 64-bit because the two ints may
  // overflow, and a negative width counts as 0.
  const std::int32_t x2 =
      std::clamp(std::int64_t(clipX) + std::max(clipWidth, 0), std::int64_t(0), std::int64_t(width));
  const std::int32_t y2 =
      std::clamp(std::int64_t(clipY) + std::max(clipHeight, 0), std::int64_t(0), std::int64_t(height));
  g->clip[0] = x1, g->clip[1] = y1, g->clip[2] = x2 - x1, g->clip[3] = y2 - y1;
  g->pixels = argb;
  bindCommon(*g, width, height, depthBuffer, hints);
  return M3G_NO_ERROR;
}

// Binds a mutable RGB or RGBA image. Drawing goes to a word copy in imagePixels, and the image's
// own bytes are updated only when m3gReleaseTarget copies them back.
std::int32_t m3gBindImage(M3gHandle handle, M3gHandle imageHandle, bool depthBuffer, std::int32_t hints) {
  auto* g = as<Graphics3D>(handle);
  if (!g) return M3G_NO_ERROR;
  auto* image = as<Image2D>(imageHandle);
  if (!image) return M3G_NULL_ARGUMENT;
  if (g->pixels) return M3G_ILLEGAL_STATE;
  if (!image->isMutable || (image->format != M3G_IMAGE_RGB && image->format != M3G_IMAGE_RGBA) ||
      image->width > kMaxTargetSide || image->height > kMaxTargetSide)
    return M3G_ILLEGAL_ARGUMENT;
  return guarded([&] {
    // The allocation, which may throw, comes while g->pixels is still null, so a failure leaves
    // the object unbound. copyImageIn needs both the sized buffer and g->image.
    g->imagePixels.assign(std::size_t(image->width) * image->height, 0);
    g->image.reset(image);
    copyImageIn(*g);
    g->pixels = g->imagePixels.data();
    g->clip[0] = 0, g->clip[1] = 0, g->clip[2] = image->width, g->clip[3] = image->height;
    bindCommon(*g, image->width, image->height, depthBuffer, hints);
    return M3G_NO_ERROR;
  });
}

void m3gReleaseTarget(M3gHandle handle) {
  auto* g = as<Graphics3D>(handle);
  if (!g || !g->pixels) return;
  // The copy back needs both the image and its words, so it precedes dropping them. A target in
  // caller memory has no image and already holds the picture from the last Finish.
  if (g->image) copyImageOut(*g);
  g->image.reset();
  g->imagePixels = HVec<std::uint32_t>();
  // A null pixels pointer is what marks the object as unbound. Size, viewport, hints and the depth
  // flag keep their last values.
  g->pixels = nullptr;
}

bool m3gIsBound(M3gHandle g) {
  auto* o = as<Graphics3D>(g);
  return o && o->pixels;
}

// Gives the words and clip of a target in caller memory only. For an image target, or none, the
// answer is null and clip4 is left untouched.
std::uint32_t* m3gTargetClip(M3gHandle g, std::int32_t* clip4) {
  auto* o = as<Graphics3D>(g);
  if (!o || !o->pixels || o->image) return nullptr;
  for (int i = 0; i < 4; ++i) clip4[i] = o->clip[i];
  return o->pixels;
}

// The position is kept as given, even off the target, since drawArea cuts it down. The size is
// clamped, so 2000 becomes 1024 and a negative one becomes 0, which draws nothing. The next bind
// replaces it all.
void m3gSetViewport(M3gHandle handle, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  auto* g = as<Graphics3D>(handle);
  if (!g) return;
  g->viewport[0] = x, g->viewport[1] = y;
  g->viewport[2] = std::clamp(width, 0, kMaxTargetSide), g->viewport[3] = std::clamp(height, 0, kMaxTargetSide);
}

void m3gSetDepthRange(M3gHandle handle, float nearValue, float farValue) {
  auto* g = as<Graphics3D>(handle);
  if (!g) return;
  // Each end is clamped on its own and their order is kept, so near may be greater than far, which
  // reverses the depth mapping.
  g->depthNear = std::clamp(nearValue, 0.0f, 1.0f);
  g->depthFar = std::clamp(farValue, 0.0f, 1.0f);
}

float m3gDepthRangeNear(M3gHandle g) {
  auto* o = as<Graphics3D>(g);
  return o ? o->depthNear : 0.0f;
}

float m3gDepthRangeFar(M3gHandle g) {
  auto* o = as<Graphics3D>(g);
  return o ? o->depthFar : 0.0f;
}

bool m3gIsDepthBufferEnabled(M3gHandle g) {
  auto* o = as<Graphics3D>(g);
  return o && o->depthBuffer;
}

std::int32_t m3gHints(M3gHandle g) {
  auto* o = as<Graphics3D>(g);
  return o ? o->hints : 0;
}

std::int32_t m3gClear(M3gHandle handle, M3gHandle backgroundHandle) {
  auto* g = as<Graphics3D>(handle);
  if (!g) return M3G_NO_ERROR;
  return clearTarget(*g, as<Background>(backgroundHandle));
}

// Passing no camera unsets the current one, after which m3gRenderSubmesh answers
// M3G_ILLEGAL_STATE.
void m3gSetCamera(M3gHandle handle, M3gHandle camera, M3gHandle transform) {
  auto* g = as<Graphics3D>(handle);
  if (!g) return;
  g->camera.reset(as<Camera>(camera));
  g->cameraTransform = matrixOf(transform);
}

M3gHandle m3gCamera(M3gHandle handle, M3gHandle transformOut) {
  auto* g = as<Graphics3D>(handle);
  if (!g) return 0;
  if (auto* t = as<TransformObject>(transformOut)) t->matrix = g->cameraTransform;
  return linked(g->camera);
}

// Returns the new light's index, or -1 with the reason in error. The index is assigned only after
// push_back succeeds, so a failed allocation also leaves -1.
std::int32_t m3gAddLight(M3gHandle handle, M3gHandle light, M3gHandle transform, std::int32_t* error) {
  auto* g = as<Graphics3D>(handle);
  auto* l = as<Light>(light);
  if (!g || !l) {
    setError(error, l ? M3G_NO_ERROR : M3G_NULL_ARGUMENT);
    return -1;
  }
  std::int32_t index = -1;
  setError(error, guarded([&] {
             LightSlot slot;
             slot.light.reset(l);
             slot.transform = matrixOf(transform);
             g->lights.push_back(slot);
             index = std::int32_t(g->lights.size()) - 1;
             return M3G_NO_ERROR;
           }));
  return index;
}

// Passing no light empties the slot but does not remove it, so the other lights keep their
// indices.
std::int32_t m3gSetLight(M3gHandle handle, std::int32_t index, M3gHandle light, M3gHandle transform) {
  auto* g = as<Graphics3D>(handle);
  if (!g) return M3G_NO_ERROR;
  if (index < 0 || std::size_t(index) >= g->lights.size()) return M3G_INDEX_OUT_OF_RANGE;
  g->lights[std::size_t(index)].light.reset(as<Light>(light));
  g->lights[std::size_t(index)].transform = matrixOf(transform);
  return M3G_NO_ERROR;
}

void m3gResetLights(M3gHandle handle) {
  if (auto* g = as<Graphics3D>(handle)) g->lights.clear();
}

std::int32_t m3gLightCount(M3gHandle handle) {
  auto* g = as<Graphics3D>(handle);
  return g ? std::int32_t(g->lights.size()) : 0;
}

// The transform is copied out only if transformOut names a transform object. An emptied slot is
// still a valid index.
M3gHandle m3gGetLight(M3gHandle handle, std::int32_t index, M3gHandle transformOut, std::int32_t* error) {
  auto* g = as<Graphics3D>(handle);
  if (!g) return 0;
  if (index < 0 || std::size_t(index) >= g->lights.size()) {
    setError(error, M3G_INDEX_OUT_OF_RANGE);
    return 0;
  }
  const LightSlot& slot = g->lights[std::size_t(index)];
  if (auto* t = as<TransformObject>(transformOut)) t->matrix = slot.transform;
  return linked(slot.light);
}

// Draws one submesh with the camera and lights set on the object, so unlike m3gRenderWorld it
// requires a current camera here.
std::int32_t m3gRenderSubmesh(M3gHandle handle, M3gHandle vertexBuffer, M3gHandle indexBuffer, M3gHandle appearance,
                              M3gHandle transform, std::int32_t scope) {
  auto* g = as<Graphics3D>(handle);
  if (!g) return M3G_NO_ERROR;
  auto* vb = as<VertexBuffer>(vertexBuffer);
  auto* ib = as<TriangleStripArray>(indexBuffer);
  auto* a = as<Appearance>(appearance);
  if (!vb || !ib || !a) return M3G_NULL_ARGUMENT;
  if (!g->pixels || !g->camera) return M3G_ILLEGAL_STATE;
  return guarded([&] {
    Frame f;
    f.target = g;
    f.camera = g->camera.get();
    f.lights = &g->lights;
    // The view matrix is the inverse of the camera's transform. One that cannot be inverted is
    // refused before any GL state is touched. The casts give every return in the lambda the same
    // type, which its deduced return type requires.
    if (!inverted(g->cameraTransform, &f.view)) return std::int32_t(M3G_ARITHMETIC);
    f.gl = beginDrawing(*g);
    if (!f.gl) return std::int32_t(M3G_OUT_OF_MEMORY);
    const std::int32_t error = drawSubmesh(f, nullptr, *vb, *ib, *a, matrixOf(transform), scope, 1.0f);
    // Finish runs even when drawSubmesh reports an error, so the words and Mesa's buffer still
    // agree for the next draw.
    f.gl->Finish();
    return error;
  });
}

std::int32_t m3gRenderWorld(M3gHandle handle, M3gHandle world) {
  auto* g = as<Graphics3D>(handle);
  if (!g) return M3G_NO_ERROR;
  auto* w = as<World>(world);
  if (!w) return M3G_NULL_ARGUMENT;
  if (!g->pixels) return M3G_ILLEGAL_STATE;
  return guarded([&] { return renderWorld(*g, *w); });
}

std::int32_t m3gRenderNode(M3gHandle handle, M3gHandle node, M3gHandle transform) {
  auto* g = as<Graphics3D>(handle);
  if (!g) return M3G_NO_ERROR;
  auto* n = asNode(node);
  if (!n) return M3G_NULL_ARGUMENT;
  return guarded([&] { return renderNode(*g, *n, matrixOf(transform)); });
}

// The values are matched to the struct's fields by position, so this list must change together
// with the field order in M3gEngineProperties.
void m3gProperties(M3gEngineProperties* out) {
  if (!out) return;
  *out = M3gEngineProperties{false,
                             false,
                             false,
                             true,
                             true,
                             false,
                             8,
                             kMaxTargetSide,
                             kMaxTargetSide,
                             kMaxTargetSide,
                             kM3gMaxTextureDimension,
                             kMaxTargetSide,
                             3,
                             Appearance::kTextureUnits};
}
