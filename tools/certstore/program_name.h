// The name the tool calls itself in every message: its file name without folder and
// extension, as the user typed it.
#pragma once

#include <string>
#include <string_view>

namespace quor::certstore {

std::string programNameFromPath(std::string_view path);

}  // namespace quor::certstore
