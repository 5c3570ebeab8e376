// The bytecode verifier for classes loaded from class files: one linear pass over
// each method's code that checks a type state against the method's stack maps. It
// never merges states: every branch target, handler and instruction after a
// non-fall-through instruction carries a map. Subroutines are refused. VM thread only.
#pragma once
#include <cstdint>

#include "vm/rom/vm_records.h"

namespace quor {

// Verifier types, the same codes as the loaded stack maps.
enum VerifierType : std::uint16_t {
  VT_TOP = 0,
  VT_INT = 1,
  VT_FLOAT = 2,
  VT_DOUBLE = 3,
  VT_LONG = 4,
  VT_NULL = 5,
  VT_UNINIT_THIS = 6,
  VT_LONG_2 = 9,
  VT_DOUBLE_2 = 10,
  VT_ANY_REF = 14,
};
// Bit 0x1000 never occurs in a class key, so it marks an object made by new.
constexpr std::uint16_t kUninitializedBit = 0x1000;
inline std::uint16_t uninitializedTypeAt(std::uint32_t pc) {
  return static_cast<std::uint16_t>((pc & 0x0FFF) | kUninitializedBit | ((pc >> 12) << 13));
}
inline std::uint32_t pcOfUninitialized(std::uint16_t type) { return (type & 0x0FFFu) | ((type >> 13u) << 12u); }

// Failure codes of verifyMethodCode.
enum VerifyFailure : int {
  VE_STACK_OVERFLOW = 1, VE_STACK_UNDERFLOW = 2, VE_STACK_BAD_WORD = 3, VE_STACK_BAD_TYPE = 4,
  VE_LOCALS_INDEX = 5, VE_LOCALS_BAD_TYPE = 6, VE_LOCALS_PAIR_AT_0 = 7, VE_TARGET_MAP = 8,
  VE_BACK_BRANCH_UNINIT = 9, VE_SEQUENTIAL_MAP = 10, VE_EXPECT_CLASS = 11, VE_EXPECT_THROWABLE = 12,
  VE_LOOKUPSWITCH_ORDER = 13, VE_BAD_LDC = 14, VE_BALOAD = 15, VE_AALOAD = 16, VE_BASTORE = 17,
  VE_AASTORE = 18, VE_METHOD_REF = 20, VE_ARGS_NOT_ENOUGH = 21, VE_ARGS_BAD_TYPE = 22,
  VE_BAD_INIT_CALL = 23, VE_INIT_BAD_NEW = 24, VE_INIT_INITIALIZED = 25, VE_BAD_INSTRUCTION = 26,
  VE_ARRAYLENGTH = 27, VE_MULTIANEWARRAY = 28, VE_RETURN_VOID_VALUE = 29, VE_RETURN_TYPE = 30,
  VE_RETURN_NOT_VOID = 31, VE_RETURN_UNINIT_THIS = 32, VE_MAP_ORDER = 33, VE_FALL_OFF_END = 34,
  VE_INVOKEINTERFACE_ZERO = 35, VE_INVOKEINTERFACE_COUNT = 36, VE_INVOKESPECIAL = 37,
  VE_CONSTRUCTOR = 38, VE_FIELD_REF = 39, VE_FINAL_OVERRIDE = 40, VE_PAST_END = 41,
  VE_MAP_NEW = 42, VE_HANDLER_INSIDE = 43, VE_PUTFIELD_UNINIT = 44, VE_POOL_INDEX = 120,
};

// 0 when the method's code verifies, else its failure code.
int verifyMethodCode(MethodRecord* method);

// The VM's pre-check switch (1: application classes were pre-checked and are not
// verified again); back to 0 at every VM start.
void setPrecheckSwitch(std::int32_t value);
std::int32_t getPrecheckSwitch();

// Verifies every method (none when prechecked: the caller passes the VM's pre-check
// switch, getPrecheckSwitch() != 0), then sets the class CLASS_VERIFIED, or
// CLASS_ERROR with java/lang/VerifyError naming the class.
void verifyLoadedClass(ClassRecord* clazz, bool prechecked);

// The verifier's assignability of type from to type to (loading classes as needed).
// out, when given, gets to, or java/lang/Object's key when to is an interface.
bool isAssignableType(std::uint16_t from, std::uint16_t to, std::uint16_t* out = nullptr);

}  // namespace quor
