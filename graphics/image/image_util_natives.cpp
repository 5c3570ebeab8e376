// Natives of com/nuvix/util/ImageUtil over the image utility jobs: the colour effects
// into a second image and masked images from mask bytes. Jobs run on worker threads and
// end with a completion on the native-thread joiner (the job id is the joiner handle);
// the mask bytes stay pinned until the Java side unlocks them after that completion.
#include <cstdint>

#include "graphics/image/image_util_jobs.h"
#include "graphics/screen/gfx_display.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/memory/pinning.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/rom/vm_records.h"

using namespace quor;

namespace {

constexpr std::int32_t kTokenBytes = 26;

// This run's index of Image._nId, and the mask array pinned for a running job.
VM_BSS std::uint32_t gImageIdField;
VM_BSS JavaArray* gPinnedMask;

std::int32_t intArgument(std::uint32_t index) { return static_cast<std::int32_t>(nativeParameter(index)); }
JavaArray* arrayArgument(std::uint32_t index) { return fromVmWord<JavaArray>(nativeParameter(index)); }

// The surface handle of the Image argument; NullPointerException for null.
RkImageHandle imageArgument(std::uint32_t index) {
  auto* image = fromVmWord<JavaObject>(nativeParameter(index));
  if (!image) throwByClassName("java/lang/NullPointerException");
  return getIntField(gImageIdField, image);
}

void unlockMask() {
  if (!gPinnedMask) return;
  objectUnlock(gPinnedMask);
  gPinnedMask = nullptr;
}

}  // namespace

extern "C" {

void Java_com_nuvix_util_ImageUtil_initialize() {
  if (!getClass("javax/microedition/lcdui/Image")) throwByClassName("java/lang/Error");
  gImageIdField = getFieldIndexByClassName("_nId", "I", "javax/microedition/lcdui/Image");
}

void Java_com_nuvix_util_ImageUtil_nativeAdjustBrightness() {
  RkImageHandle source = imageArgument(1);
  RkImageHandle destination = imageArgument(3);
  pushIntResult(RkImageUtilAdjustBrightness(source, intArgument(2), destination, intArgument(0)));
}

void Java_com_nuvix_util_ImageUtil_nativeReverseColor() {
  RkImageHandle source = imageArgument(1);
  RkImageHandle destination = imageArgument(2);
  pushIntResult(RkImageUtilReverseColor(source, destination, intArgument(0)));
}

void Java_com_nuvix_util_ImageUtil_nativeCreateMonotone() {
  RkImageHandle source = imageArgument(1);
  RkImageHandle destination = imageArgument(3);
  pushIntResult(RkImageUtilCreateMonotone(source, intArgument(2), destination, intArgument(0)));
}

void Java_com_nuvix_util_ImageUtil_nativeCreateGrayScale() {
  RkImageHandle source = imageArgument(1);
  RkImageHandle destination = imageArgument(2);
  pushIntResult(RkImageUtilCreateGrayScale(source, destination, intArgument(0)));
}

void Java_com_nuvix_util_ImageUtil_nativeOverwrapColor() {
  RkImageHandle source = imageArgument(1);
  RkImageHandle destination = imageArgument(3);
  std::uint32_t colour = RkDisplayGetDisplayColor(static_cast<std::uint32_t>(intArgument(2)) & 0xFFFFFF);
  pushIntResult(RkImageUtilOverwrapColor(source, destination, colour, intArgument(0)));
}

void Java_com_nuvix_util_ImageUtil_nativeCreateMaskedImageByBytes() {
  JavaArray* mask = arrayArgument(0);
  if (!mask) throwByClassName("java/lang/NullPointerException");
  RkImageHandle image = imageArgument(2);
  unlockMask();  // a job whose unlock never came
  if (objectLock(mask) != 0) throwByClassName("java/lang/RuntimeException");
  std::int32_t started = RkImageUtilCreateMaskedImageByBytes(image, mask->bytes(), mask->length, intArgument(1));
  if (started == 0) gPinnedMask = mask;
  else objectUnlock(mask);
  pushIntResult(started);
}

void Java_com_nuvix_util_ImageUtil_nativeGetMaskedImage() {
  JavaArray* destination = arrayArgument(1);
  if (!destination) throwByClassName("java/lang/NullPointerException");
  if (objectLock(destination) != 0) throwByClassName("java/lang/RuntimeException");
  // A destination shorter than a token is refused rather than written past its end.
  std::int32_t result = destination->length < kTokenBytes
                            ? -1
                            : RkImageUtilGetMaskedImage(intArgument(0), destination->bytes(), destination->length);
  objectUnlock(destination);
  pushIntResult(result);
}

void Java_com_nuvix_util_ImageUtil_nativeDisposeMaskedImage() { RkImageUtilDisposeMaskedImage(intArgument(0)); }

void Java_com_nuvix_util_ImageUtil_nativeUnlockMaskBytes() { unlockMask(); }

// The job takes its own copy of the name, so nothing stays pinned or held after the call.
void Java_com_nuvix_util_ImageUtil_nativeCreateMaskedImage() {
  std::int32_t job = intArgument(0);
  RkImageHandle image = imageArgument(1);
  auto* name = fromVmWord<JavaString>(nativeParameter(2));
  if (!name) throwByClassName("java/lang/NullPointerException");
  if (!stringLock(name)) throwOutOfMemoryError();
  std::int32_t started = RkImageUtilCreateMaskedImageByFileName(
      image, reinterpret_cast<const char16_t*>(getStringChars(name)), getStringLength(name), job);
  stringUnlock(name);
  pushIntResult(started);
}

void Java_com_nuvix_util_ImageUtil_nativeUnlockMaskFileName() {}

}  // extern "C"
