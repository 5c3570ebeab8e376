// Throwables: creation by class name with a backtrace, throwing from VM code, and the
// dispatch that unwinds Java frames to a handler.
//
// A throw is a C++ exception (VmThrow) caught by the innermost VM catch frame
// (catchVmThrow, or the interpreter's loop), so destructors run and no lock stays
// held. It must never cross a C library callback.
#pragma once

#include <cstdint>
#include <string>

#include "vm/rom/vm_records.h"

namespace quor {

struct FrameHeader;

struct VmThrow {
  std::uint32_t throwable;  // a JavaObject address
};

// The preallocated OutOfMemoryError (also the stack-overflow throwable); 0 before start-up made it.
extern std::uint32_t vmPreallocatedOutOfMemoryError;

// Throws the preallocated OutOfMemoryError; fatal "THROW called with NULL" before it exists.
[[noreturn]] void throwOutOfMemoryError();
// Throws the given throwable; fatal "THROW called with NULL" for 0.
[[noreturn]] void throwThrowable(std::uint32_t throwable);
// Creates the named throwable (no message) and throws it.
[[noreturn]] void throwByClassName(const char* className);
// Creates the named throwable with the message and throws it; without memory for the
// message String it throws without one. Linkage errors are never thrown to Java code:
// creating one ends the VM ("<name>: <message>.").
[[noreturn]] void throwWithMessage(const char* className, const char* message);

// A new instance with its backtrace; the message is not stored.
JavaObject* newThrowableByName(const char* className, JavaString* message);
void fillBacktrace(JavaObject* throwable);
// The same from a frame below the current one (the current frames stay in place).
void fillBacktraceFrom(JavaObject* throwable, FrameHeader* top, const std::uint8_t* ip);
// As newThrowableByName, with the text made into its detail message (none without memory).
JavaObject* newThrowableWithMessage(const char* className, const char* message);
// "\tat class.method(+offset)" lines of the backtrace, through the alert sink's console.
void printBacktrace(JavaObject* throwable, void (*line)(const char* text));
// The backtrace lines through the VM's report sink (Throwable.printStackTrace).
void reportBacktrace(JavaObject* throwable);
// Frames of a system class's non-public methods print as "<internal method>".
bool hideFrameInBacktrace(const ClassRecord* clazz, const MethodRecord* method);
JavaString* throwableMessage(JavaObject* throwable);
// "<class>", or "<class>: <message>" when it has one: class name in internal form,
// message as javaStringText (non-ASCII kept).
std::string throwableText(JavaObject* throwable);
// "Uncaught exception <throwableText>.\n" through the report sink.
void reportUncaughtException(std::uint32_t throwable);

// Runs body as a VM catch frame: 0 when it returns, else the caught throwable.
template <typename Body>
std::uint32_t catchVmThrow(Body body) {
  try {
    body();
  } catch (const VmThrow& thrown) {
    return thrown.throwable;
  }
  return 0;
}

// Raises java/lang/NoSuchFieldError or NoSuchMethodError for an unresolvable member
// reference ("No such field <name>.<signature>"); both are linkage errors and end the VM.
[[noreturn]] void throwNoSuchMemberError(ConstantPool* pool, std::uint32_t index);

// A runCustomCode frame's callback gets {frame, address of operand slot 0}.
struct CustomCodeFrameRef {
  FrameHeader* frame;
  std::uint32_t* slot;
};
using CustomCodeCallback = void (*)(CustomCodeFrameRef* ref);

// Resumes at a handler, or reports the throwable as uncaught and ends the thread
// (ending the VM with 127 when no thread is left). nativeCall: the current ip already
// points past the invoke.
void dispatchException(std::uint32_t* throwableSlot, bool nativeCall = false);
const HandlerEntry* findHandlerEntry(ClassRecord* clazz, const HandlerTable* table, JavaObject* throwable,
                                     std::uint32_t offset);

// Where uncaught-exception reports go (the VM log takes them over later).
using VmReportSink = void (*)(const char* text);
void setVmReportSink(VmReportSink sink);

}  // namespace quor
