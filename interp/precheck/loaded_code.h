// The code of rewritten methods as they were loaded, kept while a debugger is attached.
//
// A debugger names places in a method by the offsets of its class file: breakpoints,
// steps, frame locations, the places of exceptions. The pre-check's rewriting fuses
// instructions and compacts the code, so those offsets move; under a debugger it still
// rewrites (a debugged program keeps its speed) and keeps, per rewritten method, the code,
// handler table and stack maps it was loaded with and, for each instruction of the
// rewritten code, the offset in the loaded code of the first instruction it stands for.
// At every instruction boundary of the rewritten code the program is where it would be at
// that loaded offset, so locations translate exactly. A method the debugger must follow
// one loaded instruction at a time (a breakpoint in it, a step that starts in it, a fused
// instruction in it that throws) goes back to its loaded code for the rest of the run, its
// live frames moved to the same places there. Nothing is kept without a debugger.
#pragma once

#include <cstdint>
#include <memory>

namespace quor {

struct MethodRecord;

// The offset in the method's loaded code that the instruction at offset in its current
// code begins at; offset itself for a method that runs its loaded code.
std::uint32_t loadedCodeOffset(const MethodRecord* method, std::uint32_t offset);

// Whether the instruction at offset in the method's current code stands for more than one
// instruction of the loaded code (or for others in another order).
bool isFusedInstruction(const MethodRecord* method, std::uint32_t offset);

// From now on the method runs its loaded code: a rewritten one gets its loaded code,
// handler table and stack maps back, every thread's frames in it move to the same places
// in that code, and the call-site caches of its rewritten code are dropped; one not yet
// rewritten is never rewritten. Between instructions only (or while an exception is
// dispatched): nothing may be executing the method's code.
void runLoadedCode(MethodRecord* method);

// Lets go of everything kept (VM end).
void forgetLoadedCode();

// What the pre-check keeps of one method it rewrites under a debugger: taken before the
// rewriting, filed after it.
class LoadedCodeRecorder {
 public:
  explicit LoadedCodeRecorder(const MethodRecord* method);
  ~LoadedCodeRecorder();
  LoadedCodeRecorder(const LoadedCodeRecorder&) = delete;
  LoadedCodeRecorder& operator=(const LoadedCodeRecorder&) = delete;

  // Work space for the rewriting's group marks (precheck_rewrite.h), one byte per code byte.
  std::uint8_t* groups();
  // Files the method's loaded code once it has been rewritten. starts: the instruction
  // marks of the rewritten code before compaction (precheck_rewrite.h); shift: the
  // compaction's shift array, null when the code was not compacted.
  void keep(const MethodRecord* method, const std::uint8_t* starts, const std::int16_t* shift);

  struct Loaded;  // what is kept (loaded_code.cpp)

 private:
  std::unique_ptr<Loaded> loaded_;
};

}  // namespace quor
