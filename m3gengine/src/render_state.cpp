/*
 * Turns the parts of an appearance, the lights and the fog into OpenGL fixed-function calls.
 * Features a draw does not use are switched off explicitly, so state from the previous draw does
 * not leak into the next. Images and raw pixel words are uploaded through one shared cache of
 * texture names. The lighting and texture functions change the matrix mode and overwrite matrices,
 * so a caller has to select its mode and load its own model-view matrix after them.
 */
#include "render_state.h"

namespace m3g {

namespace {

// OpenGL guarantees at least eight lights, so GL_LIGHT0 to GL_LIGHT0 + 7 exist on every
// implementation.
constexpr std::int32_t kMaxLights = 8;
// Images uploaded as textures, keyed by their pixels' revision; the oldest goes first.
constexpr int kCachedTextures = 32;

// A name of 0 marks a slot never filled. The lookup tests it first, so an empty slot cannot match
// an image whose revision is 0.
struct CachedTexture {
  std::uint32_t revision = 0;
  GLuint name = 0;
};

struct TextureCache {
  CachedTexture entries[kCachedTextures];
  int next = 0;
  // Kept outside the ring, so image uploads never evict it; applyPixelTexture refills it on every
  // call.
  GLuint pixelTexture = 0;
};

TextureCache& textureCache() {
  static TextureCache cache;
  return cache;
}

GLenum glFormat(std::int32_t format) {
  switch (format) {
    case M3G_IMAGE_ALPHA: return GL_ALPHA;
    case M3G_IMAGE_LUMINANCE: return GL_LUMINANCE;
    case M3G_IMAGE_LUMINANCE_ALPHA: return GL_LUMINANCE_ALPHA;
    case M3G_IMAGE_RGB: return GL_RGB;
    default: return GL_RGBA;
  }
}

// Binds the image's texture on the active unit, uploading it when its pixels changed.
void bindImage(const GlApi& gl, const Image2D& image) {
  TextureCache& cache = textureCache();
  // A hit does not move the entry: slots are replaced in upload order, not by last use.
  for (const CachedTexture& e : cache.entries)
    if (e.name && e.revision == image.revision) {
      gl.BindTexture(GL_TEXTURE_2D, e.name);
      return;
    }
  // On a miss the ring's next slot is overwritten. After slot 31 the index wraps, (31 + 1) % 32 =
  // 0, so the 33rd upload reuses the first slot and its texture name.
  CachedTexture& slot = cache.entries[cache.next];
  cache.next = (cache.next + 1) % kCachedTextures;
  if (!slot.name) gl.GenTextures(1, &slot.name);
  slot.revision = image.revision;
  gl.BindTexture(GL_TEXTURE_2D, slot.name);
  // Rows are packed without padding. A 3-pixel RGB row takes 9 bytes, and GL's default alignment
  // of 4 would step 12 and skew the picture.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Has to precede the upload, because specifying level 0 is what triggers building the smaller
  // levels that minFilter may ask for.
  gl.TexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
  const GLenum format = glFormat(image.format);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(format), image.width, image.height, 0, format, GL_UNSIGNED_BYTE,
                image.pixels.data());
}

// imageFilter chooses the sampling within a level, levelFilter the choice between levels. Linear
// levels with a nearest image give GL_NEAREST_MIPMAP_LINEAR; any other levelFilter value uses the
// base level alone.
GLint minFilter(std::int32_t levelFilter, std::int32_t imageFilter) {
  const bool linear = imageFilter == M3G_FILTER_LINEAR;
  switch (levelFilter) {
    case M3G_FILTER_NEAREST: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case M3G_FILTER_LINEAR: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default: return linear ? GL_LINEAR : GL_NEAREST;
  }
}

GLint envMode(std::int32_t blending) {
  switch (blending) {
    case M3G_FUNC_ADD: return GL_ADD;
    case M3G_FUNC_BLEND: return GL_BLEND;
    case M3G_FUNC_DECAL: return GL_DECAL;
    case M3G_FUNC_REPLACE: return GL_REPLACE;
    default: return GL_MODULATE;
  }
}

GLint wrapMode(std::int32_t wrap) { return wrap == M3G_WRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT; }

// Needs a non-null image and coordinates for the unit, which applyTextures checks. Filters and
// wrapping belong to the GL texture object, so they are set on each use: two Texture2D objects may
// share one cached image.
void setTexture(const GlApi& gl, int unit, const Texture2D& t, const Vertices& v) {
  gl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
  // The coordinate array has its own unit selector, separate from the one for texture state, so
  // both must be moved.
  gl.ClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
  gl.Enable(GL_TEXTURE_2D);
  bindImage(gl, *t.image);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.imageFilter == M3G_FILTER_LINEAR ? GL_LINEAR : GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter(t.levelFilter, t.imageFilter));
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode(t.wrapS));
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode(t.wrapT));
  gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode(t.blending));
  float colour[4];
  toFloats(t.blendColor | 0xFF000000u, colour);
  gl.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
  gl.MatrixMode(GL_TEXTURE);
  loadMatrix(gl, t.composite());
  gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
  // GL keeps only the pointer, so the coordinate storage must stay alive and unmoved until the
  // draw is issued.
  gl.TexCoordPointer(v.texComponents[unit], GL_FLOAT, 0, v.texCoords[unit].data());
}

void disableUnit(const GlApi& gl, int unit) {
  gl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
  gl.ClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
  gl.Disable(GL_TEXTURE_2D);
  gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.MatrixMode(GL_TEXTURE);
  gl.LoadIdentity();
}

// GL transforms the position and spot direction by the model-view matrix current at the call, so
// the light-to-camera matrix must already be loaded.
void setLight(const GlApi& gl, GLenum id, const Light& light) {
  const float zero[4] = {0, 0, 0, 1};
  float colour[4];
  toFloats(0xFF000000u | std::uint32_t(light.color), colour);
  // Intensity scales only red, green and blue; alpha stays 1.
  for (int i = 0; i < 3; ++i) colour[i] *= light.intensity;
  const bool ambient = light.mode == M3G_AMBIENT;
  gl.Lightfv(id, GL_AMBIENT, ambient ? colour : zero);
  gl.Lightfv(id, GL_DIFFUSE, ambient ? zero : colour);
  gl.Lightfv(id, GL_SPECULAR, ambient ? zero : colour);
  // Directional lights shine down their own -z axis; the others sit at their origin.
  const float directional[4] = {0, 0, 1, 0}, positional[4] = {0, 0, 0, 1}, down[3] = {0, 0, -1};
  // A w of 0 makes the vector a direction towards the light, hence +z for light travelling along
  // -z. An ambient light has black diffuse and specular, so its direction has no effect.
  gl.Lightfv(id, GL_POSITION, light.mode == M3G_DIRECTIONAL || ambient ? directional : positional);
  gl.Lightfv(id, GL_SPOT_DIRECTION, down);
  // 180 is GL's special value for a light without a cone.
  gl.Lightf(id, GL_SPOT_CUTOFF, light.mode == M3G_SPOT ? light.spotAngle : 180.0f);
  gl.Lightf(id, GL_SPOT_EXPONENT, light.mode == M3G_SPOT ? light.spotExponent : 0.0f);
  // Coefficients 1, 0, 0 give a constant factor of 1. With 1, 0.5, 0 a light at distance 2 is
  // scaled by 1 / (1 + 0.5 * 2) = 0.5.
  const bool attenuated = light.mode == M3G_OMNI || light.mode == M3G_SPOT;
  gl.Lightf(id, GL_CONSTANT_ATTENUATION, attenuated ? light.attenuation[0] : 1.0f);
  gl.Lightf(id, GL_LINEAR_ATTENUATION, attenuated ? light.attenuation[1] : 0.0f);
  gl.Lightf(id, GL_QUADRATIC_ATTENUATION, attenuated ? light.attenuation[2] : 0.0f);
}

}  // namespace

// Reorders 0xAARRGGBB into red, green, blue, alpha: 0x80FF0000 becomes 1, 0, 0, 0.502.
void toFloats(std::uint32_t argb, float* rgba) {
  rgba[0] = float((argb >> 16) & 255) / 255.0f;
  rgba[1] = float((argb >> 8) & 255) / 255.0f;
  rgba[2] = float(argb & 255) / 255.0f;
  rgba[3] = float(argb >> 24) / 255.0f;
}

// Mat4 is stored by rows while GL reads columns, hence the transpose. It replaces the matrix of
// whichever mode is current.
void loadMatrix(const GlApi& gl, const Mat4& m) {
  const Mat4 columns = transposed(m);
  gl.LoadMatrixf(columns.m);
}

// A null mode means a default-constructed one. Without a depth buffer both testing and writing are
// off, whatever the mode says.
void applyCompositing(const GlApi& gl, const CompositingMode* mode, bool depthBuffer) {
  static const CompositingMode defaults;
  const CompositingMode& c = mode ? *mode : defaults;
  if (depthBuffer && c.depthTest) {
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
  } else {
    gl.Disable(GL_DEPTH_TEST);
  }
  gl.DepthMask(depthBuffer && c.depthWrite ? GL_TRUE : GL_FALSE);
  const GLboolean colour = c.colorWrite ? GL_TRUE : GL_FALSE;
  gl.ColorMask(colour, colour, colour, c.alphaWrite ? GL_TRUE : GL_FALSE);
  // At threshold 0 every fragment would pass, so the test is turned off.
  if (c.alphaThreshold > 0.0f) {
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_GEQUAL, c.alphaThreshold);
  } else {
    gl.Disable(GL_ALPHA_TEST);
  }
  if (c.depthOffsetFactor != 0.0f || c.depthOffsetUnits != 0.0f) {
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonOffset(c.depthOffsetFactor, c.depthOffsetUnits);
  } else {
    gl.Disable(GL_POLYGON_OFFSET_FILL);
  }
  switch (c.blending) {
    case M3G_ALPHA:
      gl.Enable(GL_BLEND);
      gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case M3G_ALPHA_ADD:
      gl.Enable(GL_BLEND);
      gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    case M3G_MODULATE:
      gl.Enable(GL_BLEND);
      gl.BlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
    case M3G_MODULATE_X2:
      gl.Enable(GL_BLEND);
      // Sums source * destination twice: 0.5 over 0.5 gives 0.25 + 0.25 = 0.5.
      gl.BlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
      break;
    default: gl.Disable(GL_BLEND); break;
  }
}

void applyPolygonMode(const GlApi& gl, const PolygonMode* mode) {
  static const PolygonMode defaults;
  const PolygonMode& p = mode ? *mode : defaults;
  gl.FrontFace(p.winding == M3G_WINDING_CW ? GL_CW : GL_CCW);
  if (p.culling == M3G_CULL_NONE) {
    gl.Disable(GL_CULL_FACE);
  } else {
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(p.culling == M3G_CULL_FRONT ? GL_FRONT : GL_BACK);
  }
  gl.ShadeModel(p.shading == M3G_SHADE_FLAT ? GL_FLAT : GL_SMOOTH);
  gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, p.twoSidedLighting ? 1 : 0);
}

void applyLighting(const GlApi& gl, const HVec<LightSlot>& lights, const Material* material, const Mat4& view,
                   std::int32_t scope, float alpha) {
  // Clears lights left on by an earlier draw with another scope.
  for (int i = 0; i < kMaxLights; ++i) gl.Disable(GLenum(GL_LIGHT0 + i));
  // While tracking is on, the current colour overrides ambient and diffuse, so it must be off
  // before the material is set.
  gl.Disable(GL_COLOR_MATERIAL);
  if (!material) {
    gl.Disable(GL_LIGHTING);
    return;
  }
  gl.Enable(GL_LIGHTING);
  const float none[4] = {0, 0, 0, 1};
  // GL's own global ambient is a dark grey, which would brighten every lit surface.
  gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
  float c[4];
  toFloats(material->ambient | 0xFF000000u, c);
  gl.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
  toFloats(material->diffuse, c);
  // Lit alpha comes from the diffuse colour alone: 0x80 with an alpha of 0.5 gives about 0.25.
  c[3] *= alpha;
  gl.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
  toFloats(material->emissive | 0xFF000000u, c);
  gl.Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
  toFloats(material->specular | 0xFF000000u, c);
  gl.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
  gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, material->shininess);
  if (material->vertexColorTracking) {
    gl.ColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    gl.Enable(GL_COLOR_MATERIAL);
  }
  gl.MatrixMode(GL_MODELVIEW);
  int unit = 0;
  for (const LightSlot& slot : lights) {
    if (unit == kMaxLights) break;
    if (!slot.light || !slot.light->renderingEnabled || (slot.light->scope & scope) == 0) continue;
    // The unit advances only for accepted lights, so skipped ones use up none of the eight. Scopes
    // 6 and 3 share bit 2 and match; 4 and 3 do not.
    const GLenum id = GLenum(GL_LIGHT0 + unit++);
    loadMatrix(gl, multiply(view, slot.transform));
    setLight(gl, id, *slot.light);
    gl.Enable(id);
  }
}

void applyFog(const GlApi& gl, const Fog* fog) {
  if (!fog) {
    gl.Disable(GL_FOG);
    return;
  }
  gl.Enable(GL_FOG);
  gl.Fogi(GL_FOG_MODE, fog->mode == M3G_FOG_EXPONENTIAL ? GL_EXP : GL_LINEAR);
  gl.Fogf(GL_FOG_START, fog->nearDistance);
  gl.Fogf(GL_FOG_END, fog->farDistance);
  gl.Fogf(GL_FOG_DENSITY, fog->density);
  float c[4];
  toFloats(fog->color | 0xFF000000u, c);
  gl.Fogfv(GL_FOG_COLOR, c);
}

void applyTextures(const GlApi& gl, const Appearance& a, const Vertices& v) {
  for (int unit = 0; unit < Vertices::kUnits; ++unit) {
    const Texture2D* t = a.textures[unit].get();
    if (t && t->image && !v.texCoords[unit].empty()) setTexture(gl, unit, *t, v);
    else disableUnit(gl, unit);
  }
  // Leaves unit 0 selected for later calls that name no unit.
  gl.ActiveTexture(GL_TEXTURE0);
  gl.ClientActiveTexture(GL_TEXTURE0);
}

void applyPixelTexture(const GlApi& gl, const std::uint32_t* words, std::int32_t width, std::int32_t height) {
  // Done first, because disableUnit leaves its own unit selected.
  disableUnit(gl, 1);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.ClientActiveTexture(GL_TEXTURE0);
  gl.Enable(GL_TEXTURE_2D);
  TextureCache& cache = textureCache();
  if (!cache.pixelTexture) gl.GenTextures(1, &cache.pixelTexture);
  gl.BindTexture(GL_TEXTURE_2D, cache.pixelTexture);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
  // 0xAARRGGBB words are B, G, R, A bytes on a little-endian host.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, words);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // GL's default minifying filter needs mipmaps, and this texture has only level 0.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  gl.MatrixMode(GL_TEXTURE);
  gl.LoadIdentity();
}

void disableTextures(const GlApi& gl) {
  // Counts down so that unit 0 is the one left selected.
  for (int unit = Vertices::kUnits - 1; unit >= 0; --unit) disableUnit(gl, unit);
}

}  // namespace m3g
