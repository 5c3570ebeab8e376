// The parts of an over-the-air exchange that read bytes from outside: the URL from a
// descriptor or page, and the response header from the server. Every read is bounded by
// the length given; numbers are checked before they are used.
#include <cstring>

#include "ams/ota/ota_http_client.h"

namespace {

constexpr const char kScheme[] = "http://";
constexpr std::int32_t kSchemeLength = 7;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(const char* text, std::int32_t length, const char* prefix) {
  std::int32_t n = static_cast<std::int32_t>(std::strlen(prefix));
  if (length < n) return false;
  for (std::int32_t i = 0; i < n; ++i)
    if (lower(text[i]) != lower(prefix[i])) return false;
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of the header line named `name` (any case), spaces and tabs after the colon
// skipped, up to the line's CR; false when no line has that name.
bool headerValue(const char* header, std::int32_t length, const char* name, const char** value,
                 std::int32_t* valueLength) {
  std::int32_t nameLength = static_cast<std::int32_t>(std::strlen(name));
  for (std::int32_t at = 0; at < length;) {
    const char* line = header + at;
    const void* cr = std::memchr(line, '\r', static_cast<std::size_t>(length - at));
    std::int32_t lineLength = cr ? static_cast<std::int32_t>(static_cast<const char*>(cr) - line) : length - at;
    if (at > 0 && startsWithNoCase(line, lineLength, name)) {
      std::int32_t v = nameLength;
      while (v < lineLength && (line[v] == ' ' || line[v] == '\t')) ++v;
      *value = line + v;
      *valueLength = lineLength - v;
      return true;
    }
    at += lineLength + 2;  // CR LF
  }
  return false;
}

// Decimal digits to a number below 2^31; -1 when empty, not all digits or too large.
std::int32_t parseDecimal(const char* text, std::int32_t length) {
  if (length <= 0) return -1;
  std::int64_t value = 0;
  for (std::int32_t i = 0; i < length; ++i) {
    if (!isDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
    if (value > 0x7FFFFFFF) return -1;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t NAppOtaParseUrl(const char* url, std::int32_t length, NAppOtaUrl* parsed) {
  if (!url || length <= kSchemeLength || !parsed || !startsWithNoCase(url, length, kScheme)) return -1;
  std::int32_t at = kSchemeLength;
  std::int32_t hostStart = at;
  while (at < length && url[at] != ':' && url[at] != '/' && url[at] != '?' && url[at] != '#') ++at;
  if (at == hostStart) return -1;
  NAppOtaUrl result{url + hostStart, at - hostStart, 80, url + at, 0};
  if (at < length && url[at] == ':') {
    std::int32_t digits = ++at;
    while (at < length && url[at] != '/') ++at;
    std::int32_t port = parseDecimal(url + digits, at - digits);
    if (port < 1 || port > 65535) return -1;
    result.port = static_cast<std::uint16_t>(port);
  }
  result.path = url + at;
  result.pathLength = length - at;
  *parsed = result;
  return 0;
}

std::int32_t NAppOtaHeaderLength(const char* data, std::int32_t length) {
  for (std::int32_t i = 0; i + 4 <= length; ++i)
    if (data[i] == '\r' && data[i + 1] == '\n' && data[i + 2] == '\r' && data[i + 3] == '\n') return i + 4;
  return -1;
}

std::int32_t NAppOtaContentLength(const char* header, std::int32_t headerLength) {
  const char* value = nullptr;
  std::int32_t valueLength = 0;
  if (!headerValue(header, headerLength, "Content-Length:", &value, &valueLength)) return -1;
  // The digits must reach the CR directly: trailing blanks or words make it unknown.
  return parseDecimal(value, valueLength);
}

std::int32_t NAppOtaStatusCode(const char* header, std::int32_t headerLength) {
  constexpr std::int32_t kVersionLength = 8;
  // An HTTP/1.0 server (a plain file server) answers with its own version.
  if (headerLength < kVersionLength ||
      (std::memcmp(header, "HTTP/1.1", kVersionLength) != 0 && std::memcmp(header, "HTTP/1.0", kVersionLength) != 0))
    return -1;
  std::int32_t at = 0;
  while (at < headerLength && header[at] != ' ' && header[at] != '\r') ++at;
  if (at >= headerLength || header[at] != ' ') return -1;
  std::int32_t digits = ++at;
  while (at < headerLength && at - digits < 9 && isDigit(header[at])) ++at;
  return parseDecimal(header + digits, at - digits);
}

std::int32_t NAppOtaAnalyzeHeader(const char* data, std::int32_t headerLength, std::int32_t bodyLength,
                                  NAppOtaHttpResponse* response) {
  std::int32_t status = NAppOtaStatusCode(data, headerLength);
  if (status == 401 || status == 404 || status == 407) return status;
  const char* type = nullptr;
  std::int32_t typeLength = 0;
  if (!headerValue(data, headerLength, "Content-Type:", &type, &typeLength) || typeLength <= 0) return -1;
  if (response) *response = NAppOtaHttpResponse{type, typeLength, data + headerLength, bodyLength};
  return 0;
}
