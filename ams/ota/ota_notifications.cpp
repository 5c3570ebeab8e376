#include "ams/ota/ota_notifications.h"

#include "ams/appbase/ams_trace.h"
#include "ams/appbase/app_installer.h"
#include "ams/ota/install_status.h"
#include "ams/ota/ota_http_client.h"
#include "vm/platform/Psai.h"
#include "vm/platform/whole_files.h"

namespace {

constexpr const char kDeleteNotifyFile[] = "delete_notify.dat";
constexpr std::int32_t kDeleteNotifyLength = sizeof kDeleteNotifyFile - 1;

std::string pendingUrl;
std::int32_t pendingStatus = 0;

// One POST; true when a server answered (whatever its status).
bool post(const std::string& url, const char* body) {
  NAppOtaHttpContext* context = NAppOtaHttpContextCreate(kOtaReceiveBufferSize);
  if (!context) return false;
  NAppOtaHttpResponse response{};
  std::int32_t result = NAppOtaHttpConnect(context, &response, url.data(), static_cast<std::int32_t>(url.size()),
                                           nullptr, 0, body, 0, kOtaPost);
  bool answered = result == 0 || context->headerLength > 0;
  TracePrintf("[NAppOtaSendNotifications] \"%s\" to %s: %d\n", body, url.c_str(), result);
  NAppOtaHttpContextFree(context);
  return answered;
}

// Each queued line is posted once; the lines no server received are kept for the next time.
void sendDeleteNotifications() {
  std::string text;
  if (!NAppReadProgramFile(kDeleteNotifyFile, &text)) return;
  std::string kept;
  for (std::size_t at = 0;;) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;  // a cut last line is dropped
    std::string url = text.substr(at, end - at);
    at = end + 2;
    if (!url.empty() && !post(url, NAppInstallNotificationText(kDeletionNotification))) kept += url + "\r\n";
  }
  if (kept.empty() || !PsaiWholeProgramFileWrite(kDeleteNotifyFile, kept, PsaiFileKind::kApplicationFile)) PsaiFileRemovePath(kDeleteNotifyFile, kDeleteNotifyLength);
}

}  // namespace

void NAppOtaSetPendingNotification(const std::string& url, std::int32_t status) {
  pendingUrl = url;
  pendingStatus = status;
}

void NAppOtaSendNotifications() {
  sendDeleteNotifications();
  if (!pendingUrl.empty()) {
    if (const char* text = NAppInstallNotificationText(pendingStatus)) post(pendingUrl, text);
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
