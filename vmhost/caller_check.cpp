#include "vmhost/caller_check.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "vm/support/vm_options.h"

namespace quor {

namespace {

// Deeper stacks than this are not walked: the caller is then not known.
constexpr std::int32_t kDeepestFrame = 512;

// The frame's text, or false past the bottom of the stack (or for a name too long).
bool frameText(std::int32_t depth, std::string* text) {
  const char* name = getCallerMethodName(depth);
  if (!name || name == reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1))) return false;
  *text = name;
  return true;
}

}  // namespace

bool isCallerInPackages(const char* method, const char* const* prefixes) {
  std::string text;
  std::int32_t depth = 0;
  while (depth < kDeepestFrame && frameText(depth, &text) && text != method) ++depth;
  if (depth >= kDeepestFrame || text != method) return false;
  while (depth < kDeepestFrame && frameText(depth, &text) && text == method) ++depth;
  if (depth >= kDeepestFrame || text == method || !frameText(depth, &text)) return false;
  for (const char* const* prefix = prefixes; *prefix; ++prefix)
    if (text.compare(0, std::strlen(*prefix), *prefix) == 0) return true;
  return false;
}

}  // namespace quor
