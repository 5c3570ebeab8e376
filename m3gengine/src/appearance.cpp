// Images and the rendering-state objects: Appearance, CompositingMode, PolygonMode,
// Material, Fog, Texture2D and Background. They hold state only; drawing reads it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "objects.h"

namespace m3g {

// Puts animated float channels into an ARGB word. Each is clamped to 0..1 and rounded to 0..255,
// so 0.5 becomes 127.5 and then 128. With old = 0xFF102030, an alpha of 0.5 gives 0x80102030, and
// the colour (1, 0.5, 0) gives 0xFFFF8000.
std::uint32_t animatedColor(std::uint32_t old, const float* v, std::int32_t components, bool alphaOnly) {
  auto channel = [](float f) {
    const float c = f < 0 ? 0.0f : f > 1 ? 1.0f : f;
    return std::uint32_t(std::lround(c * 255.0f));
  };
  if (alphaOnly) return (old & 0x00FFFFFF) | channel(v[0]) << 24;
  // Too few values for a colour leave it unchanged and keep v[1] and v[2] from being read past the
  // end.
  if (components < 3) return old;
  return (old & 0xFF000000) | channel(v[0]) << 16 | channel(v[1]) << 8 | channel(v[2]);
}

void Texture2D::visitOwnReferences(const RefVisitor& visit) const {
  if (image) visit(image.get());
}

// Only the colour is decided here; every other property is left to the Transformable base,
// matching the split in applyProperty.
bool Texture2D::acceptsProperty(std::int32_t property, std::int32_t components) const {
  return property == M3G_PROP_COLOR ? components == 3 : Transformable::acceptsProperty(property, components);
}

void Texture2D::applyProperty(std::int32_t property, const float* value, std::int32_t components) {
  // Passing false keeps the top byte of blendColor as it was.
  if (property == M3G_PROP_COLOR) blendColor = animatedColor(blendColor, value, components, false);
  else Transformable::applyProperty(property, value, components);
}

// Maps one target bit to its field. A mask of several bits matches no case and gives null, so
// m3gSetMaterialColor calls this once per bit.
std::uint32_t* Material::color(std::int32_t target) {
  switch (target) {
    case M3G_MATERIAL_AMBIENT: return &ambient;
    case M3G_MATERIAL_DIFFUSE: return &diffuse;
    case M3G_MATERIAL_EMISSIVE: return &emissive;
    case M3G_MATERIAL_SPECULAR: return &specular;
    default: return nullptr;
  }
}

// The counts match what applyProperty reads: one value for alpha and shininess, three for a
// colour.
bool Material::acceptsProperty(std::int32_t property, std::int32_t components) const {
  switch (property) {
    case M3G_PROP_ALPHA:
    case M3G_PROP_SHININESS: return components == 1;
    case M3G_PROP_AMBIENT_COLOR:
    case M3G_PROP_DIFFUSE_COLOR:
    case M3G_PROP_EMISSIVE_COLOR:
    case M3G_PROP_SPECULAR_COLOR: return components == 3;
    default: return false;
  }
}

void Material::applyProperty(std::int32_t property, const float* v, std::int32_t components) {
  switch (property) {
    // The material's alpha is the top byte of the diffuse colour, so alpha and diffuse tracks
    // change separate parts of the same word.
    case M3G_PROP_ALPHA: diffuse = animatedColor(diffuse, v, components, true); break;
    // Animated values are clamped to 0..128 where m3gSetShininess would refuse them: 150 becomes
    // 128.
    case M3G_PROP_SHININESS: shininess = v[0] < 0 ? 0.0f : v[0] > 128 ? 128.0f : v[0]; break;
    case M3G_PROP_AMBIENT_COLOR: ambient = animatedColor(ambient, v, components, false); break;
    case M3G_PROP_DIFFUSE_COLOR: diffuse = animatedColor(diffuse, v, components, false); break;
    case M3G_PROP_EMISSIVE_COLOR: emissive = animatedColor(emissive, v, components, false); break;
    case M3G_PROP_SPECULAR_COLOR: specular = animatedColor(specular, v, components, false); break;
    default: break;
  }
}

bool Fog::acceptsProperty(std::int32_t property, std::int32_t components) const {
  switch (property) {
    case M3G_PROP_COLOR: return components == 3;
    case M3G_PROP_DENSITY:
    case M3G_PROP_FAR_DISTANCE:
    case M3G_PROP_NEAR_DISTANCE: return components == 1;
    default: return false;
  }
}

void Fog::applyProperty(std::int32_t property, const float* v, std::int32_t components) {
  switch (property) {
    case M3G_PROP_COLOR: color = animatedColor(color, v, components, false); break;
    // A negative density becomes 0, while the two distances below are taken as they come.
    case M3G_PROP_DENSITY: density = v[0] < 0 ? 0.0f : v[0]; break;
    case M3G_PROP_FAR_DISTANCE: farDistance = v[0]; break;
    case M3G_PROP_NEAR_DISTANCE: nearDistance = v[0]; break;
    default: break;
  }
}

// Visits just the links that are set; empty texture units are passed over, so gaps between units
// do no harm.
void Appearance::visitOwnReferences(const RefVisitor& visit) const {
  if (compositingMode) visit(compositingMode.get());
  if (fog) visit(fog.get());
  if (polygonMode) visit(polygonMode.get());
  if (material) visit(material.get());
  for (const auto& t : textures)
    if (t) visit(t.get());
}

void Background::visitOwnReferences(const RefVisitor& visit) const {
  if (image) visit(image.get());
}

bool Background::acceptsProperty(std::int32_t property, std::int32_t components) const {
  switch (property) {
    case M3G_PROP_ALPHA: return components == 1;
    case M3G_PROP_COLOR: return components == 3;
    // A crop track may carry two or four values; applyCrop receives the count to tell them apart.
    case M3G_PROP_CROP: return components == 2 || components == 4;
    default: return false;
  }
}

void Background::applyProperty(std::int32_t property, const float* v, std::int32_t components) {
  switch (property) {
    // Alpha and colour tracks share one ARGB word, each leaving the other's bits alone.
    case M3G_PROP_ALPHA: color = animatedColor(color, v, components, true); break;
    case M3G_PROP_COLOR: color = animatedColor(color, v, components, false); break;
    case M3G_PROP_CROP: applyCrop(&crop, v, components); break;
    default: break;
  }
}

// One counter serves all images, starting at 1, so a new image and a rewritten one both get a
// number not handed out before, until the 32-bit count wraps.
std::uint32_t nextImageRevision() {
  static std::uint32_t last = 0;
  return ++last;
}

}  // namespace m3g

using namespace m3g;

namespace {

// Makes a default object and returns its handle. Running out of memory becomes handle 0, so that
// exception does not reach the caller of the API.
template <class T>
M3gHandle create() {
  try {
    return allocObject<T>()->handle;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// v & (v - 1) clears the lowest set bit, leaving 0 only when there was just one: 64 & 63 is 0, but
// 96 & 95 is 64. The first test excludes 0 and negative sizes.
bool isPowerOfTwo(std::int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// A new image of a format and size, pixels zero; null with the error set.
Image2D* newImage(std::int32_t format, std::int32_t width, std::int32_t height, bool isMutable, std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  const std::int32_t bpp = m3gImageBytesPerPixel(format);
  // A byte count of 0 marks an unknown format.
  if (bpp == 0 || width <= 0 || height <= 0) {
    setError(error, M3G_ILLEGAL_ARGUMENT);
    return nullptr;
  }
  // Widened to 64 bits before multiplying: 32768 x 32768 x 4 is 4294967296, above the limit of
  // 2147483647, and would wrap in 32 bits. Such a size is reported as lack of memory, not as a bad
  // argument.
  if (std::int64_t(width) * height * bpp > std::numeric_limits<std::int32_t>::max()) {
    setError(error, M3G_OUT_OF_MEMORY);
    return nullptr;
  }
  try {
    // hold owns the new object while the pixels are allocated, so an exception from resize
    // releases it.
    auto hold = Ref<Image2D>::adopt(allocObject<Image2D>());
    hold->format = format;
    hold->width = width;
    hold->height = height;
    hold->isMutable = isMutable;
    hold->revision = nextImageRevision();
    hold->pixels.resize(std::size_t(width) * height * bpp);
    // Adds the reference that outlives hold. Without it, hold would drop its own on return and the
    // caller would receive an image already let go.
    retainObject(hold.get());
    Image2D* image = hold.get();
    return image;
  } catch (const std::bad_alloc&) {
    setError(error, M3G_OUT_OF_MEMORY);
    return nullptr;
  }
}

// The new image's handle, or 0 when it was not made.
M3gHandle handleOf(Image2D* image) { return image ? image->handle : 0; }

}  // namespace

// Returns 0 for an unknown format, which the image constructors use as their format check.
std::int32_t m3gImageBytesPerPixel(std::int32_t format) {
  switch (format) {
    case M3G_IMAGE_ALPHA:
    case M3G_IMAGE_LUMINANCE: return 1;
    case M3G_IMAGE_LUMINANCE_ALPHA: return 2;
    case M3G_IMAGE_RGB: return 3;
    case M3G_IMAGE_RGBA: return 4;
    default: return 0;
  }
}

M3gHandle m3gCreateImage2D(std::int32_t format, std::int32_t width, std::int32_t height, const std::uint8_t* pixels,
                           std::int32_t* error) {
  if (!pixels) {
    setError(error, M3G_NULL_ARGUMENT);
    return 0;
  }
  Image2D* image = newImage(format, width, height, false, error);
  // The size comes from the new image, so pixels must hold width * height * bytes per pixel, with
  // no padding between rows.
  if (image) std::memcpy(image->pixels.data(), pixels, image->pixels.size());
  return handleOf(image);
}

// Expands one-byte indices into full pixels at creation; the palette is not kept, and the result
// is an ordinary immutable image.
M3gHandle m3gCreatePalettedImage2D(std::int32_t format, std::int32_t width, std::int32_t height,
                                   const std::uint8_t* indices, const std::uint8_t* palette, std::int32_t paletteBytes,
                                   std::int32_t* error) {
  if (!indices || !palette) {
    setError(error, M3G_NULL_ARGUMENT);
    return 0;
  }
  const std::int32_t bpp = m3gImageBytesPerPixel(format);
  // Tested before the image is made, so a bad palette size costs no allocation.
  if (bpp == 0 || paletteBytes < 0) {
    setError(error, M3G_ILLEGAL_ARGUMENT);
    return 0;
  }
  Image2D* image = newImage(format, width, height, false, error);
  if (!image) return 0;
  // An index past the palette reads as 0, so a short palette cannot reach past its end.
  const std::int32_t entries = std::min(paletteBytes / bpp, 256);
  const std::size_t count = std::size_t(width) * height;
  for (std::size_t i = 0; i < count; ++i)
    if (indices[i] < entries) std::memcpy(&image->pixels[i * bpp], palette + std::size_t(indices[i]) * bpp, bpp);
  return image->handle;
}

// Starts with zero pixels, to be filled through m3gImageSet.
M3gHandle m3gCreateMutableImage2D(std::int32_t format, std::int32_t width, std::int32_t height, std::int32_t* error) {
  return handleOf(newImage(format, width, height, true, error));
}

// Overwrites a rectangle of a mutable image from tightly packed rows. All checks come before the
// first copy, so a refused call changes no pixel.
std::int32_t m3gImageSet(M3gHandle image, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                         const std::uint8_t* pixels) {
  auto* img = as<Image2D>(image);
  if (!img) return M3G_NO_ERROR;
  if (!pixels) return M3G_NULL_ARGUMENT;
  if (!img->isMutable) return M3G_ILLEGAL_STATE;
  // The sums are formed in 64 bits, since x = 2147483647 with width 1 would overflow in 32 and
  // could slip past the bound.
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || std::int64_t(x) + width > img->width ||
      std::int64_t(y) + height > img->height)
    return M3G_ILLEGAL_ARGUMENT;
  const std::size_t bpp = std::size_t(m3gImageBytesPerPixel(img->format));
  // The destination steps by the image's width, the source by the rectangle's. In an RGB image 8
  // wide, x = 2 and y = 1 start at byte (1 * 8 + 2) * 3 = 30, and the next row at 54.
  for (std::int32_t row = 0; row < height; ++row)
    std::memcpy(&img->pixels[((std::size_t(y) + row) * img->width + x) * bpp], pixels + std::size_t(row) * width * bpp,
                std::size_t(width) * bpp);
  // A new number lets whoever remembers the former one notice that the pixels changed.
  img->revision = nextImageRevision();
  return M3G_NO_ERROR;
}

bool m3gImageIsMutable(M3gHandle image) {
  auto* img = as<Image2D>(image);
  return img && img->isMutable;
}

std::int32_t m3gImageFormat(M3gHandle image) {
  auto* img = as<Image2D>(image);
  return img ? img->format : 0;
}

std::int32_t m3gImageWidth(M3gHandle image) {
  auto* img = as<Image2D>(image);
  return img ? img->width : 0;
}

std::int32_t m3gImageHeight(M3gHandle image) {
  auto* img = as<Image2D>(image);
  return img ? img->height : 0;
}

// Points into the image's own buffer: later m3gImageSet calls show through it, and it must not be
// used once the image is gone.
const std::uint8_t* m3gImagePixels(M3gHandle image) {
  auto* img = as<Image2D>(image);
  return img ? img->pixels.data() : nullptr;
}

// Appearance.
M3gHandle m3gCreateAppearance() { return create<Appearance>(); }

std::int32_t m3gSetLayer(M3gHandle appearance, std::int32_t layer) {
  auto* a = as<Appearance>(appearance);
  if (!a) return M3G_NO_ERROR;
  // Both ends are allowed, and a refused value leaves the former layer in place.
  if (layer < -63 || layer > 63) return M3G_ILLEGAL_ARGUMENT;
  a->layer = layer;
  return M3G_NO_ERROR;
}

std::int32_t m3gLayer(M3gHandle appearance) {
  auto* a = as<Appearance>(appearance);
  return a ? a->layer : 0;
}

// Generates a setter and getter pair for one link of Appearance. The setter passes on the code
// from setLink; with an unknown appearance it does nothing and reports no error.
#define M3G_LINK(Name, Type, field)                                   \
  std::int32_t m3gSet##Name(M3gHandle appearance, M3gHandle object) { \
    auto* a = as<Appearance>(appearance);                             \
    return a ? setLink<Type>(&a->field, object) : M3G_NO_ERROR;       \
  }                                                                   \
  M3gHandle m3g##Name(M3gHandle appearance) {                         \
    auto* a = as<Appearance>(appearance);                             \
    return a ? linked(a->field) : 0;                                  \
  }
// Expands to m3gSetFog and m3gFog; the lines after it work alike.
M3G_LINK(Fog, Fog, fog)
M3G_LINK(PolygonMode, PolygonMode, polygonMode)
M3G_LINK(CompositingMode, CompositingMode, compositingMode)
M3G_LINK(Material, Material, material)
#undef M3G_LINK

std::int32_t m3gSetTexture(M3gHandle appearance, std::int32_t unit, M3gHandle texture) {
  auto* a = as<Appearance>(appearance);
  if (!a) return M3G_NO_ERROR;
  // The unit must be checked before it indexes the fixed texture array.
  if (unit < 0 || unit >= Appearance::kTextureUnits) return M3G_INDEX_OUT_OF_RANGE;
  return setLink(&a->textures[unit], texture);
}

// A result of 0 can mean an empty unit, an unknown appearance or a bad unit; only the last sets an
// error.
M3gHandle m3gTexture(M3gHandle appearance, std::int32_t unit, std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  auto* a = as<Appearance>(appearance);
  if (!a) return 0;
  if (unit < 0 || unit >= Appearance::kTextureUnits) {
    setError(error, M3G_INDEX_OUT_OF_RANGE);
    return 0;
  }
  return linked(a->textures[unit]);
}

// CompositingMode.
M3gHandle m3gCreateCompositingMode() { return create<CompositingMode>(); }

std::int32_t m3gSetBlending(M3gHandle mode, std::int32_t blending) {
  auto* c = as<CompositingMode>(mode);
  if (!c) return M3G_NO_ERROR;
  // Depends on the blending constants being consecutive from M3G_ALPHA to M3G_REPLACE.
  if (blending < M3G_ALPHA || blending > M3G_REPLACE) return M3G_ILLEGAL_ARGUMENT;
  c->blending = blending;
  return M3G_NO_ERROR;
}

std::int32_t m3gBlending(M3gHandle mode) {
  auto* c = as<CompositingMode>(mode);
  return c ? c->blending : 0;
}

std::int32_t m3gSetAlphaThreshold(M3gHandle mode, float threshold) {
  auto* c = as<CompositingMode>(mode);
  if (!c) return M3G_NO_ERROR;
  // The negated form also refuses NaN, which would pass a test for being below 0 or above 1.
  if (!(threshold >= 0.0f && threshold <= 1.0f)) return M3G_ILLEGAL_ARGUMENT;
  c->alphaThreshold = threshold;
  return M3G_NO_ERROR;
}

float m3gAlphaThreshold(M3gHandle mode) {
  auto* c = as<CompositingMode>(mode);
  return c ? c->alphaThreshold : 0.0f;
}

namespace {

// Gives the address of a flag, so the setter and the getter share one numbering. Unknown numbers
// give null, which both must test for.
bool* compositingFlag(CompositingMode* c, std::int32_t which) {
  switch (which) {
    case 0: return &c->alphaWrite;
    case 1: return &c->colorWrite;
    case 2: return &c->depthWrite;
    case 3: return &c->depthTest;
    default: return nullptr;
  }
}

// The PolygonMode counterpart, with its own numbering: 0 here is two-sided lighting, not alpha
// writing.
bool* polygonFlag(PolygonMode* p, std::int32_t which) {
  switch (which) {
    case 0: return &p->twoSidedLighting;
    case 1: return &p->localCameraLighting;
    case 2: return &p->perspectiveCorrection;
    default: return nullptr;
  }
}

}  // namespace

void m3gSetCompositingFlag(M3gHandle mode, std::int32_t which, bool enable) {
  auto* c = as<CompositingMode>(mode);
  // An unknown handle and an unknown flag number both end as null here, and the call then changes
  // nothing.
  if (bool* f = c ? compositingFlag(c, which) : nullptr) *f = enable;
}

bool m3gCompositingFlag(M3gHandle mode, std::int32_t which) {
  auto* c = as<CompositingMode>(mode);
  const bool* f = c ? compositingFlag(c, which) : nullptr;
  // An unknown flag reads as false, the same as one that is switched off.
  return f && *f;
}

// Both values are stored as given, without a range check.
void m3gSetDepthOffset(M3gHandle mode, float factor, float units) {
  if (auto* c = as<CompositingMode>(mode)) {
    c->depthOffsetFactor = factor;
    c->depthOffsetUnits = units;
  }
}

float m3gDepthOffsetFactor(M3gHandle mode) {
  auto* c = as<CompositingMode>(mode);
  return c ? c->depthOffsetFactor : 0.0f;
}

float m3gDepthOffsetUnits(M3gHandle mode) {
  auto* c = as<CompositingMode>(mode);
  return c ? c->depthOffsetUnits : 0.0f;
}

// PolygonMode.
M3gHandle m3gCreatePolygonMode() { return create<PolygonMode>(); }

namespace {

// Common setter for the enumerated fields of PolygonMode: the member pointer picks the field, and
// first and last bound the accepted constants, which therefore have to be consecutive.
std::int32_t setChoice(M3gHandle mode, std::int32_t PolygonMode::*field, std::int32_t value, std::int32_t first,
                       std::int32_t last) {
  auto* p = as<PolygonMode>(mode);
  if (!p) return M3G_NO_ERROR;
  if (value < first || value > last) return M3G_ILLEGAL_ARGUMENT;
  p->*field = value;
  return M3G_NO_ERROR;
}

// Reads a field chosen by member pointer; 0 stands for an unknown handle.
std::int32_t choice(M3gHandle mode, std::int32_t PolygonMode::*field) {
  auto* p = as<PolygonMode>(mode);
  return p ? p->*field : 0;
}

}  // namespace

std::int32_t m3gSetCulling(M3gHandle p, std::int32_t mode) {
  return setChoice(p, &PolygonMode::culling, mode, M3G_CULL_BACK, M3G_CULL_NONE);
}
std::int32_t m3gCulling(M3gHandle p) { return choice(p, &PolygonMode::culling); }
std::int32_t m3gSetWinding(M3gHandle p, std::int32_t mode) {
  return setChoice(p, &PolygonMode::winding, mode, M3G_WINDING_CCW, M3G_WINDING_CW);
}
std::int32_t m3gWinding(M3gHandle p) { return choice(p, &PolygonMode::winding); }
std::int32_t m3gSetShading(M3gHandle p, std::int32_t mode) {
  return setChoice(p, &PolygonMode::shading, mode, M3G_SHADE_FLAT, M3G_SHADE_SMOOTH);
}
std::int32_t m3gShading(M3gHandle p) { return choice(p, &PolygonMode::shading); }

void m3gSetPolygonFlag(M3gHandle mode, std::int32_t which, bool enable) {
  auto* p = as<PolygonMode>(mode);
  if (bool* f = p ? polygonFlag(p, which) : nullptr) *f = enable;
}

bool m3gPolygonFlag(M3gHandle mode, std::int32_t which) {
  auto* p = as<PolygonMode>(mode);
  const bool* f = p ? polygonFlag(p, which) : nullptr;
  return f && *f;
}

// Material.
M3gHandle m3gCreateMaterial() { return create<Material>(); }

// Writes the same colour to each target named in the bit mask, so ambient and diffuse together
// take two passes of the loop with one argb value.
std::int32_t m3gSetMaterialColor(M3gHandle material, std::int32_t targets, std::int32_t argb) {
  auto* m = as<Material>(material);
  if (!m) return M3G_NO_ERROR;
  constexpr std::int32_t kAll =
      M3G_MATERIAL_AMBIENT | M3G_MATERIAL_DIFFUSE | M3G_MATERIAL_EMISSIVE | M3G_MATERIAL_SPECULAR;
  // An empty mask or any stray bit is refused before a field is touched, so a call never sets just
  // some of its targets.
  if (targets == 0 || (targets & ~kAll) != 0) return M3G_ILLEGAL_ARGUMENT;
  // Walks the single bits from ambient to specular. Bits outside kAll are already refused, so
  // color(bit) finds a field for every bit that is set.
  for (std::int32_t bit = M3G_MATERIAL_AMBIENT; bit <= M3G_MATERIAL_SPECULAR; bit <<= 1)
    if (targets & bit) *m->color(bit) = std::uint32_t(argb);
  return M3G_NO_ERROR;
}

// Reads one target at a time; a mask of several bits gives 0. The alpha byte is removed for the
// other colours because the setter stores argb whole in each.
std::int32_t m3gMaterialColor(M3gHandle material, std::int32_t target) {
  auto* m = as<Material>(material);
  const std::uint32_t* c = m ? m->color(target) : nullptr;
  if (!c) return 0;
  // Only the diffuse colour carries alpha.
  return std::int32_t(target == M3G_MATERIAL_DIFFUSE ? *c : *c & 0x00FFFFFF);
}

std::int32_t m3gSetShininess(M3gHandle material, float shininess) {
  auto* m = as<Material>(material);
  if (!m) return M3G_NO_ERROR;
  // NaN fails both comparisons and is refused with the values outside 0..128.
  if (!(shininess >= 0.0f && shininess <= 128.0f)) return M3G_ILLEGAL_ARGUMENT;
  m->shininess = shininess;
  return M3G_NO_ERROR;
}

float m3gShininess(M3gHandle material) {
  auto* m = as<Material>(material);
  return m ? m->shininess : 0.0f;
}

// Only records the switch; no stored colour changes.
void m3gSetVertexColorTracking(M3gHandle material, bool enable) {
  if (auto* m = as<Material>(material)) m->vertexColorTracking = enable;
}

bool m3gVertexColorTracking(M3gHandle material) {
  auto* m = as<Material>(material);
  return m && m->vertexColorTracking;
}

// Fog.
M3gHandle m3gCreateFog() { return create<Fog>(); }

std::int32_t m3gSetFogMode(M3gHandle fog, std::int32_t mode) {
  auto* f = as<Fog>(fog);
  if (!f) return M3G_NO_ERROR;
  // The two modes are compared one by one, so this check does not depend on their numeric order.
  if (mode != M3G_FOG_EXPONENTIAL && mode != M3G_FOG_LINEAR) return M3G_ILLEGAL_ARGUMENT;
  f->mode = mode;
  return M3G_NO_ERROR;
}

std::int32_t m3gFogMode(M3gHandle fog) {
  auto* f = as<Fog>(fog);
  return f ? f->mode : 0;
}

// Sets both distances in one call, as given; animation can later change either one alone.
void m3gSetFogLinear(M3gHandle fog, float nearDistance, float farDistance) {
  if (auto* f = as<Fog>(fog)) {
    f->nearDistance = nearDistance;
    f->farDistance = farDistance;
  }
}

float m3gFogNear(M3gHandle fog) {
  auto* f = as<Fog>(fog);
  return f ? f->nearDistance : 0.0f;
}

float m3gFogFar(M3gHandle fog) {
  auto* f = as<Fog>(fog);
  return f ? f->farDistance : 0.0f;
}

std::int32_t m3gSetFogDensity(M3gHandle fog, float density) {
  auto* f = as<Fog>(fog);
  if (!f) return M3G_NO_ERROR;
  // There is no upper limit. NaN and negative values are refused here, while Fog::applyProperty
  // turns a negative animated density into 0.
  if (!(density >= 0.0f)) return M3G_ILLEGAL_ARGUMENT;
  f->density = density;
  return M3G_NO_ERROR;
}

float m3gFogDensity(M3gHandle fog) {
  auto* f = as<Fog>(fog);
  return f ? f->density : 0.0f;
}

void m3gSetFogColor(M3gHandle fog, std::int32_t rgb) {
  // Drops the top byte, so a caller may pass a full ARGB value and only its RGB part is kept.
  if (auto* f = as<Fog>(fog)) f->color = std::uint32_t(rgb) & 0x00FFFFFF;
}

std::int32_t m3gFogColor(M3gHandle fog) {
  auto* f = as<Fog>(fog);
  return f ? std::int32_t(f->color & 0x00FFFFFF) : 0;
}

// Texture2D.
namespace {

// Shared by creation and replacement so both apply the same rules. Each side is tested alone, so
// the image need not be square: 64 x 16 has valid sides, 48 x 64 has not.
std::int32_t textureImageError(const Image2D* image) {
  if (!image) return M3G_NULL_ARGUMENT;
  if (!isPowerOfTwo(image->width) || !isPowerOfTwo(image->height) || image->width > kM3gMaxTextureDimension ||
      image->height > kM3gMaxTextureDimension)
    return M3G_ILLEGAL_ARGUMENT;
  return M3G_NO_ERROR;
}

}  // namespace

M3gHandle m3gCreateTexture2D(M3gHandle image, std::int32_t* error) {
  auto* img = as<Image2D>(image);
  const std::int32_t code = textureImageError(img);
  // Also writes the success code, which clears any earlier error.
  setError(error, code);
  if (code != M3G_NO_ERROR) return 0;
  try {
    Texture2D* t = allocObject<Texture2D>();
    t->image.reset(img);
    return t->handle;
  } catch (const std::bad_alloc&) {
    setError(error, M3G_OUT_OF_MEMORY);
    return 0;
  }
}

std::int32_t m3gSetTextureImage(M3gHandle texture, M3gHandle image) {
  auto* t = as<Texture2D>(texture);
  if (!t) return M3G_NO_ERROR;
  auto* img = as<Image2D>(image);
  // Checked before the link is changed, so a refused image leaves the former one attached.
  if (const std::int32_t code = textureImageError(img)) return code;
  t->image.reset(img);
  return M3G_NO_ERROR;
}

M3gHandle m3gTextureImage(M3gHandle texture) {
  auto* t = as<Texture2D>(texture);
  return t ? linked(t->image) : 0;
}

std::int32_t m3gSetFiltering(M3gHandle texture, std::int32_t levelFilter, std::int32_t imageFilter) {
  auto* t = as<Texture2D>(texture);
  if (!t) return M3G_NO_ERROR;
  // The level filter may be any constant from base level to nearest, but the image filter must be
  // linear or nearest, since base level means nothing within one image.
  if (levelFilter < M3G_FILTER_BASE_LEVEL || levelFilter > M3G_FILTER_NEAREST ||
      (imageFilter != M3G_FILTER_LINEAR && imageFilter != M3G_FILTER_NEAREST))
    return M3G_ILLEGAL_ARGUMENT;
  t->levelFilter = levelFilter;
  t->imageFilter = imageFilter;
  return M3G_NO_ERROR;
}

std::int32_t m3gLevelFilter(M3gHandle texture) {
  auto* t = as<Texture2D>(texture);
  return t ? t->levelFilter : 0;
}

std::int32_t m3gImageFilter(M3gHandle texture) {
  auto* t = as<Texture2D>(texture);
  return t ? t->imageFilter : 0;
}

std::int32_t m3gSetWrapping(M3gHandle texture, std::int32_t s, std::int32_t tMode) {
  auto* t = as<Texture2D>(texture);
  if (!t) return M3G_NO_ERROR;
  auto valid = [](std::int32_t m) { return m == M3G_WRAP_CLAMP || m == M3G_WRAP_REPEAT; };
  // Both modes are tested before either is stored, so a bad second one does not leave the first
  // changed.
  if (!valid(s) || !valid(tMode)) return M3G_ILLEGAL_ARGUMENT;
  t->wrapS = s;
  t->wrapT = tMode;
  return M3G_NO_ERROR;
}

std::int32_t m3gWrappingS(M3gHandle texture) {
  auto* t = as<Texture2D>(texture);
  return t ? t->wrapS : 0;
}

std::int32_t m3gWrappingT(M3gHandle texture) {
  auto* t = as<Texture2D>(texture);
  return t ? t->wrapT : 0;
}

std::int32_t m3gSetTextureBlending(M3gHandle texture, std::int32_t function) {
  auto* t = as<Texture2D>(texture);
  if (!t) return M3G_NO_ERROR;
  // Relies on the function constants being consecutive from M3G_FUNC_ADD to M3G_FUNC_REPLACE.
  if (function < M3G_FUNC_ADD || function > M3G_FUNC_REPLACE) return M3G_ILLEGAL_ARGUMENT;
  t->blending = function;
  return M3G_NO_ERROR;
}

std::int32_t m3gTextureBlending(M3gHandle texture) {
  auto* t = as<Texture2D>(texture);
  return t ? t->blending : 0;
}

void m3gSetBlendColor(M3gHandle texture, std::int32_t rgb) {
  // Keeps RGB only. Animation through animatedColor leaves the cleared top byte alone, so
  // m3gBlendColor can return the field unmasked.
  if (auto* t = as<Texture2D>(texture)) t->blendColor = std::uint32_t(rgb) & 0x00FFFFFF;
}

std::int32_t m3gBlendColor(M3gHandle texture) {
  auto* t = as<Texture2D>(texture);
  return t ? std::int32_t(t->blendColor) : 0;
}

// Background.
M3gHandle m3gCreateBackground() { return create<Background>(); }

// A which of 0 selects the colour buffer, and any other number the depth buffer; the getter
// follows the same rule.
void m3gSetBackgroundClear(M3gHandle background, std::int32_t which, bool enable) {
  if (auto* b = as<Background>(background)) (which == 0 ? b->colorClear : b->depthClear) = enable;
}

bool m3gBackgroundClear(M3gHandle background, std::int32_t which) {
  auto* b = as<Background>(background);
  return b && (which == 0 ? b->colorClear : b->depthClear);
}

void m3gSetBackgroundColor(M3gHandle background, std::int32_t argb) {
  // Unlike the fog and blend colours, the alpha byte is kept here, and an alpha track can animate
  // it.
  if (auto* b = as<Background>(background)) b->color = std::uint32_t(argb);
}

std::int32_t m3gBackgroundColor(M3gHandle background) {
  auto* b = as<Background>(background);
  return b ? std::int32_t(b->color) : 0;
}

std::int32_t m3gSetBackgroundImage(M3gHandle background, M3gHandle image) {
  auto* b = as<Background>(background);
  if (!b) return M3G_NO_ERROR;
  auto* img = as<Image2D>(image);
  // Handle 0 is a valid way to remove the image, so only a nonzero handle that is not an image is
  // an error.
  if (image && !img) return M3G_ILLEGAL_ARGUMENT;
  if (img && img->format != M3G_IMAGE_RGB && img->format != M3G_IMAGE_RGBA) return M3G_ILLEGAL_ARGUMENT;
  b->image.reset(img);
  // A new image resets the crop to its full area, for example 0, 0, 64, 32 for a 64 x 32 image, so
  // a custom crop has to be set after the image. Removing the image leaves the crop as it was.
  if (img) b->crop = Crop{0, 0, img->width, img->height};
  return M3G_NO_ERROR;
}

M3gHandle m3gBackgroundImage(M3gHandle background) {
  auto* b = as<Background>(background);
  return b ? linked(b->image) : 0;
}

std::int32_t m3gSetBackgroundImageMode(M3gHandle background, std::int32_t modeX, std::int32_t modeY) {
  auto* b = as<Background>(background);
  if (!b) return M3G_NO_ERROR;
  auto valid = [](std::int32_t m) { return m == M3G_BORDER || m == M3G_REPEAT; };
  // Checked as a pair, so a failed call leaves both axes as they were.
  if (!valid(modeX) || !valid(modeY)) return M3G_ILLEGAL_ARGUMENT;
  b->modeX = modeX;
  b->modeY = modeY;
  return M3G_NO_ERROR;
}

std::int32_t m3gBackgroundImageMode(M3gHandle background, std::int32_t axis) {
  auto* b = as<Background>(background);
  // Axis 0 reads the X mode; any other number reads Y.
  return b ? (axis == 0 ? b->modeX : b->modeY) : 0;
}

std::int32_t m3gSetBackgroundCrop(M3gHandle background, std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height) {
  auto* b = as<Background>(background);
  if (!b) return M3G_NO_ERROR;
  // setCrop decides which rectangles are accepted, and its result code goes back to the caller
  // unchanged.
  return setCrop(&b->crop, x, y, width, height, 1024, false);
}

std::int32_t m3gBackgroundCrop(M3gHandle background, std::int32_t which) {
  auto* b = as<Background>(background);
  // The crop itself maps which to one of its values; an unknown background gives 0.
  return b ? b->crop.value(which) : 0;
}
