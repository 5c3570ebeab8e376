// Throwing Java exceptions from VM code. A throw is a C++ exception (VmThrow) caught
// by the innermost VM catch frame; the throwable itself travels in the catch frame's
// slot so that the collector can still find it.
#pragma once

#include <cstdint>

namespace quor {

struct VmThrow {
  std::uint32_t throwable;  // a JavaObject address
};

// The preallocated OutOfMemoryError (also the stack-overflow throwable); 0 before start-up made it.
extern std::uint32_t vmPreallocatedOutOfMemoryError;

// Throws the preallocated OutOfMemoryError; fatal "THROW called with NULL" before it exists.
[[noreturn]] void throwOutOfMemoryError();
// Creates the named throwable with the message and throws it. Linkage errors are
// never thrown to Java code: creating one ends the VM ("<name>: <message>.").
[[noreturn]] void throwWithMessage(const char* className, const char* message);
// Throws the given throwable; fatal "THROW called with NULL" for 0.
[[noreturn]] void throwThrowable(std::uint32_t throwable);

}  // namespace quor
