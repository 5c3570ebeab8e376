/*
 * Ties the GUI to the handset's platform: it powers the handset on and off, passes keys and
 * pointer input to the platform thread, and broadcasts state changes to attached windows. vm_
 * holds the current platform thread object, and whoever exchanges it for null must have it
 * deleted. Input calls hold g_platformObjectUse shared while they use that object. PowerOn
 * prepares the environment and the screen buffers before the thread starts; PowerOff frees the
 * buffers and leaves the object to a helper thread. Start comes before PowerOn, as it registers
 * the host and reads the VM options that PowerOn hands on.
 */
#include "win_vm_interface.h"

#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <thread>

#include "emulator_app.h"
#include "file_functions.h"
#include "vm/platform/log/emu_log.h"
#include "gui_thread.h"
#include "lcd_frame.h"
#include "lcd_screen_buffer.h"
#include "output_streams.h"
#include "pc_key_table.h"
#include "project_data.h"
#include "main_frame.h"
#include "project_paths.h"
#include "ui_responders.h"
#include "vm/platform/low_arena.h"

namespace {

std::atomic<CWinVMInterface*> g_vmInterface{nullptr};
std::mutex g_suiteMutex;
std::function<std::string()> g_suiteNameProvider;
// Rises in PowerOn and falls after the object is deleted, so it still counts a thread that a
// helper is waiting for after the power off.
std::atomic<int> g_livePlatformThreads{0};
std::atomic<bool> g_ctrlHeld{false};
constexpr int kPcControlKey = 17;
// Held shared while a call runs into a platform thread object taken from vm_, and
// taken exclusively before one is deleted: a key that raced with the power off never
// meets a deleted object.
std::shared_mutex g_platformObjectUse;

constexpr int kProgramFolderSize = 1024;

// x fills the upper 16 bits and y the lower: 10 and 20 give 10 * 65536 + 20 = 655380. The mask
// keeps a negative y from overwriting x.
int PackPosition(int x, int y) { return static_cast<int>((static_cast<std::uint32_t>(x) << 16) | (y & 0xFFFF)); }

}  // namespace

CWinVMInterface* GetVMInterface() { return g_vmInterface.load(); }
void SetVMInterface(CWinVMInterface* vm) { g_vmInterface = vm; }

int MapPcKeyToHandsetKey(int key) {
  for (const PcKey& entry : kPcKeys)
    if (entry.pc == key) return entry.handset;
  return -1;
}

CWinVMInterface* CWinVMInterface::Create() {
  // The object lives in low-arena memory, so it must go through Destroy, which runs the destructor
  // and frees the block; a plain delete would pass the block to the wrong allocator. Null means
  // that the arena gave no memory.
  void* memory = quor::lowArenaAllocZeroed(sizeof(CWinVMInterface));
  return memory ? new (memory) CWinVMInterface : nullptr;
}

void CWinVMInterface::Destroy(CWinVMInterface* vm) {
  if (!vm) return;
  vm->~CWinVMInterface();
  quor::lowArenaFree(vm);
}

CWinVMInterface::CWinVMInterface() = default;

CWinVMInterface::~CWinVMInterface() {
  if (&GetVirtualPlatformHost() == this) SetVirtualPlatformHost(nullptr);
  delete[] programFolder_;
}

int CWinVMInterface::LivePlatformThreads() { return g_livePlatformThreads.load(); }

// The object is no longer in vm_: once the calls that took it from there have
// returned, nothing can reach it. Deleting may wait for its thread, so it happens
// outside the lock, which key and pointer calls on the GUI thread need.
void CWinVMInterface::DeletePlatformThread(VirtualPlatformThread* vm) {
  { std::unique_lock<std::shared_mutex> drain(g_platformObjectUse); }
  delete vm;
  --g_livePlatformThreads;
}

void CWinVMInterface::SetEmulatorArguments(std::vector<std::string> arguments) {
  std::lock_guard<std::mutex> lock(argumentsMutex_);
  emulatorArguments_ = std::move(arguments);
}

std::vector<std::string> CWinVMInterface::EmulatorArguments() {
  std::lock_guard<std::mutex> lock(argumentsMutex_);
  return emulatorArguments_;
}

void CWinVMInterface::ShowMessageBox(const char* title, const char* text) {
  // A null title becomes an empty caption, which AfxMessageBox replaces with the application
  // title.
  AfxMessageBox(text ? text : "", MB_OK | MB_ICONEXCLAMATION, title ? title : "");
}

// Whoever takes an object out of vm_ owns it (this power off, or DeleteVmObject, which
// deletes it): a thread that is no longer the held one is left to that owner.
void CWinVMInterface::PowerOff(VirtualPlatformThread* thread) {
  if (thread != vm_.load()) return;
  PowerOff();
}

void CWinVMInterface::CloseAfterPowerOff() {
  CEmulatorApp* app = GetEmulatorApp();
  if (!app || !app->GetMainFrame()) return;
  // Nothing closes here: the frame is remembered, and PowerOff sends it WM_CLOSE as its last step.
  app->SetShutdown();
  shutdownTarget_ = app->GetMainFrame();
}

void CWinVMInterface::SetSuiteNameProvider(std::function<std::string()> provider) {
  std::lock_guard<std::mutex> lock(g_suiteMutex);
  g_suiteNameProvider = std::move(provider);
}

void CWinVMInterface::Start() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  EmuLogInfo(__FILE__, __LINE__, "VM interface start");
  // Allocated once, so a pointer from GetProgramFolder stays valid over a second Start. The buffer
  // starts zeroed and at most 1023 bytes are copied, which leaves a terminating zero.
  if (!programFolder_) {
    programFolder_ = new char[kProgramFolderSize]();
    std::string folder = GetProgramFilePath("");
    std::strncpy(programFolder_, folder.c_str(), kProgramFolderSize - 1);
  }
  SetVirtualPlatformHost(this);
  options_.SetOptionFile("vmsetting.txt");
}

void CWinVMInterface::DeleteVmObject(int) {
  // The exchange lets one caller win the object, so a power off at the same moment finds null and
  // does not delete it again. Here the deletion runs on the calling thread, unlike in PowerOff.
  if (VirtualPlatformThread* vm = vm_.exchange(nullptr)) DeletePlatformThread(vm);
}

void CWinVMInterface::PowerOn() {
  if (powerOn_) {
    EmuLogInfo(__FILE__, __LINE__, "ALREADY ON");
    return;
  }
  CProjectData* project = GetCurrentProject();
  if (!project) return;
  // Before any platform thread exists: setenv is not safe against a concurrent getenv.
  setenv("SIM_HOST", StoredTextToHost(project->m_java.m_irda.m_btSimulatorHost).c_str(), 1);
  setenv("SIM_FRIENDLY_NAME", StoredTextToHost(project->m_java.m_irda.m_btSimulatorName).c_str(), 1);
  const MainDisplay& display = project->m_handset.m_mainDisplay;
  if (CLcdScreenBuffer* main = GetLcdScreenBuffer(0)) main->Fill(display.m_width, display.GetScreenHeight(), this);
  if (CLcdScreenBuffer* sub = GetLcdScreenBuffer(1))
    sub->Fill(project->m_handset.m_subDisplay.m_width, project->m_handset.m_subDisplay.m_height, this);
  powerOn_ = true;
  auto* vm = new VirtualPlatformThread;
  ++g_livePlatformThreads;
  // Stored before Start, because the new thread may come back through vm_ to set its handlers or
  // read the time, and those calls do nothing while it is null.
  vm_ = vm;
  vm->Start(&options_);
  SetBacklight(1);
  BroadcastNotify(kVmNotifyPowerOn, 0);
  EmuLogInfo(__FILE__, __LINE__, "POWER ON");
}

int CWinVMInterface::PowerOff() {
  EmuLogInfo(__FILE__, __LINE__, "POWER OFF");
  // When PowerOff is called twice, the second call gets null here and starts no second deletion.
  if (VirtualPlatformThread* vm = vm_.exchange(nullptr)) DeleteVmInThread(vm);
  if (CLcdScreenBuffer* main = GetLcdScreenBuffer(0)) main->Free();
  if (CLcdScreenBuffer* sub = GetLcdScreenBuffer(1)) sub->Free();
  powerOn_ = false;
  BroadcastNotify(kVmNotifyPowerOff, 0);
  if (CMessageTarget* target = shutdownTarget_.load()) return SendMessageSync(target, WM_CLOSE, 0, 0);
  return 0;
}

bool CWinVMInterface::IsPowerOn() { return powerOn_; }

bool CWinVMInterface::SetVibration(int on) {
  vibrator_ = on != 0;
  // The frame shakes on its own timer, which runs only while the vibrator does.
  if (on)
    PostToGuiThread([] {
      if (CEmulatorApp* app = GetEmulatorApp())
        if (CMainLCDFrame* lcd = app->GetMainLcdFrame()) lcd->StartShaking();
    });
  return true;
}

bool CWinVMInterface::SetBacklight(int on) {
  if (CLcdScreenBuffer* main = GetLcdScreenBuffer(0)) main->SetBacklight(on != 0);
  return true;
}

bool CWinVMInterface::Exit() {
  if (powerOn_) {
    EmuLogError(__FILE__, __LINE__, "Fail exit");
    return false;
  }
  return true;
}

void CWinVMInterface::CloseHandleInThread(pthread_t thread) {
  // pthread_join frees the ended thread's resources but may block, so a detached helper does it;
  // the thread must not be joined anywhere else.
  std::thread([thread] { pthread_join(thread, nullptr); }).detach();
}

// PowerOff runs on the platform's own thread, which cannot wait for itself.
void CWinVMInterface::DeleteVmInThread(VirtualPlatformThread* vm) {
  std::thread([vm] {
    vm->Wait(-1);
    DeletePlatformThread(vm);
  }).detach();
}

void CWinVMInterface::KeyEvent(int code, int flags) {
  if (code == 'F' || code == 'M' || code == 'O') {
    // Shortcuts of the event view: broadcast on release, never sent to the handset.
    if (vm_.load() && !(flags & 1)) BroadcastNotify(kVmNotifyShortcut, code);
    return;
  }
  // vm_ is read under the lock, as a pointer loaded earlier could be deleted before its use. The
  // shortcut branch above returns before this point, so receivers of its broadcast run without the
  // lock.
  std::shared_lock<std::shared_mutex> use(g_platformObjectUse);
  VirtualPlatformThread* vm = vm_.load();
  if (!vm) return;
  switch (code) {
    // Codes 41 to 44 each stand for two keys, sent one after the other with the same flags:
    // pressing 41 presses 39 and 38, and releasing it releases both.
    case 41: vm->OnKey(39, flags), vm->OnKey(38, flags); return;
    case 42: vm->OnKey(37, flags), vm->OnKey(38, flags); return;
    case 43: vm->OnKey(39, flags), vm->OnKey(40, flags); return;
    case 44: vm->OnKey(37, flags), vm->OnKey(40, flags); return;
    default: vm->OnKey(code, flags); return;
  }
}

void CWinVMInterface::PostVmMessage(int message, int param) {
  std::shared_lock<std::shared_mutex> use(g_platformObjectUse);
  if (VirtualPlatformThread* vm = vm_.load()) vm->OnPointerMessage(message, param);
}

void CWinVMInterface::GetTime(std::uint32_t* wrapCount, std::uint32_t* milliseconds) {
  std::shared_lock<std::shared_mutex> use(g_platformObjectUse);
  if (VirtualPlatformThread* vm = vm_.load()) vm->GetTime(wrapCount, milliseconds);
}

void CWinVMInterface::SetKeyCallback(PsaiKeyHandler handler) {
  std::shared_lock<std::shared_mutex> use(g_platformObjectUse);
  if (VirtualPlatformThread* vm = vm_.load()) vm->SetKeyHandler(handler);
}

void CWinVMInterface::SetMessageCallback(PsaiPointerHandler handler) {
  std::shared_lock<std::shared_mutex> use(g_platformObjectUse);
  if (VirtualPlatformThread* vm = vm_.load()) vm->SetPointerHandler(handler);
}

const LcdFrameDescriptor* CWinVMInterface::GetScreenFrame(int screen) {
  CLcdScreenBuffer* buffer = GetLcdScreenBuffer(screen);
  return buffer ? buffer->GetFrame() : nullptr;
}

void CWinVMInterface::RepaintScreen(int, int screen) {
  if (CLcdScreenBuffer* buffer = GetLcdScreenBuffer(screen)) buffer->Repaint();
}

const char* CWinVMInterface::GetProgramFolder() { return programFolder_; }

QWidget* CWinVMInterface::GetMainLcdWindow() {
  CLcdScreenBuffer* buffer = GetLcdScreenBuffer(0);
  return buffer ? buffer->Owner() : nullptr;
}

bool CWinVMInterface::IsPcCtrlKeyHeld() { return g_ctrlHeld; }

bool CWinVMInterface::OnPcKeyUp(int virtualKey, std::uint32_t flagWord) {
  // Done before the mapping, so Ctrl is tracked even where it has no handset key.
  if (virtualKey == kPcControlKey) g_ctrlHeld = false;
  int code = MapPcKeyToHandsetKey(virtualKey);
  if (code < 0) return false;
  int repeat = (flagWord & (1u << 14)) ? 2 : 0;
  KeyEvent(code, static_cast<int>((flagWord << 16) | repeat));
  return true;
}

bool CWinVMInterface::OnPcKeyDown(int virtualKey, std::uint32_t flagWord) {
  if (virtualKey == kPcControlKey) g_ctrlHeld = true;
  int code = MapPcKeyToHandsetKey(virtualKey);
  if (code < 0) return false;
  int repeat = (flagWord & (1u << 14)) ? 2 : 0;
  // The low 16 bits of flagWord move to the top, its bit 14 also becomes bit 1, and bit 0 marks a
  // press: 0x4001 gives 0x40010003 here and 0x40010002 in OnPcKeyUp.
  KeyEvent(code, static_cast<int>((flagWord << 16) | repeat | 1));
  return true;
}

bool CWinVMInterface::OnPointerDragged(int, int x, int y) {
  PostVmMessage(259, PackPosition(x, y));
  return true;
}

bool CWinVMInterface::OnPointerReleased(int, int x, int y) {
  PostVmMessage(257, PackPosition(x, y));
  PostVmMessage(258, PackPosition(x, y));
  return true;
}

bool CWinVMInterface::OnPointerPressed(int, int x, int y) {
  PostVmMessage(256, PackPosition(x, y));
  return true;
}

bool CWinVMInterface::RunOnGuiThread(const std::function<void()>& function) {
  CallOnGuiThread([&]() -> LRESULT {
    function();
    return 0;
  });
  return true;
}

std::string CWinVMInterface::SuiteNameText() {
  std::function<std::string()> provider;
  {
    std::lock_guard<std::mutex> lock(g_suiteMutex);
    // Copied so that the provider runs without g_suiteMutex and may itself set another one.
    // Without a provider the name is empty.
    provider = g_suiteNameProvider;
  }
  return provider ? HostTextToStored(provider()) : std::string();
}

void CWinVMInterface::OnAppStateChanged(int running) {
  appRunning_ = running;
  if (running) {
    std::string text = SuiteNameText();
    vmState_ = 0;
    // lParam points into text, which ends with this function, so a receiver that keeps the name
    // must copy it. vmState_ is set first, so GetVmState already agrees with the notification.
    BroadcastNotify(kVmNotifyAppStarted, reinterpret_cast<LPARAM>(text.c_str()));
  } else {
    vmState_ = 2;
    BroadcastNotify(kVmNotifyAppStopped, reinterpret_cast<LPARAM>(""));
  }
}

int CWinVMInterface::IsAppRunning() { return appRunning_; }

void CWinVMInterface::SetVmState(int state) {
  vmState_ = state;
  // 0, 1 and 3 have codes of their own; 2 and other values mean stopped and carry an empty name.
  std::uint32_t code = state == 0 ? kVmNotifyAppRunning
                       : state == 1 ? kVmNotifyAppSuspended
                       : state == 3 ? kVmNotifyAppSuspendedTemporarily
                                    : kVmNotifyAppStopped;
  std::string text = code == kVmNotifyAppStopped ? std::string() : SuiteNameText();
  BroadcastNotify(code, reinterpret_cast<LPARAM>(text.c_str()));
}

int CWinVMInterface::GetVmState() { return vmState_; }

void CWinVMInterface::NotifyAmsState(int value) { BroadcastNotify(kVmNotifyAmsState, value); }

void CWinVMInterface::NotifyCode33(int value) { BroadcastNotify(kVmNotifyCode33, value); }

void CWinVMInterface::AttachWindow(CNotifyReceiver* receiver) { broadcaster_.Attach(receiver); }

void CWinVMInterface::DetachWindow(CNotifyReceiver* receiver) { broadcaster_.Detach(receiver); }

// Nothing sets a console sink, so there is nothing to append to and no log file to
// write: the operation stays as the console's contract defines it, without effect.
void CWinVMInterface::ConsoleOutput(const std::string*) {}

bool CWinVMInterface::IsVibrating() {
  CProjectData* project = GetCurrentProject();
  // Needs the project's setting to be exactly 1 as well as the vibrator on; without a project the
  // answer is false.
  return project && project->m_java.m_device.m_vibration == 1 && vibrator_;
}

void CWinVMInterface::BroadcastNotify(std::uint32_t code, LPARAM lParam) {
  broadcaster_.Broadcast(WM_VM_NOTIFY, code, lParam);
}
