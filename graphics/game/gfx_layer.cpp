/*
 * Creates, changes, paints and frees the native records of sprites and tiled layers. Both kinds
 * begin with a GfxLayer, and its kind field decides which cast is allowed, so calls meant for the
 * other kind do nothing. A tiled layer keeps its cells in the same block as its header and its
 * animated tiles in a linked list. Painting resolves a cell to a static tile, finds that tile in
 * the image and draws it within the context's clip.
 */
#include "graphics/game/gfx_layer.h"

#include <algorithm>
#include <cstring>

#include "graphics/backend/gfx_blit.h"
#include "graphics/context/gfx_primitives.h"
#include "vm/platform/Psai.h"
#include "vm/platform/vm_word.h"
#include "vm/support/java_int.h"

namespace {

constexpr std::int32_t kMaxCells = 4 * 1024 * 1024;

// The casts work because GfxLayer is the first member of both records. Null or the other kind
// gives null, so callers need only test the result.
GfxTiledLayer* tiled(GfxLayer* layer) {
  return layer && layer->kind == GFX_LAYER_TILED ? reinterpret_cast<GfxTiledLayer*>(layer) : nullptr;
}
const GfxTiledLayer* tiled(const GfxLayer* layer) {
  return layer && layer->kind == GFX_LAYER_TILED ? reinterpret_cast<const GfxTiledLayer*>(layer) : nullptr;
}
GfxSpriteLayer* sprite(GfxLayer* layer) {
  return layer && layer->kind == GFX_LAYER_SPRITE ? reinterpret_cast<GfxSpriteLayer*>(layer) : nullptr;
}

// Cell sizes are stored in 16 bits and later used as divisors, so both truncation and zero have to
// be kept out.
bool fits16(std::int32_t v) { return v >= 1 && v <= 0xFFFF; }

void* zeroedBlock(std::size_t bytes) {
  void* block = PsaiMemoryAlloc(bytes);
  // Zero is a meaningful start here: empty cells, no animated nodes, transform 0 and a null image
  // word.
  if (block) std::memset(block, 0, bytes);
  return block;
}

void setImage(GfxLayer* layer, const GfxSurface* image, std::int32_t mutableImage, std::int32_t w, std::int32_t h) {
  layer->image = image ? quor::toVmWord(image) : 0;
  layer->mutableImage = mutableImage ? 1 : 0;
  layer->cellWidth = static_cast<std::uint16_t>(w);
  layer->cellHeight = static_cast<std::uint16_t>(h);
}

GfxAnimatedTileNode* node(std::uint32_t word) { return word ? quor::fromVmWord<GfxAnimatedTileNode>(word) : nullptr; }

// The slot of animated tile -k, appending the next node when the list ends just before it.
std::int32_t* animatedSlot(GfxTiledLayer* layer, std::int32_t index, bool grow) {
  if (index >= 0) return nullptr;
  std::int64_t k = -std::int64_t{index};
  // Tile -5 gives k = 5, so node 2 and slot 0; tile -4 gives node 1 and slot 1. Negating in 64
  // bits keeps the lowest int valid.
  std::int64_t walk = (k - 1) / 2;
  std::uint32_t* link = &layer->animatedTiles;
  for (std::int64_t i = 0;; ++i) {
    GfxAnimatedTileNode* n = node(*link);
    if (!n) {
      // Only the node directly after the end may be added, so the list has no gaps. With one node
      // present, -3 and -4 append the second, while -5 returns null.
      if (!grow || i != walk) return nullptr;
      n = static_cast<GfxAnimatedTileNode*>(zeroedBlock(sizeof(GfxAnimatedTileNode)));
      if (!n) return nullptr;
      *link = quor::toVmWord(n);
    }
    if (i == walk) return &n->tiles[(k - 1) % 2];
    link = &n->next;
  }
}

void fillCells(GfxTiledLayer* layer, const std::int32_t* v) {
  std::int64_t column = v[0], row = v[1], columns = v[2], rows = v[3];
  // The end comes from the unclipped start, so column -2 with 5 columns fills columns 0 to 2. The
  // 64-bit sums cannot overflow.
  std::int64_t right = std::min<std::int64_t>(column + columns, layer->columns);
  std::int64_t bottom = std::min<std::int64_t>(row + rows, layer->rows);
  std::int32_t* cells = GfxTiledLayerCells(layer);
  for (std::int64_t r = std::max<std::int64_t>(row, 0); r < bottom; ++r)
    for (std::int64_t c = std::max<std::int64_t>(column, 0); c < right; ++c)
      cells[r * layer->columns + c] = v[4];
}

void paintTiles(GfxContext* context, const GfxTiledLayer* layer, std::int64_t x, std::int64_t y) {
  const GfxSurface* image = GfxLayerImage(&layer->layer);
  std::int64_t tw = layer->layer.cellWidth, th = layer->layer.cellHeight;
  if (!image || tw < 1 || th < 1 || image->width < tw) return;
  std::int64_t x1 = context->clipX1, y1 = context->clipY1, x2 = context->clipX2, y2 = context->clipY2;
  // Division truncates toward zero, so without this exit a clip ending just before the layer would
  // still select column or row 0.
  if (x2 < x || y2 < y) return;
  // Only cells that meet the inclusive clip are visited. With x = -40, 16-pixel tiles and a clip
  // from 0 to 99, c0 is 40 / 16 = 2 and c1 is at most 139 / 16 = 8.
  std::int64_t c0 = x < x1 ? (x1 - x) / tw : 0, r0 = y < y1 ? (y1 - y) / th : 0;
  std::int64_t c1 = std::min<std::int64_t>((x2 - x) / tw, layer->columns - 1);
  std::int64_t r1 = std::min<std::int64_t>((y2 - y) / th, layer->rows - 1);
  const std::int32_t* cells = GfxTiledLayerCells(layer);
  std::int32_t lastTile = 0, sx = 0, sy = 0;
  bool haveSource = false;
  for (std::int64_t r = r0; r <= r1; ++r)
    for (std::int64_t c = c0; c <= c1; ++c) {
      std::int32_t tile = GfxTiledLayerResolve(layer, cells[r * layer->columns + c]);
      if (tile <= 0) continue;
      // Runs of the same tile reuse the last lookup, including a failed one. Starting lastTile at
      // 0 forces the first lookup, since tile is positive here.
      if (tile != lastTile) {
        haveSource = GfxTiledLayerTileSource(layer, tile, &sx, &sy);
        lastTile = tile;
      }
      if (haveSource)
        GfxDrawImage(static_cast<std::int32_t>(x + c * tw), static_cast<std::int32_t>(y + r * th), sx, sy,
                     static_cast<std::int32_t>(tw), static_cast<std::int32_t>(th), image, kGfxBlitAlpha);
    }
}

}  // namespace

GfxLayer* GfxLayerCreate(std::int32_t kind, const GfxLayerCreation& c) {
  if (!fits16(c.a) || !fits16(c.b)) return nullptr;
  GfxLayer* layer = nullptr;
  if (kind == GFX_LAYER_SPRITE) {
    auto* s = static_cast<GfxSpriteLayer*>(zeroedBlock(sizeof(GfxSpriteLayer)));
    if (!s) return nullptr;
    // Until a rectangle is set, the whole frame collides.
    s->collisionWidth = c.a;
    s->collisionHeight = c.b;
    layer = &s->layer;
  } else if (kind == GFX_LAYER_TILED) {
    // Columns and rows must fit the signed 16-bit fields, and their product is capped separately
    // because two legal sides could still ask for a huge block.
    if (c.columns < 1 || c.rows < 1 || c.columns > 0x7FFF || c.rows > 0x7FFF ||
        std::int64_t{c.columns} * c.rows > kMaxCells)
      return nullptr;
    std::size_t cells = static_cast<std::size_t>(c.columns) * static_cast<std::size_t>(c.rows);
    auto* t = static_cast<GfxTiledLayer*>(zeroedBlock(sizeof(GfxTiledLayer) + cells * sizeof(std::int32_t)));
    if (!t) return nullptr;
    t->columns = static_cast<std::int16_t>(c.columns);
    t->rows = static_cast<std::int16_t>(c.rows);
    layer = &t->layer;
  } else {
    return nullptr;
  }
  layer->kind = static_cast<std::uint16_t>(kind);
  setImage(layer, c.image, c.mutableImage, c.a, c.b);
  return layer;
}

const quor::HostHandleKind kGfxLayerHandleKind{"layer"};

void GfxLayerFree(GfxLayer* layer) {
  if (!layer) return;
  quor::hostHandleRelease(kGfxLayerHandleKind, layer);
  if (GfxTiledLayer* t = tiled(layer)) {
    for (GfxAnimatedTileNode* n = node(t->animatedTiles); n;) {
      // The link has to be read before its node is freed.
      GfxAnimatedTileNode* next = node(n->next);
      PsaiMemoryFree(n);
      n = next;
    }
  }
  PsaiMemoryFree(layer);
}

void GfxLayerSet(GfxLayer* layer, GfxLayerField field, const std::int32_t* v) {
  if (!layer) return;
  GfxSpriteLayer* s = sprite(layer);
  GfxTiledLayer* t = tiled(layer);
  switch (field) {
    case GFX_LAYER_FILL_CELLS:
      if (t) fillCells(t, v);
      break;
    case GFX_LAYER_IMAGE:
      // A size that does not fit leaves the old image, flag and size untouched together.
      if (fits16(v[2]) && fits16(v[3]))
        setImage(layer, v[0] ? quor::fromVmWord<GfxSurface>(static_cast<std::uint32_t>(v[0])) : nullptr, v[1], v[2],
                 v[3]);
      break;
    case GFX_LAYER_FRAME_SOURCE:
      layer->frameX = static_cast<std::uint16_t>(v[0]);
      layer->frameY = static_cast<std::uint16_t>(v[1]);
      break;
    case GFX_LAYER_COLLISION_RECT:
      if (!s) break;
      s->collisionX = v[0];
      s->collisionY = v[1];
      // Negative sizes become 0, which GfxColliderPlace treats as an empty rectangle.
      s->collisionWidth = std::max(v[2], 0);
      s->collisionHeight = std::max(v[3], 0);
      break;
    case GFX_LAYER_REF_PIXEL:
      if (!s) break;
      s->refX = v[0];
      s->refY = v[1];
      break;
    case GFX_LAYER_TRANSFORM:
      if (s) s->transform = static_cast<std::uint32_t>(v[0]) & 7;
      break;
    case GFX_LAYER_ANIMATED_TILE:
      if (t)
        if (std::int32_t* slot = animatedSlot(t, v[0], true)) *slot = v[1];
      break;
  }
}

std::int32_t GfxTiledLayerGet(const GfxLayer* layer, std::int32_t selector, const std::int32_t* v, std::int32_t* out) {
  const GfxTiledLayer* t = tiled(layer);
  if (!t) return 0;
  if (selector == 0) {
    if (v[0] < 0 || v[1] < 0 || v[0] >= t->columns || v[1] >= t->rows) return 0;
    *out = GfxTiledLayerCells(t)[v[1] * t->columns + v[0]];
    return 1;
  }
  if (selector == 1) {
    // The cast only serves the shared lookup: with grow false, animatedSlot changes nothing. An
    // unknown animated tile still succeeds and reads as 0.
    std::int32_t* slot = animatedSlot(const_cast<GfxTiledLayer*>(t), v[0], false);
    *out = slot ? *slot : 0;
    return 1;
  }
  return 0;
}

void GfxLayerPaint(GfxContext* context, GfxLayer* layer, std::int32_t x, std::int32_t y) {
  if (!context || !layer) return;
  // GfxDrawImage is given no context, so the target has to be selected before either kind draws.
  GfxContextSelect(context);
  if (GfxSpriteLayer* s = sprite(layer)) {
    GfxDrawImage(x, y, layer->frameX, layer->frameY, layer->cellWidth, layer->cellHeight, GfxLayerImage(layer),
                 s->transform | kGfxBlitAlpha);
  } else if (GfxTiledLayer* t = tiled(layer)) {
    paintTiles(context, t, x, y);
  }
}

GfxSurface* GfxLayerImage(const GfxLayer* layer) {
  return layer && layer->image ? quor::fromVmWord<GfxSurface>(layer->image) : nullptr;
}

// The cells start right after the header, which holds only because GfxLayerCreate allocates both
// as one block.
std::int32_t* GfxTiledLayerCells(GfxTiledLayer* layer) { return reinterpret_cast<std::int32_t*>(layer + 1); }
const std::int32_t* GfxTiledLayerCells(const GfxTiledLayer* layer) {
  return reinterpret_cast<const std::int32_t*>(layer + 1);
}

std::int32_t GfxTiledLayerResolve(const GfxTiledLayer* layer, std::int32_t value) {
  if (value >= 0) return value;
  std::int32_t* slot = animatedSlot(const_cast<GfxTiledLayer*>(layer), value, false);
  // Resolved in one step: an animated tile holding zero or a negative value shows nothing and is
  // not followed further.
  return slot && *slot > 0 ? *slot : 0;
}

bool GfxTiledLayerTileSource(const GfxTiledLayer* layer, std::int32_t tile, std::int32_t* x, std::int32_t* y) {
  const GfxSurface* image = GfxLayerImage(&layer->layer);
  std::int32_t tw = layer->layer.cellWidth, th = layer->layer.cellHeight;
  if (!image || tile < 1 || tw < 1 || th < 1) return false;
  // Tiles count from 1 along each row, and a partial column at the right is ignored. In an image
  // 64 wide with 16 × 16 tiles, perRow is 4 and tile 6 starts at (16, 16).
  std::int32_t perRow = image->width / tw;
  if (perRow < 1) return false;
  std::int64_t sx = std::int64_t{(tile - 1) % perRow} * tw, sy = std::int64_t{(tile - 1) / perRow} * th;
  if (sy + th > image->height) return false;
  *x = static_cast<std::int32_t>(sx);
  *y = static_cast<std::int32_t>(sy);
  return true;
}

GfxSpriteGeometry GfxSpriteGeometryOf(std::int32_t t, std::int32_t fw, std::int32_t fh, std::int32_t dx,
                                      std::int32_t dy, std::int32_t cx, std::int32_t cy, std::int32_t cw,
                                      std::int32_t ch) {
  // In Java's int arithmetic, which wraps: the reference pixel and the collision
  // rectangle are the application's own numbers.
  auto pixel = [](std::int32_t size, std::int32_t at) { return quor::javaIntSub(quor::javaIntSub(size, 1), at); };
  // A mirrored rectangle starts where its far edge was: size 10, start 2 and extent 4 give 4,
  // while the single pixel at 2 moves to 7.
  auto span = [](std::int32_t size, std::int32_t at, std::int32_t extent) {
    return quor::javaIntSub(quor::javaIntSub(size, at), extent);
  };
  // These are Java codes, numbered differently from the engine's: Java 5 matches engine 1 in
  // mapFramePixel. Codes 4 to 7 exchange width and height; an unknown code is treated as 0.
  switch (t) {
    case 1: return {dx, pixel(fh, dy), cx, span(fh, cy, ch), cw, ch, fw, fh};
    case 2: return {pixel(fw, dx), dy, span(fw, cx, cw), cy, cw, ch, fw, fh};
    case 3: return {pixel(fw, dx), pixel(fh, dy), span(fw, cx, cw), span(fh, cy, ch), cw, ch, fw, fh};
    case 4: return {dy, dx, cy, cx, ch, cw, fh, fw};
    case 5: return {pixel(fh, dy), dx, span(fh, cy, ch), cx, ch, cw, fh, fw};
    case 6: return {dy, pixel(fw, dx), cy, span(fw, cx, cw), ch, cw, fh, fw};
    case 7: return {pixel(fh, dy), pixel(fw, dx), span(fh, cy, ch), span(fw, cx, cw), ch, cw, fh, fw};
    default: return {dx, dy, cx, cy, cw, ch, fw, fh};
  }
}
