// Natives of com/nuvix/util/ImageEncoder, JPEGImageEncoder and PNGImageEncoder over the
// NXCL image encoder: an encoder's id lives in its _nId, an Image's surface in its own
// _nId; an encoding ends with a completion on the native-thread joiner, under the handle
// that initialize hands over before each encoding.
#include <cstdint>

#include "graphics/image/nxcl_image_encoder.h"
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

constexpr char16_t kPng[] = u"PNG";
constexpr char16_t kJpeg[] = u"JPEG";

// This run's indexes of Image._nId and ImageEncoder._nId.
VM_BSS std::uint32_t gImageIdField;
VM_BSS std::uint32_t gEncoderIdField;

NxclImageEncoder* encoderOf(std::int32_t id) { return RkNxclImageEncoderOf(id); }

// The receiver's encoder; NullPointerException when it has none.
NxclImageEncoder* receiverEncoder() {
  std::int32_t id = getIntField(gEncoderIdField, nativeObjectParameter(0));
  if (id < 1) throwByClassName("java/lang/NullPointerException");
  return encoderOf(id);
}

void initInstance(const char16_t* format) {
  std::int32_t id = RkNxclImageEncoderCreate(format);
  if (id < 1) throwByClassName("java/lang/NullPointerException");
  setIntField(gEncoderIdField, nativeObjectParameter(0), id);
}

}  // namespace

extern "C" {

void Java_com_nuvix_util_ImageEncoder_initialize() {
  if (!getClass("javax/microedition/lcdui/Image") || !getClass("com/nuvix/util/ImageEncoder"))
    throwByClassName("java/lang/NullPointerException");
  gImageIdField = getFieldIndexByClassName("_nId", "I", "javax/microedition/lcdui/Image");
  gEncoderIdField = getFieldIndexByClassName("_nId", "I", "com/nuvix/util/ImageEncoder");
  RkNxclImageEncoderSetJoinerHandle(nativeIntParameter(0));
}

void Java_com_nuvix_util_PNGImageEncoder_nativeInitInstance() { initInstance(kPng); }

void Java_com_nuvix_util_JPEGImageEncoder_nativeInitInstance() { initInstance(kJpeg); }

void Java_com_nuvix_util_JPEGImageEncoder_nativeSetJpegOption() {
  static constexpr std::int32_t kOptions[][2] = {{0, 10}, {0, 11}, {0, 12}, {1, 20}, {1, 21}};
  std::int32_t quality = nativeIntParameter(1);
  if (quality < 0 || quality > 4) throwByClassName("java/lang/IllegalArgumentException");
  if (RkNxclImageEncoderSetOption(receiverEncoder(), kOptions[quality][0], kOptions[quality][1]) != 0)
    throwByClassName("java/lang/IllegalArgumentException");
}

void Java_com_nuvix_util_ImageEncoder_nativeEncodeOffscreen() {
  JavaObject* image = nativeObjectParameter(1);
  if (!image) throwByClassName("java/lang/NullPointerException");
  pushIntResult(RkNxclImageEncoderEncode(encoderOf(nativeIntParameter(0)), getIntField(gImageIdField, image),
                                         nativeIntParameter(2), nativeIntParameter(3), nativeIntParameter(4),
                                         nativeIntParameter(5)));
}

// A destination shorter than the encoded bytes is refused rather than written past its
// end; a null one only frees the output.
void Java_com_nuvix_util_ImageEncoder_nativeGetEncodedImage() {
  NxclImageEncoder* encoder = encoderOf(nativeIntParameter(0));
  auto* destination = fromVmWord<JavaArray>(nativeParameter(1));
  if (!encoder) {
    pushIntResult(-1);
    return;
  }
  if (!destination) {
    RkNxclImageEncoderGetImage(encoder, nullptr);
    pushIntResult(0);
    return;
  }
  if (destination->length < static_cast<std::uint32_t>(encoder->encodedSize) || objectLock(destination) != 0) {
    pushIntResult(-1);
    return;
  }
  std::int32_t result = RkNxclImageEncoderGetImage(encoder, destination->bytes());
  objectUnlock(destination);
  pushIntResult(result == 0 ? 0 : -1);
}

void Java_com_nuvix_util_ImageEncoder_nativeDestroyInstance() {
  RkNxclImageEncoderDestroy(encoderOf(nativeIntParameter(0)));
}

void Java_com_nuvix_util_ImageEncoder_nativeQueryFormatSupported() {
  std::int32_t format = nativeIntParameter(0);
  pushIntResult(format == 0 ? RkNxclImageEncoderIsSupported(kPng) : format == 1 ? RkNxclImageEncoderIsSupported(kJpeg) : 0);
}

}  // extern "C"
