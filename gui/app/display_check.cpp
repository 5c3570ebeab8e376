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

void holdOrWrite(QtMsgType type, const QMessageLogContext&, const QString& text) {
  {
    std::lock_guard<std::mutex> lock(heldLock);
    if (holding) {
      // A fatal message while the platform starts is the missing display.
      if (type == QtFatalMsg) {
        std::fputs(kNoDisplayMessage, stderr);
        std::fflush(stderr);
        std::_Exit(1);
      }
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
