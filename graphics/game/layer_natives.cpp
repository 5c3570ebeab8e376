// Natives of javax/microedition/lcdui/game/Sprite and TiledLayer. The Java objects keep
// position, visibility, frame sequence, transform, reference pixel and collision
// rectangle in their fields; each owns a GfxLayer record (handle in _nId) that these
// natives keep in step, draw and collide. Every check runs before anything changes.
#include "graphics/backend/gfx_blit.h"
#include "graphics/game/gfx_collision.h"
#include "graphics/game/gfx_layer.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "graphics/porting/rk_graphics.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/support/java_int.h"

using namespace quor;
using lcdui::FieldIndex;
using namespace lcdui::graphics_fields;
using lcdui::intField;
using lcdui::setIntField;

namespace {

// JVM internal class names, with slashes instead of dots, as the class and field lookups expect
// them.
constexpr const char* kLayer = "javax/microedition/lcdui/game/Layer";
constexpr const char* kSprite = "javax/microedition/lcdui/game/Sprite";
constexpr const char* kTiled = "javax/microedition/lcdui/game/TiledLayer";
constexpr const char* kGraphics = "javax/microedition/lcdui/Graphics";
constexpr const char* kImage = "javax/microedition/lcdui/Image";
constexpr const char* kIndexOutOfBounds = "java/lang/IndexOutOfBoundsException";
constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";
constexpr const char* kNullPointer = "java/lang/NullPointerException";

FieldIndex layerId{kLayer, "_nId", "I"}, layerFlags{kLayer, "m_LayerFlags", "I"};
FieldIndex layerX{kLayer, "m_LayerX", "I"}, layerY{kLayer, "m_LayerY", "I"};
FieldIndex layerWidth{kLayer, "m_LayerWidth", "I"}, layerHeight{kLayer, "m_LayerHeight", "I"};

// The t_ fields hold the collision rectangle as it lies after the current transform. The
// collisionRect fields hold it as the program defined it on the untransformed frame. geometryOf
// reads the second set and storeGeometry writes the first.
FieldIndex tCollisionX{kSprite, "t_collisionRectX", "I"}, tCollisionY{kSprite, "t_collisionRectY", "I"};
FieldIndex tCollisionW{kSprite, "t_collisionRectW", "I"}, tCollisionH{kSprite, "t_collisionRectH", "I"};
FieldIndex collisionX{kSprite, "collisionRectX", "I"}, collisionY{kSprite, "collisionRectY", "I"};
FieldIndex collisionW{kSprite, "collisionRectW", "I"}, collisionH{kSprite, "collisionRectH", "I"};
// m_RefPixelX and m_RefPixelY are the reference pixel after the transform, relative to the layer's
// corner. dRefX and dRefY are the point as defined, before any transform.
FieldIndex refPixelX{kSprite, "m_RefPixelX", "I"}, refPixelY{kSprite, "m_RefPixelY", "I"};
FieldIndex definedRefX{kSprite, "dRefX", "I"}, definedRefY{kSprite, "dRefY", "I"};
FieldIndex frameCols{kSprite, "m_FrameCols", "I"}, frameW{kSprite, "m_FrameW", "I"}, frameH{kSprite, "m_FrameH", "I"};
// m_Sequence may be null; a sequence index is then itself the frame number. m_SequenceIndex is a
// position in the sequence, not a frame number.
FieldIndex transform{kSprite, "m_Transform", "I"}, sequence{kSprite, "m_Sequence", "[I"};
FieldIndex sequenceCount{kSprite, "m_SequenceCount", "I"}, sequenceIndex{kSprite, "m_SequenceIndex", "I"};

// Animated tiles are numbered downwards from -1, so m_AnimTileCount is also the size of the lowest
// valid index: a count of 3 allows -1 to -3. Static tiles run from 1 to m_FrameCount, and 0 is the
// empty cell.
FieldIndex frameCount{kTiled, "m_FrameCount", "I"}, animTileCount{kTiled, "m_AnimTileCount", "I"};
FieldIndex gridColumns{kTiled, "m_GridColumns", "I"}, gridRows{kTiled, "m_GridRows", "I"};

FieldIndex imageId{kImage, "_nId", "I"}, imageOffScreen{kImage, "isOffScreen", "Z"};

NativeFinalizerRecord spriteFinalizer{}, tiledFinalizer{};

GfxLayer* layerOf(std::int32_t handle) { return hostHandleAs<GfxLayer>(kGfxLayerHandleKind, handle); }

// The new layer's handle; -1 for none, and when the table is full (the layer freed).
std::int32_t handleOf(GfxLayer* layer) {
  std::int32_t handle = hostHandleFor(kGfxLayerHandleKind, layer);
  if (handle) return handle;
  GfxLayerFree(layer);
  return kRkInvalidHandle;
}
GfxLayer* layerOf(const JavaObject* object) { return layerOf(intField(layerId, object)); }
// Visibility is bit 0 of the flags; the other bits are ignored here.
bool visible(const JavaObject* layer) { return (intField(layerFlags, layer) & 1) != 0; }

// GfxLayerSet receives a bare pointer without a count, so a caller must list the values the field
// needs, in the right order. With no record the call does nothing, and a native's Java fields can
// then change without a native copy.
void set(GfxLayer* layer, GfxLayerField field, std::initializer_list<std::int32_t> values) {
  if (layer) GfxLayerSet(layer, field, values.begin());
}

// Finalizer callback shared by both classes: _nId is declared in Layer, so one lookup finds the
// record whichever kind of object is dying.
int freeRecord(void* object) {
  GfxLayerFree(layerOf(intField(layerId, object)));
  return 0;
}

// All five classes must resolve before any field is touched; the first one not found ends the work
// with no index looked up.
void lookUpFields(std::initializer_list<FieldIndex*> fields) {
  for (const char* name : {kLayer, kSprite, kTiled, kGraphics, kImage})
    if (!getClass(name)) return;
  // The result is dropped; the call is made for the lookup itself.
  for (FieldIndex* f : fields) f->get();
}

// The image must not be null, which both creating natives check first. Sprites pass 0 for columns
// and rows, having no grid.
GfxLayerCreation creation(const JavaObject* image, std::int32_t a, std::int32_t b, std::int32_t columns,
                          std::int32_t rows) {
  return GfxLayerCreation{RkImageFromHandle(intField(imageId, image)), lcdui::booleanField(imageOffScreen, image),
                          a, b, columns, rows};
}

// Works on a handle in parameter 0, not on a receiver's _nId. A null image leaves the record's
// present image and sizes as they are.
void setTexture() {
  const JavaObject* image = lcdui::objectParameter(1);
  if (!image) return;
  // The surface pointer is passed on as a 32-bit VM word because GfxLayerSet takes nothing but int
  // values.
  GfxSurface* surface = RkImageFromHandle(intField(imageId, image));
  set(layerOf(nativeIntParameter(0)), GFX_LAYER_IMAGE,
      {static_cast<std::int32_t>(toVmWord(surface)), lcdui::booleanField(imageOffScreen, image),
       nativeIntParameter(2), nativeIntParameter(3)});
}

// Shared by both paint methods. The layer's own position is shifted by the Graphics object's
// origin to get target coordinates, so a translated Graphics moves the layer with it.
void paintLayer() {
  JavaObject* self = getNativeReceiver();
  const JavaObject* g = lcdui::objectParameter(1);
  // Tested before visibility, so a hidden layer still throws for a null Graphics.
  if (!g) throwWithMessage(kNullPointer, "g is null");
  if (!visible(self)) return;
  lcdui::TargetOrigin origin = lcdui::TargetOrigin::of(g);
  GfxLayerPaint(RkGraphicsFromHandle(intField(gId, g)), layerOf(self), origin.targetX(intField(layerX, self)),
                origin.targetY(intField(layerY, self)));
}

// Sprites -----------------------------------------------------------------------------

void showFrame(JavaObject* sprite, std::int32_t index) {
  const void* frames = getObjectField(sequence.get(), sprite);
  std::int32_t frame = frames ? getIntArrayElement(frames, index) : index;
  std::int32_t cols = intField(frameCols, sprite);
  // Guards the division and remainder below against zero columns; the record then keeps its
  // previous source corner.
  if (cols < 1) return;
  std::int32_t fw = intField(frameW, sprite), fh = intField(frameH, sprite);
  set(layerOf(sprite), GFX_LAYER_FRAME_SOURCE, {fw * (frame % cols), fh * (frame / cols)});
}

// Does no range check: nativeSetFrame checks its index first, while nextFrame and prevFrame wrap
// theirs.
void storeFrame(JavaObject* sprite, std::int32_t index) {
  setIntField(sequenceIndex, sprite, index);
  showFrame(sprite, index);
}

// MIDP defines the transforms 0 to 7. The test must come before a value is used as an index into
// GfxJavaTransformTable.
bool knownTransform(std::int32_t t) { return t >= 0 && t <= 7; }

// Works from the defined reference pixel and collision rectangle, never from the transformed
// copies, so repeated transforms do not build on each other. The transform is a parameter so that
// nativeSetTransform can compare the old and the new geometry.
GfxSpriteGeometry geometryOf(const JavaObject* sprite, std::int32_t t) {
  return GfxSpriteGeometryOf(t, intField(frameW, sprite), intField(frameH, sprite), intField(definedRefX, sprite),
                             intField(definedRefY, sprite), intField(collisionX, sprite), intField(collisionY, sprite),
                             intField(collisionW, sprite), intField(collisionH, sprite));
}

// Writes the derived fields together so that size, collision rectangle and reference pixel
// describe the same transform. m_Transform itself is left to the caller.
void storeGeometry(JavaObject* sprite, const GfxSpriteGeometry& g) {
  setIntField(tCollisionX, sprite, g.collisionX);
  setIntField(tCollisionY, sprite, g.collisionY);
  setIntField(tCollisionW, sprite, g.collisionWidth);
  setIntField(tCollisionH, sprite, g.collisionHeight);
  setIntField(layerWidth, sprite, g.width);
  setIntField(layerHeight, sprite, g.height);
  setIntField(refPixelX, sprite, g.refX);
  setIntField(refPixelY, sprite, g.refY);
}

// Positions wrap around as Java ints do; plain signed overflow would be undefined in C++.
void moveLayer(JavaObject* layer, std::int32_t dx, std::int32_t dy) {
  setIntField(layerX, layer, javaIntAdd(intField(layerX, layer), dx));
  setIntField(layerY, layer, javaIntAdd(intField(layerY, layer), dy));
}

// Fills in the receiver's half of the query, which the callers leave as null, 0, 0. If either side
// has no native object the answer is 0, no collision.
std::int32_t spriteCollides(GfxCollisionQuery query) {
  JavaObject* self = getNativeReceiver();
  query.sprite = layerOf(self);
  query.x = intField(layerX, self);
  query.y = intField(layerY, self);
  return query.sprite && query.other ? GfxLayerCollides(query) : 0;
}

// Tiled layers ------------------------------------------------------------------------

void checkStaticTile(const JavaObject* self, std::int32_t tile) {
  if (tile < 0 || tile > intField(frameCount, self)) throwWithMessage(kIndexOutOfBounds, "staticTileIndex is invalid");
}

bool animatedIndexValid(const JavaObject* self, std::int32_t index) {
  // Widened before negating, since the smallest int has no positive counterpart in 32 bits. With
  // two animated tiles, -1 and -2 pass while 0 and -3 fail.
  std::int64_t k = -std::int64_t{index};
  return k >= 1 && k <= intField(animTileCount, self);
}

void checkCellPosition(const JavaObject* self, std::int32_t column, std::int32_t row) {
  if (column < 0 || row < 0 || column >= intField(gridColumns, self) || row >= intField(gridRows, self))
    throwWithMessage(kIndexOutOfBounds, "row or col is outside bounds of the TiledLayer grid");
}

// For cells, both kinds count: with 2 animated tiles and 12 frames the valid range is -2 to 12,
// including 0 for an empty cell.
void checkTile(const JavaObject* self, std::int32_t tile) {
  if (tile < -intField(animTileCount, self) || tile > intField(frameCount, self))
    throwWithMessage(kIndexOutOfBounds, "there is no tile with index tileIndex");
}

}  // namespace

extern "C" {

// The Graphics id and origin entries come from the shared graphics_fields and are listed because
// painting reads them.
void Java_javax_microedition_lcdui_game_Sprite_initializeFieldIndex() {
  lookUpFields({&layerId, &layerFlags, &layerX, &layerY, &layerWidth, &layerHeight, &tCollisionX, &tCollisionY,
                &tCollisionW, &tCollisionH, &collisionX, &collisionY, &collisionW, &collisionH, &refPixelX, &refPixelY,
                &definedRefX, &definedRefY, &frameCols, &frameW, &frameH, &transform, &sequence, &sequenceCount,
                &sequenceIndex, &imageId, &imageOffScreen, &gId, &gOriginX, &gOriginY});
}

void Java_javax_microedition_lcdui_game_Sprite_registNativeFinalizer() {
  lcdui::registerFinalizer(&spriteFinalizer, kSprite, freeRecord);
}

// The handle is only returned to the Java caller; _nId is not written here. A null image gives the
// invalid handle and creates no record.
void Java_javax_microedition_lcdui_game_Sprite_nativeCreatePrimitive() {
  const JavaObject* image = lcdui::objectParameter(1);
  if (!image) return pushIntResult(kRkInvalidHandle);
  GfxLayer* layer = GfxLayerCreate(GFX_LAYER_SPRITE, creation(image, nativeIntParameter(2), nativeIntParameter(3), 0, 0));
  pushIntResult(handleOf(layer));
}

void Java_javax_microedition_lcdui_game_Sprite_nativeSetTexture() { setTexture(); }

// Updates the record alone, by handle. The Java collision fields are changed by
// nativeDefineCollisionRectangle.
void Java_javax_microedition_lcdui_game_Sprite_nativeSetCollisionRect() {
  set(layerOf(nativeIntParameter(0)), GFX_LAYER_COLLISION_RECT,
      {nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3), nativeIntParameter(4)});
}

// The same cell arithmetic as showFrame, but with frame, columns and frame size taken from the
// arguments, so neither the sequence nor its index is involved.
void Java_javax_microedition_lcdui_game_Sprite_nativeCalculateTextureUV() {
  std::int32_t frame = nativeIntParameter(1), cols = nativeIntParameter(2);
  if (cols < 1) return;
  set(layerOf(nativeIntParameter(0)), GFX_LAYER_FRAME_SOURCE,
      {nativeIntParameter(3) * (frame % cols), nativeIntParameter(4) * (frame / cols)});
}

// The argument is a position in the sequence: with the sequence {3, 1}, index 1 shows frame 1 and
// index 2 throws.
void Java_javax_microedition_lcdui_game_Sprite_nativeSetFrame() {
  JavaObject* self = getNativeReceiver();
  std::int32_t index = nativeIntParameter(1);
  if (index < 0) throwWithMessage(kIndexOutOfBounds, "frameindex is less than 0");
  if (index >= intField(sequenceCount, self))
    throwWithMessage(kIndexOutOfBounds, "frameindex is equal to or greater than the length of the current frame sequence");
  storeFrame(self, index);
}

void Java_javax_microedition_lcdui_game_Sprite_nextFrame() {
  JavaObject* self = getNativeReceiver();
  std::int32_t next = intField(sequenceIndex, self) + 1;
  // Wraps at the end: in a sequence of 3, index 2 steps to 0.
  storeFrame(self, next >= intField(sequenceCount, self) ? 0 : next);
}

void Java_javax_microedition_lcdui_game_Sprite_prevFrame() {
  JavaObject* self = getNativeReceiver();
  std::int32_t previous = intField(sequenceIndex, self) - 1;
  // Wraps at the start: in a sequence of 3, index 0 steps back to 2.
  storeFrame(self, previous < 0 ? intField(sequenceCount, self) - 1 : previous);
}

// Changes the transform while the reference pixel stays at the same place in the painter's
// coordinates, so the layer's corner moves instead.
void Java_javax_microedition_lcdui_game_Sprite_nativeSetTransform() {
  JavaObject* self = getNativeReceiver();
  std::int32_t t = nativeIntParameter(1);
  if (!knownTransform(t)) throwByClassName(kIllegalArgument);
  std::int32_t old = intField(transform, self);
  // If the stored transform is not a known one, the old reference offset counts as (0, 0), and the
  // new reference pixel lands where the layer's corner was.
  std::int32_t oldX = 0, oldY = 0;
  if (knownTransform(old)) {
    GfxSpriteGeometry before = geometryOf(self, old);
    oldX = before.refX, oldY = before.refY;
  }
  GfxSpriteGeometry after = geometryOf(self, t);
  // For a 12 x 18 frame with reference pixel (5, 7), going from transform 0 to 5 (a clockwise
  // quarter turn) puts that pixel at (10, 5). The layer moves by (-5, 2), which cancels the shift.
  moveLayer(self, javaIntSub(oldX, after.refX), javaIntSub(oldY, after.refY));
  set(layerOf(self), GFX_LAYER_TRANSFORM, {static_cast<std::int32_t>(GfxJavaTransformTable[t])});
  storeGeometry(self, after);
  setIntField(transform, self, t);
}

// The layer does not move; only the point used by later transforms and reference positions
// changes. It is not limited to the frame, so points outside it are accepted.
void Java_javax_microedition_lcdui_game_Sprite_nativeDefineReferencePixel() {
  JavaObject* self = getNativeReceiver();
  std::int32_t x = nativeIntParameter(1), y = nativeIntParameter(2);
  set(layerOf(self), GFX_LAYER_REF_PIXEL, {x, y});
  // Stored before geometryOf runs, because that reads these two fields back.
  setIntField(definedRefX, self, x);
  setIntField(definedRefY, self, y);
  std::int32_t t = intField(transform, self);
  GfxSpriteGeometry g = knownTransform(t) ? geometryOf(self, t) : GfxSpriteGeometry{};
  setIntField(refPixelX, self, g.refX);
  setIntField(refPixelY, self, g.refY);
}

// Solves the getters' sum for the layer's corner: with a transformed reference x of 10, asking for
// 50 sets m_LayerX to 40, and getRefPixelX then gives 50 again. Wrapping arithmetic keeps this
// true even past the int range.
void Java_javax_microedition_lcdui_game_Sprite_setRefPixelPosition() {
  JavaObject* self = getNativeReceiver();
  setIntField(layerX, self, javaIntSub(nativeIntParameter(1), intField(refPixelX, self)));
  setIntField(layerY, self, javaIntSub(nativeIntParameter(2), intField(refPixelY, self)));
}

void Java_javax_microedition_lcdui_game_Sprite_getRefPixelX() {
  const JavaObject* self = getNativeReceiver();
  pushIntResult(javaIntAdd(intField(layerX, self), intField(refPixelX, self)));
}

void Java_javax_microedition_lcdui_game_Sprite_getRefPixelY() {
  const JavaObject* self = getNativeReceiver();
  pushIntResult(javaIntAdd(intField(layerY, self), intField(refPixelY, self)));
}

void Java_javax_microedition_lcdui_game_Sprite_nativeDefineCollisionRectangle() {
  JavaObject* self = getNativeReceiver();
  std::int32_t x = nativeIntParameter(1), y = nativeIntParameter(2), w = nativeIntParameter(3),
               h = nativeIntParameter(4);
  // A zero width or height is accepted, and x and y may be negative or lie outside the frame.
  if (w < 0 || h < 0) throwWithMessage(kIllegalArgument, "specified width or height is less than 0");
  // geometryOf below reads these four to work out the transformed rectangle, so they have to be in
  // place first.
  setIntField(collisionX, self, x);
  setIntField(collisionY, self, y);
  setIntField(collisionW, self, w);
  setIntField(collisionH, self, h);
  GfxLayer* layer = layerOf(self);
  set(layer, GFX_LAYER_COLLISION_RECT, {x, y, w, h});
  std::int32_t t = intField(transform, self);
  if (!knownTransform(t)) throwByClassName(kIllegalArgument);
  GfxSpriteGeometry g = geometryOf(self, t);
  moveLayer(self, g.refX - intField(refPixelX, self), g.refY - intField(refPixelY, self));
  storeGeometry(self, g);
  set(layer, GFX_LAYER_TRANSFORM, {static_cast<std::int32_t>(GfxJavaTransformTable[t])});
}

void Java_javax_microedition_lcdui_game_Sprite_paint() { paintLayer(); }

// The name ends in the JNI form of the argument types, which tells the three collidesWith
// overloads apart; changing it would break the binding.
void Java_javax_microedition_lcdui_game_Sprite_collidesWith__Ljavax_microedition_lcdui_game_Sprite_2Z() {
  const JavaObject* other = lcdui::objectParameter(1);
  if (!other) throwWithMessage(kNullPointer, "s is null");
  // A hidden layer on either side means no collision, but a null argument has already thrown by
  // now.
  if (!visible(getNativeReceiver()) || !visible(other)) return pushIntResult(0);
  pushIntResult(spriteCollides(GfxCollisionQuery{nativeIntParameter(2), nullptr, 0, 0, GFX_COLLIDE_SPRITE,
                                                 layerOf(other), intField(layerX, other), intField(layerY, other)}));
}

// Differs from the sprite overload in the kind, which tells GfxLayerCollides what sort of object
// the other pointer is.
void Java_javax_microedition_lcdui_game_Sprite_collidesWith__Ljavax_microedition_lcdui_game_TiledLayer_2Z() {
  const JavaObject* other = lcdui::objectParameter(1);
  if (!other) throwWithMessage(kNullPointer, "t is null");
  if (!visible(getNativeReceiver()) || !visible(other)) return pushIntResult(0);
  pushIntResult(spriteCollides(GfxCollisionQuery{nativeIntParameter(2), nullptr, 0, 0, GFX_COLLIDE_TILED,
                                                 layerOf(other), intField(layerX, other), intField(layerY, other)}));
}

void Java_javax_microedition_lcdui_game_Sprite_collidesWith__Ljavax_microedition_lcdui_Image_2IIZ() {
  const JavaObject* image = lcdui::objectParameter(1);
  if (!image) throwWithMessage(kNullPointer, "image is null");
  if (!visible(getNativeReceiver())) return pushIntResult(0);
  // An image has no visibility flag or position of its own: its corner comes from parameters 2 and
  // 3, which moves the pixel-level flag to parameter 4. The kind separates off-screen, mutable
  // images from immutable ones.
  std::int32_t kind = lcdui::booleanField(imageOffScreen, image) ? GFX_COLLIDE_MUTABLE_IMAGE : GFX_COLLIDE_IMMUTABLE_IMAGE;
  pushIntResult(spriteCollides(GfxCollisionQuery{nativeIntParameter(4), nullptr, 0, 0, kind,
                                                 RkImageFromHandle(intField(imageId, image)), nativeIntParameter(2),
                                                 nativeIntParameter(3)}));
}

void Java_javax_microedition_lcdui_game_TiledLayer_initializeFieldIndex() {
  // Layer width and height are absent because no tiled layer native here reads or writes them.
  lookUpFields({&layerId, &layerFlags, &layerX, &layerY, &frameCount, &animTileCount, &gridColumns, &gridRows,
                &imageId, &imageOffScreen, &gId, &gOriginX, &gOriginY});
}

void Java_javax_microedition_lcdui_game_TiledLayer_registNativeFinalizer() {
  lcdui::registerFinalizer(&tiledFinalizer, kTiled, freeRecord);
}

// Unlike for a sprite, parameters 4 and 5 give the grid's columns and rows.
void Java_javax_microedition_lcdui_game_TiledLayer_nativeCreatePrimitive() {
  const JavaObject* image = lcdui::objectParameter(1);
  if (!image) return pushIntResult(kRkInvalidHandle);
  GfxLayer* layer = GfxLayerCreate(GFX_LAYER_TILED, creation(image, nativeIntParameter(2), nativeIntParameter(3),
                                                             nativeIntParameter(4), nativeIntParameter(5)));
  pushIntResult(handleOf(layer));
}

void Java_javax_microedition_lcdui_game_TiledLayer_nativeSetTexture() { setTexture(); }

// The values follow the order fillCells uses: column, row, columns, rows, tile.
void Java_javax_microedition_lcdui_game_TiledLayer_nativeSetCells() {
  set(layerOf(nativeIntParameter(0)), GFX_LAYER_FILL_CELLS,
      {nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3), nativeIntParameter(4), nativeIntParameter(5)});
}

void Java_javax_microedition_lcdui_game_TiledLayer_createAnimatedTile() {
  JavaObject* self = getNativeReceiver();
  std::int32_t tile = nativeIntParameter(1);
  checkStaticTile(self, tile);
  // With 2 animated tiles so far the new index is -3, and negating it below gives the new count,
  // 3.
  std::int32_t index = -(intField(animTileCount, self) + 1);
  setIntField(animTileCount, self, -index);
  set(layerOf(self), GFX_LAYER_ANIMATED_TILE, {index, tile});
  pushIntResult(index);
}

void Java_javax_microedition_lcdui_game_TiledLayer_setAnimatedTile() {
  JavaObject* self = getNativeReceiver();
  std::int32_t index = nativeIntParameter(1), tile = nativeIntParameter(2);
  // The static tile is checked before the animated index, so when both are bad the exception
  // speaks of the static tile.
  checkStaticTile(self, tile);
  if (!animatedIndexValid(self, index)) throwWithMessage(kIndexOutOfBounds, "animated tile index is invalid");
  set(layerOf(self), GFX_LAYER_ANIMATED_TILE, {index, tile});
}

void Java_javax_microedition_lcdui_game_TiledLayer_getAnimatedTile() {
  JavaObject* self = getNativeReceiver();
  std::int32_t index = nativeIntParameter(1);
  if (!animatedIndexValid(self, index)) throwWithMessage(kIndexOutOfBounds, "anmated tile index is invalid");
  // The 0 stays as the answer if the layer has no record.
  std::int32_t tile = 0, values[1] = {index};
  // The second argument selects what is read: 1 for an animated tile by its index, 0 in getCell
  // for a grid cell by column and row.
  if (GfxLayer* layer = layerOf(self)) GfxTiledLayerGet(layer, 1, values, &tile);
  pushIntResult(tile);
}

void Java_javax_microedition_lcdui_game_TiledLayer_setCell() {
  JavaObject* self = getNativeReceiver();
  std::int32_t column = nativeIntParameter(1), row = nativeIntParameter(2), tile = nativeIntParameter(3);
  checkTile(self, tile);
  // Comes after the tile check, so a call with both wrong reports the tile. The write itself is a
  // fill of a 1 x 1 region.
  checkCellPosition(self, column, row);
  set(layerOf(self), GFX_LAYER_FILL_CELLS, {column, row, 1, 1, tile});
}

void Java_javax_microedition_lcdui_game_TiledLayer_getCell() {
  JavaObject* self = getNativeReceiver();
  std::int32_t column = nativeIntParameter(1), row = nativeIntParameter(2);
  checkCellPosition(self, column, row);
  std::int32_t cell = 0, values[2] = {column, row};
  if (GfxLayer* layer = layerOf(self)) GfxTiledLayerGet(layer, 0, values, &cell);
  pushIntResult(cell);
}

void Java_javax_microedition_lcdui_game_TiledLayer_fillCells() {
  JavaObject* self = getNativeReceiver();
  std::int32_t column = nativeIntParameter(1), row = nativeIntParameter(2), columns = nativeIntParameter(3),
               rows = nativeIntParameter(4), tile = nativeIntParameter(5);
  // Precedes the empty-region return, so a bad tile throws even when no cell would be filled.
  checkTile(self, tile);
  // An empty region ends here before the other checks: it may lie outside the grid, and 0 columns
  // with -1 rows returns quietly too.
  if (columns == 0 || rows == 0) return;
  if (columns < 0 || rows < 0) throwWithMessage(kIllegalArgument, "numCols or numRows is less than zero");
  // The sums are 64-bit because column 1 plus 2147483647 columns would overflow an int and could
  // slip past the limit. Ending exactly at the edge is fine: column 8 plus 2 columns fits a grid
  // of 10.
  if (column < 0 || row < 0 || std::int64_t{column} + columns > intField(gridColumns, self) ||
      std::int64_t{row} + rows > intField(gridRows, self))
    throwWithMessage(kIndexOutOfBounds,
                     "rectangular region defined by the parameters extends beyond the bounds of the TiledLayer grid");
  set(layerOf(self), GFX_LAYER_FILL_CELLS, {column, row, columns, rows, tile});
}

void Java_javax_microedition_lcdui_game_TiledLayer_paint() { paintLayer(); }

}  // extern "C"
