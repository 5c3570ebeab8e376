#include "ams/ota/ota_notifications.h"

#include "ams/appbase/ams_trace.h"
#include "ams/appbase/app_installer.h"
#include "ams/ota/install_status.h"
#include "ams/ota/ota_http_client.h"
#include "ams/ota/ota_step_screen.h"
#include "vm/platform/Psai.h"
#include "vm/platform/whole_files.h"

namespace {

constexpr const char kDeleteNotifyFile[] = "delete_notify.dat";
constexpr std::int32_t kDeleteNotifyLength = sizeof kDeleteNotifyFile - 1;

std::string pendingUrl;
std::int32_t pendingStatus = 0;

enum class Posted { kAnswered, kUnanswered, kCancelled };

// One POST: whether a server answered (whatever its status). With a cancel check the
// screen says what is sent, and the user may end it.
Posted post(const std::string& url, const char* body, NAppOtaCancelCheck cancelCheck) {
  NAppOtaHttpContext* context = NAppOtaHttpContextCreate(kOtaReceiveBufferSize);
  if (!context) return Posted::kUnanswered;
  if (cancelCheck) NAppOtaShowStep("Reporting", std::string(body) + " to " + NAppOtaUrlName(url));
  context->cancelCheck = cancelCheck;
  NAppOtaHttpResponse response{};
  std::int32_t result = NAppOtaHttpConnect(context, &response, url.data(), static_cast<std::int32_t>(url.size()),
                                           nullptr, 0, body, 0, kOtaPost);
  Posted posted = result == 0 || context->headerLength > 0 ? Posted::kAnswered
                  : result == kOtaCancelled                 ? Posted::kCancelled
                                                            : Posted::kUnanswered;
  TracePrintf("[NAppOtaSendNotifications] \"%s\" to %s: %d\n", body, url.c_str(), result);
  if (posted != Posted::kAnswered)
    NAppConsoleDetail("The status \"" + std::string(body) + "\" did not reach " + url + ": " +
                      NAppOtaDescribeFailure(context, result) + ".");
  NAppOtaHttpContextFree(context);
  return posted;
}

// Each queued line is posted once; the lines no server received are kept for the next
// time, and so are those after the user ended a post. False once the user ended one.
bool sendDeleteNotifications(NAppOtaCancelCheck cancelCheck) {
  std::string text;
  if (!NAppReadProgramFile(kDeleteNotifyFile, &text)) return true;
  std::string kept;
  bool cancelled = false;
  for (std::size_t at = 0;;) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;  // a cut last line is dropped
    std::string url = text.substr(at, end - at);
    at = end + 2;
    if (url.empty()) continue;
    if (!cancelled) {
      Posted posted = post(url, NAppInstallNotificationText(kDeletionNotification), cancelCheck);
      cancelled = posted == Posted::kCancelled;
      if (posted == Posted::kAnswered) continue;
    }
    kept += url + "\r\n";
  }
  if (kept.empty() || !PsaiWholeProgramFileWrite(kDeleteNotifyFile, kept, PsaiFileKind::kApplicationFile)) PsaiFileRemovePath(kDeleteNotifyFile, kDeleteNotifyLength);
  return !cancelled;
}

}  // namespace

void NAppOtaSetPendingNotification(const std::string& url, std::int32_t status) {
  pendingUrl = url;
  pendingStatus = status;
}

void NAppOtaSendNotifications(NAppOtaCancelCheck cancelCheck) {
  if (sendDeleteNotifications(cancelCheck) && !pendingUrl.empty()) {
    if (const char* text = NAppInstallNotificationText(pendingStatus)) post(pendingUrl, text, cancelCheck);
  }
  pendingUrl.clear();
  pendingStatus = 0;
}

bool NAppOtaQueueDeleteNotification(const std::string& url) {
  std::int32_t fd = PsaiFileOpenPath(kDeleteNotifyFile, kDeleteNotifyLength, PSAI_FILE_READ_WRITE | PSAI_FILE_CREATE,
                                     PsaiFileKind::kApplicationFile);
  if (fd < 0) return false;
  std::string line = url + "\r\n";
  std::int32_t size = PsaiFileSeek(fd, 0, 2);
  bool ok = size >= 0 && PsaiFileWrite(fd, line.data(), static_cast<std::int32_t>(line.size())) ==
                             static_cast<std::int32_t>(line.size());
  // A cut line would join the next one: the queue goes back to what it held.
  if (!ok && size >= 0) PsaiFileTruncate(fd, size);
  PsaiFileClose(fd);
  return ok;
}
