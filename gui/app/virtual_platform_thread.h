// The virtual platform's thread object and the option manager handed to it. The
// thread runs the handset's platform main; until the handset-side platform is built,
// a stand-in platform main keeps the handset on (idling) until the power key is
// released, recording the keys it receives.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The VM options read from vmsetting.txt ("option:", "param:" and "enable:" lines).
class VirtualPlatfromPropertyManager {
 public:
  struct Entry {
    std::string option;
    std::string param;
    bool enabled = false;
  };
  void SetOptionFile(const std::string& name);
  const std::vector<Entry>& Entries() const { return entries_; }
  const std::string& OptionFile() const { return path_; }
  // The arguments of the enabled options, in file order.
  std::vector<std::string> EnabledArguments() const;

 private:
  std::string path_;
  std::vector<Entry> entries_;
};

using HandsetKeyHandler = std::function<int(int code, int flags)>;
using VmMessageHandler = std::function<int(int message, int param)>;

class VirtualPlatformThread;
// The platform main the thread runs; returns when the handset has shut down.
using PlatformMain = std::function<int(VirtualPlatformThread&)>;

class VirtualPlatformThread {
 public:
  VirtualPlatformThread() = default;  // no side effects: the thread starts in Start
  VirtualPlatformThread(const VirtualPlatformThread&) = delete;
  VirtualPlatformThread& operator=(const VirtualPlatformThread&) = delete;
  // Asks a running platform to end and waits for its thread.
  virtual ~VirtualPlatformThread();

  int Start(VirtualPlatfromPropertyManager* options);
  int PostKey(int code, int flags);
  void SetKeyHandler(HandsetKeyHandler handler);
  void SetMessageHandler(VmMessageHandler handler);
  int ForwardMessage(int message, int param);
  void GetTime(std::uint32_t* wrapCount, std::uint32_t* milliseconds);
  // Waits for the thread to end: -1 without limit; true when it has ended.
  bool WaitForEnd(int timeoutMs);

  // The stand-in's hooks: whether the platform was asked to end, and the wait for it.
  bool StopRequested();
  void RequestStop();
  // Waits until RequestStop; the stand-in platform main idles here.
  void WaitForStop();
  VirtualPlatfromPropertyManager* Options() const { return options_; }

  // Platform threads that have started and not yet finished their power-off.
  static int RunningCount();

  // Replaces the platform main of threads started from now on (empty: the stand-in).
  static void SetPlatformMain(PlatformMain main);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  bool ended_ = false;
  bool stop_ = false;
  VirtualPlatfromPropertyManager* options_ = nullptr;
  HandsetKeyHandler keyHandler_;
  VmMessageHandler messageHandler_;
  bool keyDown_[255] = {};
  std::uint32_t lastTime_ = 0;
  std::uint32_t wraps_ = 0;
};

// The stand-in platform main: fills the main screen with a test picture, keeps the
// handset on until the power key (19) is released, then returns.
int StandInPlatformMain(VirtualPlatformThread& platform);
// The keys the stand-in received since the last clear, as (code, flags).
std::vector<std::pair<int, int>> StandInReceivedKeys();
void StandInClearReceivedKeys();
