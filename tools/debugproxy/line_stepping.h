// Line stepping: the agent steps by bytecode and asks the debugger's side, before a step
// begins, where the current line ends (vendor command 3 of set 128, answered with command
// 2). The answer is three offsets: the target, where a step over the line stops, and two
// further offsets that widen the range beyond the target (-1: none).
//
// The proxy answers with the range of the line table that holds the start: the step goes
// on while the code runs inside [start, end of the range) and stops as soon as it leaves,
// at the range's end, on a jump backwards or a jump past it. When the line has another
// range further on (a loop header's test after its body), the further targets are that
// range's start and end: a jump into it goes on, and the step stops once the code passes
// its end. A method without a line table is one line; without a class file the target is
// one no code reaches.
#pragma once

#include <array>
#include <cstdint>

#include "tools/debugproxy/class_files.h"

namespace quor::debugproxy {

using StepTargets = std::array<std::int64_t, 3>;

constexpr std::int64_t kNoTarget = -1;
constexpr std::int64_t kUnreachedOffset = 0x7FFFFFFF;

// The targets of a line step that starts at offset in method (null: no class file).
StepTargets lineStepTargets(const MemberInfo* method, std::int64_t offset);

// The line of an offset (-1 when the method has no line table there).
std::int32_t lineOfOffset(const MemberInfo& method, std::int64_t offset);

}  // namespace quor::debugproxy
