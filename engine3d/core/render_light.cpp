// Vertex lighting and sphere-map coordinates.
#include "fixed_math.h"
#include "lumi3d/lumi3d_api.h"
#include "render_internal.h"

namespace l3d {

// Works out vertex brightness and sphere-map coordinates. prepareLight carries the light into the
// normals' space once per matrix, so lightVertex can use untransformed normals for brightness; it
// must run first.
void prepareLight(const Render* r, const Atrans3i& source, LightSetup& out) {
  out.rotation = source;
  Atrans3i_normalize(&out.rotation, &source);
  Atrans3i inverse;
  invertRigidTransform(inverse, out.rotation);
  transVector(inverse, r->lightVector, out.light);
}

void lightVertex(const Render* r, const LightSetup& l, int32_t nx, int32_t ny, int32_t nz, ScreenVertex& v,
                 bool sphere) {
  const int32_t d = dot3(nx, wmul(l.light.x, 255) >> 2, ny, wmul(l.light.y, 255) >> 2, nz, wmul(l.light.z, 255) >> 2);
  const int32_t s = wadd(wmul(r->ambient, 4080), d > 0 ? d : 0);
  // Brightness is taken from bits 16 to 23 and held at 255 from 0xFF0000 upward: a sum of 0x800000
  // gives 128.
  v.intensity = static_cast<uint8_t>(s >= 0xFF0000 ? 255 : (s >> 16));
  if (sphere) {
    const Atrans3i& m = l.rotation;
    v.sphereU = static_cast<uint8_t>((wadd(dot3(nx, at(m, 0, 0), ny, at(m, 0, 1), nz, at(m, 0, 2)), 2048) >> 13) + 32);
    v.sphereV = static_cast<uint8_t>((wadd(dot3(nx, at(m, 1, 0), ny, at(m, 1, 1), nz, at(m, 1, 2)), 2048) >> 13) + 32);
  }
}

}  // namespace l3d
