// The debugger agent's shared state and the operations its parts call on each other.
#pragma once

#include <cstdint>
#include <string>

#include "vmhost/kdwp/kdwp_ids.h"
#include "vmhost/kdwp/kdwp_stream.h"
#include "vm/execution/frames.h"
#include "vm/rom/vm_records.h"

namespace quor {

struct VmThread;

constexpr std::int32_t kKdwpDefaultPort = 2800;
constexpr std::int32_t kKdwpAcceptSeconds = 6000;
// How long the rest of a packet may take once its first bytes came.
constexpr std::int32_t kKdwpPacketMs = 5000;
constexpr std::int32_t kKdwpDisconnectMs = 2000;

// Suspend policies.
constexpr std::uint8_t KDWP_SUSPEND_NONE = 0, KDWP_SUSPEND_THREAD = 1, KDWP_SUSPEND_ALL = 2;

// Event kinds.
enum KdwpEventKind : std::uint8_t {
  KDWP_SINGLE_STEP = 1, KDWP_BREAKPOINT = 2, KDWP_FRAME_POP = 3, KDWP_EXCEPTION = 4, KDWP_USER_DEFINED = 5,
  KDWP_THREAD_START = 6, KDWP_THREAD_DEATH = 7, KDWP_CLASS_PREPARE = 8, KDWP_CLASS_UNLOAD = 9,
  KDWP_CLASS_LOAD = 10, KDWP_FIELD_ACCESS = 20, KDWP_FIELD_MODIFICATION = 21, KDWP_EXCEPTION_CATCH = 30,
  KDWP_METHOD_ENTRY = 40, KDWP_METHOD_EXIT = 41, KDWP_VM_START = 90, KDWP_VM_DEATH = 99, KDWP_VENDOR = 100,
};

struct KdwpState {
  int listener = -1;
  int connection = -1;
  bool active = false;
  std::int32_t port = kKdwpDefaultPort;
  std::uint32_t nextPacketId = 0;
  bool resumed = false;       // set by resumes and the handshake
  bool waitForResume = false;  // suspending all threads then waits for a resume
  bool allSuspended = false;
  // The VM waits for a resume at an exception event: its threads count as suspended for
  // the debugger though none is taken off the processor.
  bool heldAtException = false;
  std::uint32_t methodIndexBase = 0;
  std::int32_t classNameOption = 0;
  bool heapInfoSent = false;
  bool consoleEnabled = false;
  bool startSuspended = false;
  std::uint32_t eventMask = 0;
};
KdwpState& kdwp();

// ---- transport ----
omKdwpOutStream kdwpNewCommand(std::uint8_t commandSet, std::uint8_t command);
// Sends a command of the agent's own (nothing once the stream is in error); false on a link failure.
bool kdwpSendCommand(const omKdwpOutStream& out);
// Reads and runs one packet, waiting up to ms (-1 forever); false when nothing was run.
bool kdwpProcessOnePacket(std::int32_t ms);
[[noreturn]] void kdwpExitVm(int code);

// ---- command sets ----
// Runs the handler of the command into reply; false for a set or command the agent has
// no entry for (the caller ends the run).
enum class KdwpDispatch { Handled, UnknownSet, UnknownCommand };
KdwpDispatch kdwpDispatchCommand(omKdwpInStream& in, omKdwpOutStream& out);
void omKdwp_notImplemented(omKdwpInStream& in, omKdwpOutStream& out);

// ---- values, names, frames ----
std::uint8_t omKdwp_typeTag(const ClassRecord* clazz);
std::int32_t omKdwp_classStatus(const ClassRecord* clazz);
std::string kdwpClassSignature(const ClassRecord* clazz);
// The class name as the class-name option asks (a signature or a name hash); honourHash false: always the signature.
void kdwpWriteClassName(omKdwpOutStream& out, const ClassRecord* clazz, bool honourHash);
std::uint32_t kdwpMethodIndex(const MethodRecord* method);
MethodRecord* kdwpMethodAt(ClassRecord* clazz, std::uint32_t index);
void kdwpWriteLocation(omKdwpOutStream& out, const MethodRecord* method, std::int64_t offset);
// Object tag and validity of an object reference word.
bool kdwpIsValidObject(const void* object);
std::uint8_t kdwpObjectTag(const void* object);
void kdwpWriteObjectValue(omKdwpOutStream& out, std::uint32_t ref);
// A primitive or reference value held in one or two words; words[0] is the first slot.
void kdwpWriteValue(omKdwpOutStream& out, std::uint8_t tag, const std::uint32_t* words, bool tagged);
// Reads a value of the tag into words (two for J and D); false for 'V'.
void kdwpReadValue(omKdwpInStream& in, std::uint8_t tag, std::uint32_t* words);
std::uint32_t kdwpValueWords(std::uint8_t tag);

// A thread's frames, topmost first: frame and the ip in it.
struct KdwpFrame {
  FrameHeader* frame;
  const std::uint8_t* ip;
};
// Saves the current thread's registers first. Fills at most max frames; returns the count.
std::uint32_t kdwpThreadFrames(VmThread* thread, KdwpFrame* frames, std::uint32_t max);
std::int64_t kdwpFrameOffset(const KdwpFrame& frame);

// ---- hidden classes ----
bool omKdwp_isHiddenClass(const ClassRecord* clazz);
bool omKdwp_isHiddenPackage(const ClassRecord* clazz);
bool omKdwp_isHiddenField(const FieldRecord* field);
void kdwpResetHiddenPackages();

// ---- threads ----
void kdwpSuspendAll();
// One debugger resume for every thread.
void kdwpResumeAll();
// Every debugger suspension of every thread taken back.
void kdwpReleaseAll();

// ---- events ----
void kdwpResetEvents();
void omKdwp_eventRequestSet(omKdwpInStream& in, omKdwpOutStream& out);
void omKdwp_eventRequestClear(omKdwpInStream& in, omKdwpOutStream& out);
void omKdwp_clearAllBreakpoints(omKdwpInStream& in, omKdwpOutStream& out);
void omKdwp_setSteppingInfo(omKdwpInStream& in, omKdwpOutStream& out);
// After a link failure or at VM end: every breakpoint's opcode back, no requests.
void kdwpFreeAllRequests();
void omKdwp_sendVmStart();
void omKdwp_sendVmDeath();
void omKdwp_reportLoadedClasses();
void omKdwp_postClassPrepare(ClassRecord* clazz, VmThread* current);
void omKdwp_postThreadStart(VmThread* thread);
void omKdwp_reportThreadEnd(VmThread* thread);
void omKdwp_processThreadEvents(VmThread* thread);
void omKdwp_handleBreakpoint(VmThread* thread);
bool omKdwp_checkSingleStep(VmThread* thread);
std::uint8_t omKdwp_getOriginalOpcode(MethodRecord* method, std::uint32_t offset);
bool kdwpStoreCoveredOpcode(std::uint8_t* site, std::uint8_t opcode);
// The current instruction threw: when it is a fused one and an exception request may
// report the exception, its method goes back to its loaded code and the thread to where
// the instruction began, to run it again there, so that the event names the instruction
// of the class file that throws.
bool omKdwp_rerunFusedThrow(std::uint32_t throwable);
void omKdwp_reportException(std::uint32_t throwable, FrameHeader* frame, const std::uint8_t* ip,
                            FrameHeader* catchFrame, std::uint32_t catchOffset);

}  // namespace quor
