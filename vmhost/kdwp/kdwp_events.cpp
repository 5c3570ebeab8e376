// Event requests, events, breakpoints and single steps.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "vmhost/kdwp/kdwp_agent.h"
#include "vmhost/kdwp/kdwp_internal.h"
#include "interp/precheck/loaded_code.h"
#include "vm/rom/opcodes.h"
#include "vm/execution/debugger_agent.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/class_lookup.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/execution/thread_start.h"
#include "vm/execution/threads.h"

namespace quor {

namespace {

// While a breakpoint request covers an instruction, this byte replaces its opcode in the loaded
// code, and the displaced opcode is kept in Modifier::savedOpcode. An operand byte may happen to
// have the same value, so finding it in the code proves nothing until breakpointAt confirms the
// address.
constexpr std::uint8_t kBreakpointOpcode = 0xca;

enum ModifierKind : std::uint8_t {
  MOD_COUNT = 1, MOD_CONDITIONAL = 2, MOD_THREAD_ONLY = 3, MOD_CLASS_ONLY = 4, MOD_CLASS_MATCH = 5,
  MOD_CLASS_EXCLUDE = 6, MOD_LOCATION_ONLY = 7, MOD_EXCEPTION_ONLY = 8, MOD_FIELD_ONLY = 9, MOD_STEP = 10,
};

// v1: class or thread id; v2: method index, caught flag or step size; v3: offset,
// uncaught flag or step depth.
struct Modifier {
  std::uint8_t kind;
  std::uint32_t v1 = 0, v2 = 0, v3 = 0;
  std::string pattern;
  std::uint8_t* site = nullptr;  // a breakpoint's patched byte
  // With several breakpoints at one address, each record holds the same real opcode, so whichever
  // is freed last can restore it.
  std::uint8_t savedOpcode = 0;
};

// Freed requests stay in the deque with inUse cleared, because requestId derives the id sent to
// the debugger from the record's address and matchRequests hands out pointers to the records.
struct Request {
  std::uint8_t kind = 0;
  std::uint8_t policy = 0;
  std::vector<Modifier> modifiers;
  std::int32_t count = 0;  // 0 none, > 0 events still to skip, -1 used up
  bool inUse = false;
};

// Lives in the events pool when it must outlast the call that fills it, as a queued event or a
// step question awaiting its answer. An event that is reported at once is a local variable instead
// and needs no release.
struct EventRecord {
  std::uint8_t kind = 0;
  std::uint32_t threadId = 0;
  ClassRecord* clazz = nullptr;
  std::uint32_t methodIndex = 0;
  std::int64_t offset = 0;
  MethodRecord* method = nullptr;
  ClassRecord* exceptionClass = nullptr;
  bool caught = false, uncaught = false;
  std::uint32_t exceptionId = 0;
  MethodRecord* catchMethod = nullptr;
  std::int64_t catchOffset = 0;
  std::uint32_t stepSize = 0, stepDepth = 0;
  // Bytecode offsets supplied by the peer for a step, -1 where there is none. Since three times -1
  // is also a possible answer, targetsSet is what tells that an answer has arrived.
  std::int64_t targets[3] = {-1, -1, -1};
  bool targetsSet = false;
  bool inUse = false;
  std::uint32_t next = 0;  // index + 1 of the next queued event
};

// A deque keeps references to its elements valid when it grows at the end. Code here relies on
// that: readStepModifier handles further packets while it holds a request and an event, and those
// packets may add more of both.
std::deque<Request> requests;
std::deque<EventRecord> events;

// Gives each known kind its own bit in the event mask. The result 0 doubles as the test for an
// unknown kind in omKdwp_eventRequestSet.
std::uint32_t kindBit(std::uint8_t kind) {
  switch (kind) {
    case KDWP_SINGLE_STEP: return 0x1;
    case KDWP_BREAKPOINT: return 0x2;
    case KDWP_FRAME_POP: return 0x4;
    case KDWP_EXCEPTION: return 0x8;
    case KDWP_USER_DEFINED: return 0x10;
    case KDWP_THREAD_START: return 0x40;
    case KDWP_THREAD_DEATH: return 0x20;
    case KDWP_CLASS_PREPARE: return 0x80;
    case KDWP_CLASS_UNLOAD: return 0x100;
    case KDWP_CLASS_LOAD: return 0x200;
    case KDWP_FIELD_ACCESS: return 0x800;
    case KDWP_FIELD_MODIFICATION: return 0x4000;
    case KDWP_EXCEPTION_CATCH: return 0x8000;
    case KDWP_METHOD_ENTRY: return 0x1000;
    case KDWP_METHOD_EXIT: return 0x2000;
    case KDWP_VM_START: return 0x10000;
    case KDWP_VM_DEATH: return 0x20000;
    case KDWP_VENDOR: return 0x40000;
    default: return 0;
  }
}

// A quick gate before the work of building an event. The bit is set when a request succeeds and
// freeRequest leaves it set, so true means that a request may exist; matchRequests makes the real
// decision.
bool requested(std::uint8_t kind) { return kdwp().active && (kdwp().eventMask & kindBit(kind)); }

std::uint32_t requestId(const Request& r) { return omKdwp_getPointerId(&r); }

EventRecord& allocEvent() {
  for (EventRecord& e : events) {
    if (!e.inUse) {
      // The reset matters for a reused slot: old targets, targetsSet or next would otherwise leak
      // into the new event.
      e = EventRecord{};
      e.inUse = true;
      return e;
    }
  }
  events.emplace_back();
  events.back().inUse = true;
  return events.back();
}

void releaseEvent(EventRecord& e) { e.inUse = false; }

std::uint32_t eventIndex(const EventRecord& e) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (&events[i] == &e) return static_cast<std::uint32_t>(i);
  }
  return 0;
}

Request& allocRequest() {
  for (Request& r : requests) {
    if (!r.inUse) {
      r = Request{};
      r.inUse = true;
      return r;
    }
  }
  requests.emplace_back();
  requests.back().inUse = true;
  return requests.back();
}

// Passing a request as `except` asks whether some other request covers the address, which
// freeRequest needs because its own modifiers are still stored at that point.
Modifier* breakpointAt(const std::uint8_t* site, const Request* except = nullptr) {
  for (Request& r : requests) {
    if (!r.inUse || r.kind != KDWP_BREAKPOINT || &r == except) continue;
    for (Modifier& m : r.modifiers) {
      if (m.kind == MOD_LOCATION_ONLY && m.site == site) return &m;
    }
  }
  return nullptr;
}

// Undoes what the modifiers did outside the request: it stops the thread's stepping and takes back
// the patched bytes. The slot itself stays for allocRequest to reuse, so loops over requests may
// call this while iterating. Calling it on a free slot does nothing.
void freeRequest(Request& r) {
  if (!r.inUse) return;
  for (Modifier& m : r.modifiers) {
    if (m.kind == MOD_STEP) {
      if (VmThread* t = omKdwp_threadFromId(m.v1)) debugStateOf(t).stepping = 0;
    }
    // The byte goes back only when no other breakpoint still covers it.
    if (m.site && !breakpointAt(m.site, &r)) *m.site = m.savedOpcode;
  }
  r.modifiers.clear();
  r.inUse = false;
}

ClassRecord* classFromId(std::uint32_t id) {
  void* p = omKdwp_fromId(id);
  auto* c = static_cast<ClassRecord*>(p);
  // The record's own class must be the class of classes, so the id of an ordinary object yields
  // null instead of being read as a class.
  return c && c->clazz.word == wellKnownClasses()->clazz ? c : nullptr;
}

// Yields the address of a bytecode, or null when the method is missing, native or without code,
// when the offset is past its end, or when the code lies in the ROM image. The offset is unsigned,
// so a negative one from the debugger becomes huge and fails the length check.
std::uint8_t* codeAt(std::uint32_t classId, std::uint32_t methodIndex, std::uint32_t offset) {
  MethodRecord* m = kdwpMethodAt(classFromId(classId), methodIndex);
  if (!m || (m->accessFlags & ACC_NATIVE) || !m->code || offset >= m->codeLength) return nullptr;
  std::uint8_t* site = fromVmWord<std::uint8_t>(m->code) + offset;
  return isRomBytecodeAddress(site) ? nullptr : site;
}

// A debugger's offset must start an instruction: a breakpoint inside one would patch an
// operand. The walk sees the code with every breakpoint's covered opcode in place.
bool startsInstruction(MethodRecord* method, std::uint32_t offset) {
  auto* code = fromVmWord<std::uint8_t>(method->code);
  std::vector<std::uint8_t> plain(code, code + method->codeLength);
  for (std::uint32_t i = 0; i < plain.size(); ++i) {
    if (plain[i] != kBreakpointOpcode) continue;
    // Only a byte that a request really patched is put back; an operand that merely equals the
    // breakpoint opcode stays as it is.
    if (Modifier* m = breakpointAt(code + i)) plain[i] = m->savedOpcode;
  }
  std::uint32_t at = 0;
  // Steps from instruction to instruction until the offset is reached or passed. With lengths 1, 3
  // and 1 the starts are 0, 1 and 4: offset 4 is hit exactly, while for offset 2 the walk goes
  // from 1 to 4 and the comparison fails.
  while (at < offset) {
    std::int32_t length = static_cast<std::int32_t>(instructionLength(plain.data(), at, method->codeLength));
    if (length <= 0) return false;
    at += static_cast<std::uint32_t>(length);
  }
  return at == offset;
}

// Patches the code and fills in site and savedOpcode; on failure the code bytes are not patched
// and site stays null. The new modifier is not yet stored in its request, so breakpointAt finds
// only earlier breakpoints.
bool installBreakpoint(Modifier& m) {
  // The debugger's offset names the loaded code, which the method runs from now on.
  if (MethodRecord* method = kdwpMethodAt(classFromId(m.v1), m.v2)) runLoadedCode(method);
  std::uint8_t* site = codeAt(m.v1, m.v2, m.v3);
  if (!site || !startsInstruction(kdwpMethodAt(classFromId(m.v1), m.v2), m.v3)) return false;
  Modifier* other = breakpointAt(site);
  // If the address is already covered, the byte there is the breakpoint opcode. Saving that would
  // make freeRequest write a breakpoint back as if it were the original instruction.
  m.savedOpcode = other ? other->savedOpcode : *site;
  m.site = site;
  *site = kBreakpointOpcode;
  return true;
}

std::string dottedName(const ClassRecord* clazz) {
  char name[512];
  getClassNameBuffer(clazz, name, sizeof name);
  std::string s = name;
  std::replace(s.begin(), s.end(), '/', '.');
  std::replace(s.begin(), s.end(), '\\', '.');
  return s;
}

// One star is understood, at the start or at the end: "*Map" accepts "java.util.HashMap" and
// "java.util.*" accepts names with that prefix. The leading star is tested first, so in "*a*" the
// last star is an ordinary character.
bool patternMatches(const std::string& pattern, const std::string& name) {
  if (!pattern.empty() && pattern.front() == '*') {
    std::string rest = pattern.substr(1);
    // The size test has to come first, as the unsigned subtraction would wrap for a name shorter
    // than the suffix.
    return name.size() >= rest.size() && name.compare(name.size() - rest.size(), rest.size(), rest) == 0;
  }
  if (!pattern.empty() && pattern.back() == '*') {
    std::string rest = pattern.substr(0, pattern.size() - 1);
    return name.compare(0, rest.size(), rest) == 0;
  }
  return pattern == name;
}

bool modifierMatches(const Modifier& m, const EventRecord& e) {
  std::uint32_t classId = e.clazz ? omKdwp_getPointerId(e.clazz) : 0;
  switch (m.kind) {
    case MOD_CLASS_ONLY: return classId == m.v1;
    case MOD_CLASS_MATCH: return e.clazz && patternMatches(m.pattern, dottedName(e.clazz));
    case MOD_LOCATION_ONLY:
      return classId == m.v1 && e.methodIndex == m.v2 && static_cast<std::uint32_t>(e.offset) == m.v3;
    case MOD_EXCEPTION_ONLY: {
      ClassRecord* filter = m.v1 ? classFromId(m.v1) : nullptr;
      // A class id of 0 accepts exceptions of every class. Otherwise the thrown class must be the
      // filter class or a subclass, and the next line also needs the caught or uncaught flag that
      // fits this event.
      bool kind = !m.v1 || (filter && e.exceptionClass && isSuperclassOrSelf(e.exceptionClass, filter));
      return kind && ((m.v2 && e.caught) || (m.v3 && e.uncaught));
    }
    case MOD_STEP: return e.threadId == m.v1 && e.stepSize == m.v2 && e.stepDepth == m.v3;
    default: return false;
  }
}

// Tells whether the request carries a modifier that modifierMatches can judge. Without one,
// storedModifiersMatch accepts every event of the request's kind; counts live in Request::count
// and the skipped modifier kinds are not stored.
bool hasStoredModifiers(const Request& r) {
  for (const Modifier& m : r.modifiers) {
    if (m.kind == MOD_CLASS_ONLY || m.kind == MOD_CLASS_MATCH || m.kind == MOD_LOCATION_ONLY ||
        m.kind == MOD_EXCEPTION_ONLY || m.kind == MOD_STEP) {
      return true;
    }
  }
  return false;
}

bool storedModifiersMatch(const Request& r, const EventRecord& e) {
  if (!hasStoredModifiers(r)) return true;
  for (const Modifier& m : r.modifiers) {
    if (modifierMatches(m, e)) return true;
  }
  return false;
}

// Lowers a count; true when the request is to report this event.
bool countAllows(Request& r) {
  // A count of 3 goes to 2 and then 1, skipping two events; the third brings it to 0, which
  // becomes -1, and is reported. The -1 marks the request for removal, so it fires once.
  if (r.count <= 0) return true;
  if (--r.count > 0) return false;
  r.count = -1;
  return true;
}

// Collects the requests that fire for the event and the strongest of their suspend policies.
// Calling it has side effects: counts are lowered and requests already used up are freed. The
// modifiers are tested before the count, so an event that does not match does not use it up.
std::vector<Request*> matchRequests(std::uint8_t kind, const EventRecord& e, std::uint8_t* policy) {
  std::vector<Request*> fired;
  *policy = 0;
  for (Request& r : requests) {
    if (!r.inUse || r.kind != kind) continue;
    if (r.count == -1) {
      freeRequest(r);
      continue;
    }
    if (!storedModifiersMatch(r, e) || !countAllows(r)) continue;
    // The pointers stay valid because slots are not moved, and inserting at the front lists later
    // slots first.
    fired.insert(fired.begin(), &r);
    *policy = std::max(*policy, r.policy);
  }
  return fired;
}

void writeEventData(omKdwpOutStream& out, const EventRecord& e, bool singleRequest) {
  switch (e.kind) {
    case KDWP_SINGLE_STEP:
    case KDWP_BREAKPOINT:
      out.writeId(e.threadId);
      kdwpWriteLocation(out, e.method, e.offset);
      break;
    case KDWP_EXCEPTION:
      out.writeId(e.threadId);
      kdwpWriteLocation(out, e.method, e.offset);
      out.writeByte('L');
      out.writeId(e.exceptionId);
      if (e.catchMethod) {
        kdwpWriteLocation(out, e.catchMethod, e.catchOffset);
      } else {
        // An uncaught exception still sends a catch location, with the same four fields all zero,
        // so that the debugger can read the event at fixed widths.
        out.writeByte(0);
        out.writeId(0);
        out.writeInt(0);
        out.writeLong(0);
      }
      break;
    case KDWP_THREAD_START:
    case KDWP_THREAD_DEATH: out.writeId(e.threadId); break;
    case KDWP_CLASS_PREPARE:
      out.writeId(e.threadId);
      out.writeByte(omKdwp_typeTag(e.clazz));
      out.writeId(omKdwp_getPointerId(e.clazz));
      kdwpWriteClassName(out, e.clazz, singleRequest);
      out.writeInt(omKdwp_classStatus(e.clazz));
      break;
    case KDWP_VM_START: out.writeId(e.threadId); break;
    default: break;
  }
}

// Suspends as the policy asks; the VM-start and exception events then wait for a resume.
void applyPolicy(std::uint8_t policy, const EventRecord& e) {
  // The report broke the link: nobody is left to resume what would be suspended.
  if (!kdwp().active) return;
  if (e.kind == KDWP_EXCEPTION) {
    // The thread is in the middle of dispatching: it keeps the processor and the whole
    // VM waits for the debugger instead.
    if (policy != KDWP_SUSPEND_NONE) {
      // The flag is up just for the duration of the wait, so other parts of the agent can tell
      // this hold from an ordinary suspension.
      kdwp().heldAtException = true;
      omKdwp_waitForResume();
      kdwp().heldAtException = false;
    }
    return;
  }
  if (policy == KDWP_SUSPEND_THREAD) {
    if (VmThread* t = omKdwp_threadFromId(e.threadId)) debugSuspendThread(t);
  } else if (policy == KDWP_SUSPEND_ALL) {
    // Set before suspending, so the flag is already in place when kdwpSuspendAll runs.
    kdwp().waitForResume = e.kind == KDWP_VM_START || e.kind == KDWP_EXCEPTION;
    kdwpSuspendAll();
    if (kdwp().waitForResume) omKdwp_waitForResume();
  }
}

// Packs the event into one command, with one entry for each request that fired and a single policy
// for the whole. The requests must still be in use here, as their ids are written.
void sendComposite(std::uint8_t policy, const std::vector<Request*>& fired, const EventRecord& e) {
  omKdwpOutStream out = kdwpNewCommand(64, 100);
  out.writeByte(policy);
  out.writeInt(static_cast<std::int32_t>(fired.size()));
  for (Request* r : fired) {
    out.writeByte(e.kind == KDWP_CLASS_LOAD ? std::uint8_t{KDWP_CLASS_PREPARE} : e.kind);
    out.writeId(requestId(*r));
    writeEventData(out, e, fired.size() == 1);
  }
  kdwpSendCommand(out);
}

// Matches, reports and suspends; requests used up by their count go afterwards.
void reportMatched(std::uint8_t kind, const EventRecord& e) {
  std::uint8_t policy = 0;
  std::vector<Request*> fired = matchRequests(kind, e, &policy);
  if (fired.empty()) return;
  sendComposite(policy, fired, e);
  // Used-up requests go after the send, which needs them, and before applyPolicy, whose wait may
  // last until the debugger resumes. Freeing a one-shot breakpoint here also takes its patch out
  // before the thread runs on.
  for (Request* r : fired) {
    if (r->count == -1) freeRequest(*r);
  }
  applyPolicy(policy, e);
}

void reportThreadEvent(EventRecord& e) {
  switch (e.kind) {
    case KDWP_THREAD_START:
      if (requested(KDWP_THREAD_START)) reportMatched(KDWP_THREAD_START, e);
      break;
    case KDWP_CLASS_LOAD:
      if (!requested(KDWP_CLASS_LOAD)) break;
      [[fallthrough]];
    case KDWP_CLASS_PREPARE:
      // A class is announced once it is linked, except arrays, which pass at whatever status they
      // have. Hidden classes are kept from the debugger.
      if (requested(KDWP_CLASS_PREPARE) && (e.clazz->isArray() || e.clazz->status >= CLASS_LINKED) &&
          !omKdwp_isHiddenClass(e.clazz)) {
        reportMatched(KDWP_CLASS_PREPARE, e);
      }
      break;
    default: break;
  }
}

// Queues the event on the current thread, reported at its next reschedule point; with
// no current thread it is reported at once.
void postEvent(EventRecord& e) {
  VmThread* current = currentThread();
  if (!current) {
    reportThreadEvent(e);
    releaseEvent(e);
    return;
  }
  ThreadDebugState& d = debugStateOf(current);
  // Links are index + 1, so that 0 can mean an empty queue or the last event. The event is
  // appended at the tail, which keeps events in the order they were posted.
  std::uint32_t link = eventIndex(e) + 1;
  if (!d.eventQueue) {
    d.eventQueue = link;
  } else {
    EventRecord* last = &events[d.eventQueue - 1];
    while (last->next) last = &events[last->next - 1];
    last->next = link;
  }
  // Using up the timeslice brings the reschedule point, and with it the report, as soon as
  // possible.
  vmRegisters.timeslice = 0;
}

// Fills both the pointers used for writing the location and the class and method index that
// modifierMatches compares with a request.
void fillLocation(EventRecord& e, MethodRecord* method, std::int64_t offset) {
  e.method = method;
  e.clazz = method->clazz.get();
  e.methodIndex = kdwpMethodIndex(method);
  e.offset = offset;
}

std::int64_t currentOffset() {
  return kdwpFrameOffset(KdwpFrame{vmRegisters.fp, vmRegisters.ip});
}

// Walks from a frame towards its callers. While a method called from the start frame runs, the
// start frame is still found; once it has returned, it is not.
bool frameChainHas(FrameHeader* from, FrameHeader* wanted) {
  for (FrameHeader* f = from; f; f = f->previous ? f->previous.get() : nullptr) {
    if (f == wanted) return true;
  }
  return false;
}

// Decides whether the thread's present place ends the step, from the values readStepModifier
// stored. A stepSize of 1 is a line step; other sizes end at an instruction other than the
// starting one. Depth 0 also ends in a newly called method, while the other depths wait in callees
// until the start frame has left the chain.
bool stepEnds(const ThreadDebugState& d, FrameHeader* frame, std::int32_t offset) {
  auto* start = d.startFrame ? fromVmWord<FrameHeader>(d.startFrame) : nullptr;
  bool inStart = frame == start;
  bool startGone = !frameChainHas(frame, start);
  std::int32_t target = d.targetOffset;
  bool line = d.stepSize == 1;
  // Without a target no place inside the start frame ends the step: into ends in another frame,
  // over and out when the start frame is gone.
  if (target == -1) {
    if (d.stepDepth == 0) return !inStart;
    return !inStart && startGone;
  }
  // Start 4, target 12 and no further targets: offset 8 goes on, 12 ends the step, 15 ends it as
  // beyond the target, and 2 ends it as a jump backwards. With further targets 20 and 30, offset
  // 15 goes on and 30 ends it.
  auto lineOver = [&] {
    if (offset == target || offset < d.startOffset) return true;
    bool beyond = offset > target && offset > d.startOffset;
    bool furtherUnknown = d.furtherTargets[0] == -1 || d.furtherTargets[1] == -1;
    return beyond && (furtherUnknown || (offset >= d.furtherTargets[0] && offset >= d.furtherTargets[1]));
  };
  switch (d.stepDepth) {
    case 0:  // into
      if (line) return !inStart || lineOver();
      return !inStart || offset != d.startOffset;
    case 1:  // over
      if (!inStart) return startGone;
      return line ? lineOver() : offset != d.startOffset;
    default:  // out
      return !inStart && startGone;
  }
}

// Whether an exception request may report an exception of the class (its catch is not
// known yet).
bool mayReportException(ClassRecord* thrown) {
  // Answers before the catch is known, so it ignores the caught and uncaught flags and may say yes
  // for an exception that modifierMatches later rejects.
  if (!requested(KDWP_EXCEPTION)) return false;
  for (const Request& r : requests) {
    if (!r.inUse || r.kind != KDWP_EXCEPTION) continue;
    bool filtered = false, matches = false;
    for (const Modifier& m : r.modifiers) {
      if (m.kind != MOD_EXCEPTION_ONLY) continue;
      filtered = true;
      ClassRecord* filter = m.v1 ? classFromId(m.v1) : nullptr;
      matches = matches || !m.v1 || (filter && isSuperclassOrSelf(thrown, filter));
    }
    if (!filtered || matches) return true;
  }
  return false;
}

// Reads the step and, for a single-step request, asks the peer for line targets and starts the
// stepping. A dead thread or one without frames is refused before its debug state is touched.
void readStepModifier(omKdwpInStream& in, omKdwpOutStream& out, Request& r, Modifier& m, bool* failed) {
  m.v1 = in.readId();
  m.v2 = static_cast<std::uint32_t>(in.readInt());
  m.v3 = static_cast<std::uint32_t>(in.readInt());
  // The three fields are read by now, so for another event kind the command stays aligned and no
  // thread is set stepping.
  if (in.failed() || r.kind != KDWP_SINGLE_STEP) return;
  VmThread* t = omKdwp_threadFromId(m.v1);
  if (!t || (t->state & THREAD_DEAD)) {
    out.setError(KDWP_INVALID_THREAD);
    *failed = true;
    return;
  }
  KdwpFrame top{};
  if (kdwpThreadFrames(t, &top, 1) == 0) {
    out.setError(KDWP_INVALID_THREAD);
    *failed = true;
    return;
  }
  MethodRecord* method = top.frame->method.get();
  // The step is decided on the loaded code's offsets, instruction by instruction.
  runLoadedCode(method);
  std::int64_t offset = kdwpFrameOffset(top);
  // The peer knows the lines: it answers with the targets (vendor command 2).
  EventRecord& ask = allocEvent();
  // The event serves as the ticket for the question: its pointer id goes out and
  // omKdwp_setSteppingInfo uses it to find the record to fill. It must stay in use until the
  // targets are copied into the thread's state.
  omKdwpOutStream question = kdwpNewCommand(128, 3);
  question.writeId(omKdwp_getPointerId(&ask));
  question.writeId(omKdwp_getPointerId(method->clazz.get()));
  question.writeInt(static_cast<std::int32_t>(kdwpMethodIndex(method)));
  question.writeLong(offset);
  kdwpSendCommand(question);
  while (kdwp().active && !ask.targetsSet) kdwpProcessOnePacket(-1);
  // If the link breaks during the wait, the targets are still -1 here, which stepEnds takes as no
  // target.
  ThreadDebugState& d = debugStateOf(t);
  d.stepping = 1;
  d.targetOffset = static_cast<std::int32_t>(ask.targets[0]);
  d.stepSize = m.v2;
  d.stepDepth = m.v3;
  d.startFrame = toVmWord(top.frame);
  d.startOffset = static_cast<std::int32_t>(offset);
  d.furtherTargets[0] = static_cast<std::int32_t>(ask.targets[1]);
  d.furtherTargets[1] = static_cast<std::int32_t>(ask.targets[2]);
  releaseEvent(ask);
}

}  // namespace

// Drops the records without touching code or threads. Patched bytes are restored from those
// records, so breakpoints have to be freed before this call.
void kdwpResetEvents() {
  requests.clear();
  events.clear();
}

void kdwpFreeAllRequests() {
  for (Request& r : requests) freeRequest(r);
}

// Builds a request from the debugger's command and replies with its id. The slot is in use from
// the start, so a packet handled while a step modifier waits cannot take it. On failure
// freeRequest undoes the modifiers already applied, and neither the id nor the mask bit is set.
void omKdwp_eventRequestSet(omKdwpInStream& in, omKdwpOutStream& out) {
  std::uint8_t kind = in.readByte();
  std::uint8_t policy = in.readByte();
  std::int32_t count = in.readInt();
  if (in.failed()) return;
  if (!kindBit(kind)) {
    out.setError(KDWP_INVALID_EVENT_TYPE);
    return;
  }
  Request& r = allocRequest();
  // The kind must be set before the modifiers are read, since readStepModifier starts a step only
  // for a single-step request.
  r.kind = kind;
  r.policy = policy > KDWP_SUSPEND_ALL ? KDWP_SUSPEND_ALL : policy;
  bool failed = false;
  // Every modifier is consumed by its kind whatever the event kind, so the rest of the
  // command is never read out of place.
  for (std::int32_t i = 0; i < count && !in.failed() && !failed; ++i) {
    Modifier m;
    m.kind = in.readByte();
    switch (m.kind) {
      case MOD_COUNT: r.count = std::max(in.readInt(), 0); continue;
      case MOD_CONDITIONAL: in.readInt(); continue;
      case MOD_THREAD_ONLY: in.readId(); continue;
      case MOD_CLASS_EXCLUDE: in.readString(); continue;
      case MOD_FIELD_ONLY:
        in.readId();
        in.readId();
        in.readInt();
        continue;
      case MOD_CLASS_ONLY: m.v1 = in.readId(); break;
      case MOD_CLASS_MATCH: m.pattern = in.readString(); break;
      case MOD_LOCATION_ONLY: {
        in.readByte();
        m.v1 = in.readId();
        m.v2 = static_cast<std::uint32_t>(in.readInt());
        m.v3 = static_cast<std::uint32_t>(in.readLong());
        if (in.failed()) break;
        // Only breakpoints patch the code; other kinds only need a location that exists.
        bool ok = m.v1 != 0 && (kind == KDWP_BREAKPOINT ? installBreakpoint(m) : codeAt(m.v1, m.v2, m.v3) != nullptr);
        if (!ok) {
          out.setError(KDWP_ILLEGAL_ARGUMENT);
          failed = true;
        }
        break;
      }
      case MOD_EXCEPTION_ONLY:
        m.v1 = in.readId();
        m.v2 = in.readBoolean();
        m.v3 = in.readBoolean();
        break;
      case MOD_STEP: readStepModifier(in, out, r, m, &failed); break;
      default:
        out.setError(KDWP_ILLEGAL_ARGUMENT);
        failed = true;
        break;
    }
    // freeRequest works from the stored modifiers, so one that patched the code has to be stored
    // or its opcode could not be put back.
    if (!in.failed() && (!failed || m.site)) r.modifiers.push_back(m);
  }
  if (failed || in.failed()) {
    freeRequest(r);
    return;
  }
  out.writeId(requestId(r));
  kdwp().eventMask |= kindBit(kind);
}

void omKdwp_eventRequestClear(omKdwpInStream& in, omKdwpOutStream&) {
  std::uint8_t kind = in.readByte();
  std::uint32_t id = in.readId();
  if (in.failed()) return;
  for (Request& r : requests) {
    // Both kind and id must agree; a pair that fits no request in use changes nothing.
    if (r.inUse && r.kind == kind && requestId(r) == id) freeRequest(r);
  }
}

void omKdwp_clearAllBreakpoints(omKdwpInStream&, omKdwpOutStream&) {
  for (Request& r : requests) {
    if (r.inUse && r.kind == KDWP_BREAKPOINT) freeRequest(r);
  }
}

// Completes the question sent by readStepModifier, whose loop ends when targetsSet turns true.
void omKdwp_setSteppingInfo(omKdwpInStream& in, omKdwpOutStream&) {
  std::uint32_t id = in.readId();
  std::int64_t targets[3];
  for (std::int64_t& t : targets) t = static_cast<std::int32_t>(in.readLong());
  if (in.failed()) return;
  auto* e = static_cast<EventRecord*>(omKdwp_pointerFromId(id));
  // The id is matched against the pool's own slots before anything is written, so an id that names
  // something else, or an event already released, is ignored.
  for (EventRecord& candidate : events) {
    if (&candidate != e || !candidate.inUse) continue;
    std::copy(targets, targets + 3, candidate.targets);
    candidate.targetsSet = true;
  }
}

void omKdwp_sendVmStart() {
  if (!kdwp().active) return;
  EventRecord e;
  e.kind = KDWP_VM_START;
  e.threadId = omKdwp_threadId(currentThread());
  // No request stands behind this event, so the policy comes from the start option and the request
  // id sent is 0.
  std::uint8_t policy = kdwp().startSuspended ? KDWP_SUSPEND_ALL : KDWP_SUSPEND_NONE;
  omKdwpOutStream out = kdwpNewCommand(64, 100);
  out.writeByte(policy);
  out.writeInt(1);
  out.writeByte(KDWP_VM_START);
  out.writeId(0);
  out.writeId(e.threadId);
  kdwpSendCommand(out);
  applyPolicy(policy, e);
}

void omKdwp_sendVmDeath() {
  if (!requested(KDWP_VM_DEATH)) return;
  omKdwpOutStream out = kdwpNewCommand(64, 100);
  out.writeByte(KDWP_SUSPEND_ALL);
  out.writeInt(1);
  out.writeByte(KDWP_VM_DEATH);
  out.writeId(0);
  kdwpSendCommand(out);
}

void omKdwp_reportLoadedClasses() {
  if (!requested(KDWP_CLASS_PREPARE)) return;
  NameTable* table = vmClassTable();
  for (std::uint32_t b = 0; b < table->bucketCount; ++b) {
    // Goes through the whole class table, bucket by bucket, so that classes loaded before the
    // request are announced too. The events are reported directly, not queued, which is why a
    // local record is enough.
    for (ClassRecord* c = fromVmWord<ClassRecord>(table->buckets[b]); c; c = c->next ? c->next.get() : nullptr) {
      EventRecord e;
      e.kind = KDWP_CLASS_PREPARE;
      e.threadId = omKdwp_threadId(currentThread());
      e.clazz = c;
      reportThreadEvent(e);
    }
  }
}

void omKdwp_postClassPrepare(ClassRecord* clazz, VmThread*) {
  if (!requested(KDWP_CLASS_PREPARE)) return;
  EventRecord& e = allocEvent();
  e.kind = KDWP_CLASS_PREPARE;
  e.threadId = omKdwp_threadId(currentThread());
  e.clazz = clazz;
  postEvent(e);
}

void omKdwp_postThreadStart(VmThread* thread) {
  if (!requested(KDWP_THREAD_START)) return;
  EventRecord& e = allocEvent();
  e.kind = KDWP_THREAD_START;
  e.threadId = omKdwp_threadId(thread);
  postEvent(e);
}

// Reported at once and not queued: an event waiting on the current thread's queue might not be
// reached again if that thread is the one ending.
void omKdwp_reportThreadEnd(VmThread* thread) {
  if (!requested(KDWP_THREAD_DEATH)) return;
  EventRecord e;
  e.kind = KDWP_THREAD_DEATH;
  e.threadId = omKdwp_threadId(thread);
  reportMatched(KDWP_THREAD_DEATH, e);
}

void omKdwp_processThreadEvents(VmThread* thread) {
  ThreadDebugState& d = debugStateOf(thread);
  std::uint32_t link = d.eventQueue;
  // The queue is detached first, so events posted during reporting start a new one and are not
  // mixed into this walk.
  d.eventQueue = 0;
  // The bound protects the index when a link outlasts the pool, as after kdwpResetEvents has
  // emptied it.
  while (link && link <= events.size()) {
    EventRecord& e = events[link - 1];
    // The next link is read before the release, after which the slot may be reused. Events are
    // released even when the link is down, or their slots would stay occupied.
    link = e.next;
    e.next = 0;
    if (kdwp().active) reportThreadEvent(e);
    releaseEvent(e);
  }
}

void omKdwp_handleBreakpoint(VmThread* thread) {
  std::uint8_t* site = vmRegisters.ip;
  Request* hit = nullptr;
  Modifier* location = nullptr;
  for (Request& r : requests) {
    if (!r.inUse || r.kind != KDWP_BREAKPOINT) continue;
    for (Modifier& m : r.modifiers) {
      if (m.kind == MOD_LOCATION_ONLY && m.site == site) {
        hit = &r;
        location = &m;
        break;
      }
    }
    if (hit) break;
  }
  if (!hit) throwByClassName("java/lang/VirtualMachineError");
  ThreadDebugState& d = debugStateOf(thread);
  // The real opcode is copied before the report, because reportMatched may free a one-shot request
  // and with it the modifier that location points to.
  d.coveredOpcode = location->savedOpcode;
  d.resumeAtBreakpoint = 1;
  vmRegisters.timeslice = 0;
  EventRecord e;
  e.kind = KDWP_BREAKPOINT;
  e.threadId = omKdwp_threadId(thread);
  fillLocation(e, vmRegisters.fp->method.get(), currentOffset());
  // Every breakpoint request at this place has its say; the event carries those that fire.
  reportMatched(KDWP_BREAKPOINT, e);
}

// Returns true when reporting the step has made another thread current, so that the caller must
// not simply go on with this one. Native methods and hidden packages do not end a step.
bool omKdwp_checkSingleStep(VmThread* thread) {
  ThreadDebugState& d = debugStateOf(thread);
  FrameHeader* frame = vmRegisters.fp;
  MethodRecord* method = frame->method.get();
  if (!method->code || (method->accessFlags & ACC_NATIVE)) return false;
  auto offset = static_cast<std::int32_t>(currentOffset());
  if (!stepEnds(d, frame, offset) || omKdwp_isHiddenPackage(method->clazz.get())) return false;
  EventRecord e;
  e.kind = KDWP_SINGLE_STEP;
  e.threadId = omKdwp_threadId(thread);
  e.stepSize = d.stepSize;
  e.stepDepth = d.stepDepth;
  fillLocation(e, method, offset);
  // Events already queued, such as a class prepare, go out before the step so that the debugger
  // sees them in order. Reporting them may break the link, hence the check that follows.
  if (d.eventQueue) omKdwp_processThreadEvents(thread);
  if (!kdwp().active) return false;
  // A breakpoint where the step ends is not met again by this arrival: the thread has
  // stopped there for the debugger already, and resumes with the instruction it covers.
  if (Modifier* m = breakpointAt(vmRegisters.ip)) {
    d.coveredOpcode = m->savedOpcode;
    d.resumeAtBreakpoint = 1;
  }
  reportMatched(KDWP_SINGLE_STEP, e);
  if (currentThread() == thread) return false;
  vmRegisters.timeslice = 0;
  return true;
}

// The address must carry a breakpoint, otherwise an error is thrown. The method must have code, as
// its address is computed without a check.
std::uint8_t omKdwp_getOriginalOpcode(MethodRecord* method, std::uint32_t offset) {
  std::uint8_t* site = fromVmWord<std::uint8_t>(method->code) + offset;
  if (Modifier* m = breakpointAt(site)) return m->savedOpcode;
  throwByClassName("java/lang/VirtualMachineError");
}

// Changes the opcode under a breakpoint while the patch stays in the code. All records at the
// address are updated, since freeRequest may restore from whichever remains last; false means that
// no breakpoint covers it.
bool kdwpStoreCoveredOpcode(std::uint8_t* site, std::uint8_t opcode) {
  bool found = false;
  for (Request& r : requests) {
    if (!r.inUse || r.kind != KDWP_BREAKPOINT) continue;
    for (Modifier& m : r.modifiers) {
      if (m.kind == MOD_LOCATION_ONLY && m.site == site) {
        m.savedOpcode = opcode;
        found = true;
      }
    }
  }
  return found;
}

// True means that the method has been switched to its loaded code so the throwing instruction can
// run again there. This is done only if an exception request may want the event and the
// instruction is a fused one.
bool omKdwp_rerunFusedThrow(std::uint32_t throwable) {
  FrameHeader* frame = vmRegisters.fp;
  if (!frame || !mayReportException(fromVmWord<JavaObject>(throwable)->clazz.get())) return false;
  MethodRecord* method = frame->method.get();
  if ((method->accessFlags & ACC_NATIVE) || !method->code) return false;
  auto* code = fromVmWord<std::uint8_t>(method->code);
  // The next line uses the distance from the start of the code as an offset, so the instruction
  // pointer must lie inside this method.
  if (vmRegisters.ip < code || vmRegisters.ip >= code + method->codeLength) return false;
  if (!isFusedInstruction(method, static_cast<std::uint32_t>(vmRegisters.ip - code))) return false;
  runLoadedCode(method);
  return true;
}

// A null catchFrame means that the exception is uncaught, and catchOffset is then not used.
// Otherwise that offset is translated to the loaded code, the form in which the debugger knows
// locations.
void omKdwp_reportException(std::uint32_t throwable, FrameHeader* frame, const std::uint8_t* ip,
                            FrameHeader* catchFrame, std::uint32_t catchOffset) {
  VmThread* thread = currentThread();
  if (!requested(KDWP_EXCEPTION) || !thread || !thread->javaThread || !frame) return;
  EventRecord e;
  e.kind = KDWP_EXCEPTION;
  e.threadId = omKdwp_threadId(thread);
  MethodRecord* method = frame->method.get();
  KdwpFrame at{frame, ip};
  fillLocation(e, method, kdwpFrameOffset(at));
  auto* object = fromVmWord<JavaObject>(throwable);
  e.exceptionClass = object->clazz.get();
  e.exceptionId = omKdwp_getObjectId(object);
  e.caught = catchFrame != nullptr;
  e.uncaught = !e.caught;
  if (catchFrame) {
    e.catchMethod = catchFrame->method.get();
    e.catchOffset = loadedCodeOffset(e.catchMethod, catchOffset);
  }
  reportMatched(KDWP_EXCEPTION, e);
}

}  // namespace quor
