#include "ams/appbase/platform_main.h"

#include <strings.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/ams_mailbox.h"
#include "ams/appbase/ams_trace.h"
#include "ams/appbase/app_manager.h"
#include "device/handset/device_feedback.h"
#include "device/handset/handset_services.h"
#include "device/handset/handset_state.h"
#include "device/handset/launcher.h"
#include "device/handset/telephony.h"
#include "vmhost/keypad/keypad_state.h"
#include "device/location/motion_sensor.h"
#include "device/pim/phonedata/phone_data.h"
#include "gl3d/j3d/dmx3d_module.h"
#include "ams/appbase/manager_display.h"
#include "ams/appbase/nxcl_app_db.h"
#include "ams/ota/network_setting.h"
#include "ams/appbase/push_launch.h"
#include "ams/rms/rk_file.h"
#include "vmhost/nappvm.h"
#include "vmhost/properties_keymap.h"
#include "vmhost/vm_launch.h"
#include "device/datafolder/data_folder_entry.h"
#include "settings/data_folder_map.h"
#include "media/registry/media_registry.h"
#include "media/registry/media_text.h"
#include "graphics/font/gfx_font.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "net/http/http_natives.h"
#include "net/natives/net_services.h"
#include "settings/hidden_class_list.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/RkPlatformServices.h"
#include "vm/platform/host_folder_lock.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/VirtualPlatformHost.h"
#include "vm/platform/VirtualPlatformThread.h"

namespace {

constexpr std::int32_t kRingCapacity = 100;
constexpr std::int32_t kStandbyStepMilliseconds = 1000;
constexpr std::int32_t kKeyInput = 0, kPointerInput = 2;
constexpr std::uint32_t kStandbyText = 0x009900, kWhite = 0xFFFFFFFFu;

struct InputRing {
  PsaiMutexId lock = -1;
  NAppInputRecord records[kRingCapacity];
  std::int32_t head = 0, count = 0;
};
InputRing ring;
// Set by everything the standby loop acts on: an input record, a manager start or end,
// a power-off. The loop waits on it instead of polling; set, it stays set until the loop
// resets it before looking again.
std::atomic<PsaiEventId> platformWake{-1};

void wakePlatform() {
  PsaiEventId wake = platformWake;
  if (wake >= 0) PsaiEventSet(wake);
}

template <typename Handler>
struct HandlerSlot {
  Handler handler;
  void* context;
};
HandlerSlot<NAppKeyEventHandler> keyHandlers[2];
HandlerSlot<NAppMouseEventHandler> mouseHandlers[2];

struct PropertyOption {
  PropertyOption* next;
  std::string name, value;
};

struct Platform {
  std::int32_t argc = 0;
  char** argv = nullptr;
  std::mutex directMutex;
  bool direct = false;
  std::string directPath;
  bool shutdown = false;
  std::atomic<std::int32_t> powerOff{0};
  // The power key went down in standby. Its release powers off only then: the release of
  // a press that ended the manager's menu arrives in standby too, late or early by chance.
  bool powerKeyDownInStandby = false;
  std::atomic<NAppAmsInfo*> manager{nullptr};
  std::atomic<PsaiThreadId> endedManagerThread{-1};
  PropertyOption* options = nullptr;
  std::int32_t x = 0, y = 0, right = 1, down = 1;
};
Platform platform;
std::atomic<std::int32_t> standbyStarts{0};

std::int32_t onHostKey(std::int32_t code, std::int32_t flags) { return NAppInputRingPut(kKeyInput, code, flags); }
std::int32_t onHostPointer(std::int32_t code, std::int32_t position) {
  return NAppInputRingPut(kPointerInput, code, position);
}

template <typename Handler>
void registerHandler(HandlerSlot<Handler> (&slots)[2], Handler handler, void* context, const char* noContext,
                     const char* full) {
  if (!context) return (void)NAppDiagnostic(noContext);
  for (auto& slot : slots)
    if (!slot.context) {
      slot = {handler, context};
      return;
    }
  NAppDiagnostic(full);
}

template <typename Handler>
void unregisterHandler(HandlerSlot<Handler> (&slots)[2], void* context, const char* noContext, const char* unknown) {
  if (!context) return (void)NAppDiagnostic(noContext);
  for (auto& slot : slots)
    if (slot.context == context) {
      slot = {nullptr, nullptr};
      return;
    }
  NAppDiagnostic(unknown);
}

// A push asked for the manager while the handset stood by.
std::atomic<bool> managerStartRequested{false};

bool managerRuns() { return platform.manager.load() != nullptr; }

void amsStart() {
  NAppAmsInfo* info = NAppAmsCreateThread();
  if (!info) return NAppDiagnostic("Can't create application information\n");
  platform.manager = info;
  if (NAppAmsInit(info) < 0) return NAppDiagnostic("Can't initialize application\n");
  if (NAppAmsStartThread(info, platform.argc, platform.argv) < 0) {
    NAppDiagnostic("Can't start application\n");
    platform.manager = nullptr;
  }
}

void dispatchKey(std::int32_t code, std::int32_t flags) {
  quor::KeyStateTableSetKey(code, flags);
  bool pressed = (flags & 1) != 0;
  if (code == 19 && pressed) platform.powerKeyDownInStandby = !managerRuns();
  if (!pressed && !managerRuns()) {
    if (code == 13) amsStart();
    else if (code == 19 && platform.powerKeyDownInStandby) platform.powerOff = 1;
    if (code == 19) platform.powerKeyDownInStandby = false;
    return;
  }
  std::int32_t state = quor::KeyStateTableGet(code);
  for (auto& slot : keyHandlers)
    if (slot.context && slot.handler) slot.handler(slot.context, code, state);
}

void mouseEventProcedure(std::int32_t code, std::int32_t position) {
  TracePrintf("  mouseEventProcedure(%d, 0x%08x) x=%d y=%d\n", code, static_cast<std::uint32_t>(position),
              static_cast<std::int32_t>(static_cast<std::uint32_t>(position) >> 16), position & 0xFFFF);
  for (auto& slot : mouseHandlers)
    if (slot.context && slot.handler) slot.handler(slot.context, code, position);
}

void standbyStep() {
  std::int32_t width = 0, height = 0;
  NAppDisplayGetScreenSize(&width, &height);
  std::int32_t f = NAppDisplayFontHeight();
  std::int32_t textWidth = (f / 2) * 11;
  NAppDisplayFillRect(0, 0, NAppDisplayGetWidth(), NAppDisplayGetHeight(), kWhite);
  NAppDisplayDrawText(platform.x, platform.y, "standing by", 11, kStandbyText);
  NAppDisplayEndDraw();
  platform.x += platform.right ? 2 : -2;
  if (platform.x > width - textWidth) platform.right = 0;
  if (platform.x < 0) platform.right = 1;
  platform.y += platform.down ? 2 : -2;
  if (platform.y > height - f) platform.down = 0;
  if (platform.y < 0) platform.down = 1;
}

std::uint64_t tick() {
  std::uint32_t high = 0, low = 0;
  PsaiTimeGetTick(&high, &low);
  return static_cast<std::uint64_t>(high) << 32 | low;
}

bool platformHasWork() {
  bool input = false;
  if (ring.lock >= 0 && PsaiMutexGet(ring.lock) == PSAI_OK) {
    input = ring.count > 0;
    PsaiMutexRelease(ring.lock);
  }
  return input || managerStartRequested || platform.endedManagerThread >= 0 || platform.powerOff != 0;
}

// Until there is work, or until the next standby step is due while no manager runs.
void waitForWork(std::uint64_t lastStep) {
  std::int32_t wait = PSAI_WAIT_FOREVER;
  if (!managerRuns()) {
    std::uint64_t since = tick() - lastStep;
    wait = since >= static_cast<std::uint64_t>(kStandbyStepMilliseconds)
               ? 1
               : kStandbyStepMilliseconds + 1 - static_cast<std::int32_t>(since);
  }
  if (platformWake < 0) {
    PsaiThreadSleep(wait < 0 ? kStandbyStepMilliseconds : wait);
    return;
  }
  PsaiEventReset(platformWake);
  if (platformHasWork()) return;
  PsaiEventWait(platformWake, wait);
}

std::int32_t standbyLoop() {
  std::uint64_t last = tick();
  ++standbyStarts;
  while (platform.powerOff == 0) {
    NAppInputRecord record;
    if (NAppInputRingGet(&record)) {
      if (record.kind == kKeyInput) {
        if (!managerRuns() && record.code == 67 && (record.value & 1)) NAppDisplayToggleLayout();
        else dispatchKey(record.code, record.value);
      } else if (record.kind == kPointerInput) {
        mouseEventProcedure(record.code, record.value);
      }
      continue;
    }
    // The ended manager's thread is released here; the next select key starts a new one.
    PsaiThreadId ended = platform.endedManagerThread.exchange(-1);
    if (ended >= 0) PsaiThreadDelete(ended);
    if (managerStartRequested.exchange(false) && !managerRuns()) amsStart();
    std::uint64_t now = tick();
    if (now - last > static_cast<std::uint64_t>(kStandbyStepMilliseconds)) {
      if (!managerRuns()) standbyStep();
      last = now;
    }
    waitForWork(last);
  }
  return platform.powerOff;
}

bool endsWith(const char* text, const char* suffix) {
  std::size_t n = std::strlen(text), m = std::strlen(suffix);
  return n >= m && std::strcmp(text + n - m, suffix) == 0;
}

// The JAD file dialog: the chosen path, empty when cancelled.
std::string askJadPath() {
  std::string chosen;
  NAppAmsHost().chooseJadFile("インストールするK!アプリを選択", std::string(), &chosen);
  return chosen.size() < 260 ? chosen : std::string();
}

// The folder the program was started in, read before anything changes the current folder:
// a descriptor named on the command line by a relative path is taken from there.
const std::string startFolder = [] {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}();

std::string fromStartFolder(const char* path) {
  if (path[0] == '/' || startFolder.empty()) return path;
  return (std::filesystem::path(startFolder) / path).lexically_normal().string();
}

// Why the argument after -direct was not taken, on the shell's stderr and the console.
void sayNotADescriptor(const char* argument) {
  std::size_t length = std::strlen(argument);
  bool otherCase = length > 4 && strcasecmp(argument + length - 4, ".jad") == 0;
  std::string text = std::string("-direct takes a .jad descriptor whose MIDlet-Jar-URL names the JAR; ") +
                     argument + " is not one" + (otherCase ? " (the name must end in \".jad\", in lower case)" : "") +
                     ": choose the descriptor in the file dialog\n";
  NAppShellAndConsoleLine(text);
}

std::string defaultApplication() {
  std::string path = PsaiGetGuiServices().programFolder() + kDefaultApplicationDescriptor;
  std::int32_t fd =
      PsaiFileOpenPath(path.data(), static_cast<std::int32_t>(path.size()), PSAI_FILE_READ, PsaiFileKind::kApplicationFile);
  if (fd < 0) return std::string();
  PsaiFileClose(fd);
  return path;
}

void readPlatformArguments(std::int32_t argc, char** argv) {
  std::lock_guard<std::mutex> lock(platform.directMutex);
  platform.direct = false;
  platform.directPath.clear();
  platform.shutdown = false;
  RkFileSetSyncEachCommit(false);
  for (std::int32_t i = 0; i < argc; ++i) {
    const char* a = argv[i] ? argv[i] : "";
    if (std::strcmp(a, "-direct") == 0) {
      platform.direct = true;
      const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
      if (next && std::strlen(next) > 4 && endsWith(next, ".jad")) {
        platform.directPath = fromStartFolder(argv[++i]);
      } else if (!next || next[0] == '-') {
        // A bare -direct (./run.sh, or an option file's "-direct" before its other options)
        // runs the bundled application; where none is bundled, ask.
        platform.directPath = defaultApplication();
        if (platform.directPath.empty()) platform.directPath = askJadPath();
      } else {
        // Any other name is no descriptor: the user picks one, and the name is read as an
        // ordinary option.
        sayNotADescriptor(next);
        platform.directPath = askJadPath();
      }
    } else if (std::strcmp(a, "-shutdown") == 0) {
      platform.shutdown = true;
      GetVirtualPlatformHost().CloseAfterPowerOff();
    } else if (std::strcmp(a, kRecordStoreSyncOption) == 0) {
      RkFileSetSyncEachCommit(true);
    } else {
      NAppAddPropertyOption(a);
    }
  }
}

}  // namespace

std::int32_t NAppInputRingPut(std::int32_t kind, std::int32_t code, std::int32_t value) {
  if (ring.lock < 0 || PsaiMutexGet(ring.lock) != PSAI_OK) return -1;
  std::int32_t result = -1;
  if (ring.count < kRingCapacity) {
    ring.records[(ring.head + ring.count) % kRingCapacity] = NAppInputRecord{kind, code, value};
    ++ring.count;
    result = 0;
  }
  PsaiMutexRelease(ring.lock);
  if (result == 0) wakePlatform();
  return result;
}

bool NAppInputRingGet(NAppInputRecord* record) {
  if (ring.lock < 0 || PsaiMutexGet(ring.lock) != PSAI_OK) return false;
  bool got = ring.count > 0;
  if (got) {
    *record = ring.records[ring.head];
    --ring.count;
    ring.head = ring.count == 0 ? 0 : (ring.head + 1) % kRingCapacity;
  }
  PsaiMutexRelease(ring.lock);
  return got;
}

void NAppSystemRegisterKeyEventHandler(NAppKeyEventHandler handler, void* context) {
  registerHandler(keyHandlers, handler, context, "NAppSystemRegisterKeyEventHandler() Error: info = NULL\n",
                  "NAppSystemRegisterKeyEventHandler() Can't add more application!!\n");
}

void NAppSystemUnregisterKeyEventHandler(void* context) {
  unregisterHandler(keyHandlers, context, "NAppSystemUnregisterKeyEventHandler() Error: info = NULL\n",
                    "NappSystemUnregisterKeyEventHandler() Warning: No key event handler\n");
}

void NAppSystemRegisterMouseEventHandler(NAppMouseEventHandler handler, void* context) {
  registerHandler(mouseHandlers, handler, context, "NAppSystemRegisterMouseEventHandler() Error: info = NULL\n",
                  "NAppSystemRegisterMouseEventHandler() Can't add more application!!\n");
}

void NAppSystemUnregisterMouseEventHandler(void* context) {
  unregisterHandler(mouseHandlers, context, "NAppSystemUnregisterMouseEventHandler() Error: info = NULL\n",
                    "NappSystemUnregisterMouseEventHandler() Warning: No key event handler\n");
}

std::int32_t NAppAddPropertyOption(const char* argument) {
  if (!argument || std::strncmp(argument, "-D", 2) != 0) return 0;
  const char* name = argument + 2;
  const char* equals = std::strchr(name, '=');
  if (!*name || *name == '=' || !equals) return 0;
  auto* node = new (std::nothrow) PropertyOption{nullptr, std::string(name, equals), std::string(equals + 1)};
  if (!node) return 1;
  if (quor::RkPropertyPut(node->name.c_str(), node->value.c_str()) < 0) {
    TracePrintf("Warning: Failed to register (\"%s\",\"%s\") as a system property\n", node->name.c_str(),
                node->value.c_str());
    delete node;
    return 1;
  }
  node->next = platform.options;
  platform.options = node;
  return 1;
}

void NAppFreePropertyOptions() {
  while (PropertyOption* node = platform.options) {
    platform.options = node->next;
    delete node;
  }
}

std::int32_t NAppPlatformStandbyStarts() { return standbyStarts; }

std::int32_t NAppPlatformArgc() { return platform.argc; }
char** NAppPlatformArgv() { return platform.argv; }

bool NAppPlatformDirectRequested() {
  std::lock_guard<std::mutex> lock(platform.directMutex);
  return platform.direct;
}

std::string NAppPlatformDirectPath() {
  std::lock_guard<std::mutex> lock(platform.directMutex);
  return platform.directPath;
}

void NAppPlatformForgetDirectPath() {
  std::lock_guard<std::mutex> lock(platform.directMutex);
  platform.direct = false;
  platform.directPath.clear();
}

bool NAppPlatformShutdownOption() { return platform.shutdown; }
void NAppPlatformRequestPowerOff() {
  platform.powerOff = 1;
  wakePlatform();
}
void NAppPlatformRequestManagerStart() {
  managerStartRequested = true;
  wakePlatform();
}
void NAppPlatformForgetManager(std::int32_t managerThread) {
  platform.endedManagerThread = managerThread;
  platform.manager = nullptr;
  wakePlatform();
}

std::int32_t NAppStartServices() {
  if (NAppTraceInitialize() < 0) return -1;
  if (std::int32_t error = HttpServiceStart(); error != 0) {
    TracePrintf("failed to start native network thread. error:%d\n", error);
    return -1;
  }
  if (NAppNetworkSettingInitialize() < 0) return -1;
  NAppNetworkSettingServeHttpEngine();
  quor::NAppVmKeyTableInit();
  // The system fonts first: the display start and the soft-key bar measure with them.
  // They follow the open project's font page, read at every power-on.
  GfxFontSetting fonts[4];
  if (NAppAmsHost().projectFonts(fonts)) GfxFontSetSettings(fonts);
  // The data folders follow the open project too (none without one).
  std::string storage, card;
  if (!NAppAmsHost().projectDataFolders(&storage, &card)) storage.clear(), card.clear();
  DataFolderSetRoots(storage.c_str(), card.c_str());
  bool externalSupported = true;
  std::int32_t cardState = 1, handsetFree = 0, cardFree = 0;
  if (NAppAmsHost().projectStorage(&externalSupported, &cardState, &handsetFree, &cardFree)) {
    DataFolderSetCardState(externalSupported, cardState);
    DataFolderSetFreeSpace(handsetFree, cardFree);
  }
  GfxFontEngineInstall();
  GfxSystemFontsCreate();
  NAppScreenLayouts layouts;
  if (NAppAmsHost().projectLayouts(&layouts)) {
    NAppDisplaySetLayouts(layouts.normalWidth, layouts.normalHeight, layouts.rotatedWidth, layouts.rotatedHeight,
                          layouts.rotated);
    NAppDisplaySetApplicationHeights(layouts.applicationHeight, layouts.fullHeight);
  }
  NAppDisplayInit();
  NAppDisplayClear(kWhite);
  RkFileInitialize();
  ring.lock = PsaiMutexCreate();
  ring.head = ring.count = 0;
  if (ring.lock < 0) return -1;
  platformWake = PsaiEventCreate();
  if (platformWake < 0) return -1;
  NAppAmsMailboxCreateWake();
  quor::KeyRepeatTableReset(true);
  quor::KeyStateTableReset();
  // The socket, UDP, serial and messaging services start with the first connection of an
  // application; they read the messaging options of the platform's arguments.
  NetSetStartOptions(platform.argc, platform.argv);
  NetRegisterProperties();
  PsaiKeySetHandler(&onHostKey);
  PsaiPointerSetHandler(&onHostPointer);
  if (std::int32_t r = NxclAmsInitialize(platform.argc, platform.argv))
    TracePrintf("NxclAmsInitialize() Failed.  ret = %d\n", r);
  // Every VM start hides the classes of the handset options the open project switches off.
  RkSetHiddenClassListSource([] { return GetHiddenClassList().Build(); });
  RkSetHiddenClassRemedySource([](const char* className) { return HiddenClassRemedy(className); });
  // The handset device layer answers the VM's device questions and posts the developer's
  // handset events; a call blocks media of the type the start option names.
  quor::DevInstallHandsetServices();
  // A ringing call takes the sound device from the players and gives it back after; the
  // media natives' forwarders convert metadata text; the key sensor and the blocking calls
  // drive the motion-sensor emulation.
  quor::mediaInstallSoundDevice();
  quor::mediaInstallTextServices();
  quor::location::MotionSensorInstall();
  // A handset function's dialog holds the VM thread: the players pause and the 3D engine
  // is let go meanwhile. A mail attachment is viewed from the file it is saved to.
  static const quor::DevLaunchHooks kLaunchHooks = {
      .suspendMedia = [] { quor::mediaSuspendAllPlayers(); },
      .resumeMedia = [] { quor::mediaResumeAllPlayers(); },
      .release3dEngine = &::Dmx3d_releaseEngine,
      .saveMailAttachment = &quor::PFMailGetAttachedFileRootPath,
  };
  quor::DevSetLaunchHooks(&kLaunchHooks);
  quor::DevSetLastVmEventQuery(&NAppAmsGetLastVmEvent);
  quor::PhoneDeviceInit(NxclBlockedMediaType());
  quor::CvclTelephonyInit(NxclBlockedMediaType());
  if (std::int32_t r = NAppPushStart()) TracePrintf("PushAMSInitialize() Failed.  ret = %d\n", r);
  for (auto& slot : keyHandlers) slot = {nullptr, nullptr};
  for (auto& slot : mouseHandlers) slot = {nullptr, nullptr};
  return 0;
}

void NAppStopServices() {
  HttpServiceStop();
  quor::PhoneDeviceReset();
  quor::CvclTelephonyReset();
  quor::DevFeedbackReset();
  NAppNetworkSettingFinalize();
  NAppPushStop();
  NetStopServices();
  RkSetHiddenClassListSource(nullptr);
  RkSetHiddenClassRemedySource(nullptr);
  PsaiKeySetHandler(nullptr);
  PsaiPointerSetHandler(nullptr);
  NAppDisplayTerm();
  NxclAmsFinalize();
  if (ring.lock >= 0) PsaiMutexDelete(ring.lock);
  ring.lock = -1;
  if (PsaiEventId wake = platformWake.exchange(-1); wake >= 0) PsaiEventDelete(wake);
  NAppAmsMailboxDeleteWake();
  NAppTraceFinalize();
  // Off, the handset uses no store: another process may have them until the next power-on.
  PsaiReleaseApplicationFolderLock();
}

std::int32_t NAppPlatformMain(std::int32_t argc, char** argv) {
  // A run that was ended by force (its thread ended, no orderly power-off) leaves the
  // graphics module started, its text cache and fonts in blocks of that run's memory
  // pool, which this power-on has emptied. End it before this run allocates anything.
  if (GfxIsInitialized()) GfxTerminate();
  platform.argc = argc;
  platform.argv = argv;
  platform.options = nullptr;
  if (RkPlatformInitialize() < 0) return -1;
  if (std::int32_t r = quor::DmOmbrelInitialize(0, 0); r < 0) {
    nxc_printf("Error: DmOmbrelInitialize failed. ret = %d\n", r);
    return -1;
  }
  if (std::int32_t r = NAppStartServices(); r < 0) return r;
  readPlatformArguments(argc, argv);
  if (NAppPlatformDirectRequested()) {
    NAppInputRingPut(kKeyInput, 13, 1);
    NAppInputRingPut(kKeyInput, 13, 0);
  }
  platform.x = platform.y = 0;
  platform.right = platform.down = 1;
  platform.powerOff = 0;
  managerStartRequested = false;  // a push of the last power-on does not start this one's manager
  platform.powerKeyDownInStandby = false;
  standbyLoop();
  // A manager still running (a power-off while an application runs) ends first: its
  // application is killed and its thread leaves through its loop.
  while (NAppAmsInfo* info = platform.manager.load()) {
    NAppAmsStop(info);
    quor::NAppVmKill();
    PsaiThreadSleep(20);
  }
  PsaiThreadId ended = platform.endedManagerThread.exchange(-1);
  if (ended >= 0) PsaiThreadDelete(ended);
  std::int32_t finalized = RkPlatformFinalize();
  NAppStopServices();
  NAppFreePropertyOptions();
  return finalized < 0 ? -1 : 0;
}
