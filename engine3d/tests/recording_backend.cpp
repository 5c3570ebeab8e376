/*
 * Stands in for a drawing back end so that the core can be tested without pixels. Vertices and
 * polygons go through the shared screen pipeline, and a flush copies the sorted result into one
 * process-wide Recorder for the tests to read. The same Recorder steers the core the other way,
 * through its traits and its ready and createFails switches. A texture has to be created before
 * its rows arrive, since creation sizes the row table.
 */
#include "recording_backend.h"

#include <cstring>

#include "screen_pipeline.h"
#include "stream_reader.h"

namespace l3dtest {

namespace {
l3d::backend::Traits defaultTraits() {
  l3d::backend::Traits t{};
  // The number the OpenGL build returns as its version in the library tests.
  t.version = 0x43000002;
  t.readsTrailers = true;
  t.figureAsksReady = true;
  t.drawFigureV2Flushes = true;
  t.opaqueGroupSort = true;
  t.polygonMin = 1024, t.polygonStep = 512, t.vertexMin = 4096, t.vertexStep = 1024;
  return t;
}
}  // namespace

void Recorder::reset() { *this = Recorder{}; }

// One instance, built with the default traits on first use and handed out by reference, so a
// change made by a test is seen by every back end call after it.
Recorder& recorder() {
  static Recorder r = [] {
    Recorder x;
    x.traits = defaultTraits();
    return x;
  }();
  return r;
}

}  // namespace l3dtest

namespace l3d::backend {

using l3dtest::recorder;

const Traits& traits() { return recorder().traits; }
void create(Render*) { recorder().calls.push_back("create"); }
void destroy(Render*) { recorder().calls.push_back("destroy"); }
bool ready(Render*) { return recorder().ready; }
void setFrame(Render*) { recorder().calls.push_back("setFrame"); }
bool setTargetTexture(Render*, Texture*) { return false; }
void stateChanged(Render*) {}
bool checkTexture(const Texture* t) { return t && t->backendData && !t->sphere; }
bool checkSphereTexture(const Texture* t) { return t && t->backendData && t->sphere; }
// The key is the low byte of the marker set by textureCreate, which is the low byte of the width:
// a width of 64 gives marker 0x140 and key 64, while 256 gives key 0.
int32_t textureKey(const Texture* t) {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(t->backendData) & 0xFF);
}
void setToon(Render*, int32_t threshold, int32_t high, int32_t low) {
  auto& r = recorder();
  r.toon[0] = threshold, r.toon[1] = high, r.toon[2] = low;
}
void flush(Render* r, int32_t count) {
  std::vector<l3dtest::FlushedPolygon> out;
  for (int32_t i = 0; i < count; ++i) {
    // Follows the sort index, so the recorded order is the drawing order and not the order of
    // queueing.
    const uint16_t p = r->sortIndex[i];
    l3dtest::FlushedPolygon f;
    std::memcpy(&f.record, r->polygons[p].record, sizeof f.record);
    f.material = materialOfKey(r->polygons[p].materialKey);
    f.sortKey = r->sortKeys[p];
    f.materialEntry = r->materials[f.material];
    out.push_back(f);
  }
  recorder().flushes.push_back(out);
  // Replaced at each flush, whereas flushes keeps one entry per call, even for a count of zero.
  recorder().lastVertices.assign(r->vertices, r->vertices + r->vertexCount);
}
// Handles the whole count in a single step.
int32_t flushStep(Render* r, int32_t count) {
  flush(r, count);
  return 0;
}
bool drawRect(Render*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }
void fillRect(Render*, uint32_t, int32_t, int32_t, int32_t, int32_t) {}
void figureReset(Figure* f) { f->rampTexture.backendData = nullptr; }
bool figureBindRamps(Figure*) { return true; }

bool textureCreate(Texture* t, int32_t width, int32_t height, int32_t) {
  auto& r = recorder();
  // Leaves before touching the rows or the marker, so the texture keeps whatever state it had.
  if (r.createFails) return false;
  r.rows.assign(static_cast<size_t>(height), {});
  // Any non-null marker stands for an uploaded image.
  t->backendData = reinterpret_cast<void*>(uintptr_t(0x100 | (width & 0xFF)));
  return true;
}
void textureRow(Texture* t, int32_t row, const uint8_t* indices, const uint32_t*) {
  // Rows may come in any order, but at() throws for a row outside the created height. The copy is
  // t->width bytes long, so the width must be set by then.
  recorder().rows.at(static_cast<size_t>(row)).assign(indices, indices + t->width);
}
bool textureFinish(Texture*, const uint32_t* palette) {
  // Reads 256 entries whatever the image uses, so the caller must supply a full palette.
  recorder().palette.assign(palette, palette + 256);
  return true;
}
// The marker is a number and not an allocation, so there is nothing to free.
void textureRelease(Texture* t) { t->backendData = nullptr; }

void transformVertex(Render* r, const Atrans3i& m, int32_t x, int32_t y, int32_t z, int32_t index) {
  screen::transformVertex(r, m, x, y, z, index);
}
QueueResult queuePolygon(Render* r, int32_t material, const PolygonRecord& rec) {
  return screen::queuePolygon(r, material, rec);
}
bool growCamera(Render*, int32_t) { return true; }
uint32_t primitiveColour(uint32_t rgb) { return rgb; }
bool spriteSize(Render* r, int32_t index, int32_t w, int32_t h, int32_t mode, int32_t& hw, int32_t& hh) {
  return screen::spriteSize(r, index, w, h, mode, hw, hh);
}
void listsEmptied(Render*) {}
void figureMasks(const Render* r, const Figure* f, uint32_t& andMask, uint32_t& orBits) {
  screen::figureMasks(r, f, andMask, orBits);
}

}  // namespace l3d::backend
