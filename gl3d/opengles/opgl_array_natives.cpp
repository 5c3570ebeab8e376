// Client arrays from direct buffers and the draw calls that read them. OpenGL ES keeps
// only an address per array; every draw is checked here against the bytes that lie
// behind each enabled array's address before OpenGL ES reads any of them.
#include <GLES/gl.h>

#include "gl3d/opengles/opgl_binding.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using namespace quor;
using namespace opgl;

namespace {

constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";
constexpr const char* kIllegalState = "java/lang/IllegalStateException";
constexpr GLenum kClientStates[kKinds] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY,
                                          0x86AD, 0x8844, 0x8B9C};

// The element size that a pointer of this kind and type takes from this buffer class,
// 0 when the pair is refused.
std::int32_t elementSizeFor(ClientArrayKind kind, GLenum type, ClassRecord* clazz) {
  BindingState& s = binding();
  if (kind == kColour) return type == GL_UNSIGNED_BYTE && clazz == s.byteBuffer ? 1
                              : type == GL_FLOAT && clazz == s.floatBuffer ? 4 : 0;
  if (type == GL_BYTE && clazz == s.byteBuffer) return 1;
  if (type == GL_SHORT && clazz == s.shortBuffer) return 2;
  if (type == GL_FLOAT && clazz == s.floatBuffer) return 4;
  return 0;
}

// The component counts OpenGL ES accepts; with another it refuses the call and keeps
// the previous pointer, so the record keeps its previous bytes too.
bool sizeAccepted(ClientArrayKind kind, std::int32_t size) {
  return kind == kColour ? size == 4 : size >= 2 && size <= 4;
}

void setPointer(ClientArrayKind kind, std::int32_t size, GLenum type, std::int32_t stride, void (*call)(GLint, GLenum, GLsizei, const void*)) {
  BindingState& s = binding();
  if (!targetBound()) return;
  if (s.arrayBufferBound) return nativeThrowWithMessage(kIllegalState, "buffer object is bound");
  JavaObject* buffer = nativeObjectParameter(4);
  if (!buffer) return nativeThrow("java/lang/NullPointerException");
  DirectBuffer view;
  if (!readDirectBuffer(buffer, &view)) return;
  std::int32_t elementSize = elementSizeFor(kind, type, view.clazz);
  if (elementSize == 0 || stride < 0 || stride % elementSize != 0) return nativeThrow(kIllegalArgument);
  call(size, type, stride, view.pointer);
  if (!sizeAccepted(kind, size)) return;
  s.arrays[kind] = OpglClientArray{s.arrays[kind].enabled, 0, size * elementSize, stride,
                                   std::int64_t{view.elementCount} * elementSize};
  setObjectField(s.arrayFields[kind], getNativeReceiver(), buffer);
}

void setClientState(bool enable) {
  if (!targetBound()) return;
  GLenum array = static_cast<GLenum>(nativeIntParameter(1));
  enable ? glEnableClientState(array) : glDisableClientState(array);
  for (std::int32_t k = 0; k < kKinds; ++k)
    if (kClientStates[k] == array) binding().arrays[k].enabled = enable ? 1 : 0;
}

// Whether every enabled array holds vertex lastIndex. An enabled array without a
// pointer would let OpenGL ES read from address 0: refused too.
bool arraysHoldVertex(std::int64_t lastIndex) {
  for (const OpglClientArray& a : binding().arrays) {
    if (!a.enabled) continue;
    if (a.bytesAvailable < 0 || a.bytesPerElement <= 0) return false;
    std::int64_t needed = a.stride != 0 ? lastIndex * a.stride + a.bytesPerElement : (lastIndex + 1) * a.bytesPerElement;
    if (needed > a.bytesAvailable) return false;
  }
  return true;
}

template <class T>
std::int64_t largestIndex(const std::uint8_t* pointer, std::int32_t count) {
  const T* indices = reinterpret_cast<const T*>(pointer);
  T largest = 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (indices[i] > largest) largest = indices[i];
  return largest;
}

}  // namespace

extern "C" {

void Java_com_quor_opgl_OpglGraphics_nativeGlVertexPointer() {
  setPointer(kVertex, nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3),
             [](GLint size, GLenum type, GLsizei stride, const void* p) { glVertexPointer(size, type, stride, p); });
}

void Java_com_quor_opgl_OpglGraphics_nativeGlColorPointer() {
  setPointer(kColour, nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3),
             [](GLint size, GLenum type, GLsizei stride, const void* p) { glColorPointer(size, type, stride, p); });
}

void Java_com_quor_opgl_OpglGraphics_nativeGlEnableClientState() { setClientState(true); }
void Java_com_quor_opgl_OpglGraphics_nativeGlDisableClientState() { setClientState(false); }

void Java_com_quor_opgl_OpglGraphics_nativeGlDrawArrays() {
  if (!targetBound()) return;
  GLenum mode = nativeIntParameter(1);
  std::int32_t first = nativeIntParameter(2), count = nativeIntParameter(3);
  if (first < 0 || count < 0 || std::int64_t{first} + count > INT32_MAX) return nativeThrow(kIllegalArgument);
  if (count > 0 && !arraysHoldVertex(std::int64_t{first} + count - 1)) return nativeThrow(kIllegalArgument);
  glDrawArrays(mode, first, count);
}

void Java_com_quor_opgl_OpglGraphics_nativeGlDrawElements() {
  if (!targetBound()) return;
  BindingState& s = binding();
  if (s.elementArrayBufferBound) return nativeThrowWithMessage(kIllegalState, "buffer object is bound");
  GLenum mode = nativeIntParameter(1), type = nativeIntParameter(2);
  JavaObject* indices = nativeObjectParameter(3);
  if (!indices) return nativeThrow("java/lang/NullPointerException");
  DirectBuffer view;
  if (!readDirectBuffer(indices, &view)) return;
  std::int64_t largest;
  if (type == GL_UNSIGNED_BYTE && view.clazz == s.byteBuffer) largest = largestIndex<std::uint8_t>(view.pointer, view.elementCount);
  else if (type == GL_UNSIGNED_SHORT && view.clazz == s.shortBuffer) largest = largestIndex<std::uint16_t>(view.pointer, view.elementCount);
  else return nativeThrow(kIllegalArgument);
  if (!arraysHoldVertex(largest)) return nativeThrow(kIllegalArgument);
  glDrawElements(mode, view.elementCount, type, view.pointer);
}

}  // extern "C"
