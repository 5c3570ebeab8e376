// Natives of javax/microedition/lcdui/Canvas, game/GameCanvas, Screen and
// OnScreenGraphics: the canvas size and soft-key count, the game-action table over the
// VM key map, the GameCanvas context over the virtual screen and the flush of its
// off-screen buffer onto the LCD, and direct screen drawing.
#include <cstring>

#include "vmhost/properties_keymap.h"
#include "vmhost/keypad/keypad_state.h"
#include "graphics/game/rk_game_canvas.h"
#include "graphics/lcdui/lcdui_device.h"
#include "graphics/lcdui/lcdui_graphics.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/napp_display.h"
#include "vm/execution/exceptions.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/java_int.h"
#include "vm/support/vm_fatal.h"

using namespace quor;
using lcdui::FieldIndex;
using namespace lcdui::graphics_fields;

namespace {

// Connects the Java canvas classes to the display, key map and game canvas porting functions,
// taking arguments by parameter index and pushing results back. The canvas record is the shared
// state: the display natives fill its sizes, and nativeInitGameAction fills the action table that
// the key lookups read. For a GameCanvas, initializeStaticValues prepares the fields and the
// finalizer, createGraphicsContext makes a context over the virtual screen, and
// nativeFlushGraphics draws the off-screen image through such a context. When the buffer changes,
// nativeUpdataOffScreen and nativeUpdataGraphics bring the Java objects in line with the new
// image.
constexpr const char* kGameCanvas = "javax/microedition/lcdui/game/GameCanvas";
constexpr const char* kGraphics = "javax/microedition/lcdui/Graphics";
constexpr const char* kImage = "javax/microedition/lcdui/Image";

struct CanvasState {
  std::int32_t width, height, softKeys;
  std::int32_t gameActions[kKeyMapSlots];
};
// Until the display natives and nativeInitGameAction have run, the sizes read as 0 and no key has
// a game action.
VM_DATA CanvasState canvas = {0, 0, 0, {}};

FieldIndex gcContext{kGameCanvas, "m_GfxContextID", "I"};
FieldIndex gcSuppress{kGameCanvas, "m_bSuppressGameKey", "Z"};
FieldIndex gcOffscreenW{kGameCanvas, "m_OffScreenW", "I"}, gcOffscreenH{kGameCanvas, "m_OffScreenH", "I"};
FieldIndex canvasHeight{"javax/microedition/lcdui/Canvas", "_height", "I"};
FieldIndex imageId{kImage, "_nId", "I"}, imageWidth{kImage, "_nWidth", "I"}, imageHeight{kImage, "_nHeight", "I"};
NativeFinalizerRecord gameCanvasFinalizer{};

// Finalizer of a GameCanvas. It reaches the context through m_GfxContextID alone; 0, which a Java
// int field holds until something is stored, and -1 both count as no context.
int destroyContext(void* object) {
  RkGraphicsHandle handle = lcdui::intField(gcContext, object);
  if (handle != 0 && handle != -1) RkGraphicsDestroy(handle);
  return 0;
}

// Asks the display on each call and keeps no copy, so a context is created over whatever screen
// image is current at that moment.
RkImageHandle virtualScreen() {
  RkDisplayInfo info;
  RkDisplayGetInfo(&info);
  return static_cast<RkImageHandle>(info.screen);
}

// A non-null occupyScreenObject means that something else holds the screen; nativeFlushGraphics
// then draws nothing.
bool occupiedBySystemScreen() {
  return getStaticObjectField("occupyScreenObject", "Ljava/lang/Object;", "com/ombrel/micro/lcdui/UiStatuses") != nullptr;
}

}  // namespace

// An index outside the table, such as the negative one of a failed key lookup, gives 0, the same
// answer as a slot without an action.
std::int32_t LcduiGameActionOfIndex(std::int32_t index) {
  return index >= 0 && index < kKeyMapSlots ? canvas.gameActions[index] : 0;
}

extern "C" {

// Writes the same three values as nativeUpdateScreenProperty, so whichever ran last decides what
// the getters return. Arguments count from 0 here; natives that use the receiver count theirs from
// 1.
void Java_javax_microedition_lcdui_Canvas_setDisplayInfo() {
  canvas.width = nativeIntParameter(0);
  canvas.height = nativeIntParameter(1);
  canvas.softKeys = nativeIntParameter(2);
}

void Java_javax_microedition_lcdui_Canvas_nativeGetWidth() { pushIntResult(canvas.width); }
void Java_javax_microedition_lcdui_Canvas_nativeGetHeight() { pushIntResult(canvas.height); }

// Answers from the display for the requested mode, not from canvas.height; a nonzero argument of
// any value counts as mode 1.
void Java_javax_microedition_lcdui_Canvas_nativeGetHeightForMode() {
  pushIntResult(NAppDisplayGetHeightForMode(nativeIntParameter(0) ? 1 : 0));
}

// Takes the size from the screen image itself. Just the soft-key count is returned; Java gets the
// new width and height through the two getters above.
void Java_javax_microedition_lcdui_Canvas_nativeUpdateScreenProperty() {
  RkDisplayInfo info;
  RkDisplayGetInfo(&info);
  auto screen = static_cast<RkImageHandle>(info.screen);
  canvas.width = RkImageGetWidth(screen);
  canvas.height = RkImageGetHeight(screen);
  canvas.softKeys = info.softkeyCount;
  pushIntResult(canvas.softKeys);
}

// Spreads a packed table of 17 actions over the key map slots: entries 0 to 11 keep their index,
// entries 12 to 16 go to slots 16 to 20. Slots 12 to 15 stay 0 from the memset. kKeyMapSlots must
// therefore be at least 21.
void Java_javax_microedition_lcdui_Canvas_nativeInitGameAction() {
  std::int32_t table[17] = {};
  quor::RkCanvasInitGameActionTable(table);
  std::memset(canvas.gameActions, 0, sizeof canvas.gameActions);
  for (int i = 0; i < 12; ++i) canvas.gameActions[i] = table[i];
  for (int i = 0; i < 5; ++i) canvas.gameActions[16 + i] = table[12 + i];
}

// A key outside the map that has a name is a valid key without a game action.
void Java_javax_microedition_lcdui_Canvas_nativeGetGameAction() {
  std::int32_t code = nativeIntParameter(0), length = 0;
  std::int32_t index = omKeyMap_findKey(code);
  // -1 is kept for a code that is neither in the map nor named, so a caller can tell an invalid
  // key from a valid one without an action.
  if (index < 0) return pushIntResult(omKeyMap_nameOf(code, &length) ? 0 : -1);
  pushIntResult(index >= kExtraKeyBase ? 0 : LcduiGameActionOfIndex(index));
}

// Searches from the highest slot down, so when several keys share an action the highest slot wins:
// with the same action in slots 2 and 16, the code of slot 16 is returned. If no slot has the
// action the answer is 0.
void Java_javax_microedition_lcdui_Canvas_nativeGetKeyCode() {
  std::int32_t action = nativeIntParameter(0);
  for (std::int32_t index = kKeyMapSlots - 1; index >= 0; --index)
    if (canvas.gameActions[index] == action) {
      pushIntResult(omKeyMap_codeOf(index));
      return;
    }
  pushIntResult(0);
}

// A code without a name gives a null string, not an exception.
void Java_javax_microedition_lcdui_Canvas_nativeGetKeyName() {
  std::int32_t length = 0;
  const char* name = omKeyMap_nameOf(nativeIntParameter(0), &length);
  pushObjectResult(name ? nativeNewStringFromUtf8(name, length) : nullptr);
}

// Asks for every field that the GameCanvas natives and destroyContext use, so a field newly used
// by one of them belongs in this list too.
void Java_javax_microedition_lcdui_game_GameCanvas_initializeStaticValues() {
  for (FieldIndex* f : {&imageId, &imageWidth, &imageHeight, &gcContext, &gcSuppress, &gcOffscreenW, &gcOffscreenH,
                        &gGameScreen, &gId, &gIdScreen, &gWidth, &gHeight, &gUpperX, &gUpperY, &gUpperW, &gUpperH,
                        &canvasHeight})
    f->get();
  lcdui::registerFinalizer(&gameCanvasFinalizer, kGameCanvas, destroyContext);
}

// The new handle is just returned. destroyContext can release it later only if it is in
// m_GfxContextID by then.
void Java_javax_microedition_lcdui_game_GameCanvas_createGraphicsContext() {
  pushIntResult(RkGraphicsCreate(virtualScreen()));
}

void Java_javax_microedition_lcdui_game_GameCanvas_initializeGameCanvas() {
  JavaObject* gc = lcdui::objectParameter(1);
  lcdui::setBooleanField(gcSuppress, gc, nativeIntParameter(2) != 0);
  // The whole layout, bar included: the canvas may go full screen at any time.
  std::int32_t width = 0, height = 0;
  RkGameCanvasGetScreenSize(&width, &height);
  lcdui::setIntField(gcOffscreenW, gc, width);
  lcdui::setIntField(gcOffscreenH, gc, height);
}

// Puts the off-screen image on the LCD. The vertical shift is the canvas's own height minus the
// height Java was given: with 320 and 300, origin.y is 20.
void Java_javax_microedition_lcdui_game_GameCanvas_nativeFlushGraphics() {
  JavaObject* self = getNativeReceiver();
  std::int32_t x = nativeIntParameter(1), y = nativeIntParameter(2), w = nativeIntParameter(3),
               h = nativeIntParameter(4), javaCanvasHeight = nativeIntParameter(5);
  RkGraphicsHandle graphics = nativeIntParameter(6);
  RkImageHandle image = nativeIntParameter(7);
  bool region = nativeIntParameter(8) != 0, atPosition = nativeIntParameter(9) != 0;
  // The flush is dropped, not postponed. Leaving before RkScreenBeginDraw keeps the begin and end
  // calls paired.
  if (LcduiRotationRequested() || occupiedBySystemScreen()) return;
  // Java's rows lie shifted by the difference between the canvas's own height and the one
  // Java was told; any Java int may arrive, so the shift wraps as Java's ints do.
  lcdui::TargetOrigin origin{0, quor::javaIntSub(lcdui::intField(canvasHeight, self), javaCanvasHeight)};
  RkScreenBeginDraw();
  // The image is drawn whole in both cases below; this clip is what limits the change to the
  // requested rectangle, moved by the same shift.
  RkRect clip = origin.targetRect(x, y, w, h);
  RkGraphicsSetClip(graphics, &clip);
  // With atPosition and no region, the image's corner goes to (x, y). Otherwise the image stays at
  // the canvas origin, so the clip shows the part of the buffer that lies at the same x and y.
  if (!region && atPosition) RkGraphicsDrawImage(graphics, image, x, origin.targetY(y), 0);
  else RkGraphicsDrawImage(graphics, image, 0, origin.y, 0);
  RkScreenEndDraw(1);
}

void Java_javax_microedition_lcdui_game_GameCanvas_getOffScreenID() {
  JavaObject* image = lcdui::objectParameter(1);
  // Counts on the throw not returning, since the next line reads a field of image.
  if (!image) throwByClassName("java/lang/NullPointerException");
  pushIntResult(lcdui::intField(imageId, image));
}

// A null Graphics is ignored here, whereas the natives that need an Image throw for it.
void Java_javax_microedition_lcdui_game_GameCanvas_nativeSetGameScreen() {
  if (JavaObject* g = lcdui::objectParameter(1)) lcdui::setBooleanField(gGameScreen, g, true);
}

void Java_javax_microedition_lcdui_game_GameCanvas_nativeGetKeyStates() { pushIntResult(RkGameCanvasGetKeyStates()); }

// Reading the states clears what was pressed since the last read.
void Java_javax_microedition_lcdui_game_GameCanvas_nativeClearKeyStates() { RkGameCanvasGetKeyStates(); }

// Passes on the result of the resize and leaves the Image object's fields as they are;
// nativeUpdataOffScreen is the one that writes a handle and size into them.
void Java_javax_microedition_lcdui_game_GameCanvas_nativeChangeOffScreen() {
  JavaObject* image = lcdui::objectParameter(1);
  if (!image) throwByClassName("java/lang/NullPointerException");
  pushIntResult(RkGameCanvasResizeBuffer(lcdui::intField(imageId, image)));
}

void Java_javax_microedition_lcdui_game_GameCanvas_nativeUpdataOffScreen() {
  JavaObject* self = getNativeReceiver();
  JavaObject* image = lcdui::objectParameter(1);
  if (!image) throwByClassName("java/lang/NullPointerException");
  RkImageHandle handle = nativeIntParameter(2);
  // The size is read from the image behind the handle, so _nWidth and _nHeight of the Image and
  // the off-screen size of the GameCanvas agree with the real buffer.
  std::int32_t width = RkImageGetWidth(handle), height = RkImageGetHeight(handle);
  lcdui::setIntField(imageId, image, handle);
  lcdui::setIntField(imageWidth, image, width);
  lcdui::setIntField(imageHeight, image, height);
  lcdui::setIntField(gcOffscreenW, self, width);
  lcdui::setIntField(gcOffscreenH, self, height);
}

// Retargets a Graphics to another image. gId receives a new graphics context and gIdScreen the
// image handle, two kinds of handle that must not be swapped. The gUpper fields are reset to the
// full image, so no values from the previous buffer's size remain.
void Java_javax_microedition_lcdui_game_GameCanvas_nativeUpdataGraphics() {
  JavaObject* g = lcdui::objectParameter(1);
  if (!g) throwByClassName("java/lang/NullPointerException");
  RkImageHandle handle = nativeIntParameter(2);
  std::int32_t width = RkImageGetWidth(handle), height = RkImageGetHeight(handle);
  lcdui::setIntField(gId, g, RkGraphicsCreate(handle));
  lcdui::setIntField(gIdScreen, g, handle);
  lcdui::setIntField(gWidth, g, width);
  lcdui::setIntField(gHeight, g, height);
  lcdui::setIntField(gUpperX, g, 0);
  lcdui::setIntField(gUpperY, g, 0);
  lcdui::setIntField(gUpperW, g, width);
  lcdui::setIntField(gUpperH, g, height);
}

void Java_javax_microedition_lcdui_Screen_nativeSystemExit() { exitVmWithCode(-127); }

// Opens a drawing section that nativeEndDraw has to close; nativeFlushGraphics makes both calls
// itself.
void Java_javax_microedition_lcdui_OnScreenGraphics_nativeStartDraw() { RkScreenBeginDraw(); }

// Hands Java's argument straight to RkScreenEndDraw, where the flush passes a fixed 1.
void Java_javax_microedition_lcdui_OnScreenGraphics_nativeEndDraw() { RkScreenEndDraw(nativeIntParameter(0)); }

}  // extern "C"
