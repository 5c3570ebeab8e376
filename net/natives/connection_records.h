// Internal: the natives' side of ConnectionRecords (the Java connection int is the
// record's handle, omConnection_handleOf) and of the argument checks they share.
#pragma once

#include <cstdint>
#include <cstring>

#include "vmhost/connection_events.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/execution/exceptions.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_records.h"

namespace quor::net {

// The record of a connection int; null for anything but a live record's handle.
inline ConnectionRecord* recordOf(std::int32_t connection) { return omConnection_recordOf(connection); }

// The porting handle of an open record, or -1.
inline std::int32_t openHandle(std::int32_t connection) {
  ConnectionRecord* record = recordOf(connection);
  return record && record->state == kConnectionOpen ? record->portingHandle : -1;
}

// A tracked, open record of the kind for a porting handle; its int. 0 when no record can
// be made (OutOfMemoryError raised when tracking fails, the record freed).
std::int32_t newOpenRecord(std::int32_t kind, std::int32_t handle);
// Marks the record closed, untracks and frees it; the porting handle it had when open,
// else -1.
std::int32_t closeRecord(std::int32_t connection);

inline JavaArray* arrayParameter(std::uint32_t index) { return fromVmWord<JavaArray>(nativeParameter(index)); }

// The getNextEvent of the event threads, (int handle, int[] event): the next event of
// the reader (at most `largest` ints) copied into the array; its length in ints.
void pushNextEvent(std::int32_t largest);

// Copies bytes between a Java byte[] range and C memory after checking the range.
inline void copyFromArray(JavaArray* array, std::int32_t offset, std::int32_t count, void* to) {
  if (!array) throwByClassName("java/lang/NullPointerException");
  if (offset < 0 || count < 0 || offset > getByteArrayLength(array) - count) {
    throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  }
  std::memcpy(to, getByteArrayData(array) + offset, static_cast<std::size_t>(count));
}
inline void copyToArray(const void* from, JavaArray* array, std::int32_t offset, std::int32_t count) {
  if (!array) throwByClassName("java/lang/NullPointerException");
  if (offset < 0 || count < 0 || offset > getByteArrayLength(array) - count) {
    throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  }
  std::memcpy(getByteArrayData(array) + offset, from, static_cast<std::size_t>(count));
}

}  // namespace quor::net
