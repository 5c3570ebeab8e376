#include "vm/platform/VirtualPlatformThread.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "vm/platform/Psai.h"
#include "vm/platform/PsaiPool.h"
#include "vm/platform/PsaiTickClock.h"
#include "vm/platform/VirtualPlatfromPropertyManager.h"
#include "vm/platform/VirtualPlatformHost.h"
#include "vm/platform/VirtualPlatformStandIn.h"

namespace {

std::atomic<VirtualPlatformMain> platformMain{nullptr};
std::atomic<VirtualPlatformThread*> currentPlatformThread{nullptr};

char* copyArgument(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// An argument that begins with a double quote loses it and its last character.
std::string unquote(const std::string& argument) {
  if (argument.empty() || argument[0] != '"') return argument;
  if (argument.size() < 2) return std::string();
  return argument.substr(1, argument.size() - 2);
}

}  // namespace

void SetVirtualPlatformMain(VirtualPlatformMain main) { platformMain = main; }

VirtualPlatformMain GetVirtualPlatformMain() {
  VirtualPlatformMain main = platformMain;
  return main ? main : &VirtualPlatformStandInMain;
}

void PsaiKeySetHandler(PsaiKeyHandler handler) {
  if (VirtualPlatformThread* thread = VirtualPlatformThread::Current()) thread->SetKeyHandler(handler);
}

void PsaiPointerSetHandler(PsaiPointerHandler handler) {
  if (VirtualPlatformThread* thread = VirtualPlatformThread::Current()) thread->SetPointerHandler(handler);
}

VirtualPlatformThread::VirtualPlatformThread()
    : clock_(&PsaiTickClock::monotonicMilliseconds), tickLock_(new std::mutex) {
  currentPlatformThread = this;
}

VirtualPlatformThread::~VirtualPlatformThread() {
  Kill();
  VirtualPlatformThread* self = this;
  // Clears the pointer only if it still names this object; a thread constructed later stays
  // current.
  currentPlatformThread.compare_exchange_strong(self, nullptr);
  delete tickLock_;
  FreeArguments();
}

VirtualPlatformThread* VirtualPlatformThread::Current() { return currentPlatformThread; }

void VirtualPlatformThread::Start(VirtualPlatfromPropertyManager* options) {
  options_ = options;
  Resume();
}

void VirtualPlatformThread::GetTime(std::uint32_t* high, std::uint32_t* low) {
  std::uint32_t now;
  {
    // The clock is read under the lock: two callers storing their readings in the opposite order
    // would count a false wrap.
    std::lock_guard<std::mutex> lock(*tickLock_);
    now = clock_();
    // A reading below the last one means the 32-bit clock wrapped: 0xFFFFFFF0 followed by 0x10
    // raises the high word by one.
    if (lastReading_ > now) ++wrapCount_;
    lastReading_ = now;
    *high = wrapCount_;
  }
  *low = now;
}

std::int32_t VirtualPlatformThread::OnKey(std::int32_t keyCode, std::int32_t flags) {
  PsaiKeyHandler handler = keyHandler_;
  // Without a handler a press is not recorded either, so its later release is dropped below.
  if (!handler) return 0;
  // Codes outside 0 to 254 have no state entry and go to the handler unfiltered.
  if (keyCode >= 0 && keyCode < kPlatformKeyStateCount) {
    if (flags & kPlatformKeyPressed) {
      keyStates_[keyCode] |= 1;
    } else {
      if (!(keyStates_[keyCode] & 1)) return 0;
      keyStates_[keyCode] &= ~1u;
    }
  }
  return handler(keyCode, flags);
}

std::int32_t VirtualPlatformThread::OnPointerMessage(std::int32_t message, std::int32_t parameter) {
  PsaiPointerHandler handler = pointerHandler_;
  return handler ? handler(message, parameter) : 0;
}

void VirtualPlatformThread::BuildArguments() {
  if (options_) options_->GetArguments(&argumentCount_, &arguments_);
  if (argumentCount_ > 0) return;
  // GetArguments allocates an array even for zero options, so it is freed before the emulator's
  // own command line takes its place.
  FreeArguments();
  std::vector<std::string> given = GetVirtualPlatformHost().EmulatorArguments();
  arguments_ = new char*[given.empty() ? 1 : given.size()];
  for (const std::string& argument : given) arguments_[argumentCount_++] = copyArgument(unquote(argument));
}

void VirtualPlatformThread::FreeArguments() {
  VirtualPlatfromPropertyManager::FreeArguments(argumentCount_, arguments_);
  arguments_ = nullptr;
  argumentCount_ = 0;
}

std::int32_t VirtualPlatformThread::Run() {
  PsaiEmptyAllPools();
  psaiSlot_ = PsaiThreadRegisterCurrent();
  BuildArguments();
  std::memset(keyStates_, 0, sizeof keyStates_);
  startTime_ = clock_();
  {
    std::lock_guard<std::mutex> lock(*tickLock_);
    lastReading_ = startTime_;
  }
  GetVirtualPlatformMain()(argumentCount_, arguments_);
  // From here on, keys and pointer events are answered with 0 instead of reaching a platform that
  // has ended.
  keyHandler_ = nullptr;
  pointerHandler_ = nullptr;
  FreeArguments();
  PsaiThreadUnregisterCurrent();
  psaiSlot_ = -1;
  PsaiEmptyAllPoolsLocked();
  // Stays last, because the host may now arrange the deletion of this object.
  GetVirtualPlatformHost().PowerOff(this);
  return 0;
}

void VirtualPlatformThread::DeleteWhenEnded(VirtualPlatformThread* thread) {
  // A thread cannot wait for its own end, so a separate one waits and then deletes.
  std::thread([thread] {
    thread->Wait(-1);
    delete thread;
  }).detach();
}
