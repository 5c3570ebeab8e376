// Natives of com/quor/opgl/Buffer: the OpenGL ES binding's buffer memory, heap buffers
// inside the VM heap (zero-filled, pinned from birth) whose handle the Java object keeps
// in _nativeBuffer (gl_buffer_memory.h). A class finalizer gives the memory back when the object is
// collected; an explicit finalize() does it at once and clears the field, so the
// memory is never given back twice. The element copies of the four buffer classes.
#include <climits>
#include <cstring>

#include "graphics/glbuffer/gl_buffer_memory.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "vm/execution/class_lookup.h"
#include "vm/memory/heap_buffer.h"
#include "vm/native/native_interface.h"

using namespace quor;
using lcdui::FieldIndex;

namespace {

constexpr const char* kBuffer = "com/quor/opgl/Buffer";
FieldIndex nativeBuffer{kBuffer, "_nativeBuffer", "I"};
NativeFinalizerRecord finalizer{};

int release(void* object) {
  std::uint8_t* memory = glBufferMemory(lcdui::intField(nativeBuffer, object));
  lcdui::setIntField(nativeBuffer, object, 0);
  if (!memory) return 0;
  hostHandleRelease(kGlBufferMemoryKind, memory);
  freeHeapBuffer(memory);
  return 0;
}

// (address, index, array, offset, count): the Java side has checked every range and
// that the memory is still there; the array cannot move, the copy calls nothing.
template <std::size_t kSize, class Data>
void copyElements(bool intoArray, Data data) {
  // Static natives: the first argument is parameter 0.
  std::int32_t address = nativeIntParameter(0), index = nativeIntParameter(1);
  void* array = lcdui::arrayParameter(2);
  std::int32_t offset = nativeIntParameter(3), count = nativeIntParameter(4);
  std::uint8_t* memory = glBufferMemory(address);
  if (count <= 0 || !memory || !array) return;
  memory += std::size_t(index) * kSize;
  auto* elements = reinterpret_cast<std::uint8_t*>(data(array)) + std::size_t(offset) * kSize;
  std::size_t bytes = std::size_t(count) * kSize;
  intoArray ? std::memcpy(elements, memory, bytes) : std::memcpy(memory, elements, bytes);
}

}  // namespace

extern "C" {

void Java_com_quor_opgl_ByteBuffer_nativeGet() { copyElements<1>(true, getByteArrayData); }
void Java_com_quor_opgl_ByteBuffer_nativePut() { copyElements<1>(false, getByteArrayData); }
void Java_com_quor_opgl_ShortBuffer_nativeGet() { copyElements<2>(true, getShortArrayData); }
void Java_com_quor_opgl_ShortBuffer_nativePut() { copyElements<2>(false, getShortArrayData); }
void Java_com_quor_opgl_IntBuffer_nativeGet() { copyElements<4>(true, getIntArrayData); }
void Java_com_quor_opgl_IntBuffer_nativePut() { copyElements<4>(false, getIntArrayData); }
void Java_com_quor_opgl_FloatBuffer_nativeGet() { copyElements<4>(true, getFloatArrayData); }
void Java_com_quor_opgl_FloatBuffer_nativePut() { copyElements<4>(false, getFloatArrayData); }

void Java_com_quor_opgl_Buffer_nativeInitialize() {
  if (!nativeFindClass(kBuffer)) return;
  nativeBuffer.get();
  lcdui::registerFinalizer(&finalizer, kBuffer, release);
}

void Java_com_quor_opgl_Buffer_nativeMemoryAlloc() {
  std::int64_t bytes = std::int64_t{nativeIntParameter(0)} * nativeIntParameter(1);
  void* memory = bytes > 0 && bytes <= INT32_MAX ? allocHeapBuffer(bytes) : nullptr;
  std::int32_t handle = hostHandleFor(kGlBufferMemoryKind, memory);
  if (memory && !handle) freeHeapBuffer(memory);
  pushIntResult(handle);
}

void Java_com_quor_opgl_Buffer_finalize() { release(getNativeReceiver()); }

}  // extern "C"
