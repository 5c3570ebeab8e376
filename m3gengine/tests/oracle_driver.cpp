// Runs engine operations named on standard input, one case a line, and prints each
// result as one line of floats, for numpy_oracle.py to check:
//   T op...            Transform operations from identity, then the 16 floats and the
//                      transformed vectors. Ops: R angle x y z | Q x y z w | S x y z |
//                      L x y z (translate) | M m0..m15 | I | X | V x y z w
//   P n (parent tx ty tz angle ax ay az sx sy sz)*n from to
//                      a tree of groups (parent -1 for a root); the transform from
//                      node from to node to, or "none"
//   K seq time         a keyframe sequence sampled at a sequence time
//   B seq seq (weight speed refSequence refWorld start end)*2 worldTime
//                      two translation tracks blended on one group; the translation
//   seq = interpolation repeat duration first last components n (time value*components)*n
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "m3g/m3g_engine.h"

namespace {

void print(const float* v, int n) {
  for (int i = 0; i < n; ++i) std::printf(i ? " %.9g" : "%.9g", double(v[i]));
  std::printf("\n");
}

float next(std::istream& in) {
  float f = 0;
  in >> f;
  return f;
}

void transformCase(std::istream& in) {
  const M3gHandle t = m3gCreateTransform();
  const M3gHandle other = m3gCreateTransform();
  std::vector<float> vectors;
  std::string op;
  while (in >> op) {
    float a[16];
    if (op == "R") {
      for (int i = 0; i < 4; ++i) a[i] = next(in);
      m3gTransformPostRotate(t, a[0], a[1], a[2], a[3]);
    } else if (op == "Q") {
      for (int i = 0; i < 4; ++i) a[i] = next(in);
      m3gTransformPostRotateQuat(t, a[0], a[1], a[2], a[3]);
    } else if (op == "S" || op == "L") {
      for (int i = 0; i < 3; ++i) a[i] = next(in);
      if (op == "S") m3gTransformPostScale(t, a[0], a[1], a[2]);
      else m3gTransformPostTranslate(t, a[0], a[1], a[2]);
    } else if (op == "M") {
      for (float& f : a) f = next(in);
      m3gTransformSet(other, a);
      m3gTransformPostMultiply(t, other);
    } else if (op == "I") {
      m3gTransformInvert(t);
    } else if (op == "X") {
      m3gTransformTranspose(t);
    } else if (op == "V") {
      for (int i = 0; i < 4; ++i) a[i] = next(in);
      m3gTransformVectors(t, a, 1);
      vectors.insert(vectors.end(), a, a + 4);
    }
  }
  float m[16];
  m3gTransformGet(t, m);
  std::vector<float> out(m, m + 16);
  out.insert(out.end(), vectors.begin(), vectors.end());
  print(out.data(), int(out.size()));
  m3gDestroy(t);
  m3gDestroy(other);
}

void pathCase(std::istream& in) {
  int n = 0;
  in >> n;
  std::vector<M3gHandle> nodes;
  for (int i = 0; i < n; ++i) {
    int parent = 0;
    in >> parent;
    float v[10];
    for (float& f : v) f = next(in);
    const M3gHandle g = m3gCreateGroup();
    m3gSetTranslation(g, v[0], v[1], v[2]);
    m3gSetOrientation(g, v[3], v[4], v[5], v[6]);
    m3gSetScale(g, v[7], v[8], v[9]);
    if (parent >= 0) m3gAddChild(nodes[std::size_t(parent)], g);
    nodes.push_back(g);
  }
  int from = 0, to = 0;
  in >> from >> to;
  const M3gHandle out = m3gCreateTransform();
  std::int32_t error = 0;
  if (m3gTransformTo(nodes[std::size_t(from)], nodes[std::size_t(to)], out, &error)) {
    float m[16];
    m3gTransformGet(out, m);
    print(m, 16);
  } else {
    std::printf("none\n");
  }
  m3gDestroy(out);
  for (M3gHandle g : nodes) m3gRelease(g);
}

M3gHandle readSequence(std::istream& in) {
  int interpolation, repeat, duration, first, last, components, n;
  in >> interpolation >> repeat >> duration >> first >> last >> components >> n;
  std::int32_t error = 0;
  const M3gHandle s = m3gCreateKeyframeSequence(n, components, interpolation, &error);
  m3gSetRepeatMode(s, repeat);
  if (duration > 0) m3gSetDuration(s, duration);
  for (int k = 0; k < n; ++k) {
    int time;
    in >> time;
    std::vector<float> v(static_cast<std::size_t>(components));
    for (float& f : v) f = next(in);
    m3gSetKeyframe(s, k, time, v.data());
  }
  m3gSetValidRange(s, first, last);
  return s;
}

void sampleCase(std::istream& in) {
  const M3gHandle s = readSequence(in);
  const float time = next(in);
  std::vector<float> v(std::size_t(m3gComponentCount(s)));
  if (m3gSampleKeyframes(s, time, v.data()) == M3G_NO_ERROR) print(v.data(), int(v.size()));
  else std::printf("error\n");
  m3gRelease(s);
}

void blendCase(std::istream& in) {
  const M3gHandle seqs[2] = {readSequence(in), readSequence(in)};
  const M3gHandle group = m3gCreateGroup();
  M3gHandle owned[4];
  for (int i = 0; i < 2; ++i) {
    float weight = next(in), speed = next(in), refSequence = next(in);
    int refWorld, start, end;
    in >> refWorld >> start >> end;
    const M3gHandle c = m3gCreateAnimationController();
    m3gSetWeight(c, weight);
    m3gSetPosition(c, refSequence, refWorld);
    m3gSetSpeed(c, speed, refWorld);
    m3gSetActiveInterval(c, start, end);
    std::int32_t error = 0;
    const M3gHandle t = m3gCreateAnimationTrack(seqs[i], M3G_PROP_TRANSLATION, &error);
    m3gSetController(t, c);
    m3gAddAnimationTrack(group, t);
    owned[2 * i] = c;
    owned[2 * i + 1] = t;
  }
  int worldTime = 0;
  in >> worldTime;
  std::int32_t error = 0;
  m3gAnimate(group, worldTime, &error);
  float v[3];
  m3gGetTranslation(group, v);
  if (error) std::printf("error\n");
  else print(v, 3);
  for (M3gHandle h : owned) m3gRelease(h);
  for (M3gHandle s : seqs) m3gRelease(s);
  m3gRelease(group);
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "T") transformCase(in);
    else if (kind == "P") pathCase(in);
    else if (kind == "K") sampleCase(in);
    else if (kind == "B") blendCase(in);
    else std::printf("unknown\n");
    std::fflush(stdout);
  }
  return 0;
}
