// One MIDlet run in the VM host's instance (NAppVm) on its own VM thread: the
// descriptor and archive read into the application record, the VM thread started, the
// keypad's keys handed to the instance, and the instance deleted once its thread has
// reported that it ended. The platform thread owns it; keys come from the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ams/platform_main/application_launch.h"
#include "ams/vmhost/nappvm.h"

class MidletInstance {
 public:
  // onEnded runs on the VM thread when it has ended.
  explicit MidletInstance(std::function<void()> onEnded);
  ~MidletInstance();
  MidletInstance(const MidletInstance&) = delete;
  MidletInstance& operator=(const MidletInstance&) = delete;

  // False with the reason on the console when the files cannot be read or no thread starts.
  bool Start(const ApplicationLaunch& launch);
  bool Ended() const;
  std::int32_t ExitCode() const;
  // Any thread: a key of the keypad (flags bit 0 pressed, bit 1 held).
  void Key(std::int32_t keyCode, std::int32_t flags);
  // Asks the running VM to end; repeat until Ended (a kill before the VM runs is refused).
  void Kill();
  // Waits for the VM thread to end and deletes the instance.
  void Finish();

 private:
  std::function<void()> onEnded_;
  std::vector<char> archive_, descriptor_;
  std::vector<unsigned char> heap_;
  quor::NAppVm* vm_ = nullptr;
  std::int32_t result_ = -1;
  mutable std::mutex mutex_;
};
