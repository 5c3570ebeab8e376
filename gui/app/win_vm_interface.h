// The one object through which the GUI and the emulated handset meet: power on and
// off, keys and pointer events into the platform, the LCD frames and repaints out of
// it, and the WM_VM_NOTIFY broadcasts by which windows follow the handset's state.
// Called from the GUI thread and from the platform's and the VM's threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <pthread.h>
#include <string>

#include "lcd_frame_descriptor.h"
#include "notify_broadcaster.h"
#include "virtual_platform_thread.h"

class QWidget;

// The handset key of a PC virtual key, -1 for keys without one.
int MapPcKeyToHandsetKey(int virtualKey);

class CWinVMInterface {
 public:
  // The object lives in the low arena: the LCD frame records hold its address as a
  // 32-bit word.
  static CWinVMInterface* Create();
  static void Destroy(CWinVMInterface* vm);

  CWinVMInterface();
  CWinVMInterface(const CWinVMInterface&) = delete;
  CWinVMInterface& operator=(const CWinVMInterface&) = delete;
  virtual ~CWinVMInterface();

  virtual void DeleteVmObject(int flag);
  virtual void PowerOn();
  virtual int PowerOff();
  virtual bool IsPowerOn();
  virtual bool SetVibration(int on);
  virtual bool SetBacklight(int on);
  virtual bool Exit();
  virtual void CloseHandleInThread(pthread_t thread);
  virtual void DeleteVmInThread(VirtualPlatformThread* vm);
  virtual void KeyEvent(int code, int flags);
  virtual void PostVmMessage(int message, int param);
  virtual void GetTime(std::uint32_t* wrapCount, std::uint32_t* milliseconds);
  virtual void SetKeyCallback(HandsetKeyHandler handler);
  virtual void SetMessageCallback(VmMessageHandler handler);
  virtual const LcdFrameDescriptor* GetScreenFrame(int screen);
  virtual void RepaintScreen(int ignored, int screen);
  virtual const char* GetProgramFolder();
  virtual QWidget* GetMainLcdWindow();
  virtual bool OnPcKeyUp(int virtualKey, std::uint32_t flagWord);
  virtual bool OnPcKeyDown(int virtualKey, std::uint32_t flagWord);
  virtual bool OnPointerDragged(int buttons, int x, int y);
  virtual bool OnPointerReleased(int buttons, int x, int y);
  virtual bool OnPointerPressed(int buttons, int x, int y);
  virtual bool RunOnGuiThread(const std::function<void()>& function);
  virtual void OnAppStateChanged(int running);
  virtual int IsAppRunning();
  virtual void SetVmState(int state);
  virtual int GetVmState();
  virtual void NotifyAmsState(int value);
  virtual void NotifyCode33(int value);
  virtual void AttachWindow(CNotifyReceiver* receiver);
  virtual void DetachWindow(CNotifyReceiver* receiver);
  virtual void ConsoleOutput(const std::string* text);

  // Sockets (nothing to start here), program folder, vmsetting.txt.
  void Start();
  bool IsVibrating();
  VirtualPlatfromPropertyManager& GetOptionManager() { return options_; }
  // Where a power-off sends WM_CLOSE when -shutdown is in force; null otherwise.
  void SetShutdownTarget(CMessageTarget* mainFrame) { shutdownTarget_ = mainFrame; }
  // The running suite's MIDlet-Name in UTF-8 (the VM host provides it; empty until then).
  static void SetSuiteNameProvider(std::function<std::string()> provider);

 private:
  std::string SuiteNameText();
  void BroadcastNotify(std::uint32_t code, LPARAM lParam);

  VirtualPlatfromPropertyManager options_;
  std::atomic<VirtualPlatformThread*> vm_{nullptr};
  std::atomic<bool> powerOn_{false};
  std::atomic<bool> vibrator_{false};
  char* programFolder_ = nullptr;
  CNotifyBroadcaster broadcaster_;
  std::atomic<int> appRunning_{0};
  std::atomic<int> vmState_{2};
  std::atomic<CMessageTarget*> shutdownTarget_{nullptr};
};

// The one VM interface, null before start-up made it and after exit deleted it.
CWinVMInterface* GetVMInterface();
void SetVMInterface(CWinVMInterface* vm);
