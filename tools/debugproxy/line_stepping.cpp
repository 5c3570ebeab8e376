// Line step targets from the line table (see line_stepping.h).
#include "tools/debugproxy/line_stepping.h"

#include <algorithm>
#include <vector>

namespace quor::debugproxy {

namespace {

// The line table's entries by offset; of two entries at one offset the later wins, as a
// debugger reads the table.
std::vector<romizer::LineNumberEntry> entriesByOffset(const MemberInfo& method) {
  std::vector<romizer::LineNumberEntry> entries = method.lines;
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.startPc < b.startPc; });
  std::vector<romizer::LineNumberEntry> unique;
  for (const auto& e : entries) {
    if (!unique.empty() && unique.back().startPc == e.startPc) unique.back() = e;
    else unique.push_back(e);
  }
  return unique;
}

}  // namespace

std::int32_t lineOfOffset(const MemberInfo& method, std::int64_t offset) {
  std::int32_t line = -1;
  for (const auto& e : entriesByOffset(method)) {
    if (e.startPc > offset) break;
    line = e.line;
  }
  return line;
}

StepTargets lineStepTargets(const MemberInfo* method, std::int64_t offset) {
  if (!method) return {kUnreachedOffset, kNoTarget, kNoTarget};
  auto codeEnd = static_cast<std::int64_t>(method->code.size());
  std::vector<romizer::LineNumberEntry> entries = entriesByOffset(*method);
  // The range that holds the offset ends where the next entry of another line begins.
  std::int32_t line = -1;
  std::size_t next = entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].startPc <= offset) {
      line = entries[i].line;
    } else if (line == -1 || entries[i].line != line) {
      next = i;
      break;
    }
  }
  std::int64_t end = next < entries.size() ? entries[next].startPc : codeEnd;
  // The line's next range beyond the target (a loop's header, whose jump to the test lands
  // past the body): the step goes on through it too, to its end.
  for (std::size_t i = next; line != -1 && i < entries.size(); ++i) {
    if (entries[i].line != line) continue;
    std::size_t j = i + 1;
    while (j < entries.size() && entries[j].line == line) ++j;
    return {end, entries[i].startPc, j < entries.size() ? entries[j].startPc : codeEnd};
  }
  return {end, kNoTarget, kNoTarget};
}

}  // namespace quor::debugproxy
