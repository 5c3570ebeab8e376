// Natives of com/corvane/lcdui/SVGImage over the SVG stub's porting functions.
#include <bit>

#include "device/svg/svg_dummy_image.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "graphics/porting/rk_graphics.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_interface.h"

using namespace quor;
using lcdui::FieldIndex;
using namespace lcdui::graphics_fields;

namespace {

// Read by the finalizer, which gets the object itself; the other natives get the handle as
// parameter 0.
FieldIndex imageId{"com/corvane/lcdui/SVGImage", "id", "I"};

// The parameter slot holds the float's bit pattern, so a numeric conversion would turn 1.0f into
// 1065353216.
float floatParameter(std::uint32_t index) { return std::bit_cast<float>(nativeParameter(index)); }
std::int32_t image() { return nativeIntParameter(0); }

// An array of at least two elements, else NullPointerException or the index exception.
JavaArray* pairArray(std::uint32_t index) {
  JavaArray* array = lcdui::arrayParameter(index);
  // The length is read straight after this, so the check relies on the throw not returning.
  if (!array) throwByClassName("java/lang/NullPointerException");
  if (array->length < 2) throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  return array;
}

}  // namespace

extern "C" {

void Java_com_corvane_lcdui_SVGImage_nativeCreate() {
  JavaArray* data = lcdui::arrayParameter(0);
  std::int32_t length = nativeIntParameter(1);
  if (!data) throwByClassName("java/lang/NullPointerException");
  std::int32_t error = 0, handle;
  {
    // The array stays pinned for the whole creation, which may wait for a developer's answer. The
    // block ends the pin before a result is pushed or an exception is thrown.
    lcdui::PinnedArray pinned(data);
    // An empty array, or a length beyond it, holds no description.
    bool usable = data->length > 0 && length >= 0 && static_cast<std::uint32_t>(length) <= data->length;
    // An unusable array skips the stub: the comma expression sets error to -2 and yields -1, which
    // ends in the IOException below. A length shorter than the array is accepted, and just that
    // many bytes are parsed.
    handle = usable ? RkCvclSvgImageCreate(data->bytes(), length, &error) : (error = -2, -1);
  }
  if (handle != -1) return pushIntResult(handle);
  // No case has a break, because a throw leaves the function. Data of 512 bytes or more also
  // arrives as -1 and so becomes an OutOfMemoryError.
  switch (error) {
    case -4: throwByClassName("jp/co/dovra/cldc/midp/lcdui/DecodeInterruptedException");
    case -2: throwByClassName("java/io/IOException");
    case -1: throwOutOfMemoryError();
    default: throwByClassName("java/lang/RuntimeException");
  }
}

void Java_com_corvane_lcdui_SVGImage_nativeDraw() {
  JavaObject* graphics = lcdui::objectParameter(1);
  if (!graphics) throwByClassName("java/lang/NullPointerException");
  // A graphics object whose handle gives no context is not an exception here: the draw call
  // answers -1, and Java receives the code as it is.
  GfxContext* context = RkGraphicsFromHandle(lcdui::intField(gId, graphics));
  pushIntResult(RkCvclSvgImageDraw(image(), context, nativeIntParameter(2),
                                   nativeIntParameter(3)));
}

void Java_com_corvane_lcdui_SVGImage_nativeGetViewportWidth() { pushIntResult(RkCvclSvgImageGetViewportWidth(image())); }
void Java_com_corvane_lcdui_SVGImage_nativeGetViewportHeight() {
  pushIntResult(RkCvclSvgImageGetViewportHeight(image()));
}
void Java_com_corvane_lcdui_SVGImage_nativeSetViewportSize() {
  pushIntResult(RkCvclSvgImageSetViewportSize(image(), nativeIntParameter(1), nativeIntParameter(2)));
}
void Java_com_corvane_lcdui_SVGImage_nativePan() { RkCvclSvgImagePan(image(), floatParameter(1), floatParameter(2)); }
void Java_com_corvane_lcdui_SVGImage_nativeRotate() {
  RkCvclSvgImageRotate(image(), floatParameter(1), floatParameter(2), floatParameter(3));
}
void Java_com_corvane_lcdui_SVGImage_nativeZoom() { RkCvclSvgImageZoom(image(), floatParameter(1)); }
void Java_com_corvane_lcdui_SVGImage_nativeResetUserTransform() { RkCvclSvgImageResetUserTransform(image()); }

void Java_com_corvane_lcdui_SVGImage_nativeToUserSpace() {
  // Both arrays are checked before the conversion, so a bad output array throws with nothing
  // written.
  JavaArray* in = pairArray(1);
  JavaArray* out = pairArray(2);
  float fx = 0, fy = 0;
  const std::int32_t* ints = getIntArrayData(in);
  RkCvclSvgImageToUserSpace(image(), ints[0], ints[1], &fx, &fy);
  // The elements are floats, written as their bit patterns: 7.0f is stored as 0x40E00000.
  std::uint32_t* words = reinterpret_cast<std::uint32_t*>(out->data);
  words[0] = std::bit_cast<std::uint32_t>(fx);
  words[1] = std::bit_cast<std::uint32_t>(fy);
}

void Java_com_corvane_lcdui_SVGImage_nativeToViewportSpace() {
  JavaArray* in = pairArray(1);
  JavaArray* out = pairArray(2);
  const std::uint32_t* words = reinterpret_cast<const std::uint32_t*>(in->data);
  // The results go directly into the Java array's first two elements; further elements keep their
  // values.
  std::int32_t* ints = getIntArrayData(out);
  RkCvclSvgImageToViewportSpace(image(), std::bit_cast<float>(words[0]), std::bit_cast<float>(words[1]), &ints[0],
                                &ints[1]);
}

void Java_com_corvane_lcdui_SVGImage_finalize() {
  std::int32_t id = lcdui::intField(imageId, lcdui::objectParameter(0));
  // A failed creation yields -1, so such an id has no image to delete.
  if (id != -1) RkCvclSvgImageDelete(id);
}

// Has no effect; the image is released by finalize above.
void Java_com_corvane_lcdui_SVGImage_nativeEnforceFinalize() {}

}  // extern "C"
