/*
 * Finds the port in a push connection string and checks the characters of a push filter; both
 * functions work on the caller's text and keep no state.
 */
#include "net/socket/push_support.h"

#include <cstring>
#include <string_view>

std::int32_t PushConnectionPort(const char* connection, std::int32_t length) {
  if (!connection || length < 1) return -1;
  std::string_view text(connection, static_cast<std::size_t>(length));
  std::size_t scheme = text.find("://");
  if (scheme == std::string_view::npos) return -1;
  std::string_view rest = text.substr(scheme + 3);
  if (rest.empty() || rest == ":") return 0;
  if (rest[0] != ':') return -1;
  std::int32_t port = 0;
  for (char c : rest.substr(1)) {
    if (c < '0' || c > '9') return -1;
    port = port * 10 + (c - '0');
    // Checked after each digit, so port is at most 65535 before the next multiply and cannot pass
    // 655359, far from overflow.
    if (port > 65535) return -1;
  }
  return port;
}

bool PushFilterValid(const char* filter, std::int32_t length) {
  if (!filter || length < 1 || length > 15) return false;
  for (std::int32_t i = 0; i < length; ++i) {
    char c = filter[i];
    if (!(c >= '0' && c <= '9') && c != '*' && c != '.' && c != '?') return false;
  }
  return true;
}
