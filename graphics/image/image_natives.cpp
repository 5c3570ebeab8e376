// Natives of javax/microedition/lcdui/Image over the image porting functions. Ranges
// are checked here as well as in Java, so that no call reads or writes past an array;
// arrays are pinned while the porting functions hold their elements.
#include <cstdint>

#include "vmhost/vm_modules.h"
#include "graphics/image/rk_image.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/surface/gfx_surface.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/memory/pinning.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/rom/vm_records.h"

using namespace quor;

namespace {

// Field indexes of this run (looked up by initializeFieldIndex).
VM_BSS std::uint32_t gImageIdField;
VM_BSS std::uint32_t gImageOffScreenField;
// Set once both indexes are known; until then the finalizer must not read a field through
// gImageIdField.
VM_BSS bool gImageFieldsKnown;
NativeFinalizerRecord gImageFinalizer;

JavaArray* arrayParameter(std::uint32_t index) { return fromVmWord<JavaArray>(nativeParameter(index)); }

// The throwing calls do not return, so the cases need no break and nothing after a call to this
// function runs. Any pinned array must be unlocked beforehand.
[[noreturn]] void raiseForCode(std::int32_t code) {
  switch (code) {
    case kRkImageFailed: throwByClassName("java/lang/IllegalArgumentException");
    case kRkImageUndecodable: throwByClassName("java/io/IOException");
    case kRkImageNoMemory: throwOutOfMemoryError();
    default: throwByClassName("java/lang/RuntimeException");
  }
}

void pushImageResult(RkImageHandle image, std::int32_t code) {
  if (image == kRkInvalidHandle) raiseForCode(code);
  pushIntResult(image);
}

// The parameters are 64 bits wide so that the sum of two Java ints cannot wrap: offset 2147483647
// with count 1 gives 2147483648, which is refused, where a 32-bit sum would turn negative and
// pass.
bool rangeInside(std::int64_t first, std::int64_t count, std::int64_t length) {
  return first >= 0 && count >= 0 && first + count <= length;
}

// The elements [lowest, highest] that rows of width values, scanLength apart, touch.
bool rowsInside(std::int64_t offset, std::int64_t scanLength, std::int64_t width, std::int64_t height,
                std::int64_t length) {
  // Width and height must be positive, as the caller has checked. A negative scanLength stores the
  // rows backwards, so the last row may hold the lowest element: offset 10, scanLength -4, width 3
  // and height 3 start rows at 10, 6 and 2, giving last -8, lowest 2 and highest 12, so the array
  // needs 13 elements.
  std::int64_t last = (height - 1) * scanLength;
  std::int64_t lowest = offset + (last < 0 ? last : 0);
  std::int64_t highest = offset + (last > 0 ? last : 0) + width - 1;
  return lowest >= 0 && highest < length;
}

// When the lock fails nothing is held yet, so throwing here leaves nothing to undo.
void pinOrFail(JavaArray* array) {
  if (objectLock(array) != 0) throwOutOfMemoryError();
}

int freeImageSurface(void* object) {
  if (!gImageFieldsKnown) return 0;
  RkImageHandle image = getIntField(gImageIdField, object);
  // The porting functions read handle 0 as the current virtual screen, which does not belong to
  // the Image being collected, so it is left alone like the invalid handle.
  if (image != kRkInvalidHandle && image != 0) RkImageDestroy(image);
  return 0;
}

}  // namespace

extern "C" {

void Java_javax_microedition_lcdui_Image_nativeCreateImage() {
  JavaArray* data = arrayParameter(0);
  std::int32_t offset = nativeIntParameter(1);
  std::int32_t length = nativeIntParameter(2);
  if (!data) throwByClassName("java/lang/NullPointerException");
  // Empty input counts as undecodable data and raises IOException. This is tested before the
  // range, so a length of 0 gives IOException even with an offset outside the array.
  if (length < 1 || data->length == 0) raiseForCode(kRkImageUndecodable);
  if (!rangeInside(offset, length, data->length)) throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  pinOrFail(data);
  std::int32_t code = 0;
  RkImageHandle image = RkImageCreateFromData(data->bytes() + offset, length, &code);
  // The unlock must come before pushImageResult, which may throw and not come back, leaving the
  // array pinned.
  objectUnlock(data);
  pushImageResult(image, code);
}

void Java_javax_microedition_lcdui_Image_nativeGetImageWidth() {
  RkImageHandle image = nativeIntParameter(0);
  bool screenSize = nativeIntParameter(1) != 0;
  const GfxSurface* surface = RkImageFromHandle(image);
  // A handle without a surface answers 0. Otherwise the second parameter chooses between the
  // porting layer's width and the surface's own.
  pushIntResult(!surface ? 0 : screenSize ? RkImageGetWidth(image) : GfxSurfaceGetWidth(surface));
}

void Java_javax_microedition_lcdui_Image_nativeGetImageHeight() {
  RkImageHandle image = nativeIntParameter(0);
  bool screenSize = nativeIntParameter(1) != 0;
  const GfxSurface* surface = RkImageFromHandle(image);
  pushIntResult(!surface ? 0 : screenSize ? RkImageGetHeight(image) : GfxSurfaceGetHeight(surface));
}

void Java_javax_microedition_lcdui_Image_nativeCreateOffScreen() {
  RkImageHandle image = RkImageCreateOffscreen(nativeIntParameter(0), nativeIntParameter(1));
  if (image == kRkInvalidHandle) throwOutOfMemoryError();
  pushIntResult(image);
}

void Java_javax_microedition_lcdui_Image_nativeCreateRGBImage() {
  JavaArray* argb = arrayParameter(0);
  std::int32_t width = nativeIntParameter(1);
  std::int32_t height = nativeIntParameter(2);
  std::int32_t processAlpha = nativeIntParameter(3);
  if (!argb) throwByClassName("java/lang/NullPointerException");
  if (width <= 0 || height <= 0) raiseForCode(kRkImageFailed);
  // The product is formed in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass for any
  // array.
  if (std::int64_t{width} * height > argb->length) throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  pinOrFail(argb);
  std::int32_t code = 0;
  RkImageHandle image = RkImageCreateFromArgb(reinterpret_cast<const std::uint32_t*>(getIntArrayData(argb)), width,
                                              height, processAlpha ? 1 : 0, &code);
  objectUnlock(argb);
  pushImageResult(image, code);
}

void Java_javax_microedition_lcdui_Image_nativeCreateCroppedImage() {
  RkRect region{nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3), nativeIntParameter(4)};
  std::int32_t code = 0;
  RkImageHandle image =
      RkImageCreateTransformed(nativeIntParameter(0), nativeIntParameter(6), &region, nativeIntParameter(5), &code);
  pushImageResult(image, code);
}

void Java_javax_microedition_lcdui_Image_nativeGetRGBImage() {
  RkImageHandle image = nativeIntParameter(0);
  JavaArray* argb = arrayParameter(1);
  std::int32_t offset = nativeIntParameter(2);
  std::int32_t ignored = nativeIntParameter(3);
  std::int32_t scanLength = nativeIntParameter(4);
  RkRect region{nativeIntParameter(5), nativeIntParameter(6), nativeIntParameter(7), nativeIntParameter(8)};
  bool opaque = nativeIntParameter(9) != 0;
  // Nothing to copy is a quiet return, not an exception. It also gives rowsInside the positive
  // width and height its arithmetic relies on.
  if (!RkImageFromHandle(image) || !argb || region.width <= 0 || region.height <= 0) return;
  if (!rowsInside(offset, scanLength, region.width, region.height, argb->length))
    throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  pinOrFail(argb);
  // The pointer already includes the offset, so the porting functions count rows from it,
  // backwards when scanLength is negative; rowsInside has covered both directions.
  auto* elements = reinterpret_cast<std::uint32_t*>(getIntArrayData(argb)) + offset;
  if (opaque) RkImageGetRgbOpaque(image, elements, ignored, scanLength, &region);
  else RkImageGetRgb(image, elements, ignored, scanLength, &region);
  objectUnlock(argb);
}

void Java_javax_microedition_lcdui_Image_nativeGetInvalidHandle() { pushIntResult(kRkInvalidHandle); }

void Java_javax_microedition_lcdui_Image_initializeFieldIndex() {
  ClassRecord* image = nativeFindClass("javax/microedition/lcdui/Image");
  if (!image) {
    // After this failure gImageFieldsKnown stays false, so freeImageSurface does nothing for the
    // rest of the run unless a later call succeeds.
    omLog_error("Could not get class Image.\n");
    return;
  }
  gImageIdField = getFieldIndex("_nId", "I", image);
  gImageOffScreenField = getBooleanFieldIndex("isOffScreen", image);
  gImageFieldsKnown = true;
}

void Java_javax_microedition_lcdui_Image_registNativeFinalizer() {
  gImageFinalizer = NativeFinalizerRecord{nullptr, nativeFindClass("javax/microedition/lcdui/Image"), freeImageSurface};
  // The record is static because its address is what gets registered; without the class there is
  // nothing to attach it to and it stays unregistered.
  if (gImageFinalizer.clazz) registerNativeFinalizer(&gImageFinalizer);
}

}  // extern "C"
