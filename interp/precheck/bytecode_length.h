// Instruction lengths over the VM's whole instruction set: the Java opcodes, the
// breakpoint, the quick forms and the superinstructions.
#pragma once

#include <cstdint>

namespace quor {

// Length in bytes of the instruction at code[offset], or 0 or less when the byte starts
// no instruction or the instruction does not fit in codeLength bytes. Switch operands
// start at the next multiple of 4 after the opcode, counted from the code's start:
// method code is placed word-aligned, so this is the interpreter's alignment too.
std::int32_t bytecodeLength(const std::uint8_t* code, std::uint32_t codeLength, std::uint32_t offset);

}  // namespace quor
