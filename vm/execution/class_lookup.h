// Classes as values: lookup by name, array classes, subtype tests, object, array and
// String creation, and the identity hash. VM thread only.
#pragma once

#include <cstdint>
#include <string>

#include "vm/rom/vm_records.h"

namespace quor {

constexpr std::uint32_t kIdentityHashSeed = 0xCAFEBABE;
constexpr std::uint32_t kMaxArrayLength = 16777216;

ClassRecord* getRawClass(const char* name);
ClassRecord* classFromNameWithArrays(const char* name, std::uint32_t offset, std::uint32_t length);
// Loads a raw class (raising java/lang/NoClassDefFoundError while no loader can read it).
ClassRecord* getClass(const char* name);
ClassRecord* getArrayClassOf(ClassRecord* clazz);
// A method of a class that is already initialised, found without loading or initialising
// anything; null when the class is not ready or lacks the method.
MethodRecord* findReadyMethod(const char* className, const char* name, const char* descriptor);
char* copyClassName(const ClassRecord* clazz);

bool isAssignableClass(ClassRecord* from, ClassRecord* to);
bool classImplementsInterface(ClassRecord* clazz, ClassRecord* iface);
bool isSuperclassOrSelf(ClassRecord* clazz, ClassRecord* target);

JavaObject* allocInstance(ClassRecord* clazz);
JavaArray* allocArray(ClassRecord* arrayClass, std::int32_t length);
JavaArray* allocMultiArray(ClassRecord* arrayClass, const std::int32_t* sizes, std::uint32_t count);

JavaArray* utf8ToCharArray(const char* bytes, std::uint32_t length, std::uint32_t* chars, bool permanent);
JavaString* newStringFromUtf8(const char* bytes, std::uint32_t length);
JavaString* newStringOnChars(JavaArray* chars, std::uint32_t count);
JavaString* newStringFromChars(const std::uint16_t* chars, std::uint32_t count);
char* getStringContentsSafely(const JavaString* string, char* buffer, std::uint32_t size);
char* stringToMessageBuffer(const JavaString* string);
// The String's text as modified UTF-8, the form of the VM's names (so a class name finds its
// class) and of its messages: every char survives, non-ASCII ones included. Null: "".
std::string javaStringText(const JavaString* string);

std::int32_t computeIdentityHash(JavaObject* object);
// Starts the hash sequence again (every VM start).
void resetIdentityHashSeed();

}  // namespace quor
