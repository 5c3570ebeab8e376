// The host operations table: the 42 entries through which the toolkit reaches memory,
// handles, fonts, drawing, soft keys, the display and its fatal error path, and the
// toolkit's thin wrappers over them, which add the argument checks. The rest of the
// toolkit calls only the wrappers. Also here: typed access to handle blocks, each field
// access one lock, one access and one unlock after the block's tag has been checked.
//
// The toolkit owns no memory: every object is a native-handle block of the VM heap, and
// component records keep their 32-bit layouts (handlers are 32-bit function words, one
// reason every program is linked non-PIE). An error goes to wexRaiseError, which never
// returns in a VM run: the host logs "GUIToolKit throws exception %d" and ends the run
// with vmFatalError("GUIToolKit error"), a VmExit, so locks taken through WexLock are
// released on the way out.
#pragma once

#include <cstdint>

#include "ui/engine/wex_types.h"

// The display record the host fills (the graphics engine's RkDisplayInfo layout).
struct WexDisplayInfo {
  std::int32_t screen;  // image handle of the screen surface, -1 when none
  std::int32_t isColor;
  std::int32_t colorCount;
  std::int32_t alphaLevels;
  std::int32_t hasRepeatEvents;
  std::int32_t hasPointerEvents;
  std::int32_t hasPointerMotionEvents;
  std::int32_t softKeyCount;
};

struct WexPlatformOps {
  void (*raiseError)(std::int32_t code);  // does not return
  void* (*memAlloc)(std::int32_t size);   // zero-filled, never moves
  std::int32_t (*memFree)(void* block);
  WexHandle (*handleAlloc)(std::int32_t size);
  std::int32_t (*handleFree)(WexHandle handle);
  void* (*handleLock)(WexHandle handle);
  std::int32_t (*handleUnlock)(WexHandle handle);
  std::int32_t (*getDefaultFont)(std::int32_t request);
  std::int32_t (*getFontHeight)(std::int32_t font);
  std::int32_t (*getCharsWidth)(std::int32_t font, const char16_t* chars, std::int32_t count);
  std::int32_t (*fitChars)(std::int32_t font, const char16_t* chars, std::int32_t count, std::int32_t width);
  std::int32_t (*createGraphics)(std::int32_t surface);
  void (*destroyGraphics)(std::int32_t graphics);
  std::int32_t (*getGraphicsFont)(std::int32_t graphics);
  void (*setGraphicsFont)(std::int32_t graphics, std::int32_t font);
  std::uint32_t (*getColor)(std::int32_t graphics);
  void (*setColor)(std::int32_t graphics, std::uint32_t rgb);
  std::int32_t (*getStrokeStyle)(std::int32_t graphics);
  void (*setStrokeStyle)(std::int32_t graphics, std::int32_t style);
  void (*getClip)(std::int32_t graphics, WexRect* clip);
  void (*setClip)(std::int32_t graphics, const WexRect* clip);
  std::int32_t (*getSurfaceWidth)(std::int32_t surface);
  std::int32_t (*getSurfaceHeight)(std::int32_t surface);
  std::int32_t (*getImageWidth)(std::int32_t image);
  std::int32_t (*getImageHeight)(std::int32_t image);
  std::int32_t (*setSoftLabel)(const char16_t* chars, std::int32_t count, std::int32_t key);
  void (*resetSoftLabels)();
  void (*setSoftKeyScrollState)(std::int32_t bits);
  std::int32_t (*setScrollBar)(std::int32_t* position, std::int32_t width, std::int32_t height);
  void (*setSoftKeyFocusState)(std::int32_t bits);
  void (*paintSoftKeys)();
  void (*getDisplayInfo)(WexDisplayInfo* info);
  void (*beginScreenDraw)();
  void (*endScreenDraw)(std::int32_t flag);
  void (*drawLine)(std::int32_t graphics, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void (*drawRect)(std::int32_t graphics, const WexRect* rect);
  void (*fillRect)(std::int32_t graphics, const WexRect* rect);
  void (*drawChars)(std::int32_t graphics, const char16_t* chars, std::int32_t count, std::int32_t x, std::int32_t y);
  void (*drawImageAlpha)(std::int32_t graphics, std::int32_t image, std::int32_t x, std::int32_t y,
                         std::int32_t transform);
  void (*drawImage)(std::int32_t graphics, std::int32_t image, std::int32_t x, std::int32_t y, std::int32_t transform);
  void (*drawRgb)(std::int32_t graphics, const std::uint32_t* argb, std::int32_t count, std::int32_t rowLength,
                  std::int32_t x, std::int32_t y, std::int32_t processAlpha);
  std::int32_t (*drawConfirmBox)(std::int32_t graphics, std::int32_t passed, std::int32_t command,
                                 const char16_t* title, std::int32_t titleCount, const char16_t* message,
                                 std::int32_t messageCount);
};

void wexSetPlatformOps(const WexPlatformOps* ops);
const WexPlatformOps* wexGetPlatformOps();

// Ends the VM run through the host (the operation raising it has no further effect).
void wexRaiseError(std::int32_t code);

// Memory and handles.
void* wexMem_alloc(std::int32_t size);
void wexMem_free(void* block);
WexHandle wexHandle_alloc(std::int32_t size);
void wexHandle_free(WexHandle handle);
void* wexHandle_lock(WexHandle handle);
void wexHandle_unlock(WexHandle handle);

// Typed access: the block locked with its tag checked at the tag position (a mismatch
// unlocks, raises 4 and gives NULL); the caller unlocks.
void* wexHandle_lockTyped(WexHandle handle, std::size_t tagPosition, std::uint32_t tag);
std::int32_t wexHandle_readInt(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field);
void wexHandle_writeInt(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field,
                        std::int32_t value);
std::int16_t wexHandle_readShort(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field);
void wexHandle_writeShort(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field,
                          std::int32_t value);
std::uint8_t wexHandle_readByte(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field);
void wexHandle_writeByte(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field,
                         std::int32_t value);
WexHandle wexHandle_readHandle(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field);
void wexHandle_writeHandle(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field,
                           WexHandle value);
std::int32_t wexHandle_readBool(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field);
// Any value other than 0 or 1 raises 3.
void wexHandle_writeBool(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field,
                         std::int32_t value);
void wexHandle_writeIntPair(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t first,
                            std::int32_t firstValue, std::size_t second, std::int32_t secondValue);

// A typed lock for the length of a scope (also when an error unwinds it).
class WexLock {
 public:
  WexLock(WexHandle handle, std::size_t tagPosition, std::uint32_t tag)
      : handle_(handle), block_(static_cast<std::uint8_t*>(wexHandle_lockTyped(handle, tagPosition, tag))) {}
  ~WexLock() {
    if (block_) wexHandle_unlock(handle_);
  }
  WexLock(const WexLock&) = delete;
  WexLock& operator=(const WexLock&) = delete;
  template <typename T>
  T* as(std::size_t offset = 0) const {
    return reinterpret_cast<T*>(block_ + offset);
  }
  explicit operator bool() const { return block_ != nullptr; }

 private:
  WexHandle handle_;
  std::uint8_t* block_;
};

// Wrappers of the other entries (arguments passed through, checks as noted).
std::int32_t wexFont_getDefault(std::int32_t request);
std::int32_t wexFont_getHeight(std::int32_t font);
std::int32_t wexFont_charsWidth(std::int32_t font, const char16_t* chars, std::int32_t count);  // 0 for count <= 0
std::int32_t wexFont_fitChars(std::int32_t font, const char16_t* chars, std::int32_t count,
                              std::int32_t width);  // 0 for a negative width
std::int32_t wexGfx_create(std::int32_t surface);
void wexGfx_destroy(std::int32_t graphics);
std::int32_t wexGfx_getFont(std::int32_t graphics);
void wexGfx_setFont(std::int32_t graphics, std::int32_t font);
std::uint32_t wexGfx_getColor(std::int32_t graphics);
void wexGfx_setColor(std::int32_t graphics, std::uint32_t rgb);
std::int32_t wexGfx_getStrokeStyle(std::int32_t graphics);
void wexGfx_setStrokeStyle(std::int32_t graphics, std::int32_t style);
void wexGfx_getClip(std::int32_t graphics, WexRect* clip);
void wexGfx_setClip(std::int32_t graphics, const WexRect* clip);
std::int32_t wexSurface_getWidth(std::int32_t surface);
std::int32_t wexSurface_getHeight(std::int32_t surface);
std::int32_t wexImage_getWidth(std::int32_t image);
std::int32_t wexImage_getHeight(std::int32_t image);
std::int32_t wexSoftKey_setLabel(const char16_t* chars, std::int32_t count, std::int32_t key);
void wexSoftKey_resetLabels();
void wexSoftKey_setScrollState(std::int32_t bits);
std::int32_t wexSoftKey_setScrollBar(std::int32_t* position, std::int32_t width, std::int32_t height);
void wexSoftKey_setFocusState(std::int32_t bits);
void wexSoftKey_paint();
void wexDisplay_getInfo(WexDisplayInfo* info);
void wexScreen_beginDraw();
void wexScreen_endDraw();  // always passes 1
void wexGfx_drawLine(std::int32_t graphics, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void wexGfx_drawRect(std::int32_t graphics, const WexRect* rect);  // only for width and height >= 0
void wexGfx_fillRect(std::int32_t graphics, const WexRect* rect);  // only for width and height > 0
void wexGfx_drawChars(std::int32_t graphics, const char16_t* chars, std::int32_t count, std::int32_t x,
                      std::int32_t y);  // only for count > 0
void wexGfx_drawImageAlpha(std::int32_t graphics, std::int32_t image, std::int32_t x, std::int32_t y);
void wexGfx_drawImage(std::int32_t graphics, std::int32_t image, std::int32_t x, std::int32_t y);
void wexGfx_drawRgb(std::int32_t graphics, const std::uint32_t* argb, std::int32_t count, std::int32_t rowLength,
                    std::int32_t x, std::int32_t y, std::int32_t processAlpha);
std::int32_t wexGfx_drawConfirmBox(std::int32_t graphics, std::int32_t passed, std::int32_t command,
                                   const char16_t* title, std::int32_t titleCount, const char16_t* message,
                                   std::int32_t messageCount);
