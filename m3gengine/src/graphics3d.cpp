// Graphics3D: the render target, viewport, camera and lights, and the immediate-mode
// render pass over Mesa's fixed-function pipeline, which is JSR 184's own. The renderer
// draws straight into the target's 0xAARRGGBB words, whose first row is the top one;
// GL's window y runs up from the bottom row, so rectangles are turned over on the way in.
#include <algorithm>
#include <cstring>

#include "gl_context.h"
#include "objects.h"

namespace m3g {

namespace {

constexpr std::int32_t kMaxLights = 8;
constexpr std::int32_t kMaxTargetSide = 1024;

struct LightSlot {
    Ref<Light> light;
    Mat4 transform = Mat4::identity();
};

struct Graphics3D : Object {
    static constexpr std::int32_t kMemoryTag = M3G_TAG_GRAPHICS3D;
    Graphics3D() : Object(M3G_TAG_GRAPHICS3D) {}
    std::uint32_t* pixels = nullptr;  // the bound target's words, or imagePixels
    std::int32_t width = 0, height = 0;
    std::int32_t clip[4] = {0, 0, 0, 0};
    std::int32_t viewport[4] = {0, 0, 0, 0};
    float depthNear = 0.0f, depthFar = 1.0f;
    bool depthBuffer = true;
    std::int32_t hints = 0;
    Ref<Image2D> image;
    HVec<std::uint32_t> imagePixels;
    Ref<Camera> camera;
    Mat4 cameraTransform = Mat4::identity();
    HVec<LightSlot> lights;
};

Mat4 matrixOf(M3gHandle transform) {
    auto* t = as<TransformObject>(transform);
    return t ? t->matrix : Mat4::identity();
}

void loadMatrix(const GlApi& gl, const Mat4& m) {
    const Mat4 columns = transposed(m);
    gl.LoadMatrixf(columns.m);
}

void toFloats(std::uint32_t argb, float* rgba) {
    rgba[0] = float((argb >> 16) & 255) / 255.0f;
    rgba[1] = float((argb >> 8) & 255) / 255.0f;
    rgba[2] = float(argb & 255) / 255.0f;
    rgba[3] = float(argb >> 24) / 255.0f;
}

void copyImageIn(Graphics3D& g) {
    const Image2D& im = *g.image;
    const std::int32_t bytes = im.format == M3G_IMAGE_RGBA ? 4 : 3;
    for (std::size_t i = 0; i < g.imagePixels.size(); ++i) {
        const std::uint8_t* p = &im.pixels[i * bytes];
        const std::uint32_t a = bytes == 4 ? p[3] : 255;
        g.imagePixels[i] = (a << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
}

void copyImageOut(Graphics3D& g) {
    Image2D& im = *g.image;
    const std::int32_t bytes = im.format == M3G_IMAGE_RGBA ? 4 : 3;
    for (std::size_t i = 0; i < g.imagePixels.size(); ++i) {
        const std::uint32_t w = g.imagePixels[i];
        std::uint8_t* p = &im.pixels[i * bytes];
        p[0] = std::uint8_t(w >> 16), p[1] = std::uint8_t(w >> 8), p[2] = std::uint8_t(w);
        if (bytes == 4) p[3] = std::uint8_t(w >> 24);
    }
}

// Makes the context current on the target with the viewport, the depth range and the
// scissor of viewport and clip; null when there is nothing to draw on.
const GlApi* begin(Graphics3D& g) {
    const GlApi* gl = glCurrentOn(g.pixels, g.width, g.height);
    if (!gl) return nullptr;
    const std::int32_t* v = g.viewport;
    gl->Viewport(v[0], g.height - v[1] - v[3], v[2], v[3]);
    gl->DepthRange(g.depthNear, g.depthFar);
    const std::int32_t x1 = std::max(v[0], g.clip[0]), y1 = std::max(v[1], g.clip[1]);
    const std::int32_t x2 = std::min(v[0] + v[2], g.clip[0] + g.clip[2]);
    const std::int32_t y2 = std::min(v[1] + v[3], g.clip[1] + g.clip[3]);
    gl->Enable(GL_SCISSOR_TEST);
    gl->Scissor(x1, g.height - std::max(y1, y2), std::max(0, x2 - x1), std::max(0, y2 - y1));
    return gl;
}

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
    case M3G_ALPHA: gl.Enable(GL_BLEND); gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    case M3G_ALPHA_ADD: gl.Enable(GL_BLEND); gl.BlendFunc(GL_SRC_ALPHA, GL_ONE); break;
    case M3G_MODULATE: gl.Enable(GL_BLEND); gl.BlendFunc(GL_DST_COLOR, GL_ZERO); break;
    case M3G_MODULATE_X2: gl.Enable(GL_BLEND); gl.BlendFunc(GL_DST_COLOR, GL_SRC_COLOR); break;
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

void setLight(const GlApi& gl, GLenum id, const Light& light) {
    const float zero[4] = {0, 0, 0, 1};
    float colour[4];
    toFloats(0xFF000000u | std::uint32_t(light.color), colour);
    for (int i = 0; i < 3; ++i) colour[i] *= light.intensity;
    const bool ambient = light.mode == M3G_AMBIENT;
    gl.Lightfv(id, GL_AMBIENT, ambient ? colour : zero);
    gl.Lightfv(id, GL_DIFFUSE, ambient ? zero : colour);
    gl.Lightfv(id, GL_SPECULAR, ambient ? zero : colour);
    // Directional lights shine down their own -z axis; the others sit at their origin.
    const float directional[4] = {0, 0, 1, 0}, positional[4] = {0, 0, 0, 1}, down[3] = {0, 0, -1};
    gl.Lightfv(id, GL_POSITION, light.mode == M3G_DIRECTIONAL || ambient ? directional : positional);
    gl.Lightfv(id, GL_SPOT_DIRECTION, down);
    gl.Lightf(id, GL_SPOT_CUTOFF, light.mode == M3G_SPOT ? light.spotAngle : 180.0f);
    gl.Lightf(id, GL_SPOT_EXPONENT, light.mode == M3G_SPOT ? light.spotExponent : 0.0f);
    const bool attenuated = light.mode == M3G_OMNI || light.mode == M3G_SPOT;
    gl.Lightf(id, GL_CONSTANT_ATTENUATION, attenuated ? light.attenuation[0] : 1.0f);
    gl.Lightf(id, GL_LINEAR_ATTENUATION, attenuated ? light.attenuation[1] : 0.0f);
    gl.Lightf(id, GL_QUADRATIC_ATTENUATION, attenuated ? light.attenuation[2] : 0.0f);
}

void applyLighting(const GlApi& gl, const Graphics3D& g, const Material* material, const Mat4& view,
                   std::int32_t scope) {
    for (int i = 0; i < kMaxLights; ++i) gl.Disable(GLenum(GL_LIGHT0 + i));
    gl.Disable(GL_COLOR_MATERIAL);
    if (!material) {
        gl.Disable(GL_LIGHTING);
        return;
    }
    gl.Enable(GL_LIGHTING);
    const float none[4] = {0, 0, 0, 1};
    gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    float c[4];
    toFloats(material->ambient | 0xFF000000u, c);
    gl.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    toFloats(material->diffuse, c);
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
    for (const LightSlot& slot : g.lights) {
        if (unit == kMaxLights) break;
        if (!slot.light || !slot.light->renderingEnabled || (slot.light->scope & scope) == 0) continue;
        const GLenum id = GLenum(GL_LIGHT0 + unit++);
        loadMatrix(gl, multiply(view, slot.transform));
        setLight(gl, id, *slot.light);
        gl.Enable(id);
    }
}

// The vertex arrays as GL takes them: positions with scale and bias applied, colours as
// unsigned bytes with alpha 255 for three-component arrays.
struct Vertices {
    HVec<float> positions, normals;
    HVec<std::uint8_t> colors;
};

void gatherVertices(const VertexBuffer& vb, std::int32_t count, Vertices* out) {
    const VertexArray& p = *vb.positions;
    out->positions.resize(std::size_t(count) * 3);
    for (std::int32_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            out->positions[std::size_t(i) * 3 + k] =
                vb.positionScale * float(p.values[std::size_t(i) * p.components + k]) + vb.positionBias[k];
    if (vb.normals) {
        const VertexArray& n = *vb.normals;
        out->normals.resize(std::size_t(count) * 3);
        for (std::int32_t i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k)
                out->normals[std::size_t(i) * 3 + k] = float(n.values[std::size_t(i) * n.components + k]);
    }
    if (vb.colors) {
        const VertexArray& c = *vb.colors;
        out->colors.resize(std::size_t(count) * 4);
        for (std::int32_t i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k)
                out->colors[std::size_t(i) * 4 + k] =
                    k < c.components ? std::uint8_t(c.values[std::size_t(i) * c.components + k] & 255) : 255;
    }
}

// The strips as a list of triangles, every other one turned so all keep the strip's
// winding; false when an index passes the vertex count.
bool stripTriangles(const TriangleStripArray& ib, std::int32_t vertexCount, HVec<GLuint>* out) {
    std::size_t at = 0;
    for (std::int32_t length : ib.stripLengths) {
        for (std::int32_t i = 0; i + 2 < length; ++i) {
            const std::int32_t a = ib.indices[at + i], b = ib.indices[at + i + 1], c = ib.indices[at + i + 2];
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount || a < 0 || b < 0 || c < 0) return false;
            out->push_back(GLuint(i % 2 ? b : a));
            out->push_back(GLuint(i % 2 ? a : b));
            out->push_back(GLuint(c));
        }
        at += std::size_t(length);
    }
    return true;
}

std::int32_t renderSubmesh(Graphics3D& g, VertexBuffer& vb, TriangleStripArray& ib, Appearance& a, const Mat4& model,
                           std::int32_t scope) {
    if (!g.pixels || !g.camera) return M3G_ILLEGAL_STATE;
    if (!vb.positions || vb.positions->components != 3) return M3G_ILLEGAL_STATE;
    const std::int32_t count = vb.positions->vertexCount;
    if ((vb.normals && vb.normals->vertexCount < count) || (vb.colors && vb.colors->vertexCount < count))
        return M3G_ILLEGAL_STATE;
    HVec<GLuint> triangles;
    if (!stripTriangles(ib, count, &triangles)) return M3G_ILLEGAL_ARGUMENT;
    if ((g.camera->scope & scope) == 0 || triangles.empty()) return M3G_NO_ERROR;
    Vertices v;
    gatherVertices(vb, count, &v);
    Mat4 view;
    if (!inverted(g.cameraTransform, &view)) return M3G_ARITHMETIC;
    const GlApi* gl = begin(g);
    if (!gl) return M3G_OUT_OF_MEMORY;
    gl->MatrixMode(GL_PROJECTION);
    loadMatrix(*gl, g.camera->projection);
    applyCompositing(*gl, a.compositingMode.get(), g.depthBuffer);
    applyPolygonMode(*gl, a.polygonMode.get());
    applyLighting(*gl, g, a.material.get(), view, scope);
    gl->MatrixMode(GL_MODELVIEW);
    loadMatrix(*gl, multiply(view, model));
    gl->Enable(GL_NORMALIZE);
    gl->EnableClientState(GL_VERTEX_ARRAY);
    gl->VertexPointer(3, GL_FLOAT, 0, v.positions.data());
    if (vb.normals) {
        gl->EnableClientState(GL_NORMAL_ARRAY);
        gl->NormalPointer(GL_FLOAT, 0, v.normals.data());
    } else {
        gl->DisableClientState(GL_NORMAL_ARRAY);
    }
    if (vb.colors) {
        gl->EnableClientState(GL_COLOR_ARRAY);
        gl->ColorPointer(4, GL_UNSIGNED_BYTE, 0, v.colors.data());
    } else {
        gl->DisableClientState(GL_COLOR_ARRAY);
        const std::uint32_t c = vb.defaultColor;
        gl->Color4ub(GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c), GLubyte(c >> 24));
    }
    gl->DrawElements(GL_TRIANGLES, GLsizei(triangles.size()), GL_UNSIGNED_INT, triangles.data());
    gl->Finish();
    gl->DisableClientState(GL_VERTEX_ARRAY);
    gl->DisableClientState(GL_NORMAL_ARRAY);
    gl->DisableClientState(GL_COLOR_ARRAY);
    return M3G_NO_ERROR;
}

void bindCommon(Graphics3D& g, std::int32_t width, std::int32_t height, bool depthBuffer, std::int32_t hints) {
    g.width = width, g.height = height;
    g.viewport[0] = g.clip[0], g.viewport[1] = g.clip[1];
    g.viewport[2] = g.clip[2], g.viewport[3] = g.clip[3];
    g.depthBuffer = depthBuffer;
    g.hints = hints;
}

}  // namespace

}  // namespace m3g

using namespace m3g;

M3gHandle m3gCreateGraphics3D() {
    try {
        return allocObject<Graphics3D>()->handle;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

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
    const std::int32_t x2 = std::clamp(std::int64_t(clipX) + std::max(clipWidth, 0), std::int64_t(0), std::int64_t(width));
    const std::int32_t y2 = std::clamp(std::int64_t(clipY) + std::max(clipHeight, 0), std::int64_t(0), std::int64_t(height));
    g->clip[0] = x1, g->clip[1] = y1, g->clip[2] = x2 - x1, g->clip[3] = y2 - y1;
    g->pixels = argb;
    bindCommon(*g, width, height, depthBuffer, hints);
    return M3G_NO_ERROR;
}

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
    if (g->image) copyImageOut(*g);
    g->image.reset();
    g->imagePixels = HVec<std::uint32_t>();
    g->pixels = nullptr;
}

bool m3gIsBound(M3gHandle g) {
    auto* o = as<Graphics3D>(g);
    return o && o->pixels;
}

std::uint32_t* m3gTargetClip(M3gHandle g, std::int32_t* clip4) {
    auto* o = as<Graphics3D>(g);
    if (!o || !o->pixels || o->image) return nullptr;
    for (int i = 0; i < 4; ++i) clip4[i] = o->clip[i];
    return o->pixels;
}

void m3gSetViewport(M3gHandle handle, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    auto* g = as<Graphics3D>(handle);
    if (!g) return;
    g->viewport[0] = x, g->viewport[1] = y;
    g->viewport[2] = std::clamp(width, 0, kMaxTargetSide), g->viewport[3] = std::clamp(height, 0, kMaxTargetSide);
}

void m3gSetDepthRange(M3gHandle handle, float nearValue, float farValue) {
    auto* g = as<Graphics3D>(handle);
    if (!g) return;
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
    if (!g->pixels) return M3G_ILLEGAL_STATE;
    static const Background defaults;
    const auto* given = as<Background>(backgroundHandle);
    const Background& b = given ? *given : defaults;
    const GlApi* gl = begin(*g);
    if (!gl) return M3G_OUT_OF_MEMORY;
    float c[4];
    toFloats(b.color, c);
    gl->ClearColor(c[0], c[1], c[2], c[3]);
    gl->ClearDepth(1.0);
    gl->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl->DepthMask(GL_TRUE);
    GLbitfield bits = 0;
    if (b.colorClear) bits |= GL_COLOR_BUFFER_BIT;
    if (b.depthClear && g->depthBuffer) bits |= GL_DEPTH_BUFFER_BIT;
    if (bits) gl->Clear(bits);
    gl->Finish();
    return M3G_NO_ERROR;
}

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

std::int32_t m3gRenderSubmesh(M3gHandle handle, M3gHandle vertexBuffer, M3gHandle indexBuffer, M3gHandle appearance,
                              M3gHandle transform, std::int32_t scope) {
    auto* g = as<Graphics3D>(handle);
    if (!g) return M3G_NO_ERROR;
    auto* vb = as<VertexBuffer>(vertexBuffer);
    auto* ib = as<TriangleStripArray>(indexBuffer);
    auto* a = as<Appearance>(appearance);
    if (!vb || !ib || !a) return M3G_NULL_ARGUMENT;
    return guarded([&] { return renderSubmesh(*g, *vb, *ib, *a, matrixOf(transform), scope); });
}
