// Marking and fusion, the first half of the application pre-check: instructions and
// basic blocks are marked in a flag array, then frequent pairs and triples of standard
// instructions inside one block are fused into superinstructions. A fusion leaves its
// sequence's length unchanged (a nop or nop2 filler in front of the superinstruction),
// so branch offsets and handler ranges stay valid until compaction removes the fillers.
#pragma once

#include <cstdint>

namespace quor {

// Flag array bits, one byte per code byte.
constexpr std::uint8_t PRECHECK_INSTRUCTION_START = 0x1;
constexpr std::uint8_t PRECHECK_BLOCK_START = 0x2;  // always together with PRECHECK_INSTRUCTION_START

// Group marks, one byte per code byte: where the rewriting replaced instructions by others
// that begin elsewhere (a fused sequence, a pair exchanged). Inside a group only its first
// byte starts an instruction of both the old and the new code.
constexpr std::uint8_t PRECHECK_GROUP_START = 0x1;
constexpr std::uint8_t PRECHECK_GROUP_INSIDE = 0x2;

// The field of an `aload_0; getfield` pair, as getfield would resolve it.
struct ReceiverField {
  std::uint32_t wordIndex;
  bool twoWords;
  bool reference;
};

// What the rewriting asks of the constant pool of the method's class. resolveField
// resolves the Fieldref at an index; false when no field is found (the pair then stays).
// It may raise what field resolution raises. constantTag gives the tag of the entry at an
// index (CONSTANT_Float, ...) without the resolved bit, 0 beyond the pool; when it is null,
// no constant is fused. callsMathSqrt tells whether the Methodref at an index names
// java/lang/Math.sqrt of a Math ready for use, resolving and loading nothing; when it is
// null, calls stay calls. callsEmptyObjectInit tells whether the Methodref at an index
// names java/lang/Object.<init>()V of a library whose constructor is a plain return, also
// resolving nothing; when it is null, the receiver's `super()` call stays.
struct PoolResolver {
  bool (*resolveField)(void* context, std::uint16_t poolIndex, ReceiverField* field);
  std::uint8_t (*constantTag)(void* context, std::uint16_t poolIndex);
  bool (*callsMathSqrt)(void* context, std::uint16_t poolIndex);
  void* context;
  bool (*callsEmptyObjectInit)(void* context, std::uint16_t poolIndex) = nullptr;
};

// Marks and rewrites code in place. flags: codeLength bytes of work space, marked on
// return. handlerPcs: the handler offset of every exception-table entry. accessFlags:
// the method's (the receiver-field rule needs an instance method). resolver may be
// null: `aload_0; getfield` and the constants then stay. Returns false, with the code unchanged, when
// the code is not a valid instruction sequence (a length that does not fit, a branch
// or handler that does not land on an instruction). groups, when not null: codeLength
// bytes, set to the group marks of the rewriting (0 outside every group).
bool precheckRewriteBlocks(std::uint8_t* code, std::uint8_t* flags, std::uint32_t codeLength,
                           const std::uint16_t* handlerPcs, std::uint32_t handlerCount, std::uint32_t accessFlags,
                           const PoolResolver* resolver, std::uint8_t* groups = nullptr);

}  // namespace quor
