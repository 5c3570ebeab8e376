#include "ams/appbase/launching_indicator.h"

#include <atomic>
#include <mutex>

#include "ams/appbase/manager_screens.h"
#include "vm/platform/Psai.h"

namespace {

constexpr std::int32_t kPriority = 6;
constexpr std::size_t kStack = 1024;
constexpr std::int32_t kMessageMilliseconds = 300, kEmptyMilliseconds = 100, kStepMilliseconds = 10;

// The lock is held while a frame is drawn, so that Stop returns only once none is.
std::mutex lock;
bool running = false;
bool threadAlive = false;
PsaiThreadId thread = -1;
std::atomic<int> frames{0};

// Draws one frame unless the indicator was stopped; false once it is.
bool showFrame(bool message) {
  std::lock_guard<std::mutex> guard(lock);
  if (!running) return false;
  NAppDialogShow(std::string(), message ? kLaunchingText : std::string(), kDialogMessageOnly);
  ++frames;
  return true;
}

// Sleeps in short steps; false as soon as the indicator is stopped.
bool waitWhileRunning(std::int32_t milliseconds) {
  for (std::int32_t waited = 0; waited < milliseconds; waited += kStepMilliseconds) {
    {
      std::lock_guard<std::mutex> guard(lock);
      if (!running) return false;
    }
    PsaiThreadSleep(kStepMilliseconds);
  }
  return true;
}

std::int32_t blink(std::uintptr_t) {
  // The message is up already (Start drew it): the empty screen comes next.
  while (waitWhileRunning(kMessageMilliseconds) && showFrame(false) && waitWhileRunning(kEmptyMilliseconds) &&
         showFrame(true)) {
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    threadAlive = false;
  }
  PsaiThreadExit();
}

}  // namespace

void NAppLaunchingIndicatorStart() {
  PsaiThreadId ended = -1;
  {
    std::lock_guard<std::mutex> guard(lock);
    running = true;
    if (threadAlive) return;  // a quick restart: the thread still blinks
    ended = thread;
    thread = -1;
  }
  if (ended >= 0) PsaiThreadDelete(ended);
  showFrame(true);
  PsaiThreadId created = PsaiThreadCreate(&blink, 0, kPriority, kStack);
  std::lock_guard<std::mutex> guard(lock);
  if (created < 0) return;  // no thread: the message alone stays until the VM paints
  thread = created;
  threadAlive = true;
  if (PsaiThreadStart(created) != PSAI_OK) threadAlive = false;
}

void NAppLaunchingIndicatorStop() {
  std::lock_guard<std::mutex> guard(lock);
  running = false;
}

int NAppLaunchingIndicatorFrames() { return frames; }
