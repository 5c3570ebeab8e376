// The native argument interface (omNativeIF): parameters by checked index, arrays
// handed to native code pinned in place or as heap-buffer copies, Strings as UTF-8,
// and result pushes. Everything pinned or allocated through it is recorded in the
// NativePinTable, which invokeNativeMethod resets before every native call and
// releases after it, so nothing outlives the call.
//
// A bad parameter index, a thirteenth simultaneous entry and a String that cannot be
// converted end the run with a fatal error; nothing here crashes on a NULL array.
#pragma once

#include <cstdint>

#include "vm/native/native_invoke.h"

namespace quor {

constexpr std::uint32_t kNativePinEntries = 12;

enum NativePinKind : std::uint8_t {
  PIN_FREE = 0,
  PIN_ARRAY = 1,   // a pinned Java array, released with objectUnlock
  PIN_BUFFER = 2,  // a heap buffer, released with freeHeapBuffer
};

struct NativePinTable {
  std::uint8_t kinds[kNativePinEntries];
  void* pointers[kNativePinEntries];
  std::uint32_t used;           // entries handed out since the reset
  std::uint32_t argumentCount;  // the running native's argument words, receiver not counted
};

// Bookkeeping of invokeNativeMethod, in this order around every native call.
void omNativeIF_resetPinTable();
void omNativeIF_setArgumentCount(std::uint32_t count);
void omNativeIF_releasePinTable();
// The table of the running call (tests, and the nesting of native calls).
NativePinTable& omNativeIF_pinTable();

// Always null: the platform's extra native table is empty.
NativeFunction omNativeIF_lookupNative(const char* className, const char* methodName);

std::int32_t omNativeIF_getParamAsInt(std::int32_t index);
float omNativeIF_getParamAsFloat(std::int32_t index);
double omNativeIF_getParamAsDouble(std::int32_t index);
std::uint32_t* omNativeIF_getParamAddress(std::int32_t index);
// -1 for NULL.
std::int32_t omNativeIF_getArrayLength(std::int32_t index);

// Pins the byte[] (kind 1); NULL and length 0 for NULL.
std::int8_t* omNativeIF_getByteArrayParam(std::int32_t index, std::int32_t* length);
// A NUL-terminated UTF-8 copy in a heap buffer (kind 2); NULL for NULL.
char* omNativeIF_getStringParamAsUtf8(std::int32_t index);

// Element access. Byte arrays are pinned in place; the others are copied into heap
// buffers (isCopy 1). failed is 1 when a copy could not be made; NULL and failed 0 for
// a NULL or empty array.
std::int8_t* omNativeIF_getByteArrayElements(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed);
std::int32_t* omNativeIF_getBooleanArrayElements(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed);
std::uint16_t* omNativeIF_getCharArrayElements(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed);
std::int32_t* omNativeIF_getIntArrayElements(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed);
std::int64_t* omNativeIF_getLongArrayElements(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed);
double* omNativeIF_getDoubleArrayElements(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed);

constexpr std::int32_t kReleaseAbort = 2;  // release mode: discard the copy
// Unpins the byte[] parameter when the table holds it; 1 released, 0 not held.
std::int32_t omNativeIF_releaseByteArrayElements(std::int32_t index);
// Copies a buffer back into the array parameter (unless mode is 2) and frees it; 0 when
// the table does not know the buffer, else the result of freeing it.
std::int32_t omNativeIF_releaseBooleanArrayElements(std::int32_t index, std::int32_t* buffer, std::int32_t mode);
std::int32_t omNativeIF_releaseCharArrayElements(std::int32_t index, std::uint16_t* buffer, std::int32_t mode);
std::int32_t omNativeIF_releaseIntArrayElements(std::int32_t index, std::int32_t* buffer, std::int32_t mode);
std::int32_t omNativeIF_releaseLongArrayElements(std::int32_t index, std::int64_t* buffer, std::int32_t mode);
std::int32_t omNativeIF_releaseDoubleArrayElements(std::int32_t index, double* buffer, std::int32_t mode);

// Region copies: nothing for a NULL array; a range outside the array copies nothing.
void omNativeIF_getByteArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, std::int8_t* to);
void omNativeIF_getCharArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, std::uint16_t* to);
void omNativeIF_getIntArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, std::int32_t* to);
void omNativeIF_getLongArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, std::int64_t* to);
void omNativeIF_getDoubleArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, double* to);
void omNativeIF_getBooleanArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, std::int32_t* to);
void omNativeIF_setByteArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, const std::int8_t* from);
void omNativeIF_setCharArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count,
                                   const std::uint16_t* from);
void omNativeIF_setIntArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, const std::int32_t* from);
void omNativeIF_setLongArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, const std::int64_t* from);
void omNativeIF_setDoubleArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, const double* from);
void omNativeIF_setBooleanArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count,
                                      const std::int32_t* from);

// Records a pending exception; 1 recorded, 0 when no native runs or the class is missing.
std::int32_t omNativeIF_throwNew(const char* className, const char* message);

// Results: sp just below the native's first argument, then the words pushed.
void omNativeIF_returnVoid();
void omNativeIF_returnInt(std::int32_t value);
void omNativeIF_returnFloat(float value);
void omNativeIF_returnLong(const std::uint32_t* words);
void omNativeIF_returnDouble(std::uint32_t low, std::uint32_t high);
void omNativeIF_returnStringFromUtf8(const char* text);

}  // namespace quor
