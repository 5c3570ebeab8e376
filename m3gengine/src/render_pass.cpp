// Drawing submeshes and sprites, and the retained-mode pass: lights and drawables
// gathered from the scene graph, then drawn by layer, opaque ones before blended ones,
// and blended ones from the farthest to the nearest.
//
// The gathering walks the tree iteratively (trees may be deep), keeps what the camera's
// scope sees and multiplies the alpha factors down the tree; blended submeshes are
// ordered by their node's origin. Morphing and skinning are done on the CPU into float
// arrays per draw, in VM-heap buffers like every engine allocation; textures are uploaded
// once per revision of an image's pixels (a process-wide stamp, so a cache entry never
// outlives a change or an engine reset).
#include <algorithm>
#include <cmath>

#include "render_state.h"

namespace m3g {

namespace {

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

void setProjection(const GlApi& gl, const Camera& camera) {
  gl.MatrixMode(GL_PROJECTION);
  loadMatrix(gl, camera.projection);
}

void setVertexArrays(const GlApi& gl, const Vertices& v, std::uint32_t defaultColor, float alpha) {
  gl.EnableClientState(GL_VERTEX_ARRAY);
  gl.VertexPointer(3, GL_FLOAT, 0, v.positions.data());
  if (!v.normals.empty()) {
    gl.EnableClientState(GL_NORMAL_ARRAY);
    gl.NormalPointer(GL_FLOAT, 0, v.normals.data());
  } else {
    gl.DisableClientState(GL_NORMAL_ARRAY);
  }
  if (!v.colors.empty()) {
    gl.EnableClientState(GL_COLOR_ARRAY);
    gl.ColorPointer(4, GL_FLOAT, 0, v.colors.data());
  } else {
    gl.DisableClientState(GL_COLOR_ARRAY);
    float c[4];
    toFloats(defaultColor, c);
    gl.Color4f(c[0], c[1], c[2], c[3] * alpha);
  }
}

void endDraw(const GlApi& gl) {
  gl.DisableClientState(GL_VERTEX_ARRAY);
  gl.DisableClientState(GL_NORMAL_ARRAY);
  gl.DisableClientState(GL_COLOR_ARRAY);
  disableTextures(gl);
}

float length3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// One thing to draw in retained mode.
struct Drawable {
  const Node* node = nullptr;
  std::int32_t submesh = 0;  // of a mesh
  Mat4 model = Mat4::identity();
  float alpha = 1.0f;
  std::int32_t layer = 0;
  bool blended = false;
  float depth = 0.0f;  // of the node's origin along the view axis, larger farther
};

bool isBlended(const Appearance* a) { return a && a->compositingMode && a->compositingMode->blending != M3G_REPLACE; }

struct Scene {
  HVec<LightSlot> lights;
  HVec<Drawable> drawables;
};

void addDrawables(Scene& scene, const Node* node, const Mat4& model, float alpha, const Mat4& view) {
  float origin[4] = {0, 0, 0, 1}, eye[4];
  transformVector(multiply(view, model), origin, eye);
  auto add = [&](std::int32_t submesh, const Appearance* a) {
    if (!a) return;
    Drawable d;
    d.node = node, d.submesh = submesh, d.model = model, d.alpha = alpha;
    d.layer = a->layer, d.blended = isBlended(a), d.depth = -eye[2];
    scene.drawables.push_back(d);
  };
  if (auto* mesh = dynamic_cast<const Mesh*>(node)) {
    for (std::size_t i = 0; i < mesh->submeshes.size(); ++i) add(std::int32_t(i), mesh->appearances[i].get());
  } else if (auto* sprite = dynamic_cast<const Sprite3D*>(node)) {
    if (sprite->image) add(0, sprite->appearance.get());
  }
}

// Walks the tree below root (root's own transform given), keeping the enabled lights
// and the drawables the camera's scope sees. Iterative, as scene graphs may be deep.
void gather(Scene& scene, const Node& root, const Mat4& rootModel, const Camera& camera, const Mat4& view) {
  struct Step {
    const Node* node;
    Mat4 model;
    float alpha;
  };
  HVec<Step> stack;
  stack.push_back({&root, rootModel, 1.0f});
  while (!stack.empty()) {
    const Step s = stack.back();
    stack.pop_back();
    const Node* n = s.node;
    if (!n->renderingEnabled) continue;
    const float alpha = s.alpha * n->alphaFactor;
    if (auto* light = dynamic_cast<const Light*>(n)) {
      LightSlot slot;
      slot.light.reset(const_cast<Light*>(light));
      slot.transform = s.model;
      scene.lights.push_back(slot);
    } else if ((n->scope & camera.scope) != 0) {
      addDrawables(scene, n, s.model, alpha, view);
    }
    auto push = [&](const Node* child) { stack.push_back({child, multiply(s.model, child->composite()), alpha}); };
    if (auto* group = dynamic_cast<const Group*>(n)) {
      for (std::size_t i = group->children.size(); i-- > 0;) push(group->children[i].get());
    } else if (auto* skinned = dynamic_cast<const SkinnedMesh*>(n)) {
      if (skinned->skeleton) push(skinned->skeleton.get());
    }
  }
}

std::int32_t drawScene(const Frame& f, Scene& scene) {
  std::stable_sort(scene.drawables.begin(), scene.drawables.end(), [](const Drawable& a, const Drawable& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.blended != b.blended) return !a.blended;
    return a.blended && a.depth > b.depth;
  });
  Frame frame = f;
  frame.lights = &scene.lights;
  for (const Drawable& d : scene.drawables) {
    std::int32_t error = M3G_NO_ERROR;
    if (auto* mesh = dynamic_cast<const Mesh*>(d.node)) {
      const TriangleStripArray* ib = mesh->submeshes[std::size_t(d.submesh)].get();
      const Appearance* a = mesh->appearances[std::size_t(d.submesh)].get();
      if (mesh->vertexBuffer && ib && a)
        error = drawSubmesh(frame, mesh, *mesh->vertexBuffer, *ib, *a, d.model, mesh->scope, d.alpha);
    } else if (auto* sprite = dynamic_cast<const Sprite3D*>(d.node)) {
      error = drawSprite(frame, *sprite, d.model, d.alpha);
    }
    if (error != M3G_NO_ERROR) return error;
  }
  return M3G_NO_ERROR;
}

}  // namespace

Mat4 nodeToAncestor(const Node* node, const Node* ancestor) {
  Mat4 path = node->composite();
  for (const Node* n = node->parent; n && n != ancestor; n = n->parent) path = multiply(n->composite(), path);
  return path;
}

std::int32_t drawSubmesh(const Frame& f, const Mesh* mesh, const VertexBuffer& vb, const TriangleStripArray& ib,
                         const Appearance& a, const Mat4& model, std::int32_t scope, float alpha) {
  if (!drawable(vb)) return M3G_ILLEGAL_STATE;
  const std::int32_t count = vb.positions->vertexCount;
  HVec<GLuint> triangles;
  if (!stripTriangles(ib, count, &triangles)) return M3G_ILLEGAL_ARGUMENT;
  if ((f.camera->scope & scope) == 0 || triangles.empty()) return M3G_NO_ERROR;
  Vertices v;
  readVertices(vb, count, &v);
  if (auto* morphing = dynamic_cast<const MorphingMesh*>(mesh)) morph(*morphing, &v);
  if (auto* skinned = dynamic_cast<const SkinnedMesh*>(mesh)) skin(*skinned, &v);
  if (alpha != 1.0f)
    for (std::size_t i = 3; i < v.colors.size(); i += 4) v.colors[i] *= alpha;
  const GlApi& gl = *f.gl;
  setProjection(gl, *f.camera);
  applyCompositing(gl, a.compositingMode.get(), f.target->depthBuffer);
  applyPolygonMode(gl, a.polygonMode.get());
  applyLighting(gl, *f.lights, a.material.get(), f.view, scope, alpha);
  applyFog(gl, a.fog.get());
  applyTextures(gl, a, v);
  gl.MatrixMode(GL_MODELVIEW);
  loadMatrix(gl, multiply(f.view, model));
  gl.Enable(GL_NORMALIZE);
  setVertexArrays(gl, v, vb.defaultColor, alpha);
  gl.DrawElements(GL_TRIANGLES, GLsizei(triangles.size()), GL_UNSIGNED_INT, triangles.data());
  endDraw(gl);
  return M3G_NO_ERROR;
}

// A sprite is a rectangle facing the camera at its origin: a scaled one as wide and tall
// as its transformed x and y axes, an unscaled one as many pixels as its crop. It shows
// the crop (mirrored where the crop's size is negative); what falls outside the image is
// not drawn: the quad shrinks to the part of the crop that lies on the image.
std::int32_t drawSprite(const Frame& f, const Sprite3D& sprite, const Mat4& model, float alpha) {
  if (!sprite.image || !sprite.appearance) return M3G_NO_ERROR;
  const std::int32_t pw = std::abs(sprite.crop.width), ph = std::abs(sprite.crop.height);
  std::int32_t inside[4];
  if (pw == 0 || ph == 0 || !cropInsideImage(*sprite.image, sprite.crop, pw, ph, inside)) return M3G_NO_ERROR;
  // The quad's corners from top left counter-clockwise, as fractions of the crop's span.
  const float u0 = float(inside[0]) / float(pw), u1 = float(inside[2]) / float(pw);
  const float v0 = float(inside[1]) / float(ph), v1 = float(inside[3]) / float(ph);
  const float uv[4][2] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
  const Mat4 mv = multiply(f.view, model);
  float origin[4] = {0, 0, 0, 1}, eye[4];
  transformVector(mv, origin, eye);
  float clip[4];
  transformVector(f.camera->projection, eye, clip);
  if (clip[3] <= 0.0f) return M3G_NO_ERROR;
  HVec<float> corners(12);
  const GlApi& gl = *f.gl;
  gl.MatrixMode(GL_MODELVIEW);
  gl.LoadIdentity();
  if (sprite.scaled) {
    const float hw = 0.5f * length3(mv.at(0, 0), mv.at(1, 0), mv.at(2, 0));
    const float hh = 0.5f * length3(mv.at(0, 1), mv.at(1, 1), mv.at(2, 1));
    for (int i = 0; i < 4; ++i) {
      corners[i * 3] = eye[0] - hw + 2 * hw * uv[i][0];
      corners[i * 3 + 1] = eye[1] + hh - 2 * hh * uv[i][1];
      corners[i * 3 + 2] = eye[2];
    }
    setProjection(gl, *f.camera);
  } else {
    const std::int32_t* vp = f.target->viewport;
    const float cx = clip[0] / clip[3], cy = clip[1] / clip[3], cz = clip[2] / clip[3];
    const float hw = float(pw) / float(vp[2]), hh = float(ph) / float(vp[3]);
    for (int i = 0; i < 4; ++i) {
      corners[i * 3] = cx - hw + 2 * hw * uv[i][0];
      corners[i * 3 + 1] = cy + hh - 2 * hh * uv[i][1];
      corners[i * 3 + 2] = cz;
    }
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
  }
  HVec<std::uint32_t> texels(std::size_t(pw) * std::size_t(ph));
  const std::int32_t window[4] = {0, 0, pw, ph};
  sampleCrop(*sprite.image, sprite.crop, pw, ph, window, false, false, 0, texels.data(), pw);
  const Appearance& a = *sprite.appearance;
  applyCompositing(gl, a.compositingMode.get(), f.target->depthBuffer);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_LIGHTING);
  applyFog(gl, a.fog.get());
  applyPixelTexture(gl, texels.data(), pw, ph);
  const float texCoords[8] = {u0, v0, u0, v1, u1, v1, u1, v0};
  gl.EnableClientState(GL_VERTEX_ARRAY);
  gl.VertexPointer(3, GL_FLOAT, 0, corners.data());
  gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.TexCoordPointer(2, GL_FLOAT, 0, texCoords);
  gl.DisableClientState(GL_NORMAL_ARRAY);
  gl.DisableClientState(GL_COLOR_ARRAY);
  gl.Color4f(1.0f, 1.0f, 1.0f, alpha);
  gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
  endDraw(gl);
  return M3G_NO_ERROR;
}

std::int32_t renderWorld(Graphics3D& g, World& world) {
  Camera* camera = world.activeCamera.get();
  const Node* root = nullptr;
  if (!camera) return M3G_ILLEGAL_STATE;
  const Mat4 cameraToWorld = nodeToAncestor(camera, &world);
  toRoot(camera, &root);
  if (root != &world) return M3G_ILLEGAL_STATE;
  Frame f;
  f.target = &g;
  f.camera = camera;
  if (!inverted(cameraToWorld, &f.view)) return M3G_ARITHMETIC;
  if (const std::int32_t error = clearTarget(g, world.background.get())) return error;
  Scene scene;
  gather(scene, world, Mat4::identity(), *camera, f.view);
  f.gl = beginDrawing(g);
  if (!f.gl) return M3G_OUT_OF_MEMORY;
  const std::int32_t error = drawScene(f, scene);
  f.gl->Finish();
  return error;
}

std::int32_t renderNode(Graphics3D& g, Node& node, const Mat4& transform) {
  if (!g.pixels || !g.camera) return M3G_ILLEGAL_STATE;
  Frame f;
  f.target = &g;
  f.camera = g.camera.get();
  if (!inverted(g.cameraTransform, &f.view)) return M3G_ARITHMETIC;
  Scene scene;
  gather(scene, node, transform, *f.camera, f.view);
  // The lights are the ones set on the Graphics3D, not those of the node's tree.
  scene.lights = g.lights;
  f.gl = beginDrawing(g);
  if (!f.gl) return M3G_OUT_OF_MEMORY;
  const std::int32_t error = drawScene(f, scene);
  f.gl->Finish();
  return error;
}

}  // namespace m3g
