/*
 * Draws the message-only screens of an over-the-air step and limits how often a download redraws
 * them. NAppOtaShowArchiveStart must come before the progress calls, because it sets the archive
 * name, last text and draw time they share.
 */
#include "ams/ota/ota_step_screen.h"

#include <chrono>

#include "ams/appbase/ams_mailbox.h"
#include "ams/appbase/manager_screens.h"

namespace {

constexpr const char kEndHint[] = "END cancels";
// Progress is redrawn at most this often: a fast server must not spend its time on drawing.
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

std::string archiveName, lastShown;
std::chrono::steady_clock::time_point lastDrawn;

void draw(const std::string& title, const std::string& what, const std::string& detail) {
  NAppDialogShowWrapped(title, what + "\n" + (detail.empty() ? "" : detail + "\n") + kEndHint, kDialogMessageOnly);
}

// Rounds up, so 1 byte shows as 1 KB and 1025 as 2 KB; the 64-bit sum cannot overflow near the
// largest size.
std::string kilobytes(std::int32_t bytes) {
  return std::to_string((static_cast<std::int64_t>(bytes) + 1023) / 1024) + " KB";
}

}  // namespace

bool NAppOtaEndKeyPressed() { return NAppAmsTakeKeyPress(kAmsKeyEnd); }

std::string NAppOtaUrlName(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.empty() ? url : name;
}

void NAppOtaShowStep(const std::string& title, const std::string& what) { draw(title, what, std::string()); }

void NAppOtaShowArchiveStart(const std::string& url) {
  archiveName = NAppOtaUrlName(url);
  lastDrawn = std::chrono::steady_clock::now();
  lastShown = "waiting";
  draw("Downloading", archiveName, lastShown);
}

void NAppOtaShowArchiveProgress(std::int32_t bodyReceived, std::int32_t bodyExpected) {
  auto now = std::chrono::steady_clock::now();
  // The final count skips the interval, or the screen could stop short of the full size.
  bool done = bodyExpected >= 0 && bodyReceived >= bodyExpected;
  if (!done && now - lastDrawn < kRedrawInterval) return;
  std::string shown = kilobytes(bodyReceived) + (bodyExpected >= 0 ? " of " + kilobytes(bodyExpected) : std::string());
  if (shown == lastShown) return;  // a server that stalls is not redrawn for
  lastDrawn = now;
  lastShown = shown;
  draw("Downloading", archiveName, shown);
}
