// Every superinstruction against the instruction sequence it replaces: both run on a
// hand-built frame with the same locals and operands, and must leave the same locals,
// operand stack, receiver fields and branch outcome, or raise the same exception.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "interp/engine/engine.h"
#include "interp/float/fdlibm_math.h"
#include "interp/float/soft_float.h"
#include "vm/rom/opcodes.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kTarget = 32;  // where every taken branch of the cases lands
constexpr std::uint32_t kLocals = 9;

// Local 0 the receiver (a String: value, offset, count), 1 an int[4], 2 an index,
// 3 and 4 ints, 5 a String[2], 6 null (or c) and 7 (d), 8 a Thread (a Runnable).
struct Start {
  std::int32_t index = 2, a = 7, b = -3;
  bool nullReceiver = false, nullArray = false;
  std::uint32_t c = 0, d = 0;
};

struct Outcome {
  std::vector<std::uint32_t> locals, stack, fields;
  std::string end;  // "taken", "next" or the exception class

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  out << o.end << " locals";
  for (auto w : o.locals) out << " " << static_cast<std::int32_t>(w);
  out << " stack";
  for (auto w : o.stack) out << " " << static_cast<std::int32_t>(w);
  out << " fields";
  for (auto w : o.fields) out << " " << static_cast<std::int32_t>(w);
  return out;
}

Bytes withOffset(Bytes code, std::uint32_t offsetAt, std::uint32_t base) {
  std::int32_t off = static_cast<std::int32_t>(kTarget) - static_cast<std::int32_t>(base);
  code[offsetAt] = static_cast<std::uint8_t>(off >> 8);
  code[offsetAt + 1] = static_cast<std::uint8_t>(off);
  return code;
}

class Superinstructions : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startVmWithOneThread();
    receiver_ = allocInstance(getClass("java/lang/String"));
    ints_ = allocArray(fromVmWord<ClassRecord>(wellKnownClasses()->primitiveArrays[T_INT]), 4);
    for (int i = 0; i < 4; ++i) ints_->data[i] = static_cast<std::uint32_t>(10 * i + 1);
    refs_ = allocArray(getArrayClassOf(getClass("java/lang/String")), 2);
    refs_->data[1] = toVmWord(receiver_);
    runnable_ = allocInstance(getClass("java/lang/Thread"));
    method_ = test::fakeMethod("java/lang/String", kLocals, 0, 8, 64);
    // Long constants at pool indexes 1, 3, 5, 7 and 9 (high word first), classes from 11.
    pool_ = reinterpret_cast<ConstantPool*>(allocPermanent(ConstantPool::wordsFor(kPoolCount)));
    pool_->count = kPoolCount;
    for (std::uint32_t i = 0; i < 5; ++i) {
      pool_->entry(1 + 2 * i) = static_cast<std::uint32_t>(kPoolLongs[i] >> 32);
      pool_->entry(2 + 2 * i) = static_cast<std::uint32_t>(kPoolLongs[i]);
      pool_->tags()[1 + 2 * i] = CONSTANT_Long | CONSTANT_RESOLVED;
    }
    ClassRecord* classes[] = {getClass("java/lang/String"), getClass("java/lang/Object"), getClass("java/lang/Runnable"),
                              getArrayClassOf(getClass("java/lang/Object")),
                              fromVmWord<ClassRecord>(wellKnownClasses()->primitiveArrays[T_INT])};
    for (std::uint32_t i = 0; i < 5; ++i) {
      pool_->entry(kFirstPoolClass + i) = toVmWord(classes[i]);
      pool_->tags()[kFirstPoolClass + i] = CONSTANT_Class | CONSTANT_RESOLVED;
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
      pool_->entry(kFirstPoolFloat + i) = kPoolFloats[i];
      pool_->tags()[kFirstPoolFloat + i] = CONSTANT_Float;
      pool_->entry(kFirstPoolInt + i) = static_cast<std::uint32_t>(kPoolInts[i]);
      pool_->tags()[kFirstPoolInt + i] = CONSTANT_Integer;
    }
  }

  static constexpr std::uint32_t kFirstPoolClass = 11, kFirstPoolFloat = 16, kFirstPoolInt = 20, kPoolCount = 24;
  // 0.5, -0.0, NaN and the smallest subnormal; ints of both signs and the ends.
  static constexpr std::uint32_t kPoolFloats[4] = {0x3f000000u, 0x80000000u, 0x7fc00000u, 0x00000001u};
  static constexpr std::int32_t kPoolInts[4] = {7, -3, std::numeric_limits<std::int32_t>::max(),
                                                std::numeric_limits<std::int32_t>::min()};

  static constexpr std::uint64_t kPoolLongs[5] = {977, ~0ull, 0, 0x8000000000000000ull, 0x9E3779B97F4A7C15ull};

  Outcome run(const Bytes& code, const std::vector<std::uint32_t>& stack, const Start& s) {
    resetToThreadBottom(0);
    receiver_->fields[0] = toVmWord(ints_);
    receiver_->fields[1] = 5;
    receiver_->fields[2] = 9;
    pushMethodFrame(method_);
    vmRegisters.cp = pool_;
    FrameHeader* frame = vmRegisters.fp;
    std::uint8_t* start = vmRegisters.ip;
    std::copy(code.begin(), code.end(), start);
    std::uint32_t* lp = vmRegisters.lp;
    lp[0] = s.nullReceiver ? 0 : toVmWord(receiver_);
    lp[1] = s.nullArray ? 0 : toVmWord(ints_);
    lp[2] = static_cast<std::uint32_t>(s.index);
    lp[3] = static_cast<std::uint32_t>(s.a);
    lp[4] = static_cast<std::uint32_t>(s.b);
    lp[5] = toVmWord(refs_);
    lp[6] = s.c;
    lp[7] = s.d;
    lp[8] = toVmWord(runnable_);
    for (std::uint32_t w : stack) *++vmRegisters.sp = w;
    Outcome o;
    std::uint32_t thrown = catchVmThrow([&] {
      for (int guard = 0; guard < 12; ++guard) {
        std::uint32_t pc = static_cast<std::uint32_t>(vmRegisters.ip - start);
        if (pc == kTarget || pc >= code.size()) break;
        engine::executeInstruction();
      }
    });
    std::uint32_t pc = static_cast<std::uint32_t>(vmRegisters.ip - start);
    // Where a throw left the registers: the instruction's address and the stack's depth.
    thrownPc_ = pc;
    thrownDepth_ = static_cast<std::uint32_t>(vmRegisters.sp + 1 - frame->operands());
    o.end = thrown ? test::classNameOf(thrown) : pc == kTarget ? "taken" : pc == code.size() ? "next" : "pc " + std::to_string(pc);
    o.locals.assign(lp, lp + kLocals);
    if (!thrown) o.stack.assign(frame->operands(), vmRegisters.sp + 1);
    o.fields.assign(receiver_->fields, receiver_->fields + 3);
    return o;
  }

  void expectSame(const char* what, const Bytes& fused, const Bytes& unfused, const std::vector<std::uint32_t>& stack = {},
                  const Start& s = {}) {
    Outcome expected = run(unfused, stack, s);
    Outcome actual = run(fused, stack, s);
    EXPECT_EQ(actual, expected) << what;
    for (std::uint8_t byte : fused) {
      if (byte >= kFirstSuperinstruction) {
        covered_.insert(byte);
        break;
      }
    }
  }

  // expectSame for forms that store into the int[4] of local 1: its elements are compared too.
  void expectSameStores(const std::string& what, const Bytes& fused, const Bytes& unfused, const Start& s) {
    const Bytes* forms[2] = {&unfused, &fused};
    Outcome outcomes[2];
    std::vector<std::uint32_t> elements[2];
    for (int i = 0; i < 2; ++i) {
      for (std::uint32_t k = 0; k < 4; ++k) ints_->data[k] = 0x80FF7F81u + 10 * k;
      outcomes[i] = run(*forms[i], {}, s);
      elements[i].assign(ints_->data, ints_->data + 4);
    }
    EXPECT_EQ(outcomes[1], outcomes[0]) << what;
    EXPECT_EQ(elements[1], elements[0]) << what;
  }

  JavaObject* receiver_;
  JavaObject* runnable_;
  JavaArray* ints_;
  JavaArray* refs_;
  MethodRecord* method_;
  ConstantPool* pool_;
  std::uint32_t thrownPc_ = 0, thrownDepth_ = 0;
  static inline std::set<unsigned> covered_;
  static inline std::set<unsigned> extendedCovered_;
};

TEST_F(Superinstructions, ArrayLoadsFromLocals) {
  expectSame("iaload_local", {OP_ALOAD_1, OP_IALOAD_LOCAL, 8}, {OP_ALOAD_1, OP_ILOAD_2, OP_IALOAD});
  expectSame("aaload_local", {OP_ALOAD, 5, OP_AALOAD_LOCAL, 8}, {OP_ALOAD, 5, OP_ILOAD_2, OP_AALOAD}, {}, {1});
  expectSame("iaload_locals", {OP_IALOAD_LOCALS, 4, 8}, {OP_ALOAD_1, OP_ILOAD_2, OP_IALOAD});
  expectSame("aaload_locals", {OP_AALOAD_LOCALS, 20, 8}, {OP_ALOAD, 5, OP_ILOAD_2, OP_AALOAD}, {}, {1});
  for (std::int32_t bad : {-1, 4}) {
    Start s;
    s.index = bad;
    expectSame("iaload_locals out of range", {OP_IALOAD_LOCALS, 4, 8}, {OP_ALOAD_1, OP_ILOAD_2, OP_IALOAD}, {}, s);
    expectSame("iaload_local out of range", {OP_ALOAD_1, OP_IALOAD_LOCAL, 8}, {OP_ALOAD_1, OP_ILOAD_2, OP_IALOAD}, {}, s);
  }
  Start nullArray;
  nullArray.nullArray = true;
  expectSame("iaload_locals on null", {OP_IALOAD_LOCALS, 4, 8}, {OP_ALOAD_1, OP_ILOAD_2, OP_IALOAD}, {}, nullArray);
  EXPECT_EQ(run({OP_IALOAD_LOCALS, 4, 8}, {}, nullArray).end, "java/lang/NullPointerException");
}

TEST_F(Superinstructions, LocalStoresAndArithmetic) {
  expectSame("local_zero", {OP_LOCAL_ZERO, 12}, {OP_ICONST_0, OP_ISTORE_3});
  expectSame("local_zero on a reference", {OP_LOCAL_ZERO, 20}, {OP_ACONST_NULL, OP_ASTORE, 5});
  expectSame("local_one", {OP_LOCAL_ONE, 12}, {OP_ICONST_1, OP_ISTORE_3});
  expectSame("iadd_local", {OP_ILOAD_3, OP_IADD_LOCAL, 16}, {OP_ILOAD_3, OP_ILOAD, 4, OP_IADD});
  expectSame("isub_local", {OP_ILOAD_3, OP_ISUB_LOCAL, 16}, {OP_ILOAD_3, OP_ILOAD, 4, OP_ISUB});
  expectSame("iadd_const -1 decrements", {OP_ILOAD_3, OP_IADD_CONST, 0xff}, {OP_ILOAD_3, OP_ICONST_M1, OP_IADD});
  expectSame("iadd_const 127", {OP_ILOAD_3, OP_IADD_CONST, 127}, {OP_ILOAD_3, OP_BIPUSH, 127, OP_IADD});
  expectSame("isub_const -128 adds 128", {OP_ILOAD_3, OP_ISUB_CONST, 0x80}, {OP_ILOAD_3, OP_BIPUSH, 0x80, OP_ISUB});
  Start wrap;
  wrap.a = 0x7FFFFFFF;
  expectSame("iadd_const wraps", {OP_ILOAD_3, OP_IADD_CONST, 1}, {OP_ILOAD_3, OP_ICONST_1, OP_IADD}, {}, wrap);
  expectSame("nop2", {OP_NOP2, 0x99}, {OP_NOP, OP_NOP});
}

TEST_F(Superinstructions, ReceiverFields) {
  expectSame("getfield_this", {OP_GETFIELD_THIS, 0, 2}, {OP_ALOAD_0, OP_GETFIELD_QUICK, 0, 2});
  expectSame("getfield_this_ref", {OP_GETFIELD_THIS_REF, 0, 0}, {OP_ALOAD_0, OP_GETFIELD_QUICK_REF, 0, 0});
  expectSame("putfield_this_local", {OP_PUTFIELD_THIS_LOCAL, 12, 0, 1, OP_NOP},
             {OP_ALOAD_0, OP_ILOAD_3, OP_PUTFIELD_QUICK, 0, 1});
  // Local 0 overwritten with null: the exception of the unfused pair, not a read of address 8.
  Start gone;
  gone.nullReceiver = true;
  expectSame("getfield_this on null", {OP_GETFIELD_THIS, 0, 2}, {OP_ALOAD_0, OP_GETFIELD_QUICK, 0, 2}, {}, gone);
  expectSame("getfield_this_ref on null", {OP_GETFIELD_THIS_REF, 0, 0}, {OP_ALOAD_0, OP_GETFIELD_QUICK_REF, 0, 0}, {}, gone);
  expectSame("putfield_this_local on null", {OP_PUTFIELD_THIS_LOCAL, 12, 0, 1, OP_NOP},
             {OP_ALOAD_0, OP_ILOAD_3, OP_PUTFIELD_QUICK, 0, 1}, {}, gone);
  EXPECT_EQ(run({OP_GETFIELD_THIS, 0, 2}, {}, gone).end, "java/lang/NullPointerException");
}

TEST_F(Superinstructions, BranchesOnLocals) {
  // Values below, at and above the compared value; negative constants compare signed.
  for (std::int32_t a : {-10, -3, 0, 4}) {
    Start s;
    s.a = a;
    s.b = -3;
    for (unsigned k = 0; k < 6; ++k) {
      std::string what = std::string(opcodeInfo(OP_IFEQ_LOCAL + k).name) + " a=" + std::to_string(a);
      expectSame(what.c_str(), withOffset({static_cast<std::uint8_t>(OP_IFEQ_LOCAL + k), 12, 0, 0}, 2, 1),
                 withOffset({OP_ILOAD_3, static_cast<std::uint8_t>(OP_IFEQ + k), 0, 0}, 2, 1), {}, s);
      what = std::string(opcodeInfo(OP_IF_ICMPEQ_LOCALS + k).name) + " a=" + std::to_string(a);
      expectSame(what.c_str(), withOffset({static_cast<std::uint8_t>(OP_IF_ICMPEQ_LOCALS + k), 12, 16, 0, 0}, 3, 2),
                 withOffset({OP_ILOAD_3, OP_ILOAD, 4, static_cast<std::uint8_t>(OP_IF_ICMPEQ + k), 0, 0}, 4, 3), {}, s);
      what = std::string(opcodeInfo(OP_IF_ICMPEQ_CONST + k).name) + " a=" + std::to_string(a);
      expectSame(what.c_str(), withOffset({static_cast<std::uint8_t>(OP_IF_ICMPEQ_CONST + k), 12, 0xfd, 0, 0}, 3, 2),
                 withOffset({OP_ILOAD_3, OP_BIPUSH, 0xfd, static_cast<std::uint8_t>(OP_IF_ICMPEQ + k), 0, 0}, 4, 3), {}, s);
    }
  }
  // ifeq_local and ifne_local stand for ifnull and ifnonnull on reference locals.
  expectSame("ifeq_local as ifnull", withOffset({OP_IFEQ_LOCAL, 24, 0, 0}, 2, 1),
             withOffset({OP_ALOAD, 6, OP_IFNULL, 0, 0}, 3, 2));
  expectSame("ifne_local as ifnonnull", withOffset({OP_IFNE_LOCAL, 20, 0, 0}, 2, 1),
             withOffset({OP_ALOAD, 5, OP_IFNONNULL, 0, 0}, 3, 2));
}

TEST_F(Superinstructions, BackwardBranchLandsBeforeItself) {
  // At pc 10: ifne_local on local 3 (7), offset -9 from pc 11: lands at pc 2.
  Bytes code(16, OP_NOP);
  code[10] = OP_IFNE_LOCAL;
  code[11] = 12;
  code[12] = 0xff;
  code[13] = 0xf7;
  resetToThreadBottom(0);
  pushMethodFrame(method_);
  std::uint8_t* start = vmRegisters.ip;
  std::copy(code.begin(), code.end(), start);
  vmRegisters.lp[3] = 7;
  vmRegisters.ip = start + 10;
  engine::executeInstruction();
  EXPECT_EQ(vmRegisters.ip - start, 2);
}

// Long locals for the extended forms: 2 (index, a), 3 (a, b) and 6 (zero); the starts
// give positive, negative, equal and extreme pairs.
const Start kLongStarts[] = {Start{}, Start{2, -1, 0x7fffffff}, Start{-5, 0, 0}, Start{7, 7, 7},
                             Start{0, 0, static_cast<std::int32_t>(0x80000000u)}};

TEST_F(Superinstructions, LongArithmeticOnLocals) {
  struct Row {
    const char* what;
    std::uint8_t sub, op;
  };
  const Row rows[] = {{"ladd_locals", EXT_LADD_LOCALS, OP_LADD}, {"lsub_locals", EXT_LSUB_LOCALS, OP_LSUB},
                      {"lmul_locals", EXT_LMUL_LOCALS, OP_LMUL}, {"land_locals", EXT_LAND_LOCALS, OP_LAND},
                      {"lor_locals", EXT_LOR_LOCALS, OP_LOR},    {"lxor_locals", EXT_LXOR_LOCALS, OP_LXOR},
                      {"lcmp_locals", EXT_LCMP_LOCALS, OP_LCMP}};
  for (const Row& r : rows) {
    for (const Start& s : kLongStarts) {
      expectSame(r.what, {OP_EXTENDED, r.sub, 0x23}, {OP_LLOAD_2, OP_LLOAD_3, r.op}, {}, s);
      expectSame(r.what, {OP_EXTENDED, r.sub, 0x32}, {OP_LLOAD_3, OP_LLOAD_2, r.op}, {}, s);
      expectSame(r.what, {OP_EXTENDED, r.sub, 0x63, OP_NOP}, {OP_LLOAD, 6, OP_LLOAD_3, r.op}, {}, s);
      expectSame(r.what, {OP_EXTENDED, r.sub, 0x33}, {OP_LLOAD_3, OP_LLOAD_3, r.op}, {}, s);
    }
    extendedCovered_.insert(r.sub);
  }
}

TEST_F(Superinstructions, LongShiftsOfLocals) {
  for (std::uint8_t shift = 0; shift < 3; ++shift) {
    auto op = static_cast<std::uint8_t>(OP_LSHL + 2 * shift);
    for (const Start& s : kLongStarts) {
      for (std::uint8_t k : {0, 1, 5}) {
        expectSame("l<shift>_local_const", {OP_EXTENDED, static_cast<std::uint8_t>(EXT_LSHL_LOCAL_CONST + shift),
                                            static_cast<std::uint8_t>(0x30 | k)},
                   {OP_LLOAD_3, static_cast<std::uint8_t>(OP_ICONST_0 + k), op}, {}, s);
      }
      expectSame("l<shift>_local_const 15", {OP_EXTENDED, static_cast<std::uint8_t>(EXT_LSHL_LOCAL_CONST + shift), 0x2f, OP_NOP},
                 {OP_LLOAD_2, OP_BIPUSH, 15, op}, {}, s);
      // The count is taken modulo 64, as the shift instruction takes it.
      for (std::uint8_t k : {16, 33, 63, 64, 0xff, 0x80, 127}) {
        expectSame("l<shift>_local_byte", {OP_EXTENDED, static_cast<std::uint8_t>(EXT_LSHL_LOCAL_BYTE + shift), 3, k},
                   {OP_LLOAD_3, OP_BIPUSH, k, op}, {}, s);
        expectSame("l<shift>_local_byte slot 6", {OP_EXTENDED, static_cast<std::uint8_t>(EXT_LSHL_LOCAL_BYTE + shift), 6, k, OP_NOP},
                   {OP_LLOAD, 6, OP_BIPUSH, k, op}, {}, s);
      }
    }
    extendedCovered_.insert(EXT_LSHL_LOCAL_CONST + shift);
    extendedCovered_.insert(EXT_LSHL_LOCAL_BYTE + shift);
  }
}

TEST_F(Superinstructions, LongArithmeticWithPoolConstants) {
  struct Row {
    const char* what;
    std::uint8_t sub, op;
  };
  const Row rows[] = {{"ladd_local_pool", EXT_LADD_LOCAL_POOL, OP_LADD}, {"lsub_local_pool", EXT_LSUB_LOCAL_POOL, OP_LSUB},
                      {"lmul_local_pool", EXT_LMUL_LOCAL_POOL, OP_LMUL}, {"land_local_pool", EXT_LAND_LOCAL_POOL, OP_LAND},
                      {"lor_local_pool", EXT_LOR_LOCAL_POOL, OP_LOR},    {"lxor_local_pool", EXT_LXOR_LOCAL_POOL, OP_LXOR},
                      {"ldiv_local_pool", EXT_LDIV_LOCAL_POOL, OP_LDIV}, {"lrem_local_pool", EXT_LREM_LOCAL_POOL, OP_LREM}};
  for (const Row& r : rows) {
    for (const Start& s : kLongStarts) {
      // Constants 977, -1, 0 (division by zero), MIN_VALUE and a large odd one.
      for (std::uint8_t index : {1, 3, 5, 7, 9}) {
        expectSame(r.what, {OP_EXTENDED, r.sub, 3, 0, index}, {OP_LLOAD_3, OP_LDC2_W, 0, index, r.op}, {}, s);
        expectSame(r.what, {OP_EXTENDED, r.sub, 6, 0, index, OP_NOP}, {OP_LLOAD, 6, OP_LDC2_W, 0, index, r.op}, {}, s);
      }
    }
    extendedCovered_.insert(r.sub);
  }
  Start minimum;
  minimum.a = 0;
  minimum.b = static_cast<std::int32_t>(0x80000000u);
  EXPECT_EQ(run({OP_EXTENDED, EXT_LDIV_LOCAL_POOL, 3, 0, 5}, {}, minimum).end, "java/lang/ArithmeticException");
  Outcome wraps = run({OP_EXTENDED, EXT_LDIV_LOCAL_POOL, 3, 0, 3}, {}, minimum);  // MIN_VALUE / -1
  EXPECT_EQ(wraps.stack, (std::vector<std::uint32_t>{0, 0x80000000u}));
}

// The int[4] of local 1 read as bytes, chars and shorts: the same element bits, bounds
// and null checks as the unfused loads.
TEST_F(Superinstructions, NarrowArrayLoadsFromLocals) {
  const std::pair<std::uint8_t, std::uint8_t> forms[] = {
      {EXT_BALOAD_LOCALS, OP_BALOAD}, {EXT_CALOAD_LOCALS, OP_CALOAD}, {EXT_SALOAD_LOCALS, OP_SALOAD}};
  ints_->data[0] = 0x80FF7F81u;  // bytes and chars of both signs
  for (auto [sub, op] : forms) {
    for (std::int32_t index : {0, 1, 3, -1, 4}) {
      Start s;
      s.index = index;
      expectSame("<b|c|s>aload_locals", {OP_EXTENDED, sub, 0x12}, {OP_ALOAD_1, OP_ILOAD_2, op}, {}, s);
      expectSame("<b|c|s>aload_locals", {OP_EXTENDED, sub, 0x12, OP_NOP}, {OP_ALOAD, 1, OP_ILOAD_2, op}, {}, s);
    }
    Start nullArray;
    nullArray.nullArray = true;
    expectSame("<b|c|s>aload_locals on null", {OP_EXTENDED, sub, 0x12}, {OP_ALOAD_1, OP_ILOAD_2, op}, {}, nullArray);
    EXPECT_EQ(run({OP_EXTENDED, sub, 0x12}, {}, nullArray).end, "java/lang/NullPointerException");
    extendedCovered_.insert(sub);
  }
}

// The index in local 2 against the length of the int[4] in local 1, for each condition
// on both sides of the length, and a null array.
TEST_F(Superinstructions, LoopTestsAgainstAnArrayLength) {
  for (std::uint8_t k = 0; k < 6; ++k) {
    auto sub = static_cast<std::uint8_t>(EXT_IF_ICMPEQ_LENGTH + k);
    auto branch = static_cast<std::uint8_t>(OP_IF_ICMPEQ + k);
    Bytes fused = withOffset({OP_EXTENDED, sub, 0x21, 0, 0}, 3, 2);
    for (std::int32_t index : {3, 4, 5, -1}) {
      Start s;
      s.index = index;
      std::string what = std::string(opcodeInfo(branch).name) + " length, index " + std::to_string(index);
      expectSame(what.c_str(), fused, withOffset({OP_ILOAD_2, OP_ALOAD_1, OP_ARRAYLENGTH, branch, 0, 0}, 4, 3), {}, s);
      expectSame(what.c_str(), fused, withOffset({OP_ILOAD, 2, OP_ALOAD, 1, OP_ARRAYLENGTH, branch, 0, 0}, 6, 5), {}, s);
    }
    Start nullArray;
    nullArray.nullArray = true;
    expectSame("length test on null", fused, withOffset({OP_ILOAD_2, OP_ALOAD_1, OP_ARRAYLENGTH, branch, 0, 0}, 4, 3),
               {}, nullArray);
    EXPECT_EQ(run(fused, {}, nullArray).end, "java/lang/NullPointerException");
    extendedCovered_.insert(sub);
  }
}

// Every kind of object (String, int[], String[], Thread, null) against a class, Object, an
// interface and two array classes, in both branch senses; then a class entry met
// unresolved, which the fused form resolves as instanceof does, also for null.
TEST_F(Superinstructions, InstanceOfTests) {
  const std::pair<std::uint8_t, std::uint8_t> forms[] = {{EXT_INSTANCEOF_IFEQ, OP_IFEQ}, {EXT_INSTANCEOF_IFNE, OP_IFNE}};
  for (auto [sub, branch] : forms) {
    for (std::uint8_t local : {0, 1, 5, 6, 8}) {
      for (std::uint8_t index = kFirstPoolClass; index < kFirstPoolFloat; ++index) {
        std::string what = std::string(opcodeInfo(branch).name) + " instanceof #" + std::to_string(index) + " of local " +
                           std::to_string(local);
        Bytes unfused = withOffset({OP_ALOAD, local, OP_INSTANCEOF, 0, index, branch, 0, 0}, 6, 5);
        expectSame(what.c_str(), withOffset({OP_NOP, OP_EXTENDED, sub, local, 0, index, 0, 0}, 6, 5), unfused);
      }
    }
    for (std::uint8_t local : {0, 6}) {
      pool_->tags()[kFirstPoolClass] = CONSTANT_Class;
      Outcome plain = run(withOffset({OP_ALOAD, local, OP_INSTANCEOF, 0, kFirstPoolClass, branch, 0, 0}, 6, 5), {}, {});
      pool_->tags()[kFirstPoolClass] = CONSTANT_Class;
      Outcome fused = run(withOffset({OP_EXTENDED, sub, local, 0, kFirstPoolClass, 0, 0}, 5, 4), {}, {});
      EXPECT_EQ(pool_->tags()[kFirstPoolClass], CONSTANT_Class | CONSTANT_RESOLVED) << "local " << int{local};
      EXPECT_EQ(fused, plain) << "unresolved, local " << int{local};
    }
    extendedCovered_.insert(sub);
  }
  // Taken by a String for ifne, not taken by null.
  EXPECT_EQ(run(withOffset({OP_EXTENDED, EXT_INSTANCEOF_IFNE, 0, 0, kFirstPoolClass, 0, 0}, 5, 4), {}, {}).end, "taken");
  EXPECT_EQ(run(withOffset({OP_EXTENDED, EXT_INSTANCEOF_IFNE, 6, 0, kFirstPoolClass, 0, 0}, 5, 4), {}, {}).end, "next");
}

// An int local (3) with a constant, for each operation and each of the three forms,
// against iload + iconst/bipush/sipush + the operation: signs, MIN_VALUE and MAX_VALUE,
// shift counts beyond 31, division by zero and MIN_VALUE / -1.
TEST_F(Superinstructions, IntLocalWithAConstant) {
  const std::int32_t locals[] = {7, -3, 0, -1, 65535, -65536, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min() + 1};
  // Every divisor from 2 to 14 takes the division without a divide instruction.
  const std::int32_t smalls[] = {-1, 0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14};
  const std::int32_t bytes[] = {-128, -1, 0, 31, 33, 127};
  const std::int32_t shorts[] = {-32768, -1, 0, 255, 4095, 32767};
  auto constant = [](std::int32_t k) -> Bytes {
    if (k >= -1 && k <= 5) return {static_cast<std::uint8_t>(OP_ICONST_0 + k)};
    if (k >= -128 && k <= 127) return {OP_BIPUSH, static_cast<std::uint8_t>(k)};
    return {OP_SIPUSH, static_cast<std::uint8_t>(k >> 8), static_cast<std::uint8_t>(k)};
  };
  for (std::uint32_t op = 0; op < std::size(kIntConstantOps); ++op) {
    for (std::int32_t a : locals) {
      Start s;
      s.a = a;
      auto expect = [&](const char* form, Bytes fused, std::int32_t k) {
        Bytes unfused = {OP_ILOAD, 3};
        for (std::uint8_t byte : constant(k)) unfused.push_back(byte);
        unfused.push_back(kIntConstantOps[op]);
        std::string what = std::string(form) + " " + opcodeInfo(kIntConstantOps[op]).name + " a=" + std::to_string(a) +
                           " k=" + std::to_string(k);
        expectSame(what.c_str(), fused, unfused, {}, s);
      };
      auto sub = [&](unsigned base) { return static_cast<std::uint8_t>(base + op); };
      for (std::int32_t k : smalls) {
        expect("small", {OP_EXTENDED, sub(EXT_IADD_LOCAL_SMALL), static_cast<std::uint8_t>(3 << 4 | (k + 1))}, k);
      }
      for (std::int32_t k : bytes) expect("byte", {OP_EXTENDED, sub(EXT_IADD_LOCAL_BYTE), 3, static_cast<std::uint8_t>(k)}, k);
      for (std::int32_t k : shorts) {
        expect("short", {OP_EXTENDED, sub(EXT_IADD_LOCAL_SHORT), 3, static_cast<std::uint8_t>(k >> 8), static_cast<std::uint8_t>(k)}, k);
      }
    }
    extendedCovered_.insert(EXT_IADD_LOCAL_SMALL + op);
    extendedCovered_.insert(EXT_IADD_LOCAL_BYTE + op);
    extendedCovered_.insert(EXT_IADD_LOCAL_SHORT + op);
  }
  EXPECT_EQ(run({OP_EXTENDED, EXT_IADD_LOCAL_SMALL + 4, 3 << 4 | 1}, {}, {}).end, "java/lang/ArithmeticException");
}

// An element copied between reference arrays against aaload + aastore: compatible, null and
// incompatible elements, each index out of range on either side, null arrays; the destination's
// element must end the same.
TEST_F(Superinstructions, ElementCopies) {
  JavaArray* objects = allocArray(getArrayClassOf(getClass("java/lang/Object")), 2);
  objects->data[0] = toVmWord(runnable_);
  JavaArray* strings = refs_;  // String[2]: null, the receiver
  struct Row {
    const char* what;
    JavaArray *to, *from;
    std::int32_t at, of;
  };
  const Row rows[] = {{"String into String[]", strings, strings, 0, 1}, {"null into String[]", strings, strings, 1, 0},
                      {"Thread into String[]", strings, objects, 0, 0},  {"String into Object[]", objects, strings, 1, 1},
                      {"source index 2", objects, strings, 0, 2},        {"source index -1", objects, strings, 0, -1},
                      {"destination index 2", strings, strings, 2, 1},   {"null source", objects, nullptr, 0, 0},
                      {"null destination", nullptr, strings, 0, 1},       {"both null", nullptr, nullptr, 0, 0}};
  for (const Row& r : rows) {
    std::vector<std::uint32_t> stack = {r.to ? toVmWord(r.to) : 0, static_cast<std::uint32_t>(r.at),
                                        r.from ? toVmWord(r.from) : 0, static_cast<std::uint32_t>(r.of)};
    std::vector<std::uint32_t> after[2];
    Outcome outcomes[2];
    for (int fused = 0; fused < 2; ++fused) {
      strings->data[0] = 0;
      strings->data[1] = toVmWord(receiver_);
      objects->data[1] = 0;
      outcomes[fused] = run(fused ? Bytes{OP_EXTENDED, EXT_AALOAD_AASTORE} : Bytes{OP_AALOAD, OP_AASTORE}, stack, {});
      after[fused] = {strings->data[0], strings->data[1], objects->data[0], objects->data[1]};
    }
    EXPECT_EQ(outcomes[1], outcomes[0]) << r.what;
    EXPECT_EQ(after[1], after[0]) << r.what;
  }
  EXPECT_EQ(run({OP_EXTENDED, EXT_AALOAD_AASTORE}, {toVmWord(strings), 0, toVmWord(objects), 0}, {}).end,
            "java/lang/ArrayStoreException");
  extendedCovered_.insert(EXT_AALOAD_AASTORE);
}

// a[b] = c[d op k] against its eight instructions: local 5 the String[2] destination, local 6
// the source (a String[2] or an Object[2] holding a Thread), every operation with constants
// and dividends that put the index in and out of range; both arrays must end the same.
TEST_F(Superinstructions, ElementCopiesAtAComputedIndex) {
  JavaArray* objects = allocArray(getArrayClassOf(getClass("java/lang/Object")), 2);
  auto constant = [](std::int32_t k) -> Bytes {
    if (k <= 5) return {static_cast<std::uint8_t>(OP_ICONST_0 + k)};
    return {OP_BIPUSH, static_cast<std::uint8_t>(k)};
  };
  for (std::uint32_t op = 0; op < std::size(kIntConstantOps); ++op) {
    for (std::int32_t k : {-1, 0, 1, 2, 3, 5, 14}) {
      for (std::int32_t d : {0, 1, 3, -7, 9, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max()}) {
        for (JavaArray* from : {refs_, objects, static_cast<JavaArray*>(nullptr)}) {
          Start s;
          s.index = d & 1;
          s.a = d;
          s.c = from ? toVmWord(from) : 0;
          Bytes unfused = {OP_ALOAD, 5, OP_ILOAD_2, OP_ALOAD, 6, OP_ILOAD_3};
          for (std::uint8_t byte : constant(k)) unfused.push_back(byte);
          unfused.insert(unfused.end(), {kIntConstantOps[op], OP_AALOAD, OP_AASTORE});
          Bytes fused = {OP_EXTENDED, EXT_AASTORE_INDEXED, 0x52, 0x63, static_cast<std::uint8_t>(op << 4 | (k + 1))};
          Outcome outcomes[2];
          std::vector<std::uint32_t> after[2];
          for (int f = 0; f < 2; ++f) {
            refs_->data[0] = 0;
            refs_->data[1] = toVmWord(receiver_);
            objects->data[0] = toVmWord(runnable_);
            objects->data[1] = 0;
            outcomes[f] = run(f ? fused : unfused, {}, s);
            after[f] = {refs_->data[0], refs_->data[1], objects->data[0], objects->data[1]};
          }
          std::string what = std::string(opcodeInfo(kIntConstantOps[op]).name) + " k=" + std::to_string(k) +
                             " d=" + std::to_string(d) + (from == objects ? " from Object[]" : from ? " from String[]" : " from null");
          EXPECT_EQ(outcomes[1], outcomes[0]) << what;
          EXPECT_EQ(after[1], after[0]) << what;
          // A throw leaves the form's own address and the stack as it began.
          if (outcomes[1].end.find("Exception") != std::string::npos) {
            EXPECT_EQ(thrownPc_, 0u) << what;
            EXPECT_EQ(thrownDepth_, 0u) << what;
          }
        }
      }
    }
  }
  Start s;
  s.index = 0;
  s.a = 2;
  s.c = toVmWord(objects);
  objects->data[0] = toVmWord(runnable_);
  EXPECT_EQ(run({OP_EXTENDED, EXT_AASTORE_INDEXED, 0x52, 0x63, 4 << 4 | 3}, {}, s).end, "java/lang/ArrayStoreException");
  EXPECT_EQ(run({OP_EXTENDED, EXT_AASTORE_INDEXED, 0x52, 0x63, 4 << 4 | 1}, {}, s).end, "java/lang/ArithmeticException");
  extendedCovered_.insert(EXT_AASTORE_INDEXED);
}

// The statement-sized long forms: the stack's long xor a shifted long local (counts taken
// modulo 64), and the stack's long plus or less an int local stored into long local 6.
TEST_F(Superinstructions, LongStatementForms) {
  const std::vector<std::uint32_t> stacks[] = {{0x89abcdefu, 0x01234567u}, {0, 0x80000000u}, {0xffffffffu, 0xffffffffu}};
  const std::uint8_t shifts[] = {OP_LSHL, OP_LSHR, OP_LUSHR};
  for (const Start& s : kLongStarts) {
    for (const auto& stack : stacks) {
      for (std::uint8_t kind = 0; kind < 3; ++kind) {
        for (std::int32_t k : {0, 1, 3, 13, 63, 64, 65, -1}) {
          expectSame("lxor shifted local",
                     {OP_EXTENDED, EXT_LXOR_SHIFTED_LOCAL, 3, static_cast<std::uint8_t>(kind << 6 | (k & 63))},
                     {OP_LLOAD_3, OP_BIPUSH, static_cast<std::uint8_t>(k), shifts[kind], OP_LXOR}, stack, s);
        }
      }
      for (std::uint8_t subtract = 0; subtract < 2; ++subtract) {
        expectSame("ladd int local lstore", {OP_EXTENDED, EXT_LADD_INT_LSTORE, 6, 3, subtract},
                   {OP_ILOAD_3, OP_I2L, subtract ? OP_LSUB : OP_LADD, OP_LSTORE, 6}, stack, s);
        expectSame("ladd int local lstore into its own local", {OP_EXTENDED, EXT_LADD_INT_LSTORE, 3, 4, subtract},
                   {OP_ILOAD, 4, OP_I2L, subtract ? OP_LSUB : OP_LADD, OP_LSTORE_3}, stack, s);
      }
    }
  }
  extendedCovered_.insert({EXT_LXOR_SHIFTED_LOCAL, EXT_LADD_INT_LSTORE});
}

// The long statements stored into a long local against their six (or four) instructions:
// every operation, the pool's 977, -1, 0 (division by zero), MIN_VALUE and a large odd
// constant, shift counts taken modulo 64, and results stored into the loaded local itself.
TEST_F(Superinstructions, LongStatementsIntoLocals) {
  const std::uint8_t indexes[] = {1, 3, 5, 7, 9};
  const std::uint8_t shifts[] = {OP_LSHL, OP_LSHR, OP_LUSHR};
  for (const Start& s : kLongStarts) {
    for (std::uint8_t op1 = 0; op1 < kLongDivisionOps; ++op1) {
      for (std::uint8_t op2 = 0; op2 < std::size(kLongOps); ++op2) {
        auto ops = static_cast<std::uint8_t>(op1 << 4 | op2);
        std::string what = std::string(opcodeInfo(kLongOps[op1]).name) + " " + opcodeInfo(kLongOps[op2]).name;
        for (std::uint8_t k : indexes) {
          expectSame(("s op1 (x op2 k) " + what).c_str(), {OP_EXTENDED, EXT_LLOCALS_POOL_LSTORE, 3, 2, 0, k, ops, 6},
                     {OP_LLOAD_3, OP_LLOAD_2, OP_LDC2_W, 0, k, kLongOps[op2], kLongOps[op1], OP_LSTORE, 6}, {}, s);
          expectSame(("s op1 (x op2 k) into s " + what).c_str(),
                     {OP_EXTENDED, EXT_LLOCALS_POOL_LSTORE, 6, 3, 0, k, ops, 6},
                     {OP_LLOAD, 6, OP_LLOAD_3, OP_LDC2_W, 0, k, kLongOps[op2], kLongOps[op1], OP_LSTORE, 6}, {}, s);
        }
        if (op2 >= kLongDivisionOps) continue;
        for (std::uint8_t k1 : indexes) {
          for (std::uint8_t k2 : {1, 9}) {
            expectSame(("(a op1 k1) op2 k2 " + what).c_str(),
                       {OP_EXTENDED, EXT_LLOCAL_POOL_POOL_LSTORE, 3, 0, k1, 0, k2, ops, 3},
                       {OP_LLOAD_3, OP_LDC2_W, 0, k1, kLongOps[op1], OP_LDC2_W, 0, k2, kLongOps[op2], OP_LSTORE_3}, {}, s);
          }
        }
      }
      for (std::uint8_t kind = 0; kind < 3; ++kind) {
        for (std::int32_t k : {0, 3, 17, 63, 64, 65, -1}) {
          auto count = static_cast<std::uint8_t>(k), shift = static_cast<std::uint8_t>(kind << 6 | (k & 63));
          std::string what = std::string(opcodeInfo(kLongOps[op1]).name) + " " + opcodeInfo(shifts[kind]).name +
                             " " + std::to_string(k);
          expectSame(("s op (x shifted) " + what).c_str(),
                     {OP_EXTENDED, EXT_LLOCAL_SHIFTED_LSTORE, 0x63, shift, static_cast<std::uint8_t>(op1 << 4 | 3)},
                     {OP_LLOAD, 6, OP_LLOAD_3, OP_BIPUSH, count, shifts[kind], kLongOps[op1], OP_LSTORE_3}, {}, s);
          if (op1 == 0) {
            expectSame(("a shifted " + what).c_str(), {OP_EXTENDED, EXT_LSHIFT_LSTORE, 0x36, shift},
                       {OP_LLOAD_3, OP_BIPUSH, count, shifts[kind], OP_LSTORE, 6}, {}, s);
          }
        }
      }
    }
  }
  // A division by the pool's zero raises at the form's address with the stack untouched,
  // and leaves the target as it was.
  Start s;
  Outcome thrown = run({OP_EXTENDED, EXT_LLOCALS_POOL_LSTORE, 3, 2, 0, 5, 0x07, 6}, {}, s);
  EXPECT_EQ(thrown.end, "java/lang/ArithmeticException");
  EXPECT_EQ(thrownPc_, 0u);
  EXPECT_EQ(thrownDepth_, 0u);
  // MIN_VALUE / -1 wraps to MIN_VALUE, and its remainder is 0.
  Start minimum;
  minimum.a = 0;
  minimum.b = static_cast<std::int32_t>(0x80000000u);
  Outcome wraps = run({OP_EXTENDED, EXT_LLOCALS_POOL_LSTORE, 6, 3, 0, 3, 0x06, 6}, {}, minimum);
  EXPECT_EQ(wraps.locals[6], 0u);
  EXPECT_EQ(wraps.locals[7], 0x80000000u);
  extendedCovered_.insert({EXT_LLOCAL_POOL_POOL_LSTORE, EXT_LLOCALS_POOL_LSTORE, EXT_LLOCAL_SHIFTED_LSTORE, EXT_LSHIFT_LSTORE});
}

TEST_F(Superinstructions, MaskedByteLoads) {
  ints_->data[0] = 0x80FF7F81u;  // bytes of both signs
  for (std::int32_t mask : {255, 127, -1, 0, -32768, 0x1ff}) {
    auto hi = static_cast<std::uint8_t>(mask >> 8), lo = static_cast<std::uint8_t>(mask);
    for (std::int32_t index : {0, 1, 2, 3, -1, 4}) {
      for (bool nullArray : {false, true}) {
        Start s;
        s.index = index;
        s.nullArray = nullArray;
        expectSame("baload masked", {OP_EXTENDED, EXT_BALOAD_MASKED, 0x12, hi, lo},
                   {OP_ALOAD_1, OP_ILOAD_2, OP_BALOAD, OP_SIPUSH, hi, lo, OP_IAND}, {}, s);
      }
    }
  }
  Start s;
  s.index = 4;
  EXPECT_EQ(run({OP_EXTENDED, EXT_BALOAD_MASKED, 0x12, 0, 255}, {9}, s).end, "java/lang/ArrayIndexOutOfBoundsException");
  EXPECT_EQ(thrownPc_, 0u);
  EXPECT_EQ(thrownDepth_, 1u);
  extendedCovered_.insert(EXT_BALOAD_MASKED);
}

// The loop test i < k * m (the product wraps as imul's does) and the bit test (i & k) == 0,
// every condition.
TEST_F(Superinstructions, ScaledLoopTestsAndBitTests) {
  for (std::uint8_t cond = 0; cond < 6; ++cond) {
    auto branch = static_cast<std::uint8_t>(OP_IF_ICMPEQ + cond), test = static_cast<std::uint8_t>(OP_IFEQ + cond);
    auto operand = static_cast<std::uint8_t>(cond << 5 | 3);
    for (std::int32_t a : {7, -3, 0, 33, 21, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
      for (std::int32_t m : {0, 1, -3, 7, 2}) {
        Start s;
        s.a = a;
        s.b = m;
        for (std::uint8_t i = 0; i < 4; ++i) {
          auto index = static_cast<std::uint8_t>(kFirstPoolInt + i);
          expectSame("iload ldc iload imul if_icmp",
                     withOffset({OP_EXTENDED, EXT_IF_ICMP_SCALED_POOL, operand, index, 4, 0, 0}, 5, 4),
                     withOffset({OP_ILOAD_3, OP_LDC, index, OP_ILOAD, 4, OP_IMUL, branch, 0, 0}, 7, 6), {}, s);
        }
        for (std::int32_t k : {-32768, -3, 7, 300, 32767}) {
          auto hi = static_cast<std::uint8_t>(k >> 8), lo = static_cast<std::uint8_t>(k);
          expectSame("iload sipush iload imul if_icmp",
                     withOffset({OP_EXTENDED, EXT_IF_ICMP_SCALED_SHORT, operand, hi, lo, 4, 0, 0}, 6, 5),
                     withOffset({OP_ILOAD_3, OP_SIPUSH, hi, lo, OP_ILOAD, 4, OP_IMUL, branch, 0, 0}, 8, 7), {}, s);
        }
      }
      Start s;
      s.a = a;
      for (std::int32_t k : {1, 4095, -1, -32768, 0, 6}) {
        auto hi = static_cast<std::uint8_t>(k >> 8), lo = static_cast<std::uint8_t>(k);
        expectSame("iload sipush iand if", withOffset({OP_EXTENDED, EXT_IF_MASKED, operand, hi, lo, 0, 0}, 5, 4),
                   withOffset({OP_ILOAD_3, OP_SIPUSH, hi, lo, OP_IAND, test, 0, 0}, 6, 5), {}, s);
      }
    }
  }
  // A backward branch counts from where the if stood.
  std::uint8_t back = 0xfc;
  Start s;
  s.a = 1;
  s.b = 3;
  EXPECT_EQ(run({OP_NOP, OP_NOP, OP_EXTENDED, EXT_IF_ICMP_SCALED_POOL, 2 << 5 | 3, kFirstPoolInt, 4, 0xff, back}, {}, s).end,
            "pc 2");
  extendedCovered_.insert({EXT_IF_ICMP_SCALED_POOL, EXT_IF_ICMP_SCALED_SHORT, EXT_IF_MASKED});
}

// Compare and branch against the compare followed by the branch, for every condition: longs
// (on the stack and in locals 2 and 3) and floats and doubles with NaN, zeros of both signs
// and infinities, so that the l and g forms differ where they must.
TEST_F(Superinstructions, CompareAndBranch) {
  for (std::uint8_t k = 0; k < 6; ++k) {
    auto branch = static_cast<std::uint8_t>(OP_IFEQ + k);
    for (const Start& s : kLongStarts) {
      expectSame("lcmp_locals if", withOffset({OP_EXTENDED, static_cast<std::uint8_t>(EXT_LCMP_LOCALS_IFEQ + k), 0x23, 0, 0}, 3, 2),
                 withOffset({OP_LLOAD_2, OP_LLOAD_3, OP_LCMP, branch, 0, 0}, 4, 3), {}, s);
      expectSame("lcmp_locals if, indexed", withOffset({OP_NOP, OP_NOP, OP_EXTENDED, static_cast<std::uint8_t>(EXT_LCMP_LOCALS_IFEQ + k), 0x32, 0, 0}, 5, 4),
                 withOffset({OP_LLOAD, 3, OP_LLOAD, 2, OP_LCMP, branch, 0, 0}, 6, 5), {}, s);
    }
    const std::int64_t longs[] = {-3, 7, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                                  0x100000000ll};
    for (std::int64_t a : longs) {
      for (std::int64_t b : longs) {
        std::vector<std::uint32_t> stack = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
                                            static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
        expectSame("lcmp if", withOffset({OP_EXTENDED, static_cast<std::uint8_t>(EXT_LCMP_IFEQ + k), 0, 0}, 2, 1),
                   withOffset({OP_LCMP, branch, 0, 0}, 2, 1), stack);
      }
    }
    const std::uint32_t floats[] = {0x3f800000u, 0xbf800000u, 0x00000000u, 0x80000000u, 0x7fc00000u, 0x7f800000u,
                                    0x00000001u};
    const std::uint64_t doubles[] = {0x3ff0000000000000ull, 0xbff0000000000000ull, 0, 0x8000000000000000ull,
                                     0x7ff8000000000000ull, 0xfff0000000000000ull, 1};
    const std::pair<std::uint8_t, std::uint8_t> floatForms[] = {{EXT_FCMPL_IFEQ, OP_FCMPL}, {EXT_FCMPG_IFEQ, OP_FCMPG}};
    const std::pair<std::uint8_t, std::uint8_t> doubleForms[] = {{EXT_DCMPL_IFEQ, OP_DCMPL}, {EXT_DCMPG_IFEQ, OP_DCMPG}};
    for (auto [sub, op] : floatForms) {
      for (std::uint32_t a : floats) {
        for (std::uint32_t b : floats) {
          expectSame("fcmp if", withOffset({OP_EXTENDED, static_cast<std::uint8_t>(sub + k), 0, 0}, 2, 1),
                     withOffset({op, branch, 0, 0}, 2, 1), {a, b});
        }
      }
      extendedCovered_.insert(sub + k);
    }
    for (auto [sub, op] : doubleForms) {
      for (std::uint64_t a : doubles) {
        for (std::uint64_t b : doubles) {
          std::vector<std::uint32_t> stack = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
                                              static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
          expectSame("dcmp if", withOffset({OP_EXTENDED, static_cast<std::uint8_t>(sub + k), 0, 0}, 2, 1),
                     withOffset({op, branch, 0, 0}, 2, 1), stack);
        }
      }
      extendedCovered_.insert(sub + k);
    }
    extendedCovered_.insert(EXT_LCMP_LOCALS_IFEQ + k);
    extendedCovered_.insert(EXT_LCMP_IFEQ + k);
  }
}

// The long statements of two operands against their four instructions: every operation but
// the divisions on long locals 2 and 6, or local 6 and the pool's 977, -1, 0, MIN_VALUE and a
// large odd constant, stored over an operand or into the overlapping local 3.
TEST_F(Superinstructions, LongStatementsOfTwoOperands) {
  for (const Start& s : kLongStarts) {
    for (std::uint8_t op = 0; op < kLongDivisionOps; ++op) {
      std::string what = opcodeInfo(kLongOps[op]).name;
      for (std::uint8_t target : {2, 3, 6}) {
        expectSame(("a op b " + what).c_str(),
                   {OP_EXTENDED, EXT_LLOCALS_LSTORE, 0x26, static_cast<std::uint8_t>(op << 4 | target)},
                   {OP_LLOAD_2, OP_LLOAD, 6, kLongOps[op], OP_LSTORE, target}, {}, s);
        expectSame(("b op a " + what).c_str(),
                   {OP_EXTENDED, EXT_LLOCALS_LSTORE, 0x62, static_cast<std::uint8_t>(op << 4 | target)},
                   {OP_LLOAD, 6, OP_LLOAD_2, kLongOps[op], OP_LSTORE, target}, {}, s);
        for (std::uint8_t k : {1, 3, 5, 7, 9}) {
          expectSame(("a op k " + what).c_str(),
                     {OP_EXTENDED, EXT_LLOCAL_POOL_LSTORE, static_cast<std::uint8_t>(0x60 | target), 0, k, op},
                     {OP_LLOAD, 6, OP_LDC2_W, 0, k, kLongOps[op], OP_LSTORE, target}, {}, s);
        }
      }
    }
  }
  extendedCovered_.insert({EXT_LLOCALS_LSTORE, EXT_LLOCAL_POOL_LSTORE});
}

// Float operands: ordinary values of both signs, zeros of both signs, infinities, the
// canonical and a signalling NaN, the smallest subnormal and the largest finite value.
const std::uint32_t kFloatOperands[] = {0x3fc00000u, 0xc0200000u, 0, 0x80000000u, 0x7f800000u,
                                        0xff800000u, 0x7fc00000u, 0x7f800001u, 1, 0x7f7fffffu};
const std::uint64_t kDoubleOperands[] = {0x3ff8000000000000ull, 0xc004000000000000ull, 0, 0x8000000000000000ull,
                                         0x7ff0000000000000ull, 0xfff0000000000000ull, 0x7ff8000000000000ull,
                                         0x7ff0000000000001ull, 1, 0x7fefffffffffffffull};

// Every floating-point form against its loads, constant and operation, on every pair of
// operands: float locals 3 and 4, double locals 2 (slots 2 and 3) and 6 (slots 6 and 7),
// pool floats at 16 and doubles among the long constants; results stored go into local 3
// or 2, the NaN of every operation comes out in the canonical pattern as in the unfused code.
TEST_F(Superinstructions, FloatingPointForms) {
  for (std::uint32_t op = 0; op < 4; ++op) {
    auto fop = kFloatOps[op], dop = static_cast<std::uint8_t>(kFloatOps[op] + 1);
    auto sub = [&](unsigned base, unsigned perKind, unsigned kind, unsigned n = 0) {
      return static_cast<std::uint8_t>(base + perKind * kind + n);
    };
    for (std::uint32_t a : kFloatOperands) {
      for (std::uint32_t b : kFloatOperands) {
        Start s;
        s.a = static_cast<std::int32_t>(a);
        s.b = static_cast<std::int32_t>(b);
        expectSame("f<op>_locals", {OP_EXTENDED, sub(EXT_FADD_LOCALS, 1, op), 0x34}, {OP_FLOAD_3, OP_FLOAD, 4, fop}, {}, s);
        expectSame("fload_n f<op>", {OP_EXTENDED, sub(EXT_FLOAD_FADD, 4, op, 3)}, {OP_FLOAD_3, fop}, {b}, s);
        expectSame("f<op> fstore_n", {OP_EXTENDED, sub(EXT_FADD_FSTORE, 4, op, 3)}, {fop, OP_FSTORE_3}, {a, b}, s);
      }
      for (std::uint8_t k = 0; k < 4; ++k) {
        auto index = static_cast<std::uint8_t>(kFirstPoolFloat + k);
        expectSame("ldc f<op>", {OP_EXTENDED, sub(EXT_FADD_POOL, 1, op), index}, {OP_LDC, index, fop}, {a});
        Start s;
        s.a = static_cast<std::int32_t>(a);
        expectSame("fload ldc f<op>", {OP_EXTENDED, sub(EXT_FADD_LOCAL_POOL, 1, op), 3, index}, {OP_FLOAD_3, OP_LDC, index, fop},
                   {}, s);
      }
    }
    for (std::uint64_t x : kDoubleOperands) {
      for (std::uint64_t y : kDoubleOperands) {
        Start s;
        s.index = static_cast<std::int32_t>(x);
        s.a = static_cast<std::int32_t>(x >> 32);
        s.c = static_cast<std::uint32_t>(y);
        s.d = static_cast<std::uint32_t>(y >> 32);
        std::vector<std::uint32_t> stack = {static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(y >> 32)};
        expectSame("d<op>_locals", {OP_EXTENDED, sub(EXT_FADD_LOCALS, 1, 4 + op), 0x26}, {OP_DLOAD_2, OP_DLOAD, 6, dop}, {}, s);
        expectSame("dload_n d<op>", {OP_EXTENDED, sub(EXT_FLOAD_FADD, 4, 4 + op, 2)}, {OP_DLOAD_2, dop}, stack, s);
        stack.insert(stack.begin(), {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(x >> 32)});
        expectSame("d<op> dstore_n", {OP_EXTENDED, sub(EXT_FADD_FSTORE, 4, 4 + op, 2)}, {dop, OP_DSTORE_2}, stack, s);
      }
      for (std::uint8_t index : {1, 3, 5, 7, 9}) {
        expectSame("ldc2_w d<op>", {OP_EXTENDED, sub(EXT_DADD_POOL, 1, op), 0, index}, {OP_LDC2_W, 0, index, dop},
                   {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(x >> 32)});
        Start s;
        s.index = static_cast<std::int32_t>(x);
        s.a = static_cast<std::int32_t>(x >> 32);
        expectSame("dload ldc2_w d<op>", {OP_EXTENDED, sub(EXT_DADD_LOCAL_POOL, 1, op), 2, 0, index},
                   {OP_DLOAD_2, OP_LDC2_W, 0, index, dop}, {}, s);
      }
    }
    for (unsigned n = 0; n < 4; ++n) {
      extendedCovered_.insert(EXT_FLOAD_FADD + 4 * op + n);
      extendedCovered_.insert(EXT_FLOAD_FADD + 4 * (4 + op) + n);
      extendedCovered_.insert(EXT_FADD_FSTORE + 4 * op + n);
      extendedCovered_.insert(EXT_FADD_FSTORE + 4 * (4 + op) + n);
    }
    extendedCovered_.insert({EXT_FADD_LOCALS + op, EXT_FADD_LOCALS + 4 + op, EXT_FADD_POOL + op, EXT_DADD_POOL + op,
                             EXT_FADD_LOCAL_POOL + op, EXT_DADD_LOCAL_POOL + op});
  }
  // The local in the low bits of the sub-opcode: local 0 is the receiver's slot here.
  Start s;
  s.a = 0x3fc00000;
  expectSame("fload_0 fadd", {OP_EXTENDED, EXT_FLOAD_FADD + 0}, {OP_FLOAD_0, OP_FADD}, {0x3f800000u}, s);
  expectSame("fmul fstore_1", {OP_EXTENDED, EXT_FADD_FSTORE + 4 * 2 + 1}, {OP_FMUL, OP_FSTORE_1}, {0x3f800000u, 7}, s);
}

// The square root in the loop against the native's software root (mathSqrt): exact squares,
// zeros of both signs, subnormals, infinities, NaNs and negative numbers.
TEST_F(Superinstructions, SquareRoot) {
  for (std::uint64_t x : {0x4010000000000000ull, 0x4000000000000000ull, 0ull, 0x8000000000000000ull, 1ull,
                          0x000fffffffffffffull, 0x7ff0000000000000ull, 0xfff0000000000000ull, 0x7ff8000000000000ull,
                          0x7ff0000000000001ull, 0xbff0000000000000ull, 0x7fefffffffffffffull, 0x3ff0000000000001ull}) {
    Outcome o = run({OP_EXTENDED, EXT_MATH_SQRT, 0}, {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(x >> 32)}, {});
    auto root = std::bit_cast<std::uint64_t>(mathSqrt(std::bit_cast<double>(x)));
    if (std::isnan(std::bit_cast<double>(root))) root = kDoubleNaN;  // canonical, as every double instruction's
    EXPECT_EQ(o.stack, (std::vector<std::uint32_t>{static_cast<std::uint32_t>(root), static_cast<std::uint32_t>(root >> 32)}))
        << std::hex << x;
  }
  extendedCovered_.insert(EXT_MATH_SQRT);
}

// Ints converted from locals of every sign and size, by the two- and three-byte forms.
TEST_F(Superinstructions, IntToFloatingPoint) {
  for (std::int32_t v : {0, -1, 7, 16777217, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
    Start s;
    s.a = v;
    expectSame("iload_n i2f", {OP_EXTENDED, EXT_ILOAD_I2F + 3}, {OP_ILOAD_3, OP_I2F}, {}, s);
    expectSame("iload_n i2d", {OP_EXTENDED, EXT_ILOAD_I2D + 3}, {OP_ILOAD_3, OP_I2D}, {}, s);
    expectSame("iload i2f", {OP_EXTENDED, EXT_I2F_LOCAL, 3}, {OP_ILOAD, 3, OP_I2F}, {}, s);
    expectSame("iload i2d", {OP_EXTENDED, EXT_I2D_LOCAL, 3}, {OP_ILOAD, 3, OP_I2D}, {}, s);
  }
  for (unsigned n = 0; n < 4; ++n) extendedCovered_.insert({EXT_ILOAD_I2F + n, EXT_ILOAD_I2D + n});
  extendedCovered_.insert({EXT_I2F_LOCAL, EXT_I2D_LOCAL});
}

const std::int32_t kIntOperands[] = {7, -3, 0, 33, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()};

// The double chains against their unfused sequences, for every pair of operations: the
// stack's c, a and b (two operand values and a third of four kinds) into local 2 or 6,
// dconst_0 and dconst_1 with double local 6. The NaN of any step
// comes out canonical at the end, as every step of the unfused code makes it.
TEST_F(Superinstructions, DoubleChains) {
  auto words = [](std::uint64_t v) {
    return std::vector<std::uint32_t>{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
  };
  const std::uint64_t thirds[] = {0x3ff8000000000000ull, 0x8000000000000000ull, 0x7ff0000000000001ull, 1};
  for (std::uint32_t op1 = 0; op1 < 4; ++op1) {
    for (std::uint32_t op2 = 0; op2 < 4; ++op2) {
      auto d1 = static_cast<std::uint8_t>(kFloatOps[op1] + 1), d2 = static_cast<std::uint8_t>(kFloatOps[op2] + 1);
      auto ops = static_cast<std::uint8_t>(op1 << 6 | op2 << 4);
      for (std::uint64_t x : kDoubleOperands) {
        for (std::uint64_t y : kDoubleOperands) {
          for (std::uint64_t z : thirds) {
            std::vector<std::uint32_t> stack = words(z), top = words(x), more = words(y);
            stack.insert(stack.end(), top.begin(), top.end());
            stack.insert(stack.end(), more.begin(), more.end());
            expectSame("d<op> d<op> dstore_2", {OP_EXTENDED, EXT_DOPS_DSTORE, static_cast<std::uint8_t>(ops | 2)},
                       {d1, d2, OP_DSTORE_2}, stack);
            expectSame("d<op> d<op> dstore 6", {OP_EXTENDED, EXT_DOPS_DSTORE, static_cast<std::uint8_t>(ops | 6), OP_NOP},
                       {d1, d2, OP_DSTORE, 6}, stack);
          }
          Start s;
          s.c = static_cast<std::uint32_t>(y);
          s.d = static_cast<std::uint32_t>(y >> 32);
          for (std::uint8_t k = 0; k < 2; ++k) {
            expectSame("dconst dload d<op> d<op> dstore",
                       {OP_EXTENDED, EXT_DCONST_OPS_DSTORE, static_cast<std::uint8_t>(ops | k), 6, 2, OP_NOP},
                       {static_cast<std::uint8_t>(OP_DCONST_0 + k), OP_DLOAD, 6, d1, d2, OP_DSTORE_2}, words(x), s);
          }
          // The result into the local the operand came from.
          expectSame("dconst_1 dload d<op> d<op> dstore into itself",
                     {OP_EXTENDED, EXT_DCONST_OPS_DSTORE, static_cast<std::uint8_t>(ops | 1), 6, 6},
                     {OP_DCONST_1, OP_DLOAD, 6, d1, d2, OP_DSTORE, 6}, words(x), s);
        }
      }
    }
  }
  // Local 2 with the pool's doubles (977 as a subnormal, a NaN of another pattern, zeros of
  // both signs), then with local 6, with the square root after it or not.
  for (std::uint32_t op1 = 0; op1 < 4; ++op1) {
    for (std::uint32_t op2 = 0; op2 < 4; ++op2) {
      auto d1 = static_cast<std::uint8_t>(kFloatOps[op1] + 1), d2 = static_cast<std::uint8_t>(kFloatOps[op2] + 1);
      auto ops = static_cast<std::uint8_t>(op1 << 6 | op2 << 4 | 6);
      for (std::uint64_t x : kDoubleOperands) {
        for (std::uint64_t y : kDoubleOperands) {
          Start s;
          s.index = static_cast<std::int32_t>(x);
          s.a = static_cast<std::int32_t>(x >> 32);
          s.c = static_cast<std::uint32_t>(y);
          s.d = static_cast<std::uint32_t>(y >> 32);
          for (std::uint8_t index : {1, 3, 5, 7, 9}) {
            expectSame("dload ldc2_w d<op> dload d<op>", {OP_EXTENDED, EXT_DLOCAL_POOL_LOCAL, 2, 0, index, ops},
                       {OP_DLOAD_2, OP_LDC2_W, 0, index, d1, OP_DLOAD, 6, d2}, {}, s);
            for (std::uint32_t op3 = 0; op3 < 4; ++op3) {
              auto d3 = static_cast<std::uint8_t>(kFloatOps[op3] + 1);
              for (std::uint8_t k = 0; k < 2; ++k) {
                // Into local 2 (the first operand's) or 6 (the second's).
                auto target = static_cast<std::uint8_t>(k ? 2 : 6);
                expectSame("dload ldc2_w d<op> dconst dload d<op> d<op> dstore",
                           {OP_EXTENDED, EXT_DLOCAL_POOL_CONST_DSTORE, 2, 0, index,
                            static_cast<std::uint8_t>(op1 << 6 | op2 << 4 | op3 << 2 | k), 6, target},
                           {OP_DLOAD_2, OP_LDC2_W, 0, index, d1, static_cast<std::uint8_t>(OP_DCONST_0 + k), OP_DLOAD, 6, d2,
                            d3, OP_DSTORE, target},
                           {}, s);
              }
            }
            expectSame("dload ldc2_w d<op> dload d<op> sqrt", {OP_EXTENDED, EXT_DLOCAL_POOL_LOCAL_SQRT, 2, 0, index, ops},
                       {OP_DLOAD_2, OP_LDC2_W, 0, index, d1, OP_DLOAD, 6, d2, OP_EXTENDED, EXT_MATH_SQRT, 0}, {}, s);
          }
        }
      }
    }
  }
  for (std::int32_t a : kIntOperands) {
    Start s;
    s.a = a;
    expectSame("iload i2d dstore", {OP_EXTENDED, EXT_I2D_DSTORE, 3, 6}, {OP_ILOAD_3, OP_I2D, OP_DSTORE, 6}, {}, s);
    expectSame("iload i2d dstore over its own int", {OP_EXTENDED, EXT_I2D_DSTORE, 3, 3, OP_NOP},
               {OP_ILOAD, 3, OP_I2D, OP_DSTORE_3}, {}, s);
  }
  extendedCovered_.insert({EXT_DOPS_DSTORE, EXT_DCONST_OPS_DSTORE, EXT_I2D_DSTORE,
                           EXT_DLOCAL_POOL_LOCAL, EXT_DLOCAL_POOL_LOCAL_SQRT, EXT_DLOCAL_POOL_CONST_DSTORE});
}

// The float chains against their unfused sequences, for every pair of operations: the
// stack's c, a and b into local 3 or 6; float locals 3 and 4 with a pool float and fconst_0
// to fconst_2 into either of them or local 6; two int locals converted, ints that i2f must
// round among them. Every step rounds to float and a NaN comes out canonical, as in the
// unfused code.
TEST_F(Superinstructions, FloatChains) {
  const std::uint32_t thirds[] = {0x3fc00000u, 0x80000000u, 0x7f800001u, 1};
  const std::uint32_t locals[] = {0x3fc00000u, 0x80000000u, 0x7f800000u, 0x7fc00000u, 1, 0x7f7fffffu};
  for (std::uint32_t op1 = 0; op1 < 4; ++op1) {
    for (std::uint32_t op2 = 0; op2 < 4; ++op2) {
      auto f1 = kFloatOps[op1], f2 = kFloatOps[op2];
      auto ops = static_cast<std::uint8_t>(op1 << 6 | op2 << 4);
      for (std::uint32_t a : kFloatOperands) {
        for (std::uint32_t b : kFloatOperands) {
          for (std::uint32_t c : thirds) {
            expectSame("f<op> f<op> fstore_3", {OP_EXTENDED, EXT_FOPS_FSTORE, static_cast<std::uint8_t>(ops | 3)},
                       {f1, f2, OP_FSTORE_3}, {c, a, b});
            expectSame("f<op> f<op> fstore 6", {OP_EXTENDED, EXT_FOPS_FSTORE, static_cast<std::uint8_t>(ops | 6)},
                       {f1, f2, OP_FSTORE, 6}, {c, a, b});
          }
        }
      }
      for (std::uint32_t op3 = 0; op3 < 4; ++op3) {
        auto f3 = kFloatOps[op3];
        for (std::uint32_t x : locals) {
          for (std::uint32_t y : locals) {
            Start s;
            s.a = static_cast<std::int32_t>(x);
            s.b = static_cast<std::int32_t>(y);
            for (std::uint8_t index = kFirstPoolFloat; index < kFirstPoolFloat + 4; ++index) {
              for (std::uint8_t j = 0; j < 3; ++j) {
                for (std::uint8_t target : {3, 4, 6}) {
                  expectSame("fload ldc f<op> fconst fload f<op> f<op> fstore",
                             {OP_EXTENDED, EXT_FLOCAL_POOL_CONST_FSTORE, 3, index,
                              static_cast<std::uint8_t>(op1 << 6 | op2 << 4 | op3 << 2 | j), 4, target},
                             {OP_FLOAD_3, OP_LDC, index, f1, static_cast<std::uint8_t>(OP_FCONST_0 + j), OP_FLOAD, 4, f2,
                              f3, OP_FSTORE, target},
                             {}, s);
                }
              }
            }
          }
        }
      }
    }
  }
  extendedCovered_.insert({EXT_FOPS_FSTORE, EXT_FLOCAL_POOL_CONST_FSTORE});
}

// The converted-int terms against their ten instructions, for every three operations: float
// or double local 6 (every operand kind), fconst_0 to fconst_2 or dconst_0 and dconst_1, and
// int locals 3 and 4 with ints that i2f must round among them, into local 6 itself or local
// 2. Every step rounds to its type and a NaN comes out canonical, as in the unfused code.
TEST_F(Superinstructions, ConvertedIntTerms) {
  const std::pair<std::int32_t, std::int32_t> ints[] = {
      {7, -3}, {0, 0}, {16777217, 3}, {std::numeric_limits<std::int32_t>::min(), -1}, {46341, 46341}};
  for (std::uint32_t op0 = 0; op0 < 4; ++op0) {
    for (std::uint32_t op1 = 0; op1 < 4; ++op1) {
      for (std::uint32_t op2 = 0; op2 < 4; ++op2) {
        auto ops = static_cast<std::uint8_t>(op0 << 6 | op1 << 4 | op2 << 2);
        auto f0 = kFloatOps[op0], f1 = kFloatOps[op1], f2 = kFloatOps[op2];
        auto d0 = static_cast<std::uint8_t>(f0 + 1), d1 = static_cast<std::uint8_t>(f1 + 1),
             d2 = static_cast<std::uint8_t>(f2 + 1);
        for (auto [a, b] : ints) {
          Start s;
          s.a = a;
          s.b = b;
          for (std::uint32_t x : kFloatOperands) {
            s.c = x;
            for (std::uint8_t k = 0; k < 3; ++k) {
              auto target = static_cast<std::uint8_t>(k == 1 ? 6 : 2);
              expectSame("fload fconst iload i2f iload i2f f<op> f<op> f<op> fstore",
                         {OP_EXTENDED, EXT_I2F_TERM_FSTORE, 6, 3, 4, target, static_cast<std::uint8_t>(ops | k)},
                         {OP_FLOAD, 6, static_cast<std::uint8_t>(OP_FCONST_0 + k), OP_ILOAD_3, OP_I2F, OP_ILOAD, 4, OP_I2F,
                          f0, f1, f2, OP_FSTORE, target},
                         {}, s);
            }
          }
          for (std::uint64_t x : kDoubleOperands) {
            s.c = static_cast<std::uint32_t>(x);
            s.d = static_cast<std::uint32_t>(x >> 32);
            for (std::uint8_t k = 0; k < 2; ++k) {
              auto target = static_cast<std::uint8_t>(k ? 6 : 2);
              expectSame("dload dconst iload i2d iload i2d d<op> d<op> d<op> dstore",
                         {OP_EXTENDED, EXT_I2D_TERM_DSTORE, 6, 3, 4, target, static_cast<std::uint8_t>(ops | k)},
                         {OP_DLOAD, 6, static_cast<std::uint8_t>(OP_DCONST_0 + k), OP_ILOAD_3, OP_I2D, OP_ILOAD, 4, OP_I2D,
                          d0, d1, d2, OP_DSTORE, target},
                         {}, s);
            }
          }
        }
      }
    }
  }
  extendedCovered_.insert({EXT_I2F_TERM_FSTORE, EXT_I2D_TERM_DSTORE});
}

// Two int locals converted to float or double and combined, for every operation, with ints
// that i2f must round (beyond 2^24) among them.
TEST_F(Superinstructions, IntLocalsConvertedAndCombined) {
  const std::int32_t ints[] = {7, -3, 0, 33, 16777217, -16777219, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()};
  for (bool toDouble : {false, true}) {
    for (std::uint32_t op = 0; op < 4; ++op) {
      auto apply = static_cast<std::uint8_t>(kFloatOps[op] + toDouble);
      std::uint8_t convert = toDouble ? OP_I2D : OP_I2F;
      for (std::int32_t a : ints) {
        for (std::int32_t b : ints) {
          Start s;
          s.a = a;
          s.b = b;
          expectSame(toDouble ? "iload i2d iload i2d d<op>" : "iload i2f iload i2f f<op>",
                     {OP_EXTENDED, toDouble ? EXT_I2D_LOCALS_OP : EXT_I2F_LOCALS_OP, 3, 4, static_cast<std::uint8_t>(op)},
                     {OP_ILOAD_3, convert, OP_ILOAD, 4, convert, apply}, {}, s);
        }
      }
    }
  }
  extendedCovered_.insert({EXT_I2D_LOCALS_OP, EXT_I2F_LOCALS_OP});
}

// An int operation's result stored into local 4, for every operation and pair of operands
// (shift counts beyond 31 included).
TEST_F(Superinstructions, IntResultsStoredIntoALocal) {
  for (std::uint32_t op = 0; op < std::size(kIntStoreOps); ++op) {
    for (std::int32_t a : kIntOperands) {
      for (std::int32_t b : kIntOperands) {
        std::vector<std::uint32_t> stack = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
        expectSame(opcodeInfo(kIntStoreOps[op]).name, {OP_EXTENDED, static_cast<std::uint8_t>(EXT_IADD_ISTORE + op), 4},
                   {kIntStoreOps[op], OP_ISTORE, 4}, stack);
      }
    }
    extendedCovered_.insert(EXT_IADD_ISTORE + op);
  }
}

// The stack's int with a short constant, for every operation: signs, shift counts,
// division by zero and MIN_VALUE / -1.
TEST_F(Superinstructions, StackIntWithAShortConstant) {
  for (std::uint32_t op = 0; op < std::size(kIntConstantOps); ++op) {
    for (std::int32_t a : kIntOperands) {
      for (std::int32_t k : {-32768, -1, 0, 1, 255, 4095, 32767}) {
        auto hi = static_cast<std::uint8_t>(k >> 8), lo = static_cast<std::uint8_t>(k);
        std::string what = std::string("sipush ") + opcodeInfo(kIntConstantOps[op]).name + " " + std::to_string(a) + " " +
                           std::to_string(k);
        expectSame(what.c_str(), {OP_EXTENDED, static_cast<std::uint8_t>(EXT_IADD_SHORT + op), hi, lo},
                   {OP_SIPUSH, hi, lo, kIntConstantOps[op]}, {static_cast<std::uint32_t>(a)});
      }
    }
    extendedCovered_.insert(EXT_IADD_SHORT + op);
  }
  EXPECT_EQ(run({OP_EXTENDED, EXT_IADD_SHORT + 3, 0, 0}, {5}, {}).end, "java/lang/ArithmeticException");
}

// i2b; bastore, i2c; castore and i2s; sastore into the int[4] of local 1 seen as bytes and
// chars: the same elements, bounds and null checks as the unfused pairs.
TEST_F(Superinstructions, NarrowingStores) {
  const std::uint8_t forms[][3] = {{EXT_I2B_BASTORE, OP_I2B, OP_BASTORE}, {EXT_I2C_CASTORE, OP_I2C, OP_CASTORE},
                                   {EXT_I2C_CASTORE, OP_I2S, OP_SASTORE}};
  for (const auto& form : forms) {
    for (std::int32_t index : {0, 3, -1, 8, 16}) {
      for (std::uint32_t value : {0x1234ABCDu, 0xFFFFFF80u, 0x7Fu}) {
        std::vector<std::uint32_t> elements[2];
        Outcome outcomes[2];
        for (int fused = 0; fused < 2; ++fused) {
          for (int i = 0; i < 4; ++i) ints_->data[i] = static_cast<std::uint32_t>(10 * i + 1);
          Bytes code = fused ? Bytes{OP_EXTENDED, form[0]} : Bytes{form[1], form[2]};
          outcomes[fused] = run(code, {toVmWord(ints_), static_cast<std::uint32_t>(index), value}, {});
          elements[fused].assign(ints_->data, ints_->data + 4);
        }
        EXPECT_EQ(outcomes[1], outcomes[0]) << opcodeInfo(form[2]).name << " at " << index;
        EXPECT_EQ(elements[1], elements[0]) << opcodeInfo(form[2]).name << " at " << index;
      }
    }
    EXPECT_EQ(run({OP_EXTENDED, form[0]}, {0, 0, 1}, {}).end, "java/lang/NullPointerException");
    extendedCovered_.insert(form[0]);
  }
}

// A local against a constant for every condition: int local 3 against pool ints and short
// constants, float local 3 against pool floats with fcmpl and fcmpg (NaN, zeros of both signs).
TEST_F(Superinstructions, BranchesOnALocalAndAConstant) {
  for (std::uint8_t k = 0; k < 6; ++k) {
    auto branch = static_cast<std::uint8_t>(OP_IF_ICMPEQ + k), test = static_cast<std::uint8_t>(OP_IFEQ + k);
    auto operand = static_cast<std::uint8_t>(k << 5 | 3);
    for (std::int32_t a : kIntOperands) {
      Start s;
      s.a = a;
      for (std::uint8_t i = 0; i < 4; ++i) {
        auto index = static_cast<std::uint8_t>(kFirstPoolInt + i);
        expectSame("iload ldc if_icmp", withOffset({OP_EXTENDED, EXT_IF_ICMP_POOL, operand, index, 0, 0}, 4, 3),
                   withOffset({OP_ILOAD_3, OP_LDC, index, branch, 0, 0}, 4, 3), {}, s);
      }
      for (std::int32_t c : {-32768, -3, 7, 300, 32767}) {
        auto hi = static_cast<std::uint8_t>(c >> 8), lo = static_cast<std::uint8_t>(c);
        expectSame("iload sipush if_icmp", withOffset({OP_EXTENDED, EXT_IF_ICMP_SHORT, operand, hi, lo, 0, 0}, 5, 4),
                   withOffset({OP_ILOAD_3, OP_SIPUSH, hi, lo, branch, 0, 0}, 5, 4), {}, s);
      }
    }
    for (std::uint32_t a : kFloatOperands) {
      Start s;
      s.a = static_cast<std::int32_t>(a);
      for (std::uint8_t i = 0; i < 4; ++i) {
        auto index = static_cast<std::uint8_t>(kFirstPoolFloat + i);
        expectSame("fload ldc fcmpl if", withOffset({OP_EXTENDED, EXT_IF_FCMPL_POOL, operand, index, 0, 0}, 4, 3),
                   withOffset({OP_NOP, OP_FLOAD_3, OP_LDC, index, OP_FCMPL, test, 0, 0}, 6, 5), {}, s);
        expectSame("fload ldc fcmpg if", withOffset({OP_EXTENDED, EXT_IF_FCMPG_POOL, operand, index, 0, 0}, 4, 3),
                   withOffset({OP_NOP, OP_FLOAD_3, OP_LDC, index, OP_FCMPG, test, 0, 0}, 6, 5), {}, s);
      }
    }
  }
  // A condition beyond le (only bytes that merely look like the form hold one) never holds.
  EXPECT_EQ(run(withOffset({OP_EXTENDED, EXT_IF_ICMP_SHORT, 7 << 5 | 3, 0, 7, 0, 0}, 5, 4), {}, {}).end, "next");
  extendedCovered_.insert({EXT_IF_ICMP_POOL, EXT_IF_ICMP_SHORT, EXT_IF_FCMPL_POOL, EXT_IF_FCMPG_POOL});
}

// The steps of array loops against their sequences: c = a + b and a - b (wrapping, into an
// operand's own local, an index or a reference local), the element against a local for every
// condition, and a constant stored into the array's bytes, indexes in and out of range and a
// null array among them, and the shifting copy of int elements.
TEST_F(Superinstructions, ArrayLoopSteps) {
  for (std::int32_t a : {7, -3, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
    Start s;
    s.a = a;
    s.c = toVmWord(refs_);
    for (std::uint8_t subtract = 0; subtract < 2; ++subtract) {
      auto op = static_cast<std::uint8_t>(subtract ? OP_ISUB : OP_IADD);
      for (std::uint8_t target : {3, 4, 2, 6}) {
        expectSame("iload iload iadd istore", {OP_EXTENDED, EXT_IADD_LOCALS_ISTORE, 0x34, static_cast<std::uint8_t>(subtract << 4 | target)},
                   {OP_ILOAD_3, OP_ILOAD, 4, op, OP_ISTORE, target}, {}, s);
      }
    }
  }
  // Elements 1, 11, 21 and 31 against values below, at, between and above them.
  for (std::uint8_t cond = 0; cond < 6; ++cond) {
    auto branch = static_cast<std::uint8_t>(OP_IF_ICMPEQ + cond);
    for (std::int32_t v : {11, 0, 31, -5, 40, 12}) {
      for (std::int32_t index : {0, 1, 3, -1, 4}) {
        for (bool nullArray : {false, true}) {
          Start s;
          s.a = v;
          s.index = index;
          s.nullArray = nullArray;
          expectSame("aload iload iaload iload if_icmp",
                     withOffset({OP_EXTENDED, EXT_IF_IALOAD_LOCAL, 0x12, static_cast<std::uint8_t>(cond << 5 | 3), 0, 0}, 4, 3),
                     withOffset({OP_ALOAD_1, OP_ILOAD_2, OP_IALOAD, OP_ILOAD_3, branch, 0, 0}, 5, 4), {}, s);
        }
      }
    }
  }
  // A backward branch counts from where the if stood.
  EXPECT_EQ(run({OP_NOP, OP_NOP, OP_EXTENDED, EXT_IF_IALOAD_LOCAL, 0x12, 4 << 5 | 3, 0xff, 0xfd}, {}, {}).end, "pc 2");
  for (std::int32_t k : {1, 0, -1, 127, -128, 7}) {
    for (std::int32_t index : {0, 2, 3, -1, 4}) {
      for (bool nullArray : {false, true}) {
        Start s;
        s.index = index;
        s.nullArray = nullArray;
        auto byte = static_cast<std::uint8_t>(k);
        expectSameStores("bastore of " + std::to_string(k) + " at " + std::to_string(index),
                         {OP_EXTENDED, EXT_BASTORE_LOCALS_CONST, 0x12, byte}, {OP_ALOAD_1, OP_ILOAD_2, OP_BIPUSH, byte, OP_BASTORE}, s);
      }
    }
  }
  // a[b + j] = c[d]: local 1 the target, local 6 the source (another array, the same or
  // null), local 2 the target's index and 3 the source's.
  JavaArray* other = allocArray(fromVmWord<ClassRecord>(wellKnownClasses()->primitiveArrays[T_INT]), 3);
  for (std::uint32_t i = 0; i < 3; ++i) other->data[i] = 100 + i;
  for (std::int32_t j : {1, -1, 0, 2, 127, -128}) {
    for (std::int32_t index : {0, 2, 3, -1, 4}) {
      for (std::int32_t from : {0, 2, 3, -1}) {
        for (int source = 0; source < 3; ++source) {
          Start s;
          s.index = index;
          s.a = from;
          s.c = source == 0 ? toVmWord(other) : source == 1 ? toVmWord(ints_) : 0;
          auto shift = static_cast<std::uint8_t>(j);
          expectSameStores("copy to " + std::to_string(index) + " + " + std::to_string(j) + " from " + std::to_string(from) +
                               " of " + std::to_string(source),
                           {OP_EXTENDED, EXT_IASTORE_INDEXED, 0x12, 0x63, shift},
                           {OP_ALOAD_1, OP_ILOAD_2, OP_BIPUSH, shift, OP_IADD, OP_ALOAD, 6, OP_ILOAD_3, OP_IALOAD, OP_IASTORE}, s);
        }
      }
    }
  }
  Start s;
  s.index = 4;
  EXPECT_EQ(run({OP_EXTENDED, EXT_BASTORE_LOCALS_CONST, 0x12, 1}, {9}, s).end, "java/lang/ArrayIndexOutOfBoundsException");
  EXPECT_EQ(thrownPc_, 0u);
  EXPECT_EQ(thrownDepth_, 1u);
  // The collector's view: the int stored ends what the local held.
  const std::uint8_t sum[] = {OP_EXTENDED, EXT_IADD_LOCALS_ISTORE, 0x34, 0x16};
  EXPECT_EQ(extendedStore(sum).slot, 6u);
  EXPECT_EQ(extendedStore(sum).words, 1u);
  extendedCovered_.insert({EXT_IADD_LOCALS_ISTORE, EXT_IF_IALOAD_LOCAL, EXT_BASTORE_LOCALS_CONST, EXT_IASTORE_INDEXED});
}

TEST_F(Superinstructions, EveryExtendedFormIsCovered) {
  for (unsigned sub = 0; sub < 256; ++sub) {
    if (extendedLength(static_cast<std::uint8_t>(sub))) {
      EXPECT_TRUE(extendedCovered_.count(sub)) << "extended " << sub;
    }
  }
}

// The type-check cache answers instanceof and the aastore check for the same pair of class
// words apart: a String[] is a String[], but may not be stored into one.
TEST(TypeCheckCache, KeepsInstanceofAndArrayStoreAnswersApart) {
  test::startVmWithOneThread();
  JavaArray* strings = allocArray(getArrayClassOf(getClass("java/lang/String")), 1);
  std::uint32_t arrayClass = strings->clazz.word;
  for (int round = 0; round < 2; ++round) {  // the second round is answered from the cache
    EXPECT_TRUE(engine::isInstance(toVmWord(strings), arrayClass)) << round;
    EXPECT_FALSE(engine::isArrayStoreCompatible(arrayClass, arrayClass)) << round;
  }
  EXPECT_TRUE(engine::isArrayStoreCompatible(arrayClass, toVmWord(getArrayClassOf(getClass("java/lang/Object")))));
}

// Class records of one VM run may lie where another run had other classes: no answer of an
// earlier run survives into the next.
TEST(TypeCheckCache, AnswersOfAnEarlierRunAreGone) {
  test::startVmWithOneThread();
  JavaObject* text = allocInstance(getClass("java/lang/String"));
  std::uint32_t runnable = toVmWord(getClass("java/lang/Runnable"));
  EXPECT_FALSE(engine::isInstance(toVmWord(text), runnable));
  // As if the words had named related classes before: that answer stands in the cache.
  std::uint64_t key = std::uint64_t{text->clazz.word} << 32 | runnable;
  for (auto* ways : {engine::typeCheckCache.newer, engine::typeCheckCache.older}) {
    for (std::uint32_t set = 0; set < 1u << engine::kTypeCheckSetBits; ++set) {
      if ((ways[set] ^ key) <= 1) ways[set] = key | 1;
    }
  }
  EXPECT_TRUE(engine::isInstance(toVmWord(text), runnable));  // the cache is what answers
  test::startVmWithOneThread();
  text = allocInstance(getClass("java/lang/String"));
  EXPECT_FALSE(engine::isInstance(toVmWord(text), runnable));
}

// Where the pair of class words key stands in the cache: its set and whether in the newer
// way, or {-1, false} when it is in neither.
std::pair<int, bool> placeInTypeCheckCache(std::uint64_t key) {
  for (std::uint32_t set = 0; set < 1u << engine::kTypeCheckSetBits; ++set) {
    if ((engine::typeCheckCache.newer[set] ^ key) <= 1) return {static_cast<int>(set), true};
    if ((engine::typeCheckCache.older[set] ^ key) <= 1) return {static_cast<int>(set), false};
  }
  return {-1, false};
}

// A set keeps the two pairs asked last and answers both from the cache; a third pair of
// the set pushes out the older one, whose answer is then computed again.
TEST(TypeCheckCache, ASetKeepsTheTwoNewestPairs) {
  test::startVmWithOneThread();
  const char* names[] = {"java/lang/Object",    "java/lang/String",    "java/lang/StringBuffer", "java/lang/Integer",
                         "java/lang/Long",      "java/lang/Boolean",   "java/lang/Character",    "java/lang/Thread",
                         "java/lang/Runnable",  "java/lang/Throwable", "java/lang/Exception",    "java/lang/Error",
                         "java/lang/RuntimeException", "java/lang/ClassCastException", "java/util/Vector",
                         "java/util/Hashtable", "java/util/Enumeration", "java/lang/Class"};
  std::vector<std::uint64_t> keys;
  for (const char* from : names) {
    for (const char* to : names) {
      ClassRecord* f = getClass(from);
      ClassRecord* t = getClass(to);
      ASSERT_TRUE(f && t) << from << " " << to;
      keys.push_back(std::uint64_t{toVmWord(f)} << 32 | toVmWord(t));
    }
  }
  // Three pairs of one set, found by where each lands when asked.
  std::vector<std::vector<std::uint64_t>> bySet(1u << engine::kTypeCheckSetBits);
  std::vector<std::uint64_t> three;
  for (std::uint64_t key : keys) {
    engine::isClassInstanceOf(static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key));
    auto [set, newer] = placeInTypeCheckCache(key);
    ASSERT_TRUE(set >= 0 && newer);
    bySet[static_cast<std::size_t>(set)].push_back(key);
    if (bySet[static_cast<std::size_t>(set)].size() == 3) {
      three = bySet[static_cast<std::size_t>(set)];
      break;
    }
  }
  ASSERT_EQ(three.size(), 3u);
  auto ask = [](std::uint64_t key) {
    return engine::isClassInstanceOf(static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key));
  };
  test::startVmWithOneThread();  // an empty cache again; class words stay where they were
  bool first = ask(three[0]), second = ask(three[1]);
  auto [set, newer] = placeInTypeCheckCache(three[0]);
  EXPECT_FALSE(newer);
  EXPECT_EQ(placeInTypeCheckCache(three[1]), std::make_pair(set, true));
  // Both answers turned round in the cache: the cache is what answers both.
  engine::typeCheckCache.newer[set] ^= 1;
  engine::typeCheckCache.older[set] ^= 1;
  EXPECT_EQ(ask(three[0]), !first);
  EXPECT_EQ(ask(three[1]), !second);
  ask(three[2]);
  EXPECT_EQ(placeInTypeCheckCache(three[1]), std::make_pair(set, false));
  EXPECT_EQ(placeInTypeCheckCache(three[0]).first, -1);
  EXPECT_EQ(ask(three[1]), !second);  // still the older way's
  EXPECT_EQ(ask(three[0]), first);    // computed again, right again
}

TEST_F(Superinstructions, UnknownExtendedFormEndsTheRun) {
  unsigned unknown = 0;
  while (unknown < 256 && extendedLength(static_cast<std::uint8_t>(unknown)) != 0) ++unknown;
  // Every sub-opcode names a form at present; the check comes back when one is retired.
  if (unknown == 256) GTEST_SKIP() << "no unknown sub-opcode is left";
  setVmAlertSink(test::captureAlert);
  test::capturedAlerts().clear();
  pushMethodFrame(method_);
  const std::uint8_t code[] = {OP_EXTENDED, static_cast<std::uint8_t>(unknown), 0, 0};
  std::copy(std::begin(code), std::end(code), vmRegisters.ip);
  int status = 0;
  try {
    engine::executeInstruction();
  } catch (const VmExit& exit) {
    status = exit.code;
  }
  setVmAlertSink(nullptr);
  EXPECT_EQ(status, 127);
  EXPECT_NE(test::capturedAlerts().find("ALERT: Illegal bytecode 213"), std::string::npos) << test::capturedAlerts();
}

TEST_F(Superinstructions, EveryOneIsCovered) {
  // Runs after the others in declaration order; gtest keeps that order within a suite.
  for (unsigned op = kFirstSuperinstruction; op < kFirstSuperinstruction + kSuperinstructionCount; ++op) {
    EXPECT_TRUE(covered_.count(op)) << opcodeInfo(static_cast<std::uint8_t>(op)).name;
  }
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// Bytes that merely look like a field access, as unverified code may hold them: a word
// beyond the object ends the run with a message instead of reading or writing past it.
class FieldWordsOutsideTheObject : public ::testing::TestWithParam<std::vector<std::uint8_t>> {};

TEST_P(FieldWordsOutsideTheObject, EndTheRun) {
  test::startVmWithOneThread();
  setVmAlertSink(test::captureAlert);
  test::capturedAlerts().clear();
  MethodRecord* m = test::fakeMethod("java/lang/String", 8, 0, 8, 64);
  pushMethodFrame(m);
  std::vector<std::uint8_t> code = GetParam();
  std::copy(code.begin(), code.end(), vmRegisters.ip);
  vmRegisters.lp[0] = toVmWord(allocInstance(getClass("java/lang/String")));
  vmRegisters.lp[1] = toVmWord(allocArray(fromVmWord<ClassRecord>(wellKnownClasses()->primitiveArrays[T_INT]), 8));
  int code127 = 0;
  try {
    for (int i = 0; i < 4; ++i) engine::executeInstruction();
  } catch (const VmExit& exit) {
    code127 = exit.code;
  }
  setVmAlertSink(nullptr);
  EXPECT_EQ(code127, 127);
  EXPECT_NE(test::capturedAlerts().find("ALERT: Illegal field word"), std::string::npos) << test::capturedAlerts();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FieldWordsOutsideTheObject,
    ::testing::Values(std::vector<std::uint8_t>{OP_ALOAD_0, OP_GETFIELD_QUICK, 0, 3},
                      std::vector<std::uint8_t>{OP_ALOAD_0, OP_GETFIELD2_QUICK, 0, 2},
                      std::vector<std::uint8_t>{OP_ALOAD_0, OP_ICONST_1, OP_PUTFIELD_QUICK, 0x12, 0x34},
                      std::vector<std::uint8_t>{OP_ALOAD_1, OP_GETFIELD_QUICK, 0, 0},  // an array is no object
                      std::vector<std::uint8_t>{OP_GETFIELD_THIS, 0, 200},
                      std::vector<std::uint8_t>{OP_PUTFIELD_THIS_LOCAL, 4, 0, 3, OP_NOP}));

}  // namespace
}  // namespace quor
