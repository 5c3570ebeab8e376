// Conversion of a loaded method's stack maps (the verifier's frames of slot types)
// into the collector's compact form: per entry a bytecode offset, the operand-stack
// depth and a bitmap of the slots (locals, then the stack from its bottom) that hold
// references.
//
// Short form (first u16 = count | 0x8000), 4 bytes an entry: u16 offset | depth << 12,
// then a 2-byte bitmap; used when every depth <= 15, offset <= 4095 and locals + depth
// <= 16. Long form (first u16 = count): u16 offset, u16 key of a name whose bytes are
// the depth (big-endian u16) and the bitmap trimmed of trailing zero bytes.
#pragma once

#include <cstdint>

namespace quor {

struct ClassRecord;
struct MethodRecord;

constexpr std::uint16_t kShortStackMapFlag = 0x8000;

// Replaces method->stackMaps (the loaded form) by the collector's table in permanent
// space; a method without maps keeps none.
void compressStackMaps(MethodRecord* method);

// The path of a class whose application the host's pre-check already accepted: no
// per-method checks, the stack maps converted, the class CLASS_VERIFIED.
void acceptPrecheckedClass(ClassRecord* clazz);

}  // namespace quor
