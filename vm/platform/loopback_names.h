// "localhost" and every name under ".localhost" mean this machine's loopback address,
// as curl and browsers treat them: they resolve without asking the system's resolver, so
// a machine without /etc/hosts still reaches its own servers by name.
#pragma once

#include <cstdint>
#include <string_view>

namespace quor {

inline constexpr char kLoopbackName[] = "localhost";
inline constexpr std::uint32_t kLoopbackAddress = 0x7F000001;  // 127.0.0.1, host order

// Case-insensitive; one trailing dot (a fully qualified name) is allowed.
bool isLoopbackName(std::string_view name);

}  // namespace quor
