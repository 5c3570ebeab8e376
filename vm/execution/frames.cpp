// Frames and stack chunks (see frames.h).
#include "vm/execution/frames.h"

#include <algorithm>
#include <cstring>

#include "vm/execution/exceptions.h"
#include "vm/memory/heap.h"
#include "vm/execution/threads.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {

VM_BSS InterpreterRegisters vmRegisters;

static std::uint32_t* currentChunk() {
  if (vmRegisters.fp) return fromVmWord<std::uint32_t>(vmRegisters.fp->chunk);
  return fromVmWord<std::uint32_t>(currentThread()->firstChunk);
}

void resetToThreadBottom(std::uint32_t argumentWords) {
  std::uint32_t* chunk = fromVmWord<std::uint32_t>(currentThread()->firstChunk);
  vmRegisters.sp = chunkData(chunk) - 1 + argumentWords;
  vmRegisters.fp = nullptr;
  vmRegisters.ip = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(KILLTHREAD));
}

// A process-wide choice of the program, not state of a VM run.
static MethodPrecheck methodPrecheck = nullptr;

void setMethodPrecheck(MethodPrecheck precheck) { methodPrecheck = precheck; }

// The frame of whole words does not fit in what is left of chunk: the next chunk (reused
// when it is large enough, else a new one), with the arguments copied to its start.
// Out of line, so that the common call saves no registers for it.
[[gnu::noinline]] static std::uint32_t* nextChunkFor(std::uint32_t* chunk, std::uint32_t whole, std::uint32_t args) {
  std::uint32_t* next = fromVmWord<std::uint32_t>(chunk[0]);
  if (next && chunkDataWords(next) < whole) {
    chunk[0] = 0;
    next = nullptr;
  }
  if (!next) {
    std::uint32_t data = std::max(whole, kMinChunkDataWords);
    next = allocHeapObject(data + 2, GCT_EXECSTACK);
    if (!next) throwOutOfMemoryError();
    next[0] = 0;
    next[1] = data;
    chunk[0] = toVmWord(next);
    if (!vmRegisters.fp) currentThread()->firstChunk = toVmWord(next);
  }
  std::memcpy(chunkData(next), vmRegisters.sp - args + 1, args * 4u);
  return next;
}

void pushMethodFrame(MethodRecord* method) {
  if (methodPrecheck && !(method->accessFlags & METHOD_PRECHECKED)) methodPrecheck(method);
  std::uint32_t locals = method->frameSize, args = method->argumentWords, stack = method->maxStack;
  std::uint32_t* chunk = currentChunk();
  std::uint32_t* callerSp = vmRegisters.sp - args;
  std::uint32_t above = locals - args + kFrameHeaderWords + stack;
  std::uint32_t index = static_cast<std::uint32_t>(vmRegisters.sp - chunkData(chunk));
  std::uint32_t* lp;
  if (index + above < chunkDataWords(chunk)) {
    lp = vmRegisters.sp - args + 1;
  } else {
    chunk = nextChunkFor(chunk, locals + kFrameHeaderWords + stack, args);
    lp = chunkData(chunk);
  }
  auto* frame = reinterpret_cast<FrameHeader*>(lp + locals);
  frame->previous.set(vmRegisters.fp);
  frame->previousIp = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(vmRegisters.ip));
  frame->previousSp = toVmWord(callerSp);
  frame->method.set(method);
  frame->chunk = toVmWord(chunk);
  frame->syncObject = 0;
  vmRegisters.fp = frame;
  vmRegisters.lp = lp;
  vmRegisters.sp = frame->operands() - 1;
  vmRegisters.ip = fromVmWord<std::uint8_t>(method->code);
  vmRegisters.cp = method->clazz->constantPool.get();
}

void popMethodFrame() {
  FrameHeader* frame = vmRegisters.fp;
  vmRegisters.sp = fromVmWord<std::uint32_t>(frame->previousSp);
  vmRegisters.ip = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(frame->previousIp));
  vmRegisters.fp = frame->previous.get();
  if (FrameHeader* caller = vmRegisters.fp) {
    MethodRecord* m = caller->method.get();
    vmRegisters.lp = reinterpret_cast<std::uint32_t*>(caller) - m->frameSize;
    vmRegisters.cp = m->clazz->constantPool.get();
  }
}

}  // namespace quor
