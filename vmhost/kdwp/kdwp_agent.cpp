// The debugger agent's transport, command loop and VM seams (see kdwp_agent.h).
#include "vmhost/kdwp/kdwp_agent.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "vmhost/kdwp/kdwp_internal.h"
#include "vmhost/kdwp/kdwp_socket.h"
#include "interp/precheck/loaded_code.h"
#include "vm/execution/debugger_agent.h"
#include "vm/memory/heap.h"
#include "vm/memory/heap_report.h"
#include "vm/execution/inline_cache.h"
#include "vm/native/event_queues.h"
#include "vm/classfile/stack_map.h"
#include "vm/execution/thread_start.h"
#include "vm/execution/threads.h"
#include "vm/support/vm_fatal.h"
#include "vm/support/vm_printf.h"
#include "vm/startup/vm_startup.h"

namespace quor {

namespace {

KdwpState state;
std::string listenAddress = "127.0.0.1";

// Every thread that has started and not ended.
template <typename Visit>
void forEachLiveThread(Visit visit) {
  for (VmThread* t = allThreads(); t; t = t->nextAlive ? fromVmWord<VmThread>(t->nextAlive) : nullptr) {
    if (!(t->state & (THREAD_NEW | THREAD_DEAD))) visit(t);
  }
}

KdwpNoticeSink noticeSink = nullptr;

void notice(const std::string& text) {
  std::string line = text + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  if (noticeSink) noticeSink(line.c_str());
}

// The listening socket at the debug port. A port another process still holds (often a run
// that is ending) is tried again until it is free, the wait for the debugger is over or
// the host kills the run; any other failure leaves the run without a debugger. Each
// outcome is said, so that a run never goes on without its debugger unannounced.
int listenForDebugger(std::chrono::steady_clock::time_point deadline) {
  std::string where = listenAddress + ":" + std::to_string(state.port);
  bool toldBusy = false;
  for (;;) {
    int listener = omKdwpSocket_listen(listenAddress.c_str(), state.port);
    if (listener >= 0) {
      notice("waiting for a debugger on " + where);
      return listener;
    }
    if (errno != EADDRINUSE) {
      notice("cannot listen for a debugger on " + where + ": " + std::strerror(errno) + "; running without one");
      return -1;
    }
    if (!toldBusy) notice("the debug port " + where + " is in use; waiting for it to be free");
    toldBusy = true;
    if (omVm_isKillRequested() || std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}

void closeSockets(std::int32_t lingerMs) {
  omKdwpSocket_close(state.connection, lingerMs);
  if (state.listener >= 0) omKdwpSocket_close(state.listener);
  state.connection = state.listener = -1;
}

// The peer has gone: the application goes on without a debugger, free of every
// suspension the debugger made (the start-up one and nested ones included).
void linkFailed() {
  if (!state.active) return;
  kdwpReleaseAll();
  state.eventMask = 0;
  kdwpFreeAllRequests();
  closeSockets(0);
  setHeapProfiling(false);
  state.active = false;
  state.consoleEnabled = false;
  state.resumed = true;
}

bool sendBytes(const omKdwpOutStream& out) {
  if (!state.active || state.connection < 0) return false;
  std::vector<std::uint8_t> bytes = out.encode();
  if (omKdwpSocket_send(state.connection, bytes.data(), bytes.size())) return true;
  linkFailed();
  return false;
}

// Called once bytes are there: the whole packet must follow within kKdwpPacketMs, or the
// peer has failed (the program, whose thread this is, goes on without it).
bool receivePacket(omKdwpInStream* packet) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kKdwpPacketMs);
  auto left = [&deadline] {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<std::int32_t>(std::max<long long>(ms.count(), 0));
  };
  std::uint8_t head[kKdwpHeaderBytes];
  if (!omKdwpSocket_recvWithin(state.connection, head, sizeof head, left())) return false;
  std::uint32_t length = 0;
  KdwpHeader header;
  if (!kdwpDecodeHeader(head, &length, &header)) return false;
  std::vector<std::uint8_t> data(length - kKdwpHeaderBytes);
  if (!data.empty() && !omKdwpSocket_recvWithin(state.connection, data.data(), data.size(), left())) return false;
  *packet = omKdwpInStream(header, std::move(data));
  return true;
}

void runVendorCommand(omKdwpInStream& in, omKdwpOutStream& reply) {
  switch (in.header().command) {
    case 1:
      if (!state.heapInfoSent) {
        state.heapInfoSent = true;
        omKdwpOutStream info = kdwpNewCommand(200, 4);
        info.writeInt(0);
        info.writeInt(static_cast<std::int32_t>(getHeapSize()));
        kdwpSendCommand(info);
      }
      setHeapProfiling(true);
      break;
    case 2: setHeapProfiling(false); break;
    case 3: reportWholeHeap(); break;
    case 4: state.classNameOption = in.readInt(); break;
    default: break;
  }
}

void runCommand(omKdwpInStream& in) {
  omKdwpOutStream reply = omKdwpOutStream::reply(in.packetId());
  in.rewind();
  state.waitForResume = false;
  if (in.header().commandSet == 201) {
    runVendorCommand(in, reply);
  } else {
    KdwpDispatch result = kdwpDispatchCommand(in, reply);
    if (result == KdwpDispatch::UnknownSet) {
      consolePrintf("Unknown JDWP debugger command set\n");
      kdwpExitVm(0);
    }
    if (result == KdwpDispatch::UnknownCommand) {
      consolePrintf("Unknown JDWP command\n");
      kdwpExitVm(0);
    }
  }
  if (in.failed()) reply.setError(in.error());
  sendBytes(reply);
}

class HeapReports final : public HeapReportAgent {
 public:
  bool debuggerAttached() override { return state.active; }
  bool isHiddenClass(const ClassRecord* clazz) override { return omKdwp_isHiddenClass(clazz); }
  void objectReport(std::uint32_t offset, std::uint32_t bytes, const char* typeName, const char* packageName,
                    const char* className) override {
    omKdwpOutStream out = kdwpNewCommand(200, 2);
    out.writeInt(static_cast<std::int32_t>(offset));
    out.writeInt(static_cast<std::int32_t>(bytes));
    out.writeString(typeName);
    out.writeString(packageName);
    out.writeString(className);
    out.writeLong(vmCurrentMillis());
    kdwpSendCommand(out);
  }
  void heapDumpStart() override { kdwpSendCommand(kdwpNewCommand(200, 3)); }
};

class KdwpAgent final : public VmDebuggerAgent {
 public:
  void start(std::int32_t port, bool suspend) override {
    state = KdwpState{};
    state.port = port > 0 ? port : kKdwpDefaultPort;
    state.startSuspended = suspend;
    omKdwp_resetIds();
    kdwpResetEvents();
    kdwpResetHiddenPackages();
    if (!omKdwp_start()) setVmDebuggerAttached(false);
  }
  void sendVmStart() override {
    omKdwp_sendVmStart();
    state.consoleEnabled = state.active;
  }
  void reportLoadedClasses() override { omKdwp_reportLoadedClasses(); }
  void classPrepared(ClassRecord* clazz, VmThread* current) override { omKdwp_postClassPrepare(clazz, current); }
  void threadStarted(VmThread* thread) override { omKdwp_postThreadStart(thread); }
  void threadEnded(VmThread* thread) override { omKdwp_reportThreadEnd(thread); }
  void processThreadEvents(VmThread* thread) override { omKdwp_processThreadEvents(thread); }
  void sendVmDeath() override { omKdwp_sendVmDeath(); }
  void shutdown() override {
    omKdwp_disconnect();
    kdwpFreeAllRequests();
    forgetLoadedCode();
  }
  void processCommands(std::int32_t timeoutMs) override { omKdwp_processCommands(timeoutMs); }
  void handleBreakpoint(VmThread* thread) override { omKdwp_handleBreakpoint(thread); }
  bool checkSingleStep(VmThread* thread) override { return omKdwp_checkSingleStep(thread); }
  void storeCoveredOpcode(std::uint8_t* site, std::uint8_t opcode) override { kdwpStoreCoveredOpcode(site, opcode); }
  bool sendPrintChar(std::uint32_t value) override { return omKdwp_sendPrintChar(value) == 0; }
  bool rerunsThrowingInstruction(std::uint32_t throwable) override { return omKdwp_rerunFusedThrow(throwable); }
  void reportException(std::uint32_t throwable, FrameHeader* frame, const std::uint8_t* ip, FrameHeader* catchFrame,
                       std::uint32_t catchOffset) override {
    omKdwp_reportException(throwable, frame, ip, catchFrame, catchOffset);
  }
};

KdwpAgent agent;
HeapReports heapReports;

}  // namespace

KdwpState& kdwp() { return state; }

void installKdwpAgent() {
  setVmDebuggerAgent(&agent);
  setHeapReportAgent(&heapReports);
  setBreakpointOpcodeStore(kdwpStoreCoveredOpcode);
  setBreakpointOriginalOpcode(omKdwp_getOriginalOpcode);
}

void setKdwpListenAddress(const char* address) { listenAddress = address && *address ? address : "127.0.0.1"; }

void setKdwpNoticeSink(KdwpNoticeSink sink) { noticeSink = sink; }

omKdwpOutStream kdwpNewCommand(std::uint8_t commandSet, std::uint8_t command) {
  return omKdwpOutStream::command(state.nextPacketId++, commandSet, command);
}

bool kdwpSendCommand(const omKdwpOutStream& out) { return !out.failed() && sendBytes(out); }

bool kdwpProcessOnePacket(std::int32_t ms) {
  if (!state.active) return false;
  // Waiting without limit still lets the host kill the run.
  int ready = 0;
  do {
    if (ms < 0 && omVm_isKillRequested()) exitVmWithCode(kExitKilled);
    ready = omKdwpSocket_waitReadable(state.connection, ms < 0 ? 250 : ms);
  } while (ready == 0 && ms < 0);
  if (ready == 0) return false;
  omKdwpInStream packet;
  if (ready < 0 || !receivePacket(&packet)) {
    linkFailed();
    return false;
  }
  if (packet.header().isReply()) return true;
  runCommand(packet);
  return true;
}

void kdwpExitVm(int code) {
  state.eventMask = 0;
  exitVmWithCode(code);
}

std::int32_t omKdwp_start() {
  if (state.connection < 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kKdwpAcceptSeconds);
    state.listener = listenForDebugger(deadline);
    auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
    if (state.listener >= 0) {
      state.connection = omKdwpSocket_accept(state.listener, static_cast<std::int32_t>(left.count()),
                                             omVm_isKillRequested);
    }
    if (state.connection < 0) {
      bool listened = state.listener >= 0;
      closeSockets(0);
      // The host gave up on the run while it waited; the application does not start.
      if (omVm_isKillRequested()) exitVmWithCode(kExitKilled);
      if (listened) notice("no debugger came; running without one");
      return 0;
    }
    // One debugger at a time: a second one is refused rather than left in the backlog.
    omKdwpSocket_close(state.listener);
    state.listener = -1;
  }
  omKdwp_initIds();
  state.active = true;
  omKdwp_waitForResume();
  return state.active ? 1 : 0;
}

void omKdwp_processCommands(std::int32_t timeoutMs) {
  if (!state.active) return;
  if (!state.allSuspended) kdwpProcessOnePacket(timeoutMs);
  // Nothing runs until the debugger resumes a thread (also when that command has just
  // suspended them all): its commands are served one after the other, not one for each
  // pass of the reschedule point and its idle wait.
  while (state.active && state.allSuspended) kdwpProcessOnePacket(-1);
}

void omKdwp_waitForResume() {
  state.resumed = false;
  while (state.active && !state.resumed) kdwpProcessOnePacket(-1);
}

void omKdwp_disconnect() {
  if (state.connection < 0 && state.listener < 0) return;
  closeSockets(kKdwpDisconnectMs);
  state.active = false;
  state.consoleEnabled = false;
}

bool omKdwp_isConnected() { return state.connection >= 0; }

std::int32_t omKdwp_sendPrintChar(std::uint32_t value) {
  if (!state.active || !state.consoleEnabled) return -1;
  omKdwpOutStream out = kdwpNewCommand(200, 1);
  out.writeInt(static_cast<std::int32_t>(value));
  return kdwpSendCommand(out) ? 0 : -1;
}

void kdwpSuspendAll() {
  forEachLiveThread(debugSuspendThread);
  state.allSuspended = true;
}

void kdwpResumeAll() {
  forEachLiveThread(debugResumeThread);
  state.allSuspended = false;
  state.resumed = true;
}

void kdwpReleaseAll() {
  forEachLiveThread(debugReleaseThread);
  state.allSuspended = false;
  state.resumed = true;
}

}  // namespace quor
