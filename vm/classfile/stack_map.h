// Reference bitmaps of Java frames for the exact collector.
//
// A method's stack-map table (MethodRecord::stackMaps, short or long form, see
// stack_map_convert.h) gives the reference slots at selected bytecode offsets; the
// bitmap at any other instruction is recomputed by simulating the straight-line code
// from the nearest earlier entry. Bit k (bit k % 8 of byte k / 8) stands for slot k:
// the locals first, then the operand stack from its bottom.
//
// Methods without a stored table (the ROM image carries none) get theirs derived once
// from their bytecode by a reference-type data flow over every path, kept on the host
// side until the next VM start.
#pragma once

#include <cstdint>

#include "vm/rom/vm_records.h"

namespace quor {

constexpr std::uint32_t kStackMapBitmapBytes = 64;  // 512 slots
constexpr std::uint32_t kStackMapMaxSlots = kStackMapBitmapBytes * 8;

// Fills bitmap with the reference slots of a frame of method at ip and returns the
// operand-stack depth. With topNative, a frame whose instruction before ip is an
// invoke is seen as during that call: the arguments are still on the stack.
std::uint32_t computeFrameStackMap(MethodRecord* method, const std::uint8_t* ip, std::uint8_t* bitmap,
                                   bool topNative);

// The same, but false instead of ending the VM when the bitmap cannot be had.
bool computeFrameStackMapIfKnown(MethodRecord* method, const std::uint8_t* ip, std::uint8_t* bitmap, bool topNative,
                                 std::uint32_t* depth);

// Loads the stored (or derived) entry at or before *offset into bitmap, sets *offset to
// its offset and returns its depth; the entry state (offset 0) when there is none.
std::uint32_t getStackMapEntry(MethodRecord* method, std::uint32_t* offset, std::uint8_t* bitmap, bool topNative);

// The entry frame: the receiver of an instance method and the reference arguments.
void entryStateFromSignature(MethodRecord* method, std::uint8_t* bitmap);

// True when frames of method can be scanned exactly; false for bytecode the data flow
// cannot follow (the collector then keeps such a frame's objects in place).
bool frameStackMapsAvailable(MethodRecord* method);

// Opcodes a breakpoint replaced, supplied by the debugger agent.
using BreakpointOriginalOpcode = std::uint8_t (*)(MethodRecord* method, std::uint32_t offset);
void setBreakpointOriginalOpcode(BreakpointOriginalOpcode lookup);

// Drops the derived tables (every VM start: the methods of loaded classes are gone).
void resetDerivedStackMaps();

}  // namespace quor
