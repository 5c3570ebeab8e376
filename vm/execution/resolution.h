// Constant-pool resolution of class, field and method entries, and the access rules.
#pragma once

#include <cstdint>

#include "vm/rom/opcodes.h"
#include "vm/rom/vm_records.h"

namespace quor {

bool isClassAccessible(ClassRecord* from, ClassRecord* target);
void checkClassAccess(ClassRecord* target, ClassRecord* from);
bool isMemberAccessible(ClassRecord* from, std::uint32_t flags, ClassRecord* declaring, ClassRecord* referenced);

ClassRecord* resolveClassEntry(ConstantPool* pool, std::uint32_t index, ClassRecord* from);
// Null: no such field (the caller raises NoSuchFieldError).
FieldRecord* resolveFieldEntry(ConstantPool* pool, std::uint32_t index, bool expectStatic, std::uint8_t opcode,
                               ClassRecord* from);
// Null: no such method (the caller raises NoSuchMethodError).
MethodRecord* resolveMethodEntry(ConstantPool* pool, std::uint32_t index, bool expectStatic, ClassRecord* from);
void markPoolEntryResolved(ConstantPool* pool, std::uint32_t index, const void* target);

}  // namespace quor
