// The host operations table and its wrappers (see wex_platform_ops.h).
#include "ui/engine/wex_platform_ops.h"

#include <cstring>

#include "vm/rom/vm_data_sections.h"

namespace {

// Set by every toolkit start; read anew by every wrapper.
VM_BSS const WexPlatformOps* gOps;

// Both 0 and the invalid value count as no handle. The handle wrappers below that test this raise
// an error instead of passing such a value to the host.
bool isInvalid(WexHandle handle) { return handle == 0 || handle == kWexInvalidHandle; }

// Checks the tag under a lock and copies the field out. On failure the result is a zero value,
// which a caller cannot tell from a stored zero. Copying bytes puts no alignment demand on the
// field offset.
template <typename T>
T readField(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field) {
  WexLock lock(handle, tagPosition, tag);
  if (!lock) return T{};
  T value;
  std::memcpy(&value, lock.as<std::uint8_t>(field), sizeof value);
  return value;
}

// The size written follows from T, so callers must narrow the value to the field's type first.
// When the lock or the tag check fails, nothing is written.
template <typename T>
void writeField(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field, T value) {
  WexLock lock(handle, tagPosition, tag);
  if (lock) std::memcpy(lock.as<std::uint8_t>(field), &value, sizeof value);
}

}  // namespace

// Keeps the pointer, not a copy, so the table must stay valid as long as wrappers are called. They
// use it without a null check, so this must be called before any of them.
void wexSetPlatformOps(const WexPlatformOps* ops) { gOps = ops; }
const WexPlatformOps* wexGetPlatformOps() { return gOps; }

// Callers must not count on this call ending the operation: they return a neutral value themselves
// right after it.
void wexRaiseError(std::int32_t code) { gOps->raiseError(code); }

// A negative size gives null without asking the host and without raising an error; a size of 0 is
// passed on.
void* wexMem_alloc(std::int32_t size) { return size < 0 ? nullptr : gOps->memAlloc(size); }

// Unlike the standard free, null is an error here, so callers test optional blocks first.
void wexMem_free(void* block) {
  if (!block) return wexRaiseError(kWexErrorBadHandle);
  gOps->memFree(block);
}

WexHandle wexHandle_alloc(std::int32_t size) { return gOps->handleAlloc(size); }

void wexHandle_free(WexHandle handle) {
  if (isInvalid(handle)) return wexRaiseError(kWexErrorBadHandle);
  gOps->handleFree(handle);
}

// A null result means an error has already been raised: one code for a handle that cannot be
// valid, another when the host could not lock the block. A block that was returned has to be
// released with wexHandle_unlock.
void* wexHandle_lock(WexHandle handle) {
  if (isInvalid(handle)) {
    wexRaiseError(kWexErrorBadHandle);
    return nullptr;
  }
  void* block = gOps->handleLock(handle);
  if (!block) wexRaiseError(kWexErrorLock);
  return block;
}

void wexHandle_unlock(WexHandle handle) {
  if (isInvalid(handle)) return wexRaiseError(kWexErrorBadHandle);
  gOps->handleUnlock(handle);
}

// Locks a block and accepts it only if the expected tag stands at tagPosition. The position need
// not be 0: a part that follows another record in the same block has its tag further in, as the
// container part does.
void* wexHandle_lockTyped(WexHandle handle, std::size_t tagPosition, std::uint32_t tag) {
  auto* block = static_cast<std::uint8_t*>(wexHandle_lock(handle));
  if (!block) return nullptr;
  std::uint32_t found;
  std::memcpy(&found, block + tagPosition, sizeof found);
  if (found == tag) return block;
  // Released before the error is raised, so a null result never leaves the block locked.
  wexHandle_unlock(handle);
  wexRaiseError(kWexErrorBadHandle);
  return nullptr;
}

// Returns 0 when the handle or tag is wrong, after the error has been raised by the lock.
std::int32_t wexHandle_readInt(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field) {
  return readField<std::int32_t>(handle, tagPosition, tag, field);
}

void wexHandle_writeInt(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field,
                        std::int32_t value) {
  writeField(handle, tagPosition, tag, field, value);
}

// The field is signed: two bytes of 0xFFFF come back as -1.
std::int16_t wexHandle_readShort(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field) {
  return readField<std::int16_t>(handle, tagPosition, tag, field);
}

void wexHandle_writeShort(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field,
                          std::int32_t value) {
  // The cast picks the two-byte write, so the neighbouring field stays untouched. Larger values
  // lose their upper bits: 70000 is stored as 4464.
  writeField(handle, tagPosition, tag, field, static_cast<std::int16_t>(value));
}

// The field is unsigned, so the result lies between 0 and 255.
std::uint8_t wexHandle_readByte(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field) {
  return readField<std::uint8_t>(handle, tagPosition, tag, field);
}

void wexHandle_writeByte(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field,
                         std::int32_t value) {
  // Only the low byte is kept: 300 is stored as 44, and -1 reads back as 255.
  writeField(handle, tagPosition, tag, field, static_cast<std::uint8_t>(value));
}

WexHandle wexHandle_readHandle(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field) {
  return readField<WexHandle>(handle, tagPosition, tag, field);
}

void wexHandle_writeHandle(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field,
                           WexHandle value) {
  writeField(handle, tagPosition, tag, field, value);
}

// The flag takes a full four-byte field, so it must not be read or written with the byte
// accessors.
std::int32_t wexHandle_readBool(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field) {
  return readField<std::int32_t>(handle, tagPosition, tag, field);
}

void wexHandle_writeBool(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t field,
                         std::int32_t value) {
  // Tested before the block is locked, so a value such as 2 leaves the field as it was.
  if (value != 0 && value != 1) return wexRaiseError(kWexErrorBadArgument);
  writeField(handle, tagPosition, tag, field, value);
}

// Both values are written under one lock and one tag check, so a failed check leaves both fields
// unchanged. Two separate writes would also check and lock twice.
void wexHandle_writeIntPair(WexHandle handle, std::size_t tagPosition, std::uint32_t tag, std::size_t first,
                            std::int32_t firstValue, std::size_t second, std::int32_t secondValue) {
  WexLock lock(handle, tagPosition, tag);
  if (!lock) return;
  std::memcpy(lock.as<std::uint8_t>(first), &firstValue, sizeof firstValue);
  std::memcpy(lock.as<std::uint8_t>(second), &secondValue, sizeof secondValue);
}

std::int32_t wexFont_getDefault(std::int32_t request) { return gOps->getDefaultFont(request); }
std::int32_t wexFont_getHeight(std::int32_t font) { return gOps->getFontHeight(font); }

std::int32_t wexFont_charsWidth(std::int32_t font, const char16_t* chars, std::int32_t count) {
  // No characters have width 0, so the host is not asked and chars may be null in that case.
  return count <= 0 ? 0 : gOps->getCharsWidth(font, chars, count);
}

std::int32_t wexFont_fitChars(std::int32_t font, const char16_t* chars, std::int32_t count, std::int32_t width) {
  // Nothing fits into a negative width. A width of 0 still goes to the host, and so does the
  // count, whatever its value.
  return width < 0 ? 0 : gOps->fitChars(font, chars, count, width);
}

std::int32_t wexGfx_create(std::int32_t surface) { return gOps->createGraphics(surface); }
void wexGfx_destroy(std::int32_t graphics) { gOps->destroyGraphics(graphics); }
std::int32_t wexGfx_getFont(std::int32_t graphics) { return gOps->getGraphicsFont(graphics); }
void wexGfx_setFont(std::int32_t graphics, std::int32_t font) { gOps->setGraphicsFont(graphics, font); }
std::uint32_t wexGfx_getColor(std::int32_t graphics) { return gOps->getColor(graphics); }
void wexGfx_setColor(std::int32_t graphics, std::uint32_t rgb) { gOps->setColor(graphics, rgb); }
std::int32_t wexGfx_getStrokeStyle(std::int32_t graphics) { return gOps->getStrokeStyle(graphics); }
void wexGfx_setStrokeStyle(std::int32_t graphics, std::int32_t style) { gOps->setStrokeStyle(graphics, style); }
// Fills the caller's rectangle. Code that narrows the clip for one piece of drawing reads it here
// first, as wexContainer_paintChildren does.
void wexGfx_getClip(std::int32_t graphics, WexRect* clip) { gOps->getClip(graphics, clip); }
void wexGfx_setClip(std::int32_t graphics, const WexRect* clip) { gOps->setClip(graphics, clip); }
std::int32_t wexSurface_getWidth(std::int32_t surface) { return gOps->getSurfaceWidth(surface); }
std::int32_t wexSurface_getHeight(std::int32_t surface) { return gOps->getSurfaceHeight(surface); }
std::int32_t wexImage_getWidth(std::int32_t image) { return gOps->getImageWidth(image); }
std::int32_t wexImage_getHeight(std::int32_t image) { return gOps->getImageHeight(image); }

// The label is passed as a pointer and a count, so it needs no terminator as far as this wrapper
// is concerned.
std::int32_t wexSoftKey_setLabel(const char16_t* chars, std::int32_t count, std::int32_t key) {
  return gOps->setSoftLabel(chars, count, key);
}
void wexSoftKey_resetLabels() { gOps->resetSoftLabels(); }
void wexSoftKey_setScrollState(std::int32_t bits) { gOps->setSoftKeyScrollState(bits); }
std::int32_t wexSoftKey_setScrollBar(std::int32_t* position, std::int32_t width, std::int32_t height) {
  return gOps->setScrollBar(position, width, height);
}
void wexSoftKey_setFocusState(std::int32_t bits) { gOps->setSoftKeyFocusState(bits); }
void wexSoftKey_paint() { gOps->paintSoftKeys(); }
void wexDisplay_getInfo(WexDisplayInfo* info) { gOps->getDisplayInfo(info); }
void wexScreen_beginDraw() { gOps->beginScreenDraw(); }
// The host operation takes an argument that callers of this wrapper cannot choose; it is fixed at
// 1.
void wexScreen_endDraw() { gOps->endScreenDraw(1); }

void wexGfx_drawLine(std::int32_t graphics, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  gOps->drawLine(graphics, x1, y1, x2, y2);
}

// Drops negative sizes but lets 0 through, unlike wexGfx_fillRect, which needs both sides above 0.
void wexGfx_drawRect(std::int32_t graphics, const WexRect* rect) {
  if (rect->width >= 0 && rect->height >= 0) gOps->drawRect(graphics, rect);
}

// An empty or negative box is dropped silently, so callers may pass the result of a measurement or
// an intersection without testing it.
void wexGfx_fillRect(std::int32_t graphics, const WexRect* rect) {
  if (rect->width > 0 && rect->height > 0) gOps->fillRect(graphics, rect);
}

// A count of 0 or less draws nothing and raises no error.
void wexGfx_drawChars(std::int32_t graphics, const char16_t* chars, std::int32_t count, std::int32_t x,
                      std::int32_t y) {
  if (count > 0) gOps->drawChars(graphics, chars, count, x, y);
}

void wexGfx_drawImageAlpha(std::int32_t graphics, std::int32_t image, std::int32_t x, std::int32_t y) {
  // The last argument is fixed at 0 here and in wexGfx_drawImage, so position is all a caller can
  // choose.
  gOps->drawImageAlpha(graphics, image, x, y, 0);
}

void wexGfx_drawImage(std::int32_t graphics, std::int32_t image, std::int32_t x, std::int32_t y) {
  gOps->drawImage(graphics, image, x, y, 0);
}

void wexGfx_drawRgb(std::int32_t graphics, const std::uint32_t* argb, std::int32_t count, std::int32_t rowLength,
                    std::int32_t x, std::int32_t y, std::int32_t processAlpha) {
  gOps->drawRgb(graphics, argb, count, rowLength, x, y, processAlpha);
}

// Title and message each come with their own count, and the host's result is returned unchanged.
std::int32_t wexGfx_drawConfirmBox(std::int32_t graphics, std::int32_t passed, std::int32_t command,
                                   const char16_t* title, std::int32_t titleCount, const char16_t* message,
                                   std::int32_t messageCount) {
  return gOps->drawConfirmBox(graphics, passed, command, title, titleCount, message, messageCount);
}
