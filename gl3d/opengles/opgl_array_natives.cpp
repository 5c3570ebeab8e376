// Client arrays from direct buffers or buffer objects and the draw calls that read them.
// OpenGL ES keeps only an address (or a buffer-object offset) per array; every draw is
// checked here against the bytes that lie behind each enabled array before OpenGL ES
// reads any of them, the texture coordinates of every texture unit included.
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <climits>

#include "gl3d/opengles/opgl_binding.h"
#include "gl3d/opengles/opgl_porting.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/platform/vm_word.h"

using namespace quor;
using namespace opgl;

namespace {

constexpr GLenum kClientStates[kKinds] = {GL_VERTEX_ARRAY,        GL_NORMAL_ARRAY,     GL_COLOR_ARRAY,
                                          GL_TEXTURE_COORD_ARRAY, GL_WEIGHT_ARRAY_OES, GL_MATRIX_INDEX_ARRAY_OES,
                                          GL_POINT_SIZE_ARRAY_OES};
// The buffer object each array reads from, as OpenGL ES reports it.
constexpr GLenum kBufferBindings[kKinds] = {
    GL_VERTEX_ARRAY_BUFFER_BINDING,        GL_NORMAL_ARRAY_BUFFER_BINDING,     GL_COLOR_ARRAY_BUFFER_BINDING,
    GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, GL_WEIGHT_ARRAY_BUFFER_BINDING_OES, GL_MATRIX_INDEX_ARRAY_BUFFER_BINDING_OES,
    GL_POINT_SIZE_ARRAY_BUFFER_BINDING_OES};

// The record of a kind for the client-active texture unit.
std::int32_t recordOf(ClientArrayKind kind) {
  std::int32_t unit = binding().clientActiveUnit;
  return kind == kTexCoord && unit > 0 ? kKinds + unit - 1 : kind;
}
ClientArrayKind kindOf(std::int32_t record) { return record < kKinds ? ClientArrayKind(record) : kTexCoord; }
std::int32_t unitOf(std::int32_t record) { return record < kKinds ? 0 : record - kKinds + 1; }

using Forwarder = std::int32_t (*)(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t bytes);

struct PointerCall {
  ClientArrayKind kind;
  std::int32_t size;  // components
  GLenum type;
  std::int32_t stride;
};

// The element size that an array of this kind takes for the type, 0 when the type is
// refused. Weight and point-size arrays take floats only, matrix indices bytes only.
std::int32_t typeSize(ClientArrayKind kind, GLenum type) {
  switch (kind) {
    case kColour:
      return type == GL_UNSIGNED_BYTE ? 1 : type == GL_FLOAT ? 4 : 0;
    case kWeight:
    case kPointSize:
      return type == GL_FLOAT ? 4 : 0;
    case kMatrixIndex:
      return type == GL_UNSIGNED_BYTE ? 1 : 0;
    default:
      return type == GL_BYTE ? 1 : type == GL_SHORT ? 2 : type == GL_FLOAT ? 4 : 0;
  }
}

ClassRecord* classForSize(std::int32_t size) {
  BindingState& s = binding();
  return size == 1 ? s.byteBuffer : size == 2 ? s.shortBuffer : s.floatBuffer;
}

// Type, stride and class of a direct-buffer pointer: the element size, or 0 with the
// exception pending. The three OES arrays say "wrong buffer type" when only the class
// is wrong.
std::int32_t directRules(const PointerCall& c, ClassRecord* clazz) {
  std::int32_t size = typeSize(c.kind, c.type);
  bool oes = c.kind == kWeight || c.kind == kMatrixIndex || c.kind == kPointSize;
  if (size == 0 || c.stride < 0 || c.stride % size != 0 || (!oes && clazz != classForSize(size))) {
    nativeThrow(kIllegalArgument);
    return 0;
  }
  if (clazz != classForSize(size)) {
    nativeThrowWithMessage(kIllegalArgument, "wrong buffer type");
    return 0;
  }
  return size;
}

std::int32_t components(const PointerCall& c) { return c.kind == kNormal ? 3 : c.kind == kPointSize ? 1 : c.size; }

// The library refuses a pointer with a bad component count and keeps the previous one:
// the record then keeps its own too. Its error stays for glGetError.
bool forward(Forwarder call, const PointerCall& c, const void* pointer, std::int64_t bytes) {
  std::int32_t result = 0;
  bool taken = RkOpglSucceeds([&] { result = call(c.size, c.type, c.stride, pointer, bytes); });
  if (result != 0) {
    nativeThrowWithMessage("java/lang/RuntimeException", "OpenGL ES engine error");
    return false;
  }
  return taken;
}

// Keeps the direct buffer whose address OpenGL ES now holds reachable from the receiver,
// and so keeps its native memory alive.
void keepReachable(ClientArrayKind kind, JavaObject* buffer) {
  BindingState& s = binding();
  if (recordOf(kind) == kind) return setObjectField(s.arrayFields[kind], getNativeReceiver(), buffer);
  void* units = getObjectField(s.texCoordUnitBuffersField, getNativeReceiver());
  if (units) setObjectArrayElement(units, s.clientActiveUnit, buffer);
}

void setDirectPointer(const PointerCall& c, std::uint32_t bufferParameter, Forwarder call) {
  if (!targetBound()) return;
  BindingState& s = binding();
  if (s.arrayBufferBound) return nativeThrowWithMessage(kIllegalState, "buffer object is bound");
  JavaObject* buffer = nativeObjectParameter(bufferParameter);
  if (!buffer) return nativeThrow(kNullPointer);
  std::int32_t size = directRules(c, buffer->clazz.get());
  DirectBuffer view;
  if (size == 0 || !readDirectBuffer(buffer, &view)) return;
  if (!forward(call, c, view.pointer, view.bytes())) return;
  OpglClientArray& a = s.arrays[recordOf(c.kind)];
  a.fromBufferObject = 0;
  a.bytesPerElement = components(c) * size;
  a.stride = c.stride;
  a.bytesAvailable = view.bytes();
  keepReachable(c.kind, buffer);
}

void setOffsetPointer(const PointerCall& c, std::int32_t offset, Forwarder call) {
  if (!targetBound()) return;
  BindingState& s = binding();
  if (!s.arrayBufferBound) return nativeThrowWithMessage(kIllegalState, "buffer object isn't bound");
  std::int32_t size = typeSize(c.kind, c.type);
  if (size == 0 || c.stride < 0 || offset < 0 || c.stride % size != 0 || offset % size != 0)
    return nativeThrow(kIllegalArgument);
  const void* pointer = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(offset)));
  if (!forward(call, c, pointer, -1)) return;
  OpglClientArray& a = s.arrays[recordOf(c.kind)];
  a.fromBufferObject = 1;
  a.objectBytesPerElement = components(c) * size;
  a.objectStride = c.stride;
  a.objectOffset = offset;
}

// The forms with a component count: (size, type, stride, data).
void sizedPointer(ClientArrayKind kind, bool offsetForm, Forwarder call) {
  PointerCall c{kind, nativeIntParameter(1), static_cast<GLenum>(nativeIntParameter(2)), nativeIntParameter(3)};
  offsetForm ? setOffsetPointer(c, nativeIntParameter(4), call) : setDirectPointer(c, 4, call);
}

// The forms without: (type, stride, data).
void unsizedPointer(ClientArrayKind kind, bool offsetForm, Forwarder call) {
  PointerCall c{kind, 0, static_cast<GLenum>(nativeIntParameter(1)), nativeIntParameter(2)};
  offsetForm ? setOffsetPointer(c, nativeIntParameter(3), call) : setDirectPointer(c, 3, call);
}

std::int32_t normalForwarder(GLint, GLenum type, GLsizei stride, const void* pointer, std::int64_t bytes) {
  return RkOpglNormalPointer(type, stride, pointer, bytes);
}
std::int32_t pointSizeForwarder(GLint, GLenum type, GLsizei stride, const void* pointer, std::int64_t bytes) {
  return RkOpglPointSizePointerOES(type, stride, pointer, bytes);
}

void setClientState(bool enable) {
  if (!targetBound()) return;
  GLenum array = static_cast<GLenum>(nativeIntParameter(1));
  // An array the library does not know stays disabled there, and so here.
  if (!RkOpglSucceeds([&] { enable ? glEnableClientState(array) : glDisableClientState(array); })) return;
  for (std::int32_t k = 0; k < kKinds; ++k)
    if (kClientStates[k] == array) binding().arrays[recordOf(ClientArrayKind(k))].enabled = enable ? 1 : 0;
}

// The buffer object a record's array reads from. The texture-coordinate binding is the
// client-active unit's, so another unit's is read with that unit selected for a moment.
GLint bufferObjectOf(std::int32_t record) {
  GLint name = 0;
  std::int32_t unit = unitOf(record), active = binding().clientActiveUnit;
  if (kindOf(record) == kTexCoord && unit != active) glClientActiveTexture(GL_TEXTURE0 + unit);
  glGetIntegerv(kBufferBindings[kindOf(record)], &name);
  if (kindOf(record) == kTexCoord && unit != active) glClientActiveTexture(GL_TEXTURE0 + active);
  return name;
}

enum class Sourcing { kNone, kDirect, kObjects, kMixed };

Sourcing sourcing() {
  Sourcing found = Sourcing::kNone;
  for (const OpglClientArray& a : binding().arrays) {
    if (!a.enabled) continue;
    Sourcing one = a.fromBufferObject ? Sourcing::kObjects : Sourcing::kDirect;
    if (found != Sourcing::kNone && found != one) return Sourcing::kMixed;
    found = one;
  }
  return found;
}

std::int64_t bytesNeeded(std::int64_t lastIndex, std::int32_t stride, std::int32_t bytesPerElement) {
  return stride != 0 ? lastIndex * stride + bytesPerElement : (lastIndex + 1) * bytesPerElement;
}

// Whether every enabled array holds vertex lastIndex. An enabled array without a
// pointer would let OpenGL ES read from address 0: refused too.
bool directArraysHold(std::int64_t lastIndex) {
  for (const OpglClientArray& a : binding().arrays) {
    if (!a.enabled) continue;
    if (a.bytesAvailable < 0 || a.bytesPerElement <= 0) return false;
    if (bytesNeeded(lastIndex, a.stride, a.bytesPerElement) > a.bytesAvailable) return false;
  }
  return true;
}

// The same against the buffer objects' stores. An array whose buffer object was deleted
// reads from a client address (its offset): refused.
bool objectArraysHold(std::int64_t lastIndex) {
  for (std::int32_t r = 0; r < kRecords; ++r) {
    const OpglClientArray& a = binding().arrays[r];
    if (!a.enabled) continue;
    GLint name = bufferObjectOf(r);
    if (name == 0 || a.objectBytesPerElement <= 0) return false;
    std::int64_t needed = a.objectOffset + bytesNeeded(lastIndex, a.objectStride, a.objectBytesPerElement);
    if (needed > bufferObjectSize(name)) return false;
  }
  return true;
}

template <class T>
std::int64_t largestIndex(const std::uint8_t* pointer, std::int64_t count) {
  const T* indices = reinterpret_cast<const T*>(pointer);
  T largest = 0;
  for (std::int64_t i = 0; i < count; ++i)
    if (indices[i] > largest) largest = indices[i];
  return largest;
}

std::int64_t largestIndex(GLenum type, const std::uint8_t* pointer, std::int64_t count) {
  return type == GL_UNSIGNED_BYTE ? largestIndex<std::uint8_t>(pointer, count)
                                  : largestIndex<std::uint16_t>(pointer, count);
}

}  // namespace

extern "C" {

// Both forms of a pointer native: the direct-buffer one and the buffer-object offset one.
#define OPGL_POINTER(name, shape, form, kind, forwarder)                                      \
  void Java_com_quor_opgl_OpglGraphics_nativeGl##name##__##shape##Lcom_quor_opgl_Buffer_2() { \
    form(kind, false, forwarder);                                                             \
  }                                                                                           \
  void Java_com_quor_opgl_OpglGraphics_nativeGl##name##__##shape##I() { form(kind, true, forwarder); }

OPGL_POINTER(VertexPointer, III, sizedPointer, kVertex, RkOpglVertexPointer)
OPGL_POINTER(ColorPointer, III, sizedPointer, kColour, RkOpglColorPointer)
OPGL_POINTER(TexCoordPointer, III, sizedPointer, kTexCoord, RkOpglTexCoordPointer)
OPGL_POINTER(WeightPointerOES, III, sizedPointer, kWeight, RkOpglWeightPointerOES)
OPGL_POINTER(MatrixIndexPointerOES, III, sizedPointer, kMatrixIndex, RkOpglMatrixIndexPointerOES)
OPGL_POINTER(NormalPointer, II, unsizedPointer, kNormal, normalForwarder)
OPGL_POINTER(PointSizePointerOES, II, unsizedPointer, kPointSize, pointSizeForwarder)

void Java_com_quor_opgl_OpglGraphics_nativeGlEnableClientState() { setClientState(true); }

// Selects the unit whose texture-coordinate record the pointer and enable calls change.
// A unit past the binding's records is refused, and the unit before stays selected.
void Java_com_quor_opgl_OpglGraphics_nativeGlClientActiveTexture() {
  if (!targetBound()) return;
  GLenum texture = static_cast<GLenum>(nativeIntParameter(1));
  if (!RkOpglSucceeds([&] { glClientActiveTexture(texture); })) return;
  GLint selected = GL_TEXTURE0;
  glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &selected);
  std::int32_t unit = selected - GL_TEXTURE0;
  if (unit < 0 || unit >= kTextureUnits) {
    glClientActiveTexture(GL_TEXTURE0 + binding().clientActiveUnit);
    return nativeThrow(kIllegalArgument);
  }
  binding().clientActiveUnit = unit;
}
void Java_com_quor_opgl_OpglGraphics_nativeGlDisableClientState() { setClientState(false); }

void Java_com_quor_opgl_OpglGraphics_nativeGlDrawArrays() {
  if (!targetBound()) return;
  GLenum mode = nativeIntParameter(1);
  std::int32_t first = nativeIntParameter(2), count = nativeIntParameter(3);
  Sourcing from = sourcing();
  if (from == Sourcing::kMixed) return nativeThrowWithMessage(kIllegalState, "VBO/Buffer set mixed");
  if (first < 0 || count < 0 || std::int64_t{first} + count > INT32_MAX) return nativeThrow(kIllegalArgument);
  std::int64_t last = std::int64_t{first} + count - 1;
  if (count > 0 && !(from == Sourcing::kObjects ? objectArraysHold(last) : directArraysHold(last)))
    return nativeThrow(kIllegalArgument);
  RkOpglColourBufferUsed();
  glDrawArrays(mode, first, count);
}

void Java_com_quor_opgl_OpglGraphics_nativeGlDrawElements__IILcom_quor_opgl_Buffer_2() {
  if (!targetBound()) return;
  BindingState& s = binding();
  if (s.elementArrayBufferBound) return nativeThrowWithMessage(kIllegalState, "buffer object is bound");
  if (sourcing() == Sourcing::kObjects || sourcing() == Sourcing::kMixed)
    return nativeThrowWithMessage(kIllegalState, "all arrays must be Buffer instance");
  GLenum mode = nativeIntParameter(1), type = nativeIntParameter(2);
  JavaObject* indices = nativeObjectParameter(3);
  if (!indices) return nativeThrow(kNullPointer);
  ClassRecord* clazz = indices->clazz.get();
  bool matched =
      (type == GL_UNSIGNED_BYTE && clazz == s.byteBuffer) || (type == GL_UNSIGNED_SHORT && clazz == s.shortBuffer);
  if (!matched) return nativeThrow(kIllegalArgument);
  DirectBuffer view;
  if (!readDirectBuffer(indices, &view)) return;
  if (!directArraysHold(largestIndex(type, view.pointer, view.elementCount))) return nativeThrow(kIllegalArgument);
  RkOpglColourBufferUsed();
  glDrawElements(mode, view.elementCount, type, view.pointer);
}

void Java_com_quor_opgl_OpglGraphics_nativeGlDrawElements__IIII() {
  if (!targetBound()) return;
  BindingState& s = binding();
  if (!s.elementArrayBufferBound) return nativeThrowWithMessage(kIllegalState, "buffer object isn't bound");
  if (sourcing() == Sourcing::kDirect || sourcing() == Sourcing::kMixed)
    return nativeThrowWithMessage(kIllegalState, "all arrays must be VBO");
  GLenum mode = nativeIntParameter(1), type = nativeIntParameter(3);
  std::int32_t count = nativeIntParameter(2), offset = nativeIntParameter(4);
  if (count < 0 || offset < 0 || (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT) ||
      (type == GL_UNSIGNED_SHORT && offset % 2 != 0))
    return nativeThrow(kIllegalArgument);
  if (count > 0) {
    // The indices are read from the store's copy: the library cannot be asked for them.
    GLint name = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &name);
    std::int64_t indexBytes = std::int64_t{count} * (type == GL_UNSIGNED_BYTE ? 1 : 2);
    const std::uint8_t* store = bufferObjectData(name);
    if (name == 0 || !store || offset + indexBytes > bufferObjectSize(name)) return nativeThrow(kIllegalArgument);
    if (!objectArraysHold(largestIndex(type, store + offset, count))) return nativeThrow(kIllegalArgument);
  }
  RkOpglColourBufferUsed();
  glDrawElements(mode, count, type, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
}

}  // extern "C"
