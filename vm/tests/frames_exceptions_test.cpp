// Frames and chunks, throwable creation, and exception dispatch through handlers,
// synchronized frames and uncaught ends.
#include <gtest/gtest.h>

#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// Drives frame pushing, popping and exception dispatch directly against the global vmRegisters,
// moving ip by hand to pretend that code has advanced. Each test starts on a fresh VM with one
// thread, then usually builds fake methods, pushes frames with call() and checks the registers,
// chunks or monitors left behind. Alerts and reports go to the same capture buffer, so a test sees
// both kinds of text in the order they were written.
class FramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    self_ = test::startVmWithOneThread();
    setVmAlertSink(test::captureAlert);
    setVmReportSink(test::captureAlert);
    // The buffer is shared between tests and some compare its whole content, so it has to start
    // empty.
    test::capturedAlerts().clear();
  }
  void TearDown() override {
    setVmAlertSink(nullptr);
    setVmReportSink(nullptr);
  }
  // Pushes the arguments and a frame for m; the bottom frame gets previous ip 1.
  FrameHeader* call(MethodRecord* m, std::uint32_t firstArgument = 7) {
    // sp points at the last word in use, hence the increment before the store. With two argument
    // words the values pushed are 7 and 8.
    for (std::uint32_t i = 0; i < m->argumentWords; ++i) *++vmRegisters.sp = firstArgument + i;
    pushMethodFrame(m);
    return vmRegisters.fp;
  }
  HandlerTable* handlers(std::initializer_list<HandlerEntry> entries) {
    // One word for the count plus two words per entry, so a table of two entries takes 5 words.
    auto* table = reinterpret_cast<HandlerTable*>(allocPermanent(1 + 2 * static_cast<std::uint32_t>(entries.size())));
    table->count = static_cast<std::uint32_t>(entries.size());
    std::uint32_t i = 0;
    for (const HandlerEntry& e : entries) table->entries[i++] = e;
    return table;
  }
  VmThread* self_;
};

// The method has 4 local words, 2 of them arguments, and room for 3 operands. The pushed arguments
// are not moved: lp points at the first of them and the frame header follows the fourth local.
TEST_F(FramesTest, ArgumentsBecomeLocalsInPlace) {
  MethodRecord* m = test::fakeMethod("java/lang/Object", 4, 2, 3);
  std::uint32_t* before = vmRegisters.sp;
  FrameHeader* frame = call(m);
  EXPECT_EQ(vmRegisters.lp, before + 1);
  EXPECT_EQ(vmRegisters.lp[0], 7u);
  EXPECT_EQ(vmRegisters.lp[1], 8u);
  EXPECT_EQ(reinterpret_cast<std::uint32_t*>(frame), vmRegisters.lp + 4);
  EXPECT_EQ(frame->previousIp, KILLTHREAD);
  // An empty operand stack has sp one word below the first operand slot.
  EXPECT_EQ(vmRegisters.sp, frame->operands() - 1);
  EXPECT_EQ(vmRegisters.ip, fromVmWord<std::uint8_t>(m->code));
  popMethodFrame();
  // Popping also drops the arguments, so sp returns to where it was before they were pushed.
  EXPECT_EQ(vmRegisters.sp, before);
  EXPECT_EQ(vmRegisters.fp, nullptr);
}

TEST_F(FramesTest, FrameThatDoesNotFitSpillsToANewChunk) {
  MethodRecord* small = test::fakeMethod("java/lang/Object", 2, 1, 10);
  MethodRecord* big = test::fakeMethod("java/lang/Object", 3, 2, 400);
  call(small);
  std::uint32_t* firstChunk = fromVmWord<std::uint32_t>(self_->firstChunk);
  *++vmRegisters.sp = 41;
  *++vmRegisters.sp = 42;
  // The caller's sp without the two arguments, which is what the pop must restore even though the
  // callee ran in another chunk.
  std::uint32_t* callerSp = vmRegisters.sp - 2;
  FrameHeader* frame = vmRegisters.fp;
  pushMethodFrame(big);
  std::uint32_t* newChunk = fromVmWord<std::uint32_t>(vmRegisters.fp->chunk);
  EXPECT_NE(newChunk, firstChunk);
  // Word 0 of a chunk links to the next one.
  EXPECT_EQ(firstChunk[0], toVmWord(newChunk));
  // The new chunk is sized for this frame: 3 locals, 6 header words and 400 operand words, 409 in
  // all.
  EXPECT_EQ(chunkDataWords(newChunk), 3u + 6 + 400);
  EXPECT_EQ(vmRegisters.lp, chunkData(newChunk));
  // Across chunks the arguments can't become locals in place, so they must have been copied.
  EXPECT_EQ(vmRegisters.lp[0], 41u);
  EXPECT_EQ(vmRegisters.lp[1], 42u);
  popMethodFrame();
  EXPECT_EQ(vmRegisters.sp, callerSp);
  EXPECT_EQ(vmRegisters.fp, frame);
  // A later call reuses the chunk.
  *++vmRegisters.sp = 1;
  *++vmRegisters.sp = 2;
  pushMethodFrame(big);
  EXPECT_EQ(fromVmWord<std::uint32_t>(vmRegisters.fp->chunk), newChunk);
}

TEST_F(FramesTest, ThrowableByNameHasItsBacktrace) {
  MethodRecord* m = test::fakeMethod("java/lang/Object", 1, 0, 2);
  call(m);
  vmRegisters.ip += 5;
  JavaObject* t = newThrowableByName("java/lang/NullPointerException", nullptr);
  EXPECT_EQ(test::classNameOf(toVmWord(t)), "java/lang/NullPointerException");
  auto* backtrace = fromVmWord<JavaArray>(t->fields[1]);
  ASSERT_NE(backtrace, nullptr);
  // One frame gives one pair of words: the method, then the ip offset inside its code, here 5.
  ASSERT_EQ(backtrace->length, 2u);
  EXPECT_EQ(backtrace->data[0], toVmWord(m));
  EXPECT_EQ(backtrace->data[1], 5u);
  std::uint32_t thrown = catchVmThrow([] { throwWithMessage("java/lang/IllegalArgumentException", "bad value"); });
  JavaString* message = throwableMessage(fromVmWord<JavaObject>(thrown));
  ASSERT_NE(message, nullptr);
  char text[32];
  EXPECT_STREQ(getStringContentsSafely(message, text, sizeof text), "bad value");
}

// In these cases the throw never reaches a handler: it ends the VM with a fatal exit and an alert.
// The third names a class that can't be found, and the alert carries that name. Without a message
// the colon part is left out.
TEST_F(FramesTest, LinkageErrorsAndNestedCreationEndTheVm) {
  struct Case {
    void (*make)();
    const char* alert;
  };
  const Case cases[] = {
      {[] { throwWithMessage("java/lang/NoSuchFieldError", "x"); }, "ALERT: java/lang/NoSuchFieldError: x.\n"},
      {[] { throwByClassName("java/lang/VerifyError"); }, "ALERT: java/lang/VerifyError.\n"},
      {[] { throwByClassName("java/lang/NoSuchClassAnywhere"); },
       "ALERT: java/lang/NoSuchClassAnywhere.\n"},
  };
  for (const Case& c : cases) {
    // The previous case ended its VM, so each one needs a new start. self_ is not updated here.
    test::startVmWithOneThread();
    test::capturedAlerts().clear();
    EXPECT_EQ(runInExitFrame(c.make), kFatalExitCode);
    EXPECT_EQ(test::capturedAlerts(), c.alert);
  }
}

TEST_F(FramesTest, HandlerCatchesAtTheThrowingOffset) {
  MethodRecord* m = test::fakeMethod("java/lang/Object", 1, 0, 2, 32);
  // Offset 6 lies outside the first range, 0 to 4, and inside the second, 4 to 10, so control goes
  // to 24 and not 20. The final 0 names no class to match, and the entry still catches this
  // Exception.
  m->handlers = toVmWord(handlers({{0, 4, 20, 0}, {4, 10, 24, 0}}));
  call(m);
  vmRegisters.ip += 6;
  std::uint32_t throwable = toVmWord(allocInstance(getClass("java/lang/Exception")));
  dispatchException(&throwable);
  EXPECT_EQ(vmRegisters.ip, fromVmWord<std::uint8_t>(m->code) + 24);
  // The handler starts with the throwable as its sole operand, whatever was on the stack before.
  EXPECT_EQ(vmRegisters.sp, vmRegisters.fp->operands());
  EXPECT_EQ(*vmRegisters.sp, throwable);
}

TEST_F(FramesTest, UnwindingReleasesASynchronizedFrameOnce) {
  MethodRecord* outer = test::fakeMethod("java/lang/Object", 1, 0, 2, 32);
  outer->handlers = toVmWord(handlers({{0, 32, 30, 0}}));
  MethodRecord* inner = test::fakeMethod("java/lang/Object", 1, 0, 2);
  JavaObject* lock = allocInstance(getClass("java/lang/Object"));
  call(outer);
  vmRegisters.ip += 3;  // the invoke
  call(inner);
  ASSERT_EQ(enterMonitor(lock), MONITOR_OK);
  ASSERT_EQ(enterMonitor(lock), MONITOR_OK);  // held twice: once by the frame, once by code
  // Storing the lock in the frame is what makes unwinding release it; the fake method does not
  // lock anything itself.
  vmRegisters.fp->syncObject = toVmWord(lock);
  std::uint32_t throwable = toVmWord(allocInstance(getClass("java/lang/RuntimeException")));
  dispatchException(&throwable);
  EXPECT_EQ(vmRegisters.ip, fromVmWord<std::uint8_t>(outer->code) + 30);
  // Two enters less one release leave a depth of one, which is the thread's word plus kFastLock.
  EXPECT_EQ(lock->monitor, toVmWord(self_) + kFastLock);  // released exactly once: still held by the code
  EXPECT_EQ(*vmRegisters.sp, throwable);
}

TEST_F(FramesTest, UnownedSynchronizedFrameTurnsIntoIllegalMonitorState) {
  MethodRecord* outer = test::fakeMethod("java/lang/Object", 1, 0, 2, 32);
  outer->handlers = toVmWord(handlers({{0, 32, 30, 0}}));
  MethodRecord* inner = test::fakeMethod("java/lang/Object", 1, 0, 2);
  call(outer);
  vmRegisters.ip += 3;
  call(inner);
  // The frame names a lock that was never entered, so its release fails during unwinding. The new
  // exception replaces the RuntimeException, and the outer handler receives the replacement.
  vmRegisters.fp->syncObject = toVmWord(allocInstance(getClass("java/lang/Object")));
  std::uint32_t throwable = toVmWord(allocInstance(getClass("java/lang/RuntimeException")));
  dispatchException(&throwable);
  EXPECT_EQ(test::classNameOf(*vmRegisters.sp), "java/lang/IllegalMonitorStateException");
}

TEST_F(FramesTest, UncaughtInTheLastThreadEndsTheVm) {
  MethodRecord* shown = test::fakeMethod("java/lang/Object", 1, 0, 2);
  shown->accessFlags |= ACC_PUBLIC;  // a system class's non-public frame would read "<internal method>"
  call(shown);
  std::uint32_t throwable = 0;
  // With no handler left, dispatch ends the thread and leaves through the exit frame, which turns
  // that into a return code.
  int code = runInExitFrame([&] {
    throwable = catchVmThrow([] { throwWithMessage("java/lang/IllegalStateException", "gone"); });
    dispatchException(&throwable);
  });
  EXPECT_EQ(code, kFatalExitCode);
  // The offset is +0 because ip was not moved after the call.
  EXPECT_NE(test::capturedAlerts().find("Uncaught exception java/lang/IllegalStateException: gone.\n\tat java.lang.Object.fake(+0)\n"),
            std::string::npos)
      << test::capturedAlerts();
  EXPECT_EQ(self_->state, THREAD_DEAD);
}

// Both reports of an uncaught throwable (in a thread, and at start-up) go through the
// report sink and keep a non-ASCII message as it was given.
TEST_F(FramesTest, UncaughtReportsKeepANonAsciiMessage) {
  // The message is two characters in five UTF-8 bytes, and they must come out unchanged.
  const std::string expected = "Uncaught exception java/lang/IllegalStateException: \xC3\xBC\xE6\x97\xA5.\n";
  call(test::fakeMethod("java/lang/Object", 1, 0, 2));
  std::uint32_t throwable = catchVmThrow([] { throwWithMessage("java/lang/IllegalStateException", "\xC3\xBC\xE6\x97\xA5"); });
  // Called directly, this writes the message line alone, so the whole buffer can be compared.
  reportUncaughtException(throwable);
  EXPECT_EQ(test::capturedAlerts(), expected);
  test::capturedAlerts().clear();
  runInExitFrame([&] { dispatchException(&throwable); });
  // Dispatch can write more after the message line, such as the stack trace, so only the prefix is
  // compared.
  EXPECT_EQ(test::capturedAlerts().substr(0, expected.size()), expected) << test::capturedAlerts();
}

TEST_F(FramesTest, UncaughtInOneOfTwoThreadsEndsOnlyThatThread) {
  // Must exist before the dispatch: a second live thread is what keeps the VM running, giving code
  // 0 where the last thread would give kFatalExitCode.
  VmThread* other = test::newSuspendedThread();
  call(test::fakeMethod("java/lang/Object", 1, 0, 2));
  std::uint32_t throwable = toVmWord(allocInstance(getClass("java/lang/RuntimeException")));
  EXPECT_EQ(runInExitFrame([&] { dispatchException(&throwable); }), 0);
  EXPECT_EQ(self_->state, THREAD_DEAD);
  EXPECT_TRUE(isVmThreadAlive(other));
}

}  // namespace
}  // namespace quor
