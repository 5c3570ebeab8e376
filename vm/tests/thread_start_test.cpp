// The main thread's bootstrap, a started thread's first frame, and debugger suspension.
#include <gtest/gtest.h>

#include "vm/execution/thread_start.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// Each test starts on a fresh VM with one current thread. The interpreter does not run here, so
// runCustomStep performs the one bootstrap instruction by hand.
class ThreadStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startVmWithOneThread();
    setVmAlertSink(test::captureAlert);
    test::capturedAlerts().clear();
  }
  void TearDown() override { setVmAlertSink(nullptr); }
  // What the interpreter does at the custom-code instruction.
  void runCustomStep() {
    // Operand 0 is a callback address in a custom-code frame alone, so the method is checked
    // before the word is used. A failed ASSERT leaves this helper but not the calling test.
    ASSERT_EQ(vmRegisters.fp->method.get(), runCustomCodeMethod());
    auto step = reinterpret_cast<CustomCodeCallback>(static_cast<std::uintptr_t>(vmRegisters.fp->operands()[0]));
    step(nullptr);
  }
};

// The thread starts in a custom-code frame, and main is entered when its callback runs. That is
// why the frame is examined both before and after the step.
TEST_F(ThreadStartTest, MainThreadBootsIntoMain) {
  JavaArray* args = allocArray(getClass("[Ljava/lang/String;"), 1);
  VmThread* main = initThreading(getClass("javax/microedition/midlet/MIDlet"), args);
  EXPECT_EQ(currentThread(), main);
  EXPECT_EQ(main->state, THREAD_RUNNABLE);
  EXPECT_EQ(liveThreadCount(), 1u);
  auto* javaThread = fromVmWord<JavaObject>(main->javaThread);
  EXPECT_EQ(javaThread->fields[0], 5u);
  auto* name = fromVmWord<JavaArray>(javaThread->fields[3]);
  // The name is a char array without a terminator, so the string is built with its length.
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name->chars()), name->length), u"Thread-0");
  EXPECT_EQ(vmRegisters.fp->syncObject, KILLTHREAD);
  runCustomStep();
  MethodRecord* entered = vmRegisters.fp->method.get();
  EXPECT_EQ(entered->nameTypeKey, wellKnownClasses()->mainNameType);
  EXPECT_EQ(vmRegisters.lp[0], toVmWord(args));
  EXPECT_EQ(vmRegisters.fp->previousIp, KILLTHREAD);
  // The bootstrap frame is gone after the step: main is the bottom frame, and its return address
  // is the KILLTHREAD marker.
  EXPECT_EQ(vmRegisters.fp->previous.word, 0u);
  EXPECT_EQ(vmRegisters.fp->syncObject, KILLTHREAD);
}

TEST_F(ThreadStartTest, MainClassWithoutMainEndsTheThreadOnly) {
  initThreading(getClass("java/lang/Object"), nullptr);
  // The missing main is noticed in this step and not in initThreading. It ends the thread without
  // a fatal exit, so no exit frame is needed.
  runCustomStep();
  EXPECT_EQ(test::capturedAlerts(), "ALERT: Class does not contain 'main' function\n");
  EXPECT_EQ(currentThread(), nullptr);
  EXPECT_EQ(liveThreadCount(), 0u);
}

TEST_F(ThreadStartTest, StartedThreadGetsItsFirstFrameWithoutRunning) {
  VmThread* self = currentThread();
  FrameHeader* selfFrame = vmRegisters.fp;
  JavaObject* receiver = allocInstance(getClass("java/lang/Thread"));
  VmThread* t = createVmThread(receiver);
  MethodRecord* run = lookupMethodByKey(getClass("java/lang/Thread"), wellKnownClasses()->runNameType, nullptr);
  ASSERT_NE(run, nullptr);
  // The frame is built on the new thread's own stack and reached through its savedFp. The running
  // thread's registers must stay as they were.
  prepareThreadRun(t, run, receiver);
  EXPECT_EQ(currentThread(), self);
  EXPECT_EQ(vmRegisters.fp, selfFrame);
  auto* frame = fromVmWord<FrameHeader>(t->savedFp);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->method.get(), run);
  EXPECT_EQ(frame->previousIp, KILLTHREAD);
  EXPECT_EQ(frame->syncObject, KILLTHREAD);
}

TEST_F(ThreadStartTest, DebuggerSuspensionNests) {
  VmThread* t = test::newSuspendedThread();
  // Puts the thread on the run queue, so the null result below is due to the debugger's
  // suspension.
  resumeThread(t);
  debugSuspendThread(t);
  debugSuspendThread(t);
  EXPECT_EQ(takeNextRunnableThread(), nullptr);
  // The first resume only lowers the count from two to one, so the flag has to stay set.
  debugResumeThread(t);
  EXPECT_TRUE(t->state & THREAD_DEBUG_SUSPENDED);
  debugResumeThread(t);
  EXPECT_FALSE(t->state & THREAD_DEBUG_SUSPENDED);
  EXPECT_EQ(takeNextRunnableThread(), t);
}

TEST_F(ThreadStartTest, ADebuggerReleaseTakesBackEverySuspension) {
  VmThread* t = test::newSuspendedThread();
  resumeThread(t);
  for (int i = 0; i < 3; ++i) debugSuspendThread(t);
  // One release undoes all three suspensions, where debugResumeThread would take back one.
  debugReleaseThread(t);
  EXPECT_FALSE(t->state & THREAD_DEBUG_SUSPENDED);
  EXPECT_EQ(t->debugSuspendCount, 0u);
  EXPECT_EQ(takeNextRunnableThread(), t);
  debugReleaseThread(t);  // nothing to take back
  // The thread was already taken off the queue above, so finding it again would mean that the
  // second release had queued it once more.
  EXPECT_EQ(takeNextRunnableThread(), nullptr);
}

}  // namespace
}  // namespace quor
