// The slow path: the instructions that resolve a constant-pool entry, object and
// array creation, wide and the custom-code instruction. RAM
// bytecode is rewritten into its quick form as the instruction first resolves, so the
// loop runs it directly from then on; ROM bytecode is never written and an unquickened
// ROM instruction is resolved again on every execution.
#include <cstdio>

#include "interp/engine/engine.h"
#include "vm/rom/opcodes.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/inline_cache.h"
#include "vm/rom/name_table.h"
#include "vm/execution/resolution.h"
#include "vm/rom/rom_image.h"
#include "vm/execution/threads.h"
#include "vm/support/vm_fatal.h"

namespace quor::engine {

// Carries out one instruction, chosen by the opcode passed in rather than by the byte at R.ip,
// with helpers for field accesses, calls, wide and custom code. They share the registers in R:
// operands are read at R.ip, values move over R.sp and pool entries come from R.cp. The usual
// order is to resolve, start class initialisation if needed, rewrite, then perform the work and
// step R.ip past the instruction. Leaving R.ip in place makes the same instruction execute again,
// which class initialisation and rewritten instance-field accesses rely on.
JavaObject* newInstanceOf(ClassRecord* clazz);
void newMultiArray(ClassRecord* arrayClass, std::uint32_t dims);

namespace {

// Judges the address in R.ip, so it must be asked before R.ip is advanced.
bool rewritable() { return !isRomBytecodeAddress(R.ip); }

// Rewrites the current instruction; a breakpoint over it keeps its place (the debugger
// agent writes the covered opcode back when the breakpoint goes).
void quicken(std::uint8_t quick) {
  if (R.ip[0] != OP_BREAKPOINT) R.ip[0] = quick;
}
// The operand is stored high byte first and must fit 16 bits: 0x1234 becomes 0x12, 0x34. It
// overwrites the pool index, so callers read that index beforehand.
void quicken(std::uint8_t quick, std::uint32_t operand) {
  R.ip[1] = static_cast<std::uint8_t>(operand >> 8);
  R.ip[2] = static_cast<std::uint8_t>(operand);
  quicken(quick);
}

// Callers dereference the result unchecked; a failed lookup has to leave through the throw.
MethodRecord* resolveMethod(std::uint32_t index, bool isStatic) {
  MethodRecord* m = resolveMethodEntry(R.cp, index, isStatic, currentClass());
  if (!m) throwNoSuchMemberError(R.cp, index);
  return m;
}

FieldRecord* resolveField(std::uint32_t index, bool isStatic, std::uint8_t opcode) {
  FieldRecord* f = resolveFieldEntry(R.cp, index, isStatic, opcode, currentClass());
  if (!f) throwNoSuchMemberError(R.cp, index);
  return f;
}

// Width is tested before the reference flag, so a two-word field gets the two-word form. Stores
// have no separate reference form.
std::uint8_t fieldQuickForm(std::uint8_t op, std::uint32_t flags) {
  bool two = flags & FIELD_TWO_WORDS, ref = flags & FIELD_REFERENCE;
  switch (op) {
    case OP_GETSTATIC: return two ? OP_GETSTATIC2_QUICK : ref ? OP_GETSTATIC_QUICK_REF : OP_GETSTATIC_QUICK;
    case OP_PUTSTATIC: return two ? OP_PUTSTATIC2_QUICK : OP_PUTSTATIC_QUICK;
    case OP_GETFIELD: return two ? OP_GETFIELD2_QUICK : ref ? OP_GETFIELD_QUICK_REF : OP_GETFIELD_QUICK;
    default: return two ? OP_PUTFIELD2_QUICK : OP_PUTFIELD_QUICK;
  }
}

void fieldAccess(std::uint8_t op) {
  bool isStatic = op == OP_GETSTATIC || op == OP_PUTSTATIC;
  FieldRecord* f = resolveField(u2(R.ip + 1), isStatic, op);
  bool two = f->accessFlags & FIELD_TWO_WORDS;
  if (isStatic) {
    // Returns before the rewrite and with the stack untouched, so the instruction can start afresh
    // once the class is initialised.
    if (needsInit(f->clazz.get())) return;
    if (rewritable()) quicken(fieldQuickForm(op, f->accessFlags));
    auto* slot = fromVmWord<std::uint32_t>(f->slot);
    if (op == OP_GETSTATIC) {
      push(slot[0]);
      if (two) push(slot[1]);
    } else {
      // Mirrors the load, which pushes slot[0] first and leaves slot[1] on top.
      if (two) slot[1] = pop();
      slot[0] = pop();
    }
    R.ip += 3;
    return;
  }
  // The field's word index replaces the pool index as operand. The direct access below therefore
  // runs for ROM bytecode only.
  if (rewritable()) {
    // The quick form at the same address performs the access.
    quicken(fieldQuickForm(op, f->accessFlags), f->slot);
    return;
  }
  if (op == OP_GETFIELD) {
    std::uint32_t ref = R.sp[0];
    if (!ref) throwNull();
    auto* object = fromVmWord<JavaObject>(ref);
    // The first word overwrites the reference in its own stack slot; only a second word needs a
    // push.
    R.sp[0] = object->fields[f->slot];
    if (two) push(object->fields[f->slot + 1]);
  } else {
    std::uint32_t words = two ? 2 : 1;
    // The reference lies under the value: at sp[-1] for one word, sp[-2] for two.
    std::uint32_t ref = R.sp[-static_cast<std::int32_t>(words)];
    if (!ref) throwNull();
    auto* object = fromVmWord<JavaObject>(ref);
    // With two words, i = 0 reads sp[-1] and i = 1 reads sp[0]; the cast turns the wrapped
    // unsigned difference back into a negative index.
    for (std::uint32_t i = 0; i < words; ++i) object->fields[f->slot + i] = R.sp[static_cast<std::int32_t>(i + 1 - words)];
    R.sp -= words + 1;
  }
  R.ip += 3;
}

void invoke(std::uint8_t op) {
  std::uint32_t index = u2(R.ip + 1);
  if (op == OP_INVOKESTATIC) {
    MethodRecord* m = resolveMethod(index, true);
    if (needsInit(m->clazz.get())) return;
    if (rewritable()) quicken(OP_INVOKESTATIC_QUICK);
    // A static call has no receiver, so the class itself is passed. R.ip still marks the call here
    // and moves on before invokeMethod can switch it to the callee.
    precheckBeforeCall(m, toVmWord(m->clazz.get()));
    R.ip += 3;
    invokeMethod(m);
    return;
  }
  MethodRecord* m = resolveMethod(index, false);
  // The count includes the receiver, the deepest argument: with three words it is at sp[-2], with
  // one at sp[0].
  std::uint32_t words = op == OP_INVOKEINTERFACE ? R.ip[3] : m->argumentWords;
  std::uint32_t receiver = R.sp[1 - static_cast<std::int32_t>(words)];
  ClassRecord* me = currentClass();
  MethodRecord* target = m;
  if (op == OP_INVOKESPECIAL) {
    bool plain = (m->accessFlags & ACC_PRIVATE) || m->nameKey() == (wellKnownClasses()->initNameType & 0xFFFF);
    // A super call searches from the direct superclass. If C extends B extends A and the pool
    // names A.f, an override in B is the one called.
    if (!plain && (me->accessFlags & ACC_SUPER) && m->clazz.get() != me && me->superclass &&
        isSuperclassOrSelf(me, m->clazz.get())) {
      target = lookupOverridingMethod(me->superclass.get(), m);
      if (!target) missingReceiverMethod(me->superclass.get(), m);
    }
    // The quick form calls the pool's method: only when that is the target.
    if (target == m && rewritable()) quicken(OP_INVOKESPECIAL_QUICK);
    if (!receiver) throwNull();
  } else {
    if (!receiver) throwNull();
    ClassRecord* receiverClass = fromVmWord<JavaObject>(receiver)->clazz.get();
    if (op == OP_INVOKEINTERFACE) {
      // The pool's method belongs to the interface, so the receiver's class is searched by name
      // and type instead.
      target = lookupMethodByKey(receiverClass, m->nameTypeKey, me);
      if (!target || (target->accessFlags & ACC_STATIC)) missingReceiverMethod(receiverClass, m);
      if (!(target->accessFlags & ACC_PUBLIC)) throwNoSuchMemberError(R.cp, index);
      if (rewritable()) {
        // The entry pairs the target with the receiver class it was found for, and its number
        // takes the place of the pool index.
        std::uint32_t entry = allocInlineCacheEntry(target, R.ip);
        lastReceiverClass(entry) = toVmWord(receiverClass);
        quicken(OP_INVOKEINTERFACE_QUICK, entry);
      }
    } else {
      target = lookupOverridingMethod(receiverClass, m);
      if (!target) missingReceiverMethod(receiverClass, m);
      if (rewritable()) {
        // Such a method cannot be overridden, so the pool's own method is right for every receiver
        // and no cache entry is spent.
        if ((m->accessFlags & (ACC_PRIVATE | ACC_FINAL)) || (m->clazz.get()->accessFlags & ACC_FINAL)) {
          quicken(OP_INVOKESPECIAL_QUICK);
        } else {
          std::uint32_t entry = allocInlineCacheEntry(target, R.ip);
          lastReceiverClass(entry) = toVmWord(receiverClass);
          quicken(OP_INVOKEVIRTUAL_QUICK, entry);
        }
      }
    }
  }
  precheckBeforeCall(target, receiver);
  // invokeinterface has two more operand bytes after the index, the first being the argument
  // count.
  R.ip += op == OP_INVOKEINTERFACE ? 5 : 3;
  invokeMethod(target);
}

void wide() {
  std::uint8_t inner = R.ip[1];
  std::uint32_t index = u2(R.ip + 2);
  switch (inner) {
    case OP_ILOAD: case OP_FLOAD: case OP_ALOAD: push(R.lp[index]); break;
    case OP_LLOAD: case OP_DLOAD: push(R.lp[index]); push(R.lp[index + 1]); break;
    case OP_ISTORE: case OP_FSTORE: case OP_ASTORE: R.lp[index] = pop(); break;
    case OP_LSTORE: case OP_DSTORE: R.lp[index + 1] = pop(); R.lp[index] = pop(); break;
    case OP_IINC:
      // The 16-bit constant is sign-extended: 0xFFFF subtracts 1.
      R.lp[index] += static_cast<std::uint32_t>(static_cast<std::int32_t>(s2(R.ip + 4)));
      R.ip += 6;
      return;
    default: throwWithMessage("java/lang/VerifyError", "Illegal WIDE bytecode extension");
  }
  R.ip += 4;
}

void customCode() {
  // The frame's first operand holds the callback. R.ip is not advanced here, so unless the
  // callback changes it the instruction runs again, until that slot is zero.
  auto callback = fromVmWord<void>(R.fp->operands()[0]);
  if (callback) {
    reinterpret_cast<CustomCodeCallback>(callback)(nullptr);
    return;
  }
  // A finished step function: the frame goes without a result.
  popMethodFrame();
  // Tested after the pop, when R.ip is no longer the finished frame's own.
  if (reinterpret_cast<std::uintptr_t>(R.ip) == KILLTHREAD) terminateCurrentThread();
}

}  // namespace

void slowInterpret(std::uint8_t op) {
  const std::uint8_t* ip = R.ip;
  switch (op) {
    case OP_GETSTATIC: case OP_PUTSTATIC: case OP_GETFIELD: case OP_PUTFIELD: fieldAccess(op); break;
    case OP_INVOKEVIRTUAL: case OP_INVOKESPECIAL: case OP_INVOKESTATIC: case OP_INVOKEINTERFACE: invoke(op); break;
    case OP_NEW: {
      ClassRecord* clazz = resolveClassEntry(R.cp, u2(ip + 1), currentClass());
      // Checked before initialisation and rewriting, so a class that cannot be instantiated does
      // not get the quick form.
      if (clazz->accessFlags & (ACC_INTERFACE | ACC_ABSTRACT)) {
        throwWithMessage("java/lang/InstantiationError", "Cannot instantiate bad class");
      }
      if (needsInit(clazz)) break;
      if (rewritable()) quicken(OP_NEW_QUICK);
      push(toVmWord(newInstanceOf(clazz)));
      R.ip += 3;
      break;
    }
    case OP_NEWARRAY: {
      std::int32_t length = static_cast<std::int32_t>(R.sp[0]);
      std::uint8_t type = ip[1];
      // The type byte indexes primitiveArrays, so the range check must come first.
      if (type < T_BOOLEAN || type > T_LONG) throwWithMessage("java/lang/VerifyError", "Illegal array type");
      if (length < 0) throwByClassName("java/lang/NegativeArraySizeException");
      R.sp[0] = toVmWord(allocArray(fromVmWord<ClassRecord>(wellKnownClasses()->primitiveArrays[type]), length));
      R.ip += 2;
      break;
    }
    case OP_ANEWARRAY: {
      ClassRecord* arrayClass = getArrayClassOf(resolveClassEntry(R.cp, u2(ip + 1), currentClass()));
      // The pool entry names the element class, so the array class is kept in a cache entry whose
      // number becomes the operand.
      if (rewritable()) quicken(OP_ANEWARRAY_QUICK, allocInlineCacheEntry(arrayClass, R.ip));
      std::int32_t length = static_cast<std::int32_t>(R.sp[0]);
      if (length < 0) throwByClassName("java/lang/NegativeArraySizeException");
      R.sp[0] = toVmWord(allocArray(arrayClass, length));
      R.ip += 3;
      break;
    }
    case OP_CHECKCAST: case OP_INSTANCEOF: {
      ClassRecord* clazz = resolveClassEntry(R.cp, u2(ip + 1), currentClass());
      if (rewritable()) quicken(op == OP_CHECKCAST ? OP_CHECKCAST_QUICK : OP_INSTANCEOF_QUICK);
      std::uint32_t ref = R.sp[0];
      // Null is an instance of nothing: instanceof yields 0, while checkcast lets it pass and
      // leaves it on the stack.
      bool instance = ref && isInstance(ref, clazz);
      if (op == OP_INSTANCEOF) R.sp[0] = instance ? 1 : 0;
      else if (ref && !instance) throwByClassName("java/lang/ClassCastException");
      R.ip += 3;
      break;
    }
    case OP_WIDE: wide(); break;
    case OP_MULTIANEWARRAY: {
      ClassRecord* clazz = resolveClassEntry(R.cp, u2(ip + 1), currentClass());
      if (rewritable()) quicken(OP_MULTIANEWARRAY_QUICK);
      // The rewrite changed only the opcode, so ip[3] still holds the dimension count.
      newMultiArray(clazz, ip[3]);
      break;
    }
    case OP_CUSTOM_CODE: customCode(); break;
    default: vmFatalErrorf("Illegal bytecode %d", op);
  }
}

}  // namespace quor::engine
