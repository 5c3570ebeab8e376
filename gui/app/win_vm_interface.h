// The one object through which the GUI and the emulated handset meet: power on and
// off, keys and pointer events into the platform, the LCD frames and repaints out of
// it, and the WM_VM_NOTIFY broadcasts by which windows follow the handset's state.
// Called from the GUI thread and from the platform's and the VM's threads. It is the
// virtual platform's host: the platform thread of vm/platform runs the handset and
// calls back through VirtualPlatformHost.
//
// Handset-side code never touches a widget: it comes here (GetVMInterface()), asks for
// dialogs with SendNativeUiRequest and lets windows follow through the broadcasts. An LCD
// frame (GetScreenFrame) is a 32-byte descriptor over RGB555 pixels in the low arena (up to
// 1200x1200), shown through a QImage without a copy. Power-on starts VirtualPlatformThread;
// keys pass its OnKey filter. The platform's end calls back PowerOff(thread), which frees the
// screens, broadcasts, and has the object deleted once that thread has ended, under the lock
// that key and pointer calls take too, so a key racing the power-off never meets a deleted
// object.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

#include "lcd_frame_descriptor.h"
#include "notify_broadcaster.h"
#include "vm/platform/VirtualPlatformHost.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "vm/platform/VirtualPlatfromPropertyManager.h"

class QWidget;

// The handset key of a PC virtual key (kPcKeys of pc_key_table.h), -1 for keys without one.
int MapPcKeyToHandsetKey(int virtualKey);

class CWinVMInterface : public VirtualPlatformHost {
 public:
  // The object lives in the low arena: the LCD frame records hold its address as a
  // 32-bit word.
  static CWinVMInterface* Create();
  static void Destroy(CWinVMInterface* vm);

  CWinVMInterface();
  CWinVMInterface(const CWinVMInterface&) = delete;
  CWinVMInterface& operator=(const CWinVMInterface&) = delete;
  ~CWinVMInterface() override;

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
  virtual void SetKeyCallback(PsaiKeyHandler handler);
  virtual void SetMessageCallback(PsaiPointerHandler handler);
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

  // The virtual platform's host (any thread).
  std::vector<std::string> EmulatorArguments() override;
  void ShowMessageBox(const char* title, const char* text) override;
  // The end of the platform thread's run: powers off, and has that thread's object
  // deleted once its thread has ended.
  void PowerOff(VirtualPlatformThread* thread) override;
  void CloseAfterPowerOff() override;

  // Sockets (nothing to start here), program folder, the platform host, vmsetting.txt.
  void Start();
  // The emulator's command line after the program name, for the platform's fallback.
  void SetEmulatorArguments(std::vector<std::string> arguments);
  // Platform thread objects created and not yet deleted (any thread).
  static int LivePlatformThreads();
  bool IsVibrating();
  // Whether the PC's Ctrl key is held, as the key messages of the handset windows tell (any thread).
  static bool IsPcCtrlKeyHeld();
  VirtualPlatfromPropertyManager& GetOptionManager() { return options_; }
  // Where a power-off sends WM_CLOSE when -shutdown is in force; null otherwise.
  void SetShutdownTarget(CMessageTarget* mainFrame) { shutdownTarget_ = mainFrame; }
  // The running suite's MIDlet-Name in UTF-8 (the VM host provides it; empty until then).
  static void SetSuiteNameProvider(std::function<std::string()> provider);

 private:
  std::string SuiteNameText();
  void BroadcastNotify(std::uint32_t code, LPARAM lParam);
  static void DeletePlatformThread(VirtualPlatformThread* vm);

  VirtualPlatfromPropertyManager options_;
  std::atomic<VirtualPlatformThread*> vm_{nullptr};
  std::atomic<bool> powerOn_{false};
  std::atomic<bool> vibrator_{false};
  char* programFolder_ = nullptr;
  CNotifyBroadcaster broadcaster_;
  std::atomic<int> appRunning_{0};
  std::atomic<int> vmState_{2};
  std::atomic<CMessageTarget*> shutdownTarget_{nullptr};
  std::mutex argumentsMutex_;
  std::vector<std::string> emulatorArguments_;
};

// The one VM interface, null before start-up made it and after exit deleted it.
CWinVMInterface* GetVMInterface();
void SetVMInterface(CWinVMInterface* vm);
