// The opcodes the pre-check rewriter reads and writes: the standard ones it fuses and
// the quick forms and superinstructions it emits or must leave alone.
#pragma once

#include <cstdint>

namespace quor::precheck_op {

// Runs are often named by their ends alone. Their values are consecutive, so an operand follows by
// subtraction: ICONST_5 - ICONST_0 is 5, and ILOAD_3 - ILOAD_0 is local 3.
constexpr std::uint8_t NOP = 0x00, ACONST_NULL = 0x01, ICONST_M1 = 0x02, ICONST_0 = 0x03, ICONST_1 = 0x04,
                       ICONST_5 = 0x08, BIPUSH = 0x10, LDC = 0x12;
constexpr std::uint8_t ILOAD = 0x15, ALOAD = 0x19, ILOAD_0 = 0x1a, ILOAD_3 = 0x1d, ALOAD_0 = 0x2a, ALOAD_3 = 0x2d;
constexpr std::uint8_t IALOAD = 0x2e, AALOAD = 0x32;
constexpr std::uint8_t ISTORE = 0x36, LSTORE = 0x37, FSTORE = 0x38, DSTORE = 0x39, ASTORE = 0x3a;
constexpr std::uint8_t ISTORE_0 = 0x3b, ISTORE_3 = 0x3e, LSTORE_0 = 0x3f, FSTORE_0 = 0x43, DSTORE_0 = 0x47,
                       ASTORE_0 = 0x4b, ASTORE_3 = 0x4e;
constexpr std::uint8_t IADD = 0x60, ISUB = 0x64, IINC = 0x84;
constexpr std::uint8_t IFEQ = 0x99, IFLE = 0x9e, IF_ICMPEQ = 0x9f, IF_ICMPLE = 0xa4, IF_ACMPEQ = 0xa5,
                       IF_ACMPNE = 0xa6, GOTO = 0xa7, JSR = 0xa8, TABLESWITCH = 0xaa, LOOKUPSWITCH = 0xab;
constexpr std::uint8_t GETFIELD = 0xb4, WIDE = 0xc4, IFNULL = 0xc6, IFNONNULL = 0xc7, GOTO_W = 0xc8, JSR_W = 0xc9;

// Values from here on lie above the standard instructions, which end with jsr_w at 0xc9, so they
// cannot clash with one in a class file.
constexpr std::uint8_t GETFIELD_QUICK = 0xcb, GETFIELD_QUICK_REF = 0xcc, GETFIELD2_QUICK = 0xcd;
constexpr std::uint8_t INVOKEVIRTUAL_QUICK = 0xd6, INVOKEINTERFACE_QUICK = 0xd9, ANEWARRAY_QUICK = 0xdb;

constexpr std::uint8_t IALOAD_LOCAL = 0xe0, AALOAD_LOCAL = 0xe1, IALOAD_LOCALS = 0xe2, AALOAD_LOCALS = 0xe3;
constexpr std::uint8_t LOCAL_ZERO = 0xe4, LOCAL_ONE = 0xe5, IADD_LOCAL = 0xe6, IADD_CONST = 0xe7, ISUB_LOCAL = 0xe8,
                       ISUB_CONST = 0xe9;
constexpr std::uint8_t GETFIELD_THIS = 0xea, GETFIELD_THIS_REF = 0xeb, NOP2 = 0xed;
// The six conditions keep the order of IFEQ to IFLE: iflt, 0x9b, is 2 past IFEQ, so its form on a
// local is 0xf0. Changing the order would turn one condition into another.
constexpr std::uint8_t IFEQ_LOCAL = 0xee, IFNE_LOCAL = 0xef, IFLE_LOCAL = 0xf3;
constexpr std::uint8_t IF_ICMPEQ_LOCALS = 0xf4, IF_ICMPNE_LOCALS = 0xf5, IF_ICMPLE_LOCALS = 0xf9;
// These six follow the forms on two locals and fill the byte range to its end, so no opcode can be
// added after them.
constexpr std::uint8_t IF_ICMPEQ_CONST = 0xfa, IF_ICMPLE_CONST = 0xff;

}  // namespace quor::precheck_op
