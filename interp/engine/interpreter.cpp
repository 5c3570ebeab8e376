// The interpreter loop (see interpreter.h). ip, the operand stack pointer and the locals
// pointer live in machine registers (ip, sp, lp in run), and plain instructions touch no
// register memory: ip and sp are stored into vmRegisters (the collector's and the handler
// search's view) only before a call into the VM, before a throw (the instruction's own
// address and the stack as it began, which the stack map at ip describes) and when the
// loop returns; after calls that change frames or threads the loop reloads all three. ip
// points at the executing instruction until it completes, which the handler search and
// the re-execution after a class-initialisation frame rely on.
//
// Dispatch is threaded: each handler ends by jumping through a 256-entry label table to
// the next opcode's handler (the compile options in CMakeLists.txt keep those jumps
// apart), and executeInstruction() is the single-step instance of the same code; with a
// debugger attached the whole loop leaves at a breakpoint opcode (executeUntilBreakpoint).
// The time slice is checked only after instructions that transfer control or call into the VM. The
// extended superinstructions (prefix 0xd5) have a label table of their own, not a switch:
// with a switch of some sixty cases GCC stopped keeping the stack pointer in a register
// for the whole loop. The loop is near the size at which that happens again, so new forms
// should share handlers where they can. Every dispatch looks for the prefix itself and
// jumps straight to the extended form's handler: one indirect jump per extended
// instruction instead of two, and each handler's own jump for the predictor to learn,
// not the prefix handler's single shared one.
//
// One subject, kept in one file on purpose: the loop with one case per instruction and
// the small helpers its cases share (calls and returns, division, array-store checks,
// the exception dispatch around the loop). The helpers stay beside the loop so that they
// inline into it; the slow path (slow_path.cpp), quick forms (quick_forms.cpp), floating
// point (interp/float) and the debugger-aware loop (debug_loop.cpp) have files of their own.
#include "interp/engine/interpreter.h"

#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <thread>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "interp/engine/engine.h"
#include "vm/rom/opcodes.h"
#include "interp/engine/superinstructions.h"
#include "interp/float/host_float.h"
#include "interp/float/soft_float.h"
#include "vm/execution/class_init.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/debugger_agent.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/execution/inline_cache.h"
#include "vm/execution/monitors.h"
#include "vm/rom/name_table.h"
#include "vm/native/native_invoke.h"
#include "vm/execution/resolution.h"
#include "vm/rom/rom_image.h"
#include "interp/idle/vm_idle_wait.h"
#include "vm/memory/temporary_roots.h"
#include "vm/execution/threads.h"
#include "vm/support/vm_fatal.h"

namespace quor {

// The application rewriting that runs once per method before its first call; linked in
// when the rewriter is part of the program.
void precheckMethodOnce(MethodRecord* method) __attribute__((weak));

namespace engine {


bool inNativeCall = false;

void throwNull() { throwByClassName("java/lang/NullPointerException"); }


void throwNullAt(std::uint8_t* ip, std::uint32_t* sp) {
  storeRegisters(ip, sp);
  throwNull();
}

// The handset raises it without message (the desktop names the index).
void throwArrayIndexAt(std::uint8_t* ip, std::uint32_t* sp) {
  storeRegisters(ip, sp);
  throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
}

void illegalFieldWord(std::uint32_t w) { vmFatalErrorf("Illegal field word %u", w); }

namespace {

// Transfers of control count against the time slice: the reschedule point.
// From the instruction's own address, which the loop holds in a register.
inline void branch(std::uint8_t*& ip, std::int32_t offset) {
  ip += offset;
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
    // Native libraries may change this thread's float mode; the fast path needs its defaults.
    restoreIeeeFloatMode();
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

[[noreturn]] void throwArrayStore(std::uint8_t* ip, std::uint32_t* sp) {
  storeRegisters(ip, sp);
  throwByClassName("java/lang/ArrayStoreException");
}
[[noreturn]] void throwClassCast(std::uint8_t* ip, std::uint32_t* sp) {
  storeRegisters(ip, sp);
  throwByClassName("java/lang/ClassCastException");
}
// For each branch condition in if<cond> order (eq, ne, lt, ge, gt, le), three bits: whether
// it holds for a compare result of -1 (lowest bit), 0 and 1.
constexpr std::uint32_t kTakenOn = 0b010 | 0b101 << 3 | 0b001 << 6 | 0b110 << 9 | 0b100 << 12 | 0b011 << 15;

// idiv (div) or irem of a by a divisor k other than 0; MIN_VALUE / -1 wraps.
inline std::uint32_t divideInt(std::uint32_t a, std::uint32_t k, bool div) {
  auto x = static_cast<std::int32_t>(a), y = static_cast<std::int32_t>(k);
  if (y == -1) return div ? 0u - a : 0u;
  return static_cast<std::uint32_t>(div ? x / y : x % y);
}
// idiv or irem of a by a constant k other than 0; from 2 to 15 without a divide instruction:
// q = (M * |a|) >> 64 with M = ceil(2^64 / k) is exact for every 32-bit |a|.
constexpr auto kSmallReciprocals = [] {
  std::array<std::uint64_t, 16> m{};
  for (std::uint64_t k = 2; k < 16; ++k) m[k] = ~0ull / k + 1;
  return m;
}();
inline std::uint32_t divideSmall(std::uint32_t a, std::uint32_t k, bool div) {
  if (k - 2u >= 14u) return divideInt(a, k, div);
  bool negative = static_cast<std::int32_t>(a) < 0;
  std::uint32_t n = negative ? 0u - a : a;
  auto q = static_cast<std::uint32_t>((static_cast<unsigned __int128>(kSmallReciprocals[k & 15]) * n) >> 64);
  std::uint32_t r = div ? q : n - q * k;
  return negative ? 0u - r : r;
}
// An int operation of the local-and-constant forms (an index into kIntConstantOps) on a and
// k; a division by 0 is the caller's to raise.
__attribute__((always_inline)) inline std::uint32_t intConstantOp(unsigned op, std::uint32_t a, std::uint32_t k) {
  switch (op) {
    case 0: return a + k;
    case 1: return a - k;
    case 2: return a * k;
    case 3: return divideSmall(a, k, true);
    case 4: return divideSmall(a, k, false);
    case 5: return a << (k & 31);
    case 6: return static_cast<std::uint32_t>(static_cast<std::int32_t>(a) >> (k & 31));
    case 7: return a >> (k & 31);
    case 8: return a & k;
    case 9: return a | k;
    default: return a ^ k;
  }
}
// A long operation of the statement forms (an index into kLongOps, no division).
__attribute__((always_inline)) inline std::uint64_t longOp(unsigned op, std::uint64_t a, std::uint64_t b) {
  switch (op & 7) {
    case 0: return a + b;
    case 1: return a - b;
    case 2: return a * b;
    case 3: return a & b;
    case 4: return a | b;
    default: return a ^ b;
  }
}
// The operations byte of a multiply then an add (kLongOps order).
constexpr std::uint8_t kLongMultiplyAdd = 2 << 4 | 0;
// ldiv (div) or lrem of a by a divisor b other than 0; MIN_VALUE / -1 wraps.
inline std::uint64_t divideLong(std::uint64_t a, std::uint64_t b, bool div) {
  if (b == ~0ull) return div ? 0ull - a : 0;
  auto x = static_cast<std::int64_t>(a), y = static_cast<std::int64_t>(b);
  return static_cast<std::uint64_t>(div ? x / y : x % y);
}
// A long shifted by the count k (taken modulo 64): kind 0 lshl, 1 lshr, else lushr.
__attribute__((always_inline)) inline std::uint64_t shiftLong(unsigned kind, std::uint64_t v, unsigned k) {
  k &= 63u;
  if (kind == 0) return v << k;
  if (kind == 1) return static_cast<std::uint64_t>(static_cast<std::int64_t>(v) >> k);
  return v >> k;
}
[[noreturn]] void throwArithmetic(std::uint8_t* ip, std::uint32_t* sp) {
  storeRegisters(ip, sp);
  throwByClassName("java/lang/ArithmeticException");
}

// The class entry of a fused instanceof on its first run; an entry of another kind
// (bytes that merely look like the fused form) ends the run.
void resolveExtendedClass(std::uint32_t index) {
  ConstantPool* pool = R.cp;
  if (index >= pool->count || (pool->tag(index) & ~CONSTANT_RESOLVED) != CONSTANT_Class) illegalPoolEntry(index);
  resolveClassEntry(pool, index, currentClass());
}

// Inline: null passes at once, the rest ask the type-check cache by the array's class.
inline void arrayStoreCheck(std::uint32_t arrayRef, std::uint32_t value, std::uint8_t* ip, std::uint32_t* sp) {
  if (!value) return;
  std::uint32_t valueClass = fromVmWord<JavaObject>(value)->clazz.word;
  if (!isArrayStoreCompatible(valueClass, fromVmWord<JavaArray>(arrayRef)->clazz.word)) throwArrayStore(ip, sp);
}
// The check of an element copied from array from into array to: an element of an array
// of the same class always fits (arrays never change class), so only other pairs ask.
inline void copyStoreCheck(JavaArray* from, JavaArray* to, std::uint32_t toRef, std::uint32_t value, std::uint8_t* ip,
                           std::uint32_t* sp) {
  if (from->clazz.word != to->clazz.word) arrayStoreCheck(toRef, value, ip, sp);
}

}  // namespace

namespace {

// The instruction loop. Every handler ends in its own dispatch on the next opcode (a
// jump through the label table), which the branch predictor learns per handler; the
// time slice is checked before each instruction as before. Single stepping (kRun false)
// returns after one instruction instead.
#define QUOR_PASTE2(a, b) a##b
#define QUOR_PASTE(a, b) QUOR_PASTE2(a, b)
// The loop starts on a cache line of its own, so that code added or removed elsewhere in
// the program no longer shifts its handlers against line boundaries: such a shift of 32
// bytes alone changed the float and type-check kernels by 6-10 %.
template <bool kRun>
__attribute__((aligned(64))) bool run() {
  // Opcodes that share a handler share its one label here: GCC gives each further label
  // in front of a handler a block of its own, a jump taken on every such instruction.
  static void* const kHandlers[256] = {
        &&L_00, &&L_01, &&L_02, &&L_02, &&L_02, &&L_02, &&L_02, &&L_02,
        &&L_02, &&L_09, &&L_09, &&L_0b, &&L_0c, &&L_0d, &&L_0e, &&L_0f,
        &&L_10, &&L_11, &&L_0x12, &&L_0x13, &&L_14, &&L_15, &&L_16, &&L_15,
        &&L_16, &&L_15, &&L_1a, &&L_1a, &&L_1a, &&L_1a, &&L_1e, &&L_1e,
        &&L_1e, &&L_1e, &&L_22, &&L_22, &&L_22, &&L_22, &&L_26, &&L_26,
        &&L_26, &&L_26, &&L_2a, &&L_2a, &&L_2a, &&L_2a, &&L_2e, &&L_2f,
        &&L_2e, &&L_2f, &&L_2e, &&L_33, &&L_34, &&L_35, &&L_36, &&L_37,
        &&L_36, &&L_37, &&L_36, &&L_3b, &&L_3b, &&L_3b, &&L_3b, &&L_3f,
        &&L_3f, &&L_3f, &&L_3f, &&L_43, &&L_43, &&L_43, &&L_43, &&L_47,
        &&L_47, &&L_47, &&L_47, &&L_4b, &&L_4b, &&L_4b, &&L_4b, &&L_4f,
        &&L_50, &&L_4f, &&L_50, &&L_53, &&L_54, &&L_55, &&L_55, &&L_57,
        &&L_58, &&L_59, &&L_5a, &&L_5b, &&L_5c, &&L_5d, &&L_5e, &&L_5f,
        &&L_60, &&L_61, &&L_0x62, &&L_0x63, &&L_64, &&L_65, &&L_0x66, &&L_0x67,
        &&L_68, &&L_69, &&L_0x6a, &&L_0x6b, &&L_6c, &&L_6d, &&L_0x6e, &&L_0x6f,
        &&L_6c, &&L_6d, &&L_0x72, &&L_0x73, &&L_74, &&L_75, &&L_76, &&L_76,
        &&L_78, &&L_79, &&L_7a, &&L_7b, &&L_7c, &&L_7d, &&L_7e, &&L_7f,
        &&L_80, &&L_81, &&L_82, &&L_83, &&L_84, &&L_85, &&L_86, &&L_87,
        &&L_88, &&L_89, &&L_8a, &&L_8b, &&L_8c, &&L_8d, &&L_8e, &&L_8f,
        &&L_90, &&L_91, &&L_92, &&L_93, &&L_94, &&L_95, &&L_95, &&L_97,
        &&L_97, &&L_0x99, &&L_0x9a, &&L_0x9b, &&L_0x9c, &&L_0x9d, &&L_0x9e, &&L_0x9f,
        &&L_0xa0, &&L_0xa1, &&L_0xa2, &&L_0xa3, &&L_0xa4, &&L_a5, &&L_a5, &&L_a7,
        &&L_default, &&L_default, &&L_aa, &&L_ab, &&L_ac, &&L_ad, &&L_ac, &&L_ad,
        &&L_ac, &&L_b1, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default,
        &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_be, &&L_bf,
        &&L_default, &&L_default, &&L_c2, &&L_c3, &&L_default, &&L_default, &&L_c6, &&L_c6,
        &&L_c8, &&L_default, &&L_breakpoint, &&L_cb, &&L_cb, &&L_cd, &&L_ce, &&L_cf,
        &&L_default, &&L_default, &&L_default, &&L_default, &&L_default, &&L_d5, &&L_d6, &&L_d7,
        &&L_d8, &&L_d9, &&L_da, &&L_default, &&L_default, &&L_dd, &&L_de, &&L_default,
        &&L_e0, &&L_e1, &&L_e2, &&L_e3, &&L_e4, &&L_e5, &&L_e6, &&L_e7,
        &&L_e8, &&L_e9, &&L_ea, &&L_eb, &&L_ec, &&L_ed, &&L_ee, &&L_ef,
        &&L_f0, &&L_f1, &&L_f2, &&L_f3, &&L_f4, &&L_f5, &&L_f6, &&L_f7,
        &&L_f8, &&L_f9, &&L_fa, &&L_fb, &&L_fc, &&L_fd, &&L_fe, &&L_ff,
  };
  // The extended forms' handlers by sub-opcode (a second dispatch of the prefix 0xd5);
  // the sub-opcodes without a form are illegal instructions. A label table, not a switch,
  // and few handlers: past a certain size of this function GCC's allocator no longer keeps
  // sp in a register through the loop, so new forms share
  // handlers where they can, as the compare-and-branch forms do.
  static void* kExtendedHandlers[256];
  [[maybe_unused]] static const bool kExtendedFilled = ({
    void** table = kExtendedHandlers;
    for (void*& entry : kExtendedHandlers) entry = &&X_illegal;
#define QUOR_EXT(sub) table[sub] = &&X_##sub;
    QUOR_EXT(EXT_LADD_LOCALS) QUOR_EXT(EXT_LSUB_LOCALS) QUOR_EXT(EXT_LMUL_LOCALS) QUOR_EXT(EXT_LAND_LOCALS)
    QUOR_EXT(EXT_LOR_LOCALS) QUOR_EXT(EXT_LXOR_LOCALS) QUOR_EXT(EXT_LCMP_LOCALS)
    QUOR_EXT(EXT_LSHL_LOCAL_CONST) QUOR_EXT(EXT_LSHR_LOCAL_CONST) QUOR_EXT(EXT_LUSHR_LOCAL_CONST)
    QUOR_EXT(EXT_BALOAD_LOCALS) QUOR_EXT(EXT_CALOAD_LOCALS) QUOR_EXT(EXT_SALOAD_LOCALS)
    QUOR_EXT(EXT_LSHL_LOCAL_BYTE) QUOR_EXT(EXT_LSHR_LOCAL_BYTE) QUOR_EXT(EXT_LUSHR_LOCAL_BYTE)
    QUOR_EXT(EXT_LADD_LOCAL_POOL) QUOR_EXT(EXT_LSUB_LOCAL_POOL) QUOR_EXT(EXT_LMUL_LOCAL_POOL)
    QUOR_EXT(EXT_LAND_LOCAL_POOL) QUOR_EXT(EXT_LOR_LOCAL_POOL) QUOR_EXT(EXT_LXOR_LOCAL_POOL)
    QUOR_EXT(EXT_LDIV_LOCAL_POOL) QUOR_EXT(EXT_LREM_LOCAL_POOL)
    QUOR_EXT(EXT_IF_ICMPEQ_LENGTH) QUOR_EXT(EXT_IF_ICMPNE_LENGTH) QUOR_EXT(EXT_IF_ICMPLT_LENGTH)
    QUOR_EXT(EXT_IF_ICMPGE_LENGTH) QUOR_EXT(EXT_IF_ICMPGT_LENGTH) QUOR_EXT(EXT_IF_ICMPLE_LENGTH)
    QUOR_EXT(EXT_INSTANCEOF_IFEQ) QUOR_EXT(EXT_INSTANCEOF_IFNE) QUOR_EXT(EXT_AALOAD_AASTORE)
    QUOR_EXT(EXT_I2F_LOCAL) QUOR_EXT(EXT_I2D_LOCAL) QUOR_EXT(EXT_I2B_BASTORE) QUOR_EXT(EXT_I2C_CASTORE)
    QUOR_EXT(EXT_DOPS_DSTORE) QUOR_EXT(EXT_DCONST_OPS_DSTORE) QUOR_EXT(EXT_I2D_LOCALS_OP) QUOR_EXT(EXT_I2D_DSTORE)
    QUOR_EXT(EXT_DLOCAL_POOL_CONST_DSTORE) QUOR_EXT(EXT_DLOCAL_POOL_LOCAL) table[EXT_DLOCAL_POOL_LOCAL_SQRT] = &&X_EXT_DLOCAL_POOL_LOCAL;
    QUOR_EXT(EXT_FOPS_FSTORE) QUOR_EXT(EXT_I2F_LOCALS_OP) QUOR_EXT(EXT_FLOCAL_POOL_CONST_FSTORE)
    QUOR_EXT(EXT_MATH_SQRT) QUOR_EXT(EXT_IF_ICMP_POOL) QUOR_EXT(EXT_IF_FCMPL_POOL) QUOR_EXT(EXT_IF_FCMPG_POOL) QUOR_EXT(EXT_IF_ICMP_SHORT)
    QUOR_EXT(EXT_LXOR_SHIFTED_LOCAL) QUOR_EXT(EXT_AASTORE_INDEXED) QUOR_EXT(EXT_LADD_INT_LSTORE) QUOR_EXT(EXT_BALOAD_MASKED)
    QUOR_EXT(EXT_IF_ICMP_SCALED_POOL) QUOR_EXT(EXT_IF_ICMP_SCALED_SHORT) QUOR_EXT(EXT_IF_MASKED)
    QUOR_EXT(EXT_LLOCAL_POOL_POOL_LSTORE) QUOR_EXT(EXT_LLOCALS_POOL_LSTORE) QUOR_EXT(EXT_LLOCAL_SHIFTED_LSTORE)
    QUOR_EXT(EXT_LSHIFT_LSTORE)
    QUOR_EXT(EXT_IADD_LOCALS_ISTORE) QUOR_EXT(EXT_IF_IALOAD_LOCAL) QUOR_EXT(EXT_BASTORE_LOCALS_CONST)
    QUOR_EXT(EXT_IASTORE_INDEXED) QUOR_EXT(EXT_LLOCALS_LSTORE) QUOR_EXT(EXT_LLOCAL_POOL_LSTORE)
    QUOR_EXT(EXT_I2F_TERM_FSTORE) QUOR_EXT(EXT_I2D_TERM_DSTORE)
#undef QUOR_EXT
    // Per int operation: a local with a small, a byte and a short constant, and the stack's
    // int with a short constant.
#define QUOR_INT_ROW(i) {&&X_INT_SMALL_##i, &&X_INT_BYTE_##i, &&X_INT_SHORT_##i, &&X_STACK_SHORT_##i}
    void* const ints[][4] = {QUOR_INT_ROW(0), QUOR_INT_ROW(1), QUOR_INT_ROW(2), QUOR_INT_ROW(3),
                             QUOR_INT_ROW(4), QUOR_INT_ROW(5), QUOR_INT_ROW(6), QUOR_INT_ROW(7),
                             QUOR_INT_ROW(8), QUOR_INT_ROW(9), QUOR_INT_ROW(10)};
#undef QUOR_INT_ROW
    void* const intStores[] = {&&X_INT_STORE_0, &&X_INT_STORE_1, &&X_INT_STORE_2, &&X_INT_STORE_3, &&X_INT_STORE_4,
                               &&X_INT_STORE_5, &&X_INT_STORE_6, &&X_INT_STORE_7, &&X_INT_STORE_8};
    static_assert(std::size(intStores) == std::size(kIntStoreOps));
    for (unsigned i = 0; i < std::size(intStores); ++i) table[EXT_IADD_ISTORE + i] = intStores[i];
    void* const longLocalsBranches[] = {&&X_LCMP_LOCALS_0, &&X_LCMP_LOCALS_1, &&X_LCMP_LOCALS_2,
                                        &&X_LCMP_LOCALS_3, &&X_LCMP_LOCALS_4, &&X_LCMP_LOCALS_5};
    void* const compares[] = {&&X_LCMP, &&X_FCMPL, &&X_FCMPG, &&X_DCMPL, &&X_DCMPG};
    static_assert(EXT_LCMP_IFEQ == EXT_LCMP_LOCALS_IFEQ + 6 && EXT_IF_ICMP_POOL == EXT_LCMP_IFEQ + 5 * 6);
    for (unsigned i = 0; i < 6; ++i) table[EXT_LCMP_LOCALS_IFEQ + i] = longLocalsBranches[i];
    for (unsigned i = 0; i < 5 * 6; ++i) table[EXT_LCMP_IFEQ + i] = compares[i / 6];
    static_assert(std::size(ints) == std::size(kIntConstantOps));
    for (unsigned i = 0; i < std::size(ints); ++i) {
      table[EXT_IADD_LOCAL_SMALL + i] = ints[i][0];
      table[EXT_IADD_LOCAL_BYTE + i] = ints[i][1];
      table[EXT_IADD_LOCAL_SHORT + i] = ints[i][2];
      table[EXT_IADD_SHORT + i] = ints[i][3];
    }
    // Per floating-point kind: two locals, a pool constant, a local with the stack's value,
    // the result stored; the forms that name local 0 to 3 in the sub-opcode share a handler.
#define QUOR_FLOAT_ROW(t, k) {&&X_##t##LOCALS_##k, &&X_##t##POOL_##k, &&X_##t##LOAD_OP_##k, &&X_##t##OP_STORE_##k, &&X_##t##LOCAL_POOL_##k}
    void* const floats[][5] = {QUOR_FLOAT_ROW(F, 0), QUOR_FLOAT_ROW(F, 1), QUOR_FLOAT_ROW(F, 2), QUOR_FLOAT_ROW(F, 3),
                               QUOR_FLOAT_ROW(D, 0), QUOR_FLOAT_ROW(D, 1), QUOR_FLOAT_ROW(D, 2), QUOR_FLOAT_ROW(D, 3)};
#undef QUOR_FLOAT_ROW
    for (unsigned kind = 0; kind < 8; ++kind) {
      table[EXT_FADD_LOCALS + kind] = floats[kind][0];
      table[kind < 4 ? EXT_FADD_POOL + kind : EXT_DADD_POOL + kind - 4] = floats[kind][1];
      table[kind < 4 ? EXT_FADD_LOCAL_POOL + kind : EXT_DADD_LOCAL_POOL + kind - 4] = floats[kind][4];
      for (unsigned n = 0; n < 4; ++n) {
        table[EXT_FLOAD_FADD + 4 * kind + n] = floats[kind][2];
        table[EXT_FADD_FSTORE + 4 * kind + n] = floats[kind][3];
      }
    }
    for (unsigned n = 0; n < 4; ++n) {
      table[EXT_ILOAD_I2F + n] = &&X_ILOAD_I2F;
      table[EXT_ILOAD_I2D + n] = &&X_ILOAD_I2D;
    }
    true;
  });
  // ip and the operand stack pointer live in registers and are stored into R only
  // where something may look at them: before a call into the VM or a throw (which
  // store the instruction's own address and the stack as it began, the state the
  // stack map at ip describes), and when the loop returns. Plain instructions thus
  // touch no register memory at all. The locals pointer changes only with the frame,
  // so it is reloaded only after calls.
  std::uint8_t* ip;
  std::uint32_t* sp;
  std::uint32_t* lp;
  // The opcode is read again where a handler shared by several needs it, rather than
  // kept in a register across the dispatch: one register less for the allocator to keep
  // live through every handler, which otherwise spilled the stack pointer.
#define OP (*ip)
// An extended form goes straight to its own handler (see the opening comment).
#define DISPATCH                                             \
  do {                                                       \
    if (*ip == OP_EXTENDED) goto *kExtendedHandlers[ip[1]];  \
    goto *kHandlers[*ip];                                    \
  } while (0)
#define DISPATCH_FIRST                                       \
  do {                                                       \
    lp = R.lp;                                               \
    ip = R.ip;                                               \
    sp = R.sp;                                               \
    DISPATCH;                                                \
  } while (0)
#define SYNC storeRegisters(ip, sp)
// After an instruction of n bytes that neither transfers control nor calls into the VM
// the slice is unchanged, so only the others check it.
#define NEXT_PLAIN(n)                                        \
  do {                                                       \
    ip += (n);                                               \
    if (!kRun) { SYNC; return true; }                        \
    DISPATCH;                                                \
  } while (0)
// After a transfer of control that set ip.
#define NEXT_JUMP                                            \
  do {                                                       \
    if (!kRun || __builtin_expect(R.timeslice <= 0, 0)) { SYNC; return true; } \
    DISPATCH;                                                \
  } while (0)
// After a conditional branch that set ip: only a taken one is a transfer of control, and
// each way goes on with a dispatch of its own.
#define NEXT_BRANCHED(taken)                                 \
  do {                                                       \
    if (taken) NEXT_JUMP;                                    \
    NEXT_PLAIN(0);                                           \
  } while (0)
// After a call that left ip and the stack in R.ip and R.sp itself.
#define NEXT_CALLED                                          \
  do {                                                       \
    if (!kRun || __builtin_expect(R.timeslice <= 0, 0)) return true; \
    DISPATCH_FIRST;                                          \
  } while (0)
  {
    DISPATCH_FIRST;
    switch (OP) {
      case 0x00: L_00: NEXT_PLAIN(1);  // nop
      case 0x01: L_01: push(sp, 0); NEXT_PLAIN(1);
      case 0x02: L_02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08:
        pushInt(sp, OP - 0x03); NEXT_PLAIN(1);
      case 0x09: L_09: case 0x0a: pushLong(sp, OP - 0x09); NEXT_PLAIN(1);
      case 0x0b: L_0b: push(sp, 0); NEXT_PLAIN(1);  // fconst_0
      case 0x0c: L_0c: push(sp, 0x3F800000u); NEXT_PLAIN(1);
      case 0x0d: L_0d: push(sp, 0x40000000u); NEXT_PLAIN(1);
      case 0x0e: L_0e: pushBits64(sp, 0); NEXT_PLAIN(1);  // dconst_0
      case 0x0f: L_0f: pushBits64(sp, 0x3FF0000000000000ull); NEXT_PLAIN(1);
      case 0x10: L_10: pushInt(sp, static_cast<std::int8_t>(ip[1])); NEXT_PLAIN(2);
      case 0x11: L_11: pushInt(sp, s2(ip + 1)); NEXT_PLAIN(3);
      // ldc and ldc_w apart, so neither tests which it is; a class constant resolves first.
#define QUOR_LDC(code, index, length)                                              \
      case code: QUOR_PASTE(L_, code): {                                           \
        ConstantPool* pool = R.cp;                                                 \
        std::uint32_t i = index;                                                   \
        if (__builtin_expect((pool->tag(i) & ~CONSTANT_RESOLVED) == CONSTANT_Class, 0)) { \
          SYNC;  /* resolution may load classes and throw */                       \
          push(sp, toVmWord(resolveClassEntry(pool, i, currentClass())));          \
        } else {                                                                   \
          push(sp, pool->entry(i));                                                \
        }                                                                          \
        NEXT_PLAIN(length);                                                        \
      }
      QUOR_LDC(0x12, ip[1], 2)
      QUOR_LDC(0x13, u2(ip + 1), 3)
#undef QUOR_LDC
      case 0x14: L_14: {  // ldc2_w
        pushBits64(sp, poolLong(R.cp, u2(ip + 1)));
        NEXT_PLAIN(3);
      }
      case 0x15: L_15: case 0x17: case 0x19: push(sp, lp[ip[1]]); NEXT_PLAIN(2);
      case 0x16: L_16: case 0x18: std::memcpy(sp + 1, lp + ip[1], 8); sp += 2; NEXT_PLAIN(2);
      case 0x1a: L_1a: case 0x1b: case 0x1c: case 0x1d: push(sp, lp[OP - 0x1a]); NEXT_PLAIN(1);
      case 0x1e: L_1e: case 0x1f: case 0x20: case 0x21: std::memcpy(sp + 1, lp + (OP - 0x1e), 8); sp += 2; NEXT_PLAIN(1);
      case 0x22: L_22: case 0x23: case 0x24: case 0x25: push(sp, lp[OP - 0x22]); NEXT_PLAIN(1);
      case 0x26: L_26: case 0x27: case 0x28: case 0x29: std::memcpy(sp + 1, lp + (OP - 0x26), 8); sp += 2; NEXT_PLAIN(1);
      case 0x2a: L_2a: case 0x2b: case 0x2c: case 0x2d: push(sp, lp[OP - 0x2a]); NEXT_PLAIN(1);
      case 0x2e: L_2e: case 0x30: case 0x32: {  // iaload faload aaload
        std::int32_t i = static_cast<std::int32_t>(sp[0]);
        JavaArray* a = checkedArrayAt(sp[-1], i, ip, sp);
        sp -= 1;
        sp[0] = a->data[i];
        NEXT_PLAIN(1);
      }
      case 0x2f: L_2f: case 0x31: {  // laload daload
        std::int32_t i = static_cast<std::int32_t>(sp[0]);
        JavaArray* a = checkedArrayAt(sp[-1], i, ip, sp);
        std::memcpy(sp - 1, &a->data[2 * i], 8);
        NEXT_PLAIN(1);
      }
      case 0x33: L_33: {  // baload (also boolean arrays)
        std::int32_t i = static_cast<std::int32_t>(sp[0]);
        JavaArray* a = checkedArrayAt(sp[-1], i, ip, sp);
        sp -= 1;
        sp[0] = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(a->bytes()[i])));
        NEXT_PLAIN(1);
      }
      case 0x34: L_34: {
        std::int32_t i = static_cast<std::int32_t>(sp[0]);
        JavaArray* a = checkedArrayAt(sp[-1], i, ip, sp);
        sp -= 1;
        sp[0] = a->chars()[i];
        NEXT_PLAIN(1);
      }
      case 0x35: L_35: {
        std::int32_t i = static_cast<std::int32_t>(sp[0]);
        JavaArray* a = checkedArrayAt(sp[-1], i, ip, sp);
        sp -= 1;
        sp[0] = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(a->chars()[i])));
        NEXT_PLAIN(1);
      }
      case 0x36: L_36: case 0x38: case 0x3a: lp[ip[1]] = pop(sp); NEXT_PLAIN(2);
      case 0x37: L_37: case 0x39: std::memcpy(lp + ip[1], sp - 1, 8); sp -= 2; NEXT_PLAIN(2);
      case 0x3b: L_3b: case 0x3c: case 0x3d: case 0x3e: lp[OP - 0x3b] = pop(sp); NEXT_PLAIN(1);
      case 0x3f: L_3f: case 0x40: case 0x41: case 0x42: std::memcpy(lp + (OP - 0x3f), sp - 1, 8); sp -= 2; NEXT_PLAIN(1);
      case 0x43: L_43: case 0x44: case 0x45: case 0x46: lp[OP - 0x43] = pop(sp); NEXT_PLAIN(1);
      case 0x47: L_47: case 0x48: case 0x49: case 0x4a: std::memcpy(lp + (OP - 0x47), sp - 1, 8); sp -= 2; NEXT_PLAIN(1);
      case 0x4b: L_4b: case 0x4c: case 0x4d: case 0x4e: lp[OP - 0x4b] = pop(sp); NEXT_PLAIN(1);
      case 0x4f: L_4f: case 0x51: {  // iastore fastore
        std::uint32_t v = sp[0];
        std::int32_t i = static_cast<std::int32_t>(sp[-1]);
        checkedArrayAt(sp[-2], i, ip, sp)->data[i] = v;
        sp -= 3;
        NEXT_PLAIN(1);
      }
      case 0x50: L_50: case 0x52: {  // lastore dastore
        std::int32_t i = static_cast<std::int32_t>(sp[-2]);
        JavaArray* a = checkedArrayAt(sp[-3], i, ip, sp);
        std::memcpy(&a->data[2 * i], sp - 1, 8);
        sp -= 4;
        NEXT_PLAIN(1);
      }
      case 0x53: L_53: {  // aastore: bounds first, then the store check
        std::uint32_t v = sp[0];
        std::int32_t i = static_cast<std::int32_t>(sp[-1]);
        std::uint32_t ref = sp[-2];
        JavaArray* a = checkedArrayAt(ref, i, ip, sp);
        arrayStoreCheck(ref, v, ip, sp);
        a->data[i] = v;
        sp -= 3;
        NEXT_PLAIN(1);
      }
      case 0x54: L_54: {
        std::uint32_t v = sp[0];
        std::int32_t i = static_cast<std::int32_t>(sp[-1]);
        checkedArrayAt(sp[-2], i, ip, sp)->bytes()[i] = static_cast<std::uint8_t>(v);
        sp -= 3;
        NEXT_PLAIN(1);
      }
      case 0x55: L_55: case 0x56: {
        std::uint32_t v = sp[0];
        std::int32_t i = static_cast<std::int32_t>(sp[-1]);
        checkedArrayAt(sp[-2], i, ip, sp)->chars()[i] = static_cast<std::uint16_t>(v);
        sp -= 3;
        NEXT_PLAIN(1);
      }
      case 0x57: L_57: sp -= 1; NEXT_PLAIN(1);
      case 0x58: L_58: sp -= 2; NEXT_PLAIN(1);
      case 0x59: L_59: sp[1] = sp[0]; sp += 1; NEXT_PLAIN(1);
      case 0x5a: L_5a: {  // dup_x1
        std::uint32_t a = sp[0], b = sp[-1];
        sp[-1] = a; sp[0] = b; sp[1] = a; sp += 1; NEXT_PLAIN(1);
      }
      case 0x5b: L_5b: {  // dup_x2
        std::uint32_t a = sp[0], b = sp[-1], c = sp[-2];
        sp[-2] = a; sp[-1] = c; sp[0] = b; sp[1] = a; sp += 1; NEXT_PLAIN(1);
      }
      case 0x5c: L_5c: sp[1] = sp[-1]; sp[2] = sp[0]; sp += 2; NEXT_PLAIN(1);
      case 0x5d: L_5d: {  // dup2_x1
        std::uint32_t a = sp[0], b = sp[-1], c = sp[-2];
        sp[-2] = b; sp[-1] = a; sp[0] = c; sp[1] = b; sp[2] = a; sp += 2; NEXT_PLAIN(1);
      }
      case 0x5e: L_5e: {  // dup2_x2
        std::uint32_t a = sp[0], b = sp[-1], c = sp[-2], d = sp[-3];
        sp[-3] = b; sp[-2] = a; sp[-1] = d; sp[0] = c; sp[1] = b; sp[2] = a; sp += 2; NEXT_PLAIN(1);
      }
      case 0x5f: L_5f: { std::uint32_t a = sp[0]; sp[0] = sp[-1]; sp[-1] = a; NEXT_PLAIN(1); }
      case 0x60: L_60: { std::int32_t b = popInt(sp), a = popInt(sp); pushInt(sp, static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b))); NEXT_PLAIN(1); }
      case 0x61: L_61: { std::int64_t b = popLong(sp), a = popLong(sp); pushLong(sp, static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b))); NEXT_PLAIN(1); }
      case 0x64: L_64: { std::int32_t b = popInt(sp), a = popInt(sp); pushInt(sp, static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b))); NEXT_PLAIN(1); }
      case 0x65: L_65: { std::int64_t b = popLong(sp), a = popLong(sp); pushLong(sp, static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b))); NEXT_PLAIN(1); }
      case 0x68: L_68: { std::int32_t b = popInt(sp), a = popInt(sp); pushInt(sp, static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b))); NEXT_PLAIN(1); }
      case 0x69: L_69: { std::int64_t b = popLong(sp), a = popLong(sp); pushLong(sp, static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b))); NEXT_PLAIN(1); }
      case 0x6c: L_6c: case 0x70: {  // idiv irem
        std::int32_t b = static_cast<std::int32_t>(sp[0]), a = static_cast<std::int32_t>(sp[-1]);
        if (b == 0) throwArithmetic(ip, sp);
        sp -= 2;
        if (b == -1) pushInt(sp, OP == 0x6c ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a)) : 0);
        else pushInt(sp, OP == 0x6c ? a / b : a % b);
        NEXT_PLAIN(1);
      }
      case 0x6d: L_6d: case 0x71: {  // ldiv lrem
        std::int64_t b = static_cast<std::int64_t>((static_cast<std::uint64_t>(sp[0]) << 32) | sp[-1]);
        if (b == 0) throwArithmetic(ip, sp);
        popLong(sp);
        std::int64_t a = popLong(sp);
        if (b == -1) pushLong(sp, OP == 0x6d ? static_cast<std::int64_t>(0ull - static_cast<std::uint64_t>(a)) : 0);
        else pushLong(sp, OP == 0x6d ? a / b : a % b);
        NEXT_PLAIN(1);
      }
      case 0x74: L_74: sp[0] = 0u - sp[0]; NEXT_PLAIN(1);
      case 0x75: L_75: { std::int64_t a = popLong(sp); pushLong(sp, static_cast<std::int64_t>(0ull - static_cast<std::uint64_t>(a))); NEXT_PLAIN(1); }
      case 0x78: L_78: { std::int32_t s = popInt(sp) & 31; sp[0] = sp[0] << s; NEXT_PLAIN(1); }
      case 0x79: L_79: { std::int32_t s = popInt(sp) & 63; std::uint64_t a = popBits64(sp); pushBits64(sp, a << s); NEXT_PLAIN(1); }
      case 0x7a: L_7a: { std::int32_t s = popInt(sp) & 31; std::int32_t a = popInt(sp); pushInt(sp, a >> s); NEXT_PLAIN(1); }
      case 0x7b: L_7b: { std::int32_t s = popInt(sp) & 63; std::int64_t a = popLong(sp); pushLong(sp, a >> s); NEXT_PLAIN(1); }
      case 0x7c: L_7c: { std::int32_t s = popInt(sp) & 31; sp[0] = sp[0] >> s; NEXT_PLAIN(1); }
      case 0x7d: L_7d: { std::int32_t s = popInt(sp) & 63; std::uint64_t a = popBits64(sp); pushBits64(sp, a >> s); NEXT_PLAIN(1); }
      case 0x7e: L_7e: { std::uint32_t b = pop(sp); sp[0] &= b; NEXT_PLAIN(1); }
      case 0x7f: L_7f: { std::uint64_t b = popBits64(sp), a = popBits64(sp); pushBits64(sp, a & b); NEXT_PLAIN(1); }
      case 0x80: L_80: { std::uint32_t b = pop(sp); sp[0] |= b; NEXT_PLAIN(1); }
      case 0x81: L_81: { std::uint64_t b = popBits64(sp), a = popBits64(sp); pushBits64(sp, a | b); NEXT_PLAIN(1); }
      case 0x82: L_82: { std::uint32_t b = pop(sp); sp[0] ^= b; NEXT_PLAIN(1); }
      case 0x83: L_83: { std::uint64_t b = popBits64(sp), a = popBits64(sp); pushBits64(sp, a ^ b); NEXT_PLAIN(1); }
      case 0x84: L_84: lp[ip[1]] += static_cast<std::uint32_t>(static_cast<std::int8_t>(ip[2])); NEXT_PLAIN(3);
      case 0x85: L_85: { std::int32_t a = popInt(sp); pushLong(sp, a); NEXT_PLAIN(1); }
      case 0x88: L_88: { std::int64_t a = popLong(sp); pushInt(sp, static_cast<std::int32_t>(a)); NEXT_PLAIN(1); }
      case 0x91: L_91: sp[0] = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(sp[0]))); NEXT_PLAIN(1);
      case 0x92: L_92: sp[0] &= 0xFFFF; NEXT_PLAIN(1);
      case 0x93: L_93: sp[0] = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(sp[0]))); NEXT_PLAIN(1);
      // Floating point on the host's IEEE arithmetic, bit for bit the software path's
      // results (interp/float/host_float.h); remainders stay in software.
#define QUOR_FLOAT_BINARY(code, fn) \
      case code: QUOR_PASTE(L_, code): { FloatBits b = pop(sp); sp[0] = fn(sp[0], b); NEXT_PLAIN(1); }
#define QUOR_DOUBLE_BINARY(code, fn) \
      case code: QUOR_PASTE(L_, code): { DoubleBits b = popBits64(sp), a = popBits64(sp); pushBits64(sp, fn(a, b)); NEXT_PLAIN(1); }
      QUOR_FLOAT_BINARY(0x62, hostFloatAdd) QUOR_DOUBLE_BINARY(0x63, hostDoubleAdd)
      QUOR_FLOAT_BINARY(0x66, hostFloatSub) QUOR_DOUBLE_BINARY(0x67, hostDoubleSub)
      QUOR_FLOAT_BINARY(0x6a, hostFloatMul) QUOR_DOUBLE_BINARY(0x6b, hostDoubleMul)
      QUOR_FLOAT_BINARY(0x6e, hostFloatDiv) QUOR_DOUBLE_BINARY(0x6f, hostDoubleDiv)
      QUOR_FLOAT_BINARY(0x72, floatRem) QUOR_DOUBLE_BINARY(0x73, doubleRem)
#undef QUOR_FLOAT_BINARY
#undef QUOR_DOUBLE_BINARY
      case 0x76: L_76: case 0x77: sp[0] ^= 0x80000000u; NEXT_PLAIN(1);  // fneg; dneg on the high word
      case 0x86: L_86: sp[0] = hostIntToFloat(static_cast<std::int32_t>(sp[0])); NEXT_PLAIN(1);
      case 0x87: L_87: { std::int32_t a = popInt(sp); pushBits64(sp, hostIntToDouble(a)); NEXT_PLAIN(1); }
      case 0x89: L_89: { std::int64_t a = popLong(sp); push(sp, hostLongToFloat(a)); NEXT_PLAIN(1); }
      case 0x8a: L_8a: { std::int64_t a = popLong(sp); pushBits64(sp, hostLongToDouble(a)); NEXT_PLAIN(1); }
      case 0x8b: L_8b: sp[0] = static_cast<std::uint32_t>(hostFloatToJavaInt(sp[0])); NEXT_PLAIN(1);
      case 0x8c: L_8c: { FloatBits a = pop(sp); pushLong(sp, hostFloatToJavaLong(a)); NEXT_PLAIN(1); }
      case 0x8d: L_8d: { FloatBits a = pop(sp); pushBits64(sp, hostFloatToDouble(a)); NEXT_PLAIN(1); }
      case 0x8e: L_8e: { DoubleBits a = popBits64(sp); pushInt(sp, hostDoubleToJavaInt(a)); NEXT_PLAIN(1); }
      case 0x8f: L_8f: { DoubleBits a = popBits64(sp); pushLong(sp, hostDoubleToJavaLong(a)); NEXT_PLAIN(1); }
      case 0x90: L_90: { DoubleBits a = popBits64(sp); push(sp, hostDoubleToFloat(a)); NEXT_PLAIN(1); }
      case 0x95: L_95: case 0x96: {  // fcmpl fcmpg
        FloatBits b = pop(sp);
        sp[0] = static_cast<std::uint32_t>(hostFloatCompare(sp[0], b, OP == 0x95 ? -1 : 1));
        NEXT_PLAIN(1);
      }
      case 0x97: L_97: case 0x98: {  // dcmpl dcmpg
        DoubleBits b = popBits64(sp), a = popBits64(sp);
        pushInt(sp, hostDoubleCompare(a, b, OP == 0x97 ? -1 : 1));
        NEXT_PLAIN(1);
      }
      case 0x94: L_94: { std::int64_t b = popLong(sp), a = popLong(sp); pushInt(sp, a < b ? -1 : a > b ? 1 : 0); NEXT_PLAIN(1); }
      // One case per condition, so the test is a single compare rather than a chain.
#define QUOR_IF_ZERO(code, cmp) \
      case code: QUOR_PASTE(L_, code): { std::int32_t a = popInt(sp); NEXT_BRANCHED(super_detail::branchIf(ip, a cmp 0, 1, 3)); }
#define QUOR_IF_ICMP(code, cmp) \
      case code: QUOR_PASTE(L_, code): { std::int32_t b = popInt(sp), a = popInt(sp); NEXT_BRANCHED(super_detail::branchIf(ip, a cmp b, 1, 3)); }
      QUOR_IF_ZERO(0x99, ==) QUOR_IF_ZERO(0x9a, !=) QUOR_IF_ZERO(0x9b, <)
      QUOR_IF_ZERO(0x9c, >=) QUOR_IF_ZERO(0x9d, >) QUOR_IF_ZERO(0x9e, <=)
      QUOR_IF_ICMP(0x9f, ==) QUOR_IF_ICMP(0xa0, !=) QUOR_IF_ICMP(0xa1, <)
      QUOR_IF_ICMP(0xa2, >=) QUOR_IF_ICMP(0xa3, >) QUOR_IF_ICMP(0xa4, <=)
#undef QUOR_IF_ZERO
#undef QUOR_IF_ICMP
      case 0xa5: L_a5: case 0xa6: {
        std::uint32_t b = pop(sp), a = pop(sp);
        NEXT_BRANCHED(super_detail::branchIf(ip, (a == b) == (OP == 0xa5), 1, 3));
      }
      case 0xa7: L_a7: branch(ip, s2(ip + 1)); NEXT_JUMP;
      case 0xaa: L_aa: {  // tableswitch: padding is relative to the method's code start
        const std::uint8_t* code = fromVmWord<std::uint8_t>(R.fp->method->code);
        std::uint32_t at = static_cast<std::uint32_t>(ip - code);
        const std::uint8_t* p = code + ((at + 4) & ~3u);
        std::int32_t def = s4(p), low = s4(p + 4), high = s4(p + 8);
        std::int32_t key = popInt(sp);
        std::int32_t offset = (key < low || key > high) ? def : s4(p + 12 + 4 * (key - low));
        branch(ip, offset);
        NEXT_JUMP;
      }
      case 0xab: L_ab: {  // lookupswitch
        const std::uint8_t* code = fromVmWord<std::uint8_t>(R.fp->method->code);
        std::uint32_t at = static_cast<std::uint32_t>(ip - code);
        const std::uint8_t* p = code + ((at + 4) & ~3u);
        std::int32_t def = s4(p), pairs = s4(p + 4);
        std::int32_t key = popInt(sp);
        std::int32_t offset = def;
        for (std::int32_t i = 0; i < pairs; ++i) {
          if (s4(p + 8 + 8 * i) == key) {
            offset = s4(p + 12 + 8 * i);
            break;
          }
        }
        branch(ip, offset);
        NEXT_JUMP;
      }
      case 0xac: L_ac: case 0xae: case 0xb0: SYNC; returnFromMethod(1); if (!currentThread()) return false; NEXT_CALLED;
      case 0xad: L_ad: case 0xaf: SYNC; returnFromMethod(2); if (!currentThread()) return false; NEXT_CALLED;
      case 0xb1: L_b1: SYNC; returnFromMethod(0); if (!currentThread()) return false; NEXT_CALLED;
      case 0xbe: L_be: {
        std::uint32_t ref = sp[0];
        if (!ref) throwNullAt(ip, sp);
        sp[0] = fromVmWord<JavaArray>(ref)->length;
        NEXT_PLAIN(1);
      }
      case 0xbf: L_bf: {  // athrow
        SYNC;
        std::uint32_t ref = sp[0];
        if (!ref) throwNull();
        throwThrowable(ref);
      }
      case 0xc2: L_c2: {  // monitorenter
        std::uint32_t ref = sp[0];
        if (!ref) throwNullAt(ip, sp);
        if (enterMonitorUncontended(fromVmWord<JavaObject>(ref))) {
          --sp;
          ip += 1;
          reschedule();
          NEXT_JUMP;
        }
        R.sp = sp - 1;
        R.ip = ip + 1;
        enterMonitor(fromVmWord<JavaObject>(ref));
        reschedule();
        if (!currentThread()) return false;
        NEXT_CALLED;
      }
      case 0xc3: L_c3: {  // monitorexit
        std::uint32_t ref = sp[0];
        if (!ref) throwNullAt(ip, sp);
        const char* problem = nullptr;
        if (!exitMonitorUncontended(fromVmWord<JavaObject>(ref))) {
          SYNC;
          if (exitMonitorContended(fromVmWord<JavaObject>(ref), &problem) == MONITOR_ERROR) throwByClassName(problem);
        }
        --sp;
        ip += 1;
        reschedule();
        NEXT_JUMP;
      }
      case 0xc6: L_c6: case 0xc7: {
        std::uint32_t a = pop(sp);
        NEXT_BRANCHED(super_detail::branchIf(ip, (a == 0) == (OP == 0xc6), 1, 3));
      }
      case 0xc8: L_c8: branch(ip, s4(ip + 1)); NEXT_JUMP;
      // The quick calls and new leave the registers in R (a call has made the callee's frame).
#define QUOR_QUICK_CALL(label, opcode, helper)                \
      case opcode: label: {                                    \
        SYNC;                                                  \
        helper();                                              \
        reschedule();                                          \
        if (!currentThread()) return false;                    \
        NEXT_CALLED;                                           \
      }
      QUOR_QUICK_CALL(L_d6, OP_INVOKEVIRTUAL_QUICK, invokeVirtualQuick)
      QUOR_QUICK_CALL(L_d7, OP_INVOKESPECIAL_QUICK, invokeSpecialQuick)
      QUOR_QUICK_CALL(L_d8, OP_INVOKESTATIC_QUICK, invokeStaticQuick)
      QUOR_QUICK_CALL(L_d9, OP_INVOKEINTERFACE_QUICK, invokeInterfaceQuick)
#undef QUOR_QUICK_CALL
      case OP_NEW_QUICK: L_da: {
        SYNC;
        newQuick();
        if (!currentThread()) return false;
        NEXT_CALLED;
      }
      // The field quick forms: a word index into the object, checked against its size.
      case OP_GETFIELD_QUICK: L_cb: case OP_GETFIELD_QUICK_REF: {
        std::uint32_t w = u2(ip + 1);
        sp[0] = fieldHolderAt(sp[0], w, 1, ip, sp)->fields[w];
        NEXT_PLAIN(3);
      }
      case OP_GETFIELD2_QUICK: L_cd: {
        std::uint32_t w = u2(ip + 1);
        JavaObject* o = fieldHolderAt(sp[0], w, 2, ip, sp);
        sp[0] = o->fields[w];
        push(sp, o->fields[w + 1]);
        NEXT_PLAIN(3);
      }
      case OP_PUTFIELD_QUICK: L_ce: {
        std::uint32_t w = u2(ip + 1);
        fieldHolderAt(sp[-1], w, 1, ip, sp)->fields[w] = sp[0];
        sp -= 2;
        NEXT_PLAIN(3);
      }
      case OP_PUTFIELD2_QUICK: L_cf: {
        std::uint32_t w = u2(ip + 1);
        JavaObject* o = fieldHolderAt(sp[-2], w, 2, ip, sp);
        o->fields[w] = sp[-1];
        o->fields[w + 1] = sp[0];
        sp -= 3;
        NEXT_PLAIN(3);
      }
      case OP_CHECKCAST_QUICK: L_dd: {
        std::uint32_t ref = sp[0];
        if (ref && !isInstance(ref, resolvedPoolClassWord(u2(ip + 1)))) throwClassCast(ip, sp);
        NEXT_PLAIN(3);
      }
      case OP_INSTANCEOF_QUICK: L_de: {
        std::uint32_t ref = sp[0];
        sp[0] = ref && isInstance(ref, resolvedPoolClassWord(u2(ip + 1))) ? 1 : 0;
        NEXT_PLAIN(3);
      }
      // The long superinstructions: a second dispatch on the sub-opcode, each case with its
      // own dispatch of the next instruction.
      case OP_EXTENDED: L_d5: {
        goto *kExtendedHandlers[ip[1]];
        // The operand byte is read in each handler: a variable set here would, for the
        // compiler, be live across every dispatch, since any handler may jump to these labels.
#define OPERAND (ip[2])
#define QUOR_EXT(sub) X_##sub:
#define QUOR_LONG_LOCALS(sub, expr)                                                  \
        QUOR_EXT(sub) {                                                              \
          std::uint64_t a = localLong(lp, OPERAND >> 4), b = localLong(lp, OPERAND & 15); \
          pushBits64(sp, expr);                                                      \
          NEXT_PLAIN(3);                                                             \
        }
        QUOR_LONG_LOCALS(EXT_LADD_LOCALS, a + b)
        QUOR_LONG_LOCALS(EXT_LSUB_LOCALS, a - b)
        QUOR_LONG_LOCALS(EXT_LMUL_LOCALS, a * b)
        QUOR_LONG_LOCALS(EXT_LAND_LOCALS, a & b)
        QUOR_LONG_LOCALS(EXT_LOR_LOCALS, a | b)
        QUOR_LONG_LOCALS(EXT_LXOR_LOCALS, a ^ b)
#undef QUOR_LONG_LOCALS
        // One handler per condition, so that each compares without a second switch.
#define QUOR_LENGTH_TEST(sub)                                                            \
        QUOR_EXT(sub) {                                                                  \
          std::uint32_t array = lp[OPERAND & 15];                                        \
          if (!array) throwNullAt(ip, sp);                                               \
          auto length = static_cast<std::int32_t>(fromVmWord<JavaArray>(array)->length);   \
          bool taken = super_detail::compare(sub - EXT_IF_ICMPEQ_LENGTH,                 \
                                             static_cast<std::int32_t>(lp[OPERAND >> 4]), length); \
          NEXT_BRANCHED(super_detail::branchIf(ip, taken, 3, 5));                        \
        }
        QUOR_LENGTH_TEST(EXT_IF_ICMPEQ_LENGTH)
        QUOR_LENGTH_TEST(EXT_IF_ICMPNE_LENGTH)
        QUOR_LENGTH_TEST(EXT_IF_ICMPLT_LENGTH)
        QUOR_LENGTH_TEST(EXT_IF_ICMPGE_LENGTH)
        QUOR_LENGTH_TEST(EXT_IF_ICMPGT_LENGTH)
        QUOR_LENGTH_TEST(EXT_IF_ICMPLE_LENGTH)
#undef QUOR_LENGTH_TEST
        // A class entry not yet resolved is resolved first, null or not, as instanceof does.
#define QUOR_INSTANCEOF_BRANCH(sub, taken)                                              \
        QUOR_EXT(sub) {                                                                \
          std::uint32_t index = u2(ip + 3);                                            \
          ConstantPool* pool = R.cp;                                                   \
          if (__builtin_expect(index >= pool->count ||                                 \
                               pool->tag(index) != (CONSTANT_Class | CONSTANT_RESOLVED), 0)) { \
            SYNC;                                                                      \
            resolveExtendedClass(index);                                               \
          }                                                                            \
          std::uint32_t ref = lp[OPERAND];                                             \
          bool instance = ref && isInstance(ref, pool->entry(index));                  \
          NEXT_BRANCHED(super_detail::branchIf(ip, taken, 5, 7));                      \
        }
        QUOR_INSTANCEOF_BRANCH(EXT_INSTANCEOF_IFEQ, !instance)
        QUOR_INSTANCEOF_BRANCH(EXT_INSTANCEOF_IFNE, instance)
#undef QUOR_INSTANCEOF_BRANCH
        QUOR_EXT(EXT_LCMP_LOCALS) {
          auto a = static_cast<std::int64_t>(localLong(lp, OPERAND >> 4));
          auto b = static_cast<std::int64_t>(localLong(lp, OPERAND & 15));
          pushInt(sp, a < b ? -1 : a > b ? 1 : 0);
          NEXT_PLAIN(3);
        }
        QUOR_EXT(EXT_BALOAD_LOCALS) {
          auto i = static_cast<std::int32_t>(lp[OPERAND & 15]);
          JavaArray* a = checkedArrayAt(lp[OPERAND >> 4], i, ip, sp);
          pushInt(sp, static_cast<std::int8_t>(a->bytes()[i]));
          NEXT_PLAIN(3);
        }
        QUOR_EXT(EXT_CALOAD_LOCALS) {
          auto i = static_cast<std::int32_t>(lp[OPERAND & 15]);
          JavaArray* a = checkedArrayAt(lp[OPERAND >> 4], i, ip, sp);
          pushInt(sp, a->chars()[i]);
          NEXT_PLAIN(3);
        }
        QUOR_EXT(EXT_SALOAD_LOCALS) {
          auto i = static_cast<std::int32_t>(lp[OPERAND & 15]);
          JavaArray* a = checkedArrayAt(lp[OPERAND >> 4], i, ip, sp);
          pushInt(sp, static_cast<std::int16_t>(a->chars()[i]));
          NEXT_PLAIN(3);
        }
        // An int local with a constant; shift counts are masked as by the shift instructions.
#define QUOR_INT_CONSTANT(i, expr)                                                    \
        X_INT_SMALL_##i: {                                                           \
          std::uint32_t a = lp[OPERAND >> 4], k = (OPERAND & 15u) - 1u;              \
          push(sp, expr);                                                            \
          NEXT_PLAIN(3);                                                             \
        }                                                                            \
        X_INT_BYTE_##i: {                                                            \
          std::uint32_t a = lp[OPERAND], k = static_cast<std::uint32_t>(static_cast<std::int8_t>(ip[3])); \
          push(sp, expr);                                                            \
          NEXT_PLAIN(4);                                                             \
        }                                                                            \
        X_INT_SHORT_##i: {                                                           \
          std::uint32_t a = lp[OPERAND], k = static_cast<std::uint32_t>(s2(ip + 3)); \
          push(sp, expr);                                                            \
          NEXT_PLAIN(5);                                                             \
        }                                                                            \
        X_STACK_SHORT_##i: {                                                         \
          std::uint32_t a = sp[0], k = static_cast<std::uint32_t>(s2(ip + 2));       \
          sp[0] = expr;                                                              \
          NEXT_PLAIN(4);                                                             \
        }
#define QUOR_INT_DIVIDE(a, k, div) (k == 0 ? (throwArithmetic(ip, sp), 0u) : divideSmall(a, k, div))
        QUOR_INT_CONSTANT(0, a + k)
        QUOR_INT_CONSTANT(1, a - k)
        QUOR_INT_CONSTANT(2, a * k)
        QUOR_INT_CONSTANT(3, QUOR_INT_DIVIDE(a, k, true))
        QUOR_INT_CONSTANT(4, QUOR_INT_DIVIDE(a, k, false))
        QUOR_INT_CONSTANT(5, a << (k & 31))
        QUOR_INT_CONSTANT(6, static_cast<std::uint32_t>(static_cast<std::int32_t>(a) >> (k & 31)))
        QUOR_INT_CONSTANT(7, a >> (k & 31))
        QUOR_INT_CONSTANT(8, a & k)
        QUOR_INT_CONSTANT(9, a | k)
        QUOR_INT_CONSTANT(10, a ^ k)
#undef QUOR_INT_DIVIDE
#undef QUOR_INT_CONSTANT
        // An int result stored into a local (kIntStoreOps order); shift counts masked.
#define QUOR_INT_STORE(i, expr)                                                      \
        X_INT_STORE_##i: {                                                           \
          std::uint32_t b = sp[0], a = sp[-1];                                       \
          sp -= 2;                                                                   \
          lp[OPERAND] = expr;                                                        \
          NEXT_PLAIN(3);                                                             \
        }
        QUOR_INT_STORE(0, a + b)
        QUOR_INT_STORE(1, a - b)
        QUOR_INT_STORE(2, a * b)
        QUOR_INT_STORE(3, a << (b & 31))
        QUOR_INT_STORE(4, static_cast<std::uint32_t>(static_cast<std::int32_t>(a) >> (b & 31)))
        QUOR_INT_STORE(5, a >> (b & 31))
        QUOR_INT_STORE(6, a & b)
        QUOR_INT_STORE(7, a | b)
        QUOR_INT_STORE(8, a ^ b)
#undef QUOR_INT_STORE
        // The narrowing before a narrow store changes nothing the store keeps.
        QUOR_EXT(EXT_I2B_BASTORE) {
          std::uint32_t v = sp[0];
          std::int32_t i = static_cast<std::int32_t>(sp[-1]);
          checkedArrayAt(sp[-2], i, ip, sp)->bytes()[i] = static_cast<std::uint8_t>(v);
          sp -= 3;
          NEXT_PLAIN(2);
        }
        QUOR_EXT(EXT_I2C_CASTORE) {
          std::uint32_t v = sp[0];
          std::int32_t i = static_cast<std::int32_t>(sp[-1]);
          checkedArrayAt(sp[-2], i, ip, sp)->chars()[i] = static_cast<std::uint16_t>(v);
          sp -= 3;
          NEXT_PLAIN(2);
        }
        // Floating point on locals, pool constants and the stack (host_float.h). A form without
        // an operand names local 0 to 3 in the two low bits of its sub-opcode.
#define LOW_LOCAL (ip[1] & 3u)
#define QUOR_FLOAT_FORMS(kind, fn)                                                   \
        X_FLOCALS_##kind: push(sp, fn(lp[OPERAND >> 4], lp[OPERAND & 15])); NEXT_PLAIN(3); \
        X_FPOOL_##kind: sp[0] = fn(sp[0], R.cp->entry(OPERAND)); NEXT_PLAIN(3);      \
        X_FLOAD_OP_##kind: sp[0] = fn(sp[0], lp[LOW_LOCAL]); NEXT_PLAIN(2);          \
        X_FOP_STORE_##kind: lp[LOW_LOCAL] = fn(sp[-1], sp[0]); sp -= 2; NEXT_PLAIN(2);   \
        X_FLOCAL_POOL_##kind: push(sp, fn(lp[OPERAND], R.cp->entry(ip[3]))); NEXT_PLAIN(4);
#define QUOR_DOUBLE_FORMS(kind, fn)                                                  \
        X_DLOCALS_##kind:                                                            \
          pushBits64(sp, fn(localLong(lp, OPERAND >> 4), localLong(lp, OPERAND & 15))); \
          NEXT_PLAIN(3);                                                             \
        X_DPOOL_##kind: {                                                            \
          DoubleBits a = popBits64(sp);                                              \
          pushBits64(sp, fn(a, std::bit_cast<DoubleBits>(poolDouble(R.cp, u2(ip + 2))))); \
          NEXT_PLAIN(4);                                                             \
        }                                                                            \
        X_DLOAD_OP_##kind: {                                                         \
          DoubleBits a = popBits64(sp);                                              \
          pushBits64(sp, fn(a, localLong(lp, LOW_LOCAL)));                           \
          NEXT_PLAIN(2);                                                             \
        }                                                                            \
        X_DOP_STORE_##kind: {                                                        \
          DoubleBits b = popBits64(sp), a = popBits64(sp);                           \
          DoubleBits r = fn(a, b);                                                   \
          std::memcpy(lp + LOW_LOCAL, &r, sizeof r);                                 \
          NEXT_PLAIN(2);                                                             \
        }                                                                            \
        X_DLOCAL_POOL_##kind:                                                        \
          pushBits64(sp, fn(localLong(lp, OPERAND), std::bit_cast<DoubleBits>(poolDouble(R.cp, u2(ip + 3))))); \
          NEXT_PLAIN(5);
        QUOR_FLOAT_FORMS(0, hostFloatAdd) QUOR_FLOAT_FORMS(1, hostFloatSub)
        QUOR_FLOAT_FORMS(2, hostFloatMul) QUOR_FLOAT_FORMS(3, hostFloatDiv)
        QUOR_DOUBLE_FORMS(0, hostDoubleAdd) QUOR_DOUBLE_FORMS(1, hostDoubleSub)
        QUOR_DOUBLE_FORMS(2, hostDoubleMul) QUOR_DOUBLE_FORMS(3, hostDoubleDiv)
#undef QUOR_FLOAT_FORMS
#undef QUOR_DOUBLE_FORMS
        QUOR_EXT(EXT_I2F_LOCAL) push(sp, hostIntToFloat(static_cast<std::int32_t>(lp[OPERAND]))); NEXT_PLAIN(3);
        QUOR_EXT(EXT_I2D_LOCAL) pushBits64(sp, hostIntToDouble(static_cast<std::int32_t>(lp[OPERAND]))); NEXT_PLAIN(3);
        X_ILOAD_I2F: push(sp, hostIntToFloat(static_cast<std::int32_t>(lp[LOW_LOCAL]))); NEXT_PLAIN(2);
        X_ILOAD_I2D: pushBits64(sp, hostIntToDouble(static_cast<std::int32_t>(lp[LOW_LOCAL]))); NEXT_PLAIN(2);
#undef LOW_LOCAL
        // Double chains: the operands read once from the stack and the locals, the
        // intermediate results kept in registers, the last one canonicalised and written.
        QUOR_EXT(EXT_DOPS_DSTORE) {
          double b = doubleAt(sp - 1), a = doubleAt(sp - 3), c = doubleAt(sp - 5);
          sp -= 6;
          DoubleBits r = hostDoubleResult(hostDoubleApply(OPERAND >> 4, c, hostDoubleApply(OPERAND >> 6, a, b)));
          std::memcpy(lp + (OPERAND & 15), &r, sizeof r);
          NEXT_PLAIN(3);
        }
        QUOR_EXT(EXT_DCONST_OPS_DSTORE) {
          double s = doubleAt(sp - 1), k = (OPERAND & 1) ? 1.0 : 0.0;
          sp -= 2;
          DoubleBits r = hostDoubleResult(hostDoubleApply(OPERAND >> 4, s, hostDoubleApply(OPERAND >> 6, k, doubleAt(lp + ip[3]))));
          std::memcpy(lp + ip[4], &r, sizeof r);
          NEXT_PLAIN(5);
        }
        QUOR_EXT(EXT_I2D_LOCALS_OP) {
          double a = static_cast<std::int32_t>(lp[OPERAND]), b = static_cast<std::int32_t>(lp[ip[3]]);
          pushBits64(sp, hostDoubleResult(hostDoubleApply(ip[4], a, b)));
          NEXT_PLAIN(5);
        }
        QUOR_EXT(EXT_DLOCAL_POOL_LOCAL) {  // and EXT_DLOCAL_POOL_LOCAL_SQRT
          double k = poolDouble(R.cp, u2(ip + 3));
          double r = hostDoubleApply(ip[5] >> 4, hostDoubleApply(ip[5] >> 6, doubleAt(lp + OPERAND), k),
                                     doubleAt(lp + (ip[5] & 15)));
          // The root, the dearer of the two, stays in line.
          if (__builtin_expect(ip[1] == EXT_DLOCAL_POOL_LOCAL_SQRT, 1)) r = hostDoubleRoot(r);
          pushBits64(sp, hostDoubleResult(r));
          NEXT_PLAIN(6);
        }
        QUOR_EXT(EXT_DLOCAL_POOL_CONST_DSTORE) {
          double left = hostDoubleApply(ip[5] >> 6, doubleAt(lp + OPERAND), poolDouble(R.cp, u2(ip + 3)));
          double right = hostDoubleApply(ip[5] >> 4, (ip[5] & 1) ? 1.0 : 0.0, doubleAt(lp + ip[6]));
          DoubleBits r = hostDoubleResult(hostDoubleApply(ip[5] >> 2, left, right));
          std::memcpy(lp + ip[7], &r, sizeof r);
          NEXT_PLAIN(8);
        }
        // The float chains, the same shapes on host floats.
        QUOR_EXT(EXT_FOPS_FSTORE) {
          float b = floatAt(sp), a = floatAt(sp - 1), c = floatAt(sp - 2);
          sp -= 3;
          lp[OPERAND & 15] = hostFloatResult(hostFloatApply(OPERAND >> 4, c, hostFloatApply(OPERAND >> 6, a, b)));
          NEXT_PLAIN(3);
        }
        QUOR_EXT(EXT_I2F_LOCALS_OP) {
          auto a = static_cast<float>(static_cast<std::int32_t>(lp[OPERAND]));
          auto b = static_cast<float>(static_cast<std::int32_t>(lp[ip[3]]));
          push(sp, hostFloatResult(hostFloatApply(ip[4], a, b)));
          NEXT_PLAIN(5);
        }
        QUOR_EXT(EXT_FLOCAL_POOL_CONST_FSTORE) {
          float left = hostFloatApply(ip[4] >> 6, floatAt(lp + OPERAND), std::bit_cast<float>(R.cp->entry(ip[3])));
          float right = hostFloatApply(ip[4] >> 4, static_cast<float>(ip[4] & 3), floatAt(lp + ip[5]));
          lp[ip[6]] = hostFloatResult(hostFloatApply(ip[4] >> 2, left, right));
          NEXT_PLAIN(7);
        }
        QUOR_EXT(EXT_I2D_DSTORE) {
          DoubleBits r = hostIntToDouble(static_cast<std::int32_t>(lp[OPERAND]));
          std::memcpy(lp + ip[3], &r, sizeof r);
          NEXT_PLAIN(4);
        }
        // Rounded exactly like the four operations: the host's root is Math.sqrt's.
        QUOR_EXT(EXT_MATH_SQRT) { DoubleBits a = popBits64(sp); pushBits64(sp, hostDoubleSqrt(a)); NEXT_PLAIN(3); }
        QUOR_EXT(EXT_LSHL_LOCAL_CONST) pushBits64(sp, localLong(lp, OPERAND >> 4) << (OPERAND & 15)); NEXT_PLAIN(3);
        QUOR_EXT(EXT_LSHR_LOCAL_CONST)
          pushLong(sp, static_cast<std::int64_t>(localLong(lp, OPERAND >> 4)) >> (OPERAND & 15));
          NEXT_PLAIN(3);
        QUOR_EXT(EXT_LUSHR_LOCAL_CONST) pushBits64(sp, localLong(lp, OPERAND >> 4) >> (OPERAND & 15)); NEXT_PLAIN(3);
        QUOR_EXT(EXT_LSHL_LOCAL_BYTE) pushBits64(sp, localLong(lp, OPERAND) << (ip[3] & 63)); NEXT_PLAIN(4);
        QUOR_EXT(EXT_LSHR_LOCAL_BYTE)
          pushLong(sp, static_cast<std::int64_t>(localLong(lp, OPERAND)) >> (ip[3] & 63));
          NEXT_PLAIN(4);
        QUOR_EXT(EXT_LUSHR_LOCAL_BYTE) pushBits64(sp, localLong(lp, OPERAND) >> (ip[3] & 63)); NEXT_PLAIN(4);
#define QUOR_LONG_LOCAL_POOL(sub, expr)                                              \
        QUOR_EXT(sub) {                                                              \
          std::uint64_t a = localLong(lp, OPERAND), b = poolLong(R.cp, u2(ip + 3));   \
          pushBits64(sp, expr);                                                      \
          NEXT_PLAIN(5);                                                             \
        }
        QUOR_LONG_LOCAL_POOL(EXT_LADD_LOCAL_POOL, a + b)
        QUOR_LONG_LOCAL_POOL(EXT_LSUB_LOCAL_POOL, a - b)
        QUOR_LONG_LOCAL_POOL(EXT_LMUL_LOCAL_POOL, a * b)
        QUOR_LONG_LOCAL_POOL(EXT_LAND_LOCAL_POOL, a & b)
        QUOR_LONG_LOCAL_POOL(EXT_LOR_LOCAL_POOL, a | b)
        QUOR_LONG_LOCAL_POOL(EXT_LXOR_LOCAL_POOL, a ^ b)
#undef QUOR_LONG_LOCAL_POOL
        QUOR_EXT(EXT_LDIV_LOCAL_POOL) QUOR_EXT(EXT_LREM_LOCAL_POOL) {
          std::uint64_t b = poolLong(R.cp, u2(ip + 3));
          if (b == 0) throwArithmetic(ip, sp);
          pushBits64(sp, divideLong(localLong(lp, OPERAND), b, ip[1] == EXT_LDIV_LOCAL_POOL));
          NEXT_PLAIN(5);
        }
        // The stack's long xor a long local shifted by a constant.
        QUOR_EXT(EXT_LXOR_SHIFTED_LOCAL) {
          std::uint64_t top;
          std::memcpy(&top, sp - 1, 8);
          top ^= shiftLong(ip[3] >> 6, localLong(lp, OPERAND), ip[3]);
          std::memcpy(sp - 1, &top, 8);
          NEXT_PLAIN(4);
        }
        // Long statements: the operands read from locals and the pool, the result stored
        // into a long local, nothing passing through the stack.
        QUOR_EXT(EXT_LLOCAL_POOL_POOL_LSTORE) {
          std::uint64_t a = localLong(lp, OPERAND), k1 = poolLong(R.cp, u2(ip + 3)), k2 = poolLong(R.cp, u2(ip + 5));
          // The generator step a * k1 + k2 without the two switches on the operations.
          std::uint64_t v = ip[7] == kLongMultiplyAdd ? a * k1 + k2 : longOp(ip[7], longOp(ip[7] >> 4, a, k1), k2);
          std::memcpy(lp + ip[8], &v, 8);
          NEXT_PLAIN(9);
        }
        QUOR_EXT(EXT_LLOCALS_POOL_LSTORE) {
          std::uint64_t x = localLong(lp, ip[3]), k = poolLong(R.cp, u2(ip + 4));
          unsigned op = ip[6] & 15u;
          if (op >= kLongDivisionOps) {
            if (__builtin_expect(k == 0, 0)) throwArithmetic(ip, sp);
            x = divideLong(x, k, op == kLongDivisionOps);
          } else {
            x = longOp(op, x, k);
          }
          std::uint64_t v = longOp(ip[6] >> 4, localLong(lp, OPERAND), x);
          std::memcpy(lp + ip[7], &v, 8);
          NEXT_PLAIN(8);
        }
        QUOR_EXT(EXT_LLOCAL_SHIFTED_LSTORE) {
          std::uint64_t v = shiftLong(ip[3] >> 6, localLong(lp, OPERAND & 15), ip[3]);
          v = longOp(ip[4] >> 4, localLong(lp, OPERAND >> 4), v);
          std::memcpy(lp + (ip[4] & 15), &v, 8);
          NEXT_PLAIN(5);
        }
        QUOR_EXT(EXT_LSHIFT_LSTORE) {
          std::uint64_t v = shiftLong(ip[3] >> 6, localLong(lp, OPERAND >> 4), ip[3]);
          std::memcpy(lp + (OPERAND & 15), &v, 8);
          NEXT_PLAIN(4);
        }
        QUOR_EXT(EXT_LLOCALS_LSTORE) {
          std::uint64_t v = longOp(ip[3] >> 4, localLong(lp, OPERAND >> 4), localLong(lp, OPERAND & 15));
          std::memcpy(lp + (ip[3] & 15), &v, 8);
          NEXT_PLAIN(4);
        }
        QUOR_EXT(EXT_LLOCAL_POOL_LSTORE) {
          std::uint64_t v = longOp(ip[5], localLong(lp, OPERAND >> 4), poolLong(R.cp, u2(ip + 3)));
          std::memcpy(lp + (OPERAND & 15), &v, 8);
          NEXT_PLAIN(6);
        }
        // A term of two converted int locals, combined with a constant and then with a local,
        // kept in registers up to the stored result (the chains' rounding and NaN rules).
        QUOR_EXT(EXT_I2F_TERM_FSTORE) {
          unsigned ops = ip[6];
          float term = hostFloatApply(ops >> 6, static_cast<float>(static_cast<std::int32_t>(lp[ip[3]])),
                                      static_cast<float>(static_cast<std::int32_t>(lp[ip[4]])));
          term = hostFloatApply(ops >> 4, static_cast<float>(ops & 3), term);
          lp[ip[5]] = hostFloatResult(hostFloatApply(ops >> 2, floatAt(lp + OPERAND), term));
          NEXT_PLAIN(7);
        }
        QUOR_EXT(EXT_I2D_TERM_DSTORE) {
          unsigned ops = ip[6];
          double term = hostDoubleApply(ops >> 6, static_cast<std::int32_t>(lp[ip[3]]), static_cast<std::int32_t>(lp[ip[4]]));
          term = hostDoubleApply(ops >> 4, (ops & 1) ? 1.0 : 0.0, term);
          DoubleBits r = hostDoubleResult(hostDoubleApply(ops >> 2, doubleAt(lp + OPERAND), term));
          std::memcpy(lp + ip[5], &r, sizeof r);
          NEXT_PLAIN(7);
        }
        // The stack's long plus (or, with the third operand set, less) an int local, into a long local.
        QUOR_EXT(EXT_LADD_INT_LSTORE) {
          std::uint64_t top = popBits64(sp);
          auto x = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(lp[ip[3]])));
          std::uint64_t r = ip[4] ? top - x : top + x;
          std::memcpy(lp + OPERAND, &r, 8);
          NEXT_PLAIN(5);
        }
        QUOR_EXT(EXT_BALOAD_MASKED) {
          auto i = static_cast<std::int32_t>(lp[OPERAND & 15]);
          JavaArray* a = checkedArrayAt(lp[OPERAND >> 4], i, ip, sp);
          pushInt(sp, static_cast<std::int8_t>(a->bytes()[i]) & s2(ip + 3));
          NEXT_PLAIN(5);
        }
        // a[b] = c[d op k] with every operand in a local but the constant: the index, then the
        // checks of aaload and of aastore, each raising with the stack as the form began.
        QUOR_EXT(EXT_AASTORE_INDEXED) {
          unsigned op = ip[4] >> 4;
          std::uint32_t k = (ip[4] & 15u) - 1u;
          if (__builtin_expect(k == 0 && (op == 3 || op == 4), 0)) throwArithmetic(ip, sp);
          auto j = static_cast<std::int32_t>(intConstantOp(op, lp[ip[3] & 15], k));
          JavaArray* from = checkedArrayAt(lp[ip[3] >> 4], j, ip, sp);
          std::uint32_t v = from->data[j];
          std::uint32_t ref = lp[OPERAND >> 4];
          auto i = static_cast<std::int32_t>(lp[OPERAND & 15]);
          JavaArray* a = checkedArrayAt(ref, i, ip, sp);
          copyStoreCheck(from, a, ref, v, ip, sp);
          a->data[i] = v;
          NEXT_PLAIN(5);
        }
        // An element copied between reference arrays: the checks of aaload, then of aastore,
        // each raising with the stack as the pair began.
        QUOR_EXT(EXT_AALOAD_AASTORE) {
          auto j = static_cast<std::int32_t>(sp[0]);
          JavaArray* from = checkedArrayAt(sp[-1], j, ip, sp);
          std::uint32_t v = from->data[j];
          auto i = static_cast<std::int32_t>(sp[-2]);
          std::uint32_t ref = sp[-3];
          JavaArray* a = checkedArrayAt(ref, i, ip, sp);
          copyStoreCheck(from, a, ref, v, ip, sp);
          a->data[i] = v;
          sp -= 4;
          NEXT_PLAIN(2);
        }
        // Two long locals compared and the branch taken on the condition: one handler per
        // condition, so that each tests with a single compare.
#define QUOR_LONG_LOCALS_BRANCH(k, cmp)                                                \
        X_LCMP_LOCALS_##k: {                                                         \
          auto a = static_cast<std::int64_t>(localLong(lp, OPERAND >> 4));           \
          auto b = static_cast<std::int64_t>(localLong(lp, OPERAND & 15));           \
          NEXT_BRANCHED(super_detail::branchIf(ip, a cmp b, 3, 5));                  \
        }
        QUOR_LONG_LOCALS_BRANCH(0, ==) QUOR_LONG_LOCALS_BRANCH(1, !=) QUOR_LONG_LOCALS_BRANCH(2, <)
        QUOR_LONG_LOCALS_BRANCH(3, >=) QUOR_LONG_LOCALS_BRANCH(4, >) QUOR_LONG_LOCALS_BRANCH(5, <=)
#undef QUOR_LONG_LOCALS_BRANCH
        // Compare and branch: the compare's int result tested against zero. One handler per
        // kind of compare: the sub-opcode's condition (eq, ne, lt, ge, gt, le) selects three
        // bits of kTakenOn, which say whether the branch is taken for a result of -1, 0 and 1.
        // NaN gives -1 for the l forms and 1 for the g forms, as fcmp and dcmp do.
#define QUOR_COMPARE_BRANCH(name, first, take, length)                                \
        X_##name: {                                                                  \
          take;                                                                      \
          unsigned condition = ip[1] - first;                                        \
          bool taken = (kTakenOn >> (3 * condition + 1 + c)) & 1;                    \
          NEXT_BRANCHED(super_detail::branchIf(ip, taken, length - 2, length));      \
        }
        QUOR_COMPARE_BRANCH(LCMP, EXT_LCMP_IFEQ, std::int64_t b = popLong(sp); std::int64_t a = popLong(sp);
                            std::int32_t c = a < b ? -1 : a > b ? 1 : 0, 4)
        QUOR_COMPARE_BRANCH(FCMPL, EXT_FCMPL_IFEQ, FloatBits b = pop(sp); FloatBits a = pop(sp);
                            std::int32_t c = hostFloatCompare(a, b, -1), 4)
        QUOR_COMPARE_BRANCH(FCMPG, EXT_FCMPG_IFEQ, FloatBits b = pop(sp); FloatBits a = pop(sp);
                            std::int32_t c = hostFloatCompare(a, b, 1), 4)
        QUOR_COMPARE_BRANCH(DCMPL, EXT_DCMPL_IFEQ, DoubleBits b = popBits64(sp); DoubleBits a = popBits64(sp);
                            std::int32_t c = hostDoubleCompare(a, b, -1), 4)
        QUOR_COMPARE_BRANCH(DCMPG, EXT_DCMPG_IFEQ, DoubleBits b = popBits64(sp); DoubleBits a = popBits64(sp);
                            std::int32_t c = hostDoubleCompare(a, b, 1), 4)
#undef QUOR_COMPARE_BRANCH
        // A local against a constant: the condition in the first operand's three high bits
        // (a condition beyond le never holds), the local in its five low bits.
#define QUOR_CONSTANT_BRANCH(sub, take, length)                                       \
        QUOR_EXT(sub) {                                                              \
          take;                                                                      \
          bool taken = (kTakenOn >> (3 * (OPERAND >> 5) + 1 + c)) & 1;               \
          NEXT_BRANCHED(super_detail::branchIf(ip, taken, length - 2, length));      \
        }
        QUOR_CONSTANT_BRANCH(EXT_IF_ICMP_POOL, auto a = static_cast<std::int32_t>(lp[OPERAND & 31]);
                             auto k = static_cast<std::int32_t>(R.cp->entry(ip[3]));
                             std::int32_t c = a < k ? -1 : a > k ? 1 : 0, 6)
        QUOR_CONSTANT_BRANCH(EXT_IF_ICMP_SHORT, auto a = static_cast<std::int32_t>(lp[OPERAND & 31]);
                             std::int32_t k = s2(ip + 3);
                             std::int32_t c = a < k ? -1 : a > k ? 1 : 0, 7)
        // The constant times a second local: the loop test `i < n * m`.
        QUOR_CONSTANT_BRANCH(EXT_IF_ICMP_SCALED_POOL, auto a = static_cast<std::int32_t>(lp[OPERAND & 31]);
                             auto k = static_cast<std::int32_t>(R.cp->entry(ip[3]) * lp[ip[4]]);
                             std::int32_t c = a < k ? -1 : a > k ? 1 : 0, 7)
        QUOR_CONSTANT_BRANCH(EXT_IF_ICMP_SCALED_SHORT, auto a = static_cast<std::int32_t>(lp[OPERAND & 31]);
                             auto k = static_cast<std::int32_t>(static_cast<std::uint32_t>(s2(ip + 3)) * lp[ip[5]]);
                             std::int32_t c = a < k ? -1 : a > k ? 1 : 0, 8)
        QUOR_CONSTANT_BRANCH(EXT_IF_MASKED,
                             auto m = static_cast<std::int32_t>(lp[OPERAND & 31] & static_cast<std::uint32_t>(s2(ip + 3)));
                             std::int32_t c = m < 0 ? -1 : m > 0 ? 1 : 0, 7)
        QUOR_CONSTANT_BRANCH(EXT_IF_FCMPL_POOL, std::int32_t c = hostFloatCompare(lp[OPERAND & 31], R.cp->entry(ip[3]), -1), 6)
        QUOR_CONSTANT_BRANCH(EXT_IF_FCMPG_POOL, std::int32_t c = hostFloatCompare(lp[OPERAND & 31], R.cp->entry(ip[3]), 1), 6)
#undef QUOR_CONSTANT_BRANCH
        // The steps of array loops, each from locals alone.
        QUOR_EXT(EXT_IADD_LOCALS_ISTORE) {
          std::uint32_t a = lp[OPERAND >> 4], b = lp[OPERAND & 15];
          lp[ip[3] & 15] = ip[3] >> 4 ? a - b : a + b;
          NEXT_PLAIN(4);
        }
        QUOR_EXT(EXT_IF_IALOAD_LOCAL) {
          auto i = static_cast<std::int32_t>(lp[OPERAND & 15]);
          auto e = static_cast<std::int32_t>(checkedArrayAt(lp[OPERAND >> 4], i, ip, sp)->data[i]);
          auto v = static_cast<std::int32_t>(lp[ip[3] & 31]);
          std::int32_t c = e < v ? -1 : e > v ? 1 : 0;
          NEXT_BRANCHED(super_detail::branchIf(ip, (kTakenOn >> (3 * (ip[3] >> 5) + 1 + c)) & 1, 4, 6));
        }
        QUOR_EXT(EXT_BASTORE_LOCALS_CONST) {
          auto i = static_cast<std::int32_t>(lp[OPERAND & 15]);
          checkedArrayAt(lp[OPERAND >> 4], i, ip, sp)->bytes()[i] = ip[3];
          NEXT_PLAIN(4);
        }
        // The checks of iaload, then of iastore, as the sequence makes them.
        QUOR_EXT(EXT_IASTORE_INDEXED) {
          auto j = static_cast<std::int32_t>(lp[ip[3] & 15]);
          std::uint32_t v = checkedArrayAt(lp[ip[3] >> 4], j, ip, sp)->data[j];
          auto i = static_cast<std::int32_t>(lp[OPERAND & 15] + static_cast<std::uint32_t>(static_cast<std::int8_t>(ip[4])));
          checkedArrayAt(lp[OPERAND >> 4], i, ip, sp)->data[i] = v;
          NEXT_PLAIN(5);
        }
#undef QUOR_EXT
#undef OPERAND
        X_illegal: goto L_default;  // an unknown sub-opcode is an illegal instruction
      }
      case OP_BREAKPOINT: L_breakpoint:
        // With a debugger the loop returns with ip at the breakpoint, for the debugger-aware
        // loop to run it; without one a breakpoint is a one-byte no-op.
        if (kRun && vmDebuggerAttached()) { SYNC; return true; }
        std::fputs("Breakpoint\n", stdout);
        ip += 1;
        NEXT_JUMP;
      // Each fused form with its opcode constant, so its own switch folds away.
      case 0xe0: L_e0: runSuperinstruction(0xe0, ip, sp, lp); NEXT_PLAIN(0);
      case 0xe1: L_e1: runSuperinstruction(0xe1, ip, sp, lp); NEXT_PLAIN(0);
      case 0xe2: L_e2: runSuperinstruction(0xe2, ip, sp, lp); NEXT_PLAIN(0);
      case 0xe3: L_e3: runSuperinstruction(0xe3, ip, sp, lp); NEXT_PLAIN(0);
      case 0xe4: L_e4: runSuperinstruction(0xe4, ip, sp, lp); NEXT_PLAIN(0);
      case 0xe5: L_e5: runSuperinstruction(0xe5, ip, sp, lp); NEXT_PLAIN(0);
      case 0xe6: L_e6: runSuperinstruction(0xe6, ip, sp, lp); NEXT_PLAIN(0);
      case 0xe7: L_e7: runSuperinstruction(0xe7, ip, sp, lp); NEXT_PLAIN(0);
      case 0xe8: L_e8: runSuperinstruction(0xe8, ip, sp, lp); NEXT_PLAIN(0);
      case 0xe9: L_e9: runSuperinstruction(0xe9, ip, sp, lp); NEXT_PLAIN(0);
      case 0xea: L_ea: runSuperinstruction(0xea, ip, sp, lp); NEXT_PLAIN(0);
      case 0xeb: L_eb: runSuperinstruction(0xeb, ip, sp, lp); NEXT_PLAIN(0);
      case 0xec: L_ec: runSuperinstruction(0xec, ip, sp, lp); NEXT_PLAIN(0);
      case 0xed: L_ed: runSuperinstruction(0xed, ip, sp, lp); NEXT_PLAIN(0);
      case 0xee: L_ee: NEXT_BRANCHED(runSuperinstruction(0xee, ip, sp, lp));
      case 0xef: L_ef: NEXT_BRANCHED(runSuperinstruction(0xef, ip, sp, lp));
      case 0xf0: L_f0: NEXT_BRANCHED(runSuperinstruction(0xf0, ip, sp, lp));
      case 0xf1: L_f1: NEXT_BRANCHED(runSuperinstruction(0xf1, ip, sp, lp));
      case 0xf2: L_f2: NEXT_BRANCHED(runSuperinstruction(0xf2, ip, sp, lp));
      case 0xf3: L_f3: NEXT_BRANCHED(runSuperinstruction(0xf3, ip, sp, lp));
      case 0xf4: L_f4: NEXT_BRANCHED(runSuperinstruction(0xf4, ip, sp, lp));
      case 0xf5: L_f5: NEXT_BRANCHED(runSuperinstruction(0xf5, ip, sp, lp));
      case 0xf6: L_f6: NEXT_BRANCHED(runSuperinstruction(0xf6, ip, sp, lp));
      case 0xf7: L_f7: NEXT_BRANCHED(runSuperinstruction(0xf7, ip, sp, lp));
      case 0xf8: L_f8: NEXT_BRANCHED(runSuperinstruction(0xf8, ip, sp, lp));
      case 0xf9: L_f9: NEXT_BRANCHED(runSuperinstruction(0xf9, ip, sp, lp));
      case 0xfa: L_fa: NEXT_BRANCHED(runSuperinstruction(0xfa, ip, sp, lp));
      case 0xfb: L_fb: NEXT_BRANCHED(runSuperinstruction(0xfb, ip, sp, lp));
      case 0xfc: L_fc: NEXT_BRANCHED(runSuperinstruction(0xfc, ip, sp, lp));
      case 0xfd: L_fd: NEXT_BRANCHED(runSuperinstruction(0xfd, ip, sp, lp));
      case 0xfe: L_fe: NEXT_BRANCHED(runSuperinstruction(0xfe, ip, sp, lp));
      case 0xff: L_ff: NEXT_BRANCHED(runSuperinstruction(0xff, ip, sp, lp));
      default: L_default:
        SYNC;
        if (kOpcodeInfo[OP].slowPath) {
          slowInterpret(OP);
          reschedule();
          if (!currentThread()) return false;
        } else if (OP > OP_BREAKPOINT && OP < OP_CUSTOM_CODE && OP != OP_EXTENDED) {
          executeQuick(OP);
          if (!currentThread()) return false;
        } else {
          vmFatalErrorf("Illegal bytecode %d", OP);
        }
        NEXT_CALLED;
    }
  }
#undef NEXT_JUMP
#undef SYNC
#undef NEXT_CALLED
#undef NEXT_PLAIN
#undef DISPATCH_FIRST
#undef DISPATCH
#undef OP
  return true;
}

// Executes instructions of the current thread until it ends or a switch is due.
void execute() {
  if (R.timeslice > 0) run<true>();
}

}  // namespace

bool executeInstruction() { return run<false>(); }

void executeUntilBreakpoint() {
  if (R.timeslice > 0) run<true>();
}

// The reschedule point: pollDebugger, due timers and the idle wait, then a switch, until
// a thread can run. The debugger's commands come before the idle wait: a thread that an
// event has just suspended leaves the debugger's questions waiting for no sleep. False
// when no program thread is left (service threads, such as the connection event reader,
// do not keep the program alive).
bool reachRunnableThread(void (*pollDebugger)()) {
  bool ended = false;
  std::uint32_t thrown = catchVmThrow([&] {
    do {
      if (programThreadCount() == 0) {
        ended = true;
        return;
      }
      if (pollDebugger) pollDebugger();
      vmReschedulePass();
    } while (!SwitchThread());
  });
  if (ended) return false;
  if (thrown && currentThread()) {
    std::uint32_t slot = thrown;
    catchVmThrow([&] { dispatchException(&slot); });
  }
  return true;
}

void runDispatchingExceptions(void (*body)()) {
  std::uint32_t thrown = catchVmThrow(body);
  // A debugger may have the instruction that threw run again (as the class file's instructions).
  if (thrown && !inNativeCall && currentThread() && vmDebuggerAttached() &&
      vmDebuggerAgent().rerunsThrowingInstruction(thrown)) {
    return;
  }
  while (thrown) {
    bool native = inNativeCall;
    inNativeCall = false;
    if (!currentThread()) break;
    std::uint32_t slot = thrown;
    thrown = catchVmThrow([&] { dispatchException(&slot, native); });
    // A dispatch transfers control too: a loop that runs only through throws and
    // handlers still reaches the reschedule point, and with it the kill request.
    reschedule();
  }
}

}  // namespace engine

using namespace engine;

void interpret() {
  // The build is chosen once per run: the plain loop never looks at the debugger.
  if (vmDebuggerAttached()) {
    interpretDebug();
    return;
  }
  for (;;) {
    restoreIeeeFloatMode();
    if (!currentThread() || R.timeslice <= 0) {
      if (!reachRunnableThread(nullptr)) return;
      continue;
    }
    runDispatchingExceptions(execute);
  }
}

}  // namespace quor
