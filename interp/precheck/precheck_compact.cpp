// Compaction (see precheck_compact.h).
#include "interp/precheck/precheck_compact.h"

#include <cstring>

#include "vm/rom/opcodes.h"
#include "vm/classfile/stack_map_convert.h"
#include "vm/rom/vm_records.h"

namespace quor {

namespace {

// A shift entry is a signed 16-bit number, so 32768 bytes is the furthest an instruction can move
// back.
constexpr std::int32_t kMostRemoved = 32768;
constexpr std::uint32_t kShortMapOffsetMask = 0x0FFF;

std::int32_t s16(const std::uint8_t* p) { return static_cast<std::int16_t>((p[0] << 8) | p[1]); }
std::int32_t s32(const std::uint8_t* p) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
                                   (static_cast<std::uint32_t>(p[2]) << 8) | p[3]);
}
void put16(std::uint8_t* p, std::int32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
void put32(std::uint8_t* p, std::int32_t v) {
  put16(p, v >> 16);
  put16(p + 2, v);
}
// The collector's tables store their u16 fields low byte first.
std::uint32_t mapField(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
void putMapField(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// A switch pads its operands to a four-byte boundary counted from the start of the code, so moving
// it by one byte would change its layout.
bool keepsSiteAddress(std::uint8_t op) {
  return op == OP_TABLESWITCH || op == OP_LOOKUPSWITCH || op == OP_INVOKEVIRTUAL_QUICK || op == OP_INVOKEINTERFACE_QUICK ||
         op == OP_ANEWARRAY_QUICK;
}

// Where the branch offset of the instruction at p lies and where it counts from;
// false for an instruction without one.
bool branchOperand(const std::uint8_t* p, std::uint32_t* operand, std::uint32_t* base, bool* wide) {
  std::uint8_t op = p[0];
  *wide = false;
  // A fused branch ends where the original branch ended, so its offset still counts from the byte
  // before the operand, where the branch opcode stood: iload_1; ifeq becomes a four-byte form with
  // operand 2 and base 1.
  if (op == OP_EXTENDED) {
    if (!extendedBranches(p[1])) return false;
    *operand = extendedBranchOperand(p[1]), *base = *operand - 1;
  } else if ((op >= OP_IFEQ && op <= OP_JSR) || op == OP_IFNULL || op == OP_IFNONNULL) {
    *operand = 1, *base = 0;
  } else if (op == OP_GOTO_W || op == OP_JSR_W) {
    *operand = 1, *base = 0, *wide = true;
  } else if (op >= OP_IFEQ_LOCAL && op <= OP_IFLE_LOCAL) {
    *operand = 2, *base = 1;
  } else if (op >= OP_IF_ICMPEQ_LOCALS && op <= OP_IF_ICMPLE_CONST) {
    *operand = 3, *base = 2;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::uint32_t precheckCompact(std::uint8_t* code, std::uint32_t codeLength, std::int16_t* shift,
                              HandlerEntry* handlers, std::uint32_t handlerCount, std::uint8_t* stackMaps) {
  // Zero or negative: minus the filler bytes met so far. For iload_1, nop, nop2, ireturn at 0, 1,
  // 2 and 4 the shifts are 0, 0, -1 and -3, so ireturn lands at 1, and so does a branch to either
  // filler.
  std::int32_t total = 0;
  for (std::uint32_t at = 0; at < codeLength;) {
    std::int32_t size = instructionLength(code, at, codeLength);
    // This pass writes only to shift, so giving up here leaves code, handlers and maps as they
    // were.
    if (size <= 0 || keepsSiteAddress(code[at])) return 0;
    for (std::int32_t i = 0; i < size; ++i) shift[at + i] = static_cast<std::int16_t>(total);
    if (code[at] == OP_NOP) total -= 1;
    if (code[at] == OP_NOP2) total -= 2;
    if (total < -kMostRemoved) return 0;
    at += static_cast<std::uint32_t>(size);
  }
  if (total == 0) return 0;

  for (std::uint32_t at = 0; at < codeLength; at += static_cast<std::uint32_t>(instructionLength(code, at, codeLength))) {
    std::uint32_t operand, base;
    bool wide;
    if (!branchOperand(code + at, &operand, &base, &wide)) continue;
    std::uint8_t* p = code + at + operand;
    std::int32_t offset = wide ? s32(p) : s16(p);
    std::int64_t from = at + base, target = from + offset;
    if (target < 0 || target >= codeLength) continue;
    // Shifts only fall along the code, so a distance can shrink but not grow, and still fits its
    // field. From 10 (shift -2) to 30 (shift -5) the offset 20 becomes 17, the way from 8 to 25.
    std::int32_t moved = offset + shift[target] - shift[from];
    if (moved == offset) continue;
    if (wide) put32(p, moved); else put16(p, moved);
  }

  // The end of a handler's range may equal the code length, which has no shift entry; it moves by
  // the whole total, say from 40 to 37.
  auto relocate = [&](std::uint16_t& pc) {
    if (pc < codeLength) pc = static_cast<std::uint16_t>(pc + shift[pc]);
    else if (pc == codeLength) pc = static_cast<std::uint16_t>(pc + total);
  };
  for (std::uint32_t i = 0; i < handlerCount; ++i) {
    relocate(handlers[i].startPc);
    relocate(handlers[i].endPc);
    relocate(handlers[i].handlerPc);
  }

  if (stackMaps) {
    std::uint32_t head = mapField(stackMaps);
    bool shortForm = head & kShortStackMapFlag;
    std::uint32_t count = shortForm ? head & ~std::uint32_t{kShortStackMapFlag} : head;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint8_t* entry = stackMaps + 2 + 4 * i;
      std::uint32_t field = mapField(entry);
      std::uint32_t pc = shortForm ? field & kShortMapOffsetMask : field;
      if (pc >= codeLength) continue;
      // The short form keeps other bits above its 12-bit offset; they are put back unchanged, and
      // the moved offset fits because it is no larger than the old one.
      std::uint32_t moved = static_cast<std::uint32_t>(static_cast<std::int32_t>(pc) + shift[pc]);
      putMapField(entry, shortForm ? (field & ~kShortMapOffsetMask) | (moved & kShortMapOffsetMask) : moved);
    }
  }

  // Bytes only move down, so an upward walk reads each one before it is overwritten. Filler is
  // copied too, but the next kept instruction lands on it, or the zeroed tail takes it in. The
  // branch step above reads code at its old places, so it has to come first.
  for (std::uint32_t i = 0; i < codeLength; ++i) {
    if (shift[i] != 0) code[i + shift[i]] = code[i];
  }
  std::uint32_t kept = codeLength - static_cast<std::uint32_t>(-total);
  std::memset(code + kept, 0, codeLength - kept);
  return static_cast<std::uint32_t>(-total);
}

}  // namespace quor
