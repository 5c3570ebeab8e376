/*
 * Turns a vertex buffer's stored arrays into float attributes and deforms them on the CPU. A
 * buffer must pass drawable before readVertices, which dereferences the positions and reads three
 * components without checking. morph and skin then rewrite the filled Vertices in place and take
 * their vertex count from it. morph reads its targets through the same reader, so scale and bias
 * are already applied on both sides when differences are taken.
 */
#include "vertices.h"

#include "renderer.h"

namespace m3g {

namespace {

float component(const VertexArray& a, std::int32_t vertex, std::int32_t k) {
  return float(a.values[std::size_t(vertex) * std::size_t(a.components) + std::size_t(k)]);
}

// out[i * n + k] = scale * value + bias[k] for the first count vertices of a.
void readScaled(const VertexArray& a, std::int32_t count, std::int32_t n, float scale, const float* bias,
                HVec<float>* out) {
  out->resize(std::size_t(count) * std::size_t(n));
  for (std::int32_t i = 0; i < count; ++i)
    for (std::int32_t k = 0; k < n; ++k) (*out)[std::size_t(i) * n + k] = scale * component(a, i, k) + bias[k];
}

void addDifference(HVec<float>& result, const HVec<float>& target, const HVec<float>& base, float weight) {
  // An attribute the target lacks reads as empty, and one with another component count has another
  // size; either way the result stays as it was.
  if (target.size() != base.size() || result.size() != base.size()) return;
  for (std::size_t i = 0; i < result.size(); ++i) result[i] += weight * (target[i] - base[i]);
}

}  // namespace

bool drawable(const VertexBuffer& vb) { return vb.positions && vb.positions->components == 3; }

void readVertices(const VertexBuffer& vb, std::int32_t count, Vertices* out) {
  static const float noBias[3] = {0, 0, 0};
  out->count = count;
  readScaled(*vb.positions, count, 3, vb.positionScale, vb.positionBias, &out->positions);
  if (vb.normals) readScaled(*vb.normals, count, 3, 1.0f, noBias, &out->normals);
  out->colors.resize(vb.colors ? std::size_t(count) * 4 : 0);
  if (vb.colors) {
    const VertexArray& c = *vb.colors;
    // Masking to the low byte makes a signed component unsigned: -1 becomes 255 and so 1.0.
    // Three-component colours get 1.0 as alpha.
    for (std::int32_t i = 0; i < count; ++i)
      for (std::int32_t k = 0; k < 4; ++k)
        out->colors[std::size_t(i) * 4 + k] =
            k < c.components ? float(std::int32_t(component(c, i, k)) & 255) / 255.0f : 1.0f;
  }
  for (int u = 0; u < Vertices::kUnits; ++u) {
    out->texCoords[u].clear();
    out->texComponents[u] = 0;
    if (std::size_t(u) >= vb.texCoords.size() || !vb.texCoords[u].array) continue;
    const VertexBuffer::TexCoords& t = vb.texCoords[u];
    out->texComponents[u] = t.array->components;
    readScaled(*t.array, count, t.array->components, t.scale, t.bias, &out->texCoords[u]);
  }
}

void morph(const MorphingMesh& mesh, Vertices* v) {
  // Differences are taken from this copy, not the running result, so targets do not affect one
  // another: base 2 with targets 4 and 6 at weight 0.5 gives 2 + 1 + 2 = 5.
  const Vertices base = *v;
  for (std::size_t i = 0; i < mesh.targets.size() && i < mesh.weights.size(); ++i) {
    const VertexBuffer* target = mesh.targets[i].get();
    const float w = mesh.weights[i];
    if (!target || w == 0.0f || !drawable(*target) || target->positions->vertexCount < v->count) continue;
    Vertices t;
    readVertices(*target, v->count, &t);
    addDifference(v->positions, t.positions, base.positions, w);
    addDifference(v->normals, t.normals, base.normals, w);
    addDifference(v->colors, t.colors, base.colors, w);
    for (int u = 0; u < Vertices::kUnits; ++u) addDifference(v->texCoords[u], t.texCoords[u], base.texCoords[u], w);
  }
  // Nothing above limits the weights, so blended colours can leave the 0 to 1 range.
  for (float& c : v->colors) c = c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
}

void skin(const SkinnedMesh& mesh, Vertices* v) {
  const std::size_t n = std::size_t(v->count);
  HVec<float> positions(n * 3, 0.0f), normals(v->normals.size(), 0.0f), weights(n, 0.0f);
  for (const SkinnedMesh::Bone& b : mesh.bones) {
    const Node* bone = asNode(b.node);
    if (!bone) continue;
    const Mat4 m = multiply(nodeToAncestor(bone, &mesh), b.atRest);
    // The sum is taken in 64 bits so that it cannot wrap, then cut to the vertices that were read.
    const std::int64_t end = std::min<std::int64_t>(std::int64_t(b.firstVertex) + b.vertexCount, v->count);
    for (std::int64_t i = b.firstVertex; i < end; ++i) {
      const float w = float(b.weight);
      float p[4] = {v->positions[i * 3], v->positions[i * 3 + 1], v->positions[i * 3 + 2], 1.0f}, q[4];
      transformVector(m, p, q);
      for (int k = 0; k < 3; ++k) positions[i * 3 + k] += w * q[k];
      if (!normals.empty()) {
        // With a fourth component of 0 the matrix's translation does not reach the normal.
        float nv[4] = {v->normals[i * 3], v->normals[i * 3 + 1], v->normals[i * 3 + 2], 0.0f}, nq[4];
        transformVector(m, nv, nq);
        for (int k = 0; k < 3; ++k) normals[i * 3 + k] += w * nq[k];
      }
      weights[i] += w;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Dividing by the summed weight makes an average: bones weighted 1 and 3 count for a quarter
    // and three quarters. A zero sum cannot be divided by, so that vertex keeps its values.
    if (weights[i] == 0.0f) continue;
    for (int k = 0; k < 3; ++k) {
      v->positions[i * 3 + k] = positions[i * 3 + k] / weights[i];
      if (!normals.empty()) v->normals[i * 3 + k] = normals[i * 3 + k] / weights[i];
    }
  }
}

}  // namespace m3g
