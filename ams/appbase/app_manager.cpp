// The application manager (see app_manager.h): its thread, menu, direct launch and the
// run of one application. The launch files are read by launch_files.cpp, the menu's
// Install is install_from_file.cpp.
#include "ams/appbase/app_manager.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/ams_mailbox.h"
#include "ams/appbase/ams_trace.h"
#include "ams/appbase/app_installer.h"
#include "ams/appbase/install_from_file.h"
#include "ams/appbase/installed_names.h"
#include "ams/appbase/launch_files.h"
#include "device/handset/handset_services.h"
#include "device/handset/telephony.h"
#include "vmhost/keypad/keypad_state.h"
#include "ams/appbase/launching_indicator.h"
#include "ams/appbase/manager_display.h"
#include "ams/appbase/manager_screens.h"
#include "ams/appbase/run_end_notice.h"
#include "ams/appbase/midlet_db.h"
#include "ams/appbase/nxcl_app_db.h"
#include "ams/appbase/platform_main.h"
#include "ams/appbase/push_launch.h"
#include "ams/appbase/security_screen.h"
#include "ams/appbase/vm_console.h"
#include "archive/nappjad.h"
#include "ams/ota/ota_explorer.h"
#include "ams/push/push_registry.h"
#include "ams/push/sip_push.h"
#include "ams/rms/rk_file.h"
#include "ams/security/permission_store.h"
#include "net/http/http_engine.h"
#include "vmhost/nappvm.h"
#include "vmhost/tck_client.h"
#include "ams/rms/optimize_rms.h"
#include "ui/ime/ime_window.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"

struct NAppAmsInfo {
  PsaiThreadId thread;
  std::int32_t argc;
  char** argv;
};

namespace {

constexpr std::int32_t kManagerPriority = 2;
constexpr std::size_t kManagerStack = 10240;
constexpr std::int32_t kDefaultHeap = 1000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

enum Command : std::int32_t { kEnd = 0, kInstall = 1, kOtaInstall = 2, kUninstall = 3, kSetting = 4, kLaunch = 5 };

NAppAmsInfo* manager = nullptr;
std::mutex managerMutex;
std::atomic<bool> alive{false}, stopRequested{false};

struct Options {
  std::int32_t javaHeap = 0;
  bool rmsOptimizeConfirm = false;
  std::int32_t tckJarSizeKb = 60;
  bool tckMidp20Ota = false;
  std::int32_t tckLoop = 0;
};
Options options;

std::mutex runningLock;
std::string runningName, runningVendor;

std::atomic<std::int32_t> lastVmEvent{-1};
std::atomic<std::int32_t> finishedRuns{0}, lastRunResult{0x7FFFFFFF};

void notifyState(std::int32_t state) { NAppAmsHost().notifyAmsState(state); }

void setRunning(const std::string& name, const std::string& vendor) {
  std::lock_guard<std::mutex> lock(runningLock);
  runningName = name;
  runningVendor = vendor;
}

void readOptions(std::int32_t argc, char** argv) {
  options = Options{};
  for (std::int32_t i = 0; i < argc; ++i) {
    std::string a = argv[i] ? argv[i] : "";
    bool hasNext = i + 1 < argc && argv[i + 1];
    if (a == "-javaheap" && hasNext) options.javaHeap = std::atoi(argv[++i]);
    else if (a == "-rms_optimize_confirm") options.rmsOptimizeConfirm = true;
    else if (a == "-tck_jar_size" && hasNext) options.tckJarSizeKb = std::atoi(argv[++i]);
    else if (a == "-tck_midp20_ota") options.tckMidp20Ota = true;
  }
  // The compactions during a run follow the rule of the one after it.
  RkFileSetCompactionQuestion(options.rmsOptimizeConfirm ? &quor::AskToOptimizeRms : nullptr);
}

// The test-kit record of a run with "-tck" among the arguments: the VM fetches each test
// application of the server into its buffers (the archive buffer "-tck_jar_size" KB plus
// 512 bytes; a size outside 1 to 32,768 KB takes the default 60).
struct TckRecordBlock {
  std::vector<char> archive, descriptor, archiveUrl, mainClass;
  quor::DmTckRecord record{};
};

std::unique_ptr<TckRecordBlock> makeTckRecord(std::int32_t argc, char** argv) {
  bool tck = options.tckLoop != 0;
  for (std::int32_t i = 0; i < argc; ++i) tck = tck || (argv[i] && std::strcmp(argv[i], "-tck") == 0);
  if (!tck) return nullptr;
  std::int32_t kb = options.tckJarSizeKb >= 1 && options.tckJarSizeKb <= 32768 ? options.tckJarSizeKb : 60;
  auto block = std::make_unique<TckRecordBlock>();
  block->archive.resize(static_cast<std::size_t>(kb) * 1024 + 512);
  block->descriptor.resize(8192);
  block->archiveUrl.resize(512);
  block->mainClass.resize(512);
  block->record = quor::DmTckRecord{{0, 0},
                                    block->archive.data(), 0, static_cast<std::int32_t>(block->archive.size()),
                                    block->descriptor.data(), 0, 8192,
                                    block->archiveUrl.data(), 512,
                                    block->mainClass.data(), 512,
                                    0};
  return block;
}

// The running application's record, for its permissions after another suite's check.
NAppMidletRecord runningRecord{};

void inputHandler(void* context, std::int32_t code, std::int32_t value) {
  NAppAmsPostEvent(kAmsEventInput, context, code, value);
}

// The VM instance reports to the manager's mailbox; the application area is the display's.
class ManagerVmServices : public quor::NAppVmServices {
 public:
  void inputMethodSuspend() override { ImeWindowSuspend(); }
  void inputMethodShowPending() override { ImeWindowShowPending(); }
  void inputMethodHideAll() override { ImeWindowHideAll(); }
  void postManagerEvent(std::int32_t type, std::int32_t value) override {
    NAppAmsPostEvent(type, nullptr, value, 0);
  }
  void applicationArea(std::int32_t* width, std::int32_t* height) override {
    *width = NAppDisplayGetWidth();
    *height = NAppDisplayGetHeight();
  }
  void trace(const char* text) override { TracePrintf("%s", text); }
  bool askYesNo(const char* title, const char* text) override { return NAppAmsHost().askYesNo(title, text); }
  bool keyRepeats(std::int32_t platformKey) override { return quor::KeyRepeatTableGet(platformKey) != 0; }
  void phoneDeviceTriggerEvent(std::int32_t vmKeyCode) override {
    quor::PhoneDeviceTriggerEvent(static_cast<char>(vmKeyCode));
  }
  // Every application starts with the handset's repeat defaults (arrows and select
  // repeat) and the device-control values of the Java settings.
  std::int32_t applyApplicationSettings(const char* name, const char* vendor) override {
    quor::DevOnApplicationStart();
    if (!name || !vendor) return -10;
    return NxclApplyApplicationSettings(name, static_cast<std::int32_t>(std::strlen(name)), vendor,
                                        static_cast<std::int32_t>(std::strlen(vendor)));
  }
  void resetApplicationSettings() override { NxclResetApplicationSettings(0); }
  void launchingIndicatorStart() override { NAppLaunchingIndicatorStart(); }
  void launchingIndicatorStop() override { NAppLaunchingIndicatorStop(); }
  // The HTTP engine marks the requests of an untrusted application in its User-Agent.
  void userAgentSetTrusted(std::int32_t trusted) override { UserAgentSetTrusted(trusted); }
  // A normal run has the manager's tables of its one application from before the start;
  // in the test-kit loop each test application gets its own domain's tables for its run.
  std::int32_t permissionLoadDomain(std::int32_t domain) override {
    return options.tckLoop ? quor::RkPermissionLoadDomain(domain) : 0;
  }
  void permissionSelectApplication(const char* name, const char* vendor) override {
    if (options.tckLoop && name && vendor)
      quor::RkPermissionSelectApplication(name, static_cast<std::int32_t>(std::strlen(name)), vendor,
                                          static_cast<std::int32_t>(std::strlen(vendor)));
  }
  void permissionRelease() override {
    if (options.tckLoop) quor::RkPermissionRelease();
  }
  bool testKitLoop() override { return options.tckLoop != 0; }
  std::int32_t testKitInstall(const char* descriptor, std::int32_t length, const char* url) override;
  std::int32_t testKitFind(const char* name, const char* vendor) override;
  std::int32_t testKitLoad(const void** jar, std::int32_t* size, std::int32_t* trusted) override;
  std::int32_t testKitUninstall() override { return NAppUninstallApplication(); }
};
ManagerVmServices vmServices;

// The test application of the manager's test-kit loop that is installed now, and its
// copies while it runs (VM thread).
struct TestKitCurrent {
  bool found = false;
  NAppMidletRecord record{};
  LaunchFiles files;
};
TestKitCurrent testKitCurrent;

std::int32_t ManagerVmServices::testKitInstall(const char* descriptor, std::int32_t length, const char* url) {
  return NAppOtaInstall(descriptor, length, url, static_cast<std::int32_t>(std::strlen(url)), true);
}

std::int32_t ManagerVmServices::testKitFind(const char* name, const char* vendor) {
  testKitCurrent = TestKitCurrent{};
  if (!name || !vendor || NAppMidletDbFind(name, static_cast<std::int32_t>(std::strlen(name)), vendor,
                                           static_cast<std::int32_t>(std::strlen(vendor)), &testKitCurrent.record) < 0)
    return -1;
  testKitCurrent.found = true;
  runningRecord = testKitCurrent.record;
  return 0;
}

std::int32_t ManagerVmServices::testKitLoad(const void** jar, std::int32_t* size, std::int32_t* trusted) {
  if (!testKitCurrent.found || !ManagerBuildLaunch(testKitCurrent.record, std::string(), &testKitCurrent.files)) return -1;
  *jar = testKitCurrent.files.jar.data();
  *size = static_cast<std::int32_t>(testKitCurrent.files.jar.size());
  *trusted = testKitCurrent.files.trusted;
  return 0;
}

const char* vmEventName(std::int32_t code) {
  static const char* const kNames[] = {"STARTED",          "RESUMED",         "SUSPENDED",
                                       "STOPPED",          "APPPAUSED",       "APPRESUMED",
                                       "THREAD_TERMINATE", "VMSUSPENDED_TEMPORARY", "APPPAUSED_BYAPP"};
  return code >= 0 && code <= 8 ? kNames[code] : "UNKNOWN";
}

// The manager's display mode while the application is suspended: the manager draws on
// the whole screen (the pause mark, "Quit?"), and the application gets its mode back when
// it resumes (the application mode when none was saved). A stop or kill forgets it.
struct SavedDisplayMode {
  bool saved = false;
  std::int32_t kind = 2, mode = 0;
} savedDisplayMode;

void saveDisplayMode() {
  if (!savedDisplayMode.saved) savedDisplayMode = {true, NAppDisplayGetDisplayableKind(), NAppDisplayGetMode()};
  NAppDisplaySetMode(NAppDisplayGetDisplayableKind(), 1);
}

std::int32_t resumeVm(quor::NAppVm* vm) {
  std::int32_t result = quor::NAppVmResume(vm);
  if (savedDisplayMode.saved) NAppDisplaySetMode(savedDisplayMode.kind, savedDisplayMode.mode);
  else NAppDisplaySetMode(NAppDisplayGetDisplayableKind(), 0);
  savedDisplayMode.saved = false;
  return result;
}

// A stop or kill of a VM that has not ended yet forgets the saved mode.
void forgetDisplayModeOfEndingVm() {
  std::int32_t state = quor::NAppVmGetState();
  if (state >= 0 && state != quor::kNAppVmStopped) savedDisplayMode.saved = false;
}

std::int32_t stopVm() {
  forgetDisplayModeOfEndingVm();
  return quor::NAppVmStop();
}

std::int32_t killVm() {
  forgetDisplayModeOfEndingVm();
  return quor::NAppVmKill();
}


// The suspended application yields to an allowed push (stopped: true) or resumes.
bool servePushWhileSuspended(quor::NAppVm* vm) {
  for (int waited = 0; quor::NAppVmIsSuspending() == 1 && waited < 100; ++waited) PsaiThreadSleep(1);
  std::int32_t decision = NAppAmsCheckPendingPush();
  // The check used the permission store for the pushed suite: the running one's come back.
  if (quor::RkPermissionLoadDomain(static_cast<std::int32_t>(runningRecord.domain)) == 0)
    quor::RkPermissionSelectApplication(runningRecord.name, static_cast<std::int32_t>(runningRecord.nameLength),
                                        runningRecord.vendor, static_cast<std::int32_t>(runningRecord.vendorLength));
  if (decision == 1) {
    stopVm();
    return true;
  }
  if (decision == 3) NAppAmsPushForgetConnection();
  resumeVm(vm);
  return false;
}

// What the manager keeps between the mailbox events of one run.
struct RunState {
  quor::NAppVm* vm;
  bool userSuspended = false;
  bool pushWaits = false;
  std::int32_t result = 0;  // 1: stopped so that a pushed application can start

  bool runs() const { return vm->state == quor::kNAppVmRunning; }
  bool suspended() const { return vm->state == quor::kNAppVmSuspended; }
};

bool keyDown(const NAppAmsEvent& e) { return (e.value & 1) != 0; }

// The select key also releases a temporary suspension (it has no other way back from
// the keypad).
void onSelectKey(RunState& run, const NAppAmsEvent& e) {
  if (run.suspended() || run.vm->state == quor::kNAppVmTemporarilySuspended) {
    quor::KeyStateTableClearKey(13);
    resumeVm(run.vm);
  } else if (run.runs() && e.value != 0) {
    quor::NAppVmHandleKeyEvent(run.vm, e.code, e.value);
  }
}

// One hold a press: a release that comes after the hold has ended (the select key let
// the application go on) must not hold it again.
void onEndKey(RunState& run, const NAppAmsEvent& e) {
  if (run.runs() && keyDown(e)) quor::NAppVmSuspend();
}

void onRotateKey(RunState& run, const NAppAmsEvent& e) {
  if (!keyDown(e) || run.vm->state == quor::kNAppVmStopped) return;
  TracePrintf("Call NAppDisplayRotateScreen\n");
  NAppDisplayRotateScreen();
  if (run.suspended()) {
    NAppDisplayToggleLayout();
    NAppDisplayShowPause();
  }
}

void onSuspendKey(RunState& run, const NAppAmsEvent& e) {
  if (!keyDown(e)) return;
  run.userSuspended = true;
  TracePrintf("NAppVmSuspend(): = %d\n", quor::NAppVmSuspend());
}

void onResumeKey(RunState& run, const NAppAmsEvent& e) {
  if (keyDown(e)) TracePrintf("NAppVmResume(): = %d\n", resumeVm(run.vm));
}

void onStopKey(RunState&, const NAppAmsEvent& e) {
  if (keyDown(e)) TracePrintf("NAppVmStop(): = %d\n", stopVm());
}

void onKillKey(RunState&, const NAppAmsEvent& e) {
  if (keyDown(e)) TracePrintf("NAppVmKill(): = %d\n", killVm());
}

void onPointer(RunState& run, const NAppAmsEvent& e) {
  if (run.runs()) quor::NAppVmHandlePointerEvent(run.vm, e.code, e.value);
}

// While the input-method window takes the typing, handset keys stay from the VM.
void onHandsetKey(RunState& run, const NAppAmsEvent& e) {
  if (run.runs() && !ImeWindowGetShownFlag()) quor::NAppVmHandleKeyEvent(run.vm, e.code, e.value);
}

void serveInput(RunState& run, const NAppAmsEvent& e) {
  switch (e.code) {
    case 13: return onSelectKey(run, e);
    case 19: return onEndKey(run, e);
    case 67: return onRotateKey(run, e);
    case 116:
    case 117: return onSuspendKey(run, e);
    case 118: return onResumeKey(run, e);
    case 119: return onStopKey(run, e);
    case 120: return onKillKey(run, e);
    case 256:
    case 257:
    case 258:
    case 259: return onPointer(run, e);
    default: return onHandsetKey(run, e);
  }
}

// A push for another application: the running one is suspended, then asked about.
void servePushRequest(RunState& run) {
  if (run.runs() && !run.pushWaits) {
    run.pushWaits = true;
    quor::NAppVmSuspend();
  }
}

// Suspended without a push waiting: by the user's key, or asked whether to quit.
void serveSuspension(RunState& run) {
  saveDisplayMode();
  if (run.userSuspended) {
    run.userSuspended = false;
  } else if (NAppDialogShowLines("Quit?", {"Y:Quit N:Suspend"}, kDialogYesNo) == kDialogYes) {
    stopVm();
  }
  NAppDisplayShowPause();
}

// One VM event; true when the VM thread has ended.
bool serveVmEvent(RunState& run, const NAppAmsEvent& e) {
  std::int32_t code = quor::NAppVmGetEvent();
  if (code == 0 && e.code != 0) code = e.code;
  lastVmEvent = code;
  TracePrintf("NAPP_VM_EVENT_%s received\n", vmEventName(code));
  if (code == quor::NAPPVM_SUSPENDED && run.pushWaits) {
    run.pushWaits = false;
    if (servePushWhileSuspended(run.vm)) run.result = 1;
  } else if (code == quor::NAPPVM_SUSPENDED) {
    serveSuspension(run);
  } else if (code == quor::NAPPVM_TEMPORARILY_SUSPENDED) {
    NAppDisplayShowPause();
  }
  return code == quor::NAPPVM_THREAD_TERMINATED;
}

// Serves the mailbox while the application runs; returns when the VM thread has ended.
std::int32_t serveRun(quor::NAppVm* vm) {
  RunState run{vm};
  for (;;) {
    NAppAmsEvent e;
    if (!NAppAmsWaitEvent(&e)) {
      killVm();  // the manager is going away: the application must end first
      continue;
    }
    switch (e.type) {
      case kAmsEventInput: serveInput(run, e); break;
      case kAmsEventQuit: stopVm(); break;
      case kAmsEventPushLaunch: servePushRequest(run); break;
      case kAmsEventVm:
        if (serveVmEvent(run, e)) return run.result;
        break;
      default: break;
    }
  }
}

bool chooseRecord(NAppMidletRecord* record, const char* emptyTrace) {
  std::int32_t count = NAppMidletDbCount();
  if (count < 1) {
    if (emptyTrace) TracePrintf("%s", emptyTrace);
    return false;
  }
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < count; ++i) {
    NAppMidletRecord r;
    if (NAppMidletDbRead(i, &r) < 0) return false;
    names.push_back(NAppMidletRecordText(r.name, r.nameLength));
    TracePrintf("[%d] %s\n", i, names.back().c_str());
  }
  std::int32_t chosen = NAppListSelect(names);
  return chosen >= 0 && NAppMidletDbRead(chosen, record) == 0;
}

// One launch: the application is recorded as running and its pre-check verdict is
// loaded for the VM (which refuses an application the pre-check refused).
std::int32_t runRecorded(NAppAmsInfo* info, const std::string& name, const std::string& vendor, const char* className,
                         std::int32_t classLength) {
  setRunning(name, vendor);
  NAppAmsLoadPrecheckResult(name.data(), static_cast<std::int32_t>(name.size()), vendor.data(),
                            static_cast<std::int32_t>(vendor.size()));
  std::int32_t result =
      NAppAmsRunApplication(info->argc, info->argv, name.data(), static_cast<std::int32_t>(name.size()), vendor.data(),
                            static_cast<std::int32_t>(vendor.size()), className, classLength);
  setRunning(std::string(), std::string());
  return result;
}

// A waiting push: declined ones have their input discarded; an allowed one runs.
bool servePendingPush(NAppAmsInfo* info) {
  std::int32_t decision = NAppAmsCheckPendingPush();
  if (decision == 3) NAppAmsPushForgetConnection();
  NAppPushEvent event;
  std::string connection;
  if (decision != 1 || !NAppAmsAcceptedPush(&event, &connection)) return false;
  notifyState(kAmsStateBusy);
  std::string name(event.name, event.nameLength), vendor(event.vendor, event.vendorLength);
  std::int32_t result = runRecorded(info, name, vendor, event.midlet, static_cast<std::int32_t>(event.midletLength));
  if (result == 0) NAppAmsPushForgetConnection();
  notifyState(kAmsStateMenu);
  return true;
}

void runInstalled(const NAppMidletRecord& r, NAppAmsInfo* info) {
  std::string name = NAppMidletRecordText(r.name, r.nameLength), vendor = NAppMidletRecordText(r.vendor, r.vendorLength);
  runRecorded(info, name, vendor, nullptr, 0);
}

// The installer's refusals go to the shell too, with the status OTA would report.
bool installFromCommandLine(const std::string& text, const std::string& location, const std::string& path) {
  NAppConsoleLinesToStderr refusalsToShell;
  if (NAppOtaInstall(text.data(), static_cast<std::int32_t>(text.size()), location.data(),
                     static_cast<std::int32_t>(location.size()), true) == 0)
    return true;
  TracePrintf("--- Failed to install application.\n");
  NAppConsoleLine("--- Failed to install application.\n");
  std::string remedy = NAppLastInstallRemedy();
  NAppShellAndConsoleLine("-direct: " + path + " was not installed: " + NAppInstallStatusText(NAppLastInstallStatus()) +
                          (remedy.empty() ? "" : " ") + remedy + "\n");
  return false;
}

// The descriptor given on the command line: installed without questions, then run.
void directLaunch(NAppAmsInfo* info) {
  std::string path = NAppPlatformDirectPath();
  std::string text;
  if (!ManagerLoadFile(path, &text)) {
    const int error = errno;
    TracePrintf("--- Failed to load descriptor file.\n");
    NAppConsoleLine("--- Failed to load descriptor file.\n");
    NAppShellAndConsoleLine("-direct: the descriptor " + path + " cannot be read: " + PsaiHostFileFailure(error) + "\n");
    return;
  }
  std::string location = "file://" + (path.empty() || path[0] == '/' ? path : ManagerApplicationFolder() + path);
  if (!installFromCommandLine(text, location, path)) return;
  std::int32_t heapSize = NAppAmsGetHeapSize();
  void* scratch = PsaiMemoryAlloc(static_cast<std::size_t>(heapSize));
  char *name = nullptr, *vendor = nullptr;
  std::int32_t read = scratch ? quor::NAppVmReadNameVendor(heapSize, scratch, static_cast<std::int32_t>(text.size()),
                                                           text.data(), nullptr, &name, &vendor)
                              : -1;
  if (scratch) PsaiMemoryFree(scratch);
  if (read < 0 || !name || !vendor) {
    TracePrintf("--- Failed to extract MIDlet name and/or vendor.\n");
  } else {
    runRecorded(info, name, vendor, nullptr, 0);
  }
  std::free(name);
  std::free(vendor);
}

std::int32_t showMenu() {
  static const std::vector<NAppMenuItem> kMenu = {{"Install", kInstall}, {"OTA Install", kOtaInstall},
                                                  {"Uninstall", kUninstall}, {"Setting", kSetting},
                                                  {"Launch", kLaunch},   {"END", kEnd}};
  return NAppMenuSelect(kMenu);
}

std::int32_t threadMain(std::uintptr_t argument) {
  auto* info = reinterpret_cast<NAppAmsInfo*>(argument);
  alive = true;
  notifyState(kAmsStateMenu);
  while (!stopRequested) {
    if (servePendingPush(info)) continue;
    if (NAppPlatformDirectRequested()) {
      notifyState(kAmsStateBusy);
      directLaunch(info);
      if (NAppPlatformShutdownOption()) {
        NAppPlatformRequestPowerOff();
        break;
      }
      notifyState(kAmsStateMenu);
      NAppPlatformForgetDirectPath();
      continue;
    }
    std::int32_t command = showMenu();
    if (command == kEnd) {
      notifyState(kAmsStateBusy);
      break;
    }
    switch (command) {
      case kInstall:
        notifyState(kAmsStateChecking);
        ManagerInstallFromFile();
        break;
      case kOtaInstall:
        notifyState(kAmsStateBusy);
        NAppFileExplorerShow(0);
        break;
      case kUninstall:
        notifyState(kAmsStateBusy);
        NAppUninstallApplication();
        break;
      case kSetting:
        notifyState(kAmsStateBusy);
        NAppSecuritySettingsShow();
        break;
      case kLaunch: {
        notifyState(kAmsStateLaunchList);
        NAppMidletRecord r;
        if (chooseRecord(&r, nullptr)) {
          SipStoredRequestFree();
          runInstalled(r, info);
          NAppAmsPushForgetConnection();
          PushPurgeUninstalled();
        }
        break;
      }
      default:
        break;
    }
    notifyState(kAmsStateMenu);
  }
  NAppDisplayClear(kWhite);
  NAppSystemUnregisterKeyEventHandler(info);
  NAppSystemUnregisterMouseEventHandler(info);
  alive = false;
  {
    std::lock_guard<std::mutex> lock(managerMutex);
    NAppAmsMailboxClose();
    manager = nullptr;
    stopRequested = false;
  }
  PsaiThreadId thread = info->thread;
  std::free(info);
  NAppPlatformForgetManager(thread);
  PsaiThreadExit();
}

}  // namespace

NAppAmsInfo* NAppAmsCreateThread() {
  std::lock_guard<std::mutex> lock(managerMutex);
  if (manager) return nullptr;
  auto* info = static_cast<NAppAmsInfo*>(std::calloc(1, sizeof(NAppAmsInfo)));
  if (!info) return nullptr;
  info->thread = PsaiThreadCreate(&threadMain, reinterpret_cast<std::uintptr_t>(info), kManagerPriority, kManagerStack);
  if (info->thread < 0) {
    std::free(info);
    return nullptr;
  }
  NAppAmsMailboxOpen();
  manager = info;
  return info;
}

std::int32_t NAppAmsInit(NAppAmsInfo*) {
  stopRequested = false;
  alive = false;
  return 0;
}

std::int32_t NAppAmsStartThread(NAppAmsInfo* info, std::int32_t argc, char** argv) {
  info->argc = argc;
  info->argv = argv;
  readOptions(argc, argv);
  NAppSystemRegisterKeyEventHandler(&inputHandler, info);
  NAppSystemRegisterMouseEventHandler(&inputHandler, info);
  return PsaiThreadStart(info->thread) == PSAI_OK ? 0 : -1;
}

std::int32_t NAppAmsStop(NAppAmsInfo*) {
  stopRequested = true;
  NAppAmsPostEvent(kAmsEventQuit, nullptr, 0, 0);
  return 0;
}

std::int32_t NAppAmsGetHeapSize() {
  if (options.javaHeap > 0) return options.javaHeap;
  std::int32_t kb = NAppAmsHost().javaHeapKb();
  return kb > 0 ? kb * 1024 : kDefaultHeap;
}

std::int32_t NAppAmsRunApplication(std::int32_t argc, char** argv, const char* name, std::int32_t nameLength,
                                   const char* vendor, std::int32_t vendorLength, const char* className,
                                   std::int32_t classLength) {
  NAppAmsPushSlotRelease();
  NAppMidletRecord r;
  if (NAppMidletDbFind(name, nameLength, vendor, vendorLength, &r) < 0) {
    TracePrintf("--- Application is not installed.\n");
    return 0;
  }
  LaunchFiles files;
  std::string wanted = className && classLength > 0 ? std::string(className, static_cast<std::size_t>(classLength)) : "";
  if (!ManagerBuildLaunch(r, wanted, &files)) {
    TracePrintf("--- Application data is abnormal.\n");
    NAppConsoleLine("--- Application data is abnormal.\n");
    return 0;
  }
  std::int32_t heapSize = NAppAmsGetHeapSize();
  void* heap = PsaiMemoryAlloc(static_cast<std::size_t>(heapSize));
  quor::NAppVm* vm = heap ? quor::NAppVmNew(1) : nullptr;
  if (!vm) {
    TracePrintf("--- Can't create VM instance.\n");
    if (heap) PsaiMemoryFree(heap);
    return 0;
  }
  vm->heapSize = heapSize;
  vm->heap = heap;
  vm->eventHook = &quor::DevOnVmEvent;
  vm->app = quor::DmJavaApp{static_cast<std::int32_t>(files.jar.size()),
                            files.jar.data(),
                            nullptr,
                            files.mainClass.empty() ? nullptr : files.mainClass.c_str(),
                            static_cast<std::int32_t>(files.mainClass.size()),
                            static_cast<std::int32_t>(files.jad.size()),
                            files.jad.empty() ? nullptr : files.jad.data(),
                            nullptr,
                            files.trusted,
                            nullptr};
  for (std::int32_t i = 0; i < argc; ++i)
    if (argv[i] && std::strcmp(argv[i], "-tck_outer_loop") == 0) options.tckLoop = 1;
  std::unique_ptr<TckRecordBlock> tckRecord = makeTckRecord(argc, argv);
  if (tckRecord) vm->app.tck = &tckRecord->record;
  quor::NAppVmParseDebugOptions(vm, argc, argv);
  quor::SetNAppVmServices(&vmServices);
  VmRunEnvironment environment;
  runningRecord = r;
  // The application's permission states for the security classes while it runs.
  if (quor::RkPermissionLoadDomain(static_cast<std::int32_t>(r.domain)) == 0)
    quor::RkPermissionSelectApplication(name, nameLength, vendor, vendorLength);
  savedDisplayMode.saved = false;
  NAppDisplaySetMode(NAppDisplayGetDisplayableKind(), 0);
  std::int32_t result = 0;
  if (quor::NAppVmStart(vm) < 0) {
    TracePrintf("--- Can't create VM instance.\n");
  } else {
    result = serveRun(vm);
    PsaiThreadDelete(vm->thread);
  }
  quor::RkPermissionRelease();
  // A run that ended on a class the application may not use, or on a failed start, says why.
  NAppShowRunEndNotice();
  lastRunResult = vm->result;
  ++finishedRuns;
  lastVmEvent = -1;
  RkFileSetCommitChecking(0);
  // The run's record stores are compacted while the heap is still the work memory.
  quor::OptimizeRms(heap, heapSize, files.jad.data(), static_cast<std::int32_t>(files.jad.size()),
                    options.rmsOptimizeConfirm ? 1 : 0);
  RkFileSetCommitChecking(1);
  NAppDisplaySetMode(NAppDisplayGetDisplayableKind(), 1);
  std::free(vm->name);
  std::free(vm->vendor);
  quor::NAppVmDelete(vm);
  quor::SetNAppVmServices(nullptr);
  PsaiMemoryFree(heap);
  options.tckLoop = 0;
  testKitCurrent = TestKitCurrent{};
  return result;
}

bool NAppAmsSelectInstalled(NAppMidletRecord* record) { return chooseRecord(record, nullptr); }

std::int32_t NAppAmsGetLastVmEvent() { return lastVmEvent; }

bool NAppAmsCommandLineInstall() { return NAppPlatformDirectRequested(); }
bool NAppAmsTckOtaMode() { return options.tckMidp20Ota; }
std::int32_t NAppAmsTckLoop() { return options.tckLoop; }
bool NAppAmsTckCurrentRecord(NAppMidletRecord* record) {
  if (!testKitCurrent.found) return false;
  *record = testKitCurrent.record;
  return true;
}

bool NAppAmsAlive() { return alive; }
bool NAppAmsIsRunning(const std::string& name, const std::string& vendor) {
  std::lock_guard<std::mutex> lock(runningLock);
  return !runningName.empty() && runningName == name && runningVendor == vendor;
}

std::int32_t NAppAmsFinishedRuns() { return finishedRuns; }
std::int32_t NAppAmsLastRunResult() { return lastRunResult; }
