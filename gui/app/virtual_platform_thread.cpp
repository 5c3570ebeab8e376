#include "virtual_platform_thread.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <time.h>

#include "file_functions.h"
#include "gui/log/emu_log.h"
#include "project_paths.h"
#include "vm/platform/PsaiGuiServices.h"
#include "win_vm_interface.h"

namespace {

std::mutex g_mainMutex;
PlatformMain g_platformMain;

std::atomic<int> g_running{0};

std::mutex g_keysMutex;
std::vector<std::pair<int, int>> g_receivedKeys;

std::string Trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool TakeValue(const std::string& line, const char* key, std::string* value) {
  std::string prefix = key;
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  *value = Trim(line.substr(prefix.size()));
  return true;
}

std::uint32_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000);
}

}  // namespace

void VirtualPlatfromPropertyManager::SetOptionFile(const std::string& name) {
  path_ = GetProgramFilePath(name);
  entries_.clear();
  std::ifstream file(path_);
  std::string line, value;
  // An option line opens an entry, which stays disabled until an enable line follows; param and
  // enable lines belong to the latest entry and are skipped before the first. "option: -a",
  // "param: 5", "enable: 1" make EnabledArguments return "-a" and "5".
  while (std::getline(file, line)) {
    line = Trim(line);
    if (TakeValue(line, "option:", &value)) {
      entries_.push_back(Entry{value, std::string(), false});
    } else if (!entries_.empty() && TakeValue(line, "param:", &value)) {
      entries_.back().param = value;
    } else if (!entries_.empty() && TakeValue(line, "enable:", &value)) {
      entries_.back().enabled = value == "1" || value == "true" || value == "TRUE";
    }
  }
}

std::vector<std::string> VirtualPlatfromPropertyManager::EnabledArguments() const {
  std::vector<std::string> arguments;
  for (const Entry& entry : entries_) {
    if (!entry.enabled) continue;
    arguments.push_back(entry.option);
    if (!entry.param.empty()) arguments.push_back(entry.param);
  }
  return arguments;
}

VirtualPlatformThread::~VirtualPlatformThread() {
  RequestStop();
  if (thread_.joinable()) {
    // A thread cannot join itself, and destroying a joinable std::thread ends the program, so an
    // object deleted on its own thread detaches it.
    if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
    else thread_.join();
  }
}

void VirtualPlatformThread::SetPlatformMain(PlatformMain main) {
  std::lock_guard<std::mutex> lock(g_mainMutex);
  g_platformMain = std::move(main);
}

int VirtualPlatformThread::RunningCount() { return g_running.load(); }

int VirtualPlatformThread::Start(VirtualPlatfromPropertyManager* options) {
  options_ = options;
  ++g_running;
  thread_ = std::thread([this] { Run(); });
  return 1;
}

void VirtualPlatformThread::Run() {
  PlatformMain main;
  {
    std::lock_guard<std::mutex> lock(g_mainMutex);
    main = g_platformMain;
  }
  if (main) main(*this);
  else StandInPlatformMain(*this);
  // PowerOff comes before ended_ is set: it may hand this object to a helper that waits for the
  // end and then deletes it, so the object must not count as ended while it is still in use.
  if (CWinVMInterface* vm = GetVMInterface()) vm->PowerOff();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
  --g_running;
}

int VirtualPlatformThread::PostKey(int code, int flags) {
  HandsetKeyHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!keyHandler_) return 0;
    handler = keyHandler_;
    if (code >= 0 && code <= 254) {
      if (flags & 1) {
        keyDown_[code] = true;
      } else {
        if (!keyDown_[code]) return code;  // the release of a key that is not down
        keyDown_[code] = false;
      }
    }
  }
  return handler(code, flags);
}

void VirtualPlatformThread::SetKeyHandler(HandsetKeyHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  keyHandler_ = std::move(handler);
}

void VirtualPlatformThread::SetMessageHandler(VmMessageHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  messageHandler_ = std::move(handler);
}

int VirtualPlatformThread::ForwardMessage(int message, int param) {
  VmMessageHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handler = messageHandler_;
  }
  return handler ? handler(message, param) : 0;
}

void VirtualPlatformThread::GetTime(std::uint32_t* wrapCount, std::uint32_t* milliseconds) {
  std::uint32_t now = MonotonicMilliseconds();
  std::lock_guard<std::mutex> lock(mutex_);
  if (now < lastTime_) ++wraps_;
  lastTime_ = now;
  *wrapCount = wraps_;
  *milliseconds = now;
}

bool VirtualPlatformThread::WaitForEnd(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ended = [this] { return ended_; };
  if (timeoutMs < 0) changed_.wait(lock, ended);
  else changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended);
  if (!ended_) return false;
  lock.unlock();
  // ended_ alone does not allow deletion, as Run still uses changed_ after setting it; the join
  // makes sure that Run has returned.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  return true;
}

bool VirtualPlatformThread::StopRequested() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stop_;
}

void VirtualPlatformThread::RequestStop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
}

void VirtualPlatformThread::WaitForStop() {
  std::unique_lock<std::mutex> lock(mutex_);
  // stop_ stays set, so a stop requested before this wait is not lost and the wait returns at
  // once.
  changed_.wait(lock, [this] { return stop_; });
}

std::vector<std::pair<int, int>> StandInReceivedKeys() {
  std::lock_guard<std::mutex> lock(g_keysMutex);
  return g_receivedKeys;
}

void StandInClearReceivedKeys() {
  std::lock_guard<std::mutex> lock(g_keysMutex);
  g_receivedKeys.clear();
}

namespace {

// Colour bars, so that a screenshot shows the LCD is drawn from the handset's buffer.
void DrawTestPicture(CWinVMInterface& vm) {
  const LcdFrameDescriptor* frame = vm.GetScreenFrame(0);
  if (!frame) return;
  auto* pixels = reinterpret_cast<std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels));
  static const std::uint16_t kBars[] = {0x7FFF, 0x7FE0, 0x03FF, 0x03E0, 0x7C1F, 0x7C00, 0x001F, 0x0000};
  // Bars are 30 pixels wide: x 0 to 29 takes the first colour and x 240 starts again with it. Rows
  // lie rowLength pixels apart, which may differ from the width.
  for (int y = 0; y < frame->height; ++y)
    for (int x = 0; x < frame->width; ++x) pixels[y * frame->rowLength + x] = kBars[(x / 30) % 8];
  vm.RepaintScreen(0, 0);
}

}  // namespace

int StandInPlatformMain(VirtualPlatformThread& platform) {
  platform.SetKeyHandler([&platform](int code, int flags) {
    {
      std::lock_guard<std::mutex> lock(g_keysMutex);
      g_receivedKeys.emplace_back(code, flags);
    }
    if (code == 19 && !(flags & 1)) platform.RequestStop();  // the power key turns the handset off
    return 0;
  });
  if (CWinVMInterface* vm = GetVMInterface()) DrawTestPicture(*vm);
  // Through the platform's console path, in the handset's encoding, as a MIDlet's output arrives.
  std::string greeting = HostTextToStored("Stand-in platform: handset on (電源ON). Power key or F6 turns it off.\n");
  PsaiGetGuiServices().consoleAppend(greeting.data(), greeting.size());
  platform.WaitForStop();
  // The handler holds a reference to platform; once it is cleared, PostKey returns 0 and no more
  // keys are recorded.
  platform.SetKeyHandler(HandsetKeyHandler());
  return 0;
}
