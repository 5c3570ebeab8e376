// Natives of com/ombrel/graphics/sprite/SpriteCanvas and com/nuvix/amuse/ACanvas: one module state for the program
// (VM thread only): the screen context over the sprite screen (the virtual screen),
// the palette and pattern tables in heap buffers, and the frame image that character
// cells are drawn into and that is shown on the LCD. Background cells go straight into
// the sprite screen. Every table access is checked against the table's size.
#include <algorithm>
#include <cstring>

#include "vmhost/vm_modules.h"
#include "graphics/image/rk_image.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "graphics/lcdui/null_displayables.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/sprite/rk_sprite.h"
#include "graphics/sprite/sprite_canvas_state.h"
#include "vm/execution/class_lookup.h"
#include "vm/memory/heap_buffer.h"
#include "vm/native/native_interface.h"
#include "vm/rom/vm_data_sections.h"

using namespace quor;
using lcdui::FieldIndex;

namespace {

// Used for class lookup and finalizer registration. The same two strings are repeated in
// kCanvasClassNames, which is indexed by instance kind, so a renamed class has to change in both
// places.
constexpr const char* kSpriteCanvas = "com/ombrel/graphics/sprite/SpriteCanvas";
constexpr const char* kACanvas = "com/nuvix/amuse/ACanvas";
// Progress bits kept in state.bits. start() sets kStarted; the other two are set by the first
// palette entry and the first pattern stored after it. clearTables() drops them together, so a new
// start() needs its palette and patterns loaded again before nativeDrawChar will draw.
constexpr std::uint32_t kStarted = 0x10, kPalettesSet = 4, kPatternsSet = 2;
// Orientation of a cell by rotation × 4 + (flip top-bottom ? 1 : 0) + (flip left-right ? 2 : 0).
constexpr std::int32_t kCellOrientation[16] = {0, 1, 2, 3, 5, 7, 4, 6, 3, 2, 1, 0, 6, 4, 7, 5};

// Two lifetimes share this struct. The screen handles and sizes outlive release(), while the
// tables, the frame, its context and bits end with it. active is separate from kStarted: a
// temporary start sets the bit but leaves active false.
struct SpriteCanvasState {
  RkGraphicsHandle screenContext;
  RkImageHandle screen;
  std::int32_t screenWidth, screenHeight;
  // Counts successful nativeGetVirtualScreenContext calls. The screen context is destroyed when a
  // drop brings this to 0.
  std::int32_t screenReferences;
  std::uint32_t* palettes;
  std::int32_t paletteCount;
  std::uint8_t* patterns;
  std::int32_t patternCount;
  RkImageHandle frame;
  RkGraphicsHandle frameContext;
  std::uint32_t bits;
  bool active;
  bool hooksRegistered;
  std::uint16_t instances[2];  // of SpriteCanvas, of ACanvas
};
VM_DATA SpriteCanvasState state = {kRkInvalidHandle, kRkInvalidHandle, 0, 0, 0, nullptr, 0, nullptr, 0,
                                   kRkInvalidHandle, kRkInvalidHandle, 0, false, false, {0, 0}};

FieldIndex numPalettes{kSpriteCanvas, "numPalettes", "I"}, numPatterns{kSpriteCanvas, "numPatterns", "I"};
// Read by withTemporaryStart() to size a frame when the Java side has created none;
// nativeCreateFrameBuffer takes its size from the call parameters instead.
FieldIndex frameWidth{kSpriteCanvas, "fw", "I"}, frameHeight{kSpriteCanvas, "fh", "I"};
FieldIndex paletteArray{kSpriteCanvas, "palettes", "[I"}, patternArray{kSpriteCanvas, "patterns", "[[B"};
NativeFinalizerRecord spriteCanvasFinalizer{}, aCanvasFinalizer{};

bool started() { return (state.bits & kStarted) != 0; }

// Forgets pointers and handles without freeing them; release() frees them first. With both counts
// at 0, every index check in setPalette(), setPattern() and drawCell() fails.
void clearTables() {
  state.palettes = nullptr;
  state.patterns = nullptr;
  state.paletteCount = state.patternCount = 0;
  state.frame = state.frameContext = kRkInvalidHandle;
  state.bits = 0;
}

// Paints the sprite screen white. The clip is widened before the fill, because a narrower one
// would cut it, and it stays at the full screen, which is the area later background cells are
// drawn in.
void clearSpriteScreen() {
  if (state.screenContext == kRkInvalidHandle) return;
  RkScreenBeginDraw();
  RkGraphicsSetColor(state.screenContext, 0xFFFFFF);
  RkRect all{0, 0, state.screenWidth, state.screenHeight};
  RkGraphicsSetClip(state.screenContext, &all);
  RkGraphicsFillRect(state.screenContext, &all);
  RkScreenEndDraw(1);
}

// Creates the screen context once and returns early afterwards. The state is written after both
// the screen and its context exist, so a failed attempt leaves it as it was and the next call
// tries again.
bool ensureScreenContext() {
  if (state.screenContext != kRkInvalidHandle) return true;
  std::int32_t w = 0, h = 0;
  RkImageHandle screen = RkSpriteFrameBufferStart(1, &w, &h);
  if (screen == kRkInvalidHandle) return false;
  RkGraphicsHandle context = RkGraphicsCreate(screen);
  if (context == kRkInvalidHandle) return false;
  state.screen = screen;
  state.screenContext = context;
  state.screenWidth = w;
  state.screenHeight = h;
  clearSpriteScreen();
  return true;
}

// Also run by start() on a half-built state, hence the test before each step. The frame's context
// goes before the image it draws into. The screen context is left alone, since it follows
// screenReferences.
void release() {
  if (state.frameContext != kRkInvalidHandle) RkGraphicsDestroy(state.frameContext);
  if (state.frame != kRkInvalidHandle) RkImageDestroy(state.frame);
  if (state.palettes) freeHeapBuffer(state.palettes);
  if (state.patterns) freeHeapBuffer(state.patterns);
  clearTables();
}

std::int32_t start(std::int32_t palettes, std::int32_t patterns, std::int32_t w, std::int32_t h) {
  // A second start replaces the first instead of leaking its tables and image.
  if (started()) release();
  // The limits cap each table at 4 MiB: 1048576 palette entries × 4 bytes, and 65536 patterns × 64
  // bytes. ensureScreenContext() comes first, so the screen context can exist even when the sizes
  // are then refused.
  bool ok = ensureScreenContext() && palettes > 0 && patterns > 0 && palettes <= (1 << 20) && patterns <= (1 << 16);
  if (ok) {
    state.palettes = static_cast<std::uint32_t*>(allocHeapBuffer(std::int64_t{palettes} * 4));
    state.patterns = static_cast<std::uint8_t*>(allocHeapBuffer(std::int64_t{patterns} * kSpritePatternBytes));
    state.paletteCount = palettes;
    state.patternCount = patterns;
    // Both pointers are stored before this test, so when one allocation fails release() still
    // frees the other.
    ok = state.palettes && state.patterns;
  }
  if (ok) {
    // A zero or negative size leaves the handle invalid, which the test below turns into a failed
    // start.
    state.frame = w > 0 && h > 0 ? RkImageCreateOffscreen(w, h) : kRkInvalidHandle;
    state.frameContext = state.frame != kRkInvalidHandle ? RkGraphicsCreate(state.frame) : kRkInvalidHandle;
    ok = state.frameContext != kRkInvalidHandle;
  }
  if (!ok) {
    omLog_error("Error at _cvcl_sprite_start\n");
    release();
    return -1;
  }
  RkGraphicsSetColor(state.frameContext, 0);
  RkRect all{0, 0, w, h};
  RkGraphicsFillRect(state.frameContext, &all);
  // Set last: code that finds started() true can rely on both tables, the frame and its context
  // being there.
  state.bits |= kStarted;
  return 0;
}

// Called when the last instance of a class is finalized. With no references left to drop it does
// nothing, so the count can't go below 0.
void dropScreenReference() {
  if (state.screenReferences == 0) return;
  if (--state.screenReferences > 0) return;
  if (state.screenContext != kRkInvalidHandle) RkGraphicsDestroy(state.screenContext);
  std::int32_t w, h;
  // Asks for size kind 0, the visible size, once the context is gone. The returned values are
  // dropped, and screenWidth and screenHeight keep the full size measured earlier.
  RkSpriteFrameBufferStart(0, &w, &h);
  state.screenContext = state.screen = kRkInvalidHandle;
}

void onResumed() {
  if (state.active) clearSpriteScreen();
}
// Once released, started() is false, so drawing and scrolling leave the surfaces untouched instead
// of using freed tables.
void onStopped() {
  if (state.active) release();
}
const omVmCallbackOps kHooks = {nullptr, nullptr, onResumed, onStopped};

void reset() {
  clearTables();
  if (state.screenReferences == 0) state.screenContext = state.screen = kRkInvalidHandle;
  // Both classes' initializeFieldIndex natives come through here. The flag keeps the hooks from
  // being registered twice, and a registration that doesn't return 1 is tried again at the next
  // reset.
  if (!state.hooksRegistered) state.hooksRegistered = omVmCallback_registerFunction(&kHooks) == 1;
}

bool setPalette(std::int32_t index, std::int32_t colour) {
  if (!started() || index < 0 || index >= state.paletteCount) return false;
  // The table holds raw screen pixels, so the conversion happens once here and not for each cell
  // drawn. Java passes colours without alpha; forcing it to 0xFF makes them opaque. On an RGB555
  // screen 0xFF0000 becomes 0xFFFF0000 and is stored as 0x7C00.
  state.palettes[index] = RkSpriteColorToPixel(static_cast<std::uint32_t>(colour) | 0xFF000000u);
  state.bits |= kPalettesSet;
  return true;
}

bool setPattern(std::int32_t index, JavaArray* data) {
  if (!data) return false;
  lcdui::PinnedArray pinned(data);
  if (!started() || index < 0 || index >= state.patternCount) return false;
  std::uint8_t* pattern = state.patterns + std::int64_t{index} * kSpritePatternBytes;
  // A pattern takes 64 bytes whatever the array's length: a 10-byte array fills bytes 0 to 9 and
  // the rest become index 0, while a longer array is cut at 64.
  std::int32_t n = std::min(getByteArrayLength(data), kSpritePatternBytes);
  std::memset(pattern, 0, kSpritePatternBytes);
  std::memcpy(pattern, getByteArrayData(data), static_cast<std::size_t>(n));
  state.bits |= kPatternsSet;
  return true;
}

// Draws a cell word at (x, y) through the handle; false when its pattern does not exist.
bool drawCell(RkGraphicsHandle graphics, std::int32_t cell, std::int32_t x, std::int32_t y, bool keepTransparency) {
  std::int32_t pattern = cell & 0xFF;
  // The word can name patterns 0 to 255, but the table may be shorter; this keeps the pointer
  // below inside it.
  if (pattern >= state.patternCount) return false;
  // Bits 10-11 are the rotation, bit 9 flips top-bottom and bit 8 left-right, with the flips
  // applied after the turn. Word 0x3541 has rotation 1 and bit 8 set: key 1 × 4 + 0 + 2 = 6,
  // orientation 4. Its pattern is 0x41 = 65.
  std::int32_t key = ((cell >> 10) & 3) * 4 + ((cell >> 9) & 1) + ((cell >> 8) & 1) * 2;
  // Bits 13-15 choose one of eight groups of 32 palette entries; 0x3541 gives group 1, offset 32.
  // Bit 12 asks for transparency, which counts only if the caller allows it.
  RkSpriteDrawCell(graphics, x, y, state.palettes, state.paletteCount, ((cell >> 13) & 7) * 32,
                   state.patterns + pattern * kSpritePatternBytes, kCellOrientation[key],
                   keepTransparency && (cell & 0x1000) != 0);
  return true;
}

bool drawBack(std::int32_t cell, std::int32_t column, std::int32_t row) {
  if (!started()) return false;
  RkScreenBeginDraw();
  // Background positions count in cells, so column 3 starts at pixel 24. Passing false ignores bit
  // 12: index 0 is painted as a colour and the old background doesn't show through.
  bool ok = drawCell(state.screenContext, cell, column * kSpriteCellSize, row * kSpriteCellSize, false);
  RkScreenEndDraw(0);
  return ok;
}

// Returns true even when nothing is started, so a 0 from nativeCopyFullScreen means that the
// temporary start failed.
bool scroll(std::int32_t dx, std::int32_t dy) {
  if (started()) {
    RkScreenBeginDraw();
    RkSpriteScroll(state.screen, dx, dy);
    RkScreenEndDraw(0);
  }
  return true;
}

// A start and release around one background operation when no frame buffer is active.
template <class Operation>
bool withTemporaryStart(JavaObject* self, Operation operation) {
  // While a frame buffer is active the operation works on its tables. Starting here would release
  // them, because start() replaces whatever is already started.
  if (state.active) return operation();
  if (start(lcdui::intField(numPalettes, self), lcdui::intField(numPatterns, self), lcdui::intField(frameWidth, self),
            lcdui::intField(frameHeight, self)) != 0)
    return false;
  bool ok = operation();
  // Frees the temporary tables and frame. The screen context and what was drawn on the sprite
  // screen remain.
  release();
  return ok;
}

constexpr const char* kCanvasClassNames[2] = {"com/ombrel/graphics/sprite/SpriteCanvas", "com/nuvix/amuse/ACanvas"};

// The first instance of a class makes it a null displayable: it draws the screen itself.
std::int32_t createInstance(int kind) {
  if (state.instances[kind]++ > 0) return 0;
  if (initNullDisplayableNames() != 0 || addNullDisplayableName(kCanvasClassNames[kind]) != 0) return -2;
  return 0;
}

// The last collected instance of a class drops that class's screen-context reference.
int finalizeInstance(int kind) {
  // Guards the unsigned 16-bit count, which would wrap from 0 to 65535.
  if (state.instances[kind] == 0) return 0;
  if (--state.instances[kind] == 0) {
    removeNullDisplayableName(kCanvasClassNames[kind]);
    dropScreenReference();
  }
  return 0;
}
int finalizeSpriteCanvas(void*) { return finalizeInstance(0); }
int finalizeACanvas(void*) { return finalizeInstance(1); }

}  // namespace

// Reads active and not kStarted, so a background draw under a temporary start doesn't count as
// holding the screen.
bool spriteCanvasOnScreen() { return state.active; }

namespace {
SpriteCanvasTakeoverHandler takeoverHandler;  // process-wide: the main program's own code
void takeScreen() {
  if (takeoverHandler) takeoverHandler();
}
}  // namespace

void setSpriteCanvasTakeoverHandler(SpriteCanvasTakeoverHandler handler) { takeoverHandler = handler; }

extern "C" {

void Java_com_ombrel_graphics_sprite_SpriteCanvas_initializeFieldIndex() {
  // The fields are looked up only if the class is found; reset() runs either way.
  if (getClass(kSpriteCanvas))
    for (FieldIndex* f : {&numPalettes, &numPatterns, &frameWidth, &frameHeight, &paletteArray, &patternArray}) f->get();
  reset();
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_registNativeFinalizer() {
  lcdui::registerFinalizer(&spriteCanvasFinalizer, kSpriteCanvas, finalizeSpriteCanvas);
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeCreateInstance() { pushIntResult(createInstance(0)); }

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeGetVirtualScreenContext() {
  if (!ensureScreenContext()) {
    omLog_error("Error at nativeGetVirtualScreenContext()\n");
    return pushIntResult(-1);
  }
  // Counted after success, so a failed call leaves no reference to drop.
  ++state.screenReferences;
  pushIntResult(0);
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeGetVirtualWidth() {
  // Measures without creating a context: kind 1 yields the full size, then the kind 0 call leaves
  // the visible size recorded. Width and height are stored together, so nativeGetVirtualHeight
  // normally finds its value ready.
  if (state.screenWidth == 0) {
    std::int32_t w = 0, h = 0;
    if (RkSpriteFrameBufferStart(1, &w, &h) != kRkInvalidHandle) state.screenWidth = w, state.screenHeight = h;
    RkSpriteFrameBufferStart(0, &w, &h);
  }
  pushIntResult(state.screenWidth);
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeGetVirtualHeight() {
  if (state.screenHeight == 0) {
    std::int32_t w = 0, h = 0;
    if (RkSpriteFrameBufferStart(1, &w, &h) != kRkInvalidHandle) state.screenWidth = w, state.screenHeight = h;
    RkSpriteFrameBufferStart(0, &w, &h);
  }
  pushIntResult(state.screenHeight);
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeCreateFrameBuffer() {
  JavaObject* self = getNativeReceiver();
  // Runs before start(), so the handler has finished by the time the frame is created and drawn
  // into.
  takeScreen();
  std::int32_t result = start(lcdui::intField(numPalettes, self), lcdui::intField(numPatterns, self),
                              nativeIntParameter(1), nativeIntParameter(2));
  state.active = true;
  // start() answers 0 for success; Java gets 1 for success and 0 for failure.
  pushIntResult(result == 0);
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeSetPalette() {
  pushIntResult(setPalette(nativeIntParameter(1), nativeIntParameter(2)));
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeSetPalettes() {
  const JavaArray* palettes = static_cast<const JavaArray*>(getObjectField(paletteArray.get(), getNativeReceiver()));
  bool ok = palettes != nullptr;
  // Stops at the first refused entry and keeps those already stored: 20 colours for a 16-entry
  // table store 0 to 15, fail at 16 and return 0.
  for (std::int32_t i = 0; ok && i < getIntArrayLength(palettes); ++i) ok = setPalette(i, getIntArrayElement(palettes, i));
  pushIntResult(ok);
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeSetPattern() {
  pushIntResult(setPattern(nativeIntParameter(1), lcdui::arrayParameter(2)));
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeSetPatterns() {
  const JavaArray* patterns = static_cast<const JavaArray*>(getObjectField(patternArray.get(), getNativeReceiver()));
  bool ok = patterns != nullptr;
  // A null element is skipped without failing, and that pattern keeps its earlier bytes.
  for (std::int32_t i = 0; ok && i < getObjectArrayLength(patterns); ++i)
    if (auto* element = static_cast<JavaArray*>(getObjectArrayElement(patterns, i))) ok = setPattern(i, element);
  pushIntResult(ok);
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeDrawChar() {
  // One stored palette entry and one stored pattern are enough; nothing checks that the ones this
  // cell uses were set.
  bool ready = started() && (state.bits & kPalettesSet) && (state.bits & kPatternsSet);
  // Unlike the background, positions here are pixels in the frame. They are cut to signed 16 bits,
  // so 40000 becomes -25536.
  pushIntResult(ready && drawCell(state.frameContext, nativeIntParameter(1) & 0xFFFF,
                                  static_cast<std::int16_t>(nativeIntParameter(2)),
                                  static_cast<std::int16_t>(nativeIntParameter(3)), true));
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeDrawBack() {
  std::int32_t cell = nativeIntParameter(1) & 0xFFFF, column = static_cast<std::int16_t>(nativeIntParameter(2)),
               row = static_cast<std::int16_t>(nativeIntParameter(3));
  pushIntResult(withTemporaryStart(getNativeReceiver(), [&] { return drawBack(cell, column, row); }));
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeCopyArea() {
  // Held in 64 bits so that sums such as sx + w can't overflow for any 32-bit arguments.
  std::int64_t sx = nativeIntParameter(1), sy = nativeIntParameter(2), w = nativeIntParameter(3),
               h = nativeIntParameter(4), dx = nativeIntParameter(5), dy = nativeIntParameter(6);
  if (!started()) return pushIntResult(0);
  std::int64_t vw = state.screenWidth, vh = state.screenHeight;
  std::int64_t fw = RkImageGetWidth(state.frame), fh = RkImageGetHeight(state.frame);
  // The source must lie wholly inside the sprite screen, while the target only has to overlap the
  // frame. A width of 0 with dx = 5 passes here and is refused by the cw test below.
  if (sx < 0 || sy < 0 || w > vw || h > vh || sx >= vw || sy >= vh || sx + w > vw || sy + h > vh || dx >= fw ||
      dy >= fh || dx + w <= 0 || dy + h <= 0)
    return pushIntResult(0);
  std::int64_t cx = dx, cy = dy, cw = w, ch = h;
  // Cuts the part left of the frame: dx = -3 with w = 10 gives cx = 0 and cw = 7.
  if (cx < 0) cw += cx, cx = 0;
  if (cy < 0) ch += cy, cy = 0;
  cw = std::min(cw, fw - cx);
  ch = std::min(ch, fh - cy);
  if (cw <= 0 || ch <= 0) return pushIntResult(0);
  RkRect saved;
  RkGraphicsGetClip(state.frameContext, &saved);
  RkRect clip{std::int32_t(cx), std::int32_t(cy), std::int32_t(cw), std::int32_t(ch)};
  RkGraphicsSetClip(state.frameContext, &clip);
  // Draws the whole sprite screen shifted and lets the clip keep the wanted rectangle. With sx =
  // 16 and dx = -3 the shift is -19, so screen column 19 lands on frame column 0, three past sx,
  // matching the three columns cut.
  RkSpriteDrawFrameBuffer(state.frameContext, std::int32_t(dx - sx), std::int32_t(dy - sy));
  // nativeDrawChar draws through the same context, so a clip left here would cut later characters.
  RkGraphicsSetClip(state.frameContext, &saved);
  pushIntResult(1);
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeDrawFrameBuffer() {
  std::int64_t x = nativeIntParameter(1), y = nativeIntParameter(2), w = nativeIntParameter(3),
               h = nativeIntParameter(4);
  // (w, h) is the screen: the frame buffer must reach into it.
  if (!started()) return pushIntResult(0);
  std::int64_t fw = RkImageGetWidth(state.frame), fh = RkImageGetHeight(state.frame);
  // Touching an edge isn't enough: a 100-wide frame at x = -100 gives x + fw = 0 and is refused.
  if (x >= w || y >= h || x + fw <= 0 || y + fh <= 0) return pushIntResult(0);
  RkSpriteShowFrameBuffer(std::int32_t(x), std::int32_t(y), state.frame, 0, 0, std::int32_t(fw), std::int32_t(fh));
  pushIntResult(1);
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeCopyFullScreen() {
  std::int32_t dx = nativeIntParameter(1), dy = nativeIntParameter(2);
  pushIntResult(withTemporaryStart(getNativeReceiver(), [&] { return scroll(dx, dy); }));
}

void Java_com_ombrel_graphics_sprite_SpriteCanvas_nativeStopSprite() {
  // The screen context stays until its references are dropped, so background already drawn isn't
  // wiped by stopping.
  release();
  state.active = false;
}

// com/nuvix/amuse/ACanvas, the older twin, over the same module state.
#define SPRITE_NATIVE(name) Java_com_ombrel_graphics_sprite_SpriteCanvas_##name
// The forwarding natives pass no arguments: the function they call reads the current native call's
// parameters and pushes the result itself, so a wrapper must not push another.
#define ACANVAS_NATIVE(name) Java_com_nuvix_amuse_ACanvas_##name

// Looks up no fields, since the ACanvas natives take their sizes as parameters and read none of
// the SpriteCanvas fields.
void ACANVAS_NATIVE(initializeFieldIndex)() { reset(); }
void ACANVAS_NATIVE(registNativeFinalizer)() { lcdui::registerFinalizer(&aCanvasFinalizer, kACanvas, finalizeACanvas); }
void ACANVAS_NATIVE(nativeCreateInstance)() { pushIntResult(createInstance(1)); }
void ACANVAS_NATIVE(nativeGetVirtualScreenContext)() { SPRITE_NATIVE(nativeGetVirtualScreenContext)(); }
void ACANVAS_NATIVE(nativeGetVirtualWidth)() { SPRITE_NATIVE(nativeGetVirtualWidth)(); }
void ACANVAS_NATIVE(nativeGetVirtualHeight)() { SPRITE_NATIVE(nativeGetVirtualHeight)(); }
void ACANVAS_NATIVE(nativeSetPalette)() { SPRITE_NATIVE(nativeSetPalette)(); }
void ACANVAS_NATIVE(nativeSetPattern)() { SPRITE_NATIVE(nativeSetPattern)(); }
void ACANVAS_NATIVE(nativeDrawChar)() { SPRITE_NATIVE(nativeDrawChar)(); }
void ACANVAS_NATIVE(nativeCopyArea)() { SPRITE_NATIVE(nativeCopyArea)(); }
void ACANVAS_NATIVE(nativeDrawFrameBuffer)() { SPRITE_NATIVE(nativeDrawFrameBuffer)(); }
void ACANVAS_NATIVE(nativeStopSprite)() { SPRITE_NATIVE(nativeStopSprite)(); }

void ACANVAS_NATIVE(nativeStartSprite)() {
  takeScreen();
  std::int32_t result = start(nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3), nativeIntParameter(4));
  state.active = true;
  pushIntResult(result == 0);
}

// Has no temporary start: before nativeStartSprite has succeeded this returns 0 and draws nothing.
void ACANVAS_NATIVE(nativeDrawBack)() {
  pushIntResult(drawBack(nativeIntParameter(1) & 0xFFFF, static_cast<std::int16_t>(nativeIntParameter(2)),
                         static_cast<std::int16_t>(nativeIntParameter(3))));
}

void ACANVAS_NATIVE(nativeScroll)() { pushIntResult(scroll(nativeIntParameter(1), nativeIntParameter(2))); }

}  // extern "C"
