// The render back-end seam. Every build of the library links exactly one set
// of these functions (OpenGL, software, or the recording back end of the
// tests); the core calls them directly, there is no table at run time.
#pragma once

#include <cstdint>

#include "lumi3d/lumi3d_types.h"
#include "render_internal.h"

namespace l3d::backend {

// How the build's core differs; fixed for a build.
struct Traits {
  int32_t version;
  bool readsTrailers;            // Mtra and Mbac trailers are read and must be present
  bool figureAsksReady;          // the figure loader asks ready()
  bool figureColourRamps;        // figures get their own colour-ramp texture
  bool drawFigureV2Flushes;      // Render_drawFigure_v2 flushes before drawing
  bool opaqueGroupSort;          // sort keys (depth << 16 | flags) with the opaque group first
  bool masksInMaterial;          // figure masks are kept in the material, applied at flush
  bool textureOversizeKeepsOld;  // an oversized bitmap is refused before the old image goes
  bool fixedTextureShapes;       // texture checks demand 256x256 / 64x64
  bool software;                 // software build: setVram ignores null pixels, depth flags of commands
  int32_t polygonMin, polygonStep;
  int32_t vertexMin, vertexStep;
};
const Traits& traits();

void create(Render* r);
void destroy(Render* r);
bool ready(Render* r);
void setFrame(Render* r);  // frame fields already stored
bool setTargetTexture(Render* r, Texture* t);
void stateChanged(Render* r);
bool checkTexture(const Texture* t);
bool checkSphereTexture(const Texture* t);
int32_t textureKey(const Texture* t);
void setToon(Render* r, int32_t threshold, int32_t high, int32_t low);
// Draws the polygons in the order of r->sortIndex (count entries).
void flush(Render* r, int32_t count);
// One step of an incremental flush: 1 more to do, -1 failure, other done.
int32_t flushStep(Render* r, int32_t count);
bool drawRect(Render* r, int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h);
void fillRect(Render* r, uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h);
void figureReset(Figure* f);
// Called by the figure loader after the colour ramps were written.
bool figureBindRamps(Figure* f);

// Texture image steps of the bitmap loader.
bool textureCreate(Texture* t, int32_t width, int32_t height, int32_t kind);
void textureRow(Texture* t, int32_t row, const uint8_t* indices, const uint32_t* palette);
bool textureFinish(Texture* t, const uint32_t* palette);
void textureRelease(Texture* t);

// Vertex pipeline: transforms one vertex with the combined matrix into slot
// `index` of the vertex buffer (and of the camera buffer where the build
// keeps one).
void transformVertex(Render* r, const Atrans3i& m, int32_t x, int32_t y, int32_t z, int32_t index);
// Queues a polygon made of absolute vertex indices.
QueueResult queuePolygon(Render* r, int32_t material, const PolygonRecord& rec);
// Perspective-mode vertices of primitives need room in the camera buffer.
bool growCamera(Render* r, int32_t wanted);
// Colour of a primitive record as the build stores it.
uint32_t primitiveColour(uint32_t rgb);
// Half sizes of a point sprite at vertex `index`; false: not queued.
bool spriteSize(Render* r, int32_t index, int32_t width, int32_t height, int32_t mode, int32_t& halfWidth,
                int32_t& halfHeight);
// Called each time the lists of a cycle are emptied.
void listsEmptied(Render* r);
// Figure masks of Render_drawFigure for the build.
void figureMasks(const Render* r, const Figure* f, uint32_t& andMask, uint32_t& orBits);

}  // namespace l3d::backend
