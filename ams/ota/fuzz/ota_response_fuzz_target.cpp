/*
 * Runs one input through the response header functions and, separately, through the URL parser,
 * and checks every result that is used further. A broken expectation ends the process, which is
 * how a fuzzer notices it.
 */
#include "ams/ota/fuzz/ota_response_fuzz_target.h"

#include <cstdlib>

#include "ams/ota/ota_http_client.h"

namespace {

// Calls abort itself, so the checks also hold in builds where assert is disabled.
void require(bool condition) {
  if (!condition) std::abort();
}

// A zero length at the very end of the range passes; a negative length fails before any pointer is
// compared.
bool inside(const char* p, std::int32_t length, const char* begin, std::size_t size) {
  return length >= 0 && p >= begin && p + length <= begin + size;
}

}  // namespace

void fuzzOtaResponse(const std::uint8_t* data, std::size_t size) {
  // The parsers take 32-bit signed lengths, so a larger input would not survive the cast below.
  if (size > 0x7FFFFFFF) return;
  const char* text = reinterpret_cast<const char*>(data);
  std::int32_t length = static_cast<std::int32_t>(size);
  std::int32_t header = NAppOtaHeaderLength(text, length);
  require(header == -1 || (header >= 4 && header <= length));
  if (header > 0) {
    std::int32_t contentLength = NAppOtaContentLength(text, header);
    require(contentLength >= -1);
    NAppOtaHttpResponse response{};
    std::int32_t result = NAppOtaAnalyzeHeader(text, header, length - header, &response);
    require(result == 0 || result == -1 || result == 401 || result == 404 || result == 407);
    if (result == 0) {
      // The content type must lie within the header, while the body may lie anywhere in the input.
      require(inside(response.contentType, response.contentTypeLength, text, static_cast<std::size_t>(header)));
      require(inside(response.body, response.bodyLength, text, size));
    }
  }
  NAppOtaUrl url{};
  if (NAppOtaParseUrl(text, length, &url) == 0) {
    require(inside(url.host, url.hostLength, text, size) && url.hostLength > 0 && url.port > 0);
    require(inside(url.path, url.pathLength, text, size));
  }
}
