// Runs a static native as the VM calls it: the argument words on the operand stack of a
// started VM thread, then what it left: the thrown exception's class and message, or its
// result word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/tests/vm_test_support.h"

namespace quor::test {

struct NativeOutcome {
  std::string thrown, message;
  bool pushed = false;
  std::int32_t result = 0;
};

inline NativeOutcome callStaticNative(void (*native)(), const std::vector<std::uint32_t>& words = {}) {
  auto count = static_cast<std::uint16_t>(words.size());
  MethodRecord* method = fakeMethod("java/lang/Object", count, count, 0);
  method->accessFlags = ACC_NATIVE | METHOD_NATIVE_BOUND | ACC_STATIC;
  method->code = toVmWord(reinterpret_cast<void*>(native));
  std::uint32_t* entry = vmRegisters.sp;
  for (std::uint32_t word : words) *++vmRegisters.sp = word;
  NativeOutcome outcome;
  std::uint32_t thrown = catchVmThrow([&] { invokeNativeMethod(method); });
  if (thrown) {
    outcome.thrown = classNameOf(thrown);
    JavaString* message = throwableMessage(fromVmWord<JavaObject>(thrown));
    char text[64];
    outcome.message = message ? getStringContentsSafely(message, text, sizeof text) : "(none)";
  } else if (vmRegisters.sp > entry) {
    outcome.pushed = true;
    outcome.result = static_cast<std::int32_t>(*vmRegisters.sp);
  }
  vmRegisters.sp = entry;
  return outcome;
}

inline std::uint32_t word(std::int32_t value) { return static_cast<std::uint32_t>(value); }

}  // namespace quor::test
