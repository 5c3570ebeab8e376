// The agent's commands on the debugger's side (see agent_events.h).
#include "tools/debugproxy/agent_events.h"

#include "tools/debugproxy/line_stepping.h"

namespace quor::debugproxy {

namespace {

// Turns the agent's commands into what the debugger is told. handle picks by command set and
// number; passEvents decodes a composite event by event, drops or rewrites what the debugger
// cannot be shown, and sends the rest as a new composite with an id of the proxy's own.
// answerStepQuestion replies to the agent alone. passEvents and reportDeathOnce share
// deathReported_, so the debugger hears of the VM's end at most once.
enum EventKind : std::uint8_t {
  kSingleStep = 1, kBreakpoint = 2, kException = 4, kThreadStart = 6, kThreadDeath = 7, kClassPrepare = 8,
  kVmStart = 90, kVmDeath = 99,
};

constexpr std::uint8_t kSuspendNone = 0, kSuspendThread = 1;

// The data of events passed as they are; false for a kind the proxy does not know.
bool copyEventData(std::uint8_t kind, omKdwpInStream& in, omKdwpOutStream& out) {
  switch (kind) {
    case kSingleStep:
    case kBreakpoint:
      out.writeId(in.readId());
      writeLocation(out, readLocation(in));
      return true;
    case kThreadStart:
    case kThreadDeath:
    case kVmStart: out.writeId(in.readId()); return true;
    // No data follows the request id, which passEvents has already read.
    case kVmDeath: return true;
    default: return false;
  }
}

}  // namespace

void AgentEvents::handle(omKdwpInStream& command) {
  const KdwpHeader& h = command.header();
  if (h.commandSet == 64 && h.command == 100) passEvents(command);
  else if (h.commandSet == 128 && h.command == 3) answerStepQuestion(command);
  // Heap reports (set 200) are for a memory profiler, which a JDWP debugger is not.
}

void AgentEvents::sendToDebugger(const omKdwpOutStream& event) { debugger_.send(event); }

void AgentEvents::reportDeathOnce() {
  // exchange returns the old value, so even of two simultaneous calls only one goes on to send.
  if (deathReported_.exchange(true)) return;
  omKdwpOutStream death = omKdwpOutStream::command(nextEventId_++, 64, 100);
  death.writeByte(kSuspendNone);
  death.writeInt(1);
  death.writeByte(kVmDeath);
  // Request id 0 marks an event that no request asked for.
  death.writeId(0);
  sendToDebugger(death);
}

// All fields are read before anything is decided, so dropping an exception with no visible frame
// leaves the input at the next event.
bool AgentEvents::placeException(omKdwpInStream& in, omKdwpOutStream& out) {
  std::uint32_t thread = in.readId();
  Location thrown = readLocation(in);
  std::uint8_t tag = in.readByte();
  std::uint32_t exception = in.readId();
  Location caught = readLocation(in);
  if (in.failed()) return false;
  if (!vm_.classOf(thrown.classId)) {
    std::vector<Frame> frames;
    vm_.visibleFrames(thread, &frames);
    if (frames.empty()) return false;
    thrown = frames.front().location;
  }
  // A handler the debugger cannot see is no place to name: the exception is then shown
  // as one that no visible code catches.
  if (caught.classId && !vm_.classOf(caught.classId)) caught = Location{};
  out.writeId(thread);
  writeLocation(out, thrown);
  out.writeByte(tag);
  out.writeId(exception);
  writeLocation(out, caught);
  return true;
}

void AgentEvents::passEvents(omKdwpInStream& in) {
  std::uint8_t policy = in.readByte();
  std::int32_t count = in.readInt();
  // The count precedes the events in the packet but is known only after the loop, so the events
  // gather here first.
  omKdwpOutStream events;
  std::int32_t passed = 0;
  bool death = false;
  for (std::int32_t i = 0; i < count && !in.failed(); ++i) {
    std::uint8_t kind = in.readByte();
    std::uint32_t request = in.readId();
    // Each event is built apart, so one that is cut short or dropped leaves no bytes in events.
    omKdwpOutStream one;
    one.writeByte(kind);
    one.writeId(request);
    bool keep = true;
    if (kind == kClassPrepare) {
      std::uint32_t thread = in.readId();
      VmClass c;
      c.tag = in.readByte();
      std::uint32_t id = in.readId();
      c.signature = in.readString();
      c.status = debuggerClassStatus(in.readInt());
      // Learned before the composite goes out, so the proxy knows the id by the time the debugger
      // can ask about it.
      if (!in.failed()) vm_.learn(id, c);
      one.writeId(thread);
      one.writeByte(c.tag);
      one.writeId(id);
      one.writeString(c.signature);
      one.writeInt(c.status);
    } else if (kind == kException) {
      keep = placeException(in, one);
    } else if (!copyEventData(kind, in, one)) {
      break;  // what follows cannot be read
    }
    // If the second of three events is dropped, passed ends at 2 and the composite holds the first
    // and third.
    if (in.failed() || !keep) continue;
    death = death || kind == kVmDeath;
    events.writeBytes(one.data().data(), one.data().size());
    ++passed;
  }
  if (passed == 0) {
    // Nothing the debugger can be shown: a VM that stopped for it goes on.
    if (policy != kSuspendNone) vm_.agent().request(vm_.agent().command(1, 9));
    return;
  }
  // The flag is touched only when a death event is present; otherwise any ordinary composite would
  // mark the VM as dead.
  if (death && deathReported_.exchange(true)) return;
  omKdwpOutStream composite = omKdwpOutStream::command(nextEventId_++, 64, 100);
  composite.writeByte(policy);
  composite.writeInt(passed);
  composite.writeBytes(events.data().data(), events.data().size());
  sendToDebugger(composite);
}

void AgentEvents::answerStepQuestion(omKdwpInStream& question) {
  std::uint32_t record = question.readId();
  std::uint32_t classId = question.readId();
  std::uint32_t methodId = question.readId();
  std::int64_t offset = question.readLong();
  if (question.failed()) return;
  std::shared_ptr<const ClassFile> file;
  const MemberInfo* method = vm_.method(classId, methodId, &file);
  StepTargets targets = lineStepTargets(method, offset);
  omKdwpOutStream answer = vm_.agent().command(128, 2);
  answer.writeId(record);
  for (std::int64_t target : targets) answer.writeLong(target);
  // send, not request: no reply is waited for.
  vm_.agent().send(answer);
}

}  // namespace quor::debugproxy
