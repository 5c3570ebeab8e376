// Instruction lengths (see bytecode_length.h).
#include "interp/precheck/bytecode_length.h"

#include "vm/opcodes.h"

namespace quor {

namespace {

// Operands are big-endian and signed, so the low bound of a switch can be negative.
std::int32_t be32(const std::uint8_t* p) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
                                   (static_cast<std::uint32_t>(p[2]) << 8) | p[3]);
}

}  // namespace

std::int32_t bytecodeLength(const std::uint8_t* code, std::uint32_t codeLength, std::uint32_t offset) {
  if (offset >= codeLength) return 0;
  std::uint8_t op = code[offset];
  const OpcodeInfo& info = kOpcodeInfo[op];
  // Bytes without a handler start no instruction: such code is not rewritten.
  if (info.operands == Operands::Illegal) return 0;
  // Held in 64 bits because 4 * (high - low) can pass 32 bits for extreme bounds, and the final
  // fit check must see the true value.
  std::int64_t length = info.length;
  if (op == OP_TABLESWITCH || op == OP_LOOKUPSWITCH) {
    std::uint32_t q = (offset + 4) & ~3u;
    std::uint32_t head = op == OP_TABLESWITCH ? 12 : 8;
    // The fixed operands must fit in the code before they are read.
    if (static_cast<std::uint64_t>(q) + head > codeLength) return 0;
    if (op == OP_TABLESWITCH) {
      std::int64_t low = be32(code + q + 4), high = be32(code + q + 8);
      if (high < low) return 0;
      // For a tableswitch at offset 1, q is 4; low 0 and high 2 give 4 + 16 + 8 - 1 = 27 bytes,
      // padding included.
      length = q + 16 + 4 * (high - low) - static_cast<std::int64_t>(offset);
    } else {
      std::int64_t pairs = be32(code + q + 4);
      if (pairs < 0) return 0;
      length = q + 8 + 8 * pairs - static_cast<std::int64_t>(offset);
    }
  } else if (op == OP_WIDE) {
    if (offset + 1 >= codeLength) return 0;
    // A wide iinc has a 2-byte index and a 2-byte constant, the other wide forms just the index.
    length = code[offset + 1] == OP_IINC ? 6 : 4;
  }
  if (length <= 0 || offset + length > codeLength) return 0;
  return static_cast<std::int32_t>(length);
}

}  // namespace quor
