// What the virtual-platform thread, its option manager and the platform main need
// from the emulator's GUI: the emulator's own command line, a message box, the
// power-off call and the request to close after power off. The
// GUI's VM interface implements it and installs it with SetVirtualPlatformHost; until
// then (tests, tools) a headless host serves: no arguments, the message goes to the
// log, and power off deletes the finished thread object on a helper thread.
#pragma once

#include <string>
#include <vector>

class VirtualPlatformThread;

class VirtualPlatformHost {
 public:
  virtual ~VirtualPlatformHost() = default;

  // Every argument of the emulator's command line after the program name, as given.
  virtual std::vector<std::string> EmulatorArguments() = 0;
  // A modal notice with an exclamation icon and an OK button, no owner window.
  virtual void ShowMessageBox(const char* title, const char* text) = 0;
  // Called on the virtual-platform thread when the platform has ended. The host
  // switches to the off state and deletes the object once its thread has ended
  // (VirtualPlatformThread::DeleteWhenEnded does exactly that).
  virtual void PowerOff(VirtualPlatformThread* thread) = 0;
  // The platform's "-shutdown": the emulator closes once the handset has powered off.
  virtual void CloseAfterPowerOff() {}
};

// null puts the headless host back.
void SetVirtualPlatformHost(VirtualPlatformHost* host);
VirtualPlatformHost& GetVirtualPlatformHost();

class VirtualPlatformHeadlessHost : public VirtualPlatformHost {
 public:
  std::vector<std::string> EmulatorArguments() override { return {}; }
  void ShowMessageBox(const char* title, const char* text) override;
  void PowerOff(VirtualPlatformThread* thread) override;
};
