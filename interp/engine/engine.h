// Shared by the interpreter's source files: operand-stack access on the live registers,
// the checks every array and field instruction makes, and the entry points of the quick
// forms, the superinstructions and the slow path.
//
// The registers live in vmRegisters throughout, so every VM call that pushes frames,
// throws, collects or switches threads sees them; ip stays on the executing instruction
// until it completes, which the handler search and re-execution after a class
// initialisation rely on.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "vm/execution/frames.h"
#include "vm/rom/vm_records.h"

namespace quor::engine {

inline InterpreterRegisters& R = vmRegisters;

// The operand stack through a stack pointer of the caller's (the loop keeps its own in
// a register), and the same on the live registers.
inline std::uint32_t pop(std::uint32_t*& sp) { return *sp--; }
inline std::int32_t popInt(std::uint32_t*& sp) { return static_cast<std::int32_t>(*sp--); }
inline void push(std::uint32_t*& sp, std::uint32_t w) { *++sp = w; }
inline void pushInt(std::uint32_t*& sp, std::int32_t v) { *++sp = static_cast<std::uint32_t>(v); }
// A long's low word sits at the lower address, which on this little-endian host is the
// 64-bit value's own layout: one 8-byte move instead of two words and a shift.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "long stack pairs assume a little-endian host");
inline std::int64_t popLong(std::uint32_t*& sp) {
  std::int64_t v;
  std::memcpy(&v, sp - 1, sizeof v);
  sp -= 2;
  return v;
}
inline void pushLong(std::uint32_t*& sp, std::int64_t v) {
  std::memcpy(sp + 1, &v, sizeof v);
  sp += 2;
}
inline std::uint64_t popBits64(std::uint32_t*& sp) { return static_cast<std::uint64_t>(popLong(sp)); }
inline void pushBits64(std::uint32_t*& sp, std::uint64_t v) { pushLong(sp, static_cast<std::int64_t>(v)); }

inline std::uint32_t pop() { return pop(R.sp); }
inline std::int32_t popInt() { return popInt(R.sp); }
inline void push(std::uint32_t w) { push(R.sp, w); }
inline void pushInt(std::int32_t v) { pushInt(R.sp, v); }
inline std::int64_t popLong() { return popLong(R.sp); }
inline void pushLong(std::int64_t v) { pushLong(R.sp, v); }
inline std::uint64_t popBits64() { return popBits64(R.sp); }
inline void pushBits64(std::uint64_t v) { pushBits64(R.sp, v); }

inline std::uint16_t u2(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::int16_t s2(const std::uint8_t* p) { return static_cast<std::int16_t>(u2(p)); }
inline std::int32_t s4(const std::uint8_t* p) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
}
// The long in locals n and n + 1 (low word first, as on the stack).
inline std::uint64_t localLong(const std::uint32_t* lp, std::uint32_t n) {
  std::uint64_t v;
  std::memcpy(&v, lp + n, sizeof v);
  return v;
}
// The double in the two words at p (a local or a stack pair), read straight into a
// floating-point register rather than through an integer one.
inline double doubleAt(const std::uint32_t* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// The float in the word at p (a local or a stack slot).
inline float floatAt(const std::uint32_t* p) { return std::bit_cast<float>(*p); }
// The long or double constant at a pool index, high word first in the pool: one 8-byte
// load of the two words, turned by 32 bits.
inline std::uint64_t poolLong(ConstantPool* pool, std::uint32_t index) {
  std::uint64_t v;
  std::memcpy(&v, &pool->entry(index), sizeof v);
  return std::rotl(v, 32);
}
inline double poolDouble(ConstantPool* pool, std::uint32_t index) { return std::bit_cast<double>(poolLong(pool, index)); }
// A superinstruction's local operand is a byte offset from lp, added as it is (no
// scaling: the address is lp plus the byte).
inline std::uint32_t& localAt(std::uint32_t* lp, std::uint8_t byteOffset) {
  return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(lp) + byteOffset);
}

[[noreturn]] void throwNull();

// The loop keeps ip and sp in registers and stores them only where something may look:
// a throw from inside an instruction first stores the instruction's address and the
// stack as the instruction began (the stack map at ip describes exactly that stack).
inline void storeRegisters(std::uint8_t* ip, std::uint32_t* sp) {
  R.ip = ip;
  R.sp = sp;
}
[[noreturn]] void throwNullAt(std::uint8_t* ip, std::uint32_t* sp);
[[noreturn]] void throwArrayIndexAt(std::uint8_t* ip, std::uint32_t* sp);
// The array for an element access at index; NullPointerException or
// ArrayIndexOutOfBoundsException (without message) otherwise, raised with the
// registers stored: sp must still be the stack as the instruction began. Inline: every
// array instruction makes this check, the throws stay out of line.
inline JavaArray* checkedArrayAt(std::uint32_t ref, std::int32_t index, std::uint8_t* ip, std::uint32_t* sp) {
  if (__builtin_expect(!ref, 0)) throwNullAt(ip, sp);
  auto* a = fromVmWord<JavaArray>(ref);
  if (__builtin_expect(static_cast<std::uint32_t>(index) >= a->length, 0)) throwArrayIndexAt(ip, sp);
  return a;
}

// The object whose field words [w, w + words) an instruction accesses; null raises
// NullPointerException. Words outside the object (bytes that merely look like a quick form,
// in code no verifier has seen) end the run instead of touching memory beyond it.
[[noreturn]] void illegalFieldWord(std::uint32_t w);
inline JavaObject* fieldHolder(std::uint32_t ref, std::uint32_t w, std::uint32_t words) {
  if (__builtin_expect(!ref, 0)) throwNull();
  auto* object = fromVmWord<JavaObject>(ref);
  ClassRecord* c = object->clazz.get();
  if (__builtin_expect(c->isArray() || w + words > static_cast<std::uint32_t>(c->instanceSize), 0)) {
    illegalFieldWord(w);
  }
  return object;
}

// fieldHolder for the loop, with the registers stored before a throw.
inline JavaObject* fieldHolderAt(std::uint32_t ref, std::uint32_t w, std::uint32_t words, std::uint8_t* ip,
                                 std::uint32_t* sp) {
  if (__builtin_expect(!ref, 0)) throwNullAt(ip, sp);
  return fieldHolder(ref, w, words);
}

inline ClassRecord* currentClass() { return R.fp->method->clazz.get(); }

// Counts a control transfer against the time slice (the reschedule point).
inline void reschedule() { --R.timeslice; }

// Calls m with its arguments on the stack; ip already points past the invoke.
void invokeMethod(MethodRecord* m);
// The receiver's class lacks the method: the run ends with the names, not a crash.
[[noreturn]] void missingReceiverMethod(ClassRecord* receiver, MethodRecord* resolved);
// True when a class-initialisation frame was pushed: the instruction runs again after it.
bool needsInit(ClassRecord* clazz);
// instanceof's answer for an object of class from, remembered per class pair for the
// VM run (see type_checks.cpp). A set holds two pairs, the newer and the older, each as
// its key (the class words, from << 32 | to) with the answer in bit 0, which class
// records, being word-aligned, leave free; a key is never 0, so an empty way never
// matches. Bit 1 of a key marks the aastore question: whether from may be stored into an
// array of class to. The newer and the older ways lie in arrays of their own, so that a
// set's number indexes either directly.
inline constexpr unsigned kTypeCheckSetBits = 9;
struct TypeCheckCache {
  std::uint64_t newer[1u << kTypeCheckSetBits];
  std::uint64_t older[1u << kTypeCheckSetBits];
};
extern TypeCheckCache typeCheckCache;
inline constexpr std::uint64_t kArrayStoreKey = 2;
bool computeClassInstanceOf(std::size_t set, std::uint64_t key);
// A hit leaves the way xor the key at 0 or 1: the answer bit itself.
inline bool cachedTypeCheck(std::uint64_t key) {
  // Fibonacci hashing: the top bits of the product mix every bit of both words.
  std::size_t set = (key * 0x9E3779B97F4A7C15ull) >> (64 - kTypeCheckSetBits);
  std::uint64_t newer = typeCheckCache.newer[set] ^ key;
  if (__builtin_expect(newer <= 1, 1)) return static_cast<std::uint32_t>(newer) != 0;
  std::uint64_t older = typeCheckCache.older[set] ^ key;
  if (older <= 1) return static_cast<std::uint32_t>(older) != 0;
  return computeClassInstanceOf(set, key);
}
inline bool isClassInstanceOf(std::uint32_t from, std::uint32_t to) { return cachedTypeCheck(std::uint64_t{from} << 32 | to); }
// Whether an object of class word from may be stored into an array of class word array:
// one lookup keyed by the array class, without first loading its element class.
inline bool isArrayStoreCompatible(std::uint32_t from, std::uint32_t array) {
  return cachedTypeCheck(std::uint64_t{from} << 32 | array | kArrayStoreKey);
}
// Whether the object ref (not null) is an instance of the class whose word is target.
inline bool isInstance(std::uint32_t ref, std::uint32_t target) {
  std::uint32_t c = fromVmWord<JavaObject>(ref)->clazz.word;
  return c == target || isClassInstanceOf(c, target);
}
inline bool isInstance(std::uint32_t ref, ClassRecord* target) { return isInstance(ref, toVmWord(target)); }

// The resolved class a quick form's pool index names; another kind of entry (bytes that
// merely look like a quick form) ends the run.
[[noreturn]] void illegalPoolEntry(std::uint32_t index);
inline std::uint32_t resolvedPoolClassWord(std::uint32_t index) {
  ConstantPool* pool = R.cp;
  if (__builtin_expect(index >= pool->count || pool->tag(index) != (CONSTANT_Class | CONSTANT_RESOLVED), 0)) {
    illegalPoolEntry(index);
  }
  return pool->entry(index);
}
inline ClassRecord* resolvedPoolClass(std::uint32_t index) { return fromVmWord<ClassRecord>(resolvedPoolClassWord(index)); }
// The rewriting of an application method before its first run, when it has not been done.
void precheckBeforeCall(MethodRecord* m, std::uint32_t heldRef);

// Runs the instruction at ip; false when the current thread has gone (ended, waiting
// or switched away), so the loop must go to the reschedule point.
bool executeInstruction();
// Runs the current thread's instructions, as the plain loop does, until its slice ends,
// it leaves the processor or (a debugger being attached) ip is at a breakpoint opcode.
void executeUntilBreakpoint();

// The quick forms the loop hands to a call: static fields (0xd0-0xd4) and the array
// allocations (0xdb, 0xdc); the loop runs the field, call and new forms itself. Each
// either completes the instruction or leaves through a throw.
void executeQuick(std::uint8_t op);
// The calls and new, run by the loop's own handlers. Each leaves R.ip and R.sp as the
// instruction's end or the callee's start.
void invokeVirtualQuick();
void invokeSpecialQuick();
void invokeStaticQuick();
void invokeInterfaceQuick();
void newQuick();

// The floating-point, resolving and rare instructions, quickening RAM code as it goes.
void slowInterpret(std::uint8_t op);

// The reschedule point, shared by both loops: false when no live thread is left.
// pollDebugger (may be null) runs once per idle pass.
bool reachRunnableThread(void (*pollDebugger)());
// Runs body, handing every exception it throws to the current thread's handlers.
void runDispatchingExceptions(void (*body)());

// Set while a native runs: ip is then already past its invoke, which the handler search must know.
extern bool inNativeCall;

}  // namespace quor::engine
