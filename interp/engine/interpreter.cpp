// The interpreter loop (see interpreter.h). Registers live in vmRegisters throughout,
// so that every VM call that pushes frames, throws or switches threads sees them; ip
// points at the executing instruction until it completes, which is what the handler
// search and the re-execution after a class-initialisation frame rely on.
#include "interp/engine/interpreter.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <cstdio>
#include <cstring>

#include "interp/engine/engine.h"
#include "interp/engine/opcodes.h"
#include "interp/engine/superinstructions.h"
#include "vm/class_init.h"
#include "vm/class_lookup.h"
#include "vm/exceptions.h"
#include "vm/frames.h"
#include "vm/inline_cache.h"
#include "vm/monitors.h"
#include "vm/name_table.h"
#include "vm/native_invoke.h"
#include "vm/resolution.h"
#include "vm/rom_image.h"
#include "interp/idle/vm_idle_wait.h"
#include "vm/temporary_roots.h"
#include "vm/threads.h"
#include "vm/vm_fatal.h"

namespace quor {

// The application rewriting that runs once per method before its first call; linked in
// when the rewriter is part of the program.
void precheckMethodOnce(MethodRecord* method) __attribute__((weak));

namespace engine {

constexpr std::uint32_t ACC_SYNCHRONIZED = 0x0020;

bool inNativeCall = false;

void throwNull() { throwByClassName("java/lang/NullPointerException"); }

void throwArrayIndex(std::int32_t index) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", index);
  throwWithMessage("java/lang/ArrayIndexOutOfBoundsException", text);
}

void illegalFieldWord(std::uint32_t w) { vmFatalErrorf("Illegal field word %u", w); }

namespace {

// Transfers of control count against the time slice: the reschedule point.
inline void branch(std::int32_t offset) {
  R.ip += offset;
  reschedule();
}

void enterMethodMonitor(MethodRecord* m) {
  JavaObject* lock = (m->accessFlags & ACC_STATIC) ? reinterpret_cast<JavaObject*>(m->clazz.get())
                                                   : fromVmWord<JavaObject>(R.lp[0]);
  R.fp->syncObject = toVmWord(lock);
  enterMonitor(lock);
}

}  // namespace

void invokeMethod(MethodRecord* m) {
  if (m->accessFlags & ACC_NATIVE) {
    inNativeCall = true;
    invokeNativeMethod(m);
    inNativeCall = false;
    return;
  }
  if ((m->accessFlags & ACC_ABSTRACT) || !m->code) {
    char name[256];
    std::uint32_t length = 0;
    const char* method = keyToName(m->nameKey(), &length);
    std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, "Abstract method called: %s.%.*s",
                  getClassNameBuffer(m->clazz.get(), name, sizeof name), static_cast<int>(length), method);
    vmFatalError(vmMessageBuffer);
  }
  pushMethodFrame(m);
  if (m->accessFlags & ACC_SYNCHRONIZED) enterMethodMonitor(m);
}

void missingReceiverMethod(ClassRecord* receiver, MethodRecord* resolved) {
  char cls[256], home[256];
  std::uint32_t length = 0;
  const char* name = keyToName(resolved->nameKey(), &length);
  std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, "Class %s lacks method %s.%.*s",
                getClassNameBuffer(receiver, cls, sizeof cls),
                getClassNameBuffer(resolved->clazz.get(), home, sizeof home), static_cast<int>(length), name);
  vmFatalError(vmMessageBuffer);
}

bool needsInit(ClassRecord* clazz) {
  if (clazz->status == CLASS_READY) return false;
  FrameHeader* before = R.fp;
  ensureClassInitialized(clazz);
  return R.fp != before;
}

bool isInstance(std::uint32_t ref, ClassRecord* target) {
  ClassRecord* c = fromVmWord<JavaObject>(ref)->clazz.get();
  return isSuperclassOrSelf(c, target) || isAssignableClass(c, target);
}

void precheckBeforeCall(MethodRecord* m, std::uint32_t heldRef) {
  if (!precheckMethodOnce || (m->accessFlags & (ACC_NATIVE | ACC_ABSTRACT | METHOD_PRECHECKED))) return;
  // The rewriting may allocate work buffers and so collect: keep the receiver alive.
  TemporaryRootsScope scope;
  pushTemporaryRootWord(&heldRef);
  precheckMethodOnce(m);
}

namespace {

// Returns from the current frame with the given number of result words.
void returnFromMethod(std::uint32_t words) {
  std::uint32_t result[2] = {0, 0};
  for (std::uint32_t i = 0; i < words; ++i) result[i] = R.sp[static_cast<std::int32_t>(i - words + 1)];
  FrameHeader* frame = R.fp;
  if (frame->syncObject > 1) {
    const char* problem = nullptr;
    if (exitMonitor(fromVmWord<JavaObject>(frame->syncObject), &problem) == MONITOR_ERROR) throwByClassName(problem);
    frame->syncObject = 0;
  }
  popMethodFrame();
  for (std::uint32_t i = 0; i < words; ++i) push(result[i]);
  reschedule();
  if (reinterpret_cast<std::uintptr_t>(R.ip) == KILLTHREAD) {
    terminateCurrentThread();
    return;
  }
}

void arrayStoreCheck(std::uint32_t arrayRef, std::uint32_t value) {
  if (!value) return;
  auto* array = fromVmWord<JavaArray>(arrayRef);
  auto* element = fromVmWord<ClassRecord>(asArrayClass(array->clazz.get())->element);
  if (!isInstance(value, element)) throwByClassName("java/lang/ArrayStoreException");
}

}  // namespace

namespace {

// One instruction; inlined into the run loop below and behind executeInstruction.
__attribute__((always_inline)) inline bool step() {
  {
    const std::uint8_t* ip = R.ip;
    std::uint8_t op = *ip;
    switch (op) {
      case 0x00: R.ip += 1; break;  // nop
      case 0x01: push(0); R.ip += 1; break;
      case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08:
        pushInt(op - 0x03); R.ip += 1; break;
      case 0x09: case 0x0a: pushLong(op - 0x09); R.ip += 1; break;
      case 0x10: pushInt(static_cast<std::int8_t>(ip[1])); R.ip += 2; break;
      case 0x11: pushInt(s2(ip + 1)); R.ip += 3; break;
      case 0x12: case 0x13: {  // ldc, ldc_w
        std::uint32_t index = op == 0x12 ? ip[1] : u2(ip + 1);
        std::uint8_t tag = R.cp->tag(index) & ~CONSTANT_RESOLVED;
        if (tag == CONSTANT_Class) {
          push(toVmWord(resolveClassEntry(R.cp, index, currentClass())));
        } else {
          push(R.cp->entry(index));
        }
        R.ip += op == 0x12 ? 2 : 3;
        break;
      }
      case 0x14: {  // ldc2_w: high word first in the pool
        std::uint32_t index = u2(ip + 1);
        std::uint64_t v = (static_cast<std::uint64_t>(R.cp->entry(index)) << 32) | R.cp->entry(index + 1);
        pushBits64(v);
        R.ip += 3;
        break;
      }
      case 0x15: case 0x19: push(R.lp[ip[1]]); R.ip += 2; break;
      case 0x16: std::memcpy(R.sp + 1, R.lp + ip[1], 8); R.sp += 2; R.ip += 2; break;
      case 0x1a: case 0x1b: case 0x1c: case 0x1d: push(R.lp[op - 0x1a]); R.ip += 1; break;
      case 0x1e: case 0x1f: case 0x20: case 0x21: std::memcpy(R.sp + 1, R.lp + (op - 0x1e), 8); R.sp += 2; R.ip += 1; break;
      case 0x2a: case 0x2b: case 0x2c: case 0x2d: push(R.lp[op - 0x2a]); R.ip += 1; break;
      case 0x2e: case 0x32: {  // iaload aaload
        std::int32_t i = popInt();
        JavaArray* a = checkedArray(pop(), i);
        push(a->data[i]);
        R.ip += 1;
        break;
      }
      case 0x2f: {  // laload
        std::int32_t i = popInt();
        JavaArray* a = checkedArray(pop(), i);
        push(a->data[2 * i]);
        push(a->data[2 * i + 1]);
        R.ip += 1;
        break;
      }
      case 0x33: {  // baload (also boolean arrays)
        std::int32_t i = popInt();
        JavaArray* a = checkedArray(pop(), i);
        pushInt(static_cast<std::int8_t>(a->bytes()[i]));
        R.ip += 1;
        break;
      }
      case 0x34: {
        std::int32_t i = popInt();
        JavaArray* a = checkedArray(pop(), i);
        pushInt(a->chars()[i]);
        R.ip += 1;
        break;
      }
      case 0x35: {
        std::int32_t i = popInt();
        JavaArray* a = checkedArray(pop(), i);
        pushInt(static_cast<std::int16_t>(a->chars()[i]));
        R.ip += 1;
        break;
      }
      case 0x36: case 0x3a: R.lp[ip[1]] = pop(); R.ip += 2; break;
      case 0x37: std::memcpy(R.lp + ip[1], R.sp - 1, 8); R.sp -= 2; R.ip += 2; break;
      case 0x3b: case 0x3c: case 0x3d: case 0x3e: R.lp[op - 0x3b] = pop(); R.ip += 1; break;
      case 0x3f: case 0x40: case 0x41: case 0x42: std::memcpy(R.lp + (op - 0x3f), R.sp - 1, 8); R.sp -= 2; R.ip += 1; break;
      case 0x4b: case 0x4c: case 0x4d: case 0x4e: R.lp[op - 0x4b] = pop(); R.ip += 1; break;
      case 0x4f: {  // iastore
        std::uint32_t v = pop();
        std::int32_t i = popInt();
        checkedArray(pop(), i)->data[i] = v;
        R.ip += 1;
        break;
      }
      case 0x50: {
        std::uint32_t hi = pop(), lo = pop();
        std::int32_t i = popInt();
        JavaArray* a = checkedArray(pop(), i);
        a->data[2 * i] = lo;
        a->data[2 * i + 1] = hi;
        R.ip += 1;
        break;
      }
      case 0x53: {  // aastore: bounds first, then the store check
        std::uint32_t v = R.sp[0];
        std::int32_t i = static_cast<std::int32_t>(R.sp[-1]);
        std::uint32_t ref = R.sp[-2];
        JavaArray* a = checkedArray(ref, i);
        arrayStoreCheck(ref, v);
        a->data[i] = v;
        R.sp -= 3;
        R.ip += 1;
        break;
      }
      case 0x54: {
        std::uint32_t v = pop();
        std::int32_t i = popInt();
        checkedArray(pop(), i)->bytes()[i] = static_cast<std::uint8_t>(v);
        R.ip += 1;
        break;
      }
      case 0x55: case 0x56: {
        std::uint32_t v = pop();
        std::int32_t i = popInt();
        checkedArray(pop(), i)->chars()[i] = static_cast<std::uint16_t>(v);
        R.ip += 1;
        break;
      }
      case 0x57: R.sp -= 1; R.ip += 1; break;
      case 0x58: R.sp -= 2; R.ip += 1; break;
      case 0x59: R.sp[1] = R.sp[0]; R.sp += 1; R.ip += 1; break;
      case 0x5a: {  // dup_x1
        std::uint32_t a = R.sp[0], b = R.sp[-1];
        R.sp[-1] = a; R.sp[0] = b; R.sp[1] = a; R.sp += 1; R.ip += 1;
        break;
      }
      case 0x5b: {  // dup_x2
        std::uint32_t a = R.sp[0], b = R.sp[-1], c = R.sp[-2];
        R.sp[-2] = a; R.sp[-1] = c; R.sp[0] = b; R.sp[1] = a; R.sp += 1; R.ip += 1;
        break;
      }
      case 0x5c: R.sp[1] = R.sp[-1]; R.sp[2] = R.sp[0]; R.sp += 2; R.ip += 1; break;
      case 0x5d: {  // dup2_x1
        std::uint32_t a = R.sp[0], b = R.sp[-1], c = R.sp[-2];
        R.sp[-2] = b; R.sp[-1] = a; R.sp[0] = c; R.sp[1] = b; R.sp[2] = a; R.sp += 2; R.ip += 1;
        break;
      }
      case 0x5e: {  // dup2_x2
        std::uint32_t a = R.sp[0], b = R.sp[-1], c = R.sp[-2], d = R.sp[-3];
        R.sp[-3] = b; R.sp[-2] = a; R.sp[-1] = d; R.sp[0] = c; R.sp[1] = b; R.sp[2] = a; R.sp += 2; R.ip += 1;
        break;
      }
      case 0x5f: { std::uint32_t a = R.sp[0]; R.sp[0] = R.sp[-1]; R.sp[-1] = a; R.ip += 1; break; }
      case 0x60: { std::int32_t b = popInt(), a = popInt(); pushInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b))); R.ip += 1; break; }
      case 0x61: { std::int64_t b = popLong(), a = popLong(); pushLong(static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b))); R.ip += 1; break; }
      case 0x64: { std::int32_t b = popInt(), a = popInt(); pushInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b))); R.ip += 1; break; }
      case 0x65: { std::int64_t b = popLong(), a = popLong(); pushLong(static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b))); R.ip += 1; break; }
      case 0x68: { std::int32_t b = popInt(), a = popInt(); pushInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b))); R.ip += 1; break; }
      case 0x69: { std::int64_t b = popLong(), a = popLong(); pushLong(static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b))); R.ip += 1; break; }
      case 0x6c: case 0x70: {  // idiv irem
        std::int32_t b = static_cast<std::int32_t>(R.sp[0]), a = static_cast<std::int32_t>(R.sp[-1]);
        if (b == 0) throwWithMessage("java/lang/ArithmeticException", "/ by zero");
        R.sp -= 2;
        if (b == -1) pushInt(op == 0x6c ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a)) : 0);
        else pushInt(op == 0x6c ? a / b : a % b);
        R.ip += 1;
        break;
      }
      case 0x6d: case 0x71: {  // ldiv lrem
        std::int64_t b = static_cast<std::int64_t>((static_cast<std::uint64_t>(R.sp[0]) << 32) | R.sp[-1]);
        if (b == 0) throwWithMessage("java/lang/ArithmeticException", "/ by zero");
        popLong();
        std::int64_t a = popLong();
        if (b == -1) pushLong(op == 0x6d ? static_cast<std::int64_t>(0ull - static_cast<std::uint64_t>(a)) : 0);
        else pushLong(op == 0x6d ? a / b : a % b);
        R.ip += 1;
        break;
      }
      case 0x74: R.sp[0] = 0u - R.sp[0]; R.ip += 1; break;
      case 0x75: { std::int64_t a = popLong(); pushLong(static_cast<std::int64_t>(0ull - static_cast<std::uint64_t>(a))); R.ip += 1; break; }
      case 0x78: { std::int32_t s = popInt() & 31; R.sp[0] = R.sp[0] << s; R.ip += 1; break; }
      case 0x79: { std::int32_t s = popInt() & 63; std::uint64_t a = popBits64(); pushBits64(a << s); R.ip += 1; break; }
      case 0x7a: { std::int32_t s = popInt() & 31; std::int32_t a = popInt(); pushInt(a >> s); R.ip += 1; break; }
      case 0x7b: { std::int32_t s = popInt() & 63; std::int64_t a = popLong(); pushLong(a >> s); R.ip += 1; break; }
      case 0x7c: { std::int32_t s = popInt() & 31; R.sp[0] = R.sp[0] >> s; R.ip += 1; break; }
      case 0x7d: { std::int32_t s = popInt() & 63; std::uint64_t a = popBits64(); pushBits64(a >> s); R.ip += 1; break; }
      case 0x7e: { std::uint32_t b = pop(); R.sp[0] &= b; R.ip += 1; break; }
      case 0x7f: { std::uint64_t b = popBits64(), a = popBits64(); pushBits64(a & b); R.ip += 1; break; }
      case 0x80: { std::uint32_t b = pop(); R.sp[0] |= b; R.ip += 1; break; }
      case 0x81: { std::uint64_t b = popBits64(), a = popBits64(); pushBits64(a | b); R.ip += 1; break; }
      case 0x82: { std::uint32_t b = pop(); R.sp[0] ^= b; R.ip += 1; break; }
      case 0x83: { std::uint64_t b = popBits64(), a = popBits64(); pushBits64(a ^ b); R.ip += 1; break; }
      case 0x84: R.lp[ip[1]] += static_cast<std::uint32_t>(static_cast<std::int8_t>(ip[2])); R.ip += 3; break;
      case 0x85: { std::int32_t a = popInt(); pushLong(a); R.ip += 1; break; }
      case 0x88: { std::int64_t a = popLong(); pushInt(static_cast<std::int32_t>(a)); R.ip += 1; break; }
      case 0x91: R.sp[0] = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(R.sp[0]))); R.ip += 1; break;
      case 0x92: R.sp[0] &= 0xFFFF; R.ip += 1; break;
      case 0x93: R.sp[0] = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(R.sp[0]))); R.ip += 1; break;
      case 0x94: { std::int64_t b = popLong(), a = popLong(); pushInt(a < b ? -1 : a > b ? 1 : 0); R.ip += 1; break; }
      // One case per condition, so the test is a single compare rather than a chain.
#define QUOR_IF_ZERO(code, cmp) \
      case code: { std::int32_t a = popInt(); if (a cmp 0) branch(s2(ip + 1)); else R.ip += 3; break; }
#define QUOR_IF_ICMP(code, cmp) \
      case code: { std::int32_t b = popInt(), a = popInt(); if (a cmp b) branch(s2(ip + 1)); else R.ip += 3; break; }
      QUOR_IF_ZERO(0x99, ==) QUOR_IF_ZERO(0x9a, !=) QUOR_IF_ZERO(0x9b, <)
      QUOR_IF_ZERO(0x9c, >=) QUOR_IF_ZERO(0x9d, >) QUOR_IF_ZERO(0x9e, <=)
      QUOR_IF_ICMP(0x9f, ==) QUOR_IF_ICMP(0xa0, !=) QUOR_IF_ICMP(0xa1, <)
      QUOR_IF_ICMP(0xa2, >=) QUOR_IF_ICMP(0xa3, >) QUOR_IF_ICMP(0xa4, <=)
#undef QUOR_IF_ZERO
#undef QUOR_IF_ICMP
      case 0xa5: case 0xa6: {
        std::uint32_t b = pop(), a = pop();
        if ((a == b) == (op == 0xa5)) branch(s2(ip + 1)); else R.ip += 3;
        break;
      }
      case 0xa7: branch(s2(ip + 1)); break;
      case 0xaa: {  // tableswitch: padding is relative to the method's code start
        const std::uint8_t* code = fromVmWord<std::uint8_t>(R.fp->method->code);
        std::uint32_t at = static_cast<std::uint32_t>(ip - code);
        const std::uint8_t* p = code + ((at + 4) & ~3u);
        std::int32_t def = s4(p), low = s4(p + 4), high = s4(p + 8);
        std::int32_t key = popInt();
        std::int32_t offset = (key < low || key > high) ? def : s4(p + 12 + 4 * (key - low));
        branch(offset);
        break;
      }
      case 0xab: {  // lookupswitch
        const std::uint8_t* code = fromVmWord<std::uint8_t>(R.fp->method->code);
        std::uint32_t at = static_cast<std::uint32_t>(ip - code);
        const std::uint8_t* p = code + ((at + 4) & ~3u);
        std::int32_t def = s4(p), pairs = s4(p + 4);
        std::int32_t key = popInt();
        std::int32_t offset = def;
        for (std::int32_t i = 0; i < pairs; ++i) {
          if (s4(p + 8 + 8 * i) == key) {
            offset = s4(p + 12 + 8 * i);
            break;
          }
        }
        branch(offset);
        break;
      }
      case 0xac: case 0xae: case 0xb0: returnFromMethod(1); if (!currentThread()) return false; break;
      case 0xad: case 0xaf: returnFromMethod(2); if (!currentThread()) return false; break;
      case 0xb1: returnFromMethod(0); if (!currentThread()) return false; break;
      case 0xbe: {
        std::uint32_t ref = R.sp[0];
        if (!ref) throwNull();
        R.sp[0] = fromVmWord<JavaArray>(ref)->length;
        R.ip += 1;
        break;
      }
      case 0xbf: {  // athrow
        std::uint32_t ref = R.sp[0];
        if (!ref) throwNull();
        throwThrowable(ref);
      }
      case 0xc2: {  // monitorenter
        std::uint32_t ref = R.sp[0];
        if (!ref) throwNull();
        --R.sp;
        R.ip += 1;
        enterMonitor(fromVmWord<JavaObject>(ref));
        reschedule();
        if (!currentThread()) return false;
        break;
      }
      case 0xc3: {  // monitorexit
        std::uint32_t ref = R.sp[0];
        if (!ref) throwNull();
        const char* problem = nullptr;
        if (exitMonitor(fromVmWord<JavaObject>(ref), &problem) == MONITOR_ERROR) throwByClassName(problem);
        --R.sp;
        R.ip += 1;
        reschedule();
        break;
      }
      case 0xc6: case 0xc7: {
        std::uint32_t a = pop();
        if ((a == 0) == (op == 0xc6)) branch(s2(ip + 1)); else R.ip += 3;
        break;
      }
      case 0xc8: branch(s4(ip + 1)); break;
      case OP_BREAKPOINT:  // without a debugger a breakpoint is a one-byte no-op
        std::fputs("Breakpoint\n", stdout);
        R.ip += 1;
        break;
      // Each fused form with its opcode constant, so its own switch folds away.
      case 0xe0: runSuperinstruction(0xe0); break;
      case 0xe1: runSuperinstruction(0xe1); break;
      case 0xe2: runSuperinstruction(0xe2); break;
      case 0xe3: runSuperinstruction(0xe3); break;
      case 0xe4: runSuperinstruction(0xe4); break;
      case 0xe5: runSuperinstruction(0xe5); break;
      case 0xe6: runSuperinstruction(0xe6); break;
      case 0xe7: runSuperinstruction(0xe7); break;
      case 0xe8: runSuperinstruction(0xe8); break;
      case 0xe9: runSuperinstruction(0xe9); break;
      case 0xea: runSuperinstruction(0xea); break;
      case 0xeb: runSuperinstruction(0xeb); break;
      case 0xec: runSuperinstruction(0xec); break;
      case 0xed: runSuperinstruction(0xed); break;
      case 0xee: runSuperinstruction(0xee); break;
      case 0xef: runSuperinstruction(0xef); break;
      case 0xf0: runSuperinstruction(0xf0); break;
      case 0xf1: runSuperinstruction(0xf1); break;
      case 0xf2: runSuperinstruction(0xf2); break;
      case 0xf3: runSuperinstruction(0xf3); break;
      case 0xf4: runSuperinstruction(0xf4); break;
      case 0xf5: runSuperinstruction(0xf5); break;
      case 0xf6: runSuperinstruction(0xf6); break;
      case 0xf7: runSuperinstruction(0xf7); break;
      case 0xf8: runSuperinstruction(0xf8); break;
      case 0xf9: runSuperinstruction(0xf9); break;
      case 0xfa: runSuperinstruction(0xfa); break;
      case 0xfb: runSuperinstruction(0xfb); break;
      case 0xfc: runSuperinstruction(0xfc); break;
      case 0xfd: runSuperinstruction(0xfd); break;
      case 0xfe: runSuperinstruction(0xfe); break;
      case 0xff: runSuperinstruction(0xff); break;
      default:
        if (kOpcodeInfo[op].slowPath) {
          slowInterpret(op);
          reschedule();
          if (!currentThread()) return false;
        } else if (op > OP_BREAKPOINT && op < OP_CUSTOM_CODE && op != OP_ILLEGAL_D5) {
          executeQuick(op);
          if (!currentThread()) return false;
        } else {
          vmFatalErrorf("Illegal bytecode %d", op);
        }
        break;
    }
  }
  return true;
}

// Executes instructions of the current thread until it ends or a switch is due.
void execute() {
  while (R.timeslice > 0 && step()) {
  }
}

}  // namespace

bool executeInstruction() { return step(); }

}  // namespace engine

using namespace engine;

void interpret() {
  for (;;) {
    if (!currentThread() || R.timeslice <= 0) {
      // The reschedule point: due timers, the idle wait, then a switch, until a thread
      // can run; the loop ends when no live thread is left.
      bool ended = false;
      std::uint32_t thrown = catchVmThrow([&] {
        do {
          if (liveThreadCount() == 0) {
            ended = true;
            return;
          }
          vmReschedulePass();
        } while (!SwitchThread());
      });
      if (ended) return;
      if (thrown) {
        if (!currentThread()) continue;
        std::uint32_t slot = thrown;
        catchVmThrow([&] { dispatchException(&slot); });
        continue;
      }
    }
    std::uint32_t thrown = catchVmThrow([] { execute(); });
    while (thrown) {
      bool native = inNativeCall;
      inNativeCall = false;
      if (!currentThread()) break;
      std::uint32_t slot = thrown;
      thrown = catchVmThrow([&] { dispatchException(&slot, native); });
    }
  }
}

}  // namespace quor
