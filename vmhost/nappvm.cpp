// The VM instance and VM thread (see nappvm.h).
#include "vmhost/nappvm.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "archive/nappjad.h"
#include "vmhost/kdwp/kdwp_agent.h"
#include "vmhost/host_notices.h"
#include "vmhost/tck_client.h"
#include "vm/native/event_queues.h"
#include "vm/platform/RkPorting.h"

namespace quor {

namespace {

constexpr std::int32_t kVmThreadPriority = 3;
constexpr std::size_t kVmThreadStack = 10240;
constexpr std::int32_t kRestartDelayMilliseconds = 500;
constexpr std::int32_t kNameVendorScratchBytes = 30720;
constexpr std::int32_t kPlatformKeys = 255;

struct KeyEntry {
  std::int32_t code;
  std::uint16_t character;
};

struct TouchArea {
  std::int16_t x, y;
  std::uint16_t width, height;
};

// Module state: the manager's side, outside the VM's data (it outlives every VM run).
NAppVmServices standInServices;
std::atomic<NAppVmServices*> installedServices{nullptr};
std::atomic<NAppVm*> current{nullptr};
std::atomic<std::int32_t> suspendMe{0};
KeyEntry keyTable[kPlatformKeys];
std::uint8_t keyStates[kPlatformKeys];
TouchArea touchAreas[5];
bool pointerDown = false;
bool touchKeyDown = false;
std::int32_t touchKeyCode = 0, touchKeyChar = 0;

// How the VM thread holds itself while the VM is suspended: it waits until the release
// count moves past the value it saw when its state changed (under the instance's lock),
// so a release that comes before the thread has begun to wait is never lost.
std::mutex holdMutex;
std::condition_variable holdChanged;
std::uint64_t releases = 0;
constexpr std::int32_t kHoldPollMilliseconds = 10;

std::uint64_t releaseCount() {
  std::lock_guard<std::mutex> lock(holdMutex);
  return releases;
}

void releaseHeldThread() {
  {
    std::lock_guard<std::mutex> lock(holdMutex);
    ++releases;
  }
  holdChanged.notify_all();
}

// VM thread: waits for a release or a kill; a PSAI suspend or terminate is honoured meanwhile.
void holdUntilReleased(std::uint64_t seen) {
  std::unique_lock<std::mutex> lock(holdMutex);
  while (releases == seen && !omVm_isKillRequested()) {
    holdChanged.wait_for(lock, std::chrono::milliseconds(kHoldPollMilliseconds));
    lock.unlock();
    PsaiThreadCheckpoint();
    lock.lock();
  }
}

NAppVmServices& services() { return NAppVmServicesInstalled(); }

void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void trace(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  services().trace(text);
}

struct Locked {
  explicit Locked(NAppVm* vm) : vm_(vm) { PsaiMutexGet(vm_->lock); }
  ~Locked() { PsaiMutexRelease(vm_->lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  NAppVm* vm_;
};

// Puts the code into the ring (lost when full) and posts it to the manager's mailbox.
void reportCode(NAppVm* vm, std::int32_t code) {
  if (vm->ringCount < kNAppVmEventRing) {
    vm->ring[(vm->ringHead + vm->ringCount) % kNAppVmEventRing] = code;
    ++vm->ringCount;
  }
  services().postManagerEvent(5, code);
}

// The release count seen at the change, for a state that holds the VM thread.
std::uint64_t setStateAndReport(NAppVm* vm, std::int32_t state, std::int32_t code) {
  Locked lock(vm);
  if (state >= 0) vm->state = state;
  if (code >= 0) reportCode(vm, code);
  return releaseCount();
}

void postKey(std::int32_t kind, std::int32_t platformKey) {
  std::int32_t code = 0, character = 0;
  NAppVmLookupKey(platformKey, &code, &character);
  DmNotifyKeyEvent(kind, code, character);
}

bool inArea(const TouchArea& a, std::int32_t x, std::int32_t y) {
  return a.width != 0 && a.height != 0 && x >= a.x && x <= a.x + a.width - 1 && y >= a.y && y <= a.y + a.height - 1;
}

bool acceptsInput(NAppVm* vm, const char* name) {
  if (!vm) {
    trace("%s() instance is NULL\n", name);
    return false;
  }
  if (vm->state == kNAppVmStopped) {
    trace("%s() id=%d VM_STATE_STOP\n", name, vm->id);
    return false;
  }
  return true;
}

std::int32_t lastPointerX = -1, lastPointerY = -1;

void postPointer(std::int32_t kind, std::int32_t x, std::int32_t y) {
  lastPointerX = x;
  lastPointerY = y;
  DmNotifyPointerEvent(kind, 0, x, y);
}

// The pointer moves to the release point only when it is not there yet: a click is no
// drag, and a drag's last point is not dragged to twice.
void moveAndRelease(std::int32_t x, std::int32_t y) {
  if (x != lastPointerX || y != lastPointerY) postPointer(kPointerMoved, x, y);
  postPointer(kPointerReleased, x, y);
}

void releasePointerAt(std::int32_t x, std::int32_t y) {
  trace("  DM_EVENT_POINTER_RELEASED x=%d y=%d\n", x, y);
  moveAndRelease(x, y);
}

void releaseTouchKey() {
  trace("  DM_EVENT_KEY_RELEASED oldKey=%d oldKeyChar=%d\n", touchKeyCode, touchKeyChar);
  DmNotifyKeyEvent(kKeyReleased, touchKeyCode, touchKeyChar);
  touchKeyDown = false;
}

// One start of the application with its permission state, until it ends (steps of the
// normal run and of each test in a test-kit series); the last DamsVmStartMIDP result,
// -1 when nothing ran. A result of 2 starts the application again after 500 ms, except
// in a test-kit series, whose loop goes on with the next test application.
std::int32_t runApplication(NAppVm* vm, const std::int32_t* lengths, bool testKit) {
  NAppVmServices& services = NAppVmServicesInstalled();
  std::int32_t result = -1;
  services.applyApplicationSettings(vm->name, vm->vendor);
  for (;;) {
    if (services.permissionLoadDomain(vm->app.trusted) != 0) {
      trace("[Launch] Failed to initialise permission\n");
      break;
    }
    services.permissionSelectApplication(vm->name, vm->vendor);
    services.launchingIndicatorStart();
    services.userAgentSetTrusted(vm->app.trusted);
    result = DamsVmStartMIDP(vm->id, vm->heapSize, vm->heap, &vm->app, &vmEvent, vm->argumentCount, vm->arguments,
                             lengths);
    trace("DamsVmStartMIDP return code = %d\n", result);
    services.launchingIndicatorStop();
    services.permissionRelease();
    RkBluetoothShutdown();
    if (result != 2) break;
    PsaiThreadSleep(kRestartDelayMilliseconds);
    services.pushPurgeUninstalled();
    if (testKit) break;
  }
  services.resetApplicationSettings();
  return result;
}

// MIDlet-Name and MIDlet-Vendor of a descriptor into the instance (earlier ones freed).
bool readNameVendor(NAppVm* vm, std::int32_t size, const void* descriptor) {
  std::vector<unsigned char> scratch(kNameVendorScratchBytes);
  char *name = nullptr, *vendor = nullptr;
  if (NAppVmReadNameVendor(kNameVendorScratchBytes, scratch.data(), size, descriptor, nullptr, &name, &vendor) != 0)
    return false;
  std::free(vm->name);
  std::free(vm->vendor);
  vm->name = name;
  vm->vendor = vendor;
  return true;
}

// The server that "-tck_host" names among the launch arguments, as a test-kit run takes it.
const char* testKitHostArgument(const NAppVm* vm) {
  for (std::int32_t i = 0; i + 1 < vm->argumentCount; ++i)
    if (std::strcmp(vm->arguments[i], "-tck_host") == 0) return vm->arguments[i + 1];
  return nullptr;
}

// A stop or kill asked for while a test-kit series runs ends the series after that test.
std::atomic<bool> seriesStopAsked{false};

// The next test application of the series into the test-kit record: its descriptor from
// the server, installed with its archive from the archive URL the descriptor names, then
// read back from the installed copy into the archive buffer. 0, or -1 after the failure's text.
std::int32_t prepareNextTest(NAppVm* vm, bool* installed) {
  NAppVmServices& services = NAppVmServicesInstalled();
  DmTckRecord* r = vm->app.tck;
  if (omTck_getDescriptor(&vm->app, testKitHostArgument(vm)) < 0) {
    trace("--- Failed to get descriptor file from TCK server.\n");
    return -1;
  }
  if (services.testKitInstall(r->descriptor, r->descriptorLength, r->archiveUrl) != 0) {
    trace("--- Failed to install test application.\n");
    return -1;
  }
  if (!readNameVendor(vm, r->descriptorLength, r->descriptor)) {
    trace("--- Failed to extract MIDlet name and/or vendor.\n");
    return -1;
  }
  if (services.testKitFind(vm->name, vm->vendor) != 0) {
    trace("--- Failed to get MIDlet DB information.\n");
    return -1;
  }
  *installed = true;
  const void* jar = nullptr;
  std::int32_t jarSize = 0, trusted = 0;
  if (services.testKitLoad(&jar, &jarSize, &trusted) != 0 || !jar) {
    trace("--- Failed to load installed MIDlet.\n");
    return -1;
  }
  if (jarSize > r->archiveSize) {
    trace("--- Downloaded JAR files is too long for TCK JAR buffer.\n");
    return -1;
  }
  std::memcpy(r->archive, jar, static_cast<std::size_t>(jarSize));
  r->archiveLength = jarSize;
  vm->app.trusted = trusted;
  r->downloaded = 1;
  return 0;
}

// The manager's test-kit loop: test after test until a step fails (the server ends a
// series by answering no more descriptors) or the manager stops it. Each test
// application is uninstalled after its run, and also when it could not be run after its
// installation, so that a series leaves none behind.
std::int32_t runTestKitSeries(NAppVm* vm, const std::int32_t* lengths) {
  NAppVmServices& services = NAppVmServicesInstalled();
  std::int32_t result = vm->app.tck ? 0 : -1;
  while (result >= 0 && !seriesStopAsked) {
    bool installed = false;
    result = prepareNextTest(vm, &installed);
    if (result >= 0) result = runApplication(vm, lengths, true);
    else if (!installed) break;
    if (services.testKitUninstall() != 0) {
      trace("--- Failed to uninstall test application.\n");
      result = -1;
    }
  }
  trace("--- Terminated TCK due to an error.\n");
  return result;
}

std::int32_t vmThreadMain(std::uintptr_t argument) {
  auto* vm = reinterpret_cast<NAppVm*>(argument);
  std::vector<std::int32_t> lengths(static_cast<std::size_t>(vm->argumentCount) + 1, 0);
  for (std::int32_t i = 0; i < vm->argumentCount; ++i)
    lengths[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::strlen(vm->arguments[i]));
  trace("DamsVmStartMIDP(vmId=%x, heapSize=%d, heapAddr=%p javaApp=%p argc=%d)\n", vm->id, vm->heapSize, vm->heap,
        static_cast<void*>(&vm->app), vm->argumentCount);
  std::int32_t result = -1;
  if (NAppVmServicesInstalled().testKitLoop()) {
    result = runTestKitSeries(vm, lengths.data());
  } else if (!(vm->name && vm->vendor) && vm->app.jadBytes &&
             (vm->app.jadSize <= 0 || !readNameVendor(vm, vm->app.jadSize, vm->app.jadBytes))) {
    trace("--- Failed to extract MIDlet name and/or vendor.\n");
  } else {
    result = runApplication(vm, lengths.data(), false);
  }
  vm->result = result;
  setStateAndReport(vm, -1, NAPPVM_THREAD_TERMINATED);
  return result;
}

// Releases the VM thread held in vmEvent (states 1 and 3).
void resumeHeldThread(NAppVm* vm) {
  if (vm->state == kNAppVmSuspended || vm->state == kNAppVmTemporarilySuspended) releaseHeldThread();
}

}  // namespace

void SetNAppVmServices(NAppVmServices* s) { installedServices = s; }

void NAppVmTrace(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  NAppVmServicesInstalled().trace(text);
}

NAppVmServices& NAppVmServicesInstalled() {
  NAppVmServices* s = installedServices;
  return s ? *s : standInServices;
}

void NAppVmKeyTableInit() {
  for (std::int32_t k = 0; k < kPlatformKeys; ++k) keyTable[k] = KeyEntry{k, 0};
  for (std::int32_t k = 96; k <= 105; ++k) keyTable[k] = KeyEntry{k - 96, static_cast<std::uint16_t>('0' + k - 96)};
  keyTable[106] = KeyEntry{10, '*'};
  keyTable[95] = KeyEntry{11, '#'};
  keyTable[37] = KeyEntry{16, 0};
  keyTable[38] = KeyEntry{17, 0};
  keyTable[39] = KeyEntry{18, 0};
  keyTable[40] = KeyEntry{19, 0};
  keyTable[13] = KeyEntry{20, 0};
  keyTable[113] = KeyEntry{21, 0};
  keyTable[114] = KeyEntry{22, 0};
  keyTable[115] = KeyEntry{26, 0};
  keyTable[8] = KeyEntry{26, 0};
  keyTable[65] = KeyEntry{25, 0};
  keyTable[137] = KeyEntry{25, 0};
  keyTable[122] = KeyEntry{256, 0};
  keyTable[123] = KeyEntry{257, 0};
  std::memset(keyStates, 0, sizeof keyStates);
  NAppVmClearTouchAreas();
  current = nullptr;
}

void NAppVmLookupKey(std::int32_t platformKey, std::int32_t* vmKeyCode, std::int32_t* keyChar) {
  if (platformKey < 0 || platformKey >= kPlatformKeys) {
    *vmKeyCode = platformKey;
    *keyChar = 0;
    return;
  }
  *vmKeyCode = keyTable[platformKey].code;
  *keyChar = keyTable[platformKey].character;
}

NAppVm* NAppVmNew(std::int32_t id) {
  if (id < 1) {
    trace("NAppVmNew() Can't use 0 for id!!!\n");
    return nullptr;
  }
  auto* vm = static_cast<NAppVm*>(std::calloc(1, sizeof(NAppVm)));
  if (!vm) return nullptr;
  vm->id = id;
  vm->state = kNAppVmStopped;
  vm->thread = -1;
  vm->lock = PsaiMutexCreate();
  if (vm->lock < 0) {
    std::free(vm);
    return nullptr;
  }
  return vm;
}

void NAppVmDelete(NAppVm* vm) {
  if (!vm) return;
  PsaiMutexGet(vm->lock);
  PsaiMutexRelease(vm->lock);
  PsaiMutexDelete(vm->lock);
  NAppVm* expected = vm;
  current.compare_exchange_strong(expected, nullptr);
  std::free(vm);
}

std::int32_t NAppVmStart(NAppVm* vm) {
  Locked lock(vm);
  current = vm;
  seriesStopAsked = false;
  trace("NAppVm Create VM Thread\n");
  vm->thread = PsaiThreadCreate(&vmThreadMain, reinterpret_cast<std::uintptr_t>(vm), kVmThreadPriority, kVmThreadStack);
  if (vm->thread < 0) return -1;
  if (PsaiThreadStart(vm->thread) < 0) {
    PsaiThreadDelete(vm->thread);
    vm->thread = -1;
    return -1;
  }
  return 0;
}

NAppVm* NAppVmCurrent() { return current; }

std::int32_t NAppVmGetState() {
  NAppVm* vm = current;
  return vm ? vm->state : -1;
}

std::int32_t NAppVmIsSuspending() { return suspendMe; }

std::int32_t NAppVmGetEvent() {
  NAppVm* vm = current;
  if (!vm) return 0;
  Locked lock(vm);
  if (vm->ringCount == 0) return 0;
  std::int32_t code = vm->ring[vm->ringHead];
  vm->ringHead = (vm->ringHead + 1) % kNAppVmEventRing;
  --vm->ringCount;
  return code;
}

std::int32_t NAppVmGetSuiteNameAndVendor(const char** name, const char** vendor) {
  NAppVm* vm = current;
  if (!vm) return -1;
  *name = vm->name;
  *vendor = vm->vendor;
  return 0;
}

void NAppVmHandleKeyEvent(NAppVm* vm, std::int32_t platformKey, std::int32_t keyState) {
  if (!acceptsInput(vm, "NAppVmHandleKeyEvent")) return;
  if (platformKey >= 0 && platformKey < kPlatformKeys) keyStates[platformKey] = static_cast<std::uint8_t>(keyState);
  std::int32_t code = 0, character = 0;
  NAppVmLookupKey(platformKey, &code, &character);
  if (!(keyState & 1)) {
    DmNotifyKeyEvent(kKeyReleased, code, character);
    DmNotifyKeyEvent(kKeyClicked, code, character);
  } else if (!(keyState & 2)) {
    if (platformKey >= 65 && platformKey <= 90) {
      trace("NAppVmHandleKeyEvent() TelephonyNotifyPlatformEventByUser( 0x%x )\n", platformKey);
      services().phoneDeviceTriggerEvent(code);
    }
    DmNotifyKeyEvent(kKeyPressed, code, character);
  } else if (services().keyRepeats(platformKey)) {
    DmNotifyKeyEvent(kKeyRepeated, code, character);
  }
}

void NAppVmHandlePointerEvent(NAppVm* vm, std::int32_t eventCode, std::int32_t position) {
  if (!acceptsInput(vm, "NAppVmHandleKeyEvent")) return;
  std::int32_t x = static_cast<std::int32_t>(static_cast<std::uint32_t>(position) >> 16);
  std::int32_t y = position & 0xFFFF;
  std::int32_t k = NAppVmTouchAreaAt(x, y);
  std::int32_t width = 0, height = 0;
  services().applicationArea(&width, &height);
  std::int32_t code = 0, character = 0;
  if (k != -1) NAppVmLookupKey(k, &code, &character);
  if (k == -1 && !(x <= width - 1 && y <= height - 1)) {
    trace("NAppVmHandleKeyEvent() out of Screen\n");
    if (eventCode == 259 && touchKeyDown) releaseTouchKey();
    if (pointerDown) {
      pointerDown = false;
      moveAndRelease(x, height - 1);
    }
    return;
  }
  switch (eventCode) {
    case 256:
      if (k == -1) {
        pointerDown = true;
        trace("  DM_EVENT_POINTER_PRESSED x=%d y=%d\n", x, y);
        postPointer(kPointerMoved, x, y);
        postPointer(kPointerPressed, x, y);
      } else {
        trace("  DM_EVENT_KEY_PRESSED key=%d keyChar=%d\n", code, character);
        touchKeyCode = code;
        touchKeyChar = character;
        touchKeyDown = true;
        DmNotifyKeyEvent(kKeyPressed, code, character);
      }
      break;
    case 257:
      if (k == -1 && pointerDown) {
        releasePointerAt(x, y);
      } else if (k != -1) {
        trace("  DM_EVENT_KEY_RELEASED key=%d keyChar=%d\n", code, character);
        DmNotifyKeyEvent(kKeyReleased, code, character);
      }
      break;
    case 258:
      if (k == -1 && pointerDown) {
        pointerDown = false;
        trace("  DM_EVENT_POINTER_CLICKED x=%d y=%d\n", x, y);
        postPointer(kPointerClicked, x, y);
      } else if (k != -1 && touchKeyDown) {
        touchKeyDown = false;
        trace("  DM_EVENT_KEY_CLICKED key=%d keyChar=%d\n", code, character);
        DmNotifyKeyEvent(kKeyClicked, code, character);
      }
      break;
    case 259:
      if (k == -1) {
        if (touchKeyDown) releaseTouchKey();
        if (pointerDown) {
          trace("  DM_EVENT_POINTER_MOVED x=%d y=%d\n", x, y);
          postPointer(kPointerMoved, x, y);
        }
      } else if (pointerDown) {
        pointerDown = false;
        releasePointerAt(x, height - 1);
      }
      break;
    default:
      break;
  }
}

std::int32_t NAppVmSuspend() {
  NAppVm* vm = current;
  if (!vm) return 0;
  Locked lock(vm);
  for (std::int32_t k = 0; k < kPlatformKeys; ++k) {
    if (keyStates[k] & 1) {
      postKey(kKeyReleased, k);
      postKey(kKeyClicked, k);
    }
  }
  return DamsVmSuspend(vm->id);
}

std::int32_t NAppVmResume(NAppVm* vm) {
  if (!vm) return 0;
  std::int32_t result = 0;
  bool released = false;
  {
    Locked lock(vm);
    for (std::int32_t k = 0; k < kPlatformKeys; ++k)
      if (keyStates[k] & 1) postKey(kKeyPressed, k);
    std::int32_t state = vm->state;
    resumeHeldThread(vm);
    DmNotifyRepaintEvent();
    if (state != kNAppVmTemporarilySuspended) {
      result = DamsVmResume(vm->id);
    } else {
      vm->state = kNAppVmRunning;  // released without a resume request: running again
      released = true;
    }
    current = vm;
  }
  // No VM event follows the release of a hold: the window learns here that the
  // application runs again (its Suspend and Stop commands come back).
  if (released) NAppNotifyVmState(0);
  return result;
}

std::int32_t NAppVmStop() {
  NAppVm* vm = current;
  // Between two tests of a series there is no VM to stop: the series ends before the next.
  if (vm) seriesStopAsked = true;
  if (!vm || vm->state == kNAppVmStopped) return 0;
  Locked lock(vm);
  // A temporarily suspended VM is released too: held, it could never carry the stop out.
  resumeHeldThread(vm);
  return DamsVmStop(vm->id);
}

std::int32_t NAppVmKill() {
  NAppVm* vm = current;
  if (vm) seriesStopAsked = true;
  if (!vm || vm->state == kNAppVmStopped) return 0;
  Locked lock(vm);
  std::int32_t result = DamsVmKill(vm->id);
  // A VM thread held in vmEvent would never see the kill: let it run into it.
  resumeHeldThread(vm);
  return result;
}

void NAppVmParseDebugOptions(NAppVm* vm, std::int32_t argc, const char* const* argv) {
  bool debugger = false, suspend = false;
  const char* port = nullptr;
  auto append = [vm](const char* a) {
    if (vm->argumentCount < kNAppVmMaxArguments) vm->arguments[vm->argumentCount++] = a;
  };
  for (std::int32_t i = 0; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "-debugger")) {
      debugger = true;
    } else if (!std::strcmp(a, "-suspend")) {
      suspend = true;
    } else if (!std::strcmp(a, "-port") || !std::strcmp(a, "-vmparam")) {
      if (i + 1 >= argc) break;
      if (a[1] == 'p') {
        port = argv[++i];
      } else {
        append(argv[++i]);
      }
    }
  }
  if (!debugger) return;
  append("-debugger");
  if (suspend && vm->argumentCount <= 255) append("-suspend");
  if (port && vm->argumentCount < 255) {
    append("-port");
    append(port);
  }
}

std::int32_t NAppVmSetTouchArea(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height) {
  std::int32_t slot = index <= 2 ? index : index - 13;  // 16 and 17 are slots 3 and 4
  if (slot < 0 || slot > 4 || (index > 2 && index < 16)) return -1;
  touchAreas[slot] = TouchArea{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                               static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
  return index <= 2 ? index : index - 16;
}

void NAppVmClearTouchAreas() { std::memset(touchAreas, 0, sizeof touchAreas); }

std::int32_t NAppVmTouchAreaAt(std::int32_t x, std::int32_t y) {
  for (std::int32_t i = 0; i < 3; ++i)
    if (inArea(touchAreas[i], x, y)) return 113 + i;
  if (inArea(touchAreas[3], x, y)) return 38;
  if (inArea(touchAreas[4], x, y)) return 40;
  return -1;
}

std::int32_t NAppVmReadNameVendor(std::int32_t scratchSize, void* scratch, std::int32_t descriptorSize,
                                  const void* descriptor, DmReadCallback, char** name, char** vendor) {
  std::int32_t status = 0;
  ArchiveContext* context = NAppJadCreateContext(scratchSize, scratch, &status);
  if (!context) return -1;
  AttributeSet* set = NAppJadOpenDescriptor(context, descriptorSize, descriptor, nullptr, &status);
  std::int32_t result = -1;
  if (set) {
    std::int32_t nameLength = 0, vendorLength = 0;
    const char* n = NAppJadGetAttribute(context, set, "MIDlet-Name", 11, &nameLength, &status);
    const char* v = NAppJadGetAttribute(context, set, "MIDlet-Vendor", 13, &vendorLength, &status);
    if (n && v && nameLength >= 0 && vendorLength >= 0) {
      *name = strndup(n, static_cast<std::size_t>(nameLength));
      *vendor = strndup(v, static_cast<std::size_t>(vendorLength));
      result = 0;
    }
    NAppJadCloseAttributes(context, set);
  }
  NAppJadDestroyContext(context);
  return result;
}

void vmEvent(std::int32_t vmId, std::int32_t event, std::int32_t parameter) {
  static const struct {
    std::int32_t event;
    const char* name;
  } kNames[] = {{1, "VMSTARTED"},     {2, "VMSUSPENDED"},  {3, "VMRESUMED"},     {4, "VMSTOPPED"},
                {10, "VMPAINTREADY"}, {20, "APPSTARTED"},  {21, "APPPAUSED"},    {22, "APPRESUMED"},
                {23, "APPDESTROYED"}, {30, "VMSUSPENDED_TEMPORARY"}, {40, "APPPAUSED_BYAPP"}};
  const char* name = nullptr;
  for (const auto& n : kNames)
    if (n.event == event) name = n.name;
  if (name) trace("[vmEvent] RK_VMEVENT_%s\n", name);
  NAppVm* vm = current;
  suspendMe = 0;
  if (!vm) return;
  std::uint64_t seen = 0;
  switch (event) {
    case RK_VMEVENT_VMSTARTED: {
      setStateAndReport(vm, kNAppVmRunning, NAPPVM_STARTED);
      static const char* const kHostHiddenPackages[] = {"com/bar", "com/foo"};
      omKdwp_addHiddenPackages(kHostHiddenPackages, 2, false);
      NAppNotifyVmState(0);
      break;
    }
    case RK_VMEVENT_VMSUSPENDED:
      NAppVmServicesInstalled().inputMethodSuspend();
      suspendMe = 1;
      seen = setStateAndReport(vm, kNAppVmSuspended, NAPPVM_SUSPENDED);
      NAppNotifyVmState(1);
      break;
    case RK_VMEVENT_VMRESUMED:
      NAppVmServicesInstalled().inputMethodShowPending();
      setStateAndReport(vm, kNAppVmRunning, NAPPVM_RESUMED);
      NAppNotifyVmState(0);
      break;
    case RK_VMEVENT_VMSTOPPED:
      NAppVmServicesInstalled().inputMethodHideAll();
      setStateAndReport(vm, kNAppVmStopped, NAPPVM_STOPPED);
      NAppNotifyVmState(2);
      break;
    case RK_VMEVENT_APPPAUSED:
      NAppVmServicesInstalled().inputMethodSuspend();
      setStateAndReport(vm, -1, NAPPVM_APP_PAUSED);
      break;
    case RK_VMEVENT_APPRESUMED:
      NAppVmServicesInstalled().inputMethodShowPending();
      setStateAndReport(vm, -1, NAPPVM_APP_RESUMED);
      break;
    case RK_VMEVENT_VMSUSPENDED_TEMPORARY:
      suspendMe = 1;
      seen = setStateAndReport(vm, kNAppVmTemporarilySuspended, NAPPVM_TEMPORARILY_SUSPENDED);
      NAppNotifyVmState(3);
      break;
    case RK_VMEVENT_APPPAUSED_BYAPP:
      setStateAndReport(vm, -1, NAPPVM_PAUSED_BY_APP);
      break;
    case RK_VMEVENT_VMPAINTREADY:
      NAppVmServicesInstalled().launchingIndicatorStop();
      NAppVmServicesInstalled().applicationStarted();
      break;
    case RK_VMEVENT_APPSTARTED:
    case RK_VMEVENT_APPDESTROYED:
      break;
    default:
      trace("[vmEvent] Unknown event is caught. %d %d %d\n", vmId, event, parameter);
      break;
  }
  // The host's hook comes after the state is published: a key that arrives while it
  // works (it may wait for effect threads) then meets the state the VM is in, not the one
  // it left, so the manager neither drops it nor takes it for the run that has ended.
  if (vm->eventHook) vm->eventHook(event, parameter);
  if (suspendMe) {
    suspendMe = 0;
    holdUntilReleased(seen);
  }
}

}  // namespace quor
