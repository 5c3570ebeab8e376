// WexGUIEvent.notifyDone called as the VM calls it: the response callback gets the words
// of the Java event, and while it runs the event object is held as a temporary root (the
// callback may allocate and so collect); a callback word the toolkit never posted is not
// called.
#include <gtest/gtest.h>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_toolkit.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/temporary_roots.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/tests/vm_test_support.h"

extern "C" void Java_com_ombrel_wex_AbstractWexGUIEvent_nativeInit();
extern "C" void Java_javax_microedition_lcdui_WexGUIEvent_notifyDone();

namespace quor {
namespace {

JavaObject* gEvent = nullptr;
bool gEventWasRoot = false;
std::int32_t gResponse[7] = {};
int gCalls = 0;

void findEventRoot(RootKind kind, void* variable, std::uintptr_t*, void*) {
  if (kind == ROOT_POINTER && *static_cast<void**>(variable) == gEvent) gEventWasRoot = true;
}

void recordResponse(const std::int32_t* response) {
  ++gCalls;
  std::copy(response, response + 7, gResponse);
  forEachRoot(findEventRoot, nullptr);
}

std::int32_t acceptEverything(WexResponseCallback, WexEventRecord*) { return 1; }

class NotifyDone : public ::testing::Test {
 protected:
  void SetUp() override {
    const WexPlatformOps* ops = wextest::freshHost();
    test::startVmWithOneThread();  // after the host, which resets the VM's sections too
    ASSERT_EQ(wexToolkit_start(0, nullptr, ops), 0);
    wexSetEventListener(acceptEverything);
    ASSERT_EQ(call(&Java_com_ombrel_wex_AbstractWexGUIEvent_nativeInit, nullptr), 1u);
    gCalls = 0;
    gEventWasRoot = false;
  }
  // Runs a native with the object (when not null) as its one argument; the result word.
  std::uint32_t call(void (*native)(), JavaObject* argument) {
    std::uint16_t words = argument ? 1 : 0;
    MethodRecord* method = test::fakeMethod("java/lang/Object", words, words, 0);
    method->accessFlags = ACC_NATIVE | METHOD_NATIVE_BOUND | (argument ? 0 : ACC_STATIC);
    method->code = toVmWord(reinterpret_cast<void*>(native));
    std::uint32_t* entry = vmRegisters.sp;
    if (argument) *++vmRegisters.sp = toVmWord(argument);
    EXPECT_EQ(catchVmThrow([&] { invokeNativeMethod(method); }), 0u);
    std::uint32_t result = vmRegisters.sp > entry ? *vmRegisters.sp : 0;
    vmRegisters.sp = entry;
    return result;
  }
  JavaObject* newEvent(std::uint32_t responseWord) {
    JavaObject* event = allocInstance(getClass("javax/microedition/lcdui/WexGUIEvent"));
    const char* names[] = {"eventID", "componentHandle", "type", "param1", "param2", "param3", "param4"};
    for (int i = 0; i < 7; ++i) setIntFieldByName(names[i], "I", event, 0x10009 + i);
    setIntFieldByName("responseHandler", "I", event, static_cast<std::int32_t>(responseWord));
    return event;
  }
};

TEST_F(NotifyDone, TheCallbackGetsTheEventWordsWhileTheEventIsARoot) {
  ASSERT_EQ(wexComponent_postEventFull(recordResponse, 0, -1, 0x10009, 1, 2, 3, 4), 1);
  gEvent = newEvent(wexFunctionWord(recordResponse));
  call(&Java_javax_microedition_lcdui_WexGUIEvent_notifyDone, gEvent);
  ASSERT_EQ(gCalls, 1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(gResponse[i], 0x10009 + i) << i;
  EXPECT_TRUE(gEventWasRoot);
  gEventWasRoot = false;
  forEachRoot(findEventRoot, nullptr);
  EXPECT_FALSE(gEventWasRoot) << "the root ends with the call";
}

TEST_F(NotifyDone, ACallbackWordTheToolkitNeverPostedIsNotCalled) {
  gEvent = newEvent(wexFunctionWord(recordResponse));
  call(&Java_javax_microedition_lcdui_WexGUIEvent_notifyDone, gEvent);
  EXPECT_EQ(gCalls, 0);
}

}  // namespace
}  // namespace quor
