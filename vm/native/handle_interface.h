// The handle-style native interface (omHandleIF): natives of this style never hold a
// raw object address across a VM call. Every object lives in a handle, a native
// variable registered on TemporaryRoots, so the collector keeps the object alive and
// updates the variable when it moves the object. Arguments are read by index
// (0 = the receiver, 1 = the first argument, long and double take two), fields are
// reached through field IDs (FieldRecord addresses), exceptions are left pending and
// thrown when the native returns, and results go back through the return functions.
// Every parameter read is checked against the running method's record: an index outside
// its arguments (0 of a static native, a long from the last word) ends the run at the
// first read, naming the native.
//
// A native of this style runs: mark = omHandleIF_getHandleMark(); declare handles; read
// parameters; work; omHandleIF_releaseHandles(mark); return through a return function.
//
// Accessors trust their arguments (a handle holds an object of the right kind, a field
// ID belongs to its class), except where NULL is answered with -1 below.
#pragma once

#include <cstdint>

#include "vm/rom/vm_records.h"

namespace quor {

struct VmThread;

// A handle: the address of a native variable holding an object address (or NULL).
using OmHandle = void**;
using OmFieldId = FieldRecord*;

constexpr std::int32_t kHandleInterfaceVersion = 0x10000;

// Handle scopes, version, classes and exceptions.
std::uint32_t omHandleIF_getHandleMark();
void omHandleIF_releaseHandles(std::uint32_t mark);
// Stores NULL in the variable and registers it as a root until released.
void omHandleIF_declareHandle(OmHandle handle);
// Releases the handles, then returns the handle's object as the native's result.
void omHandleIF_releaseHandlesAndReturnObject(OmHandle handle, std::uint32_t mark);
std::int32_t omHandleIF_getVersion();
// The class record made or found without loading; stored only when it is an array class
// or ready (else NULL is stored).
ClassRecord* omHandleIF_findClass(const char* className, OmHandle out);
void omHandleIF_getSuperClass(OmHandle clazz, OmHandle out);
std::int32_t omHandleIF_isAssignableFrom(OmHandle from, OmHandle to);
// Records a pending exception, thrown when the native returns: 0, or -1 when no native
// runs or the class cannot be found. The texts are copied when recorded.
std::int32_t omHandleIF_throwNew(const char* className, const char* message);
[[noreturn]] void omHandleIF_fatalError(const char* message);
// Stores the object's class (word 0) into the out handle.
void omHandleIF_getObjectClass(OmHandle object, OmHandle out);
// 1 for the object's class itself, java/lang/Object and the class's superclasses;
// interfaces are not considered.
std::int32_t omHandleIF_isInstanceOf(OmHandle object, OmHandle clazz);

// Field IDs: NULL for an empty class handle, a missing field or one of the other kind.
OmFieldId omHandleIF_getFieldId(OmHandle clazz, const char* name, const char* signature);
OmFieldId omHandleIF_getStaticFieldId(OmHandle clazz, const char* name, const char* signature);

// Field, static, array-element and parameter accessors for the nine types. Writes of
// Boolean and Char zero-extend, of Byte and Short sign-extend into the word.
#define QUOR_HANDLE_IF_TYPED(T, CT)                                                           \
  CT omHandleIF_get##T##Field(OmHandle object, OmFieldId field);                             \
  void omHandleIF_set##T##Field(OmHandle object, OmFieldId field, CT value);                 \
  CT omHandleIF_getStatic##T##Field(OmHandle clazz, OmFieldId field);                        \
  void omHandleIF_setStatic##T##Field(OmHandle clazz, OmFieldId field, CT value);            \
  CT omHandleIF_get##T##ArrayElement(OmHandle array, std::int32_t index);                    \
  void omHandleIF_set##T##ArrayElement(OmHandle array, std::int32_t index, CT value);        \
  CT omHandleIF_getParamAs##T(std::int32_t index);
QUOR_HANDLE_IF_TYPED(Boolean, std::uint8_t)
QUOR_HANDLE_IF_TYPED(Byte, std::int8_t)
QUOR_HANDLE_IF_TYPED(Char, std::uint16_t)
QUOR_HANDLE_IF_TYPED(Short, std::int16_t)
QUOR_HANDLE_IF_TYPED(Int, std::int32_t)
QUOR_HANDLE_IF_TYPED(Long, std::int64_t)
QUOR_HANDLE_IF_TYPED(Float, float)
QUOR_HANDLE_IF_TYPED(Double, double)
#undef QUOR_HANDLE_IF_TYPED

// Object members take an out handle for reads and a value handle for writes.
void omHandleIF_getObjectField(OmHandle object, OmFieldId field, OmHandle out);
void omHandleIF_setObjectField(OmHandle object, OmFieldId field, OmHandle value);
void omHandleIF_getStaticObjectField(OmHandle clazz, OmFieldId field, OmHandle out);
void omHandleIF_setStaticObjectField(OmHandle clazz, OmFieldId field, OmHandle value);
void omHandleIF_getObjectArrayElement(OmHandle array, std::int32_t index, OmHandle out);
void omHandleIF_setObjectArrayElement(OmHandle array, std::int32_t index, OmHandle value);
void omHandleIF_getParamAsObject(std::int32_t index, OmHandle out);

// Strings and arrays.
// The String's count, or -1 for NULL.
std::int32_t omHandleIF_getStringLength(OmHandle string);
// Copies characters start .. start + n - 1 as UTF-16 units; nothing unless the range
// lies inside the String and n is at least 1.
void omHandleIF_getStringRegion(OmHandle string, std::int32_t start, std::int32_t n, std::uint16_t* destination);
// New Strings; allocation failure throws OutOfMemoryError, which releases the handles.
void omHandleIF_newString(const std::uint16_t* chars, std::int32_t n, OmHandle out);
void omHandleIF_newStringUtf(const char* utf8, OmHandle out);
// The array's length, or -1 for NULL.
std::int32_t omHandleIF_getArrayLength(OmHandle array);
// Byte copies out of and into the element data; a range outside the array copies nothing.
void omHandleIF_getRawArrayRegion(OmHandle array, std::int32_t byteOffset, std::int32_t byteCount, void* destination);
void omHandleIF_setRawArrayRegion(OmHandle array, std::int32_t byteOffset, std::int32_t byteCount, const void* source);

// Parameters and results.
void omHandleIF_getThis(OmHandle out);
// The class that declares the running native.
void omHandleIF_getClassPointer(OmHandle out);
// Removes the native's arguments from the operand stack; the current thread.
VmThread* omHandleIF_popArguments();
void omHandleIF_returnVoid();
void omHandleIF_returnInt(std::int32_t value);
void omHandleIF_returnLong(std::uint32_t low, std::uint32_t high);
void omHandleIF_returnFloat(std::uint32_t bits);
void omHandleIF_returnDouble(std::uint32_t low, std::uint32_t high);

}  // namespace quor
