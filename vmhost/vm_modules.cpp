// VM modules, callbacks and registries (see vm_modules.h).
#include "vmhost/handset_natives.h"
#include "vmhost/vm_modules.h"

#include <cstdarg>
#include <cstring>

#include "m3g/m3g_engine.h"
#include "vmhost/kdwp/kdwp_agent.h"
#include "vmhost/connection_events.h"
#include "vmhost/dm_notify.h"
#include "vmhost/vm_launch.h"
#include "vmhost/platform_notify.h"
#include "vmhost/vm_life_cycle.h"
#include "vm/classfile/class_path.h"
#include "vm/classfile/class_restriction.h"
#include "vm/execution/exceptions.h"
#include "vm/native/vm_hooks.h"
#include "vm/platform/RkPorting.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"
#include "vm/support/vm_printf.h"
#include "vm/support/vm_string_ops.h"

namespace quor {

namespace {

// Holds the registries of a VM run: life-cycle callbacks, connection schemes, system package lists
// and access classes. omModules_initialize fills them by running the module initialisers in a
// fixed order, and omModules_reset empties them. The callbacks run in registration order at each
// life-cycle change, and the change is reported to the host through relayFunction. The registries
// keep the pointers they are given, so names and lists must stay valid for the run. Some
// initialisers read the application's descriptor to choose class restrictions, so
// omAppProperty_setSources has to be called before them.
struct SchemeEntry {
  const char* scheme;
  const char* className;
};

VM_BSS const omVmCallbackOps* callbacks[kMaxVmCallbacks];
VM_BSS std::int32_t callbackCount;
VM_BSS omVmRelay relayFunction;
// The wall clock and the tick counter read together at the last update; omTime_getCurrentMillis
// adds the ticks since then to the wall time.
VM_BSS std::int64_t wallClockBase;
VM_BSS std::int64_t tickBase;
VM_BSS SchemeEntry schemes[kGenericConnectionSchemes];
VM_BSS const char* urlCheckerClass;
VM_BSS const char* const* packageLists[kMaxSystemPackageLists];
VM_BSS std::int32_t packageListCount;
VM_BSS const char* accessClasses[kMaxAccessClasses];
VM_BSS std::int32_t accessClassCount;
// Consulted by omLog_error alone; omLog_print writes at any level.
VM_DATA std::int32_t logLevel = 3;

// Joins the two halves into 64 bits: high 1 and low 5 give 4294967301. The clock's own result is
// not looked at, so a clock that writes nothing yields 0, a case omTime_updateBase allows for.
std::int64_t milliseconds(std::int32_t (*clock)(std::uint32_t*, std::uint32_t*)) {
  std::uint32_t high = 0, low = 0;
  clock(&high, &low);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

template <typename Slot>
void forEachCallback(Slot slot) {
  // The count is read again on each pass, so a callback registered by a running callback is
  // reached in the same round. Null slots are skipped, which lets a module leave out the changes
  // it has no use for.
  for (std::int32_t i = 0; i < callbackCount; ++i)
    if (void (*fn)() = callbacks[i]->*slot) fn();
}

// The module initialisers of this platform. Modules whose natives belong to subsystems
// not built yet register only what the VM host itself keeps (schemes, lists, classes).
const char* const kOperatorPackages[] = {"com/corvane/io",   "com/corvane/lcdui", "com/corvane/media/barcode",
                                         "com/corvane/midlet", "com/corvane/system", "com/corvane/util",
                                         nullptr};
const char* const kHandsetPackages[] = {"com/nuvix", "com/quor/bluetooth", nullptr};
const char* const kOpglPackages[] = {"com/quor/opgl/", nullptr};
const char* const kNoPackages[] = {nullptr};

// Classes that only implement the platform and that an application may not use, whatever
// its kind: the permission store and the permission question, the connection classes that
// Connector opens once its permission check has passed (the protocols, their common
// interface, the messaging connection and the test kit's socket protocol, whose exit ends
// the VM), the Bluetooth stack below the internal javax.bluetooth, the VM's own exit, the
// display's record of the system screen that holds it and its process events.
const char* const kPlatformOnlyClasses[] = {"com/ombrel/security/DefaultPermission",
                                            "com/ombrel/security/UserConfirmDialog",
                                            "com/ombrel/security/midp20/UserConfirmDialogImpl",
                                            "com/ombrel/io/GenericConnection",
                                            "com/ombrel/io/ConnectionImplFactory",
                                            "com/ombrel/io/j2me/",
                                            "com/ombrel/wireless/messaging/",
                                            "com/ombrel/tck/",
                                            "com/tallowby/",
                                            "com/ombrel/micro/lcdui/ScreenOption",
                                            "com/ombrel/micro/lcdui/UiStatuses",
                                            "com/ombrel/micro/event/ProcessEvent",
                                            nullptr};

void registerAll(const SchemeEntry* entries, std::size_t count) {
  // The results are dropped: a scheme that is already taken keeps its first class and the
  // remaining entries are still registered.
  for (std::size_t i = 0; i < count; ++i) omGenericConnection_register(entries[i].scheme, entries[i].className);
}

void networkingModule() {
  omConnection_initialize();
  static const SchemeEntry kSchemes[] = {
      {"http", "jp.co.dovra.cldc.io.j2me.http.HttpConnectionImpl"},
      {"https", "jp.co.dovra.cldc.io.j2me.http.HttpsConnectionImpl"},
      {"resource", "com.ombrel.io.j2me.resource.Protocol"},
      {"socket", "jp.co.dovra.cldc.io.j2me.socket.SocketConnectionFactory"},
      {"datagram", "jp.co.dovra.cldc.io.j2me.udp.UDPConnectionImpl"},
      {"comm", "jp.co.dovra.cldc.io.j2me.comm.CommConnectionFactory"},
      {"ssl", "jp.co.dovra.cldc.io.j2me.securesocket.SecureConnectionImpl"},
  };
  registerAll(kSchemes, sizeof kSchemes / sizeof kSchemes[0]);
  // An empty list matches no class but still uses one of the kMaxSystemPackageLists places.
  omSystemPackages_add(kNoPackages);
  omURLChecker_registerClassName("jp.co.dovra.cldc.io.MIDPURLChecker");
}

const char* const kMediaInternalPackages[] = {"com/ombrel/nxcl/media", nullptr};

void mediaModule() {
  // Internal packages are written with slashes, while the access class below uses dots; each
  // registry needs its own form.
  addInternalPackageList(kMediaInternalPackages);
  omMidp2DispManager_registerAccessClass("com.nuvix.media");
}

void messagingModule() {
  static const SchemeEntry kSchemes[] = {
      {"sms", "jp.co.dovra.cldc.wireless.messaging.SMSConnectionImpl"},
      {"cbs", "jp.co.dovra.cldc.wireless.messaging.CBSConnectionImpl"},
  };
  // The count is written by hand, so a scheme added to the table must raise it or it will not be
  // registered.
  registerAll(kSchemes, 2);
}

// The operator's Bluetooth packages, the only callers the Bluetooth URL schemes accept:
// an application's own class declared in one of them is refused at loading, as classes
// of java/ are, so that it cannot pass for the library.
const char* const kBluetoothLibraryPackages[] = {"com/corvane/bluetooth/", "com/quor/bluetooth/", nullptr};

void bluetoothModule() {
  // An ordinary static rather than VM_BSS, so it outlasts the reset between runs and the host list
  // is registered once. If registration fails it stays false and the next run tries again.
  static bool libraryPackagesKept = false;
  if (!libraryPackagesKept) libraryPackagesKept = registerHostPackageList(kBluetoothLibraryPackages) == 0;
  static const SchemeEntry kSchemes[] = {
      {"btl2cap", "jp.co.dovra.cldc.io.j2me.btl2cap.Protocol"},
      {"btspp", "jp.co.dovra.cldc.io.j2me.btspp.Protocol"},
      {"btgoep", "jp.co.dovra.cldc.io.j2me.btgoep.Protocol"},
  };
  registerAll(kSchemes, 3);
}

void operatorModule() {
  omSystemPackages_add(kOperatorPackages);
  // The 6 is the number of names in kOperatorPackages without the closing null; it must change
  // with the list.
  omKdwp_addHiddenPackages(kOperatorPackages, 6, false);
  omCvcl_registerVmCallbacks();
}

// Hidden from applications whose MIDqlet-API names a supported interface. The Bluetooth package is
// kept in a list of its own below, because a descriptor attribute can lift that one restriction.
const char* const kExtendedRestricted[] = {"com/corvane/io",     "com/corvane/lcdui",        "com/corvane/midlet",
                                           "com/corvane/system", "com/corvane/util",         "com/corvane/pim",
                                           "com/corvane/media/barcode", "javax/microedition/m3g", "javax/wireless/messaging",
                                           nullptr};
const char* const kHandsetBluetooth[] = {"com/quor/bluetooth", nullptr};
// Hidden from applications without a supported MIDqlet-API. Bluetooth is part of this list, so
// MIDqlet-Bluetooth has no effect for them.
const char* const kStandardRestricted[] = {"com/nuvix",
                                           "com/ombrel/io/InflateInputStream",
                                           "com/ombrel/graphics/j3d",
                                           "com/ombrel/graphics/sprite",
                                           "com/ombrel/media/MediaImageOperator",
                                           "com/ombrel/media/MediaPlayerListener",
                                           "com/ombrel/media/MediaData",
                                           "com/ombrel/media/MediaFactory",
                                           "com/ombrel/media/MediaPlayer",
                                           "com/ombrel/media/jpeg",
                                           "com/ombrel/media/mng",
                                           "com/ombrel/media/png",
                                           "com/ombrel/media/smaf",
                                           "com/ombrel/media/smd",
                                           "com/ombrel/micro/io/SerialConnection",
                                           "com/ombrel/micro/lcdui/LocalizedTextBox",
                                           "com/ombrel/micro/lcdui/LocalizedTextField",
                                           "com/quor/bluetooth",
                                           nullptr};
const char* const kHandsetInternalPackages[] = {"javax/bluetooth", "javax/obex", nullptr};

// Answer of rotationCheck, worked out from the descriptor each time handsetLibraryModule runs.
VM_BSS std::int32_t rotationAllowed;

// Exactly the one character Y, spaces and tabs around it allowed when `padded`.
bool isYes(const char* value, std::int32_t length, bool padded) {
  std::int32_t start = 0, end = length;
  if (padded) {
    while (start < end && (value[start] == ' ' || value[start] == '\t')) ++start;
    while (end > start && (value[end - 1] == ' ' || value[end - 1] == '\t')) --end;
  }
  return end - start == 1 && value[start] == 'Y';
}

// Reads the descriptor alone, so an attribute found only in the archive does not count.
std::int32_t descriptorAttribute(const char* name, char* out, std::int32_t room) {
  return omAppProperty_get(name, out, room, true);
}

// The application's kind decides which handset classes it may not see.
void restrictClassesByKind() {
  char api[64];
  std::int32_t length = descriptorAttribute("MIDqlet-API", api, sizeof api);
  // A missing attribute (-1) or a failed read (-2) falls into the standard case, the same as an
  // unsupported name.
  if (length > 0 && omNxcl_isSupportedApi(api, length)) {
    omClassAccessRestriction(kExtendedRestricted);
    char bluetooth[64];
    std::int32_t n = omAppProperty_get("MIDqlet-Bluetooth", bluetooth, sizeof bluetooth, true);
    // Bluetooth stays hidden unless the value is a single Y, with blanks around it allowed; a
    // missing attribute, "N" or "Yes" all restrict it.
    if (!(n > 0 && isYes(bluetooth, n, true))) omClassAccessRestriction(kHandsetBluetooth);
  } else {
    omClassAccessRestriction(kStandardRestricted);
  }
  addInternalPackageList(kHandsetInternalPackages);
  // Switched on after the lists for this application have been added.
  setClassRestriction(1);
}

std::int32_t rotationCheck(std::int32_t) { return rotationAllowed; }

void handsetLibraryModule() {
  omSystemPackages_add(kHandsetPackages);
  restrictClassesByKind();
  static const SchemeEntry kSchemes[] = {
      {"barcode", "jp.co.dovra.cldc.nxcl12.io.j2me.barcode.Protocol"},
      {"url", "jp.co.dovra.cldc.nxcl12.io.j2me.url.Protocol"},
      {"urls", "jp.co.dovra.cldc.nxcl12.io.j2me.urls.Protocol"},
      {"camera", "jp.co.dovra.cldc.nxcl12.io.j2me.camera.Protocol"},
      {"vvideo", "jp.co.dovra.cldc.nxcl12.io.j2me.video.Protocol"},
      {"obex", "jp.co.dovra.cldc.nxcl12.io.j2me.obex.Protocol"},
      {"phoneto", "jp.co.dovra.cldc.nxcl12.io.j2me.phoneto.Protocol"},
      {"television", "jp.co.dovra.cldc.nxcl12.io.j2me.television.Protocol"},
      {"file", "jp.co.dovra.cldc.nxcl12.io.j2me.storage.Protocol"},
  };
  registerAll(kSchemes, sizeof kSchemes / sizeof kSchemes[0]);
  omMidp2DispManager_registerAccessClass("com.nuvix.amuse");
  omMidp2DispManager_registerAccessClass("com.nuvix.system");
  // These words live in the life-cycle record but belong to the handset natives, so they are
  // cleared here.
  for (auto& row : omVmState().deviceStop)
    for (std::int32_t& device : row) device = 0;
  omHandset_registerVmCallbacks();
  DmRegisterScreenSizeCheck(&rotationCheck);
  // Two bytes are enough to tell "Y" from a longer value: "Y" gives length 1, while "Yes" is cut
  // to length 2 and is refused.
  char rotate[2];
  std::int32_t n = descriptorAttribute("MIDqlet-Rotate", rotate, sizeof rotate);
  rotationAllowed = n == 1 && rotate[0] == 'Y' ? 1 : 0;
  omBlockingCall_clearHandlers();
}

void opglModule() { omSystemPackages_add(kOpglPackages); }

// The M3G engine's objects lived in the previous run's heap: it starts empty. The
// version word is 0 for every 4.1.4 build of the engine.
std::uint32_t m3gVersionWord = 0;
void m3gModule() {
  m3gResetEngine();
  // The low eight bits are left out of the comparison. If the expected version were 0x123456, then
  // 0x123478 would give 0 and 0x123556 would give 0x100.
  m3gVersionWord = (m3gVersion() ^ kM3gEngineVersion) & ~0xFFu;
}

void sipModule() { omGenericConnection_register("quorsipmsg", "jp.co.dovra.cldc.quorsip.MessageReceiverFactory"); }

}  // namespace

// Returns 1 when stored and 0 when refused, unlike the other registries here, which use -1 for
// failure. Duplicates are not looked for, so a record registered twice runs twice at each change.
std::int32_t omVmCallback_registerFunction(const omVmCallbackOps* ops) {
  if (!ops || callbackCount >= kMaxVmCallbacks) return 0;
  callbacks[callbackCount++] = ops;
  return 1;
}

std::int32_t omVmCallback_count() { return callbackCount; }

// Calls the relay on the caller's own thread, so it returns only when the relay does. For
// VMSUSPENDED that can be the whole length of the suspend. The result 0 means that nothing was
// reported.
std::int32_t omVmCallback_reportEvent(std::int32_t vmId, std::int32_t code, std::int32_t value) {
  if (code <= 0 || !relayFunction) return 0;
  relayFunction(vmId, code, value);
  return 1;
}

std::int32_t omVmCallback_convertEvents(std::int32_t code) {
  if (code >= 1 && code <= 4) return code;
  // Moves the application codes 11 to 14 to the host's 20 to 23: 12 becomes 21,
  // RK_VMEVENT_APPPAUSED. The VM codes 1 to 4 are the same on both sides.
  if (code >= 11 && code <= 14) return code + 9;
  omLog_print("omVmCallback_convertEvents : Illegal parameter.\n");
  return 0;
}

void omVmCallback_setRelay(omVmRelay relay) { relayFunction = relay; }

void omVmCallback_runStarted() {
  // The host hears of the start before any module callback runs; on suspend, resume and stop the
  // modules come first.
  omVmCallback_reportEvent(omVm_getId(), RK_VMEVENT_VMSTARTED, 0);
  forEachCallback(&omVmCallbackOps::onStarted);
}

void omVmCallback_runSuspended() {
  // The modules must finish before the report, since omVm_hostCallbackRelay holds the thread
  // inside it. The VM-state callback also sets the field that this hold waits on.
  forEachCallback(&omVmCallbackOps::onSuspended);
  omVmCallback_reportEvent(omVm_getId(), RK_VMEVENT_VMSUSPENDED, 0);
}

void omVmCallback_runResumed() {
  // Comes first so that the resume callbacks already read a corrected time; the wall clock may
  // have been changed during the suspend.
  omTime_updateBase();
  forEachCallback(&omVmCallbackOps::onResumed);
  omVmCallback_reportEvent(omVm_getId(), RK_VMEVENT_VMRESUMED, 0);
}

std::int32_t omVmCallback_runStopped(std::int32_t exitCode) {
  // The modules close down before the host is told that the VM has stopped.
  forEachCallback(&omVmCallbackOps::onStopped);
  return omVmCallback_reportEvent(omVm_getId(), RK_VMEVENT_VMSTOPPED, exitCode);
}

void omTime_updateBase() {
  std::int64_t wall = milliseconds(&RkTimeGetCurrent);
  std::int64_t tick = milliseconds(&RkTimeGetTick);
  // The first call accepts whatever the wall clock gives, even 0, so that a base exists. Later a
  // reading of 0 leaves the old pair alone, and time goes on from the ticks.
  if (!omVmState().timeBaseSet || wall != 0) {
    wallClockBase = wall;
    tickBase = tick;
    omVmState().timeBaseSet = 1;
  }
}

// With a wall base of 1000000, a tick base of 200 and a tick of 350, the result is 1000150.
// Between updates the time follows the tick counter, so a change of the wall clock does not show
// until the next update.
std::int64_t omTime_getCurrentMillis() { return milliseconds(&RkTimeGetTick) - tickBase + wallClockBase; }

std::int32_t omGenericConnection_register(const char* scheme, const char* className) {
  SchemeEntry* free = nullptr;
  // Scans the whole table before storing: the first free entry is only remembered, so a duplicate
  // further on is still found. Case does not matter, so "HTTP" is refused once "http" is there.
  for (SchemeEntry& e : schemes) {
    if (e.scheme && compareIgnoreCase(e.scheme, scheme) == 0) {
      omLog_print("omGenericConnection: Error!! %s is already registered.\n", scheme);
      return -1;
    }
    if (!e.scheme && !free) free = &e;
  }
  if (!free) {
    omLog_print("omGenericConnection: Could not register. table is over.");
    return -1;
  }
  *free = SchemeEntry{scheme, className};
  return 0;
}

std::int32_t omGenericConnection_unregister(const char* scheme) {
  for (std::int32_t i = 0; i < kGenericConnectionSchemes; ++i) {
    if (schemes[i].scheme && compareIgnoreCase(schemes[i].scheme, scheme) == 0) {
      // Moves the later entries down one place, so the used entries stay together at the front and
      // in order. The bound j + 1 keeps the copy inside the table, and the last place is then
      // emptied.
      for (std::int32_t j = i; j + 1 < kGenericConnectionSchemes; ++j) schemes[j] = schemes[j + 1];
      schemes[kGenericConnectionSchemes - 1] = SchemeEntry{nullptr, nullptr};
      return 0;
    }
  }
  omLog_print("omGenericConnection: Could not unregister. \"%s\" is not found.\n", scheme);
  return -1;
}

const char* omGenericConnection_lookup(const char* scheme) {
  // Returns the registered class name itself, not a copy. A null scheme or an unknown one gives
  // null.
  for (const SchemeEntry& e : schemes)
    if (e.scheme && scheme && compareIgnoreCase(e.scheme, scheme) == 0) return e.className;
  return nullptr;
}

void omGenericConnection_clear() {
  for (SchemeEntry& e : schemes) e = SchemeEntry{nullptr, nullptr};
}

// This platform's porting layer offers no scheme table of its own.
void omGenericConnection_registerPlatformSchemes() {}

std::int32_t omURLChecker_registerClassName(const char* className) {
  // A null name is refused and leaves the earlier class in place; otherwise the latest
  // registration wins.
  if (!className) {
    omLog_print("omURLChecker: Invalid parameter passed to omURLChecker_registerClassName() - className is NULL.\n");
    return -1;
  }
  urlCheckerClass = className;
  return 0;
}

const char* omURLChecker_getClassName() { return urlCheckerClass; }

void omSystemPackages_add(const char* const* list) {
  // A full table ends the VM with -1 instead of returning an error. The list must end with a null
  // entry, because omSystemPackages_contains has no other limit.
  if (packageListCount >= kMaxSystemPackageLists) exitVmWithCode(-1);
  packageLists[packageListCount++] = list;
}

std::int32_t omSystemPackages_count() { return packageListCount; }

std::int32_t omSystemPackages_contains(const char* className) {
  // A plain prefix test on slash-separated names: the entry "com/nuvix" matches
  // "com/nuvix/media/A". An entry ending in a slash, such as "com/quor/opgl/", matches only names
  // below that package.
  for (std::int32_t i = 0; i < packageListCount; ++i)
    for (const char* const* p = packageLists[i]; *p; ++p)
      if (std::strncmp(className, *p, std::strlen(*p)) == 0) return 1;
  return 0;
}

std::int32_t omMidp2DispManager_registerAccessClass(const char* className) {
  if (!className) {
    omLog_print("[omMidp2DispManager_registerAccessClass] className is NULL.\n");
    return -1;
  }
  // Exact, case-sensitive comparison. A repeated name gives -1 without a message, even when the
  // table is full.
  for (std::int32_t i = 0; i < accessClassCount; ++i)
    if (std::strcmp(accessClasses[i], className) == 0) return -1;
  if (accessClassCount >= kMaxAccessClasses) {
    omLog_print("[omMidp2DispManager_registerAccessClass] table is full.(%d)\n", accessClassCount);
    return -1;
  }
  accessClasses[accessClassCount++] = className;
  // The new count, which is the class's position counted from 1; its index for
  // omMidp2DispManager_accessClassName is one less.
  return accessClassCount;
}

std::int32_t omMidp2DispManager_accessClassCount() { return accessClassCount; }

const char* omMidp2DispManager_accessClassName(std::int32_t index) {
  return index >= 0 && index < accessClassCount ? accessClasses[index] : nullptr;
}

std::int32_t omNxcl_isSupportedApi(const char* value, std::int32_t length) {
  static const char* const kNames[] = {"NXCL", "RTCL", "QUOR"};
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == ','; };
  // Takes the value word by word, split at blanks, tabs and commas. A name may stand anywhere
  // inside a word: in "abc, xNxcl-2" the second word matches at its second character. A name
  // broken by a separator, such as "NX CL", does not match.
  for (std::int32_t start = 0; start < length;) {
    while (start < length && separator(value[start])) ++start;
    std::int32_t end = start;
    while (end < length && !separator(value[end])) ++end;
    for (const char* name : kNames)
      for (std::int32_t at = start; at + 4 <= end; ++at) {
        bool match = true;
        for (std::int32_t k = 0; k < 4 && match; ++k) {
          char c = value[at + k];
          // The names are in capitals, so adding 'a' - 'A' gives the small letter; each position
          // may use either case.
          match = c == name[k] || c == name[k] + ('a' - 'A');
        }
        if (match) return 1;
      }
    start = end;
  }
  return 0;
}

namespace {

// -1 until read in this run.
VM_DATA std::int32_t opglEnabled = -1;
// Being VM_DATA, both caches go back to -1 when the static data is reset, so each run reads the
// attributes of its own application.
VM_DATA std::int32_t rotateEnabled = -1;

// The attribute's value is "Y", or with wholeValue false begins with "Y".
std::int32_t cachedYes(std::int32_t* cache, const char* name, bool wholeValue) {
  // A missing attribute or a failed read is stored as 0, so the lookup is made once per run
  // whatever its outcome.
  if (*cache < 0) {
    // Room for two characters is enough: "Yes" gives length 2, which passes when the first letter
    // is enough and fails when the whole value must be "Y". value[0] is read only after a length
    // of at least 1.
    char value[2];
    std::int32_t length = omAppProperty_get(name, value, sizeof value);
    *cache = (wholeValue ? length == 1 : length >= 1) && value[0] == 'Y' ? 1 : 0;
  }
  return *cache;
}

}  // namespace

std::int32_t omApp_isOpglEnabled() { return cachedYes(&opglEnabled, "MIDqlet-OPGL", false); }
// Looks in the descriptor and the archive, whereas rotationAllowed comes from the descriptor
// alone, so the two answers can differ.
std::int32_t omApp_isRotateEnabled() { return cachedYes(&rotateEnabled, "MIDqlet-Rotate", true); }

void omLog_setLevel(std::int32_t level) { logLevel = level; }

std::int32_t omLog_print(const char* format, ...) {
  if (!format) return -1;
  va_list args;
  va_start(args, format);
  int n = consoleVprintf(format, args);
  va_end(args);
  return n;
}

std::int32_t omLog_error(const char* format, ...) {
  if (!format) return -1;
  // Below level 1 nothing is printed and the result is 0; a null format gives -1 at any level.
  if (logLevel < 1) return 0;
  va_list args;
  va_start(args, format);
  int n = consoleVprintf(format, args);
  va_end(args);
  return n;
}

// Can be called besides omModules_initialize: a second call finds its schemes taken and changes
// nothing in the scheme table.
void omModules_initializeBluetooth() { bluetoothModule(); }

namespace {

// An application ends through its life cycle, never by ending the VM under the manager.
void refuseApplicationExit(std::int32_t) { throwByClassName("java/lang/SecurityException"); }

}  // namespace

void omModules_refuseApplicationExit() { setExitHook(refuseApplicationExit); }

// The order counts: the first module to register a scheme keeps it, and callbacks run in the order
// they were added, the operator's before the handset library's. Call omModules_reset before
// running this again, or the package lists pile up until omSystemPackages_add ends the VM.
void omModules_initialize() {
  omModules_refuseApplicationExit();
  addInternalPackageList(kPlatformOnlyClasses);
  networkingModule();
  mediaModule();
  messagingModule();
  bluetoothModule();
  operatorModule();
  handsetLibraryModule();
  opglModule();
  sipModule();
  m3gModule();
  omGenericConnection_registerPlatformSchemes();
}

std::uint32_t omM3g_versionMismatch() { return m3gVersionWord; }

void omModules_reset() {
  // Setting a count to 0 is enough, since the loops over these tables stop at it. The scheme table
  // has no count and is emptied entry by entry. The relay, the time base and the log level are not
  // touched here.
  callbackCount = 0;
  omGenericConnection_clear();
  urlCheckerClass = nullptr;
  packageListCount = 0;
  accessClassCount = 0;
}

}  // namespace quor
