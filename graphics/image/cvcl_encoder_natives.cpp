// Natives of com/corvane/util/ImageEncoder, JPEGImageEncoder and PNGImageEncoder over the
// CVCL image-encoder porting functions. Encoder handles travel as ints (-1 none); an
// Image's surface is its _nId. An encoding ends with CVCL joiner event 101.
#include <cstdint>

#include "graphics/image/cvcl_image_encoder.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/memory/pinning.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_records.h"

using namespace quor;

namespace {

constexpr std::int32_t kOptionLimits[][2] = {{6, 10}, {12, 11}, {30, 12}, {100, 13}, {200, 14}, {300, 15}};

}  // namespace

extern "C" {

void Java_com_corvane_util_JPEGImageEncoder_nativeCreateEncoder() { pushIntResult(RkCvclImageEncoderCreate(u"JPEG")); }

void Java_com_corvane_util_PNGImageEncoder_nativeCreateEncoder() { pushIntResult(RkCvclImageEncoderCreate(u"PNG")); }

void Java_com_corvane_util_ImageEncoder_nativeDestroyEncoder() {
  std::int32_t encoder = nativeIntParameter(0);
  if (encoder >= 0) RkCvclImageEncoderDelete(encoder);
}

// Option 0 is the 1 MB default; 6 to 300 are size limits in kilobytes.
void Java_com_corvane_util_ImageEncoder_nativeEncodeOption() {
  std::int32_t encoder = nativeIntParameter(0), option = nativeIntParameter(1);
  if (encoder < 0) return pushIntResult(-1);
  if (option == 0) return pushIntResult(RkCvclImageEncoderSetAttribute(encoder, 1, 20));
  for (const auto& limit : kOptionLimits)
    if (limit[0] == option) return pushIntResult(RkCvclImageEncoderSetAttribute(encoder, 0, limit[1]));
  pushIntResult(-1);
}

void Java_com_corvane_util_ImageEncoder_nativeEncodeOffscreen() {
  std::int32_t encoder = nativeIntParameter(0);
  JavaObject* image = nativeObjectParameter(1);
  if (encoder < 0) return pushIntResult(-1);
  if (!image) throwByClassName("java/lang/NullPointerException");
  std::int32_t surface = getIntField(getFieldIndexByClassName("_nId", "I", "javax/microedition/lcdui/Image"), image);
  pushIntResult(RkCvclImageEncoderEncodeOffscreen(encoder, surface, nativeIntParameter(2), nativeIntParameter(3),
                                                  nativeIntParameter(4), nativeIntParameter(5)));
}

// A destination shorter than the encoded bytes is refused rather than written past.
void Java_com_corvane_util_ImageEncoder_nativeGetEncodedImage() {
  std::int32_t encoder = nativeIntParameter(0);
  auto* destination = fromVmWord<JavaArray>(nativeParameter(1));
  if (encoder < 0 || !destination) return pushIntResult(-1);
  std::int32_t count = RkCvclImageEncoderEncodedCount(encoder);
  if (count < 1 || destination->length < static_cast<std::uint32_t>(count) || objectLock(destination) != 0)
    return pushIntResult(-1);
  std::int32_t result = RkCvclImageEncoderGetImage(encoder, destination->bytes());
  objectUnlock(destination);
  pushIntResult(result);
}

}  // extern "C"
