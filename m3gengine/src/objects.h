// The engine's objects. Counted objects hold one another through Ref (a count each);
// the parent link of a node and the alignment references are weak (the parent holds
// the child, and alignment names nodes by handle, resolved at use).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "host_memory.h"
#include "matrix.h"

namespace m3g {

struct Object {
  explicit Object(std::int32_t tag) : tag(tag) {}
  Object(const Object& o) : tag(o.tag) {}
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  std::int32_t tag;
  std::int32_t refCount = 1;
  M3gHandle handle = 0;
  Object* nextPending = nullptr;  // the release queue's link
  std::uint32_t visitMark = 0;    // traversals mark what they have seen
};

// Handle table (handles.cpp).
M3gHandle registerObject(Object* object);  // 0 when the table cannot grow
Object* lookup(M3gHandle handle);
void retainObject(Object* object);
void releaseObject(Object* object);  // iterative: deep graphs free without deep recursion
void destroyUncounted(Object* object);
std::int32_t liveObjects();

template <class T, class... A>
T* allocObject(A&&... args) {
  void* block = hostAllocOrThrow(T::kMemoryTag, sizeof(T));
  T* object;
  try {
    object = new (block) T(std::forward<A>(args)...);
  } catch (...) {
    m3gHostFree(block);
    throw;
  }
  if (!registerObject(object)) {
    object->~T();
    m3gHostFree(block);
    throw std::bad_alloc();
  }
  return object;
}

// A counted hold on an object.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) {
    if (p_) retainObject(p_);
  }
  Ref(const Ref& o) : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(const Ref& o) {
    reset(o.p_);
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      drop();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  ~Ref() { drop(); }
  void reset(T* p = nullptr) {
    if (p) retainObject(p);
    drop();
    p_ = p;
  }
  // Takes over the count a create gave.
  static Ref adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  void drop() {
    if (T* p = std::exchange(p_, nullptr)) releaseObject(p);
  }
  T* p_ = nullptr;
};

struct AnimationTrack;
struct Object3D;
using RefVisitor = std::function<void(Object3D*)>;

struct UserParameter {
  std::int32_t id = 0;
  HVec<std::uint8_t> bytes;
};

struct Object3D : Object {
  using Object::Object;
  std::int32_t userId = 0;
  HVec<Ref<AnimationTrack>> tracks;
  HVec<UserParameter> userParameters;

  // Every object this one refers to: its animation tracks first, then its own links.
  void visitReferences(const RefVisitor& visit) const;
  virtual void visitOwnReferences(const RefVisitor&) const {}
  virtual Object3D* clone() const = 0;
  // Component counts a property accepts on this class; 0 when it cannot be animated.
  virtual bool acceptsProperty(std::int32_t property, std::int32_t components) const { return false; }
  virtual void applyProperty(std::int32_t property, const float* value, std::int32_t components) {}
};

struct TransformObject : Object {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_TRANSFORM;
  TransformObject() : Object(M3G_TAG_TRANSFORM), matrix(Mat4::identity()) {}
  Mat4 matrix;
};

struct Transformable : Object3D {
  using Object3D::Object3D;
  float translation[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  Quat orientation;
  Mat4 generic = Mat4::identity();

  Mat4 composite() const;  // T R S M
  bool acceptsProperty(std::int32_t property, std::int32_t components) const override;
  void applyProperty(std::int32_t property, const float* value, std::int32_t components) override;
};

struct Group;

struct Node : Transformable {
  using Transformable::Transformable;
  Node(const Node& o);
  Node* parent = nullptr;  // a Group, or the SkinnedMesh of a skeleton
  bool renderingEnabled = true;
  bool pickingEnabled = true;
  std::int32_t scope = -1;
  float alphaFactor = 1.0f;
  std::int32_t zTarget = M3G_NONE, yTarget = M3G_NONE;
  M3gHandle zReference = 0, yReference = 0;

  bool acceptsProperty(std::int32_t property, std::int32_t components) const override;
  void applyProperty(std::int32_t property, const float* value, std::int32_t components) override;
};

struct Group : Node {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_GROUP;
  Group() : Node(M3G_TAG_GROUP) {}
  explicit Group(std::int32_t tag) : Node(tag) {}
  Group(const Group& o);  // duplicates the children
  ~Group() override;
  HVec<Ref<Node>> children;
  void visitOwnReferences(const RefVisitor& visit) const override;
  Object3D* clone() const override { return allocObject<Group>(*this); }
};

struct Camera;

struct Camera : Node {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_CAMERA;
  Camera() : Node(M3G_TAG_CAMERA) {}
  std::int32_t projectionType = M3G_GENERIC;
  float params[4] = {0, 0, 0, 0};
  Mat4 projection = Mat4::identity();
  bool acceptsProperty(std::int32_t property, std::int32_t components) const override;
  void applyProperty(std::int32_t property, const float* value, std::int32_t components) override;
  Object3D* clone() const override { return allocObject<Camera>(*this); }
  void updateProjection();
};

struct Light : Node {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_LIGHT;
  Light() : Node(M3G_TAG_LIGHT) {}
  std::int32_t mode = M3G_DIRECTIONAL;
  float intensity = 1.0f;
  std::int32_t color = 0xFFFFFF;
  float spotAngle = 45.0f;
  float spotExponent = 0.0f;
  float attenuation[3] = {1, 0, 0};
  bool acceptsProperty(std::int32_t property, std::int32_t components) const override;
  void applyProperty(std::int32_t property, const float* value, std::int32_t components) override;
  Object3D* clone() const override { return allocObject<Light>(*this); }
};

struct KeyframeSequence : Object3D {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_KEYFRAME_SEQUENCE;
  KeyframeSequence() : Object3D(M3G_TAG_KEYFRAME_SEQUENCE) {}
  std::int32_t keyframeCount = 0, components = 0, interpolation = M3G_LINEAR;
  std::int32_t repeatMode = M3G_CONSTANT, duration = 0, validFirst = 0, validLast = 0;
  HVec<std::int32_t> times;
  HVec<float> values;
  Object3D* clone() const override { return allocObject<KeyframeSequence>(*this); }
  // ILLEGAL_STATE when the valid keyframes are out of order or pass the duration.
  std::int32_t sample(double sequenceTime, float* out) const;
};

struct AnimationController : Object3D {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_ANIMATION_CONTROLLER;
  AnimationController() : Object3D(M3G_TAG_ANIMATION_CONTROLLER) {}
  std::int32_t activeStart = 0, activeEnd = 0;
  float speed = 1.0f, weight = 1.0f, refSequenceTime = 0.0f;
  std::int32_t refWorldTime = 0;
  bool activeAt(std::int32_t worldTime) const {
    return activeStart == activeEnd || (worldTime >= activeStart && worldTime < activeEnd);
  }
  double position(std::int32_t worldTime) const {
    return double(refSequenceTime) + double(speed) * (double(worldTime) - double(refWorldTime));
  }
  Object3D* clone() const override { return allocObject<AnimationController>(*this); }
};

struct AnimationTrack : Object3D {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_ANIMATION_TRACK;
  AnimationTrack() : Object3D(M3G_TAG_ANIMATION_TRACK) {}
  Ref<KeyframeSequence> sequence;
  Ref<AnimationController> controller;
  std::int32_t property = 0;
  void visitOwnReferences(const RefVisitor& visit) const override;
  Object3D* clone() const override { return allocObject<AnimationTrack>(*this); }
};

// Geometry, as far as picking and vertex transforms need it.
struct VertexArray : Object3D {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_VERTEX_ARRAY;
  VertexArray() : Object3D(M3G_TAG_VERTEX_ARRAY) {}
  std::int32_t vertexCount = 0, components = 0, componentSize = 0;
  HVec<std::int16_t> values;
  Object3D* clone() const override { return allocObject<VertexArray>(*this); }
};

struct VertexBuffer : Object3D {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_VERTEX_BUFFER;
  VertexBuffer() : Object3D(M3G_TAG_VERTEX_BUFFER) {}
  struct TexCoords {
    Ref<VertexArray> array;
    float scale = 1.0f;
    float bias[3] = {0, 0, 0};
  };
  Ref<VertexArray> positions, normals, colors;
  float positionScale = 1.0f;
  float positionBias[3] = {0, 0, 0};
  std::uint32_t defaultColor = 0xFFFFFFFF;
  HVec<TexCoords> texCoords;
  void visitOwnReferences(const RefVisitor& visit) const override;
  // The default colour animates: COLOR its RGB, ALPHA its alpha.
  bool acceptsProperty(std::int32_t property, std::int32_t components) const override;
  void applyProperty(std::int32_t property, const float* value, std::int32_t components) override;
  Object3D* clone() const override { return allocObject<VertexBuffer>(*this); }
};

struct TriangleStripArray : Object3D {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_TRIANGLE_STRIP_ARRAY;
  TriangleStripArray() : Object3D(M3G_TAG_TRIANGLE_STRIP_ARRAY) {}
  HVec<std::int32_t> indices;
  HVec<std::int32_t> stripLengths;
  Object3D* clone() const override { return allocObject<TriangleStripArray>(*this); }
};

struct Image2D : Object3D {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_IMAGE2D;
  Image2D() : Object3D(M3G_TAG_IMAGE2D) {}
  std::int32_t format = 0, width = 0, height = 0;
  bool isMutable = false;
  std::uint32_t revision = 0;  // from nextImageRevision() at every change of the pixels
  HVec<std::uint8_t> pixels;   // width * height pixels of the format's bytes, palettes resolved
  Object3D* clone() const override { return allocObject<Image2D>(*this); }
};

// The Transformable part covers the texture's coordinate transform.
struct Texture2D : Transformable {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_TEXTURE2D;
  Texture2D() : Transformable(M3G_TAG_TEXTURE2D) {}
  Ref<Image2D> image;
  std::int32_t levelFilter = M3G_FILTER_BASE_LEVEL, imageFilter = M3G_FILTER_NEAREST;
  std::int32_t wrapS = M3G_WRAP_REPEAT, wrapT = M3G_WRAP_REPEAT;
  std::int32_t blending = M3G_FUNC_MODULATE;
  std::uint32_t blendColor = 0;
  void visitOwnReferences(const RefVisitor& visit) const override;
  bool acceptsProperty(std::int32_t property, std::int32_t components) const override;
  void applyProperty(std::int32_t property, const float* value, std::int32_t components) override;
  Object3D* clone() const override { return allocObject<Texture2D>(*this); }
};

struct CompositingMode : Object3D {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_COMPOSITING_MODE;
  CompositingMode() : Object3D(M3G_TAG_COMPOSITING_MODE) {}
  std::int32_t blending = M3G_REPLACE;
  float alphaThreshold = 0.0f;
  bool alphaWrite = true, colorWrite = true, depthWrite = true, depthTest = true;
  float depthOffsetFactor = 0.0f, depthOffsetUnits = 0.0f;
  Object3D* clone() const override { return allocObject<CompositingMode>(*this); }
};

struct PolygonMode : Object3D {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_POLYGON_MODE;
  PolygonMode() : Object3D(M3G_TAG_POLYGON_MODE) {}
  std::int32_t culling = M3G_CULL_BACK, winding = M3G_WINDING_CCW, shading = M3G_SHADE_SMOOTH;
  bool twoSidedLighting = false, localCameraLighting = false, perspectiveCorrection = false;
  Object3D* clone() const override { return allocObject<PolygonMode>(*this); }
};

struct Material : Object3D {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_MATERIAL;
  Material() : Object3D(M3G_TAG_MATERIAL) {}
  std::uint32_t ambient = 0x00333333, diffuse = 0xFFCCCCCC, emissive = 0, specular = 0;
  float shininess = 0.0f;
  bool vertexColorTracking = false;
  std::uint32_t* color(std::int32_t target);  // null for no single target
  bool acceptsProperty(std::int32_t property, std::int32_t components) const override;
  void applyProperty(std::int32_t property, const float* value, std::int32_t components) override;
  Object3D* clone() const override { return allocObject<Material>(*this); }
};

struct Fog : Object3D {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_FOG;
  Fog() : Object3D(M3G_TAG_FOG) {}
  std::int32_t mode = M3G_FOG_LINEAR;
  float nearDistance = 0.0f, farDistance = 1.0f, density = 1.0f;
  std::uint32_t color = 0;
  bool acceptsProperty(std::int32_t property, std::int32_t components) const override;
  void applyProperty(std::int32_t property, const float* value, std::int32_t components) override;
  Object3D* clone() const override { return allocObject<Fog>(*this); }
};

struct Appearance : Object3D {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_APPEARANCE;
  static constexpr std::int32_t kTextureUnits = 2;
  Appearance() : Object3D(M3G_TAG_APPEARANCE) {}
  std::int32_t layer = 0;
  Ref<CompositingMode> compositingMode;
  Ref<Fog> fog;
  Ref<PolygonMode> polygonMode;
  Ref<Material> material;
  Ref<Texture2D> textures[kTextureUnits];
  void visitOwnReferences(const RefVisitor& visit) const override;
  Object3D* clone() const override { return allocObject<Appearance>(*this); }
};

struct Crop {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  std::int32_t value(std::int32_t which) const;  // 0 x, 1 y, 2 width, 3 height; 0 otherwise
};

// Sets a crop rectangle whose sides lie within +-limit (0 to limit unless mirroring is allowed).
std::int32_t setCrop(Crop* crop, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     std::int32_t limit, bool mirrored);
// A pixel of an image as a 0xAARRGGBB word: missing colour reads white, missing alpha opaque.
std::uint32_t imageArgb(const Image2D& image, std::int32_t x, std::int32_t y);
// The crop rectangle stretched over a span of spanWidth x spanHeight pixels, of which the
// window [x1, x2) x [y1, y2) is written to out (stride words a row, window's top left
// first). A pixel whose source falls outside the image repeats the image along an axis
// that repeats, and is `outside` otherwise.
void sampleCrop(const Image2D& image, const Crop& crop, std::int32_t spanWidth, std::int32_t spanHeight,
                const std::int32_t window[4], bool repeatX, bool repeatY, std::uint32_t outside, std::uint32_t* out,
                std::int32_t stride);
// The pixels [x1, x2) x [y1, y2) of such a span (without repetition) whose source lies
// inside the image: a rectangle, as the crop maps linearly onto the image. False when no
// pixel shows the image.
bool cropInsideImage(const Image2D& image, const Crop& crop, std::int32_t spanWidth, std::int32_t spanHeight,
                     std::int32_t inside[4]);

struct Background : Object3D {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_BACKGROUND;
  Background() : Object3D(M3G_TAG_BACKGROUND) {}
  bool colorClear = true, depthClear = true;
  std::uint32_t color = 0;
  Ref<Image2D> image;
  std::int32_t modeX = M3G_BORDER, modeY = M3G_BORDER;
  Crop crop;
  void visitOwnReferences(const RefVisitor& visit) const override;
  bool acceptsProperty(std::int32_t property, std::int32_t components) const override;
  void applyProperty(std::int32_t property, const float* value, std::int32_t components) override;
  Object3D* clone() const override { return allocObject<Background>(*this); }
};

struct Mesh : Node {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_MESH;
  Mesh() : Node(M3G_TAG_MESH) {}
  explicit Mesh(std::int32_t tag) : Node(tag) {}
  Ref<VertexBuffer> vertexBuffer;
  HVec<Ref<TriangleStripArray>> submeshes;
  HVec<Ref<Appearance>> appearances;  // one per submesh, each may be empty
  void visitOwnReferences(const RefVisitor& visit) const override;
  Object3D* clone() const override { return allocObject<Mesh>(*this); }
};

struct MorphingMesh : Mesh {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_MORPHING_MESH;
  MorphingMesh() : Mesh(M3G_TAG_MORPHING_MESH) {}
  HVec<Ref<VertexBuffer>> targets;
  HVec<float> weights;
  void visitOwnReferences(const RefVisitor& visit) const override;
  bool acceptsProperty(std::int32_t property, std::int32_t components) const override;
  void applyProperty(std::int32_t property, const float* value, std::int32_t components) override;
  Object3D* clone() const override { return allocObject<MorphingMesh>(*this); }
};

struct SkinnedMesh : Mesh {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_SKINNED_MESH;
  SkinnedMesh() : Mesh(M3G_TAG_SKINNED_MESH) {}
  SkinnedMesh(const SkinnedMesh& o);  // duplicates the skeleton
  ~SkinnedMesh() override;
  struct Bone {
    M3gHandle node = 0;  // weak: a node of the skeleton, which the mesh holds
    std::int32_t weight = 0, firstVertex = 0, vertexCount = 0;
    Mat4 atRest = Mat4::identity();  // mesh space to bone space when added
  };
  Ref<Group> skeleton;
  HVec<Bone> bones;
  void visitOwnReferences(const RefVisitor& visit) const override;
  Object3D* clone() const override { return allocObject<SkinnedMesh>(*this); }
};

struct Sprite3D : Node {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_SPRITE3D;
  Sprite3D() : Node(M3G_TAG_SPRITE3D) {}
  bool scaled = false;
  Ref<Image2D> image;
  Ref<Appearance> appearance;
  Crop crop;
  void visitOwnReferences(const RefVisitor& visit) const override;
  bool acceptsProperty(std::int32_t property, std::int32_t components) const override;
  void applyProperty(std::int32_t property, const float* value, std::int32_t components) override;
  Object3D* clone() const override { return allocObject<Sprite3D>(*this); }
};

struct World : Group {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_WORLD;
  World() : Group(M3G_TAG_WORLD) {}
  Ref<Background> background;
  Ref<Camera> activeCamera;
  void visitOwnReferences(const RefVisitor& visit) const override;
  Object3D* clone() const override { return allocObject<World>(*this); }
};

struct LoaderObject : Object {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_LOADER;
  LoaderObject() : Object(M3G_TAG_LOADER) {}
  std::int32_t fileType = 0;
  std::int32_t error = M3G_NO_ERROR;
  bool headerRead = false;
  HVec<Ref<Object3D>> objects;  // by index - 1; the header's slot stays empty
};

struct RayIntersectionObject : Object {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_RAY_INTERSECTION;
  RayIntersectionObject() : Object(M3G_TAG_RAY_INTERSECTION) {}
  M3gHandle intersected = 0;  // weak: resolved at each read
  float ray[6] = {0, 0, 0, 0, 0, 1};
  float distance = 0.0f;
  std::int32_t submesh = 0;
  float normal[3] = {0, 0, 1};
};

// A stamp no image's pixels have carried yet: copies of pixels (textures) keyed by it
// can tell they are stale, across images and engine resets alike.
std::uint32_t nextImageRevision();

// Typed lookups: null unless the handle names a live object of that kind.
template <class T>
T* as(M3gHandle handle) {
  return dynamic_cast<T*>(lookup(handle));
}
Object3D* asObject3D(M3gHandle handle);
Transformable* asTransformable(M3gHandle handle);
Node* asNode(M3gHandle handle);
Group* asGroup(M3gHandle handle);
bool isObject3DTag(std::int32_t tag);
bool isNodeTag(std::int32_t tag);
// Every object reachable from start through references, start first, each once.
HVec<Object3D*> reachableObjects(Object3D* start);
// A mark no object carries yet, for traversals that mark what they have seen.
std::uint32_t nextVisitMark();

// Animated crop rectangles: x and y, or x, y, width and height.
void applyCrop(Crop* crop, const float* value, std::int32_t components);
// An animated colour: RGB from three components (0 to 1), alpha kept; alphaOnly sets the
// alpha byte from one component.
std::uint32_t animatedColor(std::uint32_t old, const float* value, std::int32_t components, bool alphaOnly);
// Sets an object link: the new object if it is of the kind T, none for 0; anything else
// is refused with M3G_ILLEGAL_ARGUMENT and the link kept.
template <class T>
std::int32_t setLink(Ref<T>* link, M3gHandle handle) {
  if (handle == 0) {
    link->reset();
    return M3G_NO_ERROR;
  }
  T* o = as<T>(handle);
  if (!o) return M3G_ILLEGAL_ARGUMENT;
  link->reset(o);
  return M3G_NO_ERROR;
}
template <class T>
M3gHandle linked(const Ref<T>& link) {
  return link ? link->handle : 0;
}

// The composite transform of a node relative to the root of its tree, and that root.
Mat4 toRoot(const Node* node, const Node** root);

}  // namespace m3g
