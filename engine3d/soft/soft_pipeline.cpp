// The software build's vertex pipeline: projection to 16-bit screen
// coordinates at queue time, clip codes, near and far clipping, back-face
// tests and depth keys.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "backend.h"
#include "fixed_math.h"
#include "lumi3d/lumi3d_api.h"
#include "render_internal.h"
#include "soft_state.h"

namespace l3d::backend {

namespace {

// The codes are separate bits so that queuePolygon can AND them over a polygon's vertices: the
// result is nonzero only when the vertices share one reason for being out. transformVertex gives a
// vertex at most one of them.
enum : uint8_t { kInside = 0, kNear = 1, kFar = 2, kOffScreen = 4 };

// Hyperbolic depth, finer close to the viewer. With depthA 1000 and depthB 10000, z of 100 gives
// 900 and z of 1000 gives 990.
int32_t depthAt(const Render* r, int32_t z) { return wsub(r->depthA, wdiv(r->depthB, z)); }

int32_t clamp16(int32_t v) { return clamp(v, -32768, 32767); }

// Reduces the screen depths of the corners to one sorting key: the smallest or largest when a flag
// asks for it, otherwise the average. If both flags are set, the near one wins.
int32_t vertexDepth(const Render* r, const PolygonRecord& rec, uint32_t flags) {
  const ScreenVertex* v = r->vertices;
  const int n = rec.vertexCount;
  if (flags & (kFlagDepthNear | kFlagDepthFar)) {
    int32_t best = v[rec.index[0]].z;
    for (int k = 1; k < n; ++k) {
      const int32_t z = v[rec.index[k]].z;
      best = (flags & kFlagDepthNear) ? std::min(best, z) : std::max(best, z);
    }
    return best;
  }
  switch (n) {
    // 21845 is 65536 / 3 rounded down, so multiply and shift stand in for a division. Three depths
    // of 100 sum to 300 and give 99, not 100. Sums of three 16-bit depths still fit 32 bits after
    // the multiply.
    case 3: return wmul(v[rec.index[0]].z + v[rec.index[1]].z + v[rec.index[2]].z, 21845) >> 16;
    case 4: return (v[rec.index[0]].z + v[rec.index[1]].z + v[rec.index[2]].z + v[rec.index[3]].z) >> 2;
    case 2: return (v[rec.index[0]].z + v[rec.index[1]].z) >> 1;
    default: return v[rec.index[0]].z;
  }
}

// Whole polygons, moved lines and clipped pieces all get their key here, so each clipped piece
// sorts by its own corners, not by those of the polygon it came from.
QueueResult queueWithKey(Render* r, int32_t material, const PolygonRecord& rec) {
  const uint32_t flags = rec.flags;
  return appendPolygon(r, material, rec, static_cast<int16_t>(vertexDepth(r, rec, flags)));
}

// Takes the sign of the cross product of two edges in 64 bits, since products of 16-bit
// differences can pass 32 bits. Corners (0,0), (10,0), (0,10) give 100 and face front; swapping
// the last two gives -100. Zero area counts as back-facing.
bool frontFacing(const Render* r, const PolygonRecord& rec) {
  const ScreenVertex* v = r->vertices;
  const int64_t xa = v[rec.index[0]].x, ya = v[rec.index[0]].y, xb = v[rec.index[1]].x, yb = v[rec.index[1]].y,
                xc = v[rec.index[2]].x, yc = v[rec.index[2]].y;
  int64_t t = (xa - xb) * (yb - yc) - (xb - xc) * (ya - yb);
  // A quad's corners are in strip order, so the second triangle is 1, 3, 2. Its area is added to
  // the first, and the sum decides for a quad that is bent or half collapsed.
  if (rec.vertexCount == 4) {
    const int64_t xd = v[rec.index[3]].x, yd = v[rec.index[3]].y;
    t += (yb - yc) * (xc - xd) - (xb - xc) * (yc - yd);
  }
  return t > 0;
}

int32_t interpolate(SoftFloat16 f, int32_t a, int32_t b) {
  return SoftFloat16_toInt(SoftFloat16_addInt(SoftFloat16_mulInt(f, wsub(b, a)), a));
}

// Texture coordinates travel beside the slot because they belong to a polygon's corner, while the
// vertex in the slot may be shared.
struct ClipVertex {
  int32_t index;  // vertex slot
  uint8_t u, v;
};

// Appends the crossing of edge a-b with the plane at depth P as a new
// pending vertex; answers its slot.
int32_t crossing(Render* r, const ClipVertex& a, const ClipVertex& b, int32_t plane, ClipVertex& out) {
  // These references point into the growable arrays, so the caller must have reserved room
  // beforehand; nothing here checks capacity.
  const CameraVertex& ca = r->cameraVertices[a.index];
  const CameraVertex& cb = r->cameraVertices[b.index];
  const ScreenVertex& sa = r->vertices[a.index];
  const ScreenVertex& sb = r->vertices[b.index];
  // The two ends must differ in z or the divisor is zero. Callers ensure this by passing only
  // edges whose ends lie on different sides of the plane.
  const SoftFloat16 f = SoftFloat16_divIntInt(wsub(plane, ca.z), wsub(cb.z, ca.z));
  const int32_t slot = r->vertexCount + r->pendingCount++;
  CameraVertex& c = r->cameraVertices[slot];
  c.x = interpolate(f, ca.x, cb.x);
  c.y = interpolate(f, ca.y, cb.y);
  c.z = plane;
  c.code = kInside;
  ScreenVertex& s = r->vertices[slot];
  // The new point is projected from its camera position, not interpolated on screen, because an
  // end outside the planes has only zeros as its screen position. Clamping keeps a far-flung
  // result within 16 bits.
  s.x = clamp16(perspectiveProject(r, r->centerX, c.x, plane));
  s.y = clamp16(perspectiveProject(r, r->centerY, c.y, plane));
  s.z = static_cast<int16_t>(depthAt(r, plane));
  s.intensity = static_cast<uint8_t>(interpolate(f, sa.intensity, sb.intensity));
  s.sphereU = static_cast<uint8_t>(interpolate(f, sa.sphereU, sb.sphereU));
  s.sphereV = static_cast<uint8_t>(interpolate(f, sa.sphereV, sb.sphereV));
  out.index = slot;
  out.u = static_cast<uint8_t>(interpolate(f, a.u, b.u));
  out.v = static_cast<uint8_t>(interpolate(f, a.v, b.v));
  return slot;
}

// Decides facing from the first triangle of the fan around p[0] that has any area. Clipping can
// yield repeated points, for example when a corner lies exactly on a plane, so empty triangles are
// passed over; if all are empty the polygon is kept.
bool keptOutputFacing(const Render* r, const ClipVertex* p, int n) {
  const ScreenVertex* v = r->vertices;
  for (int k = 2; k < n; ++k) {
    const int64_t x0 = v[p[0].index].x, y0 = v[p[0].index].y;
    const int64_t x1 = v[p[k - 1].index].x, y1 = v[p[k - 1].index].y;
    const int64_t x2 = v[p[k].index].x, y2 = v[p[k].index].y;
    const int64_t t = (y1 - y2) * (x0 - x1) - (y0 - y1) * (x1 - x2);
    if (t != 0) return t > 0;
  }
  return true;
}

QueueResult clipPolygon(Render* r, int32_t material, const PolygonRecord& rec) {
  // Room is reserved before any work, as crossing and the queueing below rely on it. Four edges
  // make at most eight new vertices.
  if (!growVertices(r, 16) || !growCamera(r, 16) || !growPolygons(r, 16)) return QueueResult::Fail;
  const bool textured = kindOf(rec.flags) == kKindTextured;
  ClipVertex in[4];
  // Clipping walks the outline, but quads are stored in strip order, so the last two corners are
  // exchanged on the way in.
  static const int kTriangle[3] = {0, 1, 2}, kQuad[4] = {0, 1, 3, 2};
  const int n = rec.vertexCount;
  for (int k = 0; k < n; ++k) {
    const int src = n == 4 ? kQuad[k] : kTriangle[k];
    in[k] = ClipVertex{static_cast<int32_t>(rec.index[src]), textured ? rec.bytes[src * 2] : uint8_t(0),
                       textured ? rec.bytes[src * 2 + 1] : uint8_t(0)};
  }
  // Each of up to four edges adds at most its start corner and two crossings, hence twelve.
  ClipVertex out[12];
  int count = 0;
  const int32_t nearZ = r->nearZ, farZ = r->farZ;
  for (int k = 0; k < n; ++k) {
    const ClipVertex& p = in[k];
    const ClipVertex& q = in[(k + 1) % n];
    const int32_t zp = r->cameraVertices[p.index].z, zq = r->cameraVertices[q.index].z;
    if (zp >= nearZ && zp <= farZ) out[count++] = p;
    const bool crossesNear = (zp < nearZ) != (zq < nearZ), crossesFar = (zp > farZ) != (zq > farZ);
    // When an edge passes both planes, its crossings must come out in the order met from p to q,
    // or the outline would fold over itself. With planes at 100 and 1000, an edge from 1500 to 50
    // yields the far crossing first.
    const int32_t first = zp < nearZ || (zp <= farZ && zq < nearZ) ? nearZ : farZ;
    if (crossesNear && crossesFar) {
      crossing(r, p, q, first, out[count++]);
      crossing(r, p, q, first == nearZ ? farZ : nearZ, out[count++]);
    } else if (crossesNear) {
      crossing(r, p, q, nearZ, out[count++]);
    } else if (crossesFar) {
      crossing(r, p, q, farZ, out[count++]);
    }
  }
  if (count < 3) return QueueResult::Ok;
  // Facing is tested only now because corners outside the planes had no usable screen position
  // before clipping.
  if (!(rec.flags & kFlagDoubleSided) && !keptOutputFacing(r, out, count)) return QueueResult::Ok;
  auto emit = [&](std::initializer_list<int> order) {
    PolygonRecord piece = rec;
    piece.vertexCount = static_cast<uint16_t>(order.size());
    // The quad flag must agree with the corner count of the piece, whatever the source polygon
    // was.
    piece.flags = static_cast<uint16_t>(order.size() == 4 ? (rec.flags | kFlagQuad) : (rec.flags & ~kFlagQuad));
    int k = 0;
    for (int o : order) {
      piece.index[k] = static_cast<uint32_t>(out[o].index);
      if (textured) piece.bytes[k * 2] = out[o].u, piece.bytes[k * 2 + 1] = out[o].v;
      ++k;
    }
    return queueWithKey(r, material, piece);
  };
  int k = 1;
  for (; k + 2 < count; k += 2) {
    // Cuts the outline into quads around corner 0, swapping the last two indices back into strip
    // order. Five corners give the quad 0, 1, 3, 2 and then the triangle 0, 3, 4 below.
    const QueueResult q = emit({0, k, k + 2, k + 1});
    if (q != QueueResult::Ok) return q;
  }
  if (count - k == 2) return emit({0, count - 2, count - 1});
  return QueueResult::Ok;
}

// Pulls one end of a line onto the plane it lies beyond. The end's code must be kNear or kFar, and
// the other end must not be beyond the same plane.
void moveLineEnd(Render* r, PolygonRecord& rec, int end) {
  const int other = 1 - end;
  const uint32_t slot = rec.index[end];
  const CameraVertex c = r->cameraVertices[slot];
  const int32_t plane = c.code == kNear ? r->nearZ : r->farZ;
  ClipVertex a{static_cast<int32_t>(slot), 0, 0}, b{static_cast<int32_t>(rec.index[other]), 0, 0}, moved{};
  const uint32_t pendingBefore = static_cast<uint32_t>(r->pendingCount);
  crossing(r, a, b, plane, moved);
  // Written over the end's own vertex rather than kept as a new one.
  r->vertices[slot] = r->vertices[moved.index];
  r->cameraVertices[slot] = r->cameraVertices[moved.index];
  // Gives the temporary slot back, so a moved line leaves no pending vertex behind.
  r->pendingCount = static_cast<int32_t>(pendingBefore);
}

}  // namespace

// Matrix entries carry 12 fraction bits, and the added 2048 rounds to nearest: an entry of 2048
// (one half) times 3 gives 6144, plus 2048 is 8192, which shifts down to 2. X and Y keep their
// fraction for the projection; Z drops it at once.
void transformVertex(Render* r, const Atrans3i& m, int32_t x, int32_t y, int32_t z, int32_t index) {
  ScreenVertex& v = r->vertices[index];
  const int32_t X = wadd(wadd(dot3(at(m, 0, 0), x, at(m, 0, 1), y, at(m, 0, 2), z), wmul(at(m, 0, 3), 4096)), 2048);
  const int32_t Y = wadd(wadd(dot3(at(m, 1, 0), x, at(m, 1, 1), y, at(m, 1, 2), z), wmul(at(m, 1, 3), 4096)), 2048);
  const int32_t Z =
      wadd(wadd(dot3(at(m, 2, 0), x, at(m, 2, 1), y, at(m, 2, 2), z), wmul(at(m, 2, 3), 4096)), 2048) >> 12;
  if (!r->perspective) {
    v.x = static_cast<int16_t>(X >> 12);
    v.y = static_cast<int16_t>(Y >> 12);
    v.z = static_cast<int16_t>(Z);
    return;
  }
  CameraVertex& c = r->cameraVertices[index];
  c = CameraVertex{X, Y, Z, kInside, {}};
  v.x = v.y = v.z = 0;
  if (Z < r->nearZ) {
    c.code = kNear;
  } else if (Z > r->farZ) {
    c.code = kFar;
  } else {
    const int32_t sx = perspectiveProject(r, r->centerX, X, Z), sy = perspectiveProject(r, r->centerY, Y, Z);
    // The position does not fit 16 bits, so the stored x and y are cut off and meaningless; the
    // code makes queuePolygon drop whatever uses this vertex.
    if (sx < -32768 || sx > 32767 || sy < -32768 || sy > 32767) c.code = kOffScreen;
    v.x = static_cast<int16_t>(sx);
    v.y = static_cast<int16_t>(sy);
    v.z = static_cast<int16_t>(depthAt(r, Z));
  }
}

// Sorts out what can be queued as it stands, what needs clipping and what is dropped. Dropping
// returns Ok, since Fail is kept for storage that could not grow.
QueueResult queuePolygon(Render* r, int32_t material, const PolygonRecord& rec) {
  const uint32_t kind = kindOf(rec.flags);
  if (kind == 0) return QueueResult::Ok;
  const int n = rec.vertexCount;
  if (r->perspective) {
    uint8_t any = 0, all = 0xFF;
    bool offScreen = false;
    for (int k = 0; k < n; ++k) {
      const uint8_t code = r->cameraVertices[rec.index[k]].code;
      any |= code;
      all &= code;
      offScreen |= code == kOffScreen;
    }
    if (any != 0) {
      if (kind == kKindPoint || kind == kKindSprite) return QueueResult::Ok;
      // One unrepresentable corner drops the whole primitive, as does having every corner beyond
      // the same plane. What remains straddles a plane, which the clipping code depends on.
      if (offScreen || all != 0) return QueueResult::Ok;
      if (kind == kKindLine) {
        // Each moved end appends a vertex for a moment.
        if (!growVertices(r, 2) || !growCamera(r, 2)) return QueueResult::Fail;
        PolygonRecord line = rec;
        // Once the first end is moved its code is kInside, so the second is cut against the
        // shortened line, which still runs along the same path.
        for (int end = 0; end < 2; ++end)
          if (r->cameraVertices[line.index[end]].code != kInside) moveLineEnd(r, line, end);
        return queueWithKey(r, material, line);
      }
      return clipPolygon(r, material, rec);
    }
  }
  if (n >= 3 && !(rec.flags & kFlagDoubleSided) && !frontFacing(r, rec)) return QueueResult::Ok;
  return queueWithKey(r, material, rec);
}

// Camera vertices share slot numbers with the screen vertices, so pending ones count as used and
// survive the move. Without perspective the array is not needed and success is reported.
bool growCamera(Render* r, int32_t wanted) {
  if (!r->perspective) return true;
  const int32_t used = r->vertexCount + r->pendingCount;
  const int32_t cap = grownCapacity(used, wanted, r->cameraCapacity, 1024, 512, 262144);
  if (cap >= 0 && cap == r->cameraCapacity) return true;
  void* fresh = regrow(r, r->cameraVertices, used, cap, sizeof(CameraVertex));
  r->cameraVertices = static_cast<CameraVertex*>(fresh);
  // Pointer and capacity are reset together on failure, and the lists are emptied so nothing
  // queued refers to lost vertices.
  r->cameraCapacity = fresh ? cap : 0;
  if (!fresh) emptyLists(r);
  return fresh != nullptr;
}

uint32_t primitiveColour(uint32_t rgb) { return soft::toRgb555(rgb); }

// Yields half the width and height on screen. On false the outputs are untouched and the sprite
// has no size to draw with.
bool spriteSize(Render* r, int32_t index, int32_t width, int32_t height, int32_t mode, int32_t& hw, int32_t& hh) {
  const Atrans3i& m = combinedMatrix(r);
  // The scale is the length of the matrix's first row, with 4096 meaning one; scaling along the
  // other axes is not looked at.
  const int32_t s = static_cast<int32_t>(Util3D_iSqrt(
      static_cast<uint32_t>(dot3(at(m, 0, 0), at(m, 0, 0), at(m, 0, 1), at(m, 0, 1), at(m, 0, 2), at(m, 0, 2)))));
  const int32_t w = width >> 1, h = height >> 1;
  if (r->perspective) {
    const CameraVertex& c = r->cameraVertices[index];
    if (c.code != kInside) return false;
    // Bit 2 of mode measures the sprite as if it stood on the near plane, so distance stops
    // mattering. Together with bit 1 the division cancels out and the given size is kept.
    const int32_t z = (mode & 2) ? r->nearZ : c.z;
    if (z == 0) return false;
    if (mode & 1) {
      hw = wdiv(wmul(w, r->nearZ), z);
      hh = wdiv(wmul(h, r->nearZ), z);
    } else {
      auto scaled = [&](int32_t size) {
        const int32_t q = wdiv(wmul(wmul(size, s), 16), z);
        return r->projectionShift >= 0 ? sar(q, r->projectionShift) : wshl(q, -r->projectionShift);
      };
      hw = scaled(w);
      hh = scaled(h);
    }
  } else if (mode & 1) {
    hw = w, hh = h;
  } else {
    // Removes the 12 fraction bits of the scale: width 64 at scale 8192 gives 32 * 8192 >> 12, a
    // half width of 64.
    hw = wmul(w, s) >> 12;
    hh = wmul(h, s) >> 12;
  }
  return true;
}

// Produces the masks that cut a figure's polygon flags down to what the render attributes allow.
// Lighting needs both attribute bit 1 and normals in the figure.
void figureMasks(const Render* r, const Figure* f, uint32_t& andMask, uint32_t& orBits) {
  const int32_t attr = r->attribute;
  if ((attr & 1) && f->normals) {
    andMask = 0xFFFFFFC0u | kFlagToon | kFlagDoubleSided | kFlagTransparent;
    if (attr & 8) andMask |= kFlagBlendMask;
    if (attr & 2) andMask |= kFlagSphere;
  } else {
    andMask = ~(kFlagSphere | kFlagLighting);
    if (!(attr & 8)) andMask &= ~kFlagBlendMask;
  }
  // Toon is forced on only where the lighting bit survives the mask, so the unlit branch never
  // adds it.
  orBits = ((attr & 4) && (andMask & kFlagLighting)) ? static_cast<uint32_t>(kFlagToon) : 0u;
}

}  // namespace l3d::backend
