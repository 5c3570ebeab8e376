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

enum ChunkType : std::uint8_t {
    kHeader = 0, kAnimationController = 1, kAnimationTrack = 2, kCamera = 5, kGroup = 9,
    kTriangleStripArray = 11, kLight = 12, kMesh = 14, kKeyframeSequence = 19, kVertexArray = 20,
    kVertexBuffer = 21, kWorld = 22,
};

constexpr std::int32_t kTrailerBytes = 4;
constexpr std::int32_t kChunkHeaderBytes = 5;

struct Malformed {};

class Reader {
public:
    Reader(const std::uint8_t* p, std::size_t n, const LoaderObject& loader) : p_(p), left_(n), loader_(loader) {}

    std::size_t left() const { return left_; }
    void need(std::size_t n) const { if (n > left_) throw Malformed{}; }
    std::uint8_t u8() { need(1); --left_; return *p_++; }
    std::uint16_t u16() { const std::uint16_t lo = u8(); return std::uint16_t(lo | (u8() << 8)); }
    std::uint32_t u32() {
        need(4);
        const std::uint32_t v = std::uint32_t(p_[0]) | std::uint32_t(p_[1]) << 8 | std::uint32_t(p_[2]) << 16 |
                                std::uint32_t(p_[3]) << 24;
        p_ += 4;
        left_ -= 4;
        return v;
    }
    std::int32_t i32() { return std::int32_t(u32()); }
    float f32() {
        const std::uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, 4);
        if (!std::isfinite(f)) throw Malformed{};
        return f;
    }
    bool boolean() {
        const std::uint8_t b = u8();
        if (b > 1) throw Malformed{};
        return b == 1;
    }
    void floats(float* out, int n) { for (int i = 0; i < n; ++i) out[i] = f32(); }
    // A count of items of at least itemBytes each: refused when the chunk cannot hold them.
    std::uint32_t count(std::size_t itemBytes) {
        const std::uint32_t n = u32();
        if (itemBytes && n > left_ / itemBytes) throw Malformed{};
        return n;
    }
    void bytes(std::uint8_t* out, std::size_t n) {
        need(n);
        if (n) std::memcpy(out, p_, n);
        p_ += n;
        left_ -= n;
    }
    void skipString() {
        while (u8() != 0) {}
    }
    // An object read before this chunk, or null for index 0.
    template <class T>
    T* object(bool allowNull = true) {
        const std::uint32_t index = u32();
        if (index == 0) {
            if (!allowNull) throw Malformed{};
            return nullptr;
        }
        if (index > loader_.objects.size()) throw Malformed{};
        Object3D* o = loader_.objects[index - 1].get();
        T* typed = dynamic_cast<T*>(o);
        if (!typed) throw Malformed{};
        return typed;
    }
    void end() const { if (left_ != 0) throw Malformed{}; }

private:
    const std::uint8_t* p_;
    std::size_t left_;
    const LoaderObject& loader_;
};

void check(std::int32_t engineError) {
    if (engineError == M3G_OUT_OF_MEMORY) throw std::bad_alloc();
    if (engineError != M3G_NO_ERROR) throw Malformed{};
}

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
    const std::uint32_t parameters = r.count(8);
    for (std::uint32_t i = 0; i < parameters; ++i) {
        UserParameter p;
        p.id = r.i32();
        for (const UserParameter& seen : part.parameters)
            if (seen.id == p.id) throw Malformed{};
        const std::uint32_t length = r.count(1);
        p.bytes.resize(length);
        r.bytes(p.bytes.data(), length);
        part.parameters.push_back(std::move(p));
    }
    return part;
}

void applyObject3D(Object3D* o, Object3DPart& part) {
    o->userId = part.userId;
    for (AnimationTrack* t : part.tracks) check(m3gAddAnimationTrack(o->handle, t->handle));
    o->userParameters = std::move(part.parameters);
}

void readTransformable(Reader& r, Transformable* t) {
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

std::int32_t alignmentTarget(Reader& r) {
    const std::int32_t t = r.u8();
    if (t < M3G_NONE || t > M3G_Z_AXIS) throw Malformed{};
    return t;
}

void readNode(Reader& r, Node* n) {
    readTransformable(r, n);
    n->renderingEnabled = r.boolean();
    n->pickingEnabled = r.boolean();
    n->alphaFactor = float(r.u8()) / 255.0f;
    n->scope = r.i32();
    if (r.boolean()) {
        const std::int32_t zTarget = alignmentTarget(r), yTarget = alignmentTarget(r);
        Node* zRef = r.object<Node>();
        Node* yRef = r.object<Node>();
        check(m3gSetAlignment(n->handle, zRef ? zRef->handle : 0, zTarget, yRef ? yRef->handle : 0, yTarget));
    }
}

void readGroup(Reader& r, Group* g) {
    readNode(r, g);
    const std::uint32_t children = r.count(4);
    for (std::uint32_t i = 0; i < children; ++i) check(m3gAddChild(g->handle, r.object<Node>(false)->handle));
}

// Takes over a new object from a create call, after its error code.
template <class T>
Ref<T> adoptNew(M3gHandle handle, const std::int32_t& error) {
    check(error);
    T* o = as<T>(handle);
    if (!o) throw std::bad_alloc();
    return Ref<T>::adopt(o);
}

template <class T>
Ref<T> make() {
    return Ref<T>::adopt(allocObject<T>());
}

Ref<Object3D> readController(Reader& r) {
    Object3DPart part = readObject3D(r);
    auto c = make<AnimationController>();
    const float speed = r.f32(), weight = r.f32();
    const std::int32_t start = r.i32(), end = r.i32();
    const float refSequence = r.f32();
    const std::int32_t refWorld = r.i32();
    check(m3gSetWeight(c->handle, weight));
    check(m3gSetActiveInterval(c->handle, start, end));
    c->speed = speed;
    c->refSequenceTime = refSequence;
    c->refWorldTime = refWorld;
    applyObject3D(c.get(), part);
    return Ref<Object3D>(c.get());
}

Ref<Object3D> readTrack(Reader& r) {
    Object3DPart part = readObject3D(r);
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
    const std::int32_t interpolation = r.u8(), repeat = r.u8(), encoding = r.u8();
    const std::int32_t duration = r.i32(), first = r.i32(), last = r.i32();
    const std::uint32_t components = r.u32();
    if (encoding > 2 || components == 0 || components > 0xFFFF) throw Malformed{};
    const std::size_t valueBytes = encoding == 0 ? 4 : std::size_t(encoding);
    if (encoding != 0) r.need(std::size_t(components) * 8);
    HVec<float> bias(components, 0.0f), scale(components, 1.0f);
    if (encoding != 0) {
        r.floats(bias.data(), int(components));
        r.floats(scale.data(), int(components));
    }
    const std::uint32_t keyframes = r.count(4 + components * valueBytes);
    if (keyframes == 0) throw Malformed{};
    std::int32_t error = 0;
    auto s = adoptNew<KeyframeSequence>(m3gCreateKeyframeSequence(std::int32_t(keyframes), std::int32_t(components), interpolation, &error), error);
    check(m3gSetRepeatMode(s->handle, repeat));
    if (duration != 0) check(m3gSetDuration(s->handle, duration));
    check(m3gSetValidRange(s->handle, first, last));
    HVec<float> value(components);
    for (std::uint32_t k = 0; k < keyframes; ++k) {
        const std::int32_t time = r.i32();
        for (std::uint32_t c = 0; c < components; ++c) {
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
    for (int i = 0; i < 3; ++i) rgb = (rgb << 8) | r.u8();
    l->color = rgb;
    check(m3gSetLightMode(l->handle, r.u8()));
    l->intensity = r.f32();
    check(m3gSetSpotAngle(l->handle, r.f32()));
    check(m3gSetSpotExponent(l->handle, r.f32()));
    applyObject3D(l.get(), part);
    return Ref<Object3D>(l.get());
}

Ref<Object3D> readGroupChunk(Reader& r, bool world) {
    Object3DPart part = readObject3D(r);
    Ref<Group> g = world ? Ref<Group>(make<World>().get()) : make<Group>();
    readGroup(r, g.get());
    if (world) {
        auto* w = static_cast<World*>(g.get());
        w->activeCamera.reset(r.object<Camera>());
        Object3D* background = r.object<Object3D>();
        if (background && background->tag != M3G_TAG_BACKGROUND) throw Malformed{};
        w->background.reset(background);
    }
    applyObject3D(g.get(), part);
    return Ref<Object3D>(g.get());
}

Ref<Object3D> readVertexArray(Reader& r) {
    Object3DPart part = readObject3D(r);
    const std::int32_t size = r.u8(), components = r.u8(), encoding = r.u8();
    const std::int32_t vertices = r.u16();
    if (encoding > 1) throw Malformed{};
    r.need(std::size_t(vertices) * components * std::size_t(size > 0 ? size : 1));
    std::int32_t error = 0;
    auto va = adoptNew<VertexArray>(m3gCreateVertexArray(vertices, components, size, &error), error);
    for (std::int32_t v = 0; v < vertices; ++v)
        for (std::int32_t c = 0; c < components; ++c) {
            std::int16_t value = size == 1 ? std::int16_t(std::int8_t(r.u8())) : std::int16_t(r.u16());
            std::int16_t& slot = va->values[std::size_t(v) * components + c];
            if (encoding == 1 && v > 0) {
                const std::int32_t previous = va->values[std::size_t(v - 1) * components + c];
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
    check(m3gSetPositions(vb->handle, positions ? positions->handle : 0, scale, bias));
    VertexArray* normals = r.object<VertexArray>();
    if (normals && normals->components != 3) throw Malformed{};
    vb->normals.reset(normals);
    VertexArray* colors = r.object<VertexArray>();
    if (colors && (colors->components < 3 || colors->componentSize != 1)) throw Malformed{};
    vb->colors.reset(colors);
    const std::uint32_t units = r.count(20);
    if (units > 2) throw Malformed{};
    for (std::uint32_t u = 0; u < units; ++u) {
        VertexBuffer::TexCoords t;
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
    switch (encoding) {
    case 0: first = r.i32(); break;
    case 1: first = r.u8(); break;
    case 2: first = r.u16(); break;
    case 128: case 129: case 130: {
        const std::size_t width = encoding == 128 ? 4 : encoding == 129 ? 1 : 2;
        const std::uint32_t n = r.count(width);
        indices.resize(n);
        for (auto& i : indices) i = width == 4 ? r.i32() : width == 1 ? r.u8() : r.u16();
        break;
    }
    default: throw Malformed{};
    }
    const std::uint32_t strips = r.count(4);
    HVec<std::int32_t> lengths(strips);
    for (auto& l : lengths) l = r.i32();
    if (encoding >= 128 && indices.empty()) throw Malformed{};
    std::int32_t error = 0;
    auto t = adoptNew<TriangleStripArray>(m3gCreateTriangleStrips(encoding >= 128 ? indices.data() : nullptr,
                                                                  std::int32_t(indices.size()), first, lengths.data(),
                                                                  std::int32_t(strips), &error),
                                          error);
    applyObject3D(t.get(), part);
    return Ref<Object3D>(t.get());
}

Ref<Object3D> readMesh(Reader& r) {
    Object3DPart part = readObject3D(r);
    auto m = make<Mesh>();
    readNode(r, m.get());
    m->vertexBuffer.reset(r.object<VertexBuffer>(false));
    const std::uint32_t submeshes = r.count(8);
    if (submeshes == 0) throw Malformed{};
    for (std::uint32_t i = 0; i < submeshes; ++i) {
        m->submeshes.emplace_back(r.object<TriangleStripArray>(false));
        if (r.object<Object3D>() != nullptr) throw Malformed{};  // appearances are not read yet
    }
    applyObject3D(m.get(), part);
    return Ref<Object3D>(m.get());
}

void readHeader(Reader& r) {
    const std::uint8_t major = r.u8(), minor = r.u8();
    if (major != 1 || minor != 0) throw Malformed{};
    r.boolean();  // has external references
    r.u32();      // total file size
    r.u32();      // approximate content size
    r.skipString();
}

Ref<Object3D> readChunk(std::uint8_t type, Reader& r) {
    switch (type) {
    case kAnimationController: return readController(r);
    case kAnimationTrack: return readTrack(r);
    case kCamera: return readCamera(r);
    case kGroup: return readGroupChunk(r, false);
    case kWorld: return readGroupChunk(r, true);
    case kTriangleStripArray: return readTriangleStrips(r);
    case kLight: return readLight(r);
    case kMesh: return readMesh(r);
    case kKeyframeSequence: return readKeyframeSequence(r);
    case kVertexArray: return readVertexArray(r);
    case kVertexBuffer: return readVertexBuffer(r);
    default: throw Malformed{};
    }
}

bool fail(LoaderObject* l, std::int32_t code) {
    l->error = code;
    return false;
}

}  // namespace

M3gHandle m3gCreateLoader() {
    try {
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

bool m3gLoaderFeed(M3gHandle loader, const std::uint8_t* chunk, std::int32_t length) {
    auto* l = as<LoaderObject>(loader);
    if (!l) return false;
    if (!chunk || length < kChunkHeaderBytes + kTrailerBytes) return fail(l, M3G_ILLEGAL_ARGUMENT);
    const std::uint8_t type = chunk[0];
    const std::uint32_t dataLength = std::uint32_t(chunk[1]) | std::uint32_t(chunk[2]) << 8 |
                                     std::uint32_t(chunk[3]) << 16 | std::uint32_t(chunk[4]) << 24;
    if (dataLength != std::uint32_t(length - kChunkHeaderBytes - kTrailerBytes)) return fail(l, M3G_ILLEGAL_ARGUMENT);
    // The header object comes first and once; it takes index 1 but makes no object.
    if ((type == kHeader) == l->headerRead) return fail(l, M3G_ILLEGAL_ARGUMENT);
    Reader r(chunk + kChunkHeaderBytes, dataLength, *l);
    try {
        if (type == kHeader) {
            readHeader(r);
            r.end();
            l->objects.emplace_back();
            l->headerRead = true;
        } else {
            Ref<Object3D> o = readChunk(type, r);
            r.end();
            l->objects.push_back(std::move(o));
        }
    } catch (const Malformed&) {
        return fail(l, M3G_ILLEGAL_ARGUMENT);
    } catch (const std::bad_alloc&) {
        return fail(l, M3G_OUT_OF_MEMORY);
    }
    l->error = M3G_NO_ERROR;
    return true;
}

std::int32_t m3gLoaderError(M3gHandle loader) {
    auto* l = as<LoaderObject>(loader);
    return l ? l->error : M3G_NO_ERROR;
}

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
        l->objects.emplace_back(o);
        return M3G_NO_ERROR;
    });
}

M3gHandle* m3gLoaderRoots(M3gHandle loader, std::int32_t* count) {
    if (count) *count = 0;
    auto* l = as<LoaderObject>(loader);
    if (!l) return nullptr;
    const std::uint32_t referenced = nextVisitMark();
    for (const auto& o : l->objects)
        if (o) o->visitReferences([&](Object3D* r) { if (r) r->visitMark = referenced; });
    std::int32_t roots = 0;
    for (const auto& o : l->objects)
        if (o && o->visitMark != referenced) ++roots;
    if (roots == 0) return nullptr;
    auto* list = static_cast<M3gHandle*>(m3gHostAlloc(M3G_TAG_LOADER, std::int32_t(roots * sizeof(M3gHandle))));
    if (!list) {
        l->error = M3G_OUT_OF_MEMORY;
        return nullptr;
    }
    std::int32_t n = 0;
    for (const auto& o : l->objects)
        if (o && o->visitMark != referenced) list[n++] = o->handle;
    if (count) *count = n;
    return list;
}
