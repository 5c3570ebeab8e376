// The VM's instruction set: every opcode byte 0x00-0xff by name, with its length and
// operand layout. Bytecode in memory (ROM image, quickened RAM code, rewritten application
// code) uses exactly these byte values, so the interpreter, the slow path, the romizer, the
// pre-check rewriter and the stack-map code all read this one table.
#pragma once

#include <cstdint>

namespace quor {

enum Opcode : std::uint8_t {
  // Standard opcodes 0x00-0xc9.
  OP_NOP = 0x00, OP_ACONST_NULL = 0x01,
  OP_ICONST_M1 = 0x02, OP_ICONST_0 = 0x03, OP_ICONST_1 = 0x04, OP_ICONST_2 = 0x05,
  OP_ICONST_3 = 0x06, OP_ICONST_4 = 0x07, OP_ICONST_5 = 0x08,
  OP_LCONST_0 = 0x09, OP_LCONST_1 = 0x0a,
  OP_FCONST_0 = 0x0b, OP_FCONST_1 = 0x0c, OP_FCONST_2 = 0x0d, OP_DCONST_0 = 0x0e, OP_DCONST_1 = 0x0f,
  OP_BIPUSH = 0x10, OP_SIPUSH = 0x11, OP_LDC = 0x12, OP_LDC_W = 0x13, OP_LDC2_W = 0x14,
  OP_ILOAD = 0x15, OP_LLOAD = 0x16, OP_FLOAD = 0x17, OP_DLOAD = 0x18, OP_ALOAD = 0x19,
  OP_ILOAD_0 = 0x1a, OP_ILOAD_1 = 0x1b, OP_ILOAD_2 = 0x1c, OP_ILOAD_3 = 0x1d,
  OP_LLOAD_0 = 0x1e, OP_LLOAD_1 = 0x1f, OP_LLOAD_2 = 0x20, OP_LLOAD_3 = 0x21,
  OP_FLOAD_0 = 0x22, OP_FLOAD_1 = 0x23, OP_FLOAD_2 = 0x24, OP_FLOAD_3 = 0x25,
  OP_DLOAD_0 = 0x26, OP_DLOAD_1 = 0x27, OP_DLOAD_2 = 0x28, OP_DLOAD_3 = 0x29,
  OP_ALOAD_0 = 0x2a, OP_ALOAD_1 = 0x2b, OP_ALOAD_2 = 0x2c, OP_ALOAD_3 = 0x2d,
  OP_IALOAD = 0x2e, OP_LALOAD = 0x2f, OP_FALOAD = 0x30, OP_DALOAD = 0x31,
  OP_AALOAD = 0x32, OP_BALOAD = 0x33, OP_CALOAD = 0x34, OP_SALOAD = 0x35,
  OP_ISTORE = 0x36, OP_LSTORE = 0x37, OP_FSTORE = 0x38, OP_DSTORE = 0x39, OP_ASTORE = 0x3a,
  OP_ISTORE_0 = 0x3b, OP_ISTORE_1 = 0x3c, OP_ISTORE_2 = 0x3d, OP_ISTORE_3 = 0x3e,
  OP_LSTORE_0 = 0x3f, OP_LSTORE_1 = 0x40, OP_LSTORE_2 = 0x41, OP_LSTORE_3 = 0x42,
  OP_FSTORE_0 = 0x43, OP_FSTORE_1 = 0x44, OP_FSTORE_2 = 0x45, OP_FSTORE_3 = 0x46,
  OP_DSTORE_0 = 0x47, OP_DSTORE_1 = 0x48, OP_DSTORE_2 = 0x49, OP_DSTORE_3 = 0x4a,
  OP_ASTORE_0 = 0x4b, OP_ASTORE_1 = 0x4c, OP_ASTORE_2 = 0x4d, OP_ASTORE_3 = 0x4e,
  OP_IASTORE = 0x4f, OP_LASTORE = 0x50, OP_FASTORE = 0x51, OP_DASTORE = 0x52,
  OP_AASTORE = 0x53, OP_BASTORE = 0x54, OP_CASTORE = 0x55, OP_SASTORE = 0x56,
  OP_POP = 0x57, OP_POP2 = 0x58, OP_DUP = 0x59, OP_DUP_X1 = 0x5a, OP_DUP_X2 = 0x5b,
  OP_DUP2 = 0x5c, OP_DUP2_X1 = 0x5d, OP_DUP2_X2 = 0x5e, OP_SWAP = 0x5f,
  OP_IADD = 0x60, OP_LADD = 0x61, OP_FADD = 0x62, OP_DADD = 0x63,
  OP_ISUB = 0x64, OP_LSUB = 0x65, OP_FSUB = 0x66, OP_DSUB = 0x67,
  OP_IMUL = 0x68, OP_LMUL = 0x69, OP_FMUL = 0x6a, OP_DMUL = 0x6b,
  OP_IDIV = 0x6c, OP_LDIV = 0x6d, OP_FDIV = 0x6e, OP_DDIV = 0x6f,
  OP_IREM = 0x70, OP_LREM = 0x71, OP_FREM = 0x72, OP_DREM = 0x73,
  OP_INEG = 0x74, OP_LNEG = 0x75, OP_FNEG = 0x76, OP_DNEG = 0x77,
  OP_ISHL = 0x78, OP_LSHL = 0x79, OP_ISHR = 0x7a, OP_LSHR = 0x7b, OP_IUSHR = 0x7c, OP_LUSHR = 0x7d,
  OP_IAND = 0x7e, OP_LAND = 0x7f, OP_IOR = 0x80, OP_LOR = 0x81, OP_IXOR = 0x82, OP_LXOR = 0x83,
  OP_IINC = 0x84,
  OP_I2L = 0x85, OP_I2F = 0x86, OP_I2D = 0x87, OP_L2I = 0x88, OP_L2F = 0x89, OP_L2D = 0x8a,
  OP_F2I = 0x8b, OP_F2L = 0x8c, OP_F2D = 0x8d, OP_D2I = 0x8e, OP_D2L = 0x8f, OP_D2F = 0x90,
  OP_I2B = 0x91, OP_I2C = 0x92, OP_I2S = 0x93,
  OP_LCMP = 0x94, OP_FCMPL = 0x95, OP_FCMPG = 0x96, OP_DCMPL = 0x97, OP_DCMPG = 0x98,
  OP_IFEQ = 0x99, OP_IFNE = 0x9a, OP_IFLT = 0x9b, OP_IFGE = 0x9c, OP_IFGT = 0x9d, OP_IFLE = 0x9e,
  OP_IF_ICMPEQ = 0x9f, OP_IF_ICMPNE = 0xa0, OP_IF_ICMPLT = 0xa1, OP_IF_ICMPGE = 0xa2,
  OP_IF_ICMPGT = 0xa3, OP_IF_ICMPLE = 0xa4, OP_IF_ACMPEQ = 0xa5, OP_IF_ACMPNE = 0xa6,
  OP_GOTO = 0xa7, OP_JSR = 0xa8, OP_RET = 0xa9, OP_TABLESWITCH = 0xaa, OP_LOOKUPSWITCH = 0xab,
  OP_IRETURN = 0xac, OP_LRETURN = 0xad, OP_FRETURN = 0xae, OP_DRETURN = 0xaf,
  OP_ARETURN = 0xb0, OP_RETURN = 0xb1,
  OP_GETSTATIC = 0xb2, OP_PUTSTATIC = 0xb3, OP_GETFIELD = 0xb4, OP_PUTFIELD = 0xb5,
  OP_INVOKEVIRTUAL = 0xb6, OP_INVOKESPECIAL = 0xb7, OP_INVOKESTATIC = 0xb8,
  OP_INVOKEINTERFACE = 0xb9, OP_XXXUNUSEDXXX = 0xba,
  OP_NEW = 0xbb, OP_NEWARRAY = 0xbc, OP_ANEWARRAY = 0xbd, OP_ARRAYLENGTH = 0xbe, OP_ATHROW = 0xbf,
  OP_CHECKCAST = 0xc0, OP_INSTANCEOF = 0xc1, OP_MONITORENTER = 0xc2, OP_MONITOREXIT = 0xc3,
  OP_WIDE = 0xc4, OP_MULTIANEWARRAY = 0xc5, OP_IFNULL = 0xc6, OP_IFNONNULL = 0xc7,
  OP_GOTO_W = 0xc8, OP_JSR_W = 0xc9,

  // The debugger's breakpoint and the quick forms 0xca-0xdf.
  OP_BREAKPOINT = 0xca,
  OP_GETFIELD_QUICK = 0xcb,        // w16: word index of the field
  OP_GETFIELD_QUICK_REF = 0xcc,    // w16
  OP_GETFIELD2_QUICK = 0xcd,       // w16
  OP_PUTFIELD_QUICK = 0xce,        // w16
  OP_PUTFIELD2_QUICK = 0xcf,       // w16
  OP_GETSTATIC_QUICK = 0xd0,       // cp16 of a resolved field
  OP_GETSTATIC_QUICK_REF = 0xd1,   // cp16
  OP_GETSTATIC2_QUICK = 0xd2,      // cp16
  OP_PUTSTATIC_QUICK = 0xd3,       // cp16
  OP_PUTSTATIC2_QUICK = 0xd4,      // cp16
  OP_EXTENDED = 0xd5,              // sub-opcode, operands: the long superinstructions below
  OP_INVOKEVIRTUAL_QUICK = 0xd6,   // ic16: call-site cache index
  OP_INVOKESPECIAL_QUICK = 0xd7,   // cp16 of a resolved method
  OP_INVOKESTATIC_QUICK = 0xd8,    // cp16
  OP_INVOKEINTERFACE_QUICK = 0xd9, // ic16, count, zero byte
  OP_NEW_QUICK = 0xda,             // cp16 of a resolved class
  OP_ANEWARRAY_QUICK = 0xdb,       // ic16
  OP_MULTIANEWARRAY_QUICK = 0xdc,  // cp16, dims
  OP_CHECKCAST_QUICK = 0xdd,       // cp16
  OP_INSTANCEOF_QUICK = 0xde,      // cp16
  OP_CUSTOM_CODE = 0xdf,           // the one instruction of the custom-code pseudo-method

  // Superinstructions 0xe0-0xff. A local operand L is a byte offset from lp (slot x 4).
  OP_IALOAD_LOCAL = 0xe0,          // L index; array on the stack
  OP_AALOAD_LOCAL = 0xe1,          // L index
  OP_IALOAD_LOCALS = 0xe2,         // L array, L index
  OP_AALOAD_LOCALS = 0xe3,         // L array, L index
  OP_LOCAL_ZERO = 0xe4,            // L
  OP_LOCAL_ONE = 0xe5,             // L
  OP_IADD_LOCAL = 0xe6,            // L
  OP_IADD_CONST = 0xe7,            // s8
  OP_ISUB_LOCAL = 0xe8,            // L
  OP_ISUB_CONST = 0xe9,            // s8
  OP_GETFIELD_THIS = 0xea,         // zero byte, word index w (u8)
  OP_GETFIELD_THIS_REF = 0xeb,     // zero byte, w
  OP_PUTFIELD_THIS_LOCAL = 0xec,   // L, zero byte, w
  OP_NOP2 = 0xed,                  // one byte not read
  OP_IFEQ_LOCAL = 0xee,            // L, off16 (ifeq_local..ifle_local in if<cond> order)
  OP_IFNE_LOCAL = 0xef,
  OP_IFLT_LOCAL = 0xf0,
  OP_IFGE_LOCAL = 0xf1,
  OP_IFGT_LOCAL = 0xf2,
  OP_IFLE_LOCAL = 0xf3,
  OP_IF_ICMPEQ_LOCALS = 0xf4,      // L a, L b, off16
  OP_IF_ICMPNE_LOCALS = 0xf5,
  OP_IF_ICMPLT_LOCALS = 0xf6,
  OP_IF_ICMPGE_LOCALS = 0xf7,
  OP_IF_ICMPGT_LOCALS = 0xf8,
  OP_IF_ICMPLE_LOCALS = 0xf9,
  OP_IF_ICMPEQ_CONST = 0xfa,       // L a, s8 c, off16
  OP_IF_ICMPNE_CONST = 0xfb,
  OP_IF_ICMPLT_CONST = 0xfc,
  OP_IF_ICMPGE_CONST = 0xfd,
  OP_IF_ICMPGT_CONST = 0xfe,
  OP_IF_ICMPLE_CONST = 0xff,
};

// What follows the opcode byte.
enum class Operands : std::uint8_t {
  None,
  LocalU8,           // unsigned local slot (iload, ret, ...)
  ConstS8,           // signed byte (bipush; iadd_const, isub_const)
  ConstS16,          // signed short (sipush)
  PoolU8,            // ldc
  PoolU16,           // cp16 (standard resolving forms and the cp16 quick forms)
  Iinc,              // unsigned local slot, signed byte
  Branch16,          // off16 from the opcode
  Branch32,          // goto_w, jsr_w
  TableSwitch,       // padded, variable length
  LookupSwitch,      // padded, variable length
  Interface,         // cp16, count, zero byte
  NewArrayType,      // type code byte
  MultiArray,        // cp16, dims
  Wide,              // modified opcode, u16 local (and s16 for iinc): 4 or 6 bytes
  FieldWord16,       // w16 of an instance field
  CallSite16,        // ic16
  InterfaceQuick,    // ic16, count, zero byte
  Local,             // L
  LocalPair,         // L, L
  ThisField,         // zero byte, w (u8)
  ThisFieldLocal,    // L, zero byte, w (u8)
  Filler,            // one byte not read
  LocalBranch,       // L, off16
  LocalPairBranch,   // L, L, off16
  LocalConstBranch,  // L, s8, off16
  Extended,          // sub-opcode and its operands: 3 to 7 bytes (see extendedLength)
  Illegal,           // the loop has no handler for this opcode
};

struct OpcodeInfo {
  const char* name;
  std::uint8_t length;     // bytes including the opcode; 0 when variable (switches, wide)
  Operands operands;
  bool slowPath;           // handed to SlowInterpret by the loop
  std::int8_t branchAt;    // offset of the branch operand from the opcode, -1 for none
  std::int8_t branchBase;  // branch target = opcode address + branchBase + offset
};

namespace opcodes_detail {

struct Row {
  const char* name;
  std::uint8_t length;
  Operands operands;
};

inline constexpr Row kRows[256] = {
    {"nop", 1, Operands::None}, {"aconst_null", 1, Operands::None},
    {"iconst_m1", 1, Operands::None}, {"iconst_0", 1, Operands::None}, {"iconst_1", 1, Operands::None},
    {"iconst_2", 1, Operands::None}, {"iconst_3", 1, Operands::None}, {"iconst_4", 1, Operands::None},
    {"iconst_5", 1, Operands::None}, {"lconst_0", 1, Operands::None}, {"lconst_1", 1, Operands::None},
    {"fconst_0", 1, Operands::None}, {"fconst_1", 1, Operands::None}, {"fconst_2", 1, Operands::None},
    {"dconst_0", 1, Operands::None}, {"dconst_1", 1, Operands::None},
    // 0x10
    {"bipush", 2, Operands::ConstS8}, {"sipush", 3, Operands::ConstS16}, {"ldc", 2, Operands::PoolU8},
    {"ldc_w", 3, Operands::PoolU16}, {"ldc2_w", 3, Operands::PoolU16},
    {"iload", 2, Operands::LocalU8}, {"lload", 2, Operands::LocalU8}, {"fload", 2, Operands::LocalU8},
    {"dload", 2, Operands::LocalU8}, {"aload", 2, Operands::LocalU8},
    {"iload_0", 1, Operands::None}, {"iload_1", 1, Operands::None}, {"iload_2", 1, Operands::None},
    {"iload_3", 1, Operands::None}, {"lload_0", 1, Operands::None}, {"lload_1", 1, Operands::None},
    // 0x20
    {"lload_2", 1, Operands::None}, {"lload_3", 1, Operands::None},
    {"fload_0", 1, Operands::None}, {"fload_1", 1, Operands::None}, {"fload_2", 1, Operands::None},
    {"fload_3", 1, Operands::None}, {"dload_0", 1, Operands::None}, {"dload_1", 1, Operands::None},
    {"dload_2", 1, Operands::None}, {"dload_3", 1, Operands::None},
    {"aload_0", 1, Operands::None}, {"aload_1", 1, Operands::None}, {"aload_2", 1, Operands::None},
    {"aload_3", 1, Operands::None}, {"iaload", 1, Operands::None}, {"laload", 1, Operands::None},
    // 0x30
    {"faload", 1, Operands::None}, {"daload", 1, Operands::None}, {"aaload", 1, Operands::None},
    {"baload", 1, Operands::None}, {"caload", 1, Operands::None}, {"saload", 1, Operands::None},
    {"istore", 2, Operands::LocalU8}, {"lstore", 2, Operands::LocalU8}, {"fstore", 2, Operands::LocalU8},
    {"dstore", 2, Operands::LocalU8}, {"astore", 2, Operands::LocalU8},
    {"istore_0", 1, Operands::None}, {"istore_1", 1, Operands::None}, {"istore_2", 1, Operands::None},
    {"istore_3", 1, Operands::None}, {"lstore_0", 1, Operands::None},
    // 0x40
    {"lstore_1", 1, Operands::None}, {"lstore_2", 1, Operands::None}, {"lstore_3", 1, Operands::None},
    {"fstore_0", 1, Operands::None}, {"fstore_1", 1, Operands::None}, {"fstore_2", 1, Operands::None},
    {"fstore_3", 1, Operands::None}, {"dstore_0", 1, Operands::None}, {"dstore_1", 1, Operands::None},
    {"dstore_2", 1, Operands::None}, {"dstore_3", 1, Operands::None},
    {"astore_0", 1, Operands::None}, {"astore_1", 1, Operands::None}, {"astore_2", 1, Operands::None},
    {"astore_3", 1, Operands::None}, {"iastore", 1, Operands::None},
    // 0x50
    {"lastore", 1, Operands::None}, {"fastore", 1, Operands::None}, {"dastore", 1, Operands::None},
    {"aastore", 1, Operands::None}, {"bastore", 1, Operands::None}, {"castore", 1, Operands::None},
    {"sastore", 1, Operands::None}, {"pop", 1, Operands::None}, {"pop2", 1, Operands::None},
    {"dup", 1, Operands::None}, {"dup_x1", 1, Operands::None}, {"dup_x2", 1, Operands::None},
    {"dup2", 1, Operands::None}, {"dup2_x1", 1, Operands::None}, {"dup2_x2", 1, Operands::None},
    {"swap", 1, Operands::None},
    // 0x60
    {"iadd", 1, Operands::None}, {"ladd", 1, Operands::None}, {"fadd", 1, Operands::None},
    {"dadd", 1, Operands::None}, {"isub", 1, Operands::None}, {"lsub", 1, Operands::None},
    {"fsub", 1, Operands::None}, {"dsub", 1, Operands::None}, {"imul", 1, Operands::None},
    {"lmul", 1, Operands::None}, {"fmul", 1, Operands::None}, {"dmul", 1, Operands::None},
    {"idiv", 1, Operands::None}, {"ldiv", 1, Operands::None}, {"fdiv", 1, Operands::None},
    {"ddiv", 1, Operands::None},
    // 0x70
    {"irem", 1, Operands::None}, {"lrem", 1, Operands::None}, {"frem", 1, Operands::None},
    {"drem", 1, Operands::None}, {"ineg", 1, Operands::None}, {"lneg", 1, Operands::None},
    {"fneg", 1, Operands::None}, {"dneg", 1, Operands::None}, {"ishl", 1, Operands::None},
    {"lshl", 1, Operands::None}, {"ishr", 1, Operands::None}, {"lshr", 1, Operands::None},
    {"iushr", 1, Operands::None}, {"lushr", 1, Operands::None}, {"iand", 1, Operands::None},
    {"land", 1, Operands::None},
    // 0x80
    {"ior", 1, Operands::None}, {"lor", 1, Operands::None}, {"ixor", 1, Operands::None},
    {"lxor", 1, Operands::None}, {"iinc", 3, Operands::Iinc}, {"i2l", 1, Operands::None},
    {"i2f", 1, Operands::None}, {"i2d", 1, Operands::None}, {"l2i", 1, Operands::None},
    {"l2f", 1, Operands::None}, {"l2d", 1, Operands::None}, {"f2i", 1, Operands::None},
    {"f2l", 1, Operands::None}, {"f2d", 1, Operands::None}, {"d2i", 1, Operands::None},
    {"d2l", 1, Operands::None},
    // 0x90
    {"d2f", 1, Operands::None}, {"i2b", 1, Operands::None}, {"i2c", 1, Operands::None},
    {"i2s", 1, Operands::None}, {"lcmp", 1, Operands::None}, {"fcmpl", 1, Operands::None},
    {"fcmpg", 1, Operands::None}, {"dcmpl", 1, Operands::None}, {"dcmpg", 1, Operands::None},
    {"ifeq", 3, Operands::Branch16}, {"ifne", 3, Operands::Branch16}, {"iflt", 3, Operands::Branch16},
    {"ifge", 3, Operands::Branch16}, {"ifgt", 3, Operands::Branch16}, {"ifle", 3, Operands::Branch16},
    {"if_icmpeq", 3, Operands::Branch16},
    // 0xa0
    {"if_icmpne", 3, Operands::Branch16}, {"if_icmplt", 3, Operands::Branch16},
    {"if_icmpge", 3, Operands::Branch16}, {"if_icmpgt", 3, Operands::Branch16},
    {"if_icmple", 3, Operands::Branch16}, {"if_acmpeq", 3, Operands::Branch16},
    {"if_acmpne", 3, Operands::Branch16}, {"goto", 3, Operands::Branch16},
    {"jsr", 3, Operands::Branch16}, {"ret", 2, Operands::LocalU8},
    {"tableswitch", 0, Operands::TableSwitch}, {"lookupswitch", 0, Operands::LookupSwitch},
    {"ireturn", 1, Operands::None}, {"lreturn", 1, Operands::None}, {"freturn", 1, Operands::None},
    {"dreturn", 1, Operands::None},
    // 0xb0
    {"areturn", 1, Operands::None}, {"return", 1, Operands::None},
    {"getstatic", 3, Operands::PoolU16}, {"putstatic", 3, Operands::PoolU16},
    {"getfield", 3, Operands::PoolU16}, {"putfield", 3, Operands::PoolU16},
    {"invokevirtual", 3, Operands::PoolU16}, {"invokespecial", 3, Operands::PoolU16},
    {"invokestatic", 3, Operands::PoolU16}, {"invokeinterface", 5, Operands::Interface},
    {"xxxunusedxxx", 1, Operands::Illegal}, {"new", 3, Operands::PoolU16},
    {"newarray", 2, Operands::NewArrayType}, {"anewarray", 3, Operands::PoolU16},
    {"arraylength", 1, Operands::None}, {"athrow", 1, Operands::None},
    // 0xc0
    {"checkcast", 3, Operands::PoolU16}, {"instanceof", 3, Operands::PoolU16},
    {"monitorenter", 1, Operands::None}, {"monitorexit", 1, Operands::None},
    {"wide", 0, Operands::Wide}, {"multianewarray", 4, Operands::MultiArray},
    {"ifnull", 3, Operands::Branch16}, {"ifnonnull", 3, Operands::Branch16},
    {"goto_w", 5, Operands::Branch32}, {"jsr_w", 5, Operands::Branch32},
    {"breakpoint", 1, Operands::None},
    {"getfield_quick", 3, Operands::FieldWord16}, {"getfield_quick_ref", 3, Operands::FieldWord16},
    {"getfield2_quick", 3, Operands::FieldWord16}, {"putfield_quick", 3, Operands::FieldWord16},
    {"putfield2_quick", 3, Operands::FieldWord16},
    // 0xd0
    {"getstatic_quick", 3, Operands::PoolU16}, {"getstatic_quick_ref", 3, Operands::PoolU16},
    {"getstatic2_quick", 3, Operands::PoolU16}, {"putstatic_quick", 3, Operands::PoolU16},
    {"putstatic2_quick", 3, Operands::PoolU16}, {"extended", 3, Operands::Extended},
    {"invokevirtual_quick", 3, Operands::CallSite16}, {"invokespecial_quick", 3, Operands::PoolU16},
    {"invokestatic_quick", 3, Operands::PoolU16}, {"invokeinterface_quick", 5, Operands::InterfaceQuick},
    {"new_quick", 3, Operands::PoolU16}, {"anewarray_quick", 3, Operands::CallSite16},
    {"multianewarray_quick", 4, Operands::MultiArray}, {"checkcast_quick", 3, Operands::PoolU16},
    {"instanceof_quick", 3, Operands::PoolU16}, {"custom_code", 1, Operands::None},
    // 0xe0
    {"iaload_local", 2, Operands::Local}, {"aaload_local", 2, Operands::Local},
    {"iaload_locals", 3, Operands::LocalPair}, {"aaload_locals", 3, Operands::LocalPair},
    {"local_zero", 2, Operands::Local}, {"local_one", 2, Operands::Local},
    {"iadd_local", 2, Operands::Local}, {"iadd_const", 2, Operands::ConstS8},
    {"isub_local", 2, Operands::Local}, {"isub_const", 2, Operands::ConstS8},
    {"getfield_this", 3, Operands::ThisField}, {"getfield_this_ref", 3, Operands::ThisField},
    {"putfield_this_local", 4, Operands::ThisFieldLocal}, {"nop2", 2, Operands::Filler},
    {"ifeq_local", 4, Operands::LocalBranch}, {"ifne_local", 4, Operands::LocalBranch},
    // 0xf0
    {"iflt_local", 4, Operands::LocalBranch}, {"ifge_local", 4, Operands::LocalBranch},
    {"ifgt_local", 4, Operands::LocalBranch}, {"ifle_local", 4, Operands::LocalBranch},
    {"if_icmpeq_locals", 5, Operands::LocalPairBranch}, {"if_icmpne_locals", 5, Operands::LocalPairBranch},
    {"if_icmplt_locals", 5, Operands::LocalPairBranch}, {"if_icmpge_locals", 5, Operands::LocalPairBranch},
    {"if_icmpgt_locals", 5, Operands::LocalPairBranch}, {"if_icmple_locals", 5, Operands::LocalPairBranch},
    {"if_icmpeq_const", 5, Operands::LocalConstBranch}, {"if_icmpne_const", 5, Operands::LocalConstBranch},
    {"if_icmplt_const", 5, Operands::LocalConstBranch}, {"if_icmpge_const", 5, Operands::LocalConstBranch},
    {"if_icmpgt_const", 5, Operands::LocalConstBranch}, {"if_icmple_const", 5, Operands::LocalConstBranch},
};

// The loop hands these to SlowInterpret: resolving forms and rare instructions.
constexpr bool isSlowPath(unsigned op) {
  return (op >= 0xb2 && op <= 0xb9) || op == 0xbb || op == 0xbc || op == 0xbd || op == 0xc0 || op == 0xc1 ||
         op == 0xc4 || op == 0xc5 || op == 0xdf;
}

constexpr OpcodeInfo makeInfo(unsigned op) {
  const Row& r = kRows[op];
  std::int8_t at = -1, base = 0;
  switch (r.operands) {
    case Operands::Branch16: case Operands::Branch32: at = 1; base = 0; break;
    // A superinstruction's branch base is the byte where the replaced branch opcode stood.
    case Operands::LocalBranch: at = 2; base = 1; break;
    case Operands::LocalPairBranch: case Operands::LocalConstBranch: at = 3; base = 2; break;
    default: break;
  }
  return OpcodeInfo{r.name, r.length, r.operands, isSlowPath(op), at, base};
}

template <unsigned... I>
struct Table {
  static constexpr OpcodeInfo rows[256] = {makeInfo(I)...};
};

template <unsigned N, unsigned... I>
struct MakeTable : MakeTable<N - 1, N - 1, I...> {};
template <unsigned... I>
struct MakeTable<0, I...> {
  using type = Table<I...>;
  template <template <unsigned...> class Other>
  using Of = Other<I...>;
};

}  // namespace opcodes_detail

// Name, length, operands and branch layout of every opcode byte.
inline constexpr const OpcodeInfo* kOpcodeInfo = opcodes_detail::MakeTable<256>::type::rows;

inline const OpcodeInfo& opcodeInfo(std::uint8_t op) { return kOpcodeInfo[op]; }

// Number of superinstructions and the first of them.
inline constexpr unsigned kFirstSuperinstruction = 0xe0;
inline constexpr unsigned kSuperinstructionCount = 32;

// Superinstructions behind the prefix OP_EXTENDED: the pre-check rewriter fuses
// long-arithmetic, floating-point and array sequences of application code into them (the
// one-byte opcode space is full). Sub-opcodes below 0x30 take one operand byte (3 bytes in
// all), those from 0x30 none (2 bytes), those from 0x40 two, those from 0x60 none, those
// from 0x80 three (the float ones from 0x97 two) and those from 0xa0 none again; those from
// 0xc0 to 0xef branch. The later forms took whatever sub-opcodes were free, so their operand
// layouts do not follow the range they sit in: kExtendedInfo (describeExtended) has every
// form's shape. Every sub-opcode is taken: i2s; sastore shares the form of i2c; castore.
// The forms without an operand that name a local (0 to 3) hold it in the sub-opcode's two
// low bits.
// An operand byte "ab" packs two long locals, slot a in the high and slot b in the low
// four bits; a long local n covers slots n and n + 1.
// The floating-point forms come in the order of kFloatOps (add, sub, mul, div), floats
// first, then doubles: kind 4 * double + op.
enum ExtendedOp : std::uint8_t {
  // lload a; lload b; l<op>  ->  operand ab
  EXT_LADD_LOCALS = 0x00,
  EXT_LSUB_LOCALS = 0x01,
  EXT_LMUL_LOCALS = 0x02,
  EXT_LAND_LOCALS = 0x03,
  EXT_LOR_LOCALS = 0x04,
  EXT_LXOR_LOCALS = 0x05,
  EXT_LCMP_LOCALS = 0x06,  // pushes lcmp's int
  // lload a; <constant k below 16>; l<shift>  ->  operand a<<4 | k
  EXT_LSHL_LOCAL_CONST = 0x07,
  EXT_LSHR_LOCAL_CONST = 0x08,
  EXT_LUSHR_LOCAL_CONST = 0x09,
  // aload a; iload b; <b|c|s>aload  ->  operand ab (int slots)
  EXT_BALOAD_LOCALS = 0x0a,
  EXT_CALOAD_LOCALS = 0x0b,
  EXT_SALOAD_LOCALS = 0x0c,
  // iload a; <constant k from -1 to 14>; i<op>  ->  operand a<<4 | (k + 1), in the order of
  // kIntConstantOps (add, sub, mul, div, rem, shl, shr, ushr, and, or, xor)
  EXT_IADD_LOCAL_SMALL = 0x0d,
  EXT_INT_SMALL_END = 0x18,
  // <f|d>load a; <f|d>load b; <f|d><op>  ->  operand ab, eight kinds
  EXT_FADD_LOCALS = 0x18,
  // ldc k; f<op>  ->  k (u8 pool index of a float constant): the stack's float with it
  EXT_FADD_POOL = 0x20,
  // iload a; i2f|i2d  ->  operand a (u8 slot)
  EXT_I2F_LOCAL = 0x24,
  EXT_I2D_LOCAL = 0x25,
  // i<op>; istore n  ->  operand n (u8 slot), in the order of kIntStoreOps
  EXT_IADD_ISTORE = 0x26,
  // invokestatic java/lang/Math.sqrt  ->  a byte not read: the square root of the stack's double
  EXT_MATH_SQRT = 0x2f,
  EXT_ONE_OPERAND_END = 0x30,
  // aaload; aastore  ->  no operand (2 bytes): an element copied between reference arrays
  EXT_AALOAD_AASTORE = 0x30,
  // i2b; bastore, and i2c; castore or i2s; sastore  ->  no operand: the store keeps the low
  // bits alone, so one form serves both 16-bit stores
  EXT_I2B_BASTORE = 0x31,
  EXT_I2C_CASTORE = 0x32,
  // iload_n; i2f|i2d  ->  no operand, EXT_ILOAD_I2F + n and EXT_ILOAD_I2D + n
  EXT_ILOAD_I2F = 0x34,
  EXT_ILOAD_I2D = 0x38,
  EXT_NO_OPERAND_END = 0x3c,
  // Double chains kept in registers from the first operand to the stored result, each with
  // its operands' shape of its own (kExtendedInfo). Operations by their index in kFloatOps.
  // d<op1>; d<op2>; dstore n (n below 16)  ->  operand op1<<6 | op2<<4 | n: the stack's c, a, b
  // (b on top) give c op2 (a op1 b) (3 bytes)
  EXT_DOPS_DSTORE = 0x3c,
  // The float twins of the double chains, each result rounded to float as the unfused code
  // rounds it:
  // f<op1>; f<op2>; fstore n (n below 16)  ->  operand op1<<6 | op2<<4 | n: the stack's c, a, b
  // (b on top) give c op2 (a op1 b) (3 bytes)
  EXT_FOPS_FSTORE = 0x3d,
  // iload a; i2f; iload b; i2f; f<op>  ->  operands a, b (u8 slots), op: the two ints converted
  // and combined (5 bytes)
  EXT_I2F_LOCALS_OP = 0x3e,
  // lload a; bipush k; l<shift>  ->  operands a (u8 slot), k
  EXT_LSHL_LOCAL_BYTE = 0x40,
  EXT_LSHR_LOCAL_BYTE = 0x41,
  EXT_LUSHR_LOCAL_BYTE = 0x42,
  // iload a; bipush k; i<op>  ->  operands a (u8 slot), k (s8), ops as above
  EXT_IADD_LOCAL_BYTE = 0x43,
  EXT_INT_BYTE_END = 0x4e,
  // ldc2_w k; d<op>  ->  cp16 of a double constant: the stack's double with it
  EXT_DADD_POOL = 0x4e,
  // sipush k; i<op>  ->  k (s16): the stack's int with it, ops as for the int locals
  EXT_IADD_SHORT = 0x52,
  EXT_TWO_OPERANDS_END = 0x5d,
  // iload a; i2d; dstore b  ->  operands a, b (u8 slots): the int converted straight into the
  // double local (4 bytes)
  EXT_I2D_DSTORE = 0x5d,
  // <f|d>load_n; <f|d><op>  ->  no operand, EXT_FLOAD_FADD + 4 * kind + n: the stack's value
  // with local n
  EXT_FLOAD_FADD = 0x60,
  EXT_LOCAL_OP_END = 0x80,
  // lload a; ldc2_w k; l<op>  ->  operands a (u8 slot), cp16 of the long constant
  EXT_LADD_LOCAL_POOL = 0x80,
  EXT_LSUB_LOCAL_POOL = 0x81,
  EXT_LMUL_LOCAL_POOL = 0x82,
  EXT_LAND_LOCAL_POOL = 0x83,
  EXT_LOR_LOCAL_POOL = 0x84,
  EXT_LXOR_LOCAL_POOL = 0x85,
  EXT_LDIV_LOCAL_POOL = 0x86,
  EXT_LREM_LOCAL_POOL = 0x87,
  // iload a; sipush k; i<op>  ->  operands a (u8 slot), k (s16), ops as above
  EXT_IADD_LOCAL_SHORT = 0x88,
  EXT_INT_SHORT_END = 0x93,
  // dload a; ldc2_w k; d<op>  ->  operands a (u8 slot), cp16 of a double constant (5 bytes)
  EXT_DADD_LOCAL_POOL = 0x93,
  // fload a; ldc k; f<op>  ->  operands a (u8 slot), k (u8 pool index of a float): 4 bytes
  EXT_FADD_LOCAL_POOL = 0x97,
  EXT_THREE_OPERANDS_END = 0x9b,
  // dconst_k; dload a; d<op1>; d<op2>; dstore b  ->  operands op1<<6 | op2<<4 | k, a, b (u8
  // slots): the stack's s gives s op2 (k op1 local a), stored into b (5 bytes)
  EXT_DCONST_OPS_DSTORE = 0x9b,
  // iload a; i2d; iload b; i2d; d<op>  ->  operands a, b (u8 slots), op: the two ints
  // converted and combined (5 bytes)
  EXT_I2D_LOCALS_OP = 0x9c,
  // <f|d><op>; <f|d>store_n  ->  no operand, EXT_FADD_FSTORE + 4 * kind + n
  EXT_FADD_FSTORE = 0xa0,
  EXT_OP_STORE_END = 0xc0,
  // iload a; aload b; arraylength; if_icmp<cond>  ->  operand ab (slots below 16), off16
  // counted from the byte where if_icmp<cond> stood (the byte before the offset's), in
  // if<cond> order: the loop test `i < array.length`.
  EXT_IF_ICMPEQ_LENGTH = 0xc0,
  EXT_IF_ICMPNE_LENGTH = 0xc1,
  EXT_IF_ICMPLT_LENGTH = 0xc2,
  EXT_IF_ICMPGE_LENGTH = 0xc3,
  EXT_IF_ICMPGT_LENGTH = 0xc4,
  EXT_IF_ICMPLE_LENGTH = 0xc5,
  // aload a; instanceof k; ifeq|ifne  ->  operands a (u8 slot), cp16 of the class, off16
  // counted from the byte where the if stood: the class test `if (o instanceof C)`.
  EXT_INSTANCEOF_IFEQ = 0xc6,
  EXT_INSTANCEOF_IFNE = 0xc7,
  // lload a; lload b; lcmp; if<cond>  ->  operand ab, off16 counted from +2, in if<cond> order
  EXT_LCMP_LOCALS_IFEQ = 0xc8,
  // <l|f|d>cmp<l|g>; if<cond>  ->  off16 counted from +1 (where the if stood); six conditions
  // each in if<cond> order for lcmp, fcmpl, fcmpg, dcmpl and dcmpg
  EXT_LCMP_IFEQ = 0xce,
  EXT_FCMPL_IFEQ = 0xd4,
  EXT_FCMPG_IFEQ = 0xda,
  EXT_DCMPL_IFEQ = 0xe0,
  EXT_DCMPG_IFEQ = 0xe6,
  // The comparisons of a local with a constant, the condition (in if<cond> order) in the
  // three high bits of the first operand and the local (below 32) in its low five bits:
  // iload a; ldc k; if_icmp<cond>  ->  operands cond<<5 | a, k (u8 pool index of an int), off16
  EXT_IF_ICMP_POOL = 0xec,
  // fload a; ldc k; fcmp<l|g>; if<cond>  ->  operands cond<<5 | a, k (of a float), off16
  EXT_IF_FCMPL_POOL = 0xed,
  EXT_IF_FCMPG_POOL = 0xee,
  // iload a; sipush k; if_icmp<cond>  ->  operands cond<<5 | a, k (s16), off16
  EXT_IF_ICMP_SHORT = 0xef,
  EXT_BRANCHES_END = 0xf0,
  // dload a; ldc2_w k; d<op1>; dload b; d<op2>  ->  operands a (u8 slot), cp16 of a double
  // constant, op1<<6 | op2<<4 | b (b below 16): (local a op1 k) op2 local b, and the same
  // followed by invokestatic Math.sqrt with its root (6 bytes each)
  EXT_DLOCAL_POOL_LOCAL = 0xf0,
  EXT_DLOCAL_POOL_LOCAL_SQRT = 0xf1,
  // dload a; ldc2_w k; d<op1>; dconst_j; dload b; d<op2>; d<op3>; dstore c  ->  operands a, cp16
  // of a double constant, op1<<6 | op2<<4 | op3<<2 | j, b, c (u8 slots): (local a op1 k) op3
  // (j op2 local b) stored into c, as in x = x * r * (1.0 - x) (8 bytes)
  EXT_DLOCAL_POOL_CONST_DSTORE = 0xf2,
  // fload a; ldc k; f<op1>; fconst_j; fload b; f<op2>; f<op3>; fstore c  ->  operands a, k (u8
  // pool index of a float), op1<<6 | op2<<4 | op3<<2 | j (j from 0 to 2), b, c (u8 slots):
  // (local a op1 k) op3 (j op2 local b) stored into c (7 bytes)
  EXT_FLOCAL_POOL_CONST_FSTORE = 0xf7,
  // Statement-sized forms, each in the range of its operand count:
  // lload a; <iconst|bipush k>; l<shift>; lxor  ->  operands a (u8 slot), kind<<6 | k & 63 (kind 0
  // lshl, 1 lshr, 2 lushr): the stack's long xor the shifted local
  EXT_LXOR_SHIFTED_LOCAL = 0x5e,
  // aload a; iload b; aload c; iload d; <iconst k from -1 to 14>; i<op>; aaload; aastore  ->
  // operands ab, cd, op<<4 | (k + 1) (slots below 16, op an index into kIntConstantOps):
  // the element copy a[b] = c[d op k]
  EXT_AASTORE_INDEXED = 0x9d,
  // iload a; i2l; l<add|sub>; lstore n  ->  operands n (u8 slot), a (u8 slot), 0 add or 1 sub:
  // the stack's long with the int local, stored into long local n
  EXT_LADD_INT_LSTORE = 0x9e,
  // aload a; iload b; baload; <iconst|bipush|sipush k>; iand  ->  operands ab (slots below 16), k (s16)
  EXT_BALOAD_MASKED = 0x9f,
  // iload a; <ldc k|sipush k>; iload b; imul; if_icmp<cond>  ->  operands cond<<5 | a, k (u8 pool
  // index of an int, or s16), b (u8 slot), off16 counted from the byte where the if stood: the
  // loop test `i < n * m`
  EXT_IF_ICMP_SCALED_POOL = 0xf8,
  EXT_IF_ICMP_SCALED_SHORT = 0xf9,
  // iload a; <iconst|bipush|sipush k>; iand; if<cond>  ->  operands cond<<5 | a, k (s16), off16:
  // the bit test `(i & mask) == 0`
  EXT_IF_MASKED = 0xfa,
  // Long statements stored into a long local, their operations 3-bit indexes into kLongOps
  // (add, sub, mul, and, or, xor, then div and rem where a form allows them):
  // lload a; ldc2_w k1; l<op1>; ldc2_w k2; l<op2>; lstore d  ->  operands a (u8 slot), cp16 k1,
  // cp16 k2, op1<<4 | op2 (neither a division), d (u8 slot): d = (a op1 k1) op2 k2, the step of
  // a linear-congruential generator (9 bytes)
  EXT_LLOCAL_POOL_POOL_LSTORE = 0xf3,
  // lload s; lload x; ldc2_w k; l<op2>; l<op1>; lstore d  ->  operands s, x (u8 slots), cp16 k,
  // op1<<4 | op2 (op1 no division), d (u8 slot): d = s op1 (x op2 k), as in sum += x % k (8 bytes)
  EXT_LLOCALS_POOL_LSTORE = 0xf4,
  // lload s; lload x; <iconst|bipush k>; l<shift>; l<op>; lstore d  ->  operands sx, kind<<6 | k & 63
  // (kind 0 lshl, 1 lshr, 2 lushr), op<<4 | d (slots below 16, op no division):
  // d = s op (x shifted by k), as in sum ^= x << 3 (5 bytes)
  EXT_LLOCAL_SHIFTED_LSTORE = 0xf5,
  // lload a; <iconst|bipush k>; l<shift>; lstore d  ->  operands ad (slots below 16),
  // kind<<6 | k & 63: d = a shifted by k (4 bytes)
  EXT_LSHIFT_LSTORE = 0xf6,
  // Array and int statements of loops, slots below 16:
  // iload a; iload b; <iadd|isub>; istore c  ->  operands ab, sub<<4 | c: c = a + b or a - b (4 bytes)
  EXT_IADD_LOCALS_ISTORE = 0xfd,
  // aload a; iload i; iaload; iload v; if_icmp<cond>  ->  operands ai, cond<<5 | v (v below 32),
  // off16: the element against a local, as in `a[j] > v` (6 bytes)
  EXT_IF_IALOAD_LOCAL = 0xfe,
  // aload a; iload i; <iconst|bipush k>; bastore  ->  operands ai, k (s8): a[i] = k (4 bytes)
  EXT_BASTORE_LOCALS_CONST = 0xff,
  // aload a; iload b; <iconst|bipush k>; <iadd|isub>; aload c; iload d; iaload; iastore  ->
  // operands ab, cd, j (s8, k or -k): the element copy a[b + j] = c[d] of int arrays (5 bytes)
  EXT_IASTORE_INDEXED = 0xfc,
  // lload a; lload b; l<op>; lstore d  ->  operands ab, op<<4 | d (slots below 16, op no
  // division): d = a op b, as in sum += c (4 bytes)
  EXT_LLOCALS_LSTORE = 0x3f,
  // lload a; ldc2_w k; l<op>; lstore d  ->  operands ad (slots below 16), cp16 k, op (no
  // division): d = a op k, as in b += 2L (6 bytes)
  EXT_LLOCAL_POOL_LSTORE = 0x5f,
  // <f|d>load s; <f|d>const_k; iload a; i2<f|d>; iload b; i2<f|d>; <f|d><op0>; <f|d><op1>;
  // <f|d><op2>; <f|d>store t  ->  operands s, a, b, t (u8 slots), op0<<6 | op1<<4 | op2<<2 | k:
  // t = s op2 (k op1 (a op0 b)) with a and b converted, as in sum += 1.0 / ((double) i * i)
  // (7 bytes)
  EXT_I2F_TERM_FSTORE = 0x33,
  EXT_I2D_TERM_DSTORE = 0xfb,
};

// The long operations of the statement forms, in operand order; the two divisions last.
inline constexpr std::uint8_t kLongOps[] = {0x61, 0x65, 0x69, 0x7f, 0x81, 0x83, 0x6d, 0x71};
inline constexpr unsigned kLongDivisionOps = 6;

// The int operations of the local-and-constant forms, in sub-opcode order.
inline constexpr std::uint8_t kIntConstantOps[] = {0x60, 0x64, 0x68, 0x6c, 0x70, 0x78, 0x7a, 0x7c, 0x7e, 0x80, 0x82};
// Those of the forms that store their result, which cannot throw (no division).
inline constexpr std::uint8_t kIntStoreOps[] = {0x60, 0x64, 0x68, 0x78, 0x7a, 0x7c, 0x7e, 0x80, 0x82};
// The floating-point operations of the extended forms, in sub-opcode order.
inline constexpr std::uint8_t kFloatOps[] = {0x62, 0x66, 0x6a, 0x6e};
// The kind (4 * double + op, op an index into kFloatOps) of a floating-point instruction:
// fadd ... fdiv, dadd ... ddiv; -1 for another.
constexpr int floatOpKind(std::uint8_t op) {
  for (int i = 0; i < 4; ++i) {
    if (op == kFloatOps[i]) return i;
    if (op == kFloatOps[i] + 1) return 4 + i;
  }
  return -1;
}

// The shape of an extended form: its bytes (0: no such form), the stack words it pops and
// then pushes, the words it writes into a local and, for a branch, where its offset lies
// (counted from the byte before it).
struct ExtendedInfo {
  std::uint8_t length, pops, pushes, stores, branchAt;
};

namespace opcodes_detail {

constexpr bool inRange(unsigned sub, unsigned from, unsigned to) { return sub >= from && sub < to; }

constexpr ExtendedInfo describeExtended(unsigned sub) {
  // The floating-point groups run through the four float kinds, then the four double kinds.
  auto words = [](unsigned sub, unsigned base, unsigned perKind) -> std::uint8_t {
    return (sub - base) / perKind >= 4 ? 2 : 1;
  };
  if (inRange(sub, EXT_LADD_LOCALS, EXT_LCMP_LOCALS)) return {3, 0, 2, 0, 0};
  if (sub == EXT_LCMP_LOCALS) return {3, 0, 1, 0, 0};
  if (inRange(sub, EXT_LSHL_LOCAL_CONST, EXT_BALOAD_LOCALS)) return {3, 0, 2, 0, 0};
  if (inRange(sub, EXT_BALOAD_LOCALS, EXT_INT_SMALL_END)) return {3, 0, 1, 0, 0};
  if (inRange(sub, EXT_FADD_LOCALS, EXT_FADD_POOL)) return {3, 0, words(sub, EXT_FADD_LOCALS, 1), 0, 0};
  if (inRange(sub, EXT_FADD_POOL, EXT_I2F_LOCAL)) return {3, 1, 1, 0, 0};
  if (sub == EXT_I2F_LOCAL) return {3, 0, 1, 0, 0};
  if (sub == EXT_I2D_LOCAL) return {3, 0, 2, 0, 0};
  if (inRange(sub, EXT_IADD_ISTORE, EXT_MATH_SQRT)) return {3, 2, 0, 1, 0};
  if (sub == EXT_MATH_SQRT) return {3, 2, 2, 0, 0};
  if (sub == EXT_AALOAD_AASTORE) return {2, 4, 0, 0, 0};
  if (sub == EXT_I2B_BASTORE || sub == EXT_I2C_CASTORE) return {2, 3, 0, 0, 0};
  if (inRange(sub, EXT_ILOAD_I2F, EXT_ILOAD_I2D)) return {2, 0, 1, 0, 0};
  if (inRange(sub, EXT_ILOAD_I2D, EXT_NO_OPERAND_END)) return {2, 0, 2, 0, 0};
  if (inRange(sub, EXT_LSHL_LOCAL_BYTE, EXT_IADD_LOCAL_BYTE)) return {4, 0, 2, 0, 0};
  if (inRange(sub, EXT_IADD_LOCAL_BYTE, EXT_INT_BYTE_END)) return {4, 0, 1, 0, 0};
  if (inRange(sub, EXT_DADD_POOL, EXT_IADD_SHORT)) return {4, 2, 2, 0, 0};
  if (inRange(sub, EXT_IADD_SHORT, EXT_TWO_OPERANDS_END)) return {4, 1, 1, 0, 0};
  if (inRange(sub, EXT_FLOAD_FADD, EXT_LOCAL_OP_END)) {
    std::uint8_t w = words(sub, EXT_FLOAD_FADD, 4);
    return {2, w, w, 0, 0};
  }
  if (inRange(sub, EXT_LADD_LOCAL_POOL, EXT_IADD_LOCAL_SHORT)) return {5, 0, 2, 0, 0};
  if (inRange(sub, EXT_IADD_LOCAL_SHORT, EXT_INT_SHORT_END)) return {5, 0, 1, 0, 0};
  if (inRange(sub, EXT_DADD_LOCAL_POOL, EXT_FADD_LOCAL_POOL)) return {5, 0, 2, 0, 0};
  if (inRange(sub, EXT_FADD_LOCAL_POOL, EXT_THREE_OPERANDS_END)) return {4, 0, 1, 0, 0};
  if (inRange(sub, EXT_FADD_FSTORE, EXT_OP_STORE_END)) {
    std::uint8_t w = words(sub, EXT_FADD_FSTORE, 4);
    return {2, static_cast<std::uint8_t>(2 * w), 0, w, 0};
  }
  if (inRange(sub, EXT_IF_ICMPEQ_LENGTH, EXT_INSTANCEOF_IFEQ)) return {5, 0, 0, 0, 3};
  if (inRange(sub, EXT_INSTANCEOF_IFEQ, EXT_LCMP_LOCALS_IFEQ)) return {7, 0, 0, 0, 5};
  if (inRange(sub, EXT_LCMP_LOCALS_IFEQ, EXT_LCMP_IFEQ)) return {5, 0, 0, 0, 3};
  if (inRange(sub, EXT_FCMPL_IFEQ, EXT_DCMPL_IFEQ)) return {4, 2, 0, 0, 2};
  if (inRange(sub, EXT_LCMP_IFEQ, EXT_IF_ICMP_POOL)) return {4, 4, 0, 0, 2};
  if (inRange(sub, EXT_IF_ICMP_POOL, EXT_IF_ICMP_SHORT)) return {6, 0, 0, 0, 4};
  if (sub == EXT_IF_ICMP_SHORT) return {7, 0, 0, 0, 5};
  if (sub == EXT_DOPS_DSTORE) return {3, 6, 0, 2, 0};
  if (sub == EXT_I2D_DSTORE) return {4, 0, 0, 2, 0};
  if (sub == EXT_DCONST_OPS_DSTORE) return {5, 2, 0, 2, 0};
  if (sub == EXT_I2D_LOCALS_OP) return {5, 0, 2, 0, 0};
  if (sub == EXT_DLOCAL_POOL_LOCAL || sub == EXT_DLOCAL_POOL_LOCAL_SQRT) return {6, 0, 2, 0, 0};
  if (sub == EXT_DLOCAL_POOL_CONST_DSTORE) return {8, 0, 0, 2, 0};
  if (sub == EXT_FOPS_FSTORE) return {3, 3, 0, 1, 0};
  if (sub == EXT_I2F_LOCALS_OP) return {5, 0, 1, 0, 0};
  if (sub == EXT_FLOCAL_POOL_CONST_FSTORE) return {7, 0, 0, 1, 0};
  if (sub == EXT_LXOR_SHIFTED_LOCAL) return {4, 2, 2, 0, 0};
  if (sub == EXT_AASTORE_INDEXED) return {5, 0, 0, 0, 0};
  if (sub == EXT_LADD_INT_LSTORE) return {5, 2, 0, 2, 0};
  if (sub == EXT_BALOAD_MASKED) return {5, 0, 1, 0, 0};
  if (sub == EXT_IF_ICMP_SCALED_POOL) return {7, 0, 0, 0, 5};
  if (sub == EXT_IF_ICMP_SCALED_SHORT) return {8, 0, 0, 0, 6};
  if (sub == EXT_IF_MASKED) return {7, 0, 0, 0, 5};
  if (sub == EXT_LLOCAL_POOL_POOL_LSTORE) return {9, 0, 0, 2, 0};
  if (sub == EXT_LLOCALS_POOL_LSTORE) return {8, 0, 0, 2, 0};
  if (sub == EXT_LLOCAL_SHIFTED_LSTORE) return {5, 0, 0, 2, 0};
  if (sub == EXT_LSHIFT_LSTORE) return {4, 0, 0, 2, 0};
  if (sub == EXT_IADD_LOCALS_ISTORE) return {4, 0, 0, 1, 0};
  if (sub == EXT_IF_IALOAD_LOCAL) return {6, 0, 0, 0, 4};
  if (sub == EXT_BASTORE_LOCALS_CONST) return {4, 0, 0, 0, 0};
  if (sub == EXT_IASTORE_INDEXED) return {5, 0, 0, 0, 0};
  if (sub == EXT_LLOCALS_LSTORE) return {4, 0, 0, 2, 0};
  if (sub == EXT_LLOCAL_POOL_LSTORE) return {6, 0, 0, 2, 0};
  if (sub == EXT_I2F_TERM_FSTORE) return {7, 0, 0, 1, 0};
  if (sub == EXT_I2D_TERM_DSTORE) return {7, 0, 0, 2, 0};
  return {0, 0, 0, 0, 0};
}

template <unsigned... I>
struct ExtendedTable {
  static constexpr ExtendedInfo rows[256] = {describeExtended(I)...};
};

}  // namespace opcodes_detail

inline constexpr const ExtendedInfo* kExtendedInfo =
    opcodes_detail::MakeTable<256>::template Of<opcodes_detail::ExtendedTable>::rows;

// Bytes of an extended instruction with sub-opcode sub; 0 for an unknown one.
constexpr std::uint32_t extendedLength(std::uint8_t sub) { return kExtendedInfo[sub].length; }
// Whether an extended instruction branches.
constexpr bool extendedBranches(std::uint8_t sub) { return kExtendedInfo[sub].branchAt != 0; }
// Where a branching extended instruction holds its offset; the offset counts from the byte before it.
constexpr std::uint32_t extendedBranchOperand(std::uint8_t sub) { return kExtendedInfo[sub].branchAt; }
// Whether a branching extended instruction compares a local with a constant, its condition
// in its first operand.
constexpr bool extendedConstantBranch(std::uint8_t sub) { return sub >= EXT_IF_ICMP_POOL && sub < EXT_BRANCHES_END; }
// Stack words an extended instruction pops, then pushes.
constexpr std::uint32_t extendedPops(std::uint8_t sub) { return kExtendedInfo[sub].pops; }
constexpr std::uint32_t extendedPushes(std::uint8_t sub) { return kExtendedInfo[sub].pushes; }
// The operation (an index into kIntConstantOps) of a local-and-constant form; -1 for
// another sub-opcode.
constexpr int extendedIntOp(std::uint8_t sub) {
  if (sub >= EXT_IADD_LOCAL_SMALL && sub < EXT_INT_SMALL_END) return sub - EXT_IADD_LOCAL_SMALL;
  if (sub >= EXT_IADD_LOCAL_BYTE && sub < EXT_INT_BYTE_END) return sub - EXT_IADD_LOCAL_BYTE;
  if (sub >= EXT_IADD_LOCAL_SHORT && sub < EXT_INT_SHORT_END) return sub - EXT_IADD_LOCAL_SHORT;
  return -1;
}

// The local an extended instruction at p writes, and its words (0: none). The collector's
// stack-map simulation must know that the local holds no reference from then on.
struct ExtendedStore {
  std::uint32_t slot, words;
};
constexpr ExtendedStore extendedStore(const std::uint8_t* p) {
  std::uint32_t words = kExtendedInfo[p[1]].stores;
  if (words == 0) return {0, 0};
  // The float and double forms name local 0 to 3 in the sub-opcode, the int forms in the
  // operand; the double chains name it after their other operands.
  switch (p[1]) {
    case EXT_DOPS_DSTORE:
    case EXT_FOPS_FSTORE: return {p[2] & 15u, words};
    case EXT_I2D_DSTORE: return {p[3], words};
    case EXT_DCONST_OPS_DSTORE: return {p[4], words};
    case EXT_DLOCAL_POOL_CONST_DSTORE: return {p[7], words};
    case EXT_FLOCAL_POOL_CONST_FSTORE: return {p[6], words};
    case EXT_LLOCAL_POOL_POOL_LSTORE: return {p[8], words};
    case EXT_LLOCALS_POOL_LSTORE: return {p[7], words};
    case EXT_LLOCAL_SHIFTED_LSTORE: return {p[4] & 15u, words};
    case EXT_LSHIFT_LSTORE: return {p[2] & 15u, words};
    case EXT_IADD_LOCALS_ISTORE: return {p[3] & 15u, words};
    case EXT_LLOCALS_LSTORE: return {p[3] & 15u, words};
    case EXT_LLOCAL_POOL_LSTORE: return {p[2] & 15u, words};
    case EXT_I2F_TERM_FSTORE:
    case EXT_I2D_TERM_DSTORE: return {p[5], words};
    default: return {p[1] >= EXT_FADD_FSTORE ? p[1] & 3u : p[2], words};
  }
}

// Length in bytes of the instruction at code[pc], switch padding counted from the start of
// the code as in a class file (which matches the absolute-address rule of the loop for
// word-aligned code). 0 for an opcode without a handler or a truncated instruction.
inline std::uint32_t instructionLength(const std::uint8_t* code, std::uint32_t pc, std::uint32_t codeLength) {
  if (pc >= codeLength) return 0;
  std::uint8_t op = code[pc];
  const OpcodeInfo& info = kOpcodeInfo[op];
  if (info.operands == Operands::Illegal) return 0;
  auto s4 = [&](std::uint32_t at) -> std::int32_t {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(code[at]) << 24) | (code[at + 1] << 16) |
                                     (code[at + 2] << 8) | code[at + 3]);
  };
  std::uint64_t length = info.length;
  if (info.operands == Operands::Wide) {
    if (pc + 1 >= codeLength) return 0;
    length = code[pc + 1] == OP_IINC ? 6 : 4;
  } else if (info.operands == Operands::Extended) {
    if (pc + 1 >= codeLength) return 0;
    length = extendedLength(code[pc + 1]);
  } else if (info.operands == Operands::TableSwitch || info.operands == Operands::LookupSwitch) {
    std::uint32_t block = (pc + 4) & ~3u;
    // Header words: default, low and high for tableswitch; default and the pair count for lookupswitch.
    std::uint32_t header = info.operands == Operands::TableSwitch ? 12 : 8;
    if (static_cast<std::uint64_t>(block) + header > codeLength) return 0;
    if (info.operands == Operands::TableSwitch) {
      std::int64_t low = s4(block + 4), high = s4(block + 8);
      if (high < low) return 0;
      length = block + 12 + 4 * static_cast<std::uint64_t>(high - low + 1) - pc;
    } else {
      std::int64_t pairs = s4(block + 4);
      if (pairs < 0) return 0;
      length = block + 8 + 8 * static_cast<std::uint64_t>(pairs) - pc;
    }
  }
  if (length == 0 || pc + length > codeLength) return 0;
  return static_cast<std::uint32_t>(length);
}

}  // namespace quor
