#include "vm/platform/loopback_names.h"

#include <cctype>

namespace quor {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

bool isLoopbackName(std::string_view name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  constexpr std::string_view loopback = kLoopbackName;
  if (equalsIgnoringCase(name, loopback)) return true;
  // A name under ".localhost" needs a label of its own before the dot.
  if (name.size() < loopback.size() + 2) return false;
  const std::string_view tail = name.substr(name.size() - loopback.size() - 1);
  return tail[0] == '.' && name[name.size() - tail.size() - 1] != '.' && equalsIgnoringCase(tail.substr(1), loopback);
}

}  // namespace quor
