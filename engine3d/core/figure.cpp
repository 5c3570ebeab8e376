// Figures: lifecycle, patterns, posture from action tables, bone access and
// the world transforms of bones kept current through dirty flags.
#include <cstring>

#include "act_table_internal.h"
#include "backend.h"
#include "figure_internal.h"
#include "lumi3d/lumi3d_api.h"
#include "stream_reader.h"

using namespace l3d;

namespace {

// Keeps a figure's posture and pattern mask and derives world transforms of bones from them.
// Posture changes mark bones dirty and leave the world array alone; computeBoneWorldTransform
// later follows the parents and recalculates. The bone functions do nothing until a load has set
// the buffer, since the bone arrays live in that block.
bool loaded(const Figure* f) { return f && f->buffer; }
bool validBone(const Figure* f, int32_t bone) { return loaded(f) && bone >= 0 && bone < f->numBones; }

}  // namespace

namespace l3d {

// Recalculation starts at the dirty bone nearest the root, because a world transform builds on its
// parent's. With bone 5 under 2 under 0 the scratch holds 5, 2, 0; if only 2 is dirty, first is 1,
// world[0] is the start, and world[2] and world[5] are rebuilt.
void computeBoneWorldTransform(Figure* f, int32_t bone, Atrans3i& out) {
  int32_t length = 0;
  for (int32_t x = bone; x != -1 && length < f->numBones; x = f->bones[x].parent) f->boneScratch[length++] = x;
  // The chain runs from the bone up to the root; walk it from the root end.
  int32_t first = -1;
  for (int32_t i = length - 1; i >= 0; --i) {
    if (f->bones[f->boneScratch[i]].dirty) {
      first = i;
      break;
    }
  }
  if (first >= 0) {
    const Atrans3i* start = first + 1 < length ? &f->world[f->boneScratch[first + 1]] : nullptr;
    for (int32_t i = first; i >= 0; --i) {
      const int32_t x = f->boneScratch[i];
      if (start) Atrans3i_multiply2(&f->world[x], start, &f->posture[x]);
      else f->world[x] = f->posture[x];
      f->bones[x].dirty = 0;
      start = &f->world[x];
    }
  }
  out = f->world[bone];
}

}  // namespace l3d

extern "C" {

// Overwrites the figure without freeing anything, so one that holds a block must go through
// Figure_finalize first.
bool Figure_initialize(Figure* figure, Lumi3DAllocator* allocator) {
  std::memset(figure, 0, sizeof *figure);
  figure->allocator = allocator;
  backend::figureReset(figure);
  return true;
}

// The allocator ends up null, so a later load fails until the figure is initialized again.
void Figure_finalize(Figure* figure) {
  backend::figureReset(figure);
  freeBlock(figure->allocator, figure->buffer);
  figure->buffer = nullptr;
  Figure_initialize(figure, nullptr);
}

int32_t Figure_getNumPatterns(const Figure* figure) { return loaded(figure) ? figure->numPatterns : 0; }
void Figure_setPattern(Figure* figure, uint32_t mask) {
  if (figure) figure->patternMask = mask;
}
uint32_t Figure_getPattern(const Figure* figure) { return figure ? figure->patternMask : 0; }

void Figure_setPosture(Figure* figure, const ActTable* table, int32_t action, int32_t frame) {
  if (!loaded(figure) || !table || !table->buffer || action < 0 || action >= table->numActions) return;
  // With 10 bones in the table and 12 in the figure, bones 10 and 11 keep their earlier posture.
  const int32_t bones = table->numBones < figure->numBones ? table->numBones : figure->numBones;
  for (int32_t b = 0; b < bones; ++b) {
    Atrans3i key;
    actTableBone(table, action, b, frame, key);
    Atrans3i_multiply2(&figure->posture[b], &figure->bones[b].base, &key);
    figure->bones[b].dirty = 1;
  }
  figure->patternMask = actTablePattern(table, action, frame);
}

int32_t Figure_getNumBones(const Figure* figure) { return loaded(figure) ? figure->numBones : 0; }

void Figure_getBone(const Figure* figure, int32_t bone, Atrans3i* out) {
  if (validBone(figure, bone) && out) *out = figure->posture[bone];
}

void Figure_setBone(Figure* figure, int32_t bone, const Atrans3i* t) {
  if (!validBone(figure, bone) || !t) return;
  figure->posture[bone] = *t;
  figure->bones[bone].dirty = 1;
}

void Figure_resetBone(Figure* figure, int32_t bone) {
  if (!validBone(figure, bone)) return;
  figure->posture[bone] = figure->bones[bone].base;
  figure->bones[bone].dirty = 1;
}

}  // extern "C"
