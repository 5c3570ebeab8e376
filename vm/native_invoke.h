// Native method invocation and the stack-style native interface: a native is a
// function without parameters that reads its arguments from the parameter base and
// leaves its result for finishNativeCall, which replaces the arguments with it.
#pragma once

#include <cstdint>

#include "vm/vm_records.h"

namespace quor {

using NativeFunction = void (*)();

// Calls m's function with its arguments on the operand stack; afterwards they are
// replaced by the result. A native without a function ends the run.
void invokeNativeMethod(MethodRecord* method);
[[noreturn]] void failNativeNotFound(MethodRecord* method);

// The running native's arguments: word i of the parameter area (0 = receiver of an
// instance native, else the first argument).
std::uint32_t nativeParameter(std::uint32_t index);
std::int32_t nativeIntParameter(std::uint32_t index);
std::int64_t nativeLongParameter(std::uint32_t index);
JavaObject* nativeObjectParameter(std::uint32_t index);

void pushIntResult(std::int32_t value);
void pushLongResult(std::int64_t value);
void pushObjectResult(const void* object);

}  // namespace quor
