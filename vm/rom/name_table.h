// Name tables at run time: the name, class and interned-string tables of the ROM
// image, extended by entries in permanent space; keys, descriptor conversions and
// member lookup by NameTypeKey.
//
// The table-parameter forms serve tests and tools; the plain forms use the image's
// tables. VM thread only.
#pragma once

#include <cstdint>

#include "vm/rom/vm_records.h"

namespace quor {

// ---- names ----
NameEntry* nameTableLookupOrAdd(NameTable* table, const char* bytes, std::uint32_t length);
const char* nameTableKeyToName(NameTable* table, std::uint32_t key, std::uint32_t* length);
NameEntry* lookupOrAddName(const char* bytes, std::uint32_t offset, std::uint32_t length);
NameEntry* lookupOrAddNameC(const char* name);
std::uint16_t nameKeyOf(const char* bytes, std::uint32_t offset, std::uint32_t length);
const char* keyToName(std::uint32_t key, std::uint32_t* length);

// ---- classes ----
ClassRecord* classTableFindOrAdd(NameTable* table, NameEntry* package, NameEntry* base);
ClassRecord* classTableByKey(NameTable* table, std::uint32_t key);
ClassRecord* findOrAddClassRecord(NameEntry* package, NameEntry* base);
// The record for an internal class name ("java/lang/String", "[[I"), created raw when new.
ClassRecord* classRecordForName(const char* name, std::uint32_t length);
// Finds the record without creating it; null when absent.
ClassRecord* findClassRecordByName(const char* name, std::uint32_t length);
ClassRecord* classByKey(std::uint32_t key);
// The array class of depth (1..255) over a primitive letter or a class key.
ClassRecord* findArrayClass(std::uint32_t depth, std::uint32_t baseKey);
// Internal name ("java/lang/String", "[Ljava/lang/String;") into buffer, truncated to size - 1.
char* getClassNameBuffer(const ClassRecord* clazz, char* buffer, std::uint32_t size);

// ---- descriptors and keys ----
std::uint16_t fieldDescriptorToKey(const char* bytes, std::uint32_t offset, std::uint32_t length);
std::uint16_t methodDescriptorToKey(const char* bytes, std::uint32_t offset, std::uint32_t length);
std::uint32_t nameAndTypeKeyOf(const char* name, const char* descriptor);
char* change_Key_to_FieldSignature_inBuffer(std::uint32_t key, char* buffer, std::int32_t size);
char* change_Key_to_MethodSignature_inBuffer(std::uint32_t key, char* buffer, std::int32_t size);
char* fieldSignatureOfKey(std::uint32_t key);
char* methodSignatureOfKey(std::uint32_t key);

// ---- members ----
FieldRecord* lookupFieldByKey(ClassRecord* clazz, std::uint32_t nameTypeKey);
MethodRecord* lookupMethodByKey(ClassRecord* clazz, std::uint32_t nameTypeKey, ClassRecord* caller);
MethodRecord* lookupOverridingMethod(ClassRecord* receiver, MethodRecord* resolved);
MethodRecord* findStaticMethod(ClassRecord* clazz, std::uint32_t nameTypeKey);

// ---- interned strings ----
JavaString* internString(const char* bytes, std::uint32_t length, bool create);

// ---- VM end ----
void purgeRuntimeTableEntries();

}  // namespace quor
