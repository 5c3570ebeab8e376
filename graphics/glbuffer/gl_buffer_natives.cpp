// Natives of com/quor/opgl/Buffer: the OpenGL ES binding's buffer memory, heap buffers
// inside the VM heap (zero-filled, pinned from birth) whose address the Java object
// keeps in _nativeBuffer. A class finalizer gives the memory back when the object is
// collected; an explicit finalize() does it at once and clears the field, so the
// memory is never given back twice.
#include <climits>

#include "graphics/lcdui/lcdui_native_support.h"
#include "vm/execution/class_lookup.h"
#include "vm/memory/heap_buffer.h"
#include "vm/native/native_interface.h"
#include "vm/platform/vm_word.h"

using namespace quor;
using lcdui::FieldIndex;

namespace {

constexpr const char* kBuffer = "com/quor/opgl/Buffer";
FieldIndex nativeBuffer{kBuffer, "_nativeBuffer", "I"};
NativeFinalizerRecord finalizer{};

int release(void* object) {
  std::int32_t address = lcdui::intField(nativeBuffer, object);
  if (address == 0) return 0;
  lcdui::setIntField(nativeBuffer, object, 0);
  freeHeapBuffer(fromJavaInt<void>(address));
  return 0;
}

}  // namespace

extern "C" {

void Java_com_quor_opgl_Buffer_nativeInitialize() {
  if (!nativeFindClass(kBuffer)) return;
  nativeBuffer.get();
  lcdui::registerFinalizer(&finalizer, kBuffer, release);
}

void Java_com_quor_opgl_Buffer_nativeMemoryAlloc() {
  std::int64_t bytes = std::int64_t{nativeIntParameter(0)} * nativeIntParameter(1);
  void* memory = bytes > 0 && bytes <= INT32_MAX ? allocHeapBuffer(bytes) : nullptr;
  pushIntResult(memory ? toJavaInt(memory) : 0);
}

void Java_com_quor_opgl_Buffer_finalize() { release(getNativeReceiver()); }

}  // extern "C"
