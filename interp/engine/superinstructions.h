// Superinstructions 0xe0-0xff: fused local-variable patterns of the rewritten code. A
// fused branch counts its offset from the byte where the replaced branch opcode stood
// (the byte before the offset), so offsets of the unfused code stay valid.
#pragma once

#include "interp/engine/engine.h"
#include "vm/rom/opcodes.h"

namespace quor::engine {

namespace super_detail {

inline bool compare(unsigned condition, std::int32_t a, std::int32_t b) {
  switch (condition) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a < b;
    case 3: return a >= b;
    case 4: return a > b;
    default: return a <= b;
  }
}

// Sets ip to the branch target or the next instruction; returns whether the branch was
// taken, which alone counts as a transfer of control.
inline bool branchIf(std::uint8_t*& ip, bool taken, std::int32_t offsetAt, std::int32_t length) {
  if (taken) {
    ip += std::ptrdiff_t{s2(ip + offsetAt)} + (offsetAt - 1);
    reschedule();
  } else {
    ip += length;
  }
  return taken;
}

// The fused receiver accesses stand where local 0 held the receiver; code may have
// stored null there since, which must raise NullPointerException, not read address 8.
inline JavaObject* thisObject(std::uint32_t* lp, std::uint8_t w, std::uint8_t* ip, std::uint32_t* sp) {
  return fieldHolderAt(lp[0], w, 1, ip, sp);
}

}  // namespace super_detail

// Inlined into the interpreter loop's own switch, so a fused instruction costs no second dispatch.
// ip is the instruction's address, sp the stack pointer and lp the locals, passed so the
// loop's register copies serve; ip and sp are advanced, R.ip and R.sp are left to the
// caller (a throw stores them first). Returns whether a branch was taken.
__attribute__((always_inline)) inline bool runSuperinstruction(std::uint8_t op, std::uint8_t*& ip, std::uint32_t*& sp,
                                                               std::uint32_t* lp) {
  using namespace super_detail;
  switch (op) {
    case OP_IALOAD_LOCAL: case OP_AALOAD_LOCAL: {
      std::int32_t i = static_cast<std::int32_t>(localAt(lp, ip[1]));
      sp[0] = checkedArrayAt(sp[0], i, ip, sp)->data[i];
      ip += 2;
      break;
    }
    case OP_IALOAD_LOCALS: case OP_AALOAD_LOCALS: {
      std::int32_t i = static_cast<std::int32_t>(localAt(lp, ip[2]));
      push(sp, checkedArrayAt(localAt(lp, ip[1]), i, ip, sp)->data[i]);
      ip += 3;
      break;
    }
    case OP_LOCAL_ZERO: localAt(lp, ip[1]) = 0; ip += 2; break;
    case OP_LOCAL_ONE: localAt(lp, ip[1]) = 1; ip += 2; break;
    case OP_IADD_LOCAL: sp[0] += localAt(lp, ip[1]); ip += 2; break;
    case OP_IADD_CONST: sp[0] += static_cast<std::uint32_t>(static_cast<std::int8_t>(ip[1])); ip += 2; break;
    case OP_ISUB_LOCAL: sp[0] -= localAt(lp, ip[1]); ip += 2; break;
    case OP_ISUB_CONST: sp[0] -= static_cast<std::uint32_t>(static_cast<std::int8_t>(ip[1])); ip += 2; break;
    case OP_GETFIELD_THIS: case OP_GETFIELD_THIS_REF: push(sp, thisObject(lp, ip[2], ip, sp)->fields[ip[2]]); ip += 3; break;
    case OP_PUTFIELD_THIS_LOCAL: thisObject(lp, ip[3], ip, sp)->fields[ip[3]] = localAt(lp, ip[1]); ip += 4; break;
    case OP_NOP2: ip += 2; break;
    case OP_IFEQ_LOCAL: case OP_IFNE_LOCAL: case OP_IFLT_LOCAL:
    case OP_IFGE_LOCAL: case OP_IFGT_LOCAL: case OP_IFLE_LOCAL:
      return branchIf(ip, compare(op - OP_IFEQ_LOCAL, static_cast<std::int32_t>(localAt(lp, ip[1])), 0), 2, 4);
    case OP_IF_ICMPEQ_LOCALS: case OP_IF_ICMPNE_LOCALS: case OP_IF_ICMPLT_LOCALS:
    case OP_IF_ICMPGE_LOCALS: case OP_IF_ICMPGT_LOCALS: case OP_IF_ICMPLE_LOCALS:
      return branchIf(ip, compare(op - OP_IF_ICMPEQ_LOCALS, static_cast<std::int32_t>(localAt(lp, ip[1])),
                              static_cast<std::int32_t>(localAt(lp, ip[2]))),
                      3, 5);
    default:  // if_icmp<cond>_const
      return branchIf(ip, compare(op - OP_IF_ICMPEQ_CONST, static_cast<std::int32_t>(localAt(lp, ip[1])),
                              static_cast<std::int8_t>(ip[2])),
                      3, 5);
  }
  return false;
}

}  // namespace quor::engine
