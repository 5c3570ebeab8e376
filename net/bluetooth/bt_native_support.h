// Helpers shared by the Bluetooth natives: addresses copied out of Java arrays and the
// pinning of arrays that a worker thread reads or writes until its completion.
#pragma once

#include <cstdint>

#include "net/natives/connection_records.h"
#include "vm/memory/pinning.h"
#include "vm/native/native_interface.h"

namespace quor::net {

// The first 6 bytes of a Java byte[] (NullPointerException, or
// ArrayIndexOutOfBoundsException for a shorter array).
inline void copyBtAddress(JavaArray* array, std::uint8_t* address) { copyFromArray(array, 0, 6, address); }

// Pins the array and answers its element `offset`, after checking offset and count;
// a failed pin ends the VM with `failure`.
inline std::uint8_t* pinBytes(JavaArray* array, std::int32_t offset, std::int32_t count, const char* failure) {
  if (!array) throwByClassName("java/lang/NullPointerException");
  if (offset < 0 || count < 0 || offset > getByteArrayLength(array) - count)
    throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  if (objectLock(array) != 0) nativeFatalError(failure);
  return reinterpret_cast<std::uint8_t*>(getByteArrayData(array)) + offset;
}

inline void unpinBytes(JavaArray* array, const char* failure) {
  if (objectUnlock(array) != 0) nativeFatalError(failure);
}

}  // namespace quor::net
