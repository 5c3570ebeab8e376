/*
 * Fetches one archive into memory and turns each outcome into a result code, an install status and
 * console lines. NAppOtaDownloadJar creates a context sized from the declared archive size, sends
 * a GET, and sends it once more with credentials when the server asks for them and the caller
 * permits it. The outcome is then decided in a fixed order: cancelled, failed, wrong size, stored.
 * The helpers that word a failure read the answer still held in the context, so they must run
 * before it is freed.
 */
#include "ams/ota/ota_download.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "ams/appbase/ams_trace.h"
#include "ams/ota/ota_credentials.h"
#include "ams/ota/ota_http_client.h"

namespace {

// Room for the response header beside the archive.
constexpr std::int64_t kHeaderRoom = 64 * 1024;

// Sets the status, prints the line and passes result through, so a caller can return or store it
// in one statement. The line goes through "%s" so that a percent sign in it is not taken as a
// format.
std::int32_t failed(std::int32_t* status, std::int32_t code, std::int32_t result, const char* line) {
  *status = code;
  NAppConsoleLine("%s", line);
  return result;
}

// The status of a whole answer that brought no archive (no Content-Type, such as a
// redirection's); 0 when no whole header came.
std::int32_t statusWithoutArchive(const NAppOtaHttpContext* context) {
  // With a null response the analyzer is asked only for its verdict; any verdict but -1 means this
  // case does not apply.
  if (context->headerLength <= 0 || NAppOtaAnalyzeHeader(context->receive, context->headerLength, 0, nullptr) != -1)
    return 0;
  std::int32_t status = NAppOtaStatusCode(context->receive, context->headerLength);
  return status > 0 ? status : 0;
}

constexpr const char* kRedirectionNotFollowed =
    ", a redirection, which the installer does not follow: MIDlet-Jar-URL must name the archive itself.";

bool isRedirection(std::int32_t status) { return status >= 300 && status < 400; }

// Why the archive's fetch failed, for the line after the refusal: what the server answered.
std::string fetchFailureDetail(const std::string& url, const NAppOtaHttpContext* context, std::int32_t result) {
  // These two codes are also positive, so they must be tested before the general line for positive
  // results.
  if (result == 401 || result == 407)
    return "The server answered " + std::to_string(result) + " for " + url +
           ": it asks for credentials that userpass.txt beside the program does not give.";
  if (result > 0) return "The server answered " + std::to_string(result) + " for " + url + ".";
  // A result that is not positive can still hide a complete header. A 302 without a Content-Type,
  // for example, gets the redirection hint here instead of being called a missing answer.
  const std::int32_t answered = statusWithoutArchive(context);
  if (isRedirection(answered))
    return "The server answered " + std::to_string(answered) + " for " + url + kRedirectionNotFollowed;
  if (answered > 0)
    return "The server answered " + std::to_string(answered) + " for " + url + " without a Content-Type.";
  return "No whole answer came for " + url + ": " + NAppOtaDescribeFailure(context, result) + ".";
}

std::string lowerHost(const NAppOtaUrl& url) {
  std::string host(url.host, static_cast<std::size_t>(url.hostLength));
  // The parameter is unsigned because tolower is undefined for negative values other than EOF,
  // which bytes from 0x80 up could become.
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return host;
}

}  // namespace

// Ports must be equal and hosts equal apart from letter case; paths play no part. A URL that does
// not parse matches nothing, not even itself.
bool NAppOtaSameServer(const std::string& a, const std::string& b) {
  NAppOtaUrl ua{}, ub{};
  if (NAppOtaParseUrl(a.data(), static_cast<std::int32_t>(a.size()), &ua) < 0 ||
      NAppOtaParseUrl(b.data(), static_cast<std::int32_t>(b.size()), &ub) < 0)
    return false;
  return ua.port == ub.port && lowerHost(ua) == lowerHost(ub);
}

// On success the status is left as it was; each failure sets it. The caller decides through
// mayAuthenticate whether credentials may leave, which NAppOtaSameServer can answer.
std::int32_t NAppOtaDownloadJar(const std::string& url, std::int32_t expectedSize, bool mayAuthenticate,
                                std::string* jar, std::int32_t* status, NAppOtaCancelCheck cancelCheck,
                                NAppOtaProgress progress) {
  // The receive buffer holds the whole archive the settings allow, not only 1 MiB.
  std::int64_t capacity = std::min<std::int64_t>(std::max<std::int64_t>(expectedSize, 0) + kHeaderRoom, 0x7FFFFFFF);
  // A declared size of 1000000 gives a capacity of 1065536. A negative size counts as 0, and the
  // sum is made in 64 bits and capped so that this cast cannot overflow.
  NAppOtaHttpContext* context = NAppOtaHttpContextCreate(static_cast<std::int32_t>(capacity));
  if (!context)
    return failed(status, 901, -4,
                  "###[AMS Install Error](42): Failed to allocate the resource area for HTTP connection.\n");
  // Both hooks have to be in place before the first connect, and they stay set for the repeated
  // request.
  context->cancelCheck = cancelCheck;
  context->progress = progress;
  NAppOtaHttpResponse response{};
  std::int32_t length = static_cast<std::int32_t>(url.size());
  std::int32_t result = NAppOtaHttpConnect(context, &response, url.data(), length, nullptr, 0, nullptr, 0, kOtaGet);
  // Without permission the 401 or 407 stays in result and is reported below as a failed fetch.
  if ((result == 401 || result == 407) && !mayAuthenticate) {
    TracePrintf("[OTA installer] credentials are not sent to a server the descriptor did not come from\n");
  } else if (result == 401 || result == 407) {
    std::string credentials;
    if (!NAppOtaLoadCredentials(&credentials)) {
      // This return skips the common release at the end, so it frees the context itself.
      NAppOtaHttpContextFree(context);
      return failed(status, 901, -4, "###[AMS Install Error](44): Insufficient memory error was caused at loading auth file.\n");
    }
    // Has to be set before the next call, which overwrites result. A second 401 or 407 is not
    // tried again and ends in the failure branch.
    context->proxyCredentials = result == 407;
    result = NAppOtaHttpConnect(context, &response, url.data(), length, credentials.data(),
                                static_cast<std::int32_t>(credentials.size()), nullptr, 0, kOtaGet);
  }
  std::int32_t outcome = 0;
  // Tested ahead of the general failure so that a user's cancellation gets 902 and not 907.
  if (result == kOtaCancelled) {
    outcome = failed(status, 902, -6, "###[AMS Install Error](09): Installation is cancelled by user.\n");
  } else if (result != 0) {
    outcome = failed(status, 907, -2, "###[AMS Install Error](46): Jar file could not be found at specified URL.\n");
    NAppConsoleDetail(fetchFailureDetail(url, context, result));
  } else if (response.bodyLength != expectedSize) {
    outcome = failed(status, 904, -1,
                     "###[AMS Install Error](47): HttpData body size and the Jar file size are inconsistency.\n");
    // Any answer with a Content-Type counts as the archive, a redirection's or an error
    // page too: the size refuses it, and the detail says what the answer was.
    std::string detail = "The server sent " + std::to_string(response.bodyLength) + " bytes for " + url +
                         "; MIDlet-Jar-Size says " + std::to_string(expectedSize) + ".";
    const std::int32_t answered = NAppOtaStatusCode(context->receive, context->headerLength);
    // A 302 adds the redirection hint, a 500 adds only its code, and a 200 adds nothing because
    // the sizes already tell the story.
    if (isRedirection(answered)) detail += " The answer was " + std::to_string(answered) + kRedirectionNotFollowed;
    else if (answered > 0 && (answered < 200 || answered >= 300)) detail += " The answer was " + std::to_string(answered) + ".";
    NAppConsoleDetail(detail);
  } else {
    try {
      // The caller's string gets its own copy of the body, made before the context is freed.
      jar->assign(response.body, static_cast<std::size_t>(response.bodyLength));
    } catch (const std::bad_alloc&) {
      *status = 901;
      NAppConsoleLine("###[AMS Install Error](48): Insufficient memory error was caused. HttpData body was not able to "
                      "be stored. The demanded body size is %d\n",
                      response.bodyLength);
      outcome = -4;
    }
  }
  NAppOtaHttpContextFree(context);
  return outcome;
}
