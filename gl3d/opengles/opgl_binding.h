// The binding state of one VM run that the OpenGL ES natives share: field indexes, the
// direct-buffer classes, the client-array records and the buffer-object flags.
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
};

enum ClientArrayKind : std::int32_t { kVertex, kNormal, kColour, kTexCoord, kWeight, kMatrixIndex, kPointSize, kKinds };

struct BindingState {
  std::uint32_t graphicsId, graphicsGameScreen;
  std::uint32_t bufferAddress, bufferBoundsOffset, bufferBoundsLength, bufferCapacity, bufferElementSize;
  std::uint32_t target;
  std::uint32_t arrayFields[kKinds];
  quor::ClassRecord* byteBuffer;
  quor::ClassRecord* shortBuffer;
  quor::ClassRecord* intBuffer;
  quor::ClassRecord* floatBuffer;
  std::int32_t arrayBufferBound, elementArrayBufferBound;
  OpglClientArray arrays[kKinds];
  std::int32_t initialized;
};

BindingState& binding();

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
};
// False (IllegalArgumentException pending) for a freed buffer, an unknown class or
// bounds outside the memory.
bool readDirectBuffer(quor::JavaObject* buffer, DirectBuffer* out);

}  // namespace opgl
