// The stack-style native toolkit: field lookup by name and signature, typed accessors
// for fields, statics, array elements and Strings, object creators, and the functions
// that raise Java exceptions, end the VM or find a class.
//
// The creators, nativeThrow* and nativeFindClass run their VM call inside a catch frame:
// a Java exception there is handed to the native's caller (thrown as soon as the
// native returns; the creators then give NULL), so after any of them reported a
// failure the native only releases what it holds and returns. The accessors are plain
// loads and stores that trust their arguments: natives check nulls and indexes.
#pragma once

#include <cstdint>
#include <string>

#include "vm/rom/vm_records.h"

namespace quor {

// The field's offset word: the word index (from the first field) of an instance field,
// the storage address of a static one. A missing field ends the run.
std::uint32_t getFieldIndex(const char* name, const char* signature, ClassRecord* clazz);
std::uint32_t getFieldIndexByClassName(const char* name, const char* signature, const char* className);
std::uint32_t getBooleanFieldIndex(const char* name, ClassRecord* clazz);
// The record of a static field; a missing or non-static one ends the run.
FieldRecord* getStaticField(const char* name, const char* signature, ClassRecord* clazz);

// Fields by index.
std::int32_t getIntField(std::uint32_t index, const void* object);
void setIntField(std::uint32_t index, void* object, std::int32_t value);
void* getObjectField(std::uint32_t index, const void* object);
void setObjectField(std::uint32_t index, void* object, const void* value);
std::int32_t getBooleanField(std::uint32_t index, const void* object);
void setBooleanField(std::uint32_t index, void* object, std::int32_t value);
std::int8_t getByteField(std::uint32_t index, const void* object);
void setByteField(std::uint32_t index, void* object, std::int32_t value);    // sign-extends from 8 bits
std::int16_t getShortField(std::uint32_t index, const void* object);
void setShortField(std::uint32_t index, void* object, std::int32_t value);   // sign-extends from 16 bits
std::uint32_t getFloatField(std::uint32_t index, const void* object);        // the float's bits
void setFloatField(std::uint32_t index, void* object, std::uint32_t bits);
std::uint32_t* getFloatFieldAddress(std::uint32_t index, void* object);

// Fields by name (looked up in the object's class).
std::int32_t getIntFieldByName(const char* name, const char* signature, const void* object);
void setIntFieldByName(const char* name, const char* signature, void* object, std::int32_t value);
void* getObjectFieldByName(const char* name, const char* signature, const void* object);
void setObjectFieldByName(const char* name, const char* signature, void* object, const void* value);
std::int64_t getLongFieldByName(const char* name, const void* object);
void setLongFieldByName(const char* name, void* object, std::uint32_t low, std::uint32_t high);
std::uint32_t getFloatFieldByName(const char* name, const void* object);
void setFloatFieldByName(const char* name, void* object, std::uint32_t bits);
std::uint64_t getDoubleFieldByName(const char* name, const void* object);  // the double's bits
void setDoubleFieldByName(const char* name, void* object, std::uint32_t low, std::uint32_t high);

// Statics by class name (the class is loaded when needed; a missing one throws).
std::int32_t getStaticIntField(const char* name, const char* signature, const char* className);
void setStaticIntField(const char* name, const char* signature, const char* className, std::int32_t value);
void* getStaticObjectField(const char* name, const char* signature, const char* className);
void setStaticObjectField(const char* name, const char* signature, const char* className, void* value);
std::int64_t getStaticLongField(const char* name, const char* className);
void setStaticLongField(const char* name, const char* className, std::uint32_t low, std::uint32_t high);
std::uint32_t getStaticFloatField(const char* name, const char* className);
void setStaticFloatField(const char* name, const char* className, std::uint32_t bits);
std::uint64_t getStaticDoubleField(const char* name, const char* className);
void setStaticDoubleField(const char* name, const char* className, std::uint32_t low, std::uint32_t high);

// Arrays: lengths (word 2), element data (valid while the array is pinned), elements.
std::int32_t getIntArrayLength(const void* array);
std::int32_t getObjectArrayLength(const void* array);
std::int32_t getBooleanArrayLength(const void* array);
std::int32_t getByteArrayLength(const void* array);
std::int32_t getShortArrayLength(const void* array);
std::int32_t getFloatArrayLength(const void* array);
std::int32_t* getIntArrayData(void* array);
std::int8_t* getByteArrayData(void* array);
std::int16_t* getShortArrayData(void* array);
std::uint32_t* getFloatArrayData(void* array);
std::int32_t getIntArrayElement(const void* array, std::int32_t i);
void setIntArrayElement(void* array, std::int32_t i, std::int32_t value);
void* getObjectArrayElement(const void* array, std::int32_t i);
void setObjectArrayElement(void* array, std::int32_t i, const void* value);
std::int32_t getBooleanArrayElement(const void* array, std::int32_t i);  // the byte sign-extended
void setBooleanArrayElement(void* array, std::int32_t i, std::int32_t value);
std::int8_t getByteArrayElement(const void* array, std::int32_t i);
void setByteArrayElement(void* array, std::int32_t i, std::int32_t value);
std::int16_t getShortArrayElement(const void* array, std::int32_t i);
void setShortArrayElement(void* array, std::int32_t i, std::int32_t value);
std::uint32_t getFloatArrayElement(const void* array, std::int32_t i);
void setFloatArrayElement(void* array, std::int32_t i, std::uint32_t bits);

// Strings.
JavaString* stringLock(JavaString* string);  // pins the String and its char[]
int stringUnlock(JavaString* string);        // the result of unpinning the char[]
std::int32_t getStringLength(const JavaString* string);
std::uint16_t* getStringChars(JavaString* string);       // value[offset]; valid while pinned
std::uint16_t* getStringValueData(JavaString* string);   // value[0]
std::int32_t getStringOffset(const JavaString* string);
// The String's text as UTF-8 (each UTF-16 unit on its own, as the VM's converter does).
std::string getStringUtf8(JavaString* string);

// Creators: NULL after handing the exception (OutOfMemoryError, NegativeArraySizeException
// ...) to the caller. The two String creators end the run instead.
JavaArray* nativeNewByteArray(const void* source, std::int32_t n);
JavaArray* nativeNewIntArray(const void* source, std::int32_t n);
JavaArray* nativeNewBooleanArray(const void* source, std::int32_t n);
JavaArray* nativeNewStringArray(std::int32_t n);
JavaArray* nativeNewObjectArray(ClassRecord* elementClass, std::int32_t n);
JavaObject* nativeNewObject(ClassRecord* clazz);
JavaString* nativeNewStringFromUtf8(const char* bytes, std::int32_t byteCount);
JavaString* nativeNewStringFromChars(const std::uint16_t* chars, std::int32_t count);
JavaArray* nativeNewIntMatrix(std::int32_t rows, std::int32_t columns);

// Exceptions, fatal errors, the exit and class lookup.
void nativeThrow(const char* className);
void nativeThrowWithMessage(const char* className, const char* message);
void nativeThrowOutOfMemory();
[[noreturn]] void nativeFatalError(const char* message);
[[noreturn]] void nativeFatalOutOfMemory();
[[noreturn]] void nativeExitVm(int code);
// The class, loaded and linked; NULL (and nothing pending) when that threw.
ClassRecord* nativeFindClass(const char* className);
// The running native's first argument word: its receiver.
JavaObject* getNativeReceiver();

}  // namespace quor
