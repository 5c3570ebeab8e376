#include "display_check.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

const char kNoDisplayMessage[] =
    "quor_emulator: no display to open the window on; run it on a desktop, or headless under "
    "`xvfb-run -a ./run.sh`\n";

namespace {

std::mutex heldLock;
std::vector<std::string> held;
bool holding = false;

bool anyHeldLineHas(const char* text) {
  for (const std::string& line : held)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The platform asked for: QT_QPA_PLATFORM up to its options, else Qt's default (xcb).
std::string requestedPlatform() {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  std::string name = chosen ? chosen : "";
  name = name.substr(0, name.find(':'));
  return name.empty() ? "xcb" : name;
}

// The window system could not be reached, as opposed to a plugin that is missing or broken.
bool displayMissing() {
  if (anyHeldLineHas("could not connect to display")) return true;
  const std::string platform = requestedPlatform();
  const bool windowSystem = platform == "xcb" || platform == "wayland";
  return windowSystem && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

// Called with the lock held, on the fatal message that ends a failed platform start.
[[noreturn]] void reportFailedPlatform(const QString& fatal) {
  if (displayMissing()) {
    std::fputs(kNoDisplayMessage, stderr);
  } else {
    std::fprintf(stderr, "quor_emulator: the Qt platform plugin \"%s\" could not be started\n",
                 requestedPlatform().c_str());
    for (const std::string& line : held) std::fprintf(stderr, "%s\n", line.c_str());
    std::fprintf(stderr, "%s\n", fatal.toLocal8Bit().constData());
  }
  std::fflush(stderr);
  std::_Exit(1);
}

void holdOrWrite(QtMsgType type, const QMessageLogContext&, const QString& text) {
  {
    std::lock_guard<std::mutex> lock(heldLock);
    if (holding) {
      // A fatal message while the platform starts: no display, or a plugin that failed.
      if (type == QtFatalMsg) reportFailedPlatform(text);
      held.push_back(text.toStdString());
      return;
    }
  }
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  if (type == QtFatalMsg) std::abort();
}

}  // namespace

void HoldStartupMessagesUntilDisplayOpens() {
  std::lock_guard<std::mutex> lock(heldLock);
  holding = true;
  qInstallMessageHandler(holdOrWrite);
}

void ReleaseStartupMessages() {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(heldLock);
    holding = false;
    lines.swap(held);
  }
  for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
  qInstallMessageHandler(nullptr);
}
