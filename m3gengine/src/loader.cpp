// The loader: turns the object chunks of an M3G file into objects. Files are untrusted:
// every count is checked against the bytes left before anything is allocated, object
// indexes may name only objects read before (so the graph cannot loop), and every
// reference must be of the kind its field allows. A chunk that breaks a rule fails the
// feed with M3G_ILLEGAL_ARGUMENT and leaves the objects read so far as they were.
#include <cmath>
#include <cstring>

#include "objects.h"

using namespace m3g;

namespace {

// The values are the type byte that opens each chunk. The feed handles kHeader itself and
// readChunk dispatches the rest, refusing values it has no case for.
enum ChunkType : std::uint8_t {
  kHeader = 0,
  kAnimationController = 1,
  kAnimationTrack = 2,
  kAppearance = 3,
  kBackground = 4,
  kCamera = 5,
  kCompositingMode = 6,
  kFog = 7,
  kPolygonMode = 8,
  kGroup = 9,
  kImage2D = 10,
  kTriangleStripArray = 11,
  kLight = 12,
  kMaterial = 13,
  kMesh = 14,
  kMorphingMesh = 15,
  kSkinnedMesh = 16,
  kTexture2D = 17,
  kSprite3D = 18,
  kKeyframeSequence = 19,
  kVertexArray = 20,
  kVertexBuffer = 21,
  kWorld = 22,
};

// A mutable image carries no pixels in the file, so its size is bounded apart: a few
// bytes must not claim megabytes of the heap.
constexpr std::int64_t kMaxMutableImageBytes = 1 << 20;

// The bytes that follow the data of a chunk and count toward its length.
constexpr std::int32_t kTrailerBytes = 4;
// One type byte and a 32-bit data length, low byte first.
constexpr std::int32_t kChunkHeaderBytes = 5;

// Thrown from any depth of the chunk readers and caught in m3gLoaderFeed, which turns it into
// M3G_ILLEGAL_ARGUMENT. Unwinding releases the half-built object through its Ref.
struct Malformed {};

// A cursor over the data of one chunk. Each read checks the bytes left before it moves p_ and
// left_ together, so running short throws Malformed instead of reading on. Multi-byte values are
// little-endian. The loader is needed to resolve object indexes.
class Reader {
 public:
  Reader(const std::uint8_t* p, std::size_t n, const LoaderObject& loader) : p_(p), left_(n), loader_(loader) {}

  std::size_t left() const { return left_; }
  // Checks without consuming, so callers can also use it ahead of an allocation.
  void need(std::size_t n) const {
    if (n > left_) throw Malformed{};
  }
  std::uint8_t u8() {
    need(1);
    --left_;
    return *p_++;
  }
  std::uint16_t u16() {
    // The low byte gets a statement of its own because the order of two u8() calls within one
    // expression would not be fixed.
    const std::uint16_t lo = u8();
    return std::uint16_t(lo | (u8() << 8));
  }
  std::uint32_t u32() {
    need(4);
    const std::uint32_t v =
        std::uint32_t(p_[0]) | std::uint32_t(p_[1]) << 8 | std::uint32_t(p_[2]) << 16 | std::uint32_t(p_[3]) << 24;
    p_ += 4;
    left_ -= 4;
    return v;
  }
  std::int32_t i32() { return std::int32_t(u32()); }
  std::uint32_t rgb() {
    // Declarators are evaluated left to right, which keeps the bytes in file order. Bytes 0x10,
    // 0x20, 0x30 give 0x102030.
    const std::uint32_t r = u8(), g = u8(), b = u8();
    return r << 16 | g << 8 | b;
  }
  std::uint32_t rgba() {
    // The colour is read first because alpha comes last in the file, though it ends up in the top
    // byte: 0xAARRGGBB.
    const std::uint32_t c = rgb();
    return std::uint32_t(u8()) << 24 | c;
  }
  float f32() {
    const std::uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, 4);
    // NaN and infinities stop here, so the readers that take their numbers through f32 need no
    // such test of their own.
    if (!std::isfinite(f)) throw Malformed{};
    return f;
  }
  bool boolean() {
    const std::uint8_t b = u8();
    // Bytes other than 0 and 1 are refused rather than taken as true.
    if (b > 1) throw Malformed{};
    return b == 1;
  }
  void floats(float* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = f32();
  }
  // A count of items of at least itemBytes each: refused when the chunk cannot hold them.
  std::uint32_t count(std::size_t itemBytes) {
    const std::uint32_t n = u32();
    // Dividing the bytes left avoids the overflow that n * itemBytes could have: with 100 bytes
    // left and items of 8, at most 12 are accepted. Variable-sized items still need their own
    // checks as they are read.
    if (itemBytes && n > left_ / itemBytes) throw Malformed{};
    return n;
  }
  void bytes(std::uint8_t* out, std::size_t n) {
    need(n);
    // An empty vector may pass a null pointer, which memcpy must not be given even for zero bytes.
    if (n) std::memcpy(out, p_, n);
    p_ += n;
    left_ -= n;
  }
  void skipString() {
    // Ends at the terminating zero, or by u8() throwing when the chunk runs out first.
    while (u8() != 0) {
    }
  }
  // An object read before this chunk, or null for index 0.
  template <class T>
  T* object(bool allowNull = true) {
    // Indexes count from 1, so index n is entry n - 1. The object being read joins the list only
    // after its chunk is done and so cannot name itself. The pointer returned is borrowed from the
    // loader's list.
    const std::uint32_t index = u32();
    if (index == 0) {
      if (!allowNull) throw Malformed{};
      return nullptr;
    }
    if (index > loader_.objects.size()) throw Malformed{};
    Object3D* o = loader_.objects[index - 1].get();
    // The cast of a null pointer is null, so naming the header's empty entry fails just like
    // naming an object of the wrong kind.
    T* typed = dynamic_cast<T*>(o);
    if (!typed) throw Malformed{};
    return typed;
  }
  // Called after a chunk's reader: leftover bytes mean that the data and its declared length
  // disagree.
  void end() const {
    if (left_ != 0) throw Malformed{};
  }

 private:
  const std::uint8_t* p_;
  std::size_t left_;
  const LoaderObject& loader_;
};

// Joins the engine's error codes to the loader's exceptions. Memory shortage stays apart from bad
// data so that the feed can report each under its own code.
void check(std::int32_t engineError) {
  if (engineError == M3G_OUT_OF_MEMORY) throw std::bad_alloc();
  if (engineError != M3G_NO_ERROR) throw Malformed{};
}

// The fields that open each object chunk. They are kept aside because some objects can only be
// created after later fields are read, and are applied last. The track pointers are borrowed from
// the loader's list.
struct Object3DPart {
  std::int32_t userId = 0;
  HVec<AnimationTrack*> tracks;
  HVec<UserParameter> parameters;
};

Object3DPart readObject3D(Reader& r) {
  Object3DPart part;
  part.userId = r.i32();
  const std::uint32_t tracks = r.count(4);
  for (std::uint32_t i = 0; i < tracks; ++i) part.tracks.push_back(r.object<AnimationTrack>(false));
  // A parameter takes at least 8 bytes, its id and its length, even with no data.
  const std::uint32_t parameters = r.count(8);
  for (std::uint32_t i = 0; i < parameters; ++i) {
    UserParameter p;
    p.id = r.i32();
    // Parameter ids must be distinct within one object; a repeated id fails the chunk.
    for (const UserParameter& seen : part.parameters)
      if (seen.id == p.id) throw Malformed{};
    // The length is held against the bytes left before the resize, so a false length cannot force
    // a large allocation.
    const std::uint32_t length = r.count(1);
    p.bytes.resize(length);
    r.bytes(p.bytes.data(), length);
    part.parameters.push_back(std::move(p));
  }
  return part;
}

void applyObject3D(Object3D* o, Object3DPart& part) {
  o->userId = part.userId;
  // Tracks go through the engine call, so one that it refuses fails the chunk.
  for (AnimationTrack* t : part.tracks) check(m3gAddAnimationTrack(o->handle, t->handle));
  // Moves the parameters out, so a part can be applied only once.
  o->userParameters = std::move(part.parameters);
}

void readTransformable(Reader& r, Transformable* t) {
  // Two optional groups, each behind its own flag: translation, scale and orientation, then a
  // 16-float matrix. An absent group leaves the object's initial values.
  if (r.boolean()) {
    float v[3], angle, axis[3];
    r.floats(v, 3);
    std::memcpy(t->translation, v, sizeof v);
    r.floats(v, 3);
    std::memcpy(t->scale, v, sizeof v);
    angle = r.f32();
    r.floats(axis, 3);
    check(m3gSetOrientation(t->handle, angle, axis[0], axis[1], axis[2]));
  }
  if (r.boolean()) r.floats(t->generic.m, 16);
}

// Relies on the target constants being consecutive from M3G_NONE to M3G_Z_AXIS.
std::int32_t alignmentTarget(Reader& r) {
  const std::int32_t t = r.u8();
  if (t < M3G_NONE || t > M3G_Z_AXIS) throw Malformed{};
  return t;
}

void readNode(Reader& r, Node* n) {
  readTransformable(r, n);
  n->renderingEnabled = r.boolean();
  n->pickingEnabled = r.boolean();
  // Maps the byte to 0 to 1: 255 gives 1 and 51 gives 0.2.
  n->alphaFactor = float(r.u8()) / 255.0f;
  n->scope = r.i32();
  if (r.boolean()) {
    // The file holds both targets and then both references, while m3gSetAlignment takes them in
    // pairs, so all four are read into variables first.
    const std::int32_t zTarget = alignmentTarget(r), yTarget = alignmentTarget(r);
    Node* zRef = r.object<Node>();
    Node* yRef = r.object<Node>();
    check(m3gSetAlignment(n->handle, zRef ? zRef->handle : 0, zTarget, yRef ? yRef->handle : 0, yTarget));
  }
}

void readGroup(Reader& r, Group* g) {
  readNode(r, g);
  const std::uint32_t children = r.count(4);
  // A child may not be null, and one that m3gAddChild refuses fails the chunk.
  for (std::uint32_t i = 0; i < children; ++i) check(m3gAddChild(g->handle, r.object<Node>(false)->handle));
}

// Takes over a new object from a create call, after its error code.
template <class T>
Ref<T> adoptNew(M3gHandle handle, const std::int32_t& error) {
  // error is a reference because the create call that writes it is an argument of the same call:
  // passed by value, it could be copied before that call ran.
  check(error);
  T* o = as<T>(handle);
  // No error and yet no object is treated as memory having run out.
  if (!o) throw std::bad_alloc();
  return Ref<T>::adopt(o);
}

template <class T>
Ref<T> make() {
  // The Ref owns the object from the start, so a field that fails later frees it during unwinding.
  return Ref<T>::adopt(allocObject<T>());
}

Ref<Object3D> readController(Reader& r) {
  Object3DPart part = readObject3D(r);
  auto c = make<AnimationController>();
  // Fields are read into variables in file order before any is applied, since the order of reads
  // inside one argument list would not be fixed.
  const float speed = r.f32(), weight = r.f32();
  const std::int32_t start = r.i32(), end = r.i32();
  const float refSequence = r.f32();
  const std::int32_t refWorld = r.i32();
  // Weight and interval pass through their setters so that a value these refuse fails the chunk.
  check(m3gSetWeight(c->handle, weight));
  check(m3gSetActiveInterval(c->handle, start, end));
  c->speed = speed;
  c->refSequenceTime = refSequence;
  c->refWorldTime = refWorld;
  applyObject3D(c.get(), part);
  // The returned Ref takes a hold of its own before c gives up its hold, so the object outlives
  // this function. The other readers return the same way.
  return Ref<Object3D>(c.get());
}

Ref<Object3D> readTrack(Reader& r) {
  Object3DPart part = readObject3D(r);
  // The sequence is required, because the track is created from it; the controller may be null.
  KeyframeSequence* s = r.object<KeyframeSequence>(false);
  AnimationController* c = r.object<AnimationController>();
  const std::int32_t property = r.i32();
  std::int32_t error = 0;
  auto t = adoptNew<AnimationTrack>(m3gCreateAnimationTrack(s->handle, property, &error), error);
  t->controller.reset(c);
  applyObject3D(t.get(), part);
  return Ref<Object3D>(t.get());
}

Ref<Object3D> readKeyframeSequence(Reader& r) {
  Object3DPart part = readObject3D(r);
  // Encoding 0 stores values as floats, 1 as bytes and 2 as 16-bit numbers. The last two are
  // preceded by a bias and a scale for each component.
  const std::int32_t interpolation = r.u8(), repeat = r.u8(), encoding = r.u8();
  const std::int32_t duration = r.i32(), first = r.i32(), last = r.i32();
  const std::uint32_t components = r.u32();
  // The upper limit on components also keeps the size products below small.
  if (encoding > 2 || components == 0 || components > 0xFFFF) throw Malformed{};
  // For encodings 1 and 2 the number is itself the width in bytes.
  const std::size_t valueBytes = encoding == 0 ? 4 : std::size_t(encoding);
  // Bias and scale take 4 bytes each per component, hence 8; checked before the two vectors are
  // allocated.
  if (encoding != 0) r.need(std::size_t(components) * 8);
  HVec<float> bias(components, 0.0f), scale(components, 1.0f);
  if (encoding != 0) {
    r.floats(bias.data(), int(components));
    r.floats(scale.data(), int(components));
  }
  // One keyframe is a 4-byte time and its values. With 3 components of 16 bits that is 10 bytes,
  // so 50 bytes left allow at most 5 keyframes.
  const std::uint32_t keyframes = r.count(4 + components * valueBytes);
  if (keyframes == 0) throw Malformed{};
  std::int32_t error = 0;
  auto s = adoptNew<KeyframeSequence>(
      m3gCreateKeyframeSequence(std::int32_t(keyframes), std::int32_t(components), interpolation, &error), error);
  check(m3gSetRepeatMode(s->handle, repeat));
  // Zero is skipped because m3gSetDuration refuses it; the sequence then keeps its initial
  // duration. A negative one fails the chunk.
  if (duration != 0) check(m3gSetDuration(s->handle, duration));
  // Comes after creation because the range is checked against the keyframe count. The range may
  // wrap, as with the host's own calls.
  check(m3gSetValidRange(s->handle, first, last));
  HVec<float> value(components);
  for (std::uint32_t k = 0; k < keyframes; ++k) {
    const std::int32_t time = r.i32();
    for (std::uint32_t c = 0; c < components; ++c) {
      // Integers are spread over bias to bias + scale: byte 51 with bias 10 and scale 5 gives 10 +
      // 5 * 0.2 = 11.
      if (encoding == 0) value[c] = r.f32();
      else if (encoding == 1) value[c] = bias[c] + scale[c] * (float(r.u8()) / 255.0f);
      else value[c] = bias[c] + scale[c] * (float(r.u16()) / 65535.0f);
    }
    check(m3gSetKeyframe(s->handle, std::int32_t(k), time, value.data()));
  }
  applyObject3D(s.get(), part);
  return Ref<Object3D>(s.get());
}

Ref<Object3D> readCamera(Reader& r) {
  Object3DPart part = readObject3D(r);
  auto c = make<Camera>();
  readNode(r, c.get());
  const std::int32_t type = r.u8();
  // The type decides how much follows: a generic camera has a 16-float matrix, the parallel and
  // perspective ones four parameters that their setters check.
  if (type == M3G_GENERIC) {
    r.floats(c->projection.m, 16);
  } else {
    float p[4];
    r.floats(p, 4);
    if (type == M3G_PARALLEL) check(m3gSetParallel(c->handle, p[0], p[1], p[2], p[3]));
    else if (type == M3G_PERSPECTIVE) check(m3gSetPerspective(c->handle, p[0], p[1], p[2], p[3]));
    else throw Malformed{};
  }
  applyObject3D(c.get(), part);
  return Ref<Object3D>(c.get());
}

Ref<Object3D> readLight(Reader& r) {
  Object3DPart part = readObject3D(r);
  auto l = make<Light>();
  readNode(r, l.get());
  float attenuation[3];
  r.floats(attenuation, 3);
  check(m3gSetAttenuation(l->handle, attenuation[0], attenuation[1], attenuation[2]));
  std::int32_t rgb = 0;
  // Red comes first and ends highest: bytes 255, 128, 0 give 0xFF8000.
  for (int i = 0; i < 3; ++i) rgb = (rgb << 8) | r.u8();
  l->color = rgb;
  // Mode, spot angle and exponent go through setters, which can refuse them; colour and intensity
  // are stored as read.
  check(m3gSetLightMode(l->handle, r.u8()));
  l->intensity = r.f32();
  check(m3gSetSpotAngle(l->handle, r.f32()));
  check(m3gSetSpotExponent(l->handle, r.f32()));
  applyObject3D(l.get(), part);
  return Ref<Object3D>(l.get());
}

Ref<Object3D> readGroupChunk(Reader& r, bool world) {
  Object3DPart part = readObject3D(r);
  // The temporary Ref from make<World>() lives to the end of the expression, long enough for the
  // Ref<Group> to take its own hold.
  Ref<Group> g = world ? Ref<Group>(make<World>().get()) : make<Group>();
  readGroup(r, g.get());
  if (world) {
    // The cast holds because the same flag chose World above. The camera and background follow the
    // children in the file, and both may be null.
    auto* w = static_cast<World*>(g.get());
    w->activeCamera.reset(r.object<Camera>());
    w->background.reset(r.object<Background>());
  }
  applyObject3D(g.get(), part);
  return Ref<Object3D>(g.get());
}

Ref<Object3D> readVertexArray(Reader& r) {
  Object3DPart part = readObject3D(r);
  const std::int32_t size = r.u8(), components = r.u8(), encoding = r.u8();
  const std::int32_t vertices = r.u16();
  if (encoding > 1) throw Malformed{};
  // Checked before the array is allocated. An element size of 0 counts as 1 here, and whether size
  // and component count are acceptable is left to m3gCreateVertexArray.
  r.need(std::size_t(vertices) * components * std::size_t(size > 0 ? size : 1));
  std::int32_t error = 0;
  auto va = adoptNew<VertexArray>(m3gCreateVertexArray(vertices, components, size, &error), error);
  for (std::int32_t v = 0; v < vertices; ++v)
    for (std::int32_t c = 0; c < components; ++c) {
      // Bytes are signed and widened: 0xFF becomes -1.
      std::int16_t value = size == 1 ? std::int16_t(std::int8_t(r.u8())) : std::int16_t(r.u16());
      std::int16_t& slot = va->values[std::size_t(v) * components + c];
      // Encoding 1 stores each component as the difference from the same component of the vertex
      // before. The first vertex is stored whole.
      if (encoding == 1 && v > 0) {
        const std::int32_t previous = va->values[std::size_t(v - 1) * components + c];
        // Sums wrap at the component's own width: for bytes, 100 + 50 = 150 becomes -106. The
        // earlier vertex has to be decoded already, so vertices are handled in order.
        value = size == 1 ? std::int16_t(std::int8_t(previous + value)) : std::int16_t(previous + value);
      }
      slot = value;
    }
  applyObject3D(va.get(), part);
  return Ref<Object3D>(va.get());
}

Ref<Object3D> readVertexBuffer(Reader& r) {
  Object3DPart part = readObject3D(r);
  auto vb = make<VertexBuffer>();
  vb->defaultColor = r.u32();
  VertexArray* positions = r.object<VertexArray>();
  float bias[3];
  r.floats(bias, 3);
  const float scale = r.f32();
  // Positions go through the setter, with handle 0 for none. Normals, colours and texture
  // coordinates are attached directly, which is why their shape is tested here.
  check(m3gSetPositions(vb->handle, positions ? positions->handle : 0, scale, bias));
  VertexArray* normals = r.object<VertexArray>();
  if (normals && normals->components != 3) throw Malformed{};
  vb->normals.reset(normals);
  VertexArray* colors = r.object<VertexArray>();
  // Colours need 3 components or more, of one byte each.
  if (colors && (colors->components < 3 || colors->componentSize != 1)) throw Malformed{};
  vb->colors.reset(colors);
  // A texture unit takes 20 bytes: a 4-byte index, three bias floats and a scale.
  const std::uint32_t units = r.count(20);
  if (units > 2) throw Malformed{};
  for (std::uint32_t u = 0; u < units; ++u) {
    VertexBuffer::TexCoords t;
    // A null array is accepted and still takes its place, so the units after it keep their
    // numbers.
    t.array.reset(r.object<VertexArray>());
    if (t.array && t.array->components > 3) throw Malformed{};
    r.floats(t.bias, 3);
    t.scale = r.f32();
    vb->texCoords.push_back(std::move(t));
  }
  applyObject3D(vb.get(), part);
  return Ref<Object3D>(vb.get());
}

Ref<Object3D> readTriangleStrips(Reader& r) {
  Object3DPart part = readObject3D(r);
  const std::int32_t encoding = r.u8();
  HVec<std::int32_t> indices;
  std::int32_t first = 0;
  // Encodings 0 to 2 give only a first index, stored in 4, 1 or 2 bytes; 128 to 130 give an
  // explicit index list with the same three widths.
  switch (encoding) {
    case 0: first = r.i32(); break;
    case 1: first = r.u8(); break;
    case 2: first = r.u16(); break;
    case 128:
    case 129:
    case 130: {
      const std::size_t width = encoding == 128 ? 4 : encoding == 129 ? 1 : 2;
      const std::uint32_t n = r.count(width);
      indices.resize(n);
      // Narrow indexes are unsigned; 32-bit ones may come out negative and are left to the create
      // call to judge.
      for (auto& i : indices) i = width == 4 ? r.i32() : width == 1 ? r.u8() : r.u16();
      break;
    }
    default: throw Malformed{};
  }
  const std::uint32_t strips = r.count(4);
  HVec<std::int32_t> lengths(strips);
  for (auto& l : lengths) l = r.i32();
  // An empty vector's data() may be null, which is what the create call gets for the encodings
  // without a list, so an empty list is refused first.
  if (encoding >= 128 && indices.empty()) throw Malformed{};
  std::int32_t error = 0;
  auto t = adoptNew<TriangleStripArray>(
      m3gCreateTriangleStrips(encoding >= 128 ? indices.data() : nullptr, std::int32_t(indices.size()), first,
                              lengths.data(), std::int32_t(strips), &error),
      error);
  applyObject3D(t.get(), part);
  return Ref<Object3D>(t.get());
}

// The Mesh part shared by the three mesh chunks: the vertex buffer and the submeshes'
// index buffers and appearances.
struct MeshPart {
  VertexBuffer* vertexBuffer = nullptr;
  // The two lists run in parallel, one entry per submesh; an appearance of 0 means the submesh has
  // none.
  HVec<M3gHandle> indexBuffers, appearances;
};

MeshPart readMeshPart(Reader& r) {
  MeshPart m;
  m.vertexBuffer = r.object<VertexBuffer>(false);
  // A submesh is two object indexes, 8 bytes. A mesh needs at least one.
  const std::uint32_t submeshes = r.count(8);
  if (submeshes == 0) throw Malformed{};
  for (std::uint32_t i = 0; i < submeshes; ++i) {
    m.indexBuffers.push_back(r.object<TriangleStripArray>(false)->handle);
    Appearance* a = r.object<Appearance>();
    m.appearances.push_back(a ? a->handle : 0);
  }
  return m;
}

// The node fields come before the mesh's own; they are read into a scratch node and
// copied onto the mesh once it exists.
struct NodeFields : Node {
  static constexpr std::int32_t kMemoryTag = M3G_TAG_GROUP;
  NodeFields() : Node(M3G_TAG_GROUP) {}
  // The scratch node does not join the loader's objects; it goes away with its Ref when the reader
  // returns.
  Object3D* clone() const override { return nullptr; }
};

// Must cover each field that readNode fills: one added there and missed here would be read from
// the file and then lost for meshes and sprites.
void copyNodeFields(const Node& from, Node* to) {
  std::memcpy(to->translation, from.translation, sizeof to->translation);
  std::memcpy(to->scale, from.scale, sizeof to->scale);
  to->orientation = from.orientation;
  to->generic = from.generic;
  to->renderingEnabled = from.renderingEnabled;
  to->pickingEnabled = from.pickingEnabled;
  to->alphaFactor = from.alphaFactor;
  to->scope = from.scope;
  to->zTarget = from.zTarget;
  to->yTarget = from.yTarget;
  to->zReference = from.zReference;
  to->yReference = from.yReference;
}

Ref<Object3D> readMesh(Reader& r, std::uint8_t type) {
  Object3DPart part = readObject3D(r);
  auto fields = Ref<NodeFields>::adopt(allocObject<NodeFields>());
  readNode(r, fields.get());
  MeshPart m = readMeshPart(r);
  const std::int32_t submeshes = std::int32_t(m.indexBuffers.size());
  std::int32_t error = 0;
  Ref<Mesh> mesh;
  if (type == kMesh) {
    mesh = adoptNew<Mesh>(
        m3gCreateMesh(m.vertexBuffer->handle, m.indexBuffers.data(), m.appearances.data(), submeshes, &error), error);
  } else if (type == kMorphingMesh) {
    // A morph target is a vertex buffer index and a weight, 8 bytes together.
    const std::uint32_t targets = r.count(8);
    HVec<M3gHandle> handles;
    HVec<float> weights;
    for (std::uint32_t i = 0; i < targets; ++i) {
      handles.push_back(r.object<VertexBuffer>(false)->handle);
      weights.push_back(r.f32());
    }
    mesh = adoptNew<Mesh>(m3gCreateMorphingMesh(m.vertexBuffer->handle, handles.data(), m.indexBuffers.data(),
                                                m.appearances.data(), submeshes, std::int32_t(targets), &error),
                          error);
    // Weights are set in one call after creation, when the mesh knows its number of targets.
    check(m3gSetWeights(mesh->handle, weights.data(), std::int32_t(targets)));
  } else {
    // The skeleton is needed to create the mesh; the bones are added to the finished mesh one by
    // one.
    Group* skeleton = r.object<Group>(false);
    mesh = adoptNew<Mesh>(m3gCreateSkinnedMesh(m.vertexBuffer->handle, m.indexBuffers.data(), m.appearances.data(),
                                               skeleton->handle, submeshes, &error),
                          error);
    // A bone record is 16 bytes: the node's index, first vertex, vertex count and weight.
    const std::uint32_t bones = r.count(16);
    for (std::uint32_t i = 0; i < bones; ++i) {
      Node* bone = r.object<Node>(false);
      // The file order differs from the argument order of m3gAddTransform, which takes the weight
      // first.
      const std::int32_t first = r.i32(), count = r.i32(), weight = r.i32();
      check(m3gAddTransform(mesh->handle, bone->handle, weight, first, count));
    }
  }
  copyNodeFields(*fields, mesh.get());
  applyObject3D(mesh.get(), part);
  return Ref<Object3D>(mesh.get());
}

Ref<Object3D> readImage(Reader& r) {
  Object3DPart part = readObject3D(r);
  const std::int32_t format = r.u8();
  const bool isMutable = r.boolean();
  const std::uint32_t width = r.u32(), height = r.u32();
  const std::int32_t bpp = m3gImageBytesPerPixel(format);
  // A bytes-per-pixel of 0 marks an unusable format. Limiting both sides to 65535 keeps the casts
  // to 32 bits exact and the 64-bit pixel products far from overflow.
  if (bpp == 0 || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) throw Malformed{};
  const std::int64_t pixels = std::int64_t(width) * height;
  std::int32_t error = 0;
  M3gHandle image = 0;
  if (isMutable) {
    // A 512 by 512 image at 4 bytes per pixel is 1048576 bytes, just within the limit.
    if (pixels * bpp > kMaxMutableImageBytes) throw Malformed{};
    image = m3gCreateMutableImage2D(format, std::int32_t(width), std::int32_t(height), &error);
  } else {
    // A palette length of 0 means that the data holds the pixels themselves.
    const std::uint32_t paletteBytes = r.count(1);
    HVec<std::uint8_t> palette(paletteBytes);
    r.bytes(palette.data(), paletteBytes);
    const std::uint32_t dataBytes = r.count(1);
    // With a palette, each pixel is a one-byte index, so the data length equals the pixel count
    // and more than 256 entries could not be addressed. The palette must also be a whole number of
    // entries.
    if (paletteBytes != 0 && (paletteBytes % bpp != 0 || paletteBytes / bpp > 256 || dataBytes != pixels))
      throw Malformed{};
    // Without a palette the length must match exactly: 16 by 16 pixels at 3 bytes need 768. The
    // create calls get no data length, so it has to be settled here.
    if (paletteBytes == 0 && dataBytes != pixels * bpp) throw Malformed{};
    HVec<std::uint8_t> data(dataBytes);
    r.bytes(data.data(), dataBytes);
    image = paletteBytes == 0 ? m3gCreateImage2D(format, std::int32_t(width), std::int32_t(height), data.data(), &error)
                              : m3gCreatePalettedImage2D(format, std::int32_t(width), std::int32_t(height), data.data(),
                                                         palette.data(), std::int32_t(paletteBytes), &error);
  }
  auto img = adoptNew<Image2D>(image, error);
  applyObject3D(img.get(), part);
  return Ref<Object3D>(img.get());
}

Ref<Object3D> readTexture(Reader& r) {
  Object3DPart part = readObject3D(r);
  // The transform precedes the image in the file, but the texture cannot be created without its
  // image, so the transform waits in a scratch node.
  auto scratch = Ref<NodeFields>::adopt(allocObject<NodeFields>());
  readTransformable(r, scratch.get());
  Image2D* image = r.object<Image2D>(false);
  std::int32_t error = 0;
  auto t = adoptNew<Texture2D>(m3gCreateTexture2D(image->handle, &error), error);
  // Only the transform was read into the scratch node, so just those four fields are carried over.
  std::memcpy(t->translation, scratch->translation, sizeof t->translation);
  std::memcpy(t->scale, scratch->scale, sizeof t->scale);
  t->orientation = scratch->orientation;
  t->generic = scratch->generic;
  t->blendColor = r.rgb();
  check(m3gSetTextureBlending(t->handle, r.u8()));
  // Read as separate variables to fix the order S then T; as call arguments the two reads could
  // happen in either order.
  const std::int32_t wrapS = r.u8(), wrapT = r.u8();
  check(m3gSetWrapping(t->handle, wrapS, wrapT));
  const std::int32_t levelFilter = r.u8(), imageFilter = r.u8();
  check(m3gSetFiltering(t->handle, levelFilter, imageFilter));
  applyObject3D(t.get(), part);
  return Ref<Object3D>(t.get());
}

Ref<Object3D> readSprite(Reader& r) {
  Object3DPart part = readObject3D(r);
  auto fields = Ref<NodeFields>::adopt(allocObject<NodeFields>());
  // Node fields precede the image that the sprite is created from, so they wait in a scratch node
  // as for meshes.
  readNode(r, fields.get());
  Image2D* image = r.object<Image2D>(false);
  Appearance* appearance = r.object<Appearance>();
  const bool scaled = r.boolean();
  std::int32_t error = 0;
  auto s =
      adoptNew<Sprite3D>(m3gCreateSprite3D(scaled, image->handle, appearance ? appearance->handle : 0, &error), error);
  const std::int32_t x = r.i32(), y = r.i32(), w = r.i32(), h = r.i32();
  // The crop is set once the sprite exists, and one that the setter refuses fails the chunk.
  check(m3gSetSpriteCrop(s->handle, x, y, w, h));
  copyNodeFields(*fields, s.get());
  applyObject3D(s.get(), part);
  return Ref<Object3D>(s.get());
}

Ref<Object3D> readAppearance(Reader& r) {
  Object3DPart part = readObject3D(r);
  auto a = make<Appearance>();
  // The layer is a signed byte: 0xFF means -1.
  check(m3gSetLayer(a->handle, std::int32_t(std::int8_t(r.u8()))));
  a->compositingMode.reset(r.object<CompositingMode>());
  a->fog.reset(r.object<Fog>());
  a->polygonMode.reset(r.object<PolygonMode>());
  a->material.reset(r.object<Material>());
  const std::uint32_t textures = r.count(4);
  // Tested before the loop, which writes to a fixed array of texture units. A null texture leaves
  // its unit empty.
  if (textures > std::uint32_t(Appearance::kTextureUnits)) throw Malformed{};
  for (std::uint32_t i = 0; i < textures; ++i) a->textures[i].reset(r.object<Texture2D>());
  applyObject3D(a.get(), part);
  return Ref<Object3D>(a.get());
}

Ref<Object3D> readBackground(Reader& r) {
  Object3DPart part = readObject3D(r);
  auto b = make<Background>();
  b->color = r.rgba();
  Image2D* image = r.object<Image2D>();
  // Handle 0 stands for no image.
  check(m3gSetBackgroundImage(b->handle, image ? image->handle : 0));
  const std::int32_t modeX = r.u8(), modeY = r.u8();
  check(m3gSetBackgroundImageMode(b->handle, modeX, modeY));
  // Four declarators fix the order of the reads; the crop call takes the values in the same order.
  const std::int32_t x = r.i32(), y = r.i32(), w = r.i32(), h = r.i32();
  check(m3gSetBackgroundCrop(b->handle, x, y, w, h));
  b->depthClear = r.boolean();
  b->colorClear = r.boolean();
  applyObject3D(b.get(), part);
  return Ref<Object3D>(b.get());
}

Ref<Object3D> readCompositingMode(Reader& r) {
  Object3DPart part = readObject3D(r);
  auto c = make<CompositingMode>();
  c->depthTest = r.boolean();
  c->depthWrite = r.boolean();
  c->colorWrite = r.boolean();
  c->alphaWrite = r.boolean();
  check(m3gSetBlending(c->handle, r.u8()));
  // The byte is scaled to 0 to 1, so 255 gives a threshold of 1.
  c->alphaThreshold = float(r.u8()) / 255.0f;
  c->depthOffsetFactor = r.f32();
  c->depthOffsetUnits = r.f32();
  applyObject3D(c.get(), part);
  return Ref<Object3D>(c.get());
}

Ref<Object3D> readFog(Reader& r) {
  Object3DPart part = readObject3D(r);
  auto f = make<Fog>();
  f->color = r.rgb();
  const std::int32_t mode = r.u8();
  check(m3gSetFogMode(f->handle, mode));
  // The mode decides what follows: one density for exponential fog, otherwise the near and far
  // distances. Reading the wrong form would put the rest of the chunk out of step.
  if (mode == M3G_FOG_EXPONENTIAL) {
    check(m3gSetFogDensity(f->handle, r.f32()));
  } else {
    f->nearDistance = r.f32();
    f->farDistance = r.f32();
  }
  applyObject3D(f.get(), part);
  return Ref<Object3D>(f.get());
}

Ref<Object3D> readPolygonMode(Reader& r) {
  Object3DPart part = readObject3D(r);
  auto p = make<PolygonMode>();
  // Culling, shading and winding are each a byte that its setter checks, in separate statements
  // that keep the file order.
  check(m3gSetCulling(p->handle, r.u8()));
  check(m3gSetShading(p->handle, r.u8()));
  check(m3gSetWinding(p->handle, r.u8()));
  p->twoSidedLighting = r.boolean();
  p->localCameraLighting = r.boolean();
  p->perspectiveCorrection = r.boolean();
  applyObject3D(p.get(), part);
  return Ref<Object3D>(p.get());
}

Ref<Object3D> readMaterial(Reader& r) {
  Object3DPart part = readObject3D(r);
  auto m = make<Material>();
  m->ambient = r.rgb();
  // Only the diffuse colour carries an alpha byte; the other three are 3 bytes each.
  m->diffuse = r.rgba();
  m->emissive = r.rgb();
  m->specular = r.rgb();
  check(m3gSetShininess(m->handle, r.f32()));
  m->vertexColorTracking = r.boolean();
  applyObject3D(m.get(), part);
  return Ref<Object3D>(m.get());
}

void readHeader(Reader& r) {
  const std::uint8_t major = r.u8(), minor = r.u8();
  // Version 1.0 alone is accepted. The fields after it are read only to move past them, so that
  // the end check sees the whole chunk consumed.
  if (major != 1 || minor != 0) throw Malformed{};
  r.boolean();  // has external references
  r.u32();      // total file size
  r.u32();      // approximate content size
  r.skipString();
}

// The header type has no case here, since the feed deals with it before calling.
Ref<Object3D> readChunk(std::uint8_t type, Reader& r) {
  switch (type) {
    case kAnimationController: return readController(r);
    case kAnimationTrack: return readTrack(r);
    case kCamera: return readCamera(r);
    case kGroup: return readGroupChunk(r, false);
    case kWorld: return readGroupChunk(r, true);
    case kTriangleStripArray: return readTriangleStrips(r);
    case kLight: return readLight(r);
    case kMesh:
    case kMorphingMesh:
    case kSkinnedMesh: return readMesh(r, type);
    case kImage2D: return readImage(r);
    case kTexture2D: return readTexture(r);
    case kSprite3D: return readSprite(r);
    case kAppearance: return readAppearance(r);
    case kBackground: return readBackground(r);
    case kCompositingMode: return readCompositingMode(r);
    case kFog: return readFog(r);
    case kPolygonMode: return readPolygonMode(r);
    case kMaterial: return readMaterial(r);
    case kKeyframeSequence: return readKeyframeSequence(r);
    case kVertexArray: return readVertexArray(r);
    case kVertexBuffer: return readVertexBuffer(r);
    default: throw Malformed{};
  }
}

// Returns false so that a caller can record the code and leave in one statement.
bool fail(LoaderObject* l, std::int32_t code) {
  l->error = code;
  return false;
}

}  // namespace

M3gHandle m3gCreateLoader() {
  try {
    // Nothing after the allocation can throw, so no Ref is needed and the handle goes straight to
    // the caller.
    return allocObject<LoaderObject>()->handle;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

std::int32_t m3gLoaderSetFileType(M3gHandle loader, std::int32_t type) {
  auto* l = as<LoaderObject>(loader);
  if (!l) return M3G_NO_ERROR;
  if (type < 0 || type > 5) return M3G_ILLEGAL_ARGUMENT;
  l->fileType = type;
  return M3G_NO_ERROR;
}

// Takes one whole chunk: type, data length, data and trailer. The object joins the list only after
// its chunk has been read to the end, so a failed feed adds no entry and the indexes of later
// chunks do not shift.
bool m3gLoaderFeed(M3gHandle loader, const std::uint8_t* chunk, std::int32_t length) {
  auto* l = as<LoaderObject>(loader);
  if (!l) return false;
  if (!chunk || length < kChunkHeaderBytes + kTrailerBytes) return fail(l, M3G_ILLEGAL_ARGUMENT);
  const std::uint8_t type = chunk[0];
  const std::uint32_t dataLength = std::uint32_t(chunk[1]) | std::uint32_t(chunk[2]) << 8 |
                                   std::uint32_t(chunk[3]) << 16 | std::uint32_t(chunk[4]) << 24;
  // The declared length must match exactly: a chunk of 25 bytes must declare 16. The minimum
  // tested above keeps this subtraction from going negative.
  if (dataLength != std::uint32_t(length - kChunkHeaderBytes - kTrailerBytes)) return fail(l, M3G_ILLEGAL_ARGUMENT);
  // The header object comes first and once; it takes index 1 but makes no object.
  if ((type == kHeader) == l->headerRead) return fail(l, M3G_ILLEGAL_ARGUMENT);
  Reader r(chunk + kChunkHeaderBytes, dataLength, *l);
  try {
    if (type == kHeader) {
      readHeader(r);
      r.end();
      // The empty entry keeps the list in step with the file's numbering, where the first object
      // after the header has index 2.
      l->objects.emplace_back();
      // Set last, so that a failed allocation above leaves the header still to be read.
      l->headerRead = true;
    } else {
      // o is the hold on the new object until it is pushed; if end() or push_back throws, it lets
      // the object go.
      Ref<Object3D> o = readChunk(type, r);
      r.end();
      l->objects.push_back(std::move(o));
    }
  } catch (const Malformed&) {
    return fail(l, M3G_ILLEGAL_ARGUMENT);
  } catch (const std::bad_alloc&) {
    return fail(l, M3G_OUT_OF_MEMORY);
  }
  // A successful feed clears the code that an earlier failure left.
  l->error = M3G_NO_ERROR;
  return true;
}

std::int32_t m3gLoaderError(M3gHandle loader) {
  auto* l = as<LoaderObject>(loader);
  return l ? l->error : M3G_NO_ERROR;
}

// The header's empty entry is counted, so this is also the highest index a later chunk may name.
std::int32_t m3gLoaderObjectCount(M3gHandle loader) {
  auto* l = as<LoaderObject>(loader);
  return l ? std::int32_t(l->objects.size()) : 0;
}

std::int32_t m3gLoaderAddExternal(M3gHandle loader, M3gHandle object) {
  auto* l = as<LoaderObject>(loader);
  if (!l) return M3G_NO_ERROR;
  Object3D* o = asObject3D(object);
  if (!o) return M3G_NULL_ARGUMENT;
  return guarded([&] {
    // The object takes the next index, as if it had been read from a chunk, and the list holds it.
    // Growing the list may throw, hence guarded.
    l->objects.emplace_back(o);
    return M3G_NO_ERROR;
  });
}

namespace {

// The objects of a list that no other listed object refers to, in list order, as a list
// from the host's memory; null when there are none or the memory ran out.
M3gHandle* rootsOf(LoaderObject* l, const HVec<Object3D*>& objects, std::int32_t* count) {
  // Two fresh marks sort the objects without a set: listed ones get the first, and those that a
  // listed object refers to are moved to the second. References to objects outside the list match
  // neither and are passed over.
  const std::uint32_t listed = nextVisitMark();
  for (Object3D* o : objects) o->visitMark = listed;
  const std::uint32_t referenced = nextVisitMark();
  for (Object3D* o : objects)
    o->visitReferences([&](Object3D* r) {
      if (r && r->visitMark == listed) r->visitMark = referenced;
    });
  std::int32_t roots = 0;
  // An object listed twice is counted twice here but written once below, so the block may be
  // larger than the count returned.
  for (Object3D* o : objects)
    if (o->visitMark != referenced) ++roots;
  if (roots == 0) return nullptr;
  auto* list = static_cast<M3gHandle*>(m3gHostAlloc(M3G_TAG_LOADER, std::int32_t(roots * sizeof(M3gHandle))));
  if (!list) {
    // Recorded because null alone would look like a list without roots.
    l->error = M3G_OUT_OF_MEMORY;
    return nullptr;
  }
  std::int32_t n = 0;
  for (Object3D* o : objects)
    if (o->visitMark != referenced) {
      o->visitMark = referenced;  // a object listed twice is one root
      list[n++] = o->handle;
    }
  if (count) *count = n;
  return list;
}

HVec<Object3D*> heldObjects(const LoaderObject* l) {
  HVec<Object3D*> held;
  // Passes over the header's empty entry. The pointers are borrowed and stay good while the loader
  // holds the objects.
  for (const auto& o : l->objects)
    if (o) held.push_back(o.get());
  return held;
}

}  // namespace

M3gHandle* m3gLoaderRoots(M3gHandle loader, std::int32_t* count) {
  // Cleared before anything can fail, so a null result always comes with a count of 0.
  if (count) *count = 0;
  auto* l = as<LoaderObject>(loader);
  if (!l) return nullptr;
  try {
    return rootsOf(l, heldObjects(l), count);
  } catch (const std::bad_alloc&) {
    l->error = M3G_OUT_OF_MEMORY;
    return nullptr;
  }
}

M3gHandle* m3gRootsAmong(M3gHandle loader, const M3gHandle* objects, std::int32_t objectCount, std::int32_t* count) {
  if (count) *count = 0;
  auto* l = as<LoaderObject>(loader);
  if (!l) return nullptr;
  if (!objects || objectCount < 0) {
    l->error = M3G_ILLEGAL_ARGUMENT;
    return nullptr;
  }
  try {
    HVec<Object3D*> list;
    for (std::int32_t i = 0; i < objectCount; ++i) {
      // One handle that names no object fails the whole call, instead of being left out of the
      // answer.
      Object3D* o = asObject3D(objects[i]);
      if (!o) {
        l->error = M3G_ILLEGAL_ARGUMENT;
        return nullptr;
      }
      list.push_back(o);
    }
    return rootsOf(l, list, count);
  } catch (const std::bad_alloc&) {
    l->error = M3G_OUT_OF_MEMORY;
    return nullptr;
  }
}

// Parses a run of chunks that share one trailer. The externals must already be in the loader; they
// are compared, not added. The result lists what the loader holds afterwards, externals and
// earlier objects included, in a block from the host's memory.
M3gHandle* m3gLoaderParseSection(M3gHandle loader, const std::uint8_t* data, std::int32_t length,
                                 const M3gHandle* externals, std::int32_t externalCount, std::int32_t* count) {
  if (count) *count = 0;
  auto* l = as<LoaderObject>(loader);
  if (!l) return nullptr;
  if (!data || length < kTrailerBytes || externalCount < 0 || (externalCount > 0 && !externals)) {
    l->error = M3G_ILLEGAL_ARGUMENT;
    return nullptr;
  }
  try {
    const HVec<Object3D*> held = heldObjects(l);
    if (std::size_t(externalCount) > held.size()) {
      l->error = M3G_ILLEGAL_ARGUMENT;
      return nullptr;
    }
    // The externals must be the first objects held, in the same order, because the chunks refer to
    // them by position.
    for (std::int32_t i = 0; i < externalCount; ++i)
      if (held[i]->handle != externals[i]) {
        l->error = M3G_ILLEGAL_ARGUMENT;
        return nullptr;
      }
    // Each chunk is fed with the section's trailer after it.
    const std::uint8_t* trailer = data + length - kTrailerBytes;
    const std::int32_t end = length - kTrailerBytes;
    HVec<std::uint8_t> chunk;
    for (std::int32_t at = 0; at < end;) {
      if (end - at < kChunkHeaderBytes) {
        l->error = M3G_ILLEGAL_ARGUMENT;
        return nullptr;
      }
      const std::uint32_t dataLength = std::uint32_t(data[at + 1]) | std::uint32_t(data[at + 2]) << 8 |
                                       std::uint32_t(data[at + 3]) << 16 | std::uint32_t(data[at + 4]) << 24;
      // Compared with the bytes that remain instead of being added to at, so a length near the
      // 32-bit limit cannot overflow.
      if (dataLength > std::uint32_t(end - at - kChunkHeaderBytes)) {
        l->error = M3G_ILLEGAL_ARGUMENT;
        return nullptr;
      }
      const std::int32_t chunkLength = kChunkHeaderBytes + std::int32_t(dataLength);
      // Copied because the feed expects the trailer straight after the data, where the section has
      // the next chunk. The buffer is reused from chunk to chunk.
      chunk.assign(data + at, data + at + chunkLength);
      chunk.insert(chunk.end(), trailer, trailer + kTrailerBytes);
      // The feed has already recorded the error. Objects from the chunks before this one stay in
      // the loader.
      if (!m3gLoaderFeed(loader, chunk.data(), std::int32_t(chunk.size()))) return nullptr;
      // Advances by at least the 5 header bytes, so even chunks without data bring the loop to its
      // end.
      at += chunkLength;
    }
    // Gathered again, because the feeds have added to the list since held was taken.
    const HVec<Object3D*> all = heldObjects(l);
    // A section with nothing but the header leaves no objects: null is returned and the error
    // stays clear from the last feed.
    if (all.empty()) return nullptr;
    auto* list = static_cast<M3gHandle*>(m3gHostAlloc(M3G_TAG_LOADER, std::int32_t(all.size() * sizeof(M3gHandle))));
    if (!list) {
      l->error = M3G_OUT_OF_MEMORY;
      return nullptr;
    }
    for (std::size_t i = 0; i < all.size(); ++i) list[i] = all[i]->handle;
    if (count) *count = std::int32_t(all.size());
    // Also clears an older error when the section had no chunks and so no feed ran.
    l->error = M3G_NO_ERROR;
    return list;
  } catch (const std::bad_alloc&) {
    l->error = M3G_OUT_OF_MEMORY;
    return nullptr;
  }
}
