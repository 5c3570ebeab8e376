// Constant-pool resolution and access checks (see resolution.h).
#include "vm/execution/resolution.h"

#include <cstdio>
#include <string>

#include "vm/classfile/class_restriction.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// Turns symbolic constant-pool entries into pointers to class, field and method records, and
// enforces Java's access rules on the way. An entry is resolved at its first use: the class it
// names comes first, then the member is looked up and checked, and the pointer replaces the
// symbolic value so that later uses skip that work. Checks that depend on the instruction, such as
// static against instance, are repeated at every use. A member that cannot be found gives null,
// while a forbidden or mismatched one raises a Java error.
std::string nameOf(const ClassRecord* c) {
  char name[512];
  return getClassNameBuffer(c, name, sizeof name);
}

// The name key is the low half of the word: 0x00050012 looks up 0x0012. A key without a name gives
// "?", so building an error message cannot fail here.
std::string memberName(std::uint32_t nameTypeKey) {
  std::uint32_t length = 0;
  const char* bytes = keyToName(nameTypeKey & 0xFFFF, &length);
  return bytes ? std::string(bytes, length) : "?";
}

// The text is copied into the VM's own buffer, and cut to its size, so the thrown message does not
// point into a temporary string.
[[noreturn]] void raise(const char* className, const std::string& message) {
  std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, "%s", message.c_str());
  throwWithMessage(className, vmMessageBuffer);
}

// Compares the stored words, not the characters, and so relies on equal package names sharing one
// word.
bool samePackage(const ClassRecord* a, const ClassRecord* b) { return a->packageName.word == b->packageName.word; }

bool isProperSuperclass(const ClassRecord* candidate, const ClassRecord* of) {
  // The walk starts at the superclass, so a class does not count as its own superclass.
  for (const ClassRecord* c = of->superclass.get(); c; c = c->superclass.get()) {
    if (c == candidate) return true;
  }
  return false;
}

void incompatibleMethod(const MethodRecord* m) {
  raise("java/lang/IncompatibleClassChangeError", "Incompatible class change: " + nameOf(m->clazz.get()) + "." +
                                                      memberName(m->nameTypeKey) + methodSignatureOfKey(m->typeKey()));
}

}  // namespace

bool isClassAccessible(ClassRecord* from, ClassRecord* target) {
  // A null from stands for no referring class and passes every check, so the message in
  // checkClassAccess is built only with a real one.
  return !from || from == target || (target->accessFlags & ACC_PUBLIC) || samePackage(from, target);
}

void checkClassAccess(ClassRecord* target, ClassRecord* from) {
  if (!isClassAccessible(from, target)) {
    raise("java/lang/IllegalAccessError", "Cannot access class " + nameOf(target) + " from class " + nameOf(from));
  }
}

bool isMemberAccessible(ClassRecord* from, std::uint32_t flags, ClassRecord* declaring, ClassRecord* referenced) {
  if (!from || from == declaring || (flags & ACC_PUBLIC)) return true;
  // The declaring class itself has already been let through, so any other class is refused here,
  // even in the same package.
  if (flags & ACC_PRIVATE) return false;
  if (samePackage(from, declaring)) return true;
  if (!(flags & ACC_PROTECTED)) return false;
  if (!isProperSuperclass(declaring, from)) return false;
  // Protected access from another package also depends on the class named in the reference. If B
  // and C both extend A, B may reach A's protected member through A, B or a subclass of B, but not
  // through C.
  return referenced == from || isProperSuperclass(referenced, from) || isProperSuperclass(from, referenced);
}

void markPoolEntryResolved(ConstantPool* pool, std::uint32_t index, const void* target) {
  // This overwrites the symbolic value, so callers must have read what they need from the entry
  // beforehand. The tag bit tells later readers that the word is now a pointer.
  pool->entry(index) = toVmWord(target);
  pool->tags()[index] |= CONSTANT_RESOLVED;
}

ClassRecord* resolveClassEntry(ConstantPool* pool, std::uint32_t index, ClassRecord* from) {
  std::uint8_t tag = pool->tag(index);
  if (tag & CONSTANT_RESOLVED) return fromVmWord<ClassRecord>(pool->entry(index));
  if (tag != CONSTANT_Class) throwWithMessage("java/lang/VirtualMachineError", "Illegal CONSTANT_Class reference");
  // Even before it is resolved, a class entry holds the word of a ClassRecord, which may not be
  // loaded yet.
  auto* clazz = fromVmWord<ClassRecord>(pool->entry(index));
  checkRestrictedClass(clazz);
  if (clazz->isArray()) {
    loadArrayElementClass(asArrayClass(clazz));
  } else if (clazz->status == CLASS_RAW) {
    char name[512];
    getClass(getClassNameBuffer(clazz, name, sizeof name));  // raises until a loader can read it
  }
  // The check comes before the marking, so a refused class stays unresolved and is checked again
  // at the next use.
  checkClassAccess(clazz, from);
  markPoolEntryResolved(pool, index, clazz);
  return clazz;
}

FieldRecord* resolveFieldEntry(ConstantPool* pool, std::uint32_t index, bool expectStatic, std::uint8_t opcode,
                               ClassRecord* from) {
  FieldRecord* field;
  ClassRecord* resolvedClass = nullptr;
  bool fresh = !(pool->tag(index) & CONSTANT_RESOLVED);
  if (!fresh) {
    field = fromVmWord<FieldRecord>(pool->entry(index));
  } else {
    std::uint32_t entry = pool->entry(index);
    // The high half of the entry is the index of the name and type, the low half that of the
    // class: 0x00070003 means entries 7 and 3.
    std::uint32_t nameTypeKey = pool->entry(entry >> 16);
    resolvedClass = resolveClassEntry(pool, entry & 0xFFFF, from);
    if (resolvedClass->isArray() || resolvedClass->status == CLASS_ERROR) return nullptr;
    field = lookupFieldByKey(resolvedClass, nameTypeKey);
    if (!field) return nullptr;
  }
  ClassRecord* declaring = field->clazz.get();
  // Checked for resolved entries too, since static and instance instructions can share one pool
  // entry.
  if (static_cast<bool>(field->accessFlags & ACC_STATIC) != expectStatic) {
    raise("java/lang/IncompatibleClassChangeError",
          "Incompatible class change: " + nameOf(declaring) + "." + memberName(field->nameTypeKey));
  }
  // This also has to run for resolved entries: a read may have resolved the field earlier, and a
  // later write from another class must still be refused.
  if ((field->accessFlags & ACC_FINAL) && (opcode == OP_PUTSTATIC || opcode == OP_PUTFIELD) && from != declaring) {
    raise("java/lang/IllegalAccessError", "Cannot modify final field " + nameOf(declaring) + "." +
                                              memberName(field->nameTypeKey) + " from class " + nameOf(from));
  }
  if (fresh) {
    if (!isMemberAccessible(from, field->accessFlags, declaring, resolvedClass)) {
      raise("java/lang/IllegalAccessError", "Cannot access " + nameOf(declaring) + "." +
                                                memberName(field->nameTypeKey) + " from class " + nameOf(from));
    }
    markPoolEntryResolved(pool, index, field);
  }
  return field;
}

MethodRecord* resolveMethodEntry(ConstantPool* pool, std::uint32_t index, bool expectStatic, ClassRecord* from) {
  if (pool->tag(index) & CONSTANT_RESOLVED) {
    auto* method = fromVmWord<MethodRecord>(pool->entry(index));
    if (static_cast<bool>(method->accessFlags & ACC_STATIC) != expectStatic) incompatibleMethod(method);
    return method;
  }
  std::uint8_t tag = pool->tag(index);
  std::uint32_t entry = pool->entry(index);
  std::uint32_t nameTypeKey = pool->entry(entry >> 16);
  ClassRecord* clazz = resolveClassEntry(pool, entry & 0xFFFF, from);
  // The kind of reference must match the class found: an interface method reference needs an
  // interface, and a plain method reference must not name one.
  if ((tag == CONSTANT_InterfaceMethodref) != clazz->isInterface()) {
    throwWithMessage("java/lang/IncompatibleClassChangeError", "Bad field or method reference");
  }
  if (clazz->status == CLASS_ERROR && !clazz->isArray()) return nullptr;
  MethodRecord* method = lookupMethodByKey(clazz, nameTypeKey, from);
  if (!method) return nullptr;
  // Constructors are not inherited.
  bool isConstructor = (method->nameTypeKey & 0xFFFF) == (wellKnownClasses()->initNameType & 0xFFFF);
  // A constructor found in a superclass counts as missing: creating a B with an int fails if only
  // its superclass A has a constructor taking one.
  if (isConstructor && method->clazz.get() != clazz) return nullptr;
  if (static_cast<bool>(method->accessFlags & ACC_STATIC) != expectStatic) incompatibleMethod(method);
  if (!isMemberAccessible(from, method->accessFlags, method->clazz.get(), clazz)) {
    raise("java/lang/IllegalAccessError", "Cannot access " + nameOf(method->clazz.get()) + "." +
                                              memberName(method->nameTypeKey) + " from class " + nameOf(from));
  }
  // Reached only after every check has passed; failed lookups leave the entry symbolic, so the
  // next use tries again.
  markPoolEntryResolved(pool, index, method);
  return method;
}

}  // namespace quor
