// Natives of com/ombrel/util/IntRingBuffer: currentFill slots of the int array buffer form
// the ring; dataCount ints are stored from readIndex on, the next goes to writeIndex.
#include "graphics/lcdui/lcdui_native_support.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_interface.h"
#include "vm/support/vm_fatal.h"

using namespace quor;
using lcdui::FieldIndex;

namespace {

constexpr const char* kRingBuffer = "com/ombrel/util/IntRingBuffer";
FieldIndex readIndex{kRingBuffer, "readIndex", "I"}, writeIndex{kRingBuffer, "writeIndex", "I"};
FieldIndex dataCount{kRingBuffer, "dataCount", "I"}, currentFill{kRingBuffer, "currentFill", "I"};
FieldIndex bufferField{kRingBuffer, "buffer", "[I"};

JavaArray* bufferOf(JavaObject* ring) { return static_cast<JavaArray*>(getObjectField(bufferField.get(), ring)); }
bool inside(JavaArray* buffer, std::int32_t at) { return buffer && at >= 0 && at < getIntArrayLength(buffer); }

}  // namespace

extern "C" {

void Java_com_ombrel_util_IntRingBuffer_initializeFieldIndex() {
  if (!nativeFindClass(kRingBuffer)) vmFatalErrorf("Could not get class %s.\n", kRingBuffer);
  for (FieldIndex* field : {&readIndex, &writeIndex, &dataCount, &currentFill, &bufferField}) field->get();
}

// A position outside the array leaves writeIndex there, with the values before it written.
void Java_com_ombrel_util_IntRingBuffer_write5() {
  JavaObject* ring = lcdui::objectParameter(0);
  if (!ring) throwByClassName("java/lang/NullPointerException");
  JavaArray* buffer = bufferOf(ring);
  std::int32_t fill = lcdui::intField(currentFill, ring), at = lcdui::intField(writeIndex, ring);
  if (fill <= 0 || !inside(buffer, at)) throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  for (std::uint32_t i = 1; i <= 5; ++i) {
    if (!inside(buffer, at)) {
      lcdui::setIntField(writeIndex, ring, at);
      throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
    }
    getIntArrayData(buffer)[at] = nativeIntParameter(i);
    at = (at + 1) % fill;
  }
  lcdui::setIntField(writeIndex, ring, at);
  std::int32_t count = lcdui::intField(dataCount, ring) + 5;
  // A ring that overflows keeps its newest values: the reader starts at the oldest kept,
  // never reading a slot twice.
  if (count > fill) {
    count = fill;
    lcdui::setIntField(readIndex, ring, at);
  }
  lcdui::setIntField(dataCount, ring, count);
}

void Java_com_ombrel_util_IntRingBuffer_read() {
  JavaObject* ring = lcdui::objectParameter(0);
  std::int32_t count = lcdui::intField(dataCount, ring);
  JavaArray* buffer = bufferOf(ring);
  std::int32_t at = lcdui::intField(readIndex, ring), fill = lcdui::intField(currentFill, ring);
  if (count <= 0) throwByClassName("java/io/IOException");
  if (!inside(buffer, at) || fill <= 0) throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  pushIntResult(getIntArrayData(buffer)[at]);
  lcdui::setIntField(readIndex, ring, (at + 1) % fill);
  lcdui::setIntField(dataCount, ring, count - 1);
}

}  // extern "C"
