// The native records of the MIDP game layers: a sprite (frame of an image, transform,
// collision rectangle, reference pixel) or a tiled layer (grid of cells over a tile
// image, animated tiles). A layer handle is the address of a GfxLayer in Java's int
// _nId. Records keep 32-bit layouts: the image and the node links are VM words.
//
// The Java classes keep position, visibility, frame sequence, transform and rectangles in
// their fields (declared on Layer for both kinds), check arguments as MIDP 2.0 asks and
// call private natives for the work, so overriding a public method changes nothing
// inside. A record that cannot be made raises OutOfMemoryError; class finalizers free
// them. GfxSpriteGeometryOf is the one table of the transformed reference pixel,
// collision rectangle and layer size.
#pragma once

#include <cstdint>

#include "graphics/context/gfx_context.h"
#include "vm/platform/host_handles.h"

enum GfxLayerKind : std::uint16_t { GFX_LAYER_SPRITE = 1, GFX_LAYER_TILED = 2 };

struct GfxLayer {
  std::uint16_t kind;
  std::uint16_t mutableImage;
  std::uint32_t image;                    // VM word of the GfxSurface
  std::uint16_t frameX, frameY;           // sprite: the current frame's corner in the image
  std::uint16_t cellWidth, cellHeight;    // frame size or tile size
};

struct GfxSpriteLayer {
  GfxLayer layer;
  std::uint32_t transform;                // engine transform code 0-7
  // Untransformed frame coordinates, 32-bit: Java may define rectangles far past the frame.
  std::int32_t collisionX, collisionY;
  std::int32_t collisionWidth, collisionHeight;
  std::int32_t refX, refY;                // the defined reference pixel
};

// Two animated tiles per node: tile -k lives in node (k - 1) / 2, slot (k - 1) % 2.
struct GfxAnimatedTileNode {
  std::uint32_t next;                     // VM word, 0 at the end
  std::int32_t tiles[2];                  // a tile set may hold more than 32,767 tiles
};

struct GfxTiledLayer {
  GfxLayer layer;
  std::int16_t columns, rows;
  std::uint32_t animatedTiles;            // VM word of the first node, 0 for none
  // columns × rows signed 32-bit cells follow, row-major: 0 empty, n > 0 static tile n,
  // n < 0 animated tile n.
};

struct GfxLayerCreation {
  const GfxSurface* image;
  std::int32_t mutableImage;
  std::int32_t a, b;          // frame or tile width and height
  std::int32_t columns, rows; // tiled layers only
};

enum GfxLayerField : std::int32_t {
  GFX_LAYER_FILL_CELLS = 0,      // column, row, columns, rows, tile
  GFX_LAYER_IMAGE = 1,           // image (VM word), mutable flag, width, height
  GFX_LAYER_FRAME_SOURCE = 2,    // x, y
  GFX_LAYER_COLLISION_RECT = 3,  // x, y, width, height
  GFX_LAYER_REF_PIXEL = 4,       // x, y
  GFX_LAYER_TRANSFORM = 5,       // engine code
  GFX_LAYER_ANIMATED_TILE = 6,   // index (negative), static tile
};

// A record or null (unknown kind, bad sizes, no memory).
GfxLayer* GfxLayerCreate(std::int32_t kind, const GfxLayerCreation& creation);
// Also takes the layer's handle back.
void GfxLayerFree(GfxLayer* layer);
// The kind of the host handles (vm/platform/host_handles.h) that name layers to Java.
extern const quor::HostHandleKind kGfxLayerHandleKind;
// No checks beyond keeping every write inside the record: callers check first.
void GfxLayerSet(GfxLayer* layer, GfxLayerField field, const std::int32_t* values);
// Selector 0: the cell at (column, row); 1: the animated tile's static tile. 0 when the
// layer is no tiled layer or the selector unknown.
std::int32_t GfxTiledLayerGet(const GfxLayer* layer, std::int32_t selector, const std::int32_t* values,
                              std::int32_t* out);
// Draws the layer with its top-left at (x, y) through the context.
void GfxLayerPaint(GfxContext* context, GfxLayer* layer, std::int32_t x, std::int32_t y);

GfxSurface* GfxLayerImage(const GfxLayer* layer);
std::int32_t* GfxTiledLayerCells(GfxTiledLayer* layer);
const std::int32_t* GfxTiledLayerCells(const GfxTiledLayer* layer);
// The static tile a cell value shows (animated tiles resolved); 0 for none.
std::int32_t GfxTiledLayerResolve(const GfxTiledLayer* layer, std::int32_t value);
// The corner of static tile n (1-based) in the tile image; false when the image holds
// no whole tile there.
bool GfxTiledLayerTileSource(const GfxTiledLayer* layer, std::int32_t tile, std::int32_t* x, std::int32_t* y);

// The transform-dependent geometry of a sprite for a Java transform (0-7): reference
// pixel, collision rectangle and layer size from the frame size and the defined values.
struct GfxSpriteGeometry {
  std::int32_t refX, refY;
  std::int32_t collisionX, collisionY, collisionWidth, collisionHeight;
  std::int32_t width, height;
};
GfxSpriteGeometry GfxSpriteGeometryOf(std::int32_t javaTransform, std::int32_t frameWidth, std::int32_t frameHeight,
                                      std::int32_t refX, std::int32_t refY, std::int32_t cx, std::int32_t cy,
                                      std::int32_t cw, std::int32_t ch);
