// The binding state of one VM run that the OpenGL ES natives share: field indexes, the
// direct-buffer classes, the client-array records and the buffer-object flags.
//
// The natives trust no Java field: a direct buffer's bounds are checked against its
// capacity and class, each client array records the bytes behind its pointer and every
// draw is checked against them (or, in buffer objects, against opgl_buffer_objects.cpp's
// copy of the store). Value lists pass through a copy longer than any list OpenGL ES
// reads or writes for a name; texture images and read-back pixels are checked against
// the image's size under the pack or unpack alignment.
#pragma once

#include <cstdint>

#include "vm/rom/vm_records.h"

namespace opgl {

// One client array: where its pointer came from and how many bytes lie behind it.
struct OpglClientArray {
  std::int32_t enabled;
  std::int32_t fromBufferObject;
  std::int32_t bytesPerElement;  // -1 until a direct buffer is set
  std::int32_t stride;           // -1 until set
  std::int64_t bytesAvailable;   // -1 until set
  // The last offset-form pointer, checked at a draw against the buffer object's size.
  std::int32_t objectBytesPerElement, objectStride, objectOffset;
};

enum ClientArrayKind : std::int32_t { kVertex, kNormal, kColour, kTexCoord, kWeight, kMatrixIndex, kPointSize, kKinds };

// OpenGL ES keeps one texture-coordinate array per texture unit (glClientActiveTexture
// picks which one the pointer and enable calls change), so the binding keeps one record
// per unit: the seven kinds in order (unit 0's texture coordinates among them), then the
// texture-coordinate records of units 1 and up.
constexpr std::int32_t kTextureUnits = 8;
constexpr std::int32_t kRecords = kKinds + kTextureUnits - 1;

struct BindingState {
  std::uint32_t graphicsId, graphicsGameScreen;
  std::uint32_t bufferAddress, bufferBoundsOffset, bufferBoundsLength, bufferCapacity, bufferElementSize;
  std::uint32_t target;
  std::uint32_t arrayFields[kKinds];
  // The Buffer[] field that keeps the direct buffers of texture units 1 and up reachable.
  std::uint32_t texCoordUnitBuffersField;
  quor::ClassRecord* byteBuffer;
  quor::ClassRecord* shortBuffer;
  quor::ClassRecord* intBuffer;
  quor::ClassRecord* floatBuffer;
  std::int32_t arrayBufferBound, elementArrayBufferBound;
  OpglClientArray arrays[kRecords];
  std::int32_t clientActiveUnit;  // the unit glClientActiveTexture last selected
  std::int32_t initialized;
};

BindingState& binding();

constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";
constexpr const char* kIllegalState = "java/lang/IllegalStateException";
constexpr const char* kNullPointer = "java/lang/NullPointerException";

// The bound-target check of every instance native: false (with IllegalStateException
// pending) when the receiver has no target.
bool targetBound();

// The bounds of a direct buffer, checked against its capacity and the element size of
// its class: the Java fields are not trusted.
struct DirectBuffer {
  quor::ClassRecord* clazz;
  std::uint8_t* pointer;  // the first element of the bounds
  std::int32_t elementCount;
  std::int32_t elementSize;
  std::int64_t bytes() const { return std::int64_t{elementCount} * elementSize; }
};
// False, with an exception pending, for null (NullPointerException), a class other than
// the four (IllegalArgumentException with wrongClassMessage, or none), a freed buffer or
// bounds outside the memory (IllegalArgumentException).
bool readDirectBuffer(quor::JavaObject* buffer, DirectBuffer* out, const char* wrongClassMessage = nullptr);

// The buffer objects of the VM run (opgl_buffer_objects.cpp).
void resetBufferObjects();
// glDeleteBuffers, forgetting the stores of the names deleted.
void deleteBufferObjects(std::int32_t count, std::uint32_t* names);
// The size in bytes of the data store of a buffer object, 0 for none.
std::int64_t bufferObjectSize(std::uint32_t name);
// Its contents (bufferObjectSize bytes), null for none.
const std::uint8_t* bufferObjectData(std::uint32_t name);

}  // namespace opgl
