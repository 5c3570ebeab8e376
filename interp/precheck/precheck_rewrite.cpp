// Fusion into superinstructions, block by block (see precheck_rewrite.h); the marks it
// works on are made by precheck_marks.cpp.
#include "interp/precheck/precheck_rewrite.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "interp/precheck/precheck_marks.h"
#include "vm/rom/opcodes.h"
#include "vm/rom/vm_records.h"

namespace quor {

namespace {

// Superinstruction operands name locals 0 to 31 as byte offsets (4 × slot).
constexpr std::uint32_t kFusableLocals = 32;

using precheck::s16;
using precheck::u16;

enum class Window { Kept, Fused, Swapped };

class BlockRewriter {
 public:
  BlockRewriter(std::uint8_t* code, std::uint8_t* flags, std::uint32_t length, bool instanceMethod,
                const PoolResolver* resolver, std::uint8_t* groups)
      : code_(code), flags_(flags), length_(length), receiverRule_(instanceMethod && resolver), resolver_(resolver),
        groups_(groups) {}

  void rewrite(std::uint32_t begin, std::uint32_t end) {
    callPass(begin, end);
    floatingChainPass(begin, end);
    statementPass(begin, end);
    quadPass(begin, end);
    triplePass(begin, end);
    pairPass(begin, end);
  }

 private:
  // The next instruction start after at inside the block, or end.
  std::uint32_t next(std::uint32_t at, std::uint32_t end) const {
    for (++at; at < end; ++at) {
      if (flags_[at] & PRECHECK_INSTRUCTION_START) return at;
    }
    return end;
  }
  // The starts of the n instructions from at into p; false when the block ends before them.
  bool instructionsFrom(std::uint32_t at, std::uint32_t end, std::uint32_t* p, unsigned n) const {
    p[0] = at;
    for (unsigned i = 1; i < n; ++i) {
      p[i] = next(p[i - 1], end);
      if (p[i] >= end) return false;
    }
    return true;
  }
  std::uint32_t endOf(std::uint32_t at) const {
    return at + static_cast<std::uint32_t>(instructionLength(code_, at, length_));
  }

  // `invokestatic` of Math.sqrt: the square root in the loop itself, without a call.
  // `aload_0; invokespecial Object.<init>`, the `super()` of a constructor whose class
  // extends Object, where local 0 is always the receiver (never null): the call does
  // nothing, so the pair becomes two fillers that compaction removes.
  void callPass(std::uint32_t begin, std::uint32_t end) {
    if (!resolver_) return;
    bool emptyInit = receiverRule_ && resolver_->callsEmptyObjectInit;
    for (std::uint32_t a = begin; a < end; a = next(a, end)) {
      if (code_[a] == OP_INVOKESTATIC && resolver_->callsMathSqrt &&
          resolver_->callsMathSqrt(resolver_->context, u16(code_ + a + 1))) {
        emit(a, OP_EXTENDED, EXT_MATH_SQRT, 0);
      }
      std::uint32_t b = next(a, end);
      if (emptyInit && code_[a] == OP_ALOAD_0 && b < end && code_[b] == OP_INVOKESPECIAL &&
          resolver_->callsEmptyObjectInit(resolver_->context, u16(code_ + b + 1))) {
        code_[a] = OP_NOP2;
        code_[a + 2] = OP_NOP2;
        flags_[a + 1] &= static_cast<std::uint8_t>(~PRECHECK_INSTRUCTION_START);
        flags_[a + 2] |= PRECHECK_INSTRUCTION_START;
        markGroup(a, endOf(b));
        a = b;
      }
    }
  }

  // Double arithmetic whose intermediate results need not pass through the stack, before
  // the shorter forms take its pieces: `iload a; i2d; iload b; i2d; d<op>`, `dload a; ldc2_w
  // k; d<op1>; dload b; d<op2>` (with a square root after it or not), the same with a constant
  // and a local on the right stored into a local, `dconst_k; dload a; d<op1>; d<op2>; dstore
  // b`, `d<op1>; d<op2>; dstore n` and `iload a; i2d; dstore b`; and the float twins
  // (floatChain).
  void floatingChainPass(std::uint32_t begin, std::uint32_t end) {
    for (std::uint32_t a = begin; a < end;) {
      std::uint32_t b = next(a, end), c = next(b, end), d = next(c, end), e = next(d, end);
      std::uint32_t first, second, target;
      int op1 = c < end ? doubleOp(c) : -1;
      if (std::uint32_t after = convertedTerm(a, end)) {
        a = after;
      } else if (std::uint32_t after = floatChain(a, end)) {
        a = after;
      } else if (e < end && anyIntLoad(a, &first) && code_[b] == OP_I2D && anyIntLoad(c, &second) && code_[d] == OP_I2D &&
          doubleOp(e) >= 0) {
        std::uint32_t after = endOf(e);
        auto op = static_cast<std::uint32_t>(doubleOp(e));
        std::uint32_t at = place(a, after, 5);
        emit(at, OP_EXTENDED, EXT_I2D_LOCALS_OP, first);
        code_[at + 3] = static_cast<std::uint8_t>(second);
        code_[at + 4] = static_cast<std::uint8_t>(op);
        a = after;
      } else if (std::uint32_t after = logisticStep(a, end)) {
        a = after;
      } else if (e < end && floatingLoad(a, 2, &first) && code_[b] == OP_LDC2_W &&
                 constantIs(u16(code_ + b + 1), CONSTANT_Double) && op1 >= 0 && floatingLoad(d, 2, &second) &&
                 second <= 15 && doubleOp(e) >= 0) {
        // With the square root after it (a call the call pass has turned into the root).
        std::uint32_t f = next(e, end);
        bool root = f < end && code_[f] == OP_EXTENDED && code_[f + 1] == EXT_MATH_SQRT;
        std::uint32_t after = endOf(root ? f : e);
        std::uint8_t index[2] = {code_[b + 1], code_[b + 2]};
        auto ops = static_cast<std::uint32_t>(op1 << 6 | doubleOp(e) << 4) | second;
        std::uint32_t at = place(a, after, 6);
        emit(at, OP_EXTENDED, root ? EXT_DLOCAL_POOL_LOCAL_SQRT : EXT_DLOCAL_POOL_LOCAL, first);
        code_[at + 3] = index[0];
        code_[at + 4] = index[1];
        code_[at + 5] = static_cast<std::uint8_t>(ops);
        a = after;
      } else if (e < end && (code_[a] == OP_DCONST_0 || code_[a] == OP_DCONST_1) && floatingLoad(b, 2, &first) &&
                 op1 >= 0 && doubleOp(d) >= 0 && doubleStore(e, &target)) {
        std::uint32_t after = endOf(e);
        auto ops = static_cast<std::uint32_t>(op1 << 6 | doubleOp(d) << 4) | (code_[a] - OP_DCONST_0);
        std::uint32_t at = place(a, after, 5);
        emit(at, OP_EXTENDED, EXT_DCONST_OPS_DSTORE, ops);
        code_[at + 3] = static_cast<std::uint8_t>(first);
        code_[at + 4] = static_cast<std::uint8_t>(target);
        a = after;
      } else if (c < end && doubleOp(a) >= 0 && doubleOp(b) >= 0 && doubleStore(c, &target) && target <= 15) {
        std::uint32_t after = endOf(c);
        emit(place(a, after, 3), OP_EXTENDED, EXT_DOPS_DSTORE,
             static_cast<std::uint32_t>(doubleOp(a) << 6 | doubleOp(b) << 4) | target);
        a = after;
      } else if (c < end && anyIntLoad(a, &first) && code_[b] == OP_I2D && doubleStore(c, &target) &&
                 endOf(c) - a >= 4) {
        std::uint32_t after = endOf(c);
        std::uint32_t at = place(a, after, 4);
        emit(at, OP_EXTENDED, EXT_I2D_DSTORE, first);
        code_[at + 3] = static_cast<std::uint8_t>(target);
        a = after;
      } else {
        a = b;
      }
    }
  }
  // `<f|d>load s; <f|d>const_k; iload a; i2<f|d>; iload b; i2<f|d>; <f|d><op0>; <f|d><op1>;
  // <f|d><op2>; <f|d>store t` at at into one form, t = s op2 (k op1 (a op0 b)); where the
  // fused code ends, or 0 when the ten instructions are not that.
  std::uint32_t convertedTerm(std::uint32_t at, std::uint32_t end) {
    std::uint32_t p[10];
    if (!instructionsFrom(at, end, p, 10)) return 0;
    bool doubles = code_[at] == OP_DLOAD || shortSlot(at, OP_DLOAD_0) >= 0;
    std::uint8_t convert = doubles ? OP_I2D : OP_I2F;
    std::uint8_t constant = code_[p[1]];
    bool constantFits = doubles ? constant == OP_DCONST_0 || constant == OP_DCONST_1
                                : constant >= OP_FCONST_0 && constant <= OP_FCONST_2;
    auto op = [&](std::uint32_t q) { return doubles ? doubleOp(q) : floatOp(q); };
    std::uint32_t local, first, second, target;
    if (!floatingLoad(at, doubles ? 2 : 1, &local) || !constantFits || !anyIntLoad(p[2], &first) ||
        code_[p[3]] != convert || !anyIntLoad(p[4], &second) || code_[p[5]] != convert || op(p[6]) < 0 ||
        op(p[7]) < 0 || op(p[8]) < 0 || !(doubles ? doubleStore(p[9], &target) : floatStore(p[9], &target)) ||
        local > 0xff || first > 0xff || second > 0xff || target > 0xff) {
      return 0;
    }
    std::uint32_t after = endOf(p[9]);
    auto ops = static_cast<std::uint32_t>(op(p[6]) << 6 | op(p[7]) << 4 | op(p[8]) << 2) |
               static_cast<std::uint32_t>(constant - (doubles ? OP_DCONST_0 : OP_FCONST_0));
    std::uint32_t put = place(at, after, 7);
    emit(put, OP_EXTENDED, doubles ? EXT_I2D_TERM_DSTORE : EXT_I2F_TERM_FSTORE, local);
    code_[put + 3] = static_cast<std::uint8_t>(first);
    code_[put + 4] = static_cast<std::uint8_t>(second);
    code_[put + 5] = static_cast<std::uint8_t>(target);
    code_[put + 6] = static_cast<std::uint8_t>(ops);
    return after;
  }
  // `dload a; ldc2_w k; d<op1>; dconst_j; dload b; d<op2>; d<op3>; dstore c` at at into one
  // form; where the fused code ends, or 0 when the eight instructions are not that.
  std::uint32_t logisticStep(std::uint32_t at, std::uint32_t end) {
    std::uint32_t p[8];
    if (!instructionsFrom(at, end, p, 8)) return 0;
    std::uint32_t first, second, target;
    int op1 = doubleOp(p[2]), op2 = doubleOp(p[5]), op3 = doubleOp(p[6]);
    if (!floatingLoad(p[0], 2, &first) || code_[p[1]] != OP_LDC2_W || !constantIs(u16(code_ + p[1] + 1), CONSTANT_Double) ||
        op1 < 0 || (code_[p[3]] != OP_DCONST_0 && code_[p[3]] != OP_DCONST_1) || !floatingLoad(p[4], 2, &second) ||
        op2 < 0 || op3 < 0 || !doubleStore(p[7], &target)) {
      return 0;
    }
    std::uint32_t after = endOf(p[7]);
    std::uint8_t index[2] = {code_[p[1] + 1], code_[p[1] + 2]};
    auto ops = static_cast<std::uint32_t>(op1 << 6 | op2 << 4 | op3 << 2) | (code_[p[3]] - OP_DCONST_0);
    std::uint32_t put = place(at, after, 8);
    emit(put, OP_EXTENDED, EXT_DLOCAL_POOL_CONST_DSTORE, first);
    code_[put + 3] = index[0];
    code_[put + 4] = index[1];
    code_[put + 5] = static_cast<std::uint8_t>(ops);
    code_[put + 6] = static_cast<std::uint8_t>(second);
    code_[put + 7] = static_cast<std::uint8_t>(target);
    return after;
  }
  // Float arithmetic whose intermediate results need not pass through the stack: `iload a;
  // i2f; iload b; i2f; f<op>`, `fload a; ldc k; f<op1>; fconst_j; fload b; f<op2>; f<op3>;
  // fstore c` (x = x * r * (1.0f - x)) and `f<op1>; f<op2>; fstore n`. Where the fused code
  // ends, or 0 when none of them starts at at.
  std::uint32_t floatChain(std::uint32_t at, std::uint32_t end) {
    std::uint32_t p[8];
    std::uint32_t count = 0;
    for (std::uint32_t q = at; q < end && count < 8; q = next(q, end)) p[count++] = q;
    std::uint32_t first, second, target;
    if (count >= 5 && anyIntLoad(p[0], &first) && code_[p[1]] == OP_I2F && anyIntLoad(p[2], &second) &&
        code_[p[3]] == OP_I2F && floatOp(p[4]) >= 0) {
      std::uint32_t after = endOf(p[4]);
      std::uint32_t put = place(at, after, 5);
      emit(put, OP_EXTENDED, EXT_I2F_LOCALS_OP, first);
      code_[put + 3] = static_cast<std::uint8_t>(second);
      code_[put + 4] = static_cast<std::uint8_t>(floatOp(p[4]));
      return after;
    }
    if (count == 8 && floatingLoad(p[0], 1, &first) && code_[p[1]] == OP_LDC &&
        constantIs(code_[p[1] + 1], CONSTANT_Float) && floatOp(p[2]) >= 0 && code_[p[3]] >= OP_FCONST_0 &&
        code_[p[3]] <= OP_FCONST_2 && floatingLoad(p[4], 1, &second) && floatOp(p[5]) >= 0 && floatOp(p[6]) >= 0 &&
        floatStore(p[7], &target)) {
      std::uint32_t after = endOf(p[7]);
      std::uint8_t index = code_[p[1] + 1];
      auto ops = static_cast<std::uint32_t>(floatOp(p[2]) << 6 | floatOp(p[5]) << 4 | floatOp(p[6]) << 2) |
                 (code_[p[3]] - OP_FCONST_0);
      std::uint32_t put = place(at, after, 7);
      emit(put, OP_EXTENDED, EXT_FLOCAL_POOL_CONST_FSTORE, first);
      code_[put + 3] = index;
      code_[put + 4] = static_cast<std::uint8_t>(ops);
      code_[put + 5] = static_cast<std::uint8_t>(second);
      code_[put + 6] = static_cast<std::uint8_t>(target);
      return after;
    }
    if (count >= 3 && floatOp(p[0]) >= 0 && floatOp(p[1]) >= 0 && floatStore(p[2], &target) && target <= 15) {
      std::uint32_t after = endOf(p[2]);
      emit(place(at, after, 3), OP_EXTENDED, EXT_FOPS_FSTORE,
           static_cast<std::uint32_t>(floatOp(p[0]) << 6 | floatOp(p[1]) << 4) | target);
      return after;
    }
    return 0;
  }
  // fadd … fdiv as an index into kFloatOps; -1 for another instruction.
  int floatOp(std::uint32_t at) const {
    int kind = floatOpKind(code_[at]);
    return kind >= 0 && kind < 4 ? kind : -1;
  }
  // fstore n or fstore_j.
  bool floatStore(std::uint32_t at, std::uint32_t* slot) const { return anyStore(at, OP_FSTORE, OP_FSTORE_0, slot); }
  // dadd … ddiv as an index into kFloatOps; -1 for another instruction.
  int doubleOp(std::uint32_t at) const {
    int kind = floatOpKind(code_[at]);
    return kind >= 4 ? kind - 4 : -1;
  }
  // iload n (any slot) or iload_j.
  bool anyIntLoad(std::uint32_t at, std::uint32_t* slot) const {
    std::uint8_t op = code_[at];
    if (op >= OP_ILOAD_0 && op <= OP_ILOAD_3) return *slot = op - OP_ILOAD_0, true;
    if (op == OP_ILOAD) return *slot = code_[at + 1], true;
    return false;
  }
  // dstore n or dstore_j.
  bool doubleStore(std::uint32_t at, std::uint32_t* slot) const { return anyStore(at, OP_DSTORE, OP_DSTORE_0, slot); }
  // lstore n or lstore_j.
  bool longStore(std::uint32_t at, std::uint32_t* slot) const { return anyStore(at, OP_LSTORE, OP_LSTORE_0, slot); }
  // The store op n (any slot) or its one-byte form, whose local 0 form is first.
  bool anyStore(std::uint32_t at, std::uint8_t op, std::uint8_t first, std::uint32_t* slot) const {
    if (int j = shortSlot(at, first); j >= 0) return *slot = static_cast<std::uint32_t>(j), true;
    if (code_[at] == op) return *slot = code_[at + 1], true;
    return false;
  }
  // Runs of four to eight instructions, before the shorter windows take their parts: the
  // element copy `a[b] = c[d op k]`, the loop test `i < n * m`, the bit test `(i & k) == 0`,
  // a masked byte load, a long xor a shifted long local and a long plus an int local stored.
  void statementPass(std::uint32_t begin, std::uint32_t end) {
    for (std::uint32_t a = begin; a < end;) {
      std::uint32_t at[8];
      std::uint32_t count = 0;
      for (std::uint32_t p = a; p < end && count < 8; p = next(p, end)) at[count++] = p;
      std::uint32_t after = fuseStatement(at, count);
      a = after ? after : next(a, end);
    }
  }

  // The end of the fused run starting at at[0], or 0 when none starts there.
  std::uint32_t fuseStatement(const std::uint32_t* at, std::uint32_t count) {
    if (std::uint32_t after = fuseLongStatement(at, count)) return after;
    std::uint32_t first, second, third, fourth;
    std::int32_t value;
    if (count >= 8 && refLoad(at[0], &first) && intLoad(at[1], &second) && refLoad(at[2], &third) &&
        intLoad(at[3], &fourth) && first <= 15 && second <= 15 && third <= 15 && fourth <= 15 &&
        intConstant(at[4], &value) && value >= -1 && value <= 14 && code_[at[6]] == OP_AALOAD &&
        code_[at[7]] == OP_AASTORE) {
      const std::uint8_t* found = std::find(std::begin(kIntConstantOps), std::end(kIntConstantOps), code_[at[5]]);
      auto op = static_cast<std::uint32_t>(found - std::begin(kIntConstantOps));
      bool division = code_[at[5]] == OP_IDIV || code_[at[5]] == OP_IREM;
      if (found != std::end(kIntConstantOps) && !(division && value == 0)) {
        std::uint32_t after = endOf(at[7]);
        std::uint32_t super = place(at[0], after, 5);
        emit(super, OP_EXTENDED, EXT_AASTORE_INDEXED, first << 4 | second);
        code_[super + 3] = static_cast<std::uint8_t>(third << 4 | fourth);
        code_[super + 4] = static_cast<std::uint8_t>(op << 4 | static_cast<std::uint32_t>(value + 1));
        return after;
      }
    }
    if (count >= 5 && intLoad(at[0], &first) && intLoad(at[2], &second) && code_[at[3]] == OP_IMUL &&
        code_[at[4]] >= OP_IF_ICMPEQ && code_[at[4]] <= OP_IF_ICMPLE) {
      bool pool = code_[at[1]] == OP_LDC && constantIs(code_[at[1] + 1], CONSTANT_Integer);
      bool constant = code_[at[1]] == OP_SIPUSH || code_[at[1]] == OP_BIPUSH;
      if (pool || constant) {
        std::uint32_t condition = code_[at[4]] - OP_IF_ICMPEQ;
        std::int32_t k = code_[at[1]] == OP_SIPUSH ? s16(code_ + at[1] + 1) : static_cast<std::int8_t>(code_[at[1] + 1]);
        std::uint8_t index = code_[at[1] + 1];
        std::uint32_t after = endOf(at[4]);
        std::uint8_t offset[2] = {code_[after - 2], code_[after - 1]};
        std::uint32_t super = place(at[0], after, pool ? 7 : 8);
        emit(super, OP_EXTENDED, pool ? EXT_IF_ICMP_SCALED_POOL : EXT_IF_ICMP_SCALED_SHORT, condition << 5 | first);
        if (pool) {
          code_[super + 3] = index;
          code_[super + 4] = static_cast<std::uint8_t>(second);
        } else {
          code_[super + 3] = static_cast<std::uint8_t>(k >> 8);
          code_[super + 4] = static_cast<std::uint8_t>(k);
          code_[super + 5] = static_cast<std::uint8_t>(second);
        }
        code_[after - 2] = offset[0];
        code_[after - 1] = offset[1];
        return after;
      }
    }
    if (count >= 4 && intLoad(at[0], &first) && code_[at[2]] == OP_IAND && code_[at[3]] >= OP_IFEQ &&
        code_[at[3]] <= OP_IFLE && endOf(at[3]) - at[0] >= 7 &&
        (intConstant(at[1], &value) || (code_[at[1]] == OP_SIPUSH && ((value = s16(code_ + at[1] + 1)), true)))) {
      std::uint32_t condition = code_[at[3]] - OP_IFEQ;
      std::uint32_t after = endOf(at[3]);
      std::uint8_t offset[2] = {code_[after - 2], code_[after - 1]};
      std::uint32_t super = place(at[0], after, 7);
      emit(super, OP_EXTENDED, EXT_IF_MASKED, condition << 5 | first);
      code_[super + 3] = static_cast<std::uint8_t>(value >> 8);
      code_[super + 4] = static_cast<std::uint8_t>(value);
      code_[after - 2] = offset[0];
      code_[after - 1] = offset[1];
      return after;
    }
    if (count >= 5 && refLoad(at[0], &first) && intLoad(at[1], &second) && first <= 15 && second <= 15 &&
        code_[at[2]] == OP_BALOAD && code_[at[4]] == OP_IAND &&
        (intConstant(at[3], &value) || (code_[at[3]] == OP_SIPUSH && ((value = s16(code_ + at[3] + 1)), true)))) {
      std::uint32_t after = endOf(at[4]);
      std::uint32_t super = place(at[0], after, 5);
      emit(super, OP_EXTENDED, EXT_BALOAD_MASKED, first << 4 | second);
      code_[super + 3] = static_cast<std::uint8_t>(value >> 8);
      code_[super + 4] = static_cast<std::uint8_t>(value);
      return after;
    }
    if (count >= 4 && longLoad(at[0], &first) && intConstant(at[1], &value) && code_[at[3]] == OP_LXOR &&
        longShiftKind(code_[at[2]]) >= 0) {
      auto kind = static_cast<std::uint32_t>(longShiftKind(code_[at[2]]));
      std::uint32_t after = endOf(at[3]);
      std::uint32_t super = place(at[0], after, 4);
      emit(super, OP_EXTENDED, EXT_LXOR_SHIFTED_LOCAL, first);
      code_[super + 3] = static_cast<std::uint8_t>(kind << 6 | (static_cast<std::uint32_t>(value) & 63));
      return after;
    }
    if (std::uint32_t after = fuseArrayStatement(at, count)) return after;
    std::uint32_t slot, target;
    if (count >= 4 && anyIntLoad(at[0], &slot) && code_[at[1]] == OP_I2L &&
        (code_[at[2]] == OP_LADD || code_[at[2]] == OP_LSUB) && longStore(at[3], &target) && endOf(at[3]) - at[0] >= 5) {
      bool subtract = code_[at[2]] == OP_LSUB;
      std::uint32_t after = endOf(at[3]);
      std::uint32_t super = place(at[0], after, 5);
      emit(super, OP_EXTENDED, EXT_LADD_INT_LSTORE, target);
      code_[super + 3] = static_cast<std::uint8_t>(slot);
      code_[super + 4] = subtract ? 1 : 0;
      return after;
    }
    return 0;
  }

  // The steps of array loops over locals below 16: `c = a + b` (or a - b), the test
  // `a[i] <cond> v`, the store of a constant `a[i] = k` into a byte array and the shifting
  // copy `a[b + k] = c[d]` of int arrays; the end of the fused run, or 0.
  std::uint32_t fuseArrayStatement(const std::uint32_t* at, std::uint32_t count) {
    std::uint32_t first, second, third, fourth;
    std::int32_t value;
    if (count >= 8 && refLoad(at[0], &first) && intLoad(at[1], &second) && intConstant(at[2], &value) &&
        (code_[at[3]] == OP_IADD || (code_[at[3]] == OP_ISUB && value != -128)) && refLoad(at[4], &third) &&
        intLoad(at[5], &fourth) && code_[at[6]] == OP_IALOAD && code_[at[7]] == OP_IASTORE && first <= 15 &&
        second <= 15 && third <= 15 && fourth <= 15) {
      std::int32_t shift = code_[at[3]] == OP_ISUB ? -value : value;
      return placeExtended(at[0], endOf(at[7]), EXT_IASTORE_INDEXED,
                           {first << 4 | second, third << 4 | fourth, static_cast<std::uint32_t>(shift)});
    }
    if (count >= 4 && intLoad(at[0], &first) && intLoad(at[1], &second) && first <= 15 && second <= 15 &&
        (code_[at[2]] == OP_IADD || code_[at[2]] == OP_ISUB) && intStore(at[3], &third) && third <= 15) {
      std::uint32_t subtract = code_[at[2]] == OP_ISUB ? 1 : 0;
      return placeExtended(at[0], endOf(at[3]), EXT_IADD_LOCALS_ISTORE, {first << 4 | second, subtract << 4 | third});
    }
    if (count >= 5 && refLoad(at[0], &first) && intLoad(at[1], &second) && first <= 15 && second <= 15 &&
        code_[at[2]] == OP_IALOAD && intLoad(at[3], &third) && code_[at[4]] >= OP_IF_ICMPEQ &&
        code_[at[4]] <= OP_IF_ICMPLE) {
      // The branch keeps its offset bytes where they stood.
      std::uint32_t condition = code_[at[4]] - OP_IF_ICMPEQ;
      std::uint32_t after = endOf(at[4]);
      return placeExtended(at[0], after, EXT_IF_IALOAD_LOCAL,
                           {first << 4 | second, condition << 5 | third, code_[after - 2], code_[after - 1]});
    }
    if (count >= 4 && refLoad(at[0], &first) && intLoad(at[1], &second) && first <= 15 && second <= 15 &&
        intConstant(at[2], &value) && code_[at[3]] == OP_BASTORE) {
      return placeExtended(at[0], endOf(at[3]), EXT_BASTORE_LOCALS_CONST,
                           {first << 4 | second, static_cast<std::uint32_t>(value)});
    }
    return 0;
  }
  // An extended form with the given operand bytes in place of [start, after); returns after.
  std::uint32_t placeExtended(std::uint32_t start, std::uint32_t after, std::uint8_t sub,
                              std::initializer_list<std::uint32_t> operands) {
    std::uint32_t at = place(start, after, 2 + static_cast<std::uint32_t>(operands.size()));
    code_[at++] = OP_EXTENDED;
    code_[at++] = sub;
    for (std::uint32_t operand : operands) code_[at++] = static_cast<std::uint8_t>(operand);
    return after;
  }

  // Long statements that end in an lstore: `d = (a op1 k1) op2 k2` with two pool constants,
  // `d = a op k` with one and `d = a op b` with none, `d = s op1 (x op2 k)`, and `d = s op (x
  // shifted by k)` and `d = a shifted by k` with a shift count k; the end of the fused run, or 0.
  std::uint32_t fuseLongStatement(const std::uint32_t* at, std::uint32_t count) {
    std::uint32_t first, second, target;
    std::int32_t k;
    if (count < 4 || !longLoad(at[0], &first)) return 0;
    if (count >= 6 && longConstant(at[1]) && undividedLongOp(at[2]) && longConstant(at[3]) && undividedLongOp(at[4]) &&
        longStore(at[5], &target)) {
      std::uint8_t k1[2] = {code_[at[1] + 1], code_[at[1] + 2]}, k2[2] = {code_[at[3] + 1], code_[at[3] + 2]};
      auto ops = static_cast<std::uint32_t>(longOp(at[2]) << 4 | longOp(at[4]));
      std::uint32_t after = endOf(at[5]);
      std::uint32_t super = place(at[0], after, 9);
      emit(super, OP_EXTENDED, EXT_LLOCAL_POOL_POOL_LSTORE, first);
      code_[super + 3] = k1[0];
      code_[super + 4] = k1[1];
      code_[super + 5] = k2[0];
      code_[super + 6] = k2[1];
      code_[super + 7] = static_cast<std::uint8_t>(ops);
      code_[super + 8] = static_cast<std::uint8_t>(target);
      return after;
    }
    if (longConstant(at[1]) && undividedLongOp(at[2]) && longStore(at[3], &target) && first <= 15 && target <= 15) {
      std::uint8_t index[2] = {code_[at[1] + 1], code_[at[1] + 2]};
      auto op = static_cast<std::uint32_t>(longOp(at[2]));
      std::uint32_t after = endOf(at[3]);
      std::uint32_t super = place(at[0], after, 6);
      emit(super, OP_EXTENDED, EXT_LLOCAL_POOL_LSTORE, first << 4 | target);
      code_[super + 3] = index[0];
      code_[super + 4] = index[1];
      code_[super + 5] = static_cast<std::uint8_t>(op);
      return after;
    }
    if (longLoad(at[1], &second) && undividedLongOp(at[2]) && longStore(at[3], &target) && first <= 15 &&
        second <= 15 && target <= 15) {
      auto opAndTarget = static_cast<std::uint32_t>(longOp(at[2]) << 4) | target;
      std::uint32_t after = endOf(at[3]);
      std::uint32_t super = place(at[0], after, 4);
      emit(super, OP_EXTENDED, EXT_LLOCALS_LSTORE, first << 4 | second);
      code_[super + 3] = static_cast<std::uint8_t>(opAndTarget);
      return after;
    }
    if (count >= 6 && longLoad(at[1], &second) && longConstant(at[2]) && longOp(at[3]) >= 0 && undividedLongOp(at[4]) &&
        longStore(at[5], &target)) {
      std::uint8_t index[2] = {code_[at[2] + 1], code_[at[2] + 2]};
      auto ops = static_cast<std::uint32_t>(longOp(at[4]) << 4 | longOp(at[3]));
      std::uint32_t after = endOf(at[5]);
      std::uint32_t super = place(at[0], after, 8);
      emit(super, OP_EXTENDED, EXT_LLOCALS_POOL_LSTORE, first);
      code_[super + 3] = static_cast<std::uint8_t>(second);
      code_[super + 4] = index[0];
      code_[super + 5] = index[1];
      code_[super + 6] = static_cast<std::uint8_t>(ops);
      code_[super + 7] = static_cast<std::uint8_t>(target);
      return after;
    }
    if (count >= 6 && longLoad(at[1], &second) && intConstant(at[2], &k) && longShiftKind(code_[at[3]]) >= 0 &&
        undividedLongOp(at[4]) && longStore(at[5], &target) && first <= 15 && second <= 15 && target <= 15) {
      auto shift = static_cast<std::uint32_t>(longShiftKind(code_[at[3]]) << 6) | (static_cast<std::uint32_t>(k) & 63);
      auto opAndTarget = static_cast<std::uint32_t>(longOp(at[4]) << 4) | target;
      std::uint32_t after = endOf(at[5]);
      std::uint32_t super = place(at[0], after, 5);
      emit(super, OP_EXTENDED, EXT_LLOCAL_SHIFTED_LSTORE, first << 4 | second);
      code_[super + 3] = static_cast<std::uint8_t>(shift);
      code_[super + 4] = static_cast<std::uint8_t>(opAndTarget);
      return after;
    }
    if (intConstant(at[1], &k) && longShiftKind(code_[at[2]]) >= 0 && longStore(at[3], &target) && first <= 15 &&
        target <= 15) {
      auto shift = static_cast<std::uint32_t>(longShiftKind(code_[at[2]]) << 6) | (static_cast<std::uint32_t>(k) & 63);
      std::uint32_t after = endOf(at[3]);
      std::uint32_t super = place(at[0], after, 4);
      emit(super, OP_EXTENDED, EXT_LSHIFT_LSTORE, first << 4 | target);
      code_[super + 3] = static_cast<std::uint8_t>(shift);
      return after;
    }
    return 0;
  }
  // The index into kLongOps of a long operation; -1 for another instruction.
  static int longOpIndex(std::uint8_t op) {
    const std::uint8_t* found = std::find(std::begin(kLongOps), std::end(kLongOps), op);
    return found == std::end(kLongOps) ? -1 : static_cast<int>(found - std::begin(kLongOps));
  }
  int longOp(std::uint32_t at) const { return longOpIndex(code_[at]); }
  bool undividedLongOp(std::uint32_t at) const { return longOp(at) >= 0 && longOp(at) < int{kLongDivisionOps}; }
  // 0 lshl, 1 lshr, 2 lushr; -1 for another instruction.
  static int longShiftKind(std::uint8_t op) { return op == OP_LSHL ? 0 : op == OP_LSHR ? 1 : op == OP_LUSHR ? 2 : -1; }
  bool longConstant(std::uint32_t at) const {
    return code_[at] == OP_LDC2_W && constantIs(u16(code_ + at + 1), CONSTANT_Long);
  }

  // `iload i; aload a; arraylength; if_icmp<cond>`, the test of a loop over an array, and
  // `lload a; lload b; lcmp; if<cond>`, a comparison of two long locals.
  void quadPass(std::uint32_t begin, std::uint32_t end) {
    for (std::uint32_t a = begin; a < end;) {
      std::uint32_t b = next(a, end);
      std::uint32_t c = next(b, end);
      std::uint32_t d = next(c, end);
      if (d >= end) return;
      std::uint32_t index, array, first, second;
      if (longLoad(a, &first) && longLoad(b, &second) && first <= 15 && second <= 15 && code_[c] == OP_LCMP &&
          code_[d] >= OP_IFEQ && code_[d] <= OP_IFLE) {
        std::uint32_t after = endOf(d);
        std::uint8_t offset[2] = {code_[d + 1], code_[d + 2]};
        std::uint32_t at = place(a, after, 5);
        emit(at, OP_EXTENDED, EXT_LCMP_LOCALS_IFEQ + (code_[d] - OP_IFEQ), first << 4 | second);
        code_[at + 3] = offset[0];
        code_[at + 4] = offset[1];
        a = after;
      } else if (floatingLoad(a, 1, &first) && first < kFusableLocals && code_[b] == OP_LDC &&
                 constantIs(code_[b + 1], CONSTANT_Float) && (code_[c] == OP_FCMPL || code_[c] == OP_FCMPG) &&
                 code_[d] >= OP_IFEQ && code_[d] <= OP_IFLE) {
        std::uint32_t after = endOf(d);
        fuseConstantBranch(a, b, after, code_[d] - OP_IFEQ, first, code_[c]);
        a = after;
      } else if (intLoad(a, &index) && refLoad(b, &array) && index <= 15 && array <= 15 && code_[c] == OP_ARRAYLENGTH &&
          code_[d] >= OP_IF_ICMPEQ && code_[d] <= OP_IF_ICMPLE) {
        std::uint32_t after = endOf(d);
        std::uint8_t offset[2] = {code_[d + 1], code_[d + 2]};
        std::uint32_t at = place(a, after, 5);
        emit(at, OP_EXTENDED, EXT_IF_ICMPEQ_LENGTH + (code_[d] - OP_IF_ICMPEQ), index << 4 | array);
        code_[at + 3] = offset[0];
        code_[at + 4] = offset[1];
        a = after;
      } else {
        a = b;
      }
    }
  }

  void triplePass(std::uint32_t begin, std::uint32_t end) {
    for (std::uint32_t a = begin; a < end;) {
      std::uint32_t b = next(a, end);
      std::uint32_t c = next(b, end);
      if (c >= end) return;
      std::uint32_t after = endOf(c);
      if (fuseTriple(a, b, c, after) == Window::Fused) {
        a = after;
      } else {
        a = next(a, end);
      }
    }
  }

  void pairPass(std::uint32_t begin, std::uint32_t end) {
    for (std::uint32_t a = begin; a < end;) {
      std::uint32_t b = next(a, end);
      if (b >= end) return;
      std::uint32_t after = endOf(b);
      a = fusePair(a, b, after) ? after : b;
    }
  }

  // iload n (n < 32) or iload_j.
  bool intLoad(std::uint32_t at, std::uint32_t* slot) const {
    std::uint8_t op = code_[at];
    if (op >= OP_ILOAD_0 && op <= OP_ILOAD_3) return *slot = op - OP_ILOAD_0, true;
    if (op == OP_ILOAD && code_[at + 1] < kFusableLocals) return *slot = code_[at + 1], true;
    return false;
  }
  bool refLoad(std::uint32_t at, std::uint32_t* slot) const {
    std::uint8_t op = code_[at];
    if (op >= OP_ALOAD_0 && op <= OP_ALOAD_3) return *slot = op - OP_ALOAD_0, true;
    if (op == OP_ALOAD && code_[at + 1] < kFusableLocals) return *slot = code_[at + 1], true;
    return false;
  }
  bool intStore(std::uint32_t at, std::uint32_t* slot) const {
    std::uint8_t op = code_[at];
    if (op >= OP_ISTORE_0 && op <= OP_ISTORE_3) return *slot = op - OP_ISTORE_0, true;
    if (op == OP_ISTORE && code_[at + 1] < kFusableLocals) return *slot = code_[at + 1], true;
    return false;
  }
  bool refStore(std::uint32_t at, std::uint32_t* slot) const {
    std::uint8_t op = code_[at];
    if (op >= OP_ASTORE_0 && op <= OP_ASTORE_3) return *slot = op - OP_ASTORE_0, true;
    if (op == OP_ASTORE && code_[at + 1] < kFusableLocals) return *slot = code_[at + 1], true;
    return false;
  }
  // lload n or lload_j.
  bool longLoad(std::uint32_t at, std::uint32_t* slot) const {
    std::uint8_t op = code_[at];
    if (op >= OP_LLOAD_0 && op <= OP_LLOAD_3) return *slot = op - OP_LLOAD_0, true;
    if (op == OP_LLOAD) return *slot = code_[at + 1], true;
    return false;
  }
  // fload n, fload_j (words 1) or dload n, dload_j (words 2).
  bool floatingLoad(std::uint32_t at, std::uint32_t words, std::uint32_t* slot) const {
    std::uint8_t op = code_[at];
    std::uint8_t first = words == 1 ? OP_FLOAD_0 : OP_DLOAD_0;
    if (op >= first && op < first + 4) return *slot = op - first, true;
    if (op == (words == 1 ? OP_FLOAD : OP_DLOAD)) return *slot = code_[at + 1], true;
    return false;
  }
  // The local j of the one-byte form of an instruction (iload_j, fstore_j, ...) whose
  // first form is first; -1 for another instruction.
  int shortSlot(std::uint32_t at, std::uint8_t first) const {
    std::uint8_t op = code_[at];
    return op >= first && op < first + 4 ? op - first : -1;
  }
  bool constantIs(std::uint32_t index, std::uint8_t tag) const {
    return resolver_ && resolver_->constantTag &&
           resolver_->constantTag(resolver_->context, static_cast<std::uint16_t>(index)) == tag;
  }
  // iconst_m1 … iconst_5 or bipush.
  bool intConstant(std::uint32_t at, std::int32_t* value) const {
    std::uint8_t op = code_[at];
    if (op >= OP_ICONST_M1 && op <= OP_ICONST_5) return *value = op - OP_ICONST_0, true;
    if (op == OP_BIPUSH) return *value = static_cast<std::int8_t>(code_[at + 1]), true;
    return false;
  }

  // Turns [start, end) into filler (a nop when the filler's length is odd, then nop2s) + a
  // superinstruction of size bytes that ends at end and returns where it starts; the caller
  // writes its opcode and leading operands.
  std::uint32_t place(std::uint32_t start, std::uint32_t end, std::uint32_t size) {
    markGroup(start, end);
    std::uint32_t super = end - size;
    for (std::uint32_t i = start + 1; i < end; ++i) flags_[i] &= static_cast<std::uint8_t>(~PRECHECK_INSTRUCTION_START);
    // An odd gap starts with a nop, the rest is nop2s (their second byte is never read).
    std::uint32_t filler = start;
    if ((super - filler) % 2 == 1) code_[filler++] = OP_NOP;
    for (; filler < super; filler += 2) {
      code_[filler] = OP_NOP2;  // its second byte is never read
      flags_[filler] |= PRECHECK_INSTRUCTION_START;
    }
    flags_[super] |= PRECHECK_INSTRUCTION_START;
    return super;
  }
  // [start, end) now holds other instructions than the ones it held; a group that takes in
  // earlier ones becomes one with them.
  void markGroup(std::uint32_t start, std::uint32_t end) {
    if (!groups_) return;
    if (groups_[start] != PRECHECK_GROUP_INSIDE) groups_[start] = PRECHECK_GROUP_START;
    for (std::uint32_t i = start + 1; i < end; ++i) groups_[i] = PRECHECK_GROUP_INSIDE;
  }
  void emit(std::uint32_t at, std::uint8_t op, std::uint32_t first) {
    code_[at] = op;
    code_[at + 1] = static_cast<std::uint8_t>(first);
  }
  void emit(std::uint32_t at, std::uint8_t op, std::uint32_t first, std::uint32_t second) {
    emit(at, op, first);
    code_[at + 2] = static_cast<std::uint8_t>(second);
  }

  Window fuseTriple(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t after) {
    std::uint8_t opC = code_[c];
    std::uint32_t first, second;
    std::int32_t value;
    if (int kind = floatOpKind(opC); kind >= 0) return fuseFloatLocals(a, b, after, static_cast<std::uint32_t>(kind));
    if (longLoad(a, &first)) return fuseLongTriple(a, b, opC, after, first);
    if (intLoad(a, &first)) {
      if (opC < OP_IF_ICMPEQ || opC > OP_IF_ICMPLE) return fuseIntConstant(a, b, opC, after, first);
      std::uint8_t condition = opC - OP_IF_ICMPEQ;
      if ((code_[b] == OP_LDC && constantIs(code_[b + 1], CONSTANT_Integer)) || code_[b] == OP_SIPUSH) {
        return fuseConstantBranch(a, b, after, condition, first);
      }
      if (intLoad(b, &second)) {
        emit(place(a, after, 5), OP_IF_ICMPEQ_LOCALS + condition, 4 * first, 4 * second);
        return Window::Fused;
      }
      if (intConstant(b, &value)) {
        emit(place(a, after, 5), OP_IF_ICMPEQ_CONST + condition, 4 * first, static_cast<std::uint8_t>(value));
        return Window::Fused;
      }
      return Window::Kept;
    }
    if (!refLoad(a, &first)) {
      if (code_[a] == OP_ALOAD && code_[b] == OP_INSTANCEOF && (opC == OP_IFEQ || opC == OP_IFNE)) {
        return fuseInstanceOfBranch(a, b, c, after, code_[a + 1]);
      }
      return Window::Kept;
    }
    if (code_[b] == OP_INSTANCEOF && (opC == OP_IFEQ || opC == OP_IFNE)) return fuseInstanceOfBranch(a, b, c, after, first);
    if (opC == OP_IF_ACMPEQ || opC == OP_IF_ACMPNE) {
      std::uint8_t op = opC == OP_IF_ACMPEQ ? OP_IF_ICMPEQ_LOCALS : OP_IF_ICMPNE_LOCALS;
      if (refLoad(b, &second)) {
        emit(place(a, after, 5), op, 4 * first, 4 * second);
        return Window::Fused;
      }
      if (code_[b] == OP_LDC) {
        // The comparison is symmetric: the constant goes first, the load next to the branch.
        std::uint8_t load[2] = {code_[a], code_[a + 1]};
        std::uint32_t loadLength = b - a;
        std::uint8_t index = code_[b + 1];
        code_[a] = OP_LDC;
        code_[a + 1] = index;
        std::memcpy(code_ + a + 2, load, loadLength);
        flags_[b] &= static_cast<std::uint8_t>(~PRECHECK_INSTRUCTION_START);
        flags_[a + 2] |= PRECHECK_INSTRUCTION_START;
        markGroup(a, c);
        return Window::Swapped;
      }
      return Window::Kept;
    }
    if ((opC == OP_BALOAD || opC == OP_CALOAD || opC == OP_SALOAD) && intLoad(b, &second) && first <= 15 &&
        second <= 15) {
      std::uint32_t sub = opC == OP_BALOAD ? EXT_BALOAD_LOCALS : opC == OP_CALOAD ? EXT_CALOAD_LOCALS : EXT_SALOAD_LOCALS;
      emit(place(a, after, 3), OP_EXTENDED, sub, first << 4 | second);
      return Window::Fused;
    }
    if ((opC == OP_IALOAD || opC == OP_AALOAD) && intLoad(b, &second)) {
      emit(place(a, after, 3), opC == OP_IALOAD ? OP_IALOAD_LOCALS : OP_AALOAD_LOCALS, 4 * first, 4 * second);
      return Window::Fused;
    }
    return Window::Kept;
  }

  // `iload a; ldc k|sipush k; if_icmp<cond>` (and, with c the compare, `fload a; ldc k;
  // fcmp<l|g>; if<cond>`) into a branch on the local and the constant; the constant's pool
  // index (ldc) or value (sipush) stays as it was.
  Window fuseConstantBranch(std::uint32_t a, std::uint32_t b, std::uint32_t after, std::uint32_t condition,
                            std::uint32_t slot, std::uint8_t compare = 0) {
    bool pool = code_[b] == OP_LDC;
    std::uint8_t constant[2] = {code_[b + 1], code_[b + 2]};
    std::uint8_t offset[2] = {code_[after - 2], code_[after - 1]};
    std::uint8_t sub = !pool ? EXT_IF_ICMP_SHORT : compare == OP_FCMPL ? EXT_IF_FCMPL_POOL
                                                : compare == OP_FCMPG ? EXT_IF_FCMPG_POOL : EXT_IF_ICMP_POOL;
    std::uint32_t at = place(a, after, pool ? 6 : 7);
    emit(at, OP_EXTENDED, sub, condition << 5 | slot);
    code_[at + 3] = constant[0];
    if (!pool) code_[at + 4] = constant[1];
    code_[after - 2] = offset[0];
    code_[after - 1] = offset[1];
    return Window::Fused;
  }

  // `<f|d>load a; <f|d>load b; <f|d><op>` (a and b below 16) into one form on the two
  // locals, `fload a; ldc k; f<op>` and `dload a; ldc2_w k; d<op>` into one on the local and
  // the pool constant.
  Window fuseFloatLocals(std::uint32_t a, std::uint32_t b, std::uint32_t after, std::uint32_t kind) {
    bool doubles = kind >= 4;
    std::uint32_t first, second;
    if (!floatingLoad(a, doubles ? 2 : 1, &first)) return Window::Kept;
    if (floatingLoad(b, doubles ? 2 : 1, &second)) {
      if (first > 15 || second > 15) return Window::Kept;
      emit(place(a, after, 3), OP_EXTENDED, EXT_FADD_LOCALS + kind, first << 4 | second);
      return Window::Fused;
    }
    if (!doubles && code_[b] == OP_LDC && constantIs(code_[b + 1], CONSTANT_Float)) {
      std::uint8_t index = code_[b + 1];
      std::uint32_t at = place(a, after, 4);
      emit(at, OP_EXTENDED, EXT_FADD_LOCAL_POOL + kind, first);
      code_[at + 3] = index;
      return Window::Fused;
    }
    if (doubles && code_[b] == OP_LDC2_W && constantIs(u16(code_ + b + 1), CONSTANT_Double)) {
      std::uint8_t index[2] = {code_[b + 1], code_[b + 2]};
      std::uint32_t at = place(a, after, 5);
      emit(at, OP_EXTENDED, EXT_DADD_LOCAL_POOL + kind - 4, first);
      code_[at + 3] = index[0];
      code_[at + 4] = index[1];
      return Window::Fused;
    }
    return Window::Kept;
  }

  // The stack's value with `<f|d>load_j` or a float or double constant of the pool, then
  // the operation of the given kind.
  bool fuseFloatOperand(std::uint32_t a, std::uint32_t after, std::uint32_t kind) {
    bool doubles = kind >= 4;
    if (int j = shortSlot(a, doubles ? OP_DLOAD_0 : OP_FLOAD_0); j >= 0) {
      emit(place(a, after, 2), OP_EXTENDED, EXT_FLOAD_FADD + 4 * kind + static_cast<std::uint32_t>(j));
      return true;
    }
    if (!doubles && code_[a] == OP_LDC && constantIs(code_[a + 1], CONSTANT_Float)) {
      emit(place(a, after, 3), OP_EXTENDED, EXT_FADD_POOL + kind, code_[a + 1]);
      return true;
    }
    if (doubles && code_[a] == OP_LDC2_W && constantIs(u16(code_ + a + 1), CONSTANT_Double)) {
      std::uint8_t index[2] = {code_[a + 1], code_[a + 2]};
      std::uint32_t at = place(a, after, 4);
      emit(at, OP_EXTENDED, EXT_DADD_POOL + kind - 4, index[0]);
      code_[at + 3] = index[1];
      return true;
    }
    return false;
  }

  // `<f|d><op>; <f|d>store_j`: the result goes straight into local j.
  bool fuseFloatStore(std::uint32_t a, std::uint32_t b, std::uint32_t after, std::uint32_t kind) {
    int j = shortSlot(b, kind >= 4 ? OP_DSTORE_0 : OP_FSTORE_0);
    if (j < 0) return false;
    emit(place(a, after, 2), OP_EXTENDED, EXT_FADD_FSTORE + 4 * kind + static_cast<std::uint32_t>(j));
    return true;
  }

  // `iload a; i2f|i2d`.
  bool fuseIntConversion(std::uint32_t a, std::uint32_t after, bool toDouble) {
    if (int j = shortSlot(a, OP_ILOAD_0); j >= 0) {
      emit(place(a, after, 2), OP_EXTENDED, (toDouble ? EXT_ILOAD_I2D : EXT_ILOAD_I2F) + static_cast<std::uint32_t>(j));
      return true;
    }
    if (code_[a] != OP_ILOAD) return false;
    emit(place(a, after, 3), OP_EXTENDED, toDouble ? EXT_I2D_LOCAL : EXT_I2F_LOCAL, code_[a + 1]);
    return true;
  }

  // `iload a; <constant>; i<op>` into the shortest extended form that holds a and the
  // constant and fits the sequence's bytes.
  Window fuseIntConstant(std::uint32_t a, std::uint32_t b, std::uint8_t opC, std::uint32_t after, std::uint32_t slot) {
    const std::uint8_t* found = std::find(std::begin(kIntConstantOps), std::end(kIntConstantOps), opC);
    if (found == std::end(kIntConstantOps)) return Window::Kept;
    auto op = static_cast<std::uint32_t>(found - std::begin(kIntConstantOps));
    std::int32_t value;
    if (intConstant(b, &value)) {
    } else if (code_[b] == OP_SIPUSH) {
      value = s16(code_ + b + 1);
    } else {
      return Window::Kept;
    }
    std::uint32_t room = after - a;
    if (slot <= 15 && value >= -1 && value <= 14) {
      emit(place(a, after, 3), OP_EXTENDED, EXT_IADD_LOCAL_SMALL + op, slot << 4 | static_cast<std::uint32_t>(value + 1));
    } else if (value >= -128 && value <= 127 && room >= 4) {
      std::uint32_t at = place(a, after, 4);
      emit(at, OP_EXTENDED, EXT_IADD_LOCAL_BYTE + op, slot);
      code_[at + 3] = static_cast<std::uint8_t>(value);
    } else if (room >= 5) {
      std::uint32_t at = place(a, after, 5);
      emit(at, OP_EXTENDED, EXT_IADD_LOCAL_SHORT + op, slot);
      code_[at + 3] = static_cast<std::uint8_t>(value >> 8);
      code_[at + 4] = static_cast<std::uint8_t>(value);
    } else {
      return Window::Kept;
    }
    return Window::Fused;
  }

  // `aload a; instanceof k; ifeq|ifne` into one extended branch on the class test; the
  // class entry is resolved when the instruction first runs, as instanceof would.
  Window fuseInstanceOfBranch(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t after,
                              std::uint32_t slot) {
    std::uint8_t index[2] = {code_[b + 1], code_[b + 2]};
    std::uint8_t offset[2] = {code_[c + 1], code_[c + 2]};
    std::uint8_t sub = code_[c] == OP_IFEQ ? EXT_INSTANCEOF_IFEQ : EXT_INSTANCEOF_IFNE;
    std::uint32_t at = place(a, after, 7);
    emit(at, OP_EXTENDED, sub, slot);
    code_[at + 3] = index[0];
    code_[at + 4] = index[1];
    code_[at + 5] = offset[0];
    code_[at + 6] = offset[1];
    return Window::Fused;
  }

  // `lload a; lload b; l<op>` and `lload a; <constant>; l<shift>` into the extended forms.
  Window fuseLongTriple(std::uint32_t a, std::uint32_t b, std::uint8_t opC, std::uint32_t after, std::uint32_t first) {
    std::uint32_t second;
    std::int32_t value;
    if (longLoad(b, &second)) {
      int sub = localsForm(opC);
      if (sub < 0 || first > 15 || second > 15) return Window::Kept;
      emit(place(a, after, 3), OP_EXTENDED, static_cast<std::uint32_t>(sub), first << 4 | second);
      return Window::Fused;
    }
    if (code_[b] == OP_LDC2_W) {
      int sub = poolForm(opC);
      if (sub < 0) return Window::Kept;
      std::uint32_t at = place(a, after, 5);
      std::uint8_t index[2] = {code_[b + 1], code_[b + 2]};
      emit(at, OP_EXTENDED, static_cast<std::uint32_t>(sub), first);
      code_[at + 3] = index[0];
      code_[at + 4] = index[1];
      return Window::Fused;
    }
    int shift = longShiftKind(opC);
    if (shift < 0 || !intConstant(b, &value)) return Window::Kept;
    if (first <= 15 && value >= 0 && value <= 15) {
      emit(place(a, after, 3), OP_EXTENDED, EXT_LSHL_LOCAL_CONST + shift, first << 4 | static_cast<std::uint32_t>(value));
      return Window::Fused;
    }
    if (after - a < 4) return Window::Kept;
    std::uint32_t at = place(a, after, 4);
    emit(at, OP_EXTENDED, EXT_LSHL_LOCAL_BYTE + shift, first);
    code_[at + 3] = static_cast<std::uint8_t>(value);
    return Window::Fused;
  }
  // The local-and-pool forms follow kLongOps' order.
  static int poolForm(std::uint8_t op) {
    static_assert(EXT_LREM_LOCAL_POOL == EXT_LADD_LOCAL_POOL + std::size(kLongOps) - 1);
    int index = longOpIndex(op);
    return index < 0 ? -1 : EXT_LADD_LOCAL_POOL + index;
  }
  static int localsForm(std::uint8_t op) {
    switch (op) {
      case OP_LADD: return EXT_LADD_LOCALS;
      case OP_LSUB: return EXT_LSUB_LOCALS;
      case OP_LMUL: return EXT_LMUL_LOCALS;
      case OP_LAND: return EXT_LAND_LOCALS;
      case OP_LOR: return EXT_LOR_LOCALS;
      case OP_LXOR: return EXT_LXOR_LOCALS;
      case OP_LCMP: return EXT_LCMP_LOCALS;
      default: return -1;
    }
  }

  bool fusePair(std::uint32_t a, std::uint32_t b, std::uint32_t after) {
    std::uint8_t opA = code_[a], opB = code_[b];
    std::uint32_t slot;
    std::int32_t value;
    if (int kind = floatOpKind(opB); kind >= 0 && fuseFloatOperand(a, after, static_cast<std::uint32_t>(kind))) return true;
    if (int kind = floatOpKind(opA); kind >= 0 && fuseFloatStore(a, b, after, static_cast<std::uint32_t>(kind))) return true;
    if ((opB == OP_I2F || opB == OP_I2D) && fuseIntConversion(a, after, opB == OP_I2D)) return true;
    if (opB == OP_ISTORE) {
      const std::uint8_t* found = std::find(std::begin(kIntStoreOps), std::end(kIntStoreOps), opA);
      if (found != std::end(kIntStoreOps)) {
        emit(place(a, after, 3), OP_EXTENDED, EXT_IADD_ISTORE + static_cast<std::uint32_t>(found - std::begin(kIntStoreOps)),
             code_[b + 1]);
        return true;
      }
    }
    if ((opA == OP_I2B && opB == OP_BASTORE) || (opA == OP_I2C && opB == OP_CASTORE) || (opA == OP_I2S && opB == OP_SASTORE)) {
      // Both 16-bit stores keep the low bits alone: one form serves them.
      emit(place(a, after, 2), OP_EXTENDED, opB == OP_BASTORE ? EXT_I2B_BASTORE : EXT_I2C_CASTORE);
      return true;
    }
    if (opA == OP_SIPUSH) {
      const std::uint8_t* found = std::find(std::begin(kIntConstantOps), std::end(kIntConstantOps), opB);
      if (found != std::end(kIntConstantOps)) {
        std::uint8_t value[2] = {code_[a + 1], code_[a + 2]};
        std::uint32_t at = place(a, after, 4);
        emit(at, OP_EXTENDED, EXT_IADD_SHORT + static_cast<std::uint32_t>(found - std::begin(kIntConstantOps)), value[0]);
        code_[at + 3] = value[1];
        return true;
      }
    }
    if (opA == OP_AALOAD && opB == OP_AASTORE) {
      emit(place(a, after, 2), OP_EXTENDED, EXT_AALOAD_AASTORE);
      return true;
    }
    if (opA >= OP_LCMP && opA <= OP_DCMPG && opB >= OP_IFEQ && opB <= OP_IFLE) {
      // lcmp, fcmpl, fcmpg, dcmpl, dcmpg: their forms follow each other, six conditions apart.
      std::uint8_t offset[2] = {code_[b + 1], code_[b + 2]};
      std::uint32_t at = place(a, after, 4);
      emit(at, OP_EXTENDED, EXT_LCMP_IFEQ + 6 * (opA - OP_LCMP) + (opB - OP_IFEQ));
      code_[at + 2] = offset[0];
      code_[at + 3] = offset[1];
      return true;
    }
    if ((opA == OP_ICONST_0 || opA == OP_ICONST_1) && intStore(b, &slot)) {
      emit(place(a, after, 2), opA == OP_ICONST_0 ? OP_LOCAL_ZERO : OP_LOCAL_ONE, 4 * slot);
      return true;
    }
    if (intLoad(a, &slot)) {
      if (opB >= OP_IFEQ && opB <= OP_IFLE) {
        emit(place(a, after, 4), OP_IFEQ_LOCAL + (opB - OP_IFEQ), 4 * slot);
        return true;
      }
      if (opB == OP_IALOAD || opB == OP_AALOAD) {
        emit(place(a, after, 2), opB == OP_IALOAD ? OP_IALOAD_LOCAL : OP_AALOAD_LOCAL, 4 * slot);
        return true;
      }
      if (opB == OP_IADD || opB == OP_ISUB) {
        emit(place(a, after, 2), opB == OP_IADD ? OP_IADD_LOCAL : OP_ISUB_LOCAL, 4 * slot);
        return true;
      }
      return false;
    }
    if (intConstant(a, &value) && (opB == OP_IADD || opB == OP_ISUB)) {
      emit(place(a, after, 2), opB == OP_IADD ? OP_IADD_CONST : OP_ISUB_CONST, static_cast<std::uint8_t>(value));
      return true;
    }
    if (opA == OP_ALOAD_0 && opB == OP_GETFIELD) return receiverField(a, b, after);
    if (opA == OP_ACONST_NULL && refStore(b, &slot)) {
      emit(place(a, after, 2), OP_LOCAL_ZERO, 4 * slot);
      return true;
    }
    if (refLoad(a, &slot) && (opB == OP_IFNULL || opB == OP_IFNONNULL)) {
      emit(place(a, after, 4), opB == OP_IFNULL ? OP_IFEQ_LOCAL : OP_IFNE_LOCAL, 4 * slot);
      return true;
    }
    return false;
  }

  // `aload_0; getfield` of an instance method whose local 0 always holds the receiver.
  bool receiverField(std::uint32_t a, std::uint32_t b, std::uint32_t after) {
    if (!receiverRule_) return false;
    ReceiverField field{};
    if (!resolver_->resolveField(resolver_->context, u16(code_ + b + 1), &field)) return false;
    if (!field.twoWords && field.wordIndex < 256) {
      emit(place(a, after, 3), field.reference ? OP_GETFIELD_THIS_REF : OP_GETFIELD_THIS, 0, field.wordIndex);
      return true;
    }
    // The quick form getfield would become, with its null check.
    code_[b] = field.twoWords ? OP_GETFIELD2_QUICK : field.reference ? OP_GETFIELD_QUICK_REF : OP_GETFIELD_QUICK;
    code_[b + 1] = static_cast<std::uint8_t>(field.wordIndex >> 8);
    code_[b + 2] = static_cast<std::uint8_t>(field.wordIndex);
    return true;
  }

  std::uint8_t* code_;
  std::uint8_t* flags_;
  std::uint32_t length_;
  bool receiverRule_;
  const PoolResolver* resolver_;
  std::uint8_t* groups_;
};

}  // namespace

bool precheckRewriteBlocks(std::uint8_t* code, std::uint8_t* flags, std::uint32_t codeLength,
                           const std::uint16_t* handlerPcs, std::uint32_t handlerCount, std::uint32_t accessFlags,
                           const PoolResolver* resolver, std::uint8_t* groups) {
  if (codeLength == 0) return false;
  bool localZeroStored = false;
  if (!precheckMarkInstructions(code, flags, codeLength, handlerPcs, handlerCount, &localZeroStored)) return false;
  bool instanceMethod = !(accessFlags & ACC_STATIC) && !localZeroStored;
  if (groups) std::memset(groups, 0, codeLength);
  BlockRewriter rewriter(code, flags, codeLength, instanceMethod, resolver, groups);
  for (std::uint32_t begin = 0; begin < codeLength;) {
    std::uint32_t end = begin + 1;
    while (end < codeLength && !(flags[end] & PRECHECK_BLOCK_START)) ++end;
    rewriter.rewrite(begin, end);
    begin = end;
  }
  return true;
}

}  // namespace quor
