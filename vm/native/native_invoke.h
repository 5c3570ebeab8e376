// Native method invocation: how every native, whatever interface it uses, is entered
// and left.
//
// A native is a function without parameters. invokeNativeMethod sets up a native call
// record (the running method, its parameter base, the in-native flag) around it,
// resets the argument interface's pin table before it and releases it after it,
// however the native ends. Two ways of leaving results exist side by side:
//
// - The result convention (most natives): read arguments with nativeParameter and
//   friends, leave the result with push*Result; afterwards invokeNativeMethod replaces
//   the arguments with the result words.
// - The operand-stack convention: a native that takes the stack over (popDoubleArgument,
//   the handle interface's popArguments and return functions, the argument interface's
//   return functions, or any change of sp it makes itself) leaves sp where it wants it;
//   result words recorded with push*Result are then pushed on top of what it left.
//
// Exceptions leave a native in three ways: a VmThrow (throwByClassName and friends),
// which abandons the native at once; a pending exception (class name and message
// recorded on the thread, see setPendingNativeException), thrown by finishNativeCall
// once the native has returned; and a dispatched throwable (nativeThrow and the object
// creators of the stack-style interface), thrown as soon as the native returns.
//
// The parameter base lies on the thread's stack chunk: it is kept as a derived root for
// the length of the call, so it stays right should the collector ever move chunks.
#pragma once

#include <cstdint>

#include "vm/rom/vm_records.h"

namespace quor {

struct VmThread;

using NativeFunction = void (*)();

// Calls the method's native function; a method without one ends the run with
// "Native method '%s::%s' not found".
void invokeNativeMethod(MethodRecord* method);
[[noreturn]] void failNativeNotFound(MethodRecord* method);

// The epilogue: clears the in-native flag and, when the calling thread has a pending
// exception, throws it (zeroing the first two argument words that lie at or below sp).
// Handle-style natives run it through their return functions; invokeNativeMethod runs
// it for every native that did not.
void finishNativeCall();
// For the running native, recomputes the parameter base from sp (as on entry) and sets
// the in-native flag again: a native that calls back after the epilogue.
void enterNativeFrame();

// State of the running native call (false / null outside one).
bool nativeCallActive();     // the in-native flag
MethodRecord* currentNativeMethod();
bool currentNativeIsStatic();
// Address of parameter 0: the receiver of an instance native, the word below the first
// argument of a static one, so that index 1 is the first declared argument in both.
std::uint32_t* nativeParameterBase();
// Outside a native call (a cleanup callback of the collector), parameter 0 is the
// word at slot: the object being reclaimed. Null ends it.
void setNativeCleanupSlot(std::uint32_t* slot);
// Argument words of the running native without the receiver.
std::uint32_t nativeDeclaredArgumentWords();

// Records a pending exception on the current thread. The texts are copied (a class
// name up to 255 bytes, a message up to 511), so a native may pass a buffer of its own
// stack; message may be null.
void setPendingNativeException(const char* className, const char* message);

// Hands a throwable to the running native's caller: it is thrown when the native
// returns (outside a native call it is thrown at once). A second one while the first
// is waiting is dropped: the first is the cause.
void dispatchFromNative(std::uint32_t throwable);

// The running native takes the operand stack over: its arguments are its own to pop.
void nativeTakesOperandStack();

// The address of argument words first .. first + count - 1 of the running native,
// counted from its first argument word (0 = the receiver of an instance native, else
// the first argument). Words outside the method's arguments (its record's argument
// words, receiver included) end the run with a fatal error that names the native, the
// interface that asked (reader) and the index it was given (asked), so an accessor
// called with a wrong index fails at its first call instead of reading a neighbour's
// word. Outside a native call (a cleanup callback) only word 0 exists.
std::uint32_t* checkedArgumentWords(std::int64_t first, std::uint32_t count, const char* reader, std::int32_t asked);

// Word i of the running native's arguments counted from its first argument word
// (0 = the receiver of an instance native, else the first argument); checked as above.
std::uint32_t nativeParameter(std::uint32_t index);
std::int32_t nativeIntParameter(std::uint32_t index);
std::int64_t nativeLongParameter(std::uint32_t index);
JavaObject* nativeObjectParameter(std::uint32_t index);

// The result of the result convention (the last call wins).
void pushIntResult(std::int32_t value);
void pushLongResult(std::int64_t value);
void pushLongResult(std::uint32_t low, std::uint32_t high);
void pushObjectResult(const void* object);

// Operand-stack convention: pops two words as a double (low word deeper).
double popDoubleArgument();

// Native functions of classes loaded from class files: the platform's extra native
// table, which is empty here, so every such native is missing when called.
NativeFunction lookupExtraNative(ClassRecord* clazz, const char* methodName);

}  // namespace quor
