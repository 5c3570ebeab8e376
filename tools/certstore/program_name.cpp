/*
 * Reduces a path to its file name without folder or last extension, accepting both slash and
 * backslash as separators.
 */
#include "tools/certstore/program_name.h"

#include <strings.h>

namespace quor::certstore {

namespace {

bool endsWithExeIgnoringCase(std::string_view name) {
  return name.size() >= 4 && strncasecmp(name.data() + name.size() - 4, ".exe", 4) == 0;
}

}  // namespace

std::string programNameFromPath(std::string_view path) {
  std::string_view name = path;
  if (auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  // Only the last dot counts: "C:\tools\certstore.exe" gives "certstore", while "certstore.v2.exe"
  // gives "certstore.v2".
  if (auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  // A copy named like "certstore.exe.exe" still introduces itself as certstore.
  if (name.size() > 4 && endsWithExeIgnoringCase(name)) name.remove_suffix(4);
  return std::string(name);
}

}  // namespace quor::certstore
