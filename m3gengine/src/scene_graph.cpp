// Transformable, Node, Group and World: the scene graph and its transforms.
#include <cmath>
#include <cstring>

#include "objects.h"

namespace m3g {

// Builds translation * rotation * scale * generic, so a point meets the generic matrix first and
// the translation last. With scale 2, translation 5 along x and the rest identity, x = 1 becomes
// 2, then 7.
Mat4 Transformable::composite() const {
  Mat4 c = translationMatrix(translation[0], translation[1], translation[2]);
  c = multiply(c, rotationMatrix(orientation));
  c = multiply(c, scaleMatrix(scale[0], scale[1], scale[2]));
  return multiply(c, generic);
}

// applyProperty does not check how many floats v holds for a translation or an orientation, so the
// counts accepted here are what a caller must respect before applying.
bool Transformable::acceptsProperty(std::int32_t property, std::int32_t components) const {
  switch (property) {
    case M3G_PROP_ORIENTATION: return components == 4;
    case M3G_PROP_SCALE: return components == 1 || components == 3;
    case M3G_PROP_TRANSLATION: return components == 3;
    default: return false;
  }
}

void Transformable::applyProperty(std::int32_t property, const float* v, std::int32_t components) {
  switch (property) {
    case M3G_PROP_ORIENTATION: {
      Quat q{v[0], v[1], v[2], v[3]};
      // A quaternion that cannot be normalised leaves the old orientation in place.
      if (quatNormalize(&q)) orientation = q;
      break;
    }
    case M3G_PROP_SCALE:
      // A single component is a uniform scale, used for all three axes.
      for (int i = 0; i < 3; ++i) scale[i] = components == 1 ? v[0] : v[i];
      break;
    case M3G_PROP_TRANSLATION: std::memcpy(translation, v, sizeof translation); break;
    default: break;
  }
}

// The copy belongs to no group until someone adds it. Alignment references are handles, so they go
// on naming the same nodes as the source's, even when those nodes are copied along with it.
Node::Node(const Node& o) : Transformable(o) {
  parent = nullptr;
  renderingEnabled = o.renderingEnabled;
  pickingEnabled = o.pickingEnabled;
  scope = o.scope;
  alphaFactor = o.alphaFactor;
  zTarget = o.zTarget;
  yTarget = o.yTarget;
  zReference = o.zReference;
  yReference = o.yReference;
}

bool Node::acceptsProperty(std::int32_t property, std::int32_t components) const {
  switch (property) {
    case M3G_PROP_ALPHA:
    case M3G_PROP_PICKABILITY:
    case M3G_PROP_VISIBILITY: return components == 1;
    default: return Transformable::acceptsProperty(property, components);
  }
}

void Node::applyProperty(std::int32_t property, const float* v, std::int32_t components) {
  switch (property) {
    // Out-of-range values are clamped: -0.2 becomes 0 and 1.3 becomes 1. m3gSetAlphaFactor ignores
    // such values instead.
    case M3G_PROP_ALPHA: alphaFactor = v[0] < 0 ? 0.0f : v[0] > 1 ? 1.0f : v[0]; break;
    // Properties arrive as floats, so a flag turns on from 0.5 upwards: 0.49 is off.
    case M3G_PROP_PICKABILITY: pickingEnabled = v[0] >= 0.5f; break;
    case M3G_PROP_VISIBILITY: renderingEnabled = v[0] >= 0.5f; break;
    default: Transformable::applyProperty(property, v, components); break;
  }
}

// Copies the whole subtree: each child is cloned, which recurses through child groups, and the
// clone is pointed at this group because the Node copy left its parent null.
Group::Group(const Group& o) : Node(o) {
  children.reserve(o.children.size());
  for (const auto& c : o.children) {
    auto copy = Ref<Node>::adopt(static_cast<Node*>(c->clone()));
    copy->parent = this;
    children.push_back(std::move(copy));
  }
}

Group::~Group() {
  // A child referenced from elsewhere can outlive the group, and its parent link would then
  // dangle.
  for (auto& c : children) c->parent = nullptr;
}

void Group::visitOwnReferences(const RefVisitor& visit) const {
  for (const auto& c : children) visit(c.get());
}

// The children come from Group; the background and camera are optional and are passed on only when
// set.
void World::visitOwnReferences(const RefVisitor& visit) const {
  Group::visitOwnReferences(visit);
  if (background) visit(background.get());
  if (activeCamera) visit(activeCamera.get());
}

// Walks up the parents, multiplying each composite on the left, so the result maps the node's
// space through the root's own composite. Translations of 1 in the node and 10 in its parent add
// up to 11. The root is reported only if asked for; a node without a parent is its own root.
Mat4 toRoot(const Node* node, const Node** root) {
  Mat4 m = node->composite();
  const Node* top = node;
  for (const Node* p = node->parent; p; p = p->parent) {
    m = multiply(p->composite(), m);
    top = p;
  }
  if (root) *root = top;
  return m;
}

}  // namespace m3g

using namespace m3g;

namespace {

// Pre-rotation puts the new turn after the existing one, about the parent's axes; post-rotation
// puts it before, about the node's own axes. An angle and axis that give no quaternion are refused
// before anything changes.
std::int32_t rotate(M3gHandle o, float angle, float ax, float ay, float az, bool pre) {
  Transformable* t = asTransformable(o);
  if (!t) return M3G_NO_ERROR;
  Quat q;
  if (!quatFromAngleAxis(angle, ax, ay, az, &q)) return M3G_ILLEGAL_ARGUMENT;
  t->orientation = pre ? quatMultiply(q, t->orientation) : quatMultiply(t->orientation, q);
  // Rounding would otherwise pull the length away from 1 over many small turns.
  quatNormalize(&t->orientation);
  return M3G_NO_ERROR;
}

void copy3(const float* from, float* to) {
  if (to) std::memcpy(to, from, 3 * sizeof(float));
}

// The walk starts at the node itself, so a node counts as its own ancestor. That makes m3gAddChild
// refuse to put a group into itself.
bool isAncestor(const Node* candidate, const Node* node) {
  for (const Node* p = node; p; p = p->parent)
    if (p == candidate) return true;
  return false;
}

// The range test depends on the target constants running without gaps from M3G_NONE to M3G_Z_AXIS.
bool validAlignmentTarget(std::int32_t t) { return t >= M3G_NONE && t <= M3G_Z_AXIS; }

}  // namespace

std::int32_t m3gSetOrientation(M3gHandle o, float angle, float ax, float ay, float az) {
  Transformable* t = asTransformable(o);
  if (!t) return M3G_NO_ERROR;
  Quat q;
  if (!quatFromAngleAxis(angle, ax, ay, az, &q)) return M3G_ILLEGAL_ARGUMENT;
  t->orientation = q;
  return M3G_NO_ERROR;
}

std::int32_t m3gPreRotate(M3gHandle o, float angle, float ax, float ay, float az) {
  return rotate(o, angle, ax, ay, az, true);
}

std::int32_t m3gPostRotate(M3gHandle o, float angle, float ax, float ay, float az) {
  return rotate(o, angle, ax, ay, az, false);
}

void m3gGetOrientation(M3gHandle o, float* angleAxis) {
  Transformable* t = asTransformable(o);
  if (t && angleAxis) quatToAngleAxis(t->orientation, angleAxis);
}

void m3gSetScale(M3gHandle o, float sx, float sy, float sz) {
  if (Transformable* t = asTransformable(o)) {
    t->scale[0] = sx;
    t->scale[1] = sy;
    t->scale[2] = sz;
  }
}

// Multiplies the stored factors, so once an axis is 0 only setting the scale afresh brings it
// back.
void m3gScale(M3gHandle o, float sx, float sy, float sz) {
  if (Transformable* t = asTransformable(o)) {
    t->scale[0] *= sx;
    t->scale[1] *= sy;
    t->scale[2] *= sz;
  }
}

void m3gGetScale(M3gHandle o, float* xyz) {
  if (Transformable* t = asTransformable(o)) copy3(t->scale, xyz);
}

void m3gSetTranslation(M3gHandle o, float tx, float ty, float tz) {
  if (Transformable* t = asTransformable(o)) {
    t->translation[0] = tx;
    t->translation[1] = ty;
    t->translation[2] = tz;
  }
}

// Adds in the parent's space: composite applies translation last, so the node's own rotation and
// scale do not affect the step.
void m3gTranslate(M3gHandle o, float tx, float ty, float tz) {
  if (Transformable* t = asTransformable(o)) {
    t->translation[0] += tx;
    t->translation[1] += ty;
    t->translation[2] += tz;
  }
}

void m3gGetTranslation(M3gHandle o, float* xyz) {
  if (Transformable* t = asTransformable(o)) copy3(t->translation, xyz);
}

void m3gSetTransform(M3gHandle o, M3gHandle transform) {
  Transformable* t = asTransformable(o);
  if (!t) return;
  auto* m = as<TransformObject>(transform);
  // The matrix is copied, so later edits to the transform object do not reach the node. No
  // transform means identity.
  t->generic = m ? m->matrix : Mat4::identity();
}

void m3gGetTransform(M3gHandle o, M3gHandle transform) {
  Transformable* t = asTransformable(o);
  auto* m = as<TransformObject>(transform);
  if (t && m) m->matrix = t->generic;
}

void m3gGetCompositeTransform(M3gHandle o, M3gHandle transform) {
  Transformable* t = asTransformable(o);
  auto* m = as<TransformObject>(transform);
  if (t && m) m->matrix = t->composite();
}

void m3gSetRenderingEnable(M3gHandle node, bool enable) {
  if (Node* n = asNode(node)) n->renderingEnabled = enable;
}

bool m3gIsRenderingEnabled(M3gHandle node) {
  Node* n = asNode(node);
  return n && n->renderingEnabled;
}

void m3gSetPickingEnable(M3gHandle node, bool enable) {
  if (Node* n = asNode(node)) n->pickingEnabled = enable;
}

bool m3gIsPickingEnabled(M3gHandle node) {
  Node* n = asNode(node);
  return n && n->pickingEnabled;
}

void m3gSetScope(M3gHandle node, std::int32_t scope) {
  if (Node* n = asNode(node)) n->scope = scope;
}

std::int32_t m3gScope(M3gHandle node) {
  Node* n = asNode(node);
  return n ? n->scope : 0;
}

void m3gSetAlphaFactor(M3gHandle node, float alpha) {
  // Values outside 0 to 1, and NaN, fail the comparisons and leave the old factor.
  if (Node* n = asNode(node); n && alpha >= 0.0f && alpha <= 1.0f) n->alphaFactor = alpha;
}

float m3gAlphaFactor(M3gHandle node) {
  Node* n = asNode(node);
  return n ? n->alphaFactor : 0.0f;
}

M3gHandle m3gParent(M3gHandle node) {
  Node* n = asNode(node);
  return n && n->parent ? n->parent->handle : 0;
}

// False with no error set means the handle gave no node or the two nodes share no root. A missing
// target or output, or a matrix that cannot be inverted, is reported through error.
bool m3gTransformTo(M3gHandle node, M3gHandle target, M3gHandle out, std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  Node* n = asNode(node);
  if (!n) return false;
  Node* t = asNode(target);
  auto* o = as<TransformObject>(out);
  if (!t || !o) {
    setError(error, M3G_NULL_ARGUMENT);
    return false;
  }
  const Node* rootN = nullptr;
  const Node* rootT = nullptr;
  const Mat4 fromNode = toRoot(n, &rootN);
  const Mat4 fromTarget = toRoot(t, &rootT);
  // Different roots mean separate trees, with no path between them.
  if (rootN != rootT) return false;
  Mat4 inverseTarget;
  if (!inverted(fromTarget, &inverseTarget)) {
    setError(error, M3G_ARITHMETIC);
    return false;
  }
  // Goes up from the node to the root, then down to the target. The root's composite R is in both
  // factors and cancels: inverse(R * T) * (R * N) = inverse(T) * N.
  o->matrix = multiply(inverseTarget, fromNode);
  return true;
}

std::int32_t m3gSetAlignment(M3gHandle node, M3gHandle zRef, std::int32_t zTarget, M3gHandle yRef,
                             std::int32_t yTarget) {
  Node* n = asNode(node);
  if (!n) return M3G_NO_ERROR;
  if (!validAlignmentTarget(zTarget) || !validAlignmentTarget(yTarget)) return M3G_ILLEGAL_ARGUMENT;
  Node* z = asNode(zRef);
  Node* y = asNode(yRef);
  if (z == n || y == n) return M3G_ILLEGAL_ARGUMENT;
  // One reference and one target axis cannot serve both of the node's axes. Two absent references
  // also count as equal here. All checks come before the first write, so a refused call changes
  // nothing.
  if (z == y && zTarget == yTarget && zTarget != M3G_NONE) return M3G_ILLEGAL_ARGUMENT;
  // Only handles are kept, so an alignment does not hold its reference nodes alive;
  // m3gAlignmentReference looks the handle up again on each query.
  n->zReference = z ? z->handle : 0;
  n->yReference = y ? y->handle : 0;
  n->zTarget = zTarget;
  n->yTarget = yTarget;
  return M3G_NO_ERROR;
}

M3gHandle m3gAlignmentReference(M3gHandle node, std::int32_t axis, std::int32_t* error) {
  Node* n = asNode(node);
  if (!n) return 0;
  if (axis != M3G_Y_AXIS && axis != M3G_Z_AXIS) {
    setError(error, M3G_ILLEGAL_ARGUMENT);
    return 0;
  }
  setError(error, M3G_NO_ERROR);
  Node* r = asNode(axis == M3G_Z_AXIS ? n->zReference : n->yReference);
  return r ? r->handle : 0;
}

std::int32_t m3gAlignmentTarget(M3gHandle node, std::int32_t axis, std::int32_t* error) {
  Node* n = asNode(node);
  if (!n) return 0;
  if (axis != M3G_Y_AXIS && axis != M3G_Z_AXIS) {
    setError(error, M3G_ILLEGAL_ARGUMENT);
    return 0;
  }
  setError(error, M3G_NO_ERROR);
  return axis == M3G_Z_AXIS ? n->zTarget : n->yTarget;
}

M3gHandle m3gCreateGroup() {
  try {
    return allocObject<Group>()->handle;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

M3gHandle m3gCreateWorld() {
  try {
    return allocObject<World>()->handle;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

std::int32_t m3gAddChild(M3gHandle group, M3gHandle child) {
  Group* g = asGroup(group);
  if (!g) return M3G_NO_ERROR;
  Node* c = asNode(child);
  if (!c) return M3G_NULL_ARGUMENT;
  // A node has at most one parent, a world is always a root, and a group may not go under itself
  // or its own descendants. These rules keep the graph a tree, so the walks up the parents end.
  if (c->tag == M3G_TAG_WORLD || c->parent || isAncestor(c, g)) return M3G_ILLEGAL_ARGUMENT;
  return guarded([&] {
    // Growing the list may throw, so the parent is set only afterwards; a failed add leaves the
    // child free.
    g->children.emplace_back(c);
    c->parent = g;
    return M3G_NO_ERROR;
  });
}

std::int32_t m3gRemoveChild(M3gHandle group, M3gHandle child) {
  Group* g = asGroup(group);
  Node* c = asNode(child);
  if (!g || !c || c->parent != g) return M3G_NO_ERROR;
  for (auto it = g->children.begin(); it != g->children.end(); ++it)
    if (it->get() == c) {
      // Cleared before the erase, which drops the group's reference and may destroy the child.
      c->parent = nullptr;
      g->children.erase(it);
      break;
    }
  return M3G_NO_ERROR;
}

std::int32_t m3gChildCount(M3gHandle group) {
  Group* g = asGroup(group);
  return g ? std::int32_t(g->children.size()) : 0;
}

M3gHandle m3gChild(M3gHandle group, std::int32_t index, std::int32_t* error) {
  Group* g = asGroup(group);
  if (!g) return 0;
  if (index < 0 || index >= std::int32_t(g->children.size())) {
    setError(error, M3G_INDEX_OUT_OF_RANGE);
    return 0;
  }
  setError(error, M3G_NO_ERROR);
  return g->children[index]->handle;
}

void m3gSetBackground(M3gHandle world, M3gHandle background) {
  World* w = as<World>(world);
  if (!w) return;
  // A handle that is not a Background gives null, which removes the current one.
  w->background.reset(as<Background>(background));
}

M3gHandle m3gBackground(M3gHandle world) {
  World* w = as<World>(world);
  return w && w->background ? w->background->handle : 0;
}

void m3gSetActiveCamera(M3gHandle world, M3gHandle camera) {
  if (World* w = as<World>(world)) w->activeCamera.reset(as<Camera>(camera));
}

M3gHandle m3gActiveCamera(M3gHandle world) {
  World* w = as<World>(world);
  return w && w->activeCamera ? w->activeCamera->handle : 0;
}
