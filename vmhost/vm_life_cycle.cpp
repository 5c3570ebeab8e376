// The VM life cycle (see vm_life_cycle.h).
#include "vmhost/vm_life_cycle.h"

#include <cstring>
#include <string>
#include <vector>

#include "vmhost/dm_notify.h"
#include "vmhost/tck_client.h"
#include "vmhost/vm_launch.h"
#include "vmhost/vm_modules.h"
#include "vm/native/event_queues.h"
#include "vm/platform/Psai.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"
#include "vm/support/vm_options.h"

namespace quor {

namespace {

// Runs one application on the calling thread. omVm_start checks its input, copies class name and
// arguments to the front of the caller's heap block, gives the rest to omVm_launch and maps the
// exit code it gets back. Stop, suspend and resume requests come from another thread: they change
// the shared state record and post process events, and the omVm_execute functions later run the
// module callbacks or end the VM. A kill raises flags instead of posting an event. While
// state.suspended is set, the relay keeps the VM thread in a poll loop, so that thread cannot
// release itself.
constexpr std::int32_t kRelayPollMilliseconds = 5;

VM_BSS omVmStateRecord state;
VM_BSS std::int32_t vmIdentifier;
VM_BSS RkVmEventCallback hostCallback;
// Drops to 0 during a suspend, while state.running stays 1. omVm_executeSuspend needs it set and
// omVm_executeResume needs it clear, so neither runs its callbacks twice in a row.
VM_BSS std::int32_t vmRunningFlag;
VM_BSS std::int32_t trustedFlag;
VM_BSS std::int32_t mappedResult;
// The class name and the null that ends the list. launch.arguments points at this array, so a
// test-kit run can swap the class by replacing slot 0.
VM_BSS const char* mainClassArguments[2];
VM_BSS omLaunchRecord launch;
VM_BSS TckState tckRun;

constexpr const char* kCldcAgentClass = "com.sun.tck.cldc.javatest.agent.CldcAgent";

// The server of a test-kit run: the default, the descriptor's "microOmbrel-TckServer",
// then the argument after "-tck_host" (both taken out of the arguments).
std::string testKitServer(std::vector<const char*>* arguments) {
  std::string server = omTck_defaultServerUrl();
  char value[64];
  std::int32_t n = omAppProperty_get("microOmbrel-TckServer", value, sizeof value, true);
  // A length equal to the buffer size may be a cut value, so 64 is refused and at most 63
  // characters are accepted.
  if (n > 0 && n < static_cast<std::int32_t>(sizeof value) && omTck_isServerUrl(value, n)) server.assign(value, n);
  // The bound i + 1 leaves a final "-tck_host" without a value in the arguments. The loop ends at
  // the first pair, so a second one would reach the application.
  for (std::size_t i = 0; i + 1 < arguments->size(); ++i) {
    if (std::strcmp((*arguments)[i], "-tck_host") == 0) {
      server = (*arguments)[i + 1];
      arguments->erase(arguments->begin() + static_cast<std::ptrdiff_t>(i),
                       arguments->begin() + static_cast<std::ptrdiff_t>(i + 2));
      break;
    }
  }
  return server;
}

// Prepares a test-kit run: 1 ready, or the result omVm_start returns (-1 not a test
// kit, -9 server name too long, 0 no next test application).
std::int32_t prepareTestKitRun(const DmJavaApp* app, std::vector<const char*>* arguments) {
  std::int32_t kind = omTck_classify(mainClassArguments[0]);
  if (kind < 0) return -1;
  tckRun = TckState{1, kind, {}, app->tck};
  // Must come before testKitServer, which reads the kit's descriptor through this lookup.
  // omVm_start later points the lookup at the test application instead.
  omAppProperty_setSources(app->jarSize, app->jarBytes, app->jarRead, app->jadSize, app->jadBytes, app->jadRead);
  if (omTck_serverHostPort(testKitServer(arguments).c_str(), tckRun.server) != 0) return -9;
  DmTckRecord* r = app->tck;
  if (r->downloaded) {
    // The host fetched the test application already: it runs from "/app.jar".
    launch.tckJarSize = app->jarSize;
    launch.tckJarBytes = app->jarBytes;
    // The two archives change places: the kit's own becomes the extra one and the fetched
    // application the launched one. The read callback belongs to the kit's archive, so it is
    // cleared.
    launch.jarSize = r->archiveLength;
    launch.jarBytes = r->archive;
    launch.jarRead = nullptr;
  } else {
    // The record's archive and class are read only after status 200. Here the kit stays the
    // launched archive and the fetched application is the extra one.
    if (omTck_fetchNext(&tckRun, false) != 200) return 0;
    launch.tckJarSize = r->archiveLength;
    launch.tckJarBytes = r->archive;
  }
  launch.tckKind = kind;
  mainClassArguments[0] = r->mainClass;
  // This kind starts the agent class without arguments. Another kind keeps kMidletClass, with the
  // test's class as its argument.
  if (kind == kTckKindCldc) {
    launch.mainClass = kCldcAgentClass;
    launch.arguments = nullptr;
  }
  return 1;
}

// Keeps 0, 1 and negative codes; for example 5 becomes -127 and -11 stays -11.
std::int32_t mapResult(std::int32_t code) {
  if (code == 0 || code == 1 || code < 0) return code;
  return -127;
}

void postOrKeep(std::int32_t code, std::int32_t value, bool unlessSuspending) {
  const std::int32_t event[2] = {code, value};
  std::int32_t id = omProcessEvent_queueId();
  std::int32_t posted = unlessSuspending ? omEventQueue_postUnlessSuspending(id, event, 2) : omEventQueue_post(id, event, 2);
  if (!posted) omProcessEvent_addPending(code, value);
}

// The id alone is not enough: vmIdentifier keeps its value after a run has ended.
bool isRunningVm(std::int32_t vmId) { return state.running && vmId == vmIdentifier; }

// The VM-state module: always the first record of a run.
void stateStarted() {}
// Sets suspended before omVmCallback_runSuspended reports VMSUSPENDED, because the relay waits on
// this field and would otherwise return at once.
void stateSuspended() {
  state.suspended = 1;
  state.suspendRequested = 0;
  omOpsChain_runSuspend();
}
void stateResumed() {
  state.suspended = 0;
  omOpsChain_runResume();
}
void stateStopped() {
  if (!omVm_eventsActive()) return;
  state.suspendRequested = 0;
  omOpsChain_runStop();
}
// The entries are positional: started, suspended, resumed, stopped.
const omVmCallbackOps kStateModule = {&stateStarted, &stateSuspended, &stateResumed, &stateStopped};

// Copies text into the heap block at *position with its terminator, padded to the
// next multiple of four (a multiple of four gains four). -10 when it does not fit.
std::int32_t copyPadded(const char* text, std::int32_t length, char** position, std::int32_t* remaining) {
  // Protects the memcpy and the terminator. The padding is checked separately below, so a -10 from
  // there comes after the text was written, with position not moved.
  if (length + 1 > *remaining) return -10;
  std::memcpy(*position, text, static_cast<std::size_t>(length));
  (*position)[length] = 0;
  std::int32_t used = length + 1;
  // A length of 5 uses 6 bytes and is padded to 8; a length of 7 uses 8 and becomes 12.
  used += 4 - used % 4;
  *remaining -= used;
  if (*remaining < 0) return -10;
  *position += used;
  return 0;
}

bool validArguments(std::int32_t vmId, std::int32_t heapSize, const void* heap, const DmJavaApp* app) {
  if (vmId < 1 || heapSize < 1 || !heap || !app) return false;
  if (app->jarSize < 1 || (!app->jarBytes && !app->jarRead)) return false;
  // The descriptor is optional, but one that is given needs a size. A null main class is allowed
  // too, as omVm_start then looks the name up.
  if ((app->jadBytes || app->jadRead) && app->jadSize < 1) return false;
  if (app->mainClass && app->mainClassLength < 1) return false;
  return true;
}

}  // namespace

omVmStateRecord& omVmState() { return state; }

void omVmState_setStatusBits(std::uint32_t mask, std::int32_t on) {
  // Only the value 1 sets the bits; any other value clears them.
  if (on == 1) {
    state.statusBits |= mask;
  } else {
    state.statusBits &= ~mask;
  }
}

std::uint32_t omVmState_getStatusBits() { return state.statusBits; }

std::int32_t omVm_start(std::int32_t vmId, std::int32_t heapSize, void* heap, const DmJavaApp* app,
                        RkVmEventCallback callback, std::int32_t argc, const char* const* argv,
                        const std::int32_t* argLengths) {
  // Must precede the reset, which clears state and with it the mark of a run in progress.
  if (state.running == 1) return -2;
  omVm_setKilled(0);
  std::int32_t reset = omVm_resetVariables();
  if (reset != 0) {
    omLog_print("ERROR: VM variable initialization.\n");
    return reset;
  }
  // Stored after the reset, which would wipe both values.
  vmIdentifier = vmId;
  hostCallback = callback;
  if (!validArguments(vmId, heapSize, heap, app)) return -1;
  std::int32_t probe = 0;
  if (!app->jarBytes && app->jarRead) app->jarRead(0, 1, &probe);
  if (!app->jadBytes && app->jadRead) app->jadRead(0, 1, &probe);

  // The VM starts kMidletClass and receives the application's class as its argument. The heap
  // fields stay empty until names and arguments have taken their share of the block.
  launch = omLaunchRecord{kMidletClass, nullptr, app->jarSize, app->jarBytes, app->jarRead, 0, nullptr};
  trustedFlag = app->trusted;
  char* position = static_cast<char*>(heap);
  std::int32_t remaining = heapSize;
  if (app->mainClass) {
    if (app->mainClassLength + 1 > heapSize) return -10;
    if (copyPadded(app->mainClass, app->mainClassLength, &position, &remaining) != 0) return -10;
  } else {
    // The lookup is handed the heap block too, so the name is collected in a buffer of its own and
    // copied to the block's start afterwards.
    std::vector<char> name(1025);
    std::int32_t length = omVm_applicationClassName(heapSize, heap, app->jarSize, app->jarBytes, app->jadSize,
                                                    app->jadBytes, name.data(), static_cast<std::int32_t>(name.size()));
    // An empty name counts as a failure and gives -1; negative codes pass through.
    if (length < 1) return length < 0 ? length : -1;
    if (copyPadded(name.data(), length, &position, &remaining) != 0) return -10;
  }
  // The name lies at the start of the block, because position had not moved before it was copied.
  mainClassArguments[0] = static_cast<const char*>(heap);
  mainClassArguments[1] = nullptr;
  launch.arguments = mainClassArguments;

  if (argc < 0) argc = 0;
  std::vector<const char*> arguments;
  if (argc > 0) {
    remaining -= 4 * argc;  // the pointer array of the handset's 32-bit layout
    if (remaining < 0) return -10;
    for (std::int32_t i = 0; i < argc; ++i) {
      if (!argv || !argv[i] || !argLengths || argLengths[i] < 1) return -1;
      char* copy = position;
      if (copyPadded(argv[i], argLengths[i], &position, &remaining) != 0) return -10;
      arguments.push_back(copy);
    }
  }
  // The VM gets what follows the copies. With a 1000-byte block, a 7-character name (12 bytes) and
  // one 5-character argument (8, plus 4 for its pointer), the heap starts at offset 20 and has 976
  // bytes.
  launch.heap = position;
  launch.heapSize = remaining;

  vmIdentifier = vmId;
  state.stopRequested = 0;
  omVmState_setStatusBits(127, 0);
  // state.running is still 0 here, so stop, suspend, resume and kill are refused during the
  // preparation, and an early return has nothing to undo.
  if (app->tck) {
    std::int32_t prepared = prepareTestKitRun(app, &arguments);
    if (prepared != 1) return prepared;
  }
  if (state.running == 1) return -108;
  state.running = 1;
  if (app->tck) {
    DmTckRecord* r = app->tck;
    omAppProperty_setSources(r->archiveLength, r->archive, nullptr, r->descriptorLength, r->descriptor, nullptr);
  } else {
    omAppProperty_setSources(app->jarSize, app->jarBytes, app->jarRead, app->jadSize, app->jadBytes, app->jadRead);
  }
  if (!omVmCallback_registerFunction(&kStateModule)) omLog_print("ERROR: omVmCallback_registerFunction.\n");

  std::int32_t result = omVm_launch(vmId, &launch, static_cast<std::int32_t>(arguments.size()), arguments.data(),
                                    &omVm_hostCallbackRelay);
  result = mapResult(result);
  // The host starts the VM again for the next test application.
  if (app->tck) result = 2;
  // Checked last, so a kill also replaces the test kit's result 2.
  if (state.killed == 1 || omVm_killed()) {
    result = -11;
    state.killed = 0;
    omVm_setKilled(0);
  }
  state.running = 0;
  return result;
}

void omVm_hostCallbackRelay(std::int32_t vmId, std::int32_t code, std::int32_t value) {
  if (hostCallback) {
    // The host gets the value mapped as omVm_start maps its result, with -11 for a kill.
    if (code == RK_VMEVENT_VMSTOPPED) value = (state.killed == 1 || omVm_killed()) ? -11 : mapResult(value);
    hostCallback(vmId, code, value);
  }
  // Outside the callback test, so the VM is held even when no host callback is set.
  if (code == RK_VMEVENT_VMSUSPENDED) {
    while (state.suspended && !omVm_isKillRequested()) PsaiThreadSleep(kRelayPollMilliseconds);
    if (omVm_isKillRequested()) omVm_exitKilled();
  }
}

std::int32_t omVm_stop(std::int32_t vmId) {
  if (vmId < 1) return -1;
  if (!isRunningVm(vmId)) return -2;
  // A suspended VM must be let go first, or its thread could not answer the stop. The resume event
  // is posted before the hold ends, so it is there when the thread wakes.
  if (state.suspended == 1) {
    omProcessEvent_postResume(0);
    state.suspended = 0;
  }
  state.appPaused = 0;
  omProcessEvent_postRequest(kRequestStop);
  state.stopRequested = 1;
  omVmState_setStatusBits(kStatusStop, 1);
  state.stopping = 1;
  state.appPaused = 0;
  omProcessEvent_postDestroy(0);
  return 0;
}

std::int32_t omVm_suspend(std::int32_t vmId) {
  // An application started by the selector is suspended at a safe point; otherwise the whole VM is
  // paused through a pause event.
  bool temporary = state.appStarted && state.selectorShown != 1;
  if (!isRunningVm(vmId) || state.suspendRequested) return -2;
  if (temporary) {
    if (state.appPaused == 1) return -2;
    state.suspendRequested = 1;
    // Once a stop is under way the suspend is accepted, but no event is posted.
    if (state.stopping) return 0;
    omVmState_setStatusBits(kStatusTemporarySuspend, 1);
    omProcessEvent_postRequest(kRequestTemporarySuspend);
    return 0;
  }
  if (state.suspended == 1) return -2;
  state.suspendRequested = 1;
  if (state.stopping) return 0;
  // Makes omVm_resume send the resume request even though appPaused is not set.
  if (state.selectorSeen) state.resumePending = 1;
  omVmState_setStatusBits(kStatusSuspend, 1);
  omProcessEvent_postPause(0);
  return 0;
}

std::int32_t omVm_resume(std::int32_t vmId) {
  if (state.suspended != 1 || !isRunningVm(vmId)) return -2;
  omVmState_setStatusBits(kStatusTemporarySuspend | kStatusSuspend, 0);
  // Runs while the VM thread is still held, before suspended is cleared.
  DmApplyDeferredScreenSize();
  if (state.suspended == 1) {
    omProcessEvent_postResume(0);
    state.suspended = 0;
  }
  if (state.appPaused == 1) {
    state.appPaused = 0;
    omProcessEvent_postRequest(kRequestResume);
  } else if (state.resumePending) {
    omProcessEvent_postRequest(kRequestResume);
  }
  return 0;
}

std::int32_t omVm_kill(std::int32_t vmId) {
  if (!isRunningVm(vmId)) return -2;
  // From here on, further requests for this VM get -2. Clearing suspended below also lets a held
  // thread leave the relay's loop.
  state.running = 0;
  state.killed = 1;
  omVm_setKilled(1);
  state.suspended = 0;
  omVmState_setStatusBits(kStatusTemporarySuspend | kStatusSuspend | kStatusStop, 1);
  state.appPaused = 0;
  omVm_requestKill();
  return 0;
}

std::int32_t omVm_executeSuspend() {
  if (!vmRunningFlag || !omVm_eventsActive()) return -1;
  vmRunningFlag = 0;
  // Stays 1 for the whole hold, because the VMSUSPENDED report inside runSuspended returns only
  // when the relay lets go.
  omVm_setSuspendCallbacksRunning(1);
  omVmCallback_runSuspended();
  omVm_setSuspendCallbacksRunning(0);
  return 0;
}

std::int32_t omVm_executeResume() {
  if (vmRunningFlag || !omVm_eventsActive()) return -1;
  omVmCallback_runResumed();
  vmRunningFlag = 1;
  return 0;
}

std::int32_t omVm_executeStop() {
  if (!omVm_eventsActive()) return -1;
  // Does not return; omVm_launch's caller sees the code 1 as the result of a normal stop.
  exitVmWithCode(1);
}

std::int32_t omVm_exitKilled() {
  if (!omVm_eventsActive()) return -1;
  exitVmWithCode(-11);
}

void omVm_notifySuspendedTemporary() {
  state.suspendRequested = 0;
  omVmCallback_reportEvent(vmIdentifier, RK_VMEVENT_VMSUSPENDED_TEMPORARY, 0);
  // A kill that released the held VM ends it here, as in the suspended relay: no more
  // application code runs.
  if (omVm_isKillRequested()) omVm_exitKilled();
  // The host held the VM inside the report and has released it: the request is served.
  omVmState_setStatusBits(kStatusTemporarySuspend, 0);
}

std::int32_t omVm_getId() { return vmIdentifier; }
std::int32_t omApp_isTrusted() { return trustedFlag; }
std::int32_t omVm_isRunning() { return vmRunningFlag; }
void omVm_setRunning(std::int32_t running) { vmRunningFlag = running; }

// The only event posted through the variant that holds back while a suspend is in progress; the
// other three use the plain post.
void omProcessEvent_postPause(std::int32_t value) { postOrKeep(kProcessPause, value, true); }
void omProcessEvent_postResume(std::int32_t value) { postOrKeep(kProcessResume, value, false); }
void omProcessEvent_postDestroy(std::int32_t value) { postOrKeep(kProcessDestroy, value, false); }
void omProcessEvent_postRequest(std::int32_t value) { postOrKeep(kProcessRequest, value, false); }

void omVmState_registerModule() { omVmCallback_registerFunction(&kStateModule); }

}  // namespace quor
