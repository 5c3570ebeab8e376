// VM launch (see vm_launch.h).
#include "vmhost/vm_launch.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/nappjad.h"
#include "vmhost/connection_events.h"
#include "vmhost/dm_notify.h"
#include "vmhost/handset_properties.h"
#include "vmhost/platform_notify.h"
#include "vmhost/vm_life_cycle.h"
#include "vmhost/vm_modules.h"
#include "vm/classfile/mem_stream.h"
#include "vm/native/event_queues.h"
#include "vm/native/vm_hooks.h"
#include "vm/platform/RkPorting.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"
#include "vm/startup/vm_startup.h"

namespace quor {

namespace {

// Runs one VM from a launch record and answers what the VM core asks of its host meanwhile.
// omVm_launch publishes the archives as in-memory files, builds a command line, installs the host
// object and heap provider around parseVmCommandLine, and then takes them down again. A precheck
// uses the same path between omVm_enterPrecheckMode and omVm_leavePrecheckMode, with its outcome
// gathered in file-level variables. A separate part reads application attributes from descriptor
// and archive.
constexpr const char* kAppJar = "/app.jar";
constexpr std::int32_t kMainClassRoom = 1025;
constexpr std::int32_t kAttributeWorkBytes = 384000;

// Points at the caller's record without copying it, so the record must outlive the run and later
// calls of omVm_launchRecord().
VM_BSS const omLaunchRecord* launchRecord;
// Holds 1024 characters and the terminator; snprintf cuts a longer class name.
VM_BSS char mainClassBuffer[kMainClassRoom];
VM_BSS std::int32_t precheckMode;
VM_BSS std::int32_t precheckAbort;
VM_BSS std::int32_t precheckStatus;
VM_BSS std::int32_t launchedVmId;
VM_BSS std::int32_t testKitRun;
constexpr const char* kTckJar = "/tck.jar";

// The Java heap of a launched run is the host's block for it (the project's heap size),
// not the VM's own default.
void* launchHeapArea(std::uint32_t, std::uint32_t* size) {
  *size = static_cast<std::uint32_t>(launchRecord->heapSize);
  return launchRecord->heap;
}

// Holds pointers, not copies: the bytes must stay valid as long as omAppProperty_get may be
// called.
struct PropertySources {
  std::int32_t jarSize;
  const void* jarBytes;
  std::int32_t jadSize;
  const void* jadBytes;
};
VM_BSS PropertySources propertySources;

// What the VM core asks of the host while a launched VM runs.
class LaunchedVmHost : public VmHost {
 public:
  std::int32_t vmId() override { return launchedVmId; }
  bool isApplicationRun() override { return !precheckMode; }
  bool isTestKitRun() override { return testKitRun != 0; }
  bool isVerificationRun() override { return precheckMode != 0; }
  bool isAbortRequested() override { return precheckAbort != 0; }
  void setExitStatus(std::int32_t status) override { omVm_setExitStatus(status); }
  void initializeModules() override { omModules_initialize(); }
  void runStarted() override { omVmCallback_runStarted(); }
  // A false value is ignored; outside a precheck, omVm_launch clears the running flag itself after
  // the command line returns.
  void setModulesStarted(bool started) override {
    if (started) omVm_setRunning(1);
  }
  void updateTimeBase() override {
    omTime_updateBase();
    setWallClock(omTime_getCurrentMillis);
  }
  std::int32_t precheckValidateApplication(std::int32_t vmId) override { return RkPrecheckValidateApplication(vmId); }
};

LaunchedVmHost launchedHost;

// An attribute view over descriptor and archive, in a work block of its own.
class Attributes {
 public:
  // Success is judged by the handles, not by status, which later calls overwrite. A part that
  // cannot be opened stays null and the rest remains usable.
  Attributes(std::int32_t jarSize, const void* jarBytes, std::int32_t jadSize, const void* jadBytes, bool descriptorOnly)
      : block_(kAttributeWorkBytes) {
    std::int32_t status = 0;
    context_ = NAppJadCreateContext(kAttributeWorkBytes, block_.data(), &status);
    if (!context_) return;
    if (jadBytes && jadSize > 0) descriptor_ = NAppJadOpenDescriptor(context_, jadSize, jadBytes, nullptr, &status);
    if (!descriptorOnly && jarBytes && jarSize > 0) {
      archive_ = NAppJadOpenArchive(context_, jarSize, jarBytes, nullptr, &status);
      if (archive_) manifest_ = NAppJadOpenManifest(context_, archive_, &status);
    }
    if (descriptor_ && manifest_) merged_ = NAppJadMergeAttributes(context_, descriptor_, manifest_, &status);
  }
  ~Attributes() {
    if (!context_) return;
    // Closes in reverse order of dependence: the merged set before its two sources, the archive
    // after its manifest, and the context last.
    for (AttributeSet* set : {merged_, manifest_, descriptor_})
      if (set) NAppJadCloseAttributes(context_, set);
    if (archive_) NAppJadCloseArchive(context_, archive_);
    NAppJadDestroyContext(context_);
  }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;

  // True even when neither descriptor nor manifest could be opened; get() then answers null.
  bool valid() const { return context_ != nullptr; }
  // The value, or null when missing.
  const char* get(const char* name, std::int32_t* length) {
    // The merged set exists if both sources opened and the merge worked. Otherwise the descriptor
    // is preferred, and the manifest serves when there is no descriptor.
    AttributeSet* set = merged_ ? merged_ : descriptor_ ? descriptor_ : manifest_;
    if (!set) return nullptr;
    std::int32_t status = 0;
    const char* value = NAppJadGetAttribute(context_, set, name, static_cast<std::int32_t>(std::strlen(name)), length,
                                            &status);
    // A length of 0 is a present but empty value; a negative length counts as missing.
    return value && *length >= 0 ? value : nullptr;
  }

 private:
  std::vector<unsigned char> block_;
  ArchiveContext* context_ = nullptr;
  AttributeSet* descriptor_ = nullptr;
  AttributeSet* manifest_ = nullptr;
  AttributeSet* merged_ = nullptr;
  ArchiveHandle* archive_ = nullptr;
};

}  // namespace

// A nonzero result from the section reset is returned at once, and the modules, queue ids and
// notification state are then left as they were.
std::int32_t omVm_resetVariables() {
  RkEventLock();
  int reset = omVm_resetDataSections(false);
  RkEventUnlock();
  if (reset != 0) return reset;
  omModules_reset();
  omDm_resetQueueIds();
  omConnectionEvents_reset();
  omPlatformNotify_reset();
  return 0;
}

std::int32_t DmOmbrelInitialize(std::int32_t, std::int32_t) {
  std::int32_t sections = 0;
  if (!RkSectionGetInfoR2(&sections)) return -1;
  RkEventLock();
  int reset = omVm_resetDataSections(true);
  RkEventUnlock();
  return reset;
}

std::int32_t omVm_launch(std::int32_t vmId, const omLaunchRecord* launch, std::int32_t argc, const char* const* argv,
                         omVmRelayFunction relay) {
  if (!precheckMode) omVm_setEventsActive(1);
  launchRecord = launch;
  launchedVmId = vmId;
  omVmCallback_setRelay(relay);
  if (!launch || !launch->mainClass) {
    omLog_print("Error: Application class name is NULL.\n");
    return -1;
  }
  std::snprintf(mainClassBuffer, sizeof mainClassBuffer, "%s", launch->mainClass);
  if (omMemStream_register(kAppJar, launch->jarBytes, nullptr, static_cast<std::uint32_t>(launch->jarSize)) < 0) {
    omLog_print("Error: can't set APP_JAR to omMemStream %d.\n", -1);
    return -1;
  }
  // The class path is searched from left to right, so in a test-kit run "/tck.jar;/app.jar" finds
  // the kit's classes first.
  std::string classPath = kAppJar;
  if (launch->tckJarBytes) {
    if (omMemStream_register(kTckJar, launch->tckJarBytes, nullptr, static_cast<std::uint32_t>(launch->tckJarSize)) < 0) {
      omLog_print("Error: can't set TCK_JAR to omMemStream %d.\n", -1);
      omMemStream_unregister(kAppJar);
      return -1;
    }
    // The test kit's own socket protocol; the networking module's later "socket" is refused.
    if (launch->tckKind == 0 && omGenericConnection_register("socket", "com.ombrel.tck.socket2http.Protocol") != 0) {
      omLog_print("Error: can't set GCF for TCK %d.\n", -1);
      // Any return after a registration has to undo what was registered so far, or the names stay
      // taken.
      omMemStream_unregister(kTckJar);
      omMemStream_unregister(kAppJar);
      return -1;
    }
    // Set after the kit's archive is registered, because the cleanup below takes this flag as the
    // sign that kTckJar must be unregistered.
    testKitRun = 1;
    classPath = std::string(kTckJar) + ";" + kAppJar;
  }
  // The record's argument list ends with a null pointer, and a null list counts as empty.
  std::int32_t listed = 0;
  for (const char* const* a = launch->arguments; a && *a; ++a) ++listed;
  // Four strings are added to the two argument lists, but five are counted, which keeps one entry
  // spare: with argc 2 and 3 listed, 9 strings are built and 10 are checked.
  if (argc + 5 > kMaxVmArguments || argc + 5 + listed > kMaxVmArguments) {
    omMemStream_unregister(kAppJar);
    if (testKitRun) omMemStream_unregister(kTckJar);
    return -1;
  }
  std::vector<std::string> arguments = {"kvm", "-classpath", classPath};
  // These go before the class name, where the command line takes options; the record's own
  // arguments follow the class name.
  for (std::int32_t i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
  arguments.emplace_back(mainClassBuffer);
  for (std::int32_t i = 0; i < listed; ++i) arguments.emplace_back(launch->arguments[i]);
  // Pointers are taken after the last string is added, since growth of the vector would move the
  // strings and leave them dangling.
  std::vector<char*> vector;
  for (std::string& a : arguments) vector.push_back(a.data());
  setVmHost(&launchedHost);
  omProperties_install();
  bool hostHeap = launch->heap && launch->heapSize > 0;
  // The provider reads launchRecord, so it is installed just for this call and only with a real
  // block of positive size.
  if (hostHeap) setHeapAreaProvider(&launchHeapArea);
  int code = parseVmCommandLine(static_cast<int>(vector.size()), vector.data());
  if (hostHeap) setHeapAreaProvider(nullptr);
  if (!precheckMode) {
    // Cleared before the callback, so whatever it calls already finds no VM running.
    omVm_setRunning(0);
    omVmCallback_runStopped(code);
  }
  setVmHost(nullptr);
  omVm_setEventsActive(0);
  omVm_setSuspendCallbacksRunning(0);
  // A kill request left from this run must not reach the next one.
  omVm_clearKillRequest();
  omMemStream_unregister(kAppJar);
  if (testKitRun) omMemStream_unregister(kTckJar);
  return code;
}

const omLaunchRecord* omVm_launchRecord() { return launchRecord; }

std::int32_t isExtensionJarName(const char* path) {
  // Nine characters are "/ext", one character of any kind, and ".jar": "/ext1.jar" matches,
  // "/ext10.jar" does not.
  return path && std::strlen(path) == 9 && std::strncmp(path, "/ext", 4) == 0 && std::strcmp(path + 5, ".jar") == 0;
}

void omVm_enterPrecheckMode() {
  precheckMode = 1;
  // -2 stands for no result yet and lets omVm_setExitStatus tell a first result from a later one.
  precheckStatus = -2;
}

std::int32_t omVm_leavePrecheckMode() {
  precheckMode = 0;
  // An abort wins over any status gathered.
  return precheckAbort ? -3 : precheckStatus;
}

void omVm_setExitStatus(std::int32_t code) {
  // Zero is accepted just as the first result, while -1 overrides whatever is there, so one
  // failure outlasts later successes.
  if (code == 0 && precheckStatus == -2) precheckStatus = 0;
  if (code == -1) precheckStatus = -1;
}

void omVm_requestPrecheckAbort() { precheckAbort = 1; }
std::int32_t omVm_isPrecheckMode() { return precheckMode; }
std::int32_t omVm_isPrecheckAborted() { return precheckAbort; }
std::int32_t omVm_isTestKitRun() { return testKitRun; }

// Both read callbacks are ignored, so the archive and descriptor must be wholly in memory.
void omAppProperty_setSources(std::int32_t jarSize, const void* jarBytes, DmReadCallback, std::int32_t jadSize,
                              const void* jadBytes, DmReadCallback) {
  propertySources = PropertySources{jarSize, jarBytes, jadSize, jadBytes};
}

// Opens the sources afresh on each call. Answers the bytes copied, -1 for a missing attribute or
// -2 without a context. No terminator is written, and a value of 12 bytes with size 8 answers 8,
// just as an exact fit would.
std::int32_t omAppProperty_get(const char* name, char* out, std::int32_t size, bool descriptorOnly) {
  Attributes attributes(propertySources.jarSize, propertySources.jarBytes, propertySources.jadSize,
                        propertySources.jadBytes, descriptorOnly);
  if (!attributes.valid()) return -2;
  std::int32_t length = 0;
  const char* value = attributes.get(name, &length);
  if (!value) return -1;
  std::int32_t copied = length < size ? length : size;
  if (copied > 0) std::memcpy(out, value, static_cast<std::size_t>(copied));
  return copied;
}

std::int32_t omVm_applicationClassName(std::int32_t heapSize, void*, std::int32_t jarSize, const void* jarBytes,
                                       std::int32_t jadSize, const void* jadBytes, char* out, std::int32_t room) {
  if (heapSize <= 1024) return -10;
  Attributes attributes(jarSize, jarBytes, jadSize, jadBytes, false);
  if (!attributes.valid()) return -1;
  std::int32_t firstLength = 0, secondLength = 0, classLength = 0, status = 0;
  const char* first = attributes.get("MIDlet-1", &firstLength);
  const char* second = attributes.get("MIDlet-2", &secondLength);
  // Fields count from 0: "Probe, , TckProbe" gives "TckProbe" at index 2. A second MIDlet, or no
  // usable first one, leads to the selector class instead.
  const char* name = first && !second ? NAppJadGetField(first, firstLength, 2, &classLength, &status) : nullptr;
  std::string chosen = name && classLength > 0 ? std::string(name, static_cast<std::size_t>(classLength))
                                               : std::string(kMidletSelectorClass);
  // Room must include the terminator: "TckProbe" needs 9 bytes, though 8 is returned.
  if (static_cast<std::int32_t>(chosen.size()) + 1 > room) return -1;
  std::memcpy(out, chosen.c_str(), chosen.size() + 1);
  return static_cast<std::int32_t>(chosen.size());
}

}  // namespace quor
