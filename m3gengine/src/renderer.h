// The render pass shared by immediate and retained mode: the Graphics3D object, one
// frame's camera and lights, and the drawing of submeshes and sprites over Mesa's
// fixed-function pipeline, which is JSR 184's own.
#pragma once

#include "gl_context.h"
#include "objects.h"

namespace m3g {

struct LightSlot {
  Ref<Light> light;
  Mat4 transform = Mat4::identity();  // light to world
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
  bool glHoldsPixels = false;  // Mesa's colour buffer has the words' picture
  Ref<Image2D> image;
  HVec<std::uint32_t> imagePixels;
  Ref<Camera> camera;
  Mat4 cameraTransform = Mat4::identity();
  HVec<LightSlot> lights;
};

// What every draw of one render call shares.
struct Frame {
  const GlApi* gl = nullptr;
  Graphics3D* target = nullptr;
  const Camera* camera = nullptr;
  Mat4 view = Mat4::identity();  // world to camera
  const HVec<LightSlot>* lights = nullptr;
};

// The part of the target a draw may touch: viewport, clip and target bounds, as x1 y1 x2 y2.
void drawArea(const Graphics3D& g, std::int32_t area[4]);
// Makes the context current on the target with the viewport, depth range and scissor;
// null when Mesa gives no context.
const GlApi* beginDrawing(Graphics3D& g);
// Clears the target's draw area by a Background (null: black and far depth).
std::int32_t clearTarget(Graphics3D& g, const Background* background);

// One submesh with its model-to-world transform. alpha multiplies the colours' alpha.
std::int32_t drawSubmesh(const Frame& f, const Mesh* mesh, const VertexBuffer& vb, const TriangleStripArray& ib,
                         const Appearance& a, const Mat4& model, std::int32_t scope, float alpha);
std::int32_t drawSprite(const Frame& f, const Sprite3D& sprite, const Mat4& model, float alpha);

// Retained mode: the world through its active camera, or a node through the bound camera.
std::int32_t renderWorld(Graphics3D& g, World& world);
std::int32_t renderNode(Graphics3D& g, Node& node, const Mat4& transform);

// The transform from a node's space into an ancestor's (the ancestor's own excluded).
Mat4 nodeToAncestor(const Node* node, const Node* ancestor);

}  // namespace m3g
