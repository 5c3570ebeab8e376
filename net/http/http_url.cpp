#include "net/http/http_resources.h"

#include <cstring>

namespace {

bool endsHost(std::uint8_t c) { return c == ':' || c == '/' || c == '?' || c == '#'; }
bool startsPath(std::uint8_t c) { return c == '/' || c == '?' || c == '#'; }

}  // namespace

std::int32_t HttpCompareNoCase(const void* a, const void* b, std::int32_t n) {
  auto lower = [](std::uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c + 32) : c; };
  const auto* x = static_cast<const std::uint8_t*>(a);
  const auto* y = static_cast<const std::uint8_t*>(b);
  for (std::int32_t i = 0; i < n; ++i)
    if (lower(x[i]) != lower(y[i])) return 0;
  return 1;
}

std::int32_t HttpParseUrl(const std::uint8_t* url, std::int32_t length, HttpResource* resource) {
  if (!url || length < 1 || !resource) return -1;
  std::int32_t at;
  if (length >= 7 && HttpCompareNoCase(url, "http://", 7)) {
    resource->secure = 0;
    resource->port = 80;
    at = 7;
  } else if (length >= 8 && HttpCompareNoCase(url, "https://", 8)) {
    resource->secure = 1;
    resource->port = 443;
    at = 8;
  } else {
    return -1;
  }
  std::int32_t hostStart = at;
  while (at < length && !endsHost(url[at])) {
    if (at - hostStart >= kHttpHostSize) return -1;
    ++at;
  }
  resource->hostLength = at - hostStart;
  std::memcpy(resource->host, url + hostStart, static_cast<std::size_t>(resource->hostLength));
  if (at < length && url[at] == ':') {
    ++at;
    if (at == length) return -1;
    std::int64_t port = 0;
    while (at < length && !startsPath(url[at])) {
      if (url[at] < '0' || url[at] > '9') return -1;
      port = port * 10 + (url[at] - '0');
      if (port > 65535) return -1;
      ++at;
    }
    if (port < 1) return -1;
    resource->port = static_cast<std::uint16_t>(port);
  }
  resource->path = at < length ? url + at : nullptr;
  resource->pathLength = at < length ? length - at : 0;
  return 0;
}
