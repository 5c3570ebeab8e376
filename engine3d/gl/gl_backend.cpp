// The OpenGL back end: copies the RGB555 frame into the OSMesa buffer, draws
// the sorted polygons in batches through a small GL state cache and copies
// the result back.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "backend.h"
#include "figure_internal.h"
#include "fixed_math.h"
#include "gl_process.h"
#include "lumi3d/lumi3d_api.h"
#include "screen_pipeline.h"
#include "stream_reader.h"

namespace l3d::backend {

using namespace l3d::gl;

namespace {

// Turns a sorted polygon list into GL draw calls and brings the pixels back into the caller's
// frame. Polygons and rectangles share one path: beginDrawing makes the context current, frameIn
// loads the frame, perFlushSetup empties the batch, addCorners collects corners, drawBatch submits
// them, and Finish and frameOut return the result. GlState, one per Render, holds both the batch
// and the record of GL settings that lets setGlState leave out repeated calls. The context is
// shared between Renders, so its basic state is set again for each drawing.
const int32_t kBatch = 1024;
enum PassBits : uint32_t { kTextured = 1, kSpherePass = 2, kSpritePass = 4 };
enum EnableBits : uint32_t { kTex2D = 1, kBlend = 2, kAlpha = 4, kCull = 8 };

// Lives in one block that create allocates and zeroes without running constructors, so its members
// must stay plain data. The arrays are handed to GL by address, so the block must not move between
// perFlushSetup and the last draw.
struct GlState {
  Texture* texture;
  Texture* sphere;
  uint32_t enabled;
  int32_t blendFunc, blendEquation;
  uint32_t boundName;
  int32_t log2Width, log2Height;
  // Filter of the bound texture, or -1 when unknown; GL keeps filters per texture object, so each
  // new bind resets it.
  int32_t filter;
  bool texArray;
  bool cacheValid;
  uint32_t mode, pass;
  GLenum primitive;
  int32_t count;
  int32_t vertices[kBatch * 3];
  int32_t texCoords[kBatch * 2];
  uint8_t colours[kBatch * 4];
  int32_t sphereCoords[kBatch * 2];
  int32_t toonThreshold, toonHigh, toonLow;
};

GlState* stateOf(const Render* r) { return static_cast<GlState*>(r->backend); }
const GlApi& api() { return process().api; }

// One corner handed to the batch.
struct Corner {
  int32_t x, y, z;
  int32_t u, v;
  int32_t intensity, su, sv;
};

// The OSMesa renderer keeps its own colour buffer and only copies it out to
// ours, so the frame goes in as a pixel rectangle rather than by writing the
// buffer directly.
void frameIn(const Render* r) {
  Process& p = process();
  const GlApi& gl = api();
  p.scratch.resize(static_cast<size_t>(r->frameWidth) * r->frameHeight);
  for (int32_t y = 0; y < r->frameHeight; ++y) {
    // GL rows start at the bottom and frame rows at the top, so the rows are read in reverse.
    const uint16_t* src = r->framePixels + static_cast<int64_t>(r->frameHeight - 1 - y) * r->framePitch;
    uint16_t* dst = p.scratch.data() + static_cast<int64_t>(y) * r->frameWidth;
    // Turns 555 into 565: red and green move up a bit, green's new low bit is 0 and the old top
    // bit falls off. White 0x7FFF becomes 0xFFDF, and frameOut turns that back into 0x7FFF.
    for (int32_t x = 0; x < r->frameWidth; ++x)
      dst[x] = static_cast<uint16_t>(((src[x] & 0xFFE0) << 1) | (src[x] & 0x1F));
  }
  // These stages also act on fragments from DrawPixels, so they are off while the frame is copied.
  // The calls bypass setEnabled, which is one reason why perFlushSetup marks the cache invalid.
  for (GLenum cap : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_TEXTURE_2D, GL_CULL_FACE})
    gl.Disable(cap);
  // Rows are packed 16-bit pixels; with GL's default alignment of 4, an odd width would make GL
  // skip two bytes after each row.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 2);
  gl.WindowPos2i(0, 0);
  gl.DrawPixels(r->frameWidth, r->frameHeight, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, p.scratch.data());
  gl.Enable(GL_SCISSOR_TEST);
}

void frameOut(const Render* r) {
  const Process& p = process();
  for (int32_t y = 0; y < r->frameHeight; ++y) {
    const uint16_t* src = p.buffer + static_cast<int64_t>(y) * p.bufferWidth;
    uint16_t* dst = r->framePixels + static_cast<int64_t>(r->frameHeight - 1 - y) * r->framePitch;
    for (int32_t x = 0; x < r->frameWidth; ++x)
      dst[x] = static_cast<uint16_t>(((src[x] >> 1) & 0x7FE0) | (src[x] & 0x1F));
  }
}

// Converts the clip rectangle, measured from the top, to GL's bottom-left origin and cuts it to
// the frame. With a height of 240, clip 10 to 100 gives y 140 and height 90. A rectangle outside
// the frame or inverted becomes an empty scissor, because GL rejects a negative size and would
// keep the old box.
void applyScissor(const Render* r) {
  const int32_t W = r->frameWidth, H = r->frameHeight, l = r->clipLeft, t = r->clipTop, rr = r->clipRight,
                b = r->clipBottom;
  bool invalid = false;
  const int32_t x0 = l < 0 ? 0 : (l <= W ? l : (invalid = true, 0));
  const int32_t y0 = b > H ? 0 : (b >= 0 ? H - b : (invalid = true, 0));
  const int32_t w = rr > W ? W - x0 : (rr >= 0 ? rr - x0 : (invalid = true, 0));
  if (t > H) invalid = true;
  const int32_t top = t < 0 ? H : H - t;
  const int32_t h = top - y0;
  if (invalid || w < 0 || h < 0) api().Scissor(0, 0, 0, 0);
  else api().Scissor(x0, y0, w, h);
}

void perFlushSetup(Render* r) {
  GlState* st = stateOf(r);
  // GL calls made outside setGlState, and other Renders using the same context, may have left the
  // cached values out of date.
  st->cacheValid = false;
  st->count = 0;
  const GlApi& gl = api();
  gl.VertexPointer(3, GL_INT, 0, st->vertices);
  gl.TexCoordPointer(2, GL_INT, 0, st->texCoords);
  gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, st->colours);
  gl.Viewport(0, 0, r->frameWidth, r->frameHeight);
  applyScissor(r);
}

void projection(const Render* r) {
  const GlApi& gl = api();
  gl.MatrixMode(GL_PROJECTION);
  gl.LoadIdentity();
  const double W = r->frameWidth, H = r->frameHeight;
  if (!r->perspective) {
    gl.Ortho(0, W, H, 0, -65536, 65536);
    // The last matrix multiplied acts on a vertex first, so coordinates are divided by 4096 and
    // then moved by half a pixel: x 40960 becomes 10, then 9.5.
    gl.Translatef(-0.5f, -0.5f, 0);
    gl.Scalef(1.0f / 4096, 1.0f / 4096, -1);
  } else {
    const float s = std::ldexp(1.0f, 4 - r->projectionShift);
    const double cx = r->centerX, cy = r->centerY;
    gl.Frustum(-cx, W - cx, H - cy, -cy, r->nearZ, r->farZ);
    // The frustum's edges are given at the near plane, so dividing by nearZ cancels its distance:
    // window x comes to centerX + s * x / z. A projectionShift of 4 gives s = 1, and 6 gives 0.25.
    gl.Scalef(1.0f / r->nearZ, 1.0f / r->nearZ, 1);
    gl.Scalef(s, s, -1);
  }
  gl.MatrixMode(GL_MODELVIEW);
}

void setEnabled(GlState* st, uint32_t bit, GLenum cap, bool on) {
  if (st->cacheValid && ((st->enabled & bit) != 0) == on) return;
  if (on) {
    api().Enable(cap);
    st->enabled |= bit;
  } else {
    api().Disable(cap);
    st->enabled &= ~bit;
  }
}

// A texture made in an earlier context is uploaded again first: its old name means
// nothing here, and binding it would give an empty texture without any GL error.
bool bindTexture(GlState* st, Texture* t) {
  auto* image = static_cast<TextureImage*>(t->backendData);
  if (!uploadedHere(image)) {
    if (!uploadImage(image)) return false;
    st->boundName = 0;  // the upload leaves no texture bound
  }
  if (st->cacheValid && st->boundName == image->name) return true;
  const GlApi& gl = api();
  // Errors left by earlier calls are drained so that the check after the bind reports the bind
  // alone.
  while (gl.GetError() != GL_NO_ERROR) {
  }
  gl.BindTexture(GL_TEXTURE_2D, image->name);
  if (gl.GetError() != GL_NO_ERROR) {
    gl.DeleteTextures(1, &image->name);
    if (!uploadImage(image)) return false;
    gl.BindTexture(GL_TEXTURE_2D, image->name);
  }
  st->boundName = image->name;
  st->filter = -1;
  return true;
}

void setGlState(GlState* st, uint32_t mode, uint32_t pass) {
  const GlApi& gl = api();
  // The sphere pass must add to what the first pass drew: this leaves bits 1 and 2 holding 2, the
  // additive blend below.
  if (pass & kSpherePass) mode = (mode & ~0x0823u) | 0x0004u;
  const bool textured = (pass & kTextured) != 0;
  setEnabled(st, kTex2D, GL_TEXTURE_2D, textured);
  // Without this, a name remembered from an earlier drawing could pass for the current binding
  // once this call has marked the cache valid.
  if (!textured) st->boundName = 0;
  setEnabled(st, kAlpha, GL_ALPHA_TEST, textured && (mode & kFlagTransparent));
  setEnabled(st, kCull, GL_CULL_FACE, !(mode & kFlagDoubleSided));
  // 0 is opaque, 1 mixes by source alpha, 2 adds, and 3 subtracts the polygon from the frame where
  // BlendEquation exists.
  const int32_t blendMode = static_cast<int32_t>((mode >> 1) & 3);
  setEnabled(st, kBlend, GL_BLEND, blendMode != 0);
  // Blended polygons are tested against depth but do not write it, so they do not hide what is
  // drawn after them.
  gl.DepthMask(blendMode != 0 ? GL_FALSE : GL_TRUE);
  if (blendMode != 0) {
    const int32_t func = blendMode == 1 ? 1 : 0, equation = blendMode == 3 ? 1 : 0;
    if (!st->cacheValid || st->blendFunc != func) {
      if (func == 1) gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      else gl.BlendFunc(GL_ONE, GL_ONE);
      st->blendFunc = func;
    }
    if (gl.BlendEquation && (!st->cacheValid || st->blendEquation != equation)) {
      gl.BlendEquation(equation ? 0x800B /* GL_FUNC_REVERSE_SUBTRACT */ : 0x8006 /* GL_FUNC_ADD */);
      st->blendEquation = equation;
    }
  }
  if (textured) {
    Texture* t = (pass & kSpherePass) ? st->sphere : st->texture;
    if (t && bindTexture(st, t)) {
      auto* image = static_cast<TextureImage*>(t->backendData);
      gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (pass & kSpherePass) ? GL_REPLACE : GL_MODULATE);
      const int32_t filter = ((pass & kSpritePass) || (mode & kFlagNoFilter)) ? GL_NEAREST : GL_LINEAR;
      if (st->filter != filter) {
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        st->filter = filter;
      }
      // Texture coordinates are whole texels, so the texture matrix divides them by the size: u 32
      // in a 128-wide image gives 0.25. Sphere textures are taken as 64 by 64.
      const int32_t lw = (pass & kSpherePass) ? 6 : image->log2Width, lh = (pass & kSpherePass) ? 6 : image->log2Height;
      if (!st->cacheValid || lw != st->log2Width || lh != st->log2Height) {
        gl.MatrixMode(GL_TEXTURE);
        gl.LoadIdentity();
        gl.Scalef(1.0f / static_cast<float>(1 << lw), 1.0f / static_cast<float>(1 << lh), 1);
        gl.MatrixMode(GL_MODELVIEW);
        st->log2Width = lw, st->log2Height = lh;
      }
    }
  }
  if (!st->cacheValid || st->texArray != textured) {
    if (textured) gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    else gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    st->texArray = textured;
  }
  st->cacheValid = true;
}

// Submits the collected corners, then submits them again with their sphere coordinates if the mode
// has kFlagSphere and the sphere texture passes its check. A textured batch whose texture fails
// the check is dropped. The batch is empty afterwards in either case.
void drawBatch(GlState* st) {
  if (st->count == 0) return;
  const bool textured = (st->pass & kTextured) != 0;
  if (!(textured && !checkTexture(st->texture) && !(st->pass & kSpritePass && checkTexture(st->texture)))) {
    if (!textured || checkTexture(st->texture)) {
      setGlState(st, st->mode, st->pass);
      api().DrawArrays(st->primitive, 0, st->count);
      if ((st->mode & kFlagSphere) && checkSphereTexture(st->sphere)) {
        setGlState(st, st->mode, st->pass | kSpherePass | kTextured);
        api().TexCoordPointer(2, GL_INT, 0, st->sphereCoords);
        api().DrawArrays(st->primitive, 0, st->count);
        api().TexCoordPointer(2, GL_INT, 0, st->texCoords);
      }
    }
  }
  st->count = 0;
}

// Appends n corners, drawing the batch first if mode, pass or primitive differ or the corners
// would not fit: at 1023 of 1024, a further triangle starts a new batch. n must cover whole
// primitives, or one could be split between two draws. A texture change is not noticed here; flush
// draws the batch itself in that case.
void addCorners(GlState* st, uint32_t mode, uint32_t pass, GLenum primitive, const Corner* c, int32_t n,
                uint32_t colour) {
  if (st->count > 0 && (st->mode != mode || st->pass != pass || st->primitive != primitive || st->count + n > kBatch))
    drawBatch(st);
  st->mode = mode, st->pass = pass, st->primitive = primitive;
  const bool textured = (pass & kTextured) != 0;
  const uint32_t rgb = textured ? 0xFFFFFF : colour;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t at = st->count + k;
    st->vertices[at * 3] = c[k].x, st->vertices[at * 3 + 1] = c[k].y, st->vertices[at * 3 + 2] = c[k].z;
    if (textured) st->texCoords[at * 2] = c[k].u, st->texCoords[at * 2 + 1] = c[k].v;
    const bool flat = (mode & kFlagFlat) != 0;
    const int32_t i = flat ? c[0].intensity : c[k].intensity;
    uint8_t* col = st->colours + at * 4;
    for (int ch = 0; ch < 3; ++ch) {
      const int32_t v = static_cast<int32_t>((rgb >> (16 - ch * 8)) & 0xFF);
      col[ch] = static_cast<uint8_t>((mode & kFlagLighting) ? (v * i) >> 8 : v);
    }
    col[3] = 128;
    if (mode & kFlagSphere) {
      st->sphereCoords[at * 2] = flat ? c[0].su : c[k].su;
      st->sphereCoords[at * 2 + 1] = flat ? c[0].sv : c[k].sv;
    }
  }
  st->count += n;
}

Corner cornerOf(const Render* r, uint32_t index, const uint8_t* uv) {
  const ScreenVertex& v = r->vertices[index];
  return Corner{v.x, v.y, v.z, uv ? uv[0] : 0, uv ? uv[1] : 0, v.intensity, v.sphereU, v.sphereV};
}

// Toon shading: each triangle drawn as its part below the threshold at the
// low intensity and its part at or above it at the high intensity.
void addToonTriangle(GlState* st, uint32_t mode, uint32_t pass, const Corner* tri, uint32_t colour) {
  // Pass 0 keeps the part below the threshold, pass 1 the rest. Walking the edges in order keeps
  // the winding, so culling treats the parts like the whole triangle.
  for (int p = 0; p < 2; ++p) {
    const int32_t level = p == 0 ? st->toonLow : st->toonHigh;
    auto inside = [&](const Corner& c) { return (c.intensity < st->toonThreshold) != (p == 1); };
    Corner out[4];
    int n = 0;
    for (int e = 0; e < 3 && n < 4; ++e) {
      const Corner& a = tri[e];
      const Corner& b = tri[(e + 1) % 3];
      if (inside(a) != inside(b)) {
        // Corners on different sides cannot have equal intensities. From 100 to 200 with a
        // threshold of 150, t is 0.5 and the new corner is midway.
        const int32_t den = b.intensity == a.intensity ? 1 : b.intensity - a.intensity;
        const double t = (static_cast<double>(st->toonThreshold) - a.intensity) / den;  // 0..1: between a and b
        auto lerp = [t](int32_t x, int32_t y) { return static_cast<int32_t>(x + (static_cast<double>(y) - x) * t); };
        out[n++] = Corner{lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.z, b.z),   lerp(a.u, b.u),
                          lerp(a.v, b.v), level,          lerp(a.su, b.su), lerp(a.sv, b.sv)};
      }
      if (inside(b) && n < 4) {
        out[n] = b;
        out[n++].intensity = level;
      }
    }
    if (n < 3) continue;
    const uint32_t m = mode & ~kFlagToon;
    const Corner first[3] = {out[0], out[1], out[2]};
    addCorners(st, m, pass, GL_TRIANGLES, first, 3, colour);
    if (n == 4) {
      const Corner second[3] = {out[0], out[2], out[3]};
      addCorners(st, m, pass, GL_TRIANGLES, second, 3, colour);
    }
  }
}

// Four corners are cut along the diagonal from c[1] to c[2], with both halves wound alike; corners
// therefore come in zigzag order, not around the edge.
void addTriangles(GlState* st, uint32_t mode, uint32_t pass, const Corner* c, int32_t n, uint32_t colour) {
  Corner tris[6] = {c[0], c[1], c[2]};
  int32_t count = 3;
  if (n == 4) {
    tris[3] = c[2], tris[4] = c[1], tris[5] = c[3];
    count = 6;
  }
  if (mode & kFlagToon) {
    for (int32_t t = 0; t < count; t += 3) addToonTriangle(st, mode, pass, tris + t, colour);
    return;
  }
  addCorners(st, mode, pass, GL_TRIANGLES, tris, count, colour);
}

// Sprite corners are worked out in double and held to this range, which GL takes
// as ints exactly and which no sum of three of them can leave.
constexpr double kCoordinateLimit = 1 << 29;

int32_t coordinate(double v) { return static_cast<int32_t>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); }

// Builds a screen-aligned quad around one vertex, turned by rec.angle. With a half width of 20 and
// a cosine of 4096, A is 81920, which the orthographic projection's 1/4096 scale turns into 20
// pixels.
void addSprite(Render* r, GlState* st, const PolygonRecord& rec, uint32_t mode) {
  const ScreenVertex& v = r->vertices[rec.index[0]];
  const int32_t c = Util3D_cos12(rec.angle), s = Util3D_sin12(rec.angle);
  // Half sizes are 16-bit and the sine and cosine 12-bit: these products fit.
  int32_t A = c * rec.halfWidth, B = c * rec.halfHeight, E = s * rec.halfWidth, F = s * rec.halfHeight;
  if (r->perspective) {
    const int32_t shift = (4 - r->projectionShift) & 31, toLeft = (r->projectionShift - 4) & 31;
    // Cancels the perspective divide in advance, keeping the size in pixels independent of depth:
    // with projectionShift 4 and z 1000, a half width of 20 becomes 20000, and 20000 / 1000 is 20
    // again. floor matches the rounding of an arithmetic right shift.
    auto scale = [&](int32_t q) {
      const double scaled = static_cast<double>(q >> 12) * v.z;  // exact: at most 2^46
      return coordinate(4 - r->projectionShift >= 0 ? std::floor(std::ldexp(scaled, -shift))
                                                    : std::ldexp(scaled, toLeft));
    };
    A = scale(A), B = scale(B), E = scale(E), F = scale(F);
  }
  const int32_t x = coordinate(v.x), y = coordinate(v.y);
  const int32_t uA = rec.bytes[0], vA = rec.bytes[1], uB = rec.bytes[2], vB = rec.bytes[3];
  const Corner q[4] = {{x - A + F, y - E - B, v.z, uA, vA, 255, 0, 0},
                       {x - F - A, y - E + B, v.z, uA, vB, 255, 0, 0},
                       {x + F + A, y - B + E, v.z, uB, vA, 255, 0, 0},
                       {x - F + A, y + E + B, v.z, uB, vB, 255, 0, 0}};
  addTriangles(st, mode, kTextured | kSpritePass, q, 4, 0xFFFFFF);
}

// Turns a record into points, lines or triangles according to its kind. The bytes mean different
// things per kind: the textured kind stores two texel coordinates per corner, sprites the
// coordinates of two opposite corners, and the figure-coloured kind an index into figureColours.
void addPolygon(Render* r, GlState* st, const PolygonRecord& rec, const uint32_t* figureColours, int32_t numColours) {
  uint32_t f = rec.flags;
  f = (f & kFlagLighting) ? (f & ~0x0580u) : (f & 0xF217u);
  Corner c[4];
  const bool texturedBytes = kindOf(f) == kKindTextured;
  for (int k = 0; k < rec.vertexCount; ++k)
    c[k] = cornerOf(r, rec.index[k], texturedBytes ? rec.bytes + k * 2 : nullptr);
  const uint32_t texturedMode = (f & 0x7F00u) | ((f & kFlagLighting) ? (f & 0x7Fu) : (f & 0x17u));
  switch (kindOf(f)) {
    case kKindPoint: addCorners(st, f & 0x7006u, 0, GL_POINTS, c, 1, rec.colour); break;
    case kKindLine: addCorners(st, f & 0x7006u, 0, GL_LINES, c, 2, rec.colour); break;
    case kKindSprite: addSprite(r, st, rec, (f & 0x7207u) | 0x0010u); break;
    case kKindTextured: addTriangles(st, texturedMode, kTextured, c, rec.vertexCount, 0xFFFFFF); break;
    case kKindColoured: addTriangles(st, f & ~0x8201u, 0, c, rec.vertexCount, rec.colour); break;
    case kKindFigureColoured: {
      if (!figureColours || rec.bytes[0] >= numColours) break;
      const uint32_t m = ((texturedMode & ~1u & ~0x7000u) | 0x5000u) & ~(0x2000u | 0x8000u | 0x0200u);
      addTriangles(st, m, 0, c, rec.vertexCount, figureColours[rec.bytes[0]]);
      break;
    }
    default: break;
  }
}

// The GL state every context relies on. The one OSMesa context is shared by
// all render contexts and may have been recreated since, so it is set again
// before each drawing.
void fixedGlState() {
  const GlApi& gl = api();
  gl.ShadeModel(GL_SMOOTH);
  gl.Enable(GL_COLOR_MATERIAL);
  for (GLenum cap : {GL_NORMALIZE, GL_STENCIL_TEST, GL_LIGHTING, GL_AUTO_NORMAL, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T})
    gl.Disable(cap);
  gl.Enable(GL_SCISSOR_TEST);
  gl.CullFace(GL_FRONT);
  // A texel of full alpha comes to about 0.5 after modulation by the vertex alpha of 128 and
  // passes; one of zero alpha fails.
  gl.AlphaFunc(GL_GREATER, 0.4f);
  // Equality must pass, since the sphere pass draws at exactly the depths its first pass wrote.
  gl.DepthFunc(GL_LEQUAL);
  gl.ClearDepth(1.0);
  gl.EnableClientState(GL_VERTEX_ARRAY);
  gl.EnableClientState(GL_COLOR_ARRAY);
  for (GLenum a : {GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_INDEX_ARRAY, GL_EDGE_FLAG_ARRAY})
    gl.DisableClientState(a);
  gl.MatrixMode(GL_MODELVIEW);
  gl.LoadIdentity();
}

bool beginDrawing(Render* r) {
  if (!stateOf(r) || r->frameWidth <= 0 || r->frameHeight <= 0 || !r->framePixels) return false;
  // Fitted for each drawing because the buffer is shared and another Render may have sized it for
  // its own frame. This comes before makeCurrent, since OSMesa ties a context to a given buffer
  // and size.
  fitBuffer(r->frameWidth, r->frameHeight);
  if (!makeCurrent()) return false;
  fixedGlState();
  return true;
}

}  // namespace

const Traits& traits() {
  static const Traits t = [] {
    Traits x{};
    x.version = 0x43000002;
    x.readsTrailers = true;
    x.figureAsksReady = true;
    x.drawFigureV2Flushes = true;
    x.opaqueGroupSort = true;
    x.polygonMin = 1024, x.polygonStep = 512, x.vertexMin = 4096, x.vertexStep = 1024;
    return x;
  }();
  return t;
}

void create(Render* r) {
  if (!r->allocator) return;
  auto* st = static_cast<GlState*>(allocBlock(r->allocator, sizeof(GlState)));
  if (!st) return;
  std::memset(st, 0, sizeof *st);
  std::memset(st->colours, 128, sizeof st->colours);
  // Neither setting uses -1, so the first blended batch sets the blend function even if an opaque
  // batch has already made the cache valid.
  st->blendFunc = st->blendEquation = -1;
  r->backend = st;
  if (makeCurrent()) fixedGlState();
}

void destroy(Render* r) {
  freeBlock(r->allocator, r->backend);
  r->backend = nullptr;
}

bool ready(Render*) { return true; }
void setFrame(Render* r) { fitBuffer(r->frameWidth, r->frameHeight); }
bool setTargetTexture(Render*, Texture*) { return false; }
void stateChanged(Render*) {}

void setToon(Render* r, int32_t threshold, int32_t high, int32_t low) {
  // The levels are intensities (0..255) that scale colour channels.
  if (GlState* st = stateOf(r))
    st->toonThreshold = threshold, st->toonHigh = std::clamp(high, 0, 255), st->toonLow = std::clamp(low, 0, 255);
}

void flush(Render* r, int32_t count) {
  if (!beginDrawing(r)) return;
  GlState* st = stateOf(r);
  const GlApi& gl = api();
  frameIn(r);
  perFlushSetup(r);
  projection(r);
  gl.Enable(GL_DEPTH_TEST);
  // Clear obeys the depth mask, which a blended batch may have left off.
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  uint32_t currentKey = 0xFFFFFFFFu;
  const uint32_t* colours = nullptr;
  int32_t numColours = 0;
  st->texture = st->sphere = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const RenderPolygonRef& ref = r->polygons[r->sortIndex[i]];
    if (ref.materialKey != currentKey) {
      currentKey = ref.materialKey;
      const RenderMaterial& m = r->materials[materialOfKey(ref.materialKey)];
      if (m.texture != st->texture || m.sphere != st->sphere) {
        // The waiting corners belong to the old textures, and addCorners does not compare
        // textures.
        drawBatch(st);
        st->texture = m.texture, st->sphere = m.sphere;
      }
      colours = (!m.texture && m.figure) ? m.figure->colors : nullptr;
      numColours = (!m.texture && m.figure) ? m.figure->numColors : 0;
    }
    PolygonRecord rec;
    std::memcpy(&rec, ref.record, sizeof rec);
    addPolygon(r, st, rec, colours, numColours);
  }
  drawBatch(st);
  // The renderer must be done and have written its colours to our buffer before frameOut reads it.
  gl.Finish();
  frameOut(r);
  // Drops the pointers, as the textures may be freed before the next drawing.
  st->texture = st->sphere = nullptr;
}

int32_t flushStep(Render* r, int32_t count) {
  flush(r, count);
  return 0;
}

namespace {

// The rectangles draw at once; the frame is copied in and out around them
// so that they reach the caller's pixels.
void rectangle(Render* r, uint32_t mode, uint32_t pass, const Corner* quad, uint32_t colour) {
  GlState* st = stateOf(r);
  const GlApi& gl = api();
  frameIn(r);
  perFlushSetup(r);
  gl.Disable(GL_DEPTH_TEST);
  gl.DepthMask(GL_FALSE);
  gl.MatrixMode(GL_PROJECTION);
  gl.LoadIdentity();
  // Rectangles use whole pixels from the top left, not the 1/4096 units of projection.
  gl.Ortho(0, r->frameWidth, r->frameHeight, 0, -1, 1);
  gl.MatrixMode(GL_MODELVIEW);
  const Corner tris[6] = {quad[0], quad[1], quad[2], quad[2], quad[1], quad[3]};
  addCorners(st, mode, pass, GL_TRIANGLES, tris, 6, colour);
  drawBatch(st);
  gl.Finish();
  frameOut(r);
  st->texture = nullptr;
}

// The corners of a 2D rectangle cut to the frame (with a margin), so that no int
// argument overflows the corner sums; texel coordinates move with a cut edge.
struct RectCorners {
  int32_t left, top, right, bottom, u0, v0, u1, v1;
};

// Sums are taken in 64 bits, then each edge is held between -1 and the frame size plus 1. In a
// frame 240 wide, x -10, width 50 and u 0 give left -1, right 40, u0 9 and u1 50, so the visible
// texels stay in place.
RectCorners rectCorners(const Render* r, int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h) {
  const int64_t limitX = int64_t{r->frameWidth} + 1, limitY = int64_t{r->frameHeight} + 1;
  auto cut = [](int64_t p, int64_t limit) { return std::clamp<int64_t>(p, -1, limit); };
  const int64_t left = cut(x, limitX), top = cut(y, limitY);
  const int64_t right = cut(int64_t{x} + w, limitX), bottom = cut(int64_t{y} + h, limitY);
  auto texel = [](int64_t t) { return static_cast<int32_t>(t & 255); };
  return RectCorners{static_cast<int32_t>(left),   static_cast<int32_t>(top), static_cast<int32_t>(right),
                     static_cast<int32_t>(bottom), texel(u + (left - x)),     texel(v + (top - y)),
                     texel(u + (right - x)),       texel(v + (bottom - y))};
}

}  // namespace

// False means nothing could be drawn: no frame, state or context, or the texture in slot 0 fails
// its check. An empty rectangle counts as success.
bool drawRect(Render* r, int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h) {
  if (!beginDrawing(r) || !checkTexture(r->textures[0])) return false;
  stateOf(r)->texture = r->textures[0];
  const RectCorners c = rectCorners(r, x, y, u, v, w, h);
  if (c.right <= c.left || c.bottom <= c.top) return true;  // as in the software build: nothing to copy
  const Corner q[4] = {{c.left, c.top, 1, c.u0, c.v0, 255, 0, 0},
                       {c.right, c.top, 1, c.u1, c.v0, 255, 0, 0},
                       {c.left, c.bottom, 1, c.u0, c.v1, 255, 0, 0},
                       {c.right, c.bottom, 1, c.u1, c.v1, 255, 0, 0}};
  rectangle(r, 0x4010, kTextured, q, 0xFFFFFF);
  return true;
}

void fillRect(Render* r, uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!beginDrawing(r)) return;
  const RectCorners c = rectCorners(r, x, y, 0, 0, w, h);
  if (c.right <= c.left || c.bottom <= c.top) return;
  const Corner q[4] = {{c.left, c.top, 1, 0, 0, 255, 0, 0},
                       {c.right, c.top, 1, 0, 0, 255, 0, 0},
                       {c.left, c.bottom, 1, 0, 0, 255, 0, 0},
                       {c.right, c.bottom, 1, 0, 0, 255, 0, 0}};
  rectangle(r, 0x5010, 0, q, colour);
}

void figureReset(Figure* f) { std::memset(&f->rampTexture, 0, sizeof f->rampTexture); }
// Figure colours travel as vertex colours through addPolygon, so there is no ramp to bind.
bool figureBindRamps(Figure*) { return true; }
void listsEmptied(Render*) {}

void transformVertex(Render* r, const Atrans3i& m, int32_t x, int32_t y, int32_t z, int32_t index) {
  screen::transformVertex(r, m, x, y, z, index);
}
QueueResult queuePolygon(Render* r, int32_t material, const PolygonRecord& rec) {
  return screen::queuePolygon(r, material, rec);
}
bool growCamera(Render*, int32_t) { return true; }
// Kept as 24-bit RGB, the form addCorners splits into channels.
uint32_t primitiveColour(uint32_t rgb) { return rgb; }
bool spriteSize(Render* r, int32_t index, int32_t w, int32_t h, int32_t mode, int32_t& hw, int32_t& hh) {
  return screen::spriteSize(r, index, w, h, mode, hw, hh);
}
void figureMasks(const Render* r, const Figure* f, uint32_t& andMask, uint32_t& orBits) {
  screen::figureMasks(r, f, andMask, orBits);
}

}  // namespace l3d::backend

extern "C" {

void Render_fillRectRaw(Render* render, uint32_t color, int32_t x, int32_t y, int32_t width, int32_t height) {
  l3d::backend::fillRect(render, color, x, y, width, height);
}

// Returns false whether or not anything was drawn, so callers cannot read success from it.
bool Render_fillRect2(Render* render, uint32_t color, int32_t x, int32_t y, int32_t width, int32_t height) {
  l3d::backend::fillRect(render, color, x, y, width, height);
  return false;
}

}  // extern "C"
