// Render_drawFigure: transforms and lights a posed figure and queues the
// polygons of its visible pattern groups.
#include <cstring>

#include "backend.h"
#include "figure_internal.h"
#include "lumi3d/lumi3d_api.h"
#include "render_internal.h"

using namespace l3d;

namespace {

// Queues a figure in stages: list space is reserved, materials are added, vertices are transformed
// and lit bone by bone, and polygon records go out pattern by pattern. Render_drawFigure fills one
// FigureDraw and hands it to the helpers, so they agree on the figure's first vertex slot and
// first material. Space must be grown before the later stages, which write into the vertex buffer
// without checking its capacity. The new vertices stay pending until commitVertices counts them.
struct FigureDraw {
  Render* r;
  Figure* f;
  uint32_t andMask, orBits;
  int32_t firstMaterial;  // untextured material; texture t is firstMaterial + 1 + t
  int32_t base;           // first vertex slot of the figure
};

void transformBones(FigureDraw& d, bool lighting, bool sphere) {
  Render* r = d.r;
  Figure* f = d.f;
  const Atrans3i combined = combinedMatrix(r);
  // Vertices that no bone covers are never transformed: they are drawn from cleared
  // slots, in every build and mode, and never from what the allocator left there.
  if (f->numVertices > 0) {  // a figure without vertices may meet buffers not yet made
    std::memset(r->vertices + d.base, 0, sizeof(ScreenVertex) * f->numVertices);
    if (r->perspective && r->cameraVertices)
      std::memset(r->cameraVertices + d.base, 0, sizeof(CameraVertex) * f->numVertices);
  }
  for (int32_t b = 0; b < f->numBones; ++b) {
    const FigureBone& bone = f->bones[b];
    if (bone.vertexCount == 0) continue;
    Atrans3i world, m, viewBone;
    computeBoneWorldTransform(f, b, world);
    // Both matrices are joined once per bone, so each vertex needs a single transform.
    Atrans3i_multiply2(&m, &combined, &world);
    LightSetup light;
    if (lighting) {
      // Lighting goes through the view matrix instead of the combined one used for positions, and
      // is prepared again for each bone because the bone's rotation changes it.
      Atrans3i_multiply2(&viewBone, &r->view, &world);
      prepareLight(r, viewBone, light);
    }
    for (int32_t i = 0; i < bone.vertexCount; ++i) {
      const int32_t v = bone.firstVertex + i;
      const int16_t* p = f->vertices + v * 3;
      // Source arrays are indexed within the figure, the output within the shared buffer: with
      // base 100, firstVertex 8 and i 2, the position is read at vertices[30] and written to slot
      // 110.
      backend::transformVertex(r, m, p[0], p[1], p[2], d.base + v);
      if (lighting) {
        const int8_t* n = f->normals + v * 3;
        lightVertex(r, light, n[0], n[1], n[2], r->vertices[d.base + v], sphere);
      }
    }
  }
}

// Queues the records [from, to) of one list; false when the call must fail.
QueueResult queueRange(FigureDraw& d, int list, int32_t from, int32_t to, int32_t material) {
  const FigurePolygonList& pl = d.f->lists[list];
  if (to > pl.count) to = pl.count;
  const FigurePolygon* recs = figurePolygons(d.f, list);
  const bool masksInMaterial = backend::traits().masksInMaterial;
  for (int32_t i = from; i < to; ++i) {
    const FigurePolygon& fp = recs[i];
    PolygonRecord rec{};
    // Back ends that take the masks from the material get the record's own flags; for the others
    // the masks are folded in here. Flags 0x8011 with andMask 0xFFFE and orBits 0x20 become
    // 0x8030.
    rec.flags = static_cast<uint16_t>(masksInMaterial ? fp.flags : ((d.andMask & fp.flags) | d.orBits));
    // The corner count comes from the unmasked flags, so the masks cannot change how many indices
    // are copied.
    rec.vertexCount = (fp.flags & kFlagQuad) ? 4 : 3;
    for (int c = 0; c < rec.vertexCount; ++c) rec.index[c] = static_cast<uint32_t>(d.base + fp.index[c]);
    std::memcpy(rec.bytes, fp.bytes, sizeof rec.bytes);
    const QueueResult q = backend::queuePolygon(d.r, material, rec);
    if (q != QueueResult::Ok) return q;
  }
  return QueueResult::Ok;
}

QueueResult queueGroup(FigureDraw& d, int32_t p) {
  Figure* f = d.f;
  if (p >= f->numPatterns) return QueueResult::Ok;
  for (int list = FIGURE_COLORED_TRIANGLES; list <= FIGURE_COLORED_QUADS; ++list) {
    const int32_t* t = f->lists[list].patternTable;
    const QueueResult q = queueRange(d, list, t[p], t[p + 1], d.firstMaterial);
    if (q != QueueResult::Ok) return q;
  }
  for (int32_t tex = 0; tex < f->numTextures; ++tex) {
    for (int list = FIGURE_TEXTURED_TRIANGLES; list <= FIGURE_TEXTURED_QUADS; ++list) {
      const int32_t* t = f->lists[list].patternTable;
      // Textured tables hold one entry per pattern and texture: with 3 textures, pattern 2 and
      // texture 1 use entry 7, and their records run from t[7] up to t[8].
      const int32_t e = p * f->numTextures + tex;
      const QueueResult q = queueRange(d, list, t[e], t[e + 1], d.firstMaterial + 1 + tex);
      if (q != QueueResult::Ok) return q;
    }
  }
  return QueueResult::Ok;
}

}  // namespace

extern "C" bool Render_drawFigure(Render* render, Figure* figure) {
  if (!render->allocator || !figure || !figure->buffer) return false;
  // A stepwise flush is still under way, so its lists are dropped and the figure starts a new
  // cycle.
  if (render->flushState != 0) emptyLists(render);
  if (!growMaterials(render, figure->numTextures + 1)) return false;
  if (!growVertices(render, figure->numVertices) || !growPolygons(render, figure->numPolygons)) return false;
  if (!backend::growCamera(render, figure->numVertices)) return false;

  FigureDraw d{render, figure, 0, 0, 0, render->vertexCount + render->pendingCount};
  backend::figureMasks(render, figure, d.andMask, d.orBits);
  const bool lighting = (render->attribute & 1) && figure->normals;
  const bool sphere = lighting && (render->attribute & 2);
  const bool inMaterial = backend::traits().masksInMaterial;
  const uint32_t matAnd = inMaterial ? d.andMask : 0xFFFFFFFFu, matOr = inMaterial ? d.orBits : 0;
  Texture* plain = backend::traits().figureColourRamps ? &figure->rampTexture : nullptr;
  // Only the first index is kept: the textured materials follow it in order, which firstMaterial +
  // 1 + tex relies on.
  d.firstMaterial = addMaterial(render, plain, render->sphereTexture, figure, matAnd, matOr);
  for (int32_t t = 0; t < figure->numTextures; ++t)
    addMaterial(render, render->textures[t], render->sphereTexture, figure, matAnd, matOr);

  render->pendingCount += figure->numVertices;
  transformBones(d, lighting, sphere);
  QueueResult q = queueGroup(d, 0);
  for (int32_t p = 0; p < 32 && q == QueueResult::Ok; ++p)
    if (figure->patternMask & (1u << p)) q = queueGroup(d, p);
  // Stop is not a failure here: the polygons queued so far remain, and their vertices are still
  // committed.
  if (q == QueueResult::Fail) return false;
  commitVertices(render);
  return true;
}
