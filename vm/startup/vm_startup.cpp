// VM start-up, command line and shutdown (see vm_startup.h).
#include "vm/startup/vm_startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vm/execution/class_init.h"
#include "vm/execution/class_lookup.h"
#include "vm/classfile/class_parser.h"
#include "vm/classfile/class_path.h"
#include "vm/classfile/class_restriction.h"
#include "vm/memory/collector.h"
#include "vm/execution/debugger_agent.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/heap.h"
#include "vm/classfile/jar_reader.h"
#include "vm/execution/inline_cache.h"
#include "vm/execution/monitors.h"
#include "vm/rom/name_table.h"
#include "vm/native/event_queue_natives.h"
#include "vm/native/system_properties.h"
#include "vm/native/event_queues.h"
#include "vm/native/vm_hooks.h"
#include "vm/rom/rom_image.h"
#include "vm/memory/temporary_roots.h"
#include "vm/execution/thread_start.h"
#include "vm/execution/threads.h"
#include "vm/support/vm_fatal.h"
#include "vm/support/vm_options.h"
#include "vm/classfile/verifier.h"
#include "vm/support/vm_printf.h"
#include "vm/platform/host_handles.h"

namespace quor {

namespace {

// Carries one VM run from the command line to its exit code. Parsing fills the shared options and
// hands the remaining arguments to startVm, which runs the program and then shuts down, whatever
// code the run gave. runJavaVm turns the three ways a run can end, a plain return, a VmExit and an
// uncaught Java throwable, into one exit code. The heap, class path and core classes must be up
// before the main class is looked up, and the main class before its threads start. Calls to the
// host go through vmHost(), so the same sequence serves a launcher with no host installed.
VmOptions options;
// Stays null until a launcher registers a loop; runJavaVm ends the run with a fatal error if it is
// still null when the program should start.
InterpreterLoop interpreterLoop = nullptr;
VmHost defaultHost;
VmHost* installedHost = nullptr;

// The initialiser is positional and must follow the field order of VmOptions: heap size, debugger
// off, suspend off, port 2800, no class path, no class restriction.
void resetOptions() {
  options = VmOptions{kDefaultHeapBytes, false, false, 2800, nullptr, false};
}

std::int32_t decimal(const char* text, const char** end) {
  long value = std::strtol(text, const_cast<char**>(end), 10);
  return static_cast<std::int32_t>(value);
}

// -1 when the unit is unknown. Values beyond any heap saturate, so that they get the
// maximum and its message instead of wrapping around to a tiny heap.
bool parseHeapSize(const char* text) {
  char* end = nullptr;
  long long parsed = std::strtoll(text, &end, 10);
  // The cap also leaves room for the unit: 2^40 times 2^20 for 'm' is 2^60, which still fits in 64
  // bits.
  constexpr std::int64_t kHuge = std::int64_t{1} << 40;
  std::int64_t value = parsed > kHuge ? kHuge : parsed < -kHuge ? -kHuge : parsed;
  switch (*end) {
    case 0: break;
    case 'k': case 'K': value *= 1024; break;
    case 'm': case 'M': value *= 1024 * 1024; break;
    default: return false;
  }
  // Out-of-range sizes are adjusted with a message, not refused: "16k" is 16384 and is raised to
  // 32768, while "64m" is exactly 67108864 and passes unchanged.
  if (value < kMinHeapBytes) {
    consolePrintf("KVM requires 32kB minimum memory\n");
    value = kMinHeapBytes;
  } else if (value > kMaxHeapOptionBytes) {
    consolePrintf("KVM allows 64MB maximum heap\n");
    value = kMaxHeapOptionBytes;
  }
  // Rounds down to whole 32-bit words, so 40001 becomes 40000. Both limits are multiples of four,
  // so rounding cannot leave the range.
  options.heapBytes = static_cast<std::uint32_t>(value) & ~3u;
  return true;
}

// Rewrites the caller's argument in place: "a.b.Main" becomes "a/b/Main". Empty names and array
// names are turned down before any class is loaded.
ClassRecord* findMainClass(char* name) {
  if (!*name || *name == '[') throwWithMessage("java/lang/NoClassDefFoundError", name);
  for (char* p = name; *p; ++p) {
    if (*p == '.') *p = '/';
  }
  return getClass(name);
}

JavaArray* makeArgumentArray(int count, char** entries) {
  if (count < 0) count = 0;
  ClassRecord* arrayClass = getArrayClassOf(getClass("java/lang/String"));
  JavaArray* array = allocArray(arrayClass, count);
  // Each string may move the array.
  TemporaryRootsScope scope;
  // Registers the address of the local pointer, not its value, so that the collector can update
  // array when the object moves.
  pushTemporaryRoot(&array);
  for (int i = 0; i < count; ++i) {
    // The string is made in a statement of its own, before array is dereferenced. Folded into the
    // store below, the element address could be computed first and be stale after the allocation.
    std::uint32_t string = toVmWord(newStringFromUtf8(entries[i], static_cast<std::uint32_t>(std::strlen(entries[i]))));
    array->data[i] = string;
  }
  return array;
}

// Whether the verifier may skip the application's methods.
void applyPrecheckVerdict() {
  if (vmHost().isTestKitRun()) {
    setPrecheckSwitch(0);
    return;
  }
  // Only verdict 0 turns the switch on. The default host answers -2, so its applications go
  // through the verifier; -1 and unknown values end the run with code 127.
  switch (vmHost().precheckValidateApplication(vmHost().vmId())) {
    case 0: setPrecheckSwitch(1); break;
    case -1: vmFatalError("Invalid application!!");
    case -2: case -3: setPrecheckSwitch(0); break;
    default: vmFatalError("Precheck result is illegal.");
  }
}

// The VM's own module state first, then the host's modules.
void initVmModules() {
  initPropertyBuffer();
  initOptionBuffer();
  resetEventQueueNatives();
  vmHost().initializeModules();
  vmHost().runStarted();
  vmHost().setModulesStarted(true);
  vmHost().updateTimeBase();
}

void initializeCoreClasses() {
  for (const char* name : {"java/lang/OutOfMemoryError", "java/lang/System", "java/lang/String", "java/lang/Thread",
                           "java/lang/Class"}) {
    ensureClassInitialized(getClass(name));
  }
}

}  // namespace

const VmOptions& vmOptions() { return options; }
// The host is borrowed, not owned: it must outlive every run that uses it.
void setVmHost(VmHost* host) { installedHost = host; }
VmHost& vmHost() { return installedHost ? *installedHost : defaultHost; }
void setInterpreterLoop(InterpreterLoop loop) { interpreterLoop = loop; }

int parseVmCommandLine(int argc, char** argv) {
  resetOptions();
  omVm_clearKillRequest();
  int i = 1;
  for (; i < argc; ++i) {
    const char* a = argv[i];
    bool more = i + 1 < argc;
    if (!std::strcmp(a, "-version")) {
      consolePrintf("Version: %s\n", "generic");
      return kExitBadCommandLine;
    } else if (!std::strcmp(a, "-help")) {
      return kExitBadCommandLine;
    } else if (!std::strcmp(a, "-debugger")) {
      options.debugger = true;
    } else if (!std::strcmp(a, "-suspend")) {
      options.suspend = true;
    } else if (!std::strcmp(a, "-nosuspend")) {
      options.suspend = false;
    } else if (!std::strcmp(a, "-port") && more) {
      const char* end = nullptr;
      options.port = decimal(argv[++i], &end);
    } else if (!std::strcmp(a, "-heapsize") && more) {
      if (!parseHeapSize(argv[++i])) return kExitBadCommandLine;
    } else if (!std::strcmp(a, "-classpath") && more) {
      // Keeps a pointer into argv instead of a copy, so the argument strings must stay valid for
      // the whole run.
      options.classPath = argv[++i];
    } else if (!std::strcmp(a, "-restrict_class")) {
      options.restrictClass = true;
    } else {
      // The first argument no branch takes is the main class; everything from there on belongs to
      // the program, even if it looks like an option.
      break;
    }
  }
  if (!options.classPath) {
    consolePrintf("Classpath is not set. Defaulting to '.'\n");
    options.classPath = ".";
  }
  // For {"vm", "-heapsize", "1m", "Main", "x"} the loop stops at i = 3, so startVm gets two
  // entries, "Main" and "x".
  return startVm(argc - i, argv + i);
}

int startVm(int argc, char** argv) {
  if (argc <= 0 || !argv || !argv[0]) {
    vmLogAlert("Must provide class name");
    return kExitBadCommandLine;
  }
  // Must run on the thread that will execute the VM, because the limit is measured from the
  // current stack position.
  setNativeStackLimit();
  int code = runJavaVm(argc, argv);
  int shutdownCode = shutdownVm();
  // The run's own failure wins: 128 followed by a shutdown code of 127 gives 128, while 0 followed
  // by 127 gives 127.
  return code != kExitNormal ? code : shutdownCode;
}

int runJavaVm(int argc, char** argv) {
  bool mainFound = false;
  std::uint32_t thrown = 0;
  int code = runInExitFrame([&] {
    // A VmExit unwinds past this assignment, so thrown stays 0 and the code of the exit frame is
    // returned. thrown is nonzero only for a Java throwable that nothing caught.
    thrown = catchVmThrow([&] {
      setClassLoadSwitch(false);
      setVmDebuggerAttached(options.debugger);
      resetVmHooks();
      resetOpsChain();
      resetInternalPackageLists();
      resetClassRestriction();
      setClassRestriction(options.restrictClass ? 1 : 0);
      // The size has to be set before initMemorySystem, which sets up the heap that the later
      // steps allocate from.
      setRequestedHeapSize(options.heapBytes);
      initMemorySystem();
      hostHandleStartVmRun();  // the handles of the last run's heap objects name nothing now
      initInlineCaches();
      initClassPath(options.classPath);
      initCoreClasses();
      resetIdentityHashSeed();
      // A verification run needs the class path and core classes but no main class, modules or
      // threads, so it leaves here with code 0, or with 127 from a class that fails.
      if (vmHost().isVerificationRun()) {
        setPrecheckSwitch(0);
        verifyApplicationClasses();
        exitVmWithCode(kExitNormal);
      }
      applyPrecheckVerdict();
      omEvent_initialize();
      initVmModules();
      ClassRecord* mainClass = findMainClass(argv[0]);
      // Set only once the lookup has succeeded; it decides below between exit code 1, main class
      // not found, and 128, a throwable after that point.
      mainFound = true;
      if (!findStaticMethod(mainClass, wellKnownClasses()->mainNameType)) {
        // Reporting success for a class that cannot run would hide the mistake.
        vmFatalError("Class does not contain 'main' function");
      }
      // args is a bare pointer again once makeArgumentArray has returned, so nothing that may
      // allocate belongs between this call and initThreading.
      JavaArray* args = makeArgumentArray(argc - 1, argv + 1);
      initThreading(mainClass, args);
      if (options.debugger) vmDebuggerAgent().start(options.port, options.suspend);
      initializeCoreClasses();
      if (vmDebuggerAttached()) {
        vmDebuggerAgent().sendVmStart();
        if (!currentThread()) {
          if (VmThread* next = takeNextRunnableThread()) {
            setCurrentThread(next);
            loadThreadRegisters(next);
          }
        }
        vmDebuggerAgent().reportLoadedClasses();
      }
      if (!interpreterLoop) vmFatalError("No interpreter");
      interpreterLoop();
    });
  });
  if (thrown) {
    if (mainFound) {
      reportUncaughtException(thrown);
      return kExitStartupAfterMain;
    }
    std::string text = throwableText(fromVmWord<JavaObject>(thrown));
    // With the "ALERT: " prefix, newline and terminator, 511 bytes make 520, which fits the
    // 528-byte line buffer of vmLogAlert.
    if (text.size() > 511) text.resize(511);
    vmLogAlert(text.c_str());
    return kExitStartupBeforeMain;
  }
  return code;
}

namespace {

constexpr std::size_t kMaxVerifiedNameBytes = 511;

// Every entry named "*.class" (7 bytes at least), by class name; no entry is read here.
bool collectClassName(const char* name, std::uint32_t length, std::uint32_t*, void* user) {
  static const char kSuffix[] = ".class";
  if (length >= 7 && std::memcmp(name + length - 6, kSuffix, 6) == 0) {
    // Drops the suffix: "a/B.class" has 9 bytes and yields the 3-byte name "a/B". Entry names come
    // with a length, so the string is built from that and not from a terminator.
    std::size_t base = std::min<std::size_t>(length - 6, kMaxVerifiedNameBytes);
    static_cast<std::vector<std::string>*>(user)->emplace_back(name, base);
  }
  return false;
}

// The status goes to the host first, because vmFatalError throws and does not return.
[[noreturn]] void failVerification(const char* format, const std::string& name) {
  vmHost().setExitStatus(-2);
  std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, format, name.c_str());
  vmFatalError(vmMessageBuffer);
}

}  // namespace

void verifyApplicationClasses() {
  const ClassPathState& path = classPathState();
  auto* entries = fromVmWord<std::uint32_t>(path.entries);
  for (std::uint32_t i = 0; i < path.count; ++i) {
    auto* entry = fromVmWord<ClassPathEntry>(entries[i]);
    if (entry->kind != 'j' || (std::strcmp(entry->path, "/app.jar") != 0 && std::strcmp(entry->path, "/tck.jar") != 0))
      continue;
    std::vector<std::string> names;
    // Names are gathered before any class is loaded, so that loading, which can throw, does not
    // happen inside the archive walk.
    jarForEachEntry(&entry->archive, collectClassName, nullptr, &names);
    for (const std::string& name : names) {
      // Polled before and after each load, so a stop request does not have to wait for the
      // verification too. An aborted run exits with 0 and reports no status.
      if (vmHost().isAbortRequested()) exitVmWithCode(kExitNormal);
      ClassRecord* clazz = nullptr;
      if (catchVmThrow([&] { clazz = getClass(name.c_str()); }) || !clazz) failVerification("unable to load class %s", name);
      if (vmHost().isAbortRequested()) exitVmWithCode(kExitNormal);
      if (clazz->status == CLASS_VERIFIED || clazz->status == CLASS_READY) continue;
      if (catchVmThrow([&] { verifyLoadedClass(clazz, false); })) failVerification("unable to verify class %s", name);
    }
  }
  // Reached only when no class failed and no abort was seen.
  vmHost().setExitStatus(0);
}

int shutdownVm() {
  if (vmDebuggerAttached()) {
    vmDebuggerAgent().sendVmDeath();
    vmDebuggerAgent().shutdown();
  }
  // From here the order matters for the exit code as well: cleanup runs before the module stops,
  // and its code takes precedence over theirs.
  flushInlineCaches();
  // Finalizers and the modules' stop callbacks are native code that may end the run
  // itself (a toolkit error); each has its own exit frame so the shut-down goes on.
  int code = runInExitFrame(runCleanupCallbacks);
  resetRomClassStates();
  closeClassPathArchives();
  int stopCode = runInExitFrame(omOpsChain_runStop);
  // Files the program left open through RandomAccessFile close with the run.
  omFileRegistry_closeAll();
  omEvent_finalize();
  vmHost().setModulesStarted(false);
  hostHandleEndVmRun();  // what is left is released by whichever thread cleans up
  return code != kExitNormal ? code : stopCode;
}

}  // namespace quor
