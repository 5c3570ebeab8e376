// Java frames on per-thread stacks of StackChunks, and the interpreter registers.
#pragma once

#include <cstdint>

#include "vm/rom/vm_records.h"

namespace quor {

struct FrameHeader {
  VmPtr<FrameHeader> previous;
  std::uint32_t previousIp;  // 1 for a thread's bottom frame
  std::uint32_t previousSp;
  VmPtr<MethodRecord> method;
  std::uint32_t chunk;
  std::uint32_t syncObject;  // 0 none, 1 bottom frame without a monitor, else the locked object

  std::uint32_t* operands() { return reinterpret_cast<std::uint32_t*>(this) + 6; }
};
static_assert(sizeof(FrameHeader) == 24);

constexpr std::uint32_t KILLTHREAD = 1;
constexpr std::uint32_t kFrameHeaderWords = 6;
constexpr std::uint32_t kMinChunkDataWords = 126;

// Native-width registers; saved into the thread record as 32-bit words.
struct InterpreterRegisters {
  std::uint8_t* ip;
  std::uint32_t* sp;  // the top operand word
  std::uint32_t* lp;
  FrameHeader* fp;
  ConstantPool* cp;
  std::int32_t timeslice;
};
extern InterpreterRegisters vmRegisters;

// StackChunk: {next, data words, data...}.
inline std::uint32_t* chunkData(std::uint32_t* chunk) { return chunk + 2; }
inline std::uint32_t chunkDataWords(const std::uint32_t* chunk) { return chunk[1] & 0xFFFF; }

// Pushes a frame for m whose arguments are on the operand stack; throws the
// preallocated OutOfMemoryError when no new chunk can be had.
void pushMethodFrame(MethodRecord* method);
// Run by pushMethodFrame for a method that lacks METHOD_PRECHECKED, before its frame
// exists: the application pre-check rewriter, installed by the program that links it.
using MethodPrecheck = void (*)(MethodRecord* method);
void setMethodPrecheck(MethodPrecheck precheck);
void popMethodFrame();
// Registers for an empty stack at the bottom of the current thread's first chunk.
void resetToThreadBottom(std::uint32_t argumentWords);

}  // namespace quor
