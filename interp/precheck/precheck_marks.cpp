// Instruction and block marking (see precheck_marks.h).
#include "interp/precheck/precheck_marks.h"

#include <cstring>

#include "interp/precheck/precheck_rewrite.h"
#include "vm/rom/opcodes.h"

namespace quor {

namespace {

using precheck::s16;
using precheck::s32;
using precheck::u16;

bool isConditional(std::uint8_t op) { return (op >= OP_IFEQ && op <= OP_IF_ACMPNE) || op == OP_IFNULL || op == OP_IFNONNULL; }

// Whether the instruction at p writes local 0. Such a method may hold something other
// than its receiver in local 0, so `aload_0; getfield` must keep getfield's null check.
bool storesLocalZero(const std::uint8_t* p) {
  std::uint8_t op = p[0];
  if (op >= OP_ISTORE && op <= OP_ASTORE) return p[1] == 0;
  if (op == OP_ISTORE_0 || op == OP_LSTORE_0 || op == OP_FSTORE_0 || op == OP_DSTORE_0 || op == OP_ASTORE_0) return true;
  if (op == OP_IINC) return p[1] == 0;
  if (op == OP_WIDE) return ((p[1] >= OP_ISTORE && p[1] <= OP_ASTORE) || p[1] == OP_IINC) && u16(p + 2) == 0;
  if (op == OP_LOCAL_ZERO || op == OP_LOCAL_ONE) return p[1] == 0;  // code fused by an earlier, interrupted pass
  return false;
}

// A branch target becomes a block start; false when it lies outside the code.
bool markTarget(std::uint8_t* flags, std::uint32_t length, std::int64_t target) {
  if (target < 0 || target >= length) return false;
  flags[target] |= PRECHECK_BLOCK_START;
  return true;
}

}  // namespace

bool precheckMarkInstructions(const std::uint8_t* code, std::uint8_t* flags, std::uint32_t length,
                              const std::uint16_t* handlerPcs, std::uint32_t handlerCount, bool* localZeroStored) {
  std::memset(flags, 0, length);
  flags[0] = PRECHECK_INSTRUCTION_START | PRECHECK_BLOCK_START;
  *localZeroStored = false;
  for (std::uint32_t at = 0; at < length;) {
    std::int32_t size = instructionLength(code, at, length);
    if (size <= 0) return false;
    flags[at] |= PRECHECK_INSTRUCTION_START;
    const std::uint8_t* p = code + at;
    std::uint8_t op = p[0];
    if (storesLocalZero(p)) *localZeroStored = true;
    bool ok = true;
    if (isConditional(op)) {
      ok = markTarget(flags, length, at + std::int64_t{s16(p + 1)}) && markTarget(flags, length, at + 3);
    } else if (op == OP_GOTO) {
      ok = markTarget(flags, length, at + std::int64_t{s16(p + 1)});
    } else if (op == OP_GOTO_W) {
      ok = markTarget(flags, length, at + std::int64_t{s32(p + 1)});
    } else if (op == OP_JSR || op == OP_JSR_W) {
      // A subroutine's entry and its return point are both reached by jumps.
      std::int64_t offset = op == OP_JSR ? s16(p + 1) : s32(p + 1);
      ok = markTarget(flags, length, at + offset) && (at + size >= length || markTarget(flags, length, at + size));
    } else if (op >= OP_IFEQ_LOCAL && op <= OP_IFLE_LOCAL) {
      ok = markTarget(flags, length, at + 1 + std::int64_t{s16(p + 2)}) && markTarget(flags, length, at + 4);
    } else if (op >= OP_IF_ICMPEQ_LOCALS && op <= OP_IF_ICMPLE_CONST) {
      ok = markTarget(flags, length, at + 2 + std::int64_t{s16(p + 3)}) && markTarget(flags, length, at + 5);
    } else if (op == OP_EXTENDED && extendedBranches(p[1])) {
      std::uint32_t operand = extendedBranchOperand(p[1]);
      ok = markTarget(flags, length, at + operand - 1 + std::int64_t{s16(p + operand)}) &&
           markTarget(flags, length, at + size);
    } else if (op == OP_TABLESWITCH || op == OP_LOOKUPSWITCH) {
      std::uint32_t q = (at + 4) & ~3u;
      ok = markTarget(flags, length, at + std::int64_t{s32(code + q)});
      if (op == OP_TABLESWITCH) {
        std::int64_t entries = std::int64_t{s32(code + q + 8)} - s32(code + q + 4) + 1;
        for (std::int64_t i = 0; ok && i < entries; ++i) ok = markTarget(flags, length, at + std::int64_t{s32(code + q + 12 + 4 * i)});
      } else {
        std::int64_t pairs = s32(code + q + 4);
        for (std::int64_t i = 0; ok && i < pairs; ++i) ok = markTarget(flags, length, at + std::int64_t{s32(code + q + 12 + 8 * i)});
      }
    }
    if (!ok) return false;
    at += static_cast<std::uint32_t>(size);
  }
  for (std::uint32_t i = 0; i < handlerCount; ++i) {
    if (!markTarget(flags, length, handlerPcs[i])) return false;
  }
  // A block start that the walk did not reach lies inside an instruction.
  for (std::uint32_t i = 0; i < length; ++i) {
    if ((flags[i] & PRECHECK_BLOCK_START) && !(flags[i] & PRECHECK_INSTRUCTION_START)) return false;
  }
  return true;
}

}  // namespace quor
