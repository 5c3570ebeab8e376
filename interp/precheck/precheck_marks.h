// Instruction and block marking, the first step of the application pre-check: one flag
// byte per code byte says where instructions and basic blocks start, so that fusion
// (precheck_rewrite.cpp) never joins instructions across a branch target or a handler.
#pragma once

#include <cstdint>

namespace quor {

namespace precheck {

// Big-endian operands of the instruction stream.
inline std::int32_t s16(const std::uint8_t* p) { return static_cast<std::int16_t>((p[0] << 8) | p[1]); }
inline std::int32_t s32(const std::uint8_t* p) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
                                   (static_cast<std::uint32_t>(p[2]) << 8) | p[3]);
}
inline std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

}  // namespace precheck

// Marks instruction and block starts (PRECHECK_INSTRUCTION_START, PRECHECK_BLOCK_START of
// precheck_rewrite.h) in flags, length bytes; false for invalid code (a length that does
// not fit, a branch or handler that does not land on an instruction). Also tells whether
// any instruction writes local 0.
bool precheckMarkInstructions(const std::uint8_t* code, std::uint8_t* flags, std::uint32_t length,
                              const std::uint16_t* handlerPcs, std::uint32_t handlerCount, bool* localZeroStored);

}  // namespace quor
