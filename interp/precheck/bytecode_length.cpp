// Instruction lengths (see bytecode_length.h).
#include "interp/precheck/bytecode_length.h"

#include <array>

#include "interp/precheck/precheck_opcodes.h"

namespace quor {

namespace {

using namespace precheck_op;

// One entry per opcode; 0 for the variable-length ones (switches, wide) and for 0xba.
constexpr std::array<std::int8_t, 256> kLengths = [] {
  std::array<std::int8_t, 256> t{};
  for (int op = 0x00; op <= 0xc9; ++op) t[op] = 1;
  t[0x10] = 2; t[0x11] = 3; t[0x12] = 2; t[0x13] = 3; t[0x14] = 3;
  for (int op = 0x15; op <= 0x19; ++op) t[op] = 2;  // loads with an index
  for (int op = 0x36; op <= 0x3a; ++op) t[op] = 2;  // stores with an index
  t[0x84] = 3;
  for (int op = 0x99; op <= 0xa8; ++op) t[op] = 3;  // branches, goto, jsr
  t[0xa9] = 2;
  t[TABLESWITCH] = 0; t[LOOKUPSWITCH] = 0;
  for (int op = 0xb2; op <= 0xb8; ++op) t[op] = 3;
  t[0xb9] = 5; t[0xba] = 0; t[0xbb] = 3; t[0xbc] = 2; t[0xbd] = 3; t[0xc0] = 3; t[0xc1] = 3;
  t[WIDE] = 0; t[0xc5] = 4; t[0xc6] = 3; t[0xc7] = 3; t[0xc8] = 5; t[0xc9] = 5;
  t[0xca] = 1;  // breakpoint
  for (int op = 0xcb; op <= 0xd8; ++op) t[op] = 3;
  t[0xd9] = 5; t[0xda] = 3; t[0xdb] = 3; t[0xdc] = 4; t[0xdd] = 3; t[0xde] = 3; t[0xdf] = 1;
  t[IALOAD_LOCAL] = 2; t[AALOAD_LOCAL] = 2; t[IALOAD_LOCALS] = 3; t[AALOAD_LOCALS] = 3;
  for (int op = LOCAL_ZERO; op <= ISUB_CONST; ++op) t[op] = 2;
  t[GETFIELD_THIS] = 3; t[GETFIELD_THIS_REF] = 3; t[0xec] = 4; t[NOP2] = 2;
  for (int op = IFEQ_LOCAL; op <= IFLE_LOCAL; ++op) t[op] = 4;
  for (int op = IF_ICMPEQ_LOCALS; op <= IF_ICMPLE_CONST; ++op) t[op] = 5;
  return t;
}();

std::int32_t be32(const std::uint8_t* p) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
                                   (static_cast<std::uint32_t>(p[2]) << 8) | p[3]);
}

}  // namespace

std::int32_t bytecodeLength(const std::uint8_t* code, std::uint32_t codeLength, std::uint32_t offset) {
  if (offset >= codeLength) return 0;
  std::uint8_t op = code[offset];
  std::int64_t length = kLengths[op];
  if (op == TABLESWITCH || op == LOOKUPSWITCH) {
    std::uint32_t q = (offset + 4) & ~3u;
    std::uint32_t head = op == TABLESWITCH ? 12 : 8;
    if (static_cast<std::uint64_t>(q) + head > codeLength) return 0;
    if (op == TABLESWITCH) {
      std::int64_t low = be32(code + q + 4), high = be32(code + q + 8);
      if (high < low) return 0;
      length = q + 16 + 4 * (high - low) - static_cast<std::int64_t>(offset);
    } else {
      std::int64_t pairs = be32(code + q + 4);
      if (pairs < 0) return 0;
      length = q + 8 + 8 * pairs - static_cast<std::int64_t>(offset);
    }
  } else if (op == WIDE) {
    if (offset + 1 >= codeLength) return 0;
    length = code[offset + 1] == IINC ? 6 : 4;
  }
  if (length <= 0 || offset + length > codeLength) return 0;
  return static_cast<std::int32_t>(length);
}

}  // namespace quor
