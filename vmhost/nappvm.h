// The VM instance of the application manager: the record of the one application that
// runs, its VM thread (which runs DamsVmStartMIDP until the application ends and is
// started again on result 2), the VM event callback vmEvent that follows the VM's life
// cycle, suspends the VM thread while the VM is suspended and tells the GUI and the
// manager, the VM key table and touch areas that turn keypad and pointer input into Dm
// events, and the suspend, resume, stop and kill wrappers the manager calls.
#pragma once

#include <cstdint>

#include "vmhost/dm_notify.h"
#include "vm/platform/Psai.h"

namespace quor {

// The codes the VM thread reports to the manager.
enum NAppVmEventCode : std::int32_t {
  NAPPVM_STARTED = 0,
  NAPPVM_RESUMED = 1,
  NAPPVM_SUSPENDED = 2,
  NAPPVM_STOPPED = 3,
  NAPPVM_APP_PAUSED = 4,
  NAPPVM_APP_RESUMED = 5,
  NAPPVM_THREAD_TERMINATED = 6,
  NAPPVM_TEMPORARILY_SUSPENDED = 7,
  NAPPVM_PAUSED_BY_APP = 8,
};

// States of an instance.
constexpr std::int32_t kNAppVmRunning = 0, kNAppVmSuspended = 1, kNAppVmStopped = 2, kNAppVmTemporarilySuspended = 3;
constexpr std::int32_t kNAppVmMaxArguments = 256;
constexpr std::int32_t kNAppVmEventRing = 5;

struct NAppVm {
  std::int32_t id;
  const char* arguments[kNAppVmMaxArguments];
  std::int32_t argumentCount;
  std::int32_t result;
  std::int32_t heapSize;
  void* heap;
  DmJavaApp app;
  char* name;    // MIDlet-Name, UTF-8, owned
  char* vendor;  // MIDlet-Vendor
  std::int32_t state;
  PsaiThreadId thread;
  PsaiMutexId lock;
  std::int32_t ringHead, ringCount;
  std::int32_t ring[kNAppVmEventRing];
  void (*eventHook)(std::int32_t event, std::int32_t parameter);
};

// What the VM instance needs of the manager and the device emulation; the manager
// (and tests) install theirs with SetNAppVmServices. The stand-in has no mailbox, no
// repeating key and a 240x320 application area.
class NAppVmServices {
 public:
  virtual ~NAppVmServices() = default;
  // NAppAmsPostEvent: the manager's mailbox (type 5 carries an NAppVmEventCode).
  virtual void postManagerEvent(std::int32_t type, std::int32_t value) {}
  virtual bool keyRepeats(std::int32_t platformKey) { return false; }
  virtual void phoneDeviceTriggerEvent(std::int32_t vmKeyCode) {}
  virtual void applicationArea(std::int32_t* width, std::int32_t* height) {
    *width = 240;
    *height = 320;
  }
  virtual void trace(const char* text) {}
  // The installed-application database and the permission module around each run
  // (NxclApplyApplicationSettings: 0, or -10 when the application is not registered).
  virtual std::int32_t applyApplicationSettings(const char* name, const char* vendor) { return 0; }
  virtual void resetApplicationSettings() {}
  virtual void applicationStarted() {}  // NxclApplicationStarted: the first paint came
  // RkPermissionLoadDomain of the trusted flag's domain: 0, or -1 when the setting cannot be read.
  virtual std::int32_t permissionLoadDomain(std::int32_t domain) { return 0; }
  virtual void permissionSelectApplication(const char* name, const char* vendor) {}
  virtual void permissionRelease() {}
  // The manager's launching indicator and the user agent's trusted flag.
  virtual void launchingIndicatorStart() {}
  virtual void launchingIndicatorStop() {}
  virtual void userAgentSetTrusted(std::int32_t trusted) {}
  // PushPurgeUninstalled between two runs of a restarting application.
  virtual void pushPurgeUninstalled() {}
  // A modal yes/no question (question icon); without a GUI the answer is no.
  virtual bool askYesNo(const char* title, const char* text) { return false; }
  // The input-method window with the VM: hidden by a suspension or pause (ending the
  // entry on the Java side), shown again by a resumption, closed by a stop.
  virtual void inputMethodSuspend() {}
  virtual void inputMethodShowPending() {}
  virtual void inputMethodHideAll() {}
  // The manager's own test-kit loop ("-tck_outer_loop"): the VM thread installs each test
  // application the server names, runs it and uninstalls it. The stand-in has no loop.
  virtual bool testKitLoop() { return false; }
  // Installs a descriptor whose archive lies at url (NAppOtaInstall): 0, or -1.
  virtual std::int32_t testKitInstall(const char* descriptor, std::int32_t length, const char* url) { return -1; }
  // Takes the installed test application of that name and vendor as the current one: 0, or -1.
  virtual std::int32_t testKitFind(const char* name, const char* vendor) { return -1; }
  // The current one's archive (the manager's until the next find) and trusted flag: 0, or -1.
  virtual std::int32_t testKitLoad(const void** jar, std::int32_t* size, std::int32_t* trusted) { return -1; }
  // Uninstalls the current one (NAppUninstallApplication): 0, or -1.
  virtual std::int32_t testKitUninstall() { return -1; }
};
void SetNAppVmServices(NAppVmServices* services);
NAppVmServices& NAppVmServicesInstalled();

void NAppVmKeyTableInit();
NAppVm* NAppVmNew(std::int32_t id);
void NAppVmDelete(NAppVm* vm);
// Makes vm current and starts its VM thread (priority 3). -1 when no thread could be made.
std::int32_t NAppVmStart(NAppVm* vm);
// The instance started last (none after its deletion).
NAppVm* NAppVmCurrent();
std::int32_t NAppVmGetState();
std::int32_t NAppVmIsSuspending();
std::int32_t NAppVmGetEvent();
std::int32_t NAppVmGetSuiteNameAndVendor(const char** name, const char** vendor);
void NAppVmHandleKeyEvent(NAppVm* vm, std::int32_t platformKey, std::int32_t keyState);
void NAppVmHandlePointerEvent(NAppVm* vm, std::int32_t eventCode, std::int32_t position);
std::int32_t NAppVmSuspend();
std::int32_t NAppVmResume(NAppVm* vm);
std::int32_t NAppVmStop();
std::int32_t NAppVmKill();
void NAppVmParseDebugOptions(NAppVm* vm, std::int32_t argc, const char* const* argv);
std::int32_t NAppVmSetTouchArea(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height);
void NAppVmClearTouchAreas();
std::int32_t NAppVmTouchAreaAt(std::int32_t x, std::int32_t y);
// The VM key table entry of a platform key.
void NAppVmLookupKey(std::int32_t platformKey, std::int32_t* vmKeyCode, std::int32_t* keyChar);
// MIDlet-Name and MIDlet-Vendor of a descriptor as new texts (both or neither): 0 or -1.
std::int32_t NAppVmReadNameVendor(std::int32_t scratchSize, void* scratch, std::int32_t descriptorSize,
                                  const void* descriptor, DmReadCallback read, char** name, char** vendor);
// The manager's diagnostic hook (the trace of NAppVmServices), printf-style.
void NAppVmTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The VM event callback given to DamsVmStartMIDP; VM thread.
void vmEvent(std::int32_t vmId, std::int32_t event, std::int32_t parameter);

}  // namespace quor
