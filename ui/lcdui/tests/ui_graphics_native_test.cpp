// UIGraphics.nativeInit called as the VM calls it: the library's UIGraphics carries the
// seven int fields the graphics natives read (a missing one would end the run), so the
// native answers 0, in every run.
#include <gtest/gtest.h>

#include "vm/native/native_invoke.h"
#include "vm/tests/vm_test_support.h"
#include "vm/support/vm_fatal.h"

extern "C" void Java_javax_microedition_lcdui_UIGraphics_nativeInit();

namespace quor {
namespace {

TEST(UIGraphicsNative, FindsTheSevenFieldsInEveryRun) {
  for (int run = 0; run < 2; ++run) {
    test::startVmWithOneThread();
    MethodRecord* m = test::fakeMethod("java/lang/Object", 0, 0, 1);
    m->accessFlags = ACC_NATIVE | METHOD_NATIVE_BOUND | ACC_STATIC;
    m->code = toVmWord(reinterpret_cast<void*>(&Java_javax_microedition_lcdui_UIGraphics_nativeInit));
    std::uint32_t* entry = vmRegisters.sp;
    std::uint32_t thrown = 1;
    try {
      thrown = catchVmThrow([&] { invokeNativeMethod(m); });
    } catch (const VmExit&) {
      FAIL() << "the run ended: " << test::capturedAlerts();
    }
    EXPECT_EQ(thrown, 0u);
    ASSERT_EQ(vmRegisters.sp, entry + 1);
    EXPECT_EQ(static_cast<std::int32_t>(*vmRegisters.sp), 0) << "run " << run;
  }
}

}  // namespace
}  // namespace quor
