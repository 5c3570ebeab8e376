// Native calls through invokeNativeMethod with each of the three native interfaces:
// where parameters are found, how results and exceptions leave, that the pin table
// is released whatever the native does, and that handles are roots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "vm/execution/class_lookup.h"
#include "vm/memory/collector.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/native/handle_interface.h"
#include "vm/memory/heap.h"
#include "vm/memory/heap_area.h"
#include "vm/execution/monitors.h"
#include "vm/rom/rom_image.h"
#include "vm/rom/name_table.h"
#include "vm/native/event_queue_natives.h"
#include "vm/native/native_arguments.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/memory/temporary_roots.h"
#include "vm/tests/vm_test_support.h"
#include "vm/execution/threads.h"

namespace quor {
namespace {

// The body the test's one native function runs.
std::function<void()> nativeBody;
// A method record holds a plain code address, which a lambda with captures doesn't have. This
// function has one and passes the call on to whatever body the test has set.
extern "C" void nativeInterfacesTestNative() { nativeBody(); }
std::function<void()> innerBody;
// A second entry point with its own body, so that one native can call another while its own is
// still running.
extern "C" void nativeInterfacesTestInner() { innerBody(); }

// The alerts of one test are joined here as they come. A test that provokes several in a loop
// clears it before each.
std::string alerts;
void captureAlerts(const char* line) { alerts += line; }

class NativeInterfacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As a started VM does it, with the collector running (roots known).
    test::resetVmDataSections();
    setHeapAreaProvider(nullptr);
    setRequestedHeapSize(512 * 1024);
    initMemorySystem();
    resetRomStatics();
    resetThreading();
    resetMonitorFreeList();
    resetIdentityHashSeed();
    // Made while there is still plenty of room, because when memory has run out a new error object
    // could not be allocated.
    vmPreallocatedOutOfMemoryError = toVmWord(allocInstance(getClass("java/lang/OutOfMemoryError")));
    thread_ = createVmThread(allocInstance(getClass("java/lang/Thread")));
    markThreadStarted(thread_);
    thread_->state = THREAD_RUNNABLE;
    // The thread is made current before the stack is reset, since the tests push arguments through
    // vmRegisters.sp onto this thread's stack.
    setCurrentThread(thread_);
    resetToThreadBottom(0);
    alerts.clear();
    setVmAlertSink(captureAlerts);
  }
  void TearDown() override {
    setVmAlertSink(nullptr);
    // One test turns this on inside its native and doesn't turn it off, so it is undone here for
    // the tests that follow.
    setCollectOnEveryAllocation(false);
    // The bodies capture locals of the test by reference. They are dropped so that none stays
    // callable after those locals are gone.
    nativeBody = nullptr;
    innerBody = nullptr;
  }

  // A bound native of java/lang/Object with that many argument words (receiver included).
  MethodRecord* native(bool isStatic, std::uint16_t argumentWords) {
    // The word count is given for both the arguments and the locals. It includes the receiver, so
    // an instance method with one int has 2.
    MethodRecord* m = test::fakeMethod("java/lang/Object", argumentWords, argumentWords, 0);
    m->accessFlags = ACC_NATIVE | METHOD_NATIVE_BOUND | (isStatic ? ACC_STATIC : 0);
    m->code = toVmWord(reinterpret_cast<void*>(&nativeInterfacesTestNative));
    return m;
  }
  // sp points at the top word, not above it, so it moves before the write. After one push the word
  // is at the old sp + 1.
  void push(std::uint32_t word) { *++vmRegisters.sp = word; }
  JavaString* string(const char* text) { return newStringFromUtf8(text, static_cast<std::uint32_t>(std::strlen(text))); }
  JavaArray* array(ArrayTypeCode code, std::int32_t n) {
    return allocArray(fromVmWord<ClassRecord>(wellKnownClasses()->primitiveArrays[code]), n);
  }
  // Invokes and gives the thrown throwable's class name ("" when none) and its message.
  std::string invoke(MethodRecord* m, std::string* message = nullptr) {
    // invokeNativeMethod raises the native's exception after its epilogue. catchVmThrow turns that
    // into a word, 0 for a normal return.
    std::uint32_t thrown = catchVmThrow([&] { invokeNativeMethod(m); });
    if (!thrown) return "";
    if (message) {
      JavaString* text = throwableMessage(fromVmWord<JavaObject>(thrown));
      char buffer[128] = "";
      *message = text ? getStringContentsSafely(text, buffer, sizeof buffer) : "<none>";
    }
    return test::classNameOf(thrown);
  }
  // Invokes a native that should end the run; the ALERT text.
  std::string fatal(MethodRecord* m) {
    // A fatal error arrives as the C++ exception VmExit. If the native returns instead, the text
    // given back matches no alert, so the caller's comparison fails.
    try {
      invokeNativeMethod(m);
    } catch (const VmExit& exit) {
      EXPECT_EQ(exit.code, kFatalExitCode);
      return alerts;
    }
    return "no fatal error";
  }

  VmThread* thread_ = nullptr;
};

TEST_F(NativeInterfacesTest, ParameterIndexesOfStaticAndInstanceNatives) {
  struct Case {
    bool isStatic;
    std::uint16_t words;
  };
  // The same two arguments are passed with and without a receiver, to show which interfaces skip
  // it when they count.
  for (Case c : {Case{true, 2}, Case{false, 3}}) {
    std::uint32_t* entry = vmRegisters.sp;
    if (!c.isStatic) push(0xAAAA);
    push(11);
    push(22);
    std::int32_t seen[4] = {};
    std::uint32_t declared = 99;
    nativeBody = [&] {
      seen[0] = omHandleIF_getParamAsInt(1);
      seen[1] = omHandleIF_getParamAsInt(2);
      // nativeParameter counts raw words from 0, so the first argument is 0 for a static native
      // and 1 for an instance one. The other two interfaces call it 1 in both cases.
      seen[2] = static_cast<std::int32_t>(nativeParameter(c.isStatic ? 0 : 1));
      seen[3] = omNativeIF_getParamAsInt(2);
      // The pin table counts declared arguments without the receiver, so the three words of the
      // instance call also give 2.
      declared = omNativeIF_pinTable().argumentCount;
      if (!c.isStatic) {
        EXPECT_EQ(omHandleIF_getParamAsInt(0), 0xAAAA);
      }
    };
    EXPECT_EQ(invoke(native(c.isStatic, c.words)), "");
    EXPECT_EQ(seen[0], 11);
    EXPECT_EQ(seen[1], 22);
    EXPECT_EQ(seen[2], 11);
    EXPECT_EQ(seen[3], 22);
    EXPECT_EQ(declared, 2u);
    EXPECT_EQ(vmRegisters.sp, entry) << "a void native leaves no arguments behind";
  }
}

TEST_F(NativeInterfacesTest, NativeBodyOutsideANativeCallEndsTheRun) {
  // The unary plus turns each lambda into a function pointer. Without it the four would have
  // different types and could not share one list.
  for (auto body : {+[] { nativeParameter(0); }, +[] { pushIntResult(1); }, +[] { omHandleIF_getParamAsInt(1); },
                    +[] { omNativeIF_returnInt(1); }}) {
    alerts.clear();
    // Without a running native there are no arguments to read and no place for a result, so each
    // function ends the VM instead of touching the stack.
    EXPECT_THROW(body(), VmExit);
    EXPECT_EQ(alerts, "ALERT: native arguments or result outside a native call\n");
  }
}

TEST_F(NativeInterfacesTest, StaticNativeWithoutArgumentsHasItsBaseAtSp) {
  std::uint32_t* entry = vmRegisters.sp;
  std::uint32_t* base = nullptr;
  std::uint32_t declared = 99;
  nativeBody = [&] {
    // With no argument words the base is the sp at the call itself, and nothing may be read from
    // there.
    base = nativeParameterBase();
    declared = omNativeIF_pinTable().argumentCount;
  };
  invoke(native(true, 0));
  EXPECT_EQ(base, entry);
  EXPECT_EQ(declared, 0u);
}

TEST_F(NativeInterfacesTest, LongParameterTakesTwoIndexes) {
  push(0xAAAA);  // receiver
  push(7);
  // The low word is pushed first and so lies deeper. Reading the two words in the other order
  // would swap the halves of the number.
  push(0x89ABCDEF);  // low word deeper
  push(0x01234567);
  push(9);
  std::int64_t wide = 0;
  std::int32_t after = 0;
  nativeBody = [&] {
    // The long takes indexes 2 and 3, which is why the int after it is number 4.
    wide = omHandleIF_getParamAsLong(2);
    after = omHandleIF_getParamAsInt(4);
    // For an instance native the word index equals the handle index, as the receiver is word 0.
    EXPECT_EQ(nativeLongParameter(2), wide);
  };
  invoke(native(false, 5));
  EXPECT_EQ(wide, 0x0123456789ABCDEF);
  EXPECT_EQ(after, 9);
}

TEST_F(NativeInterfacesTest, ResultsReplaceTheArguments) {
  std::uint32_t* entry = vmRegisters.sp;
  push(0xAAAA);
  push(1);
  push(2);
  // The result, 1 + 2 = 3, is only recorded while the native runs. It is written to the stack
  // after the arguments have been dropped, so pushing it can't overwrite one that is still to be
  // read.
  nativeBody = [] { pushIntResult(nativeIntParameter(1) + nativeIntParameter(2)); };
  invoke(native(false, 3));
  EXPECT_EQ(vmRegisters.sp, entry + 1) << "(II)I of an instance: two words below the entry sp";
  EXPECT_EQ(*vmRegisters.sp, 3u);

  nativeBody = [] { pushLongResult(0x89ABCDEFu, 0x01234567u); };
  invoke(native(true, 0));
  // sp was not reset after the first call. Its result is still at entry + 1, so the two words of
  // the long go to entry + 2 and entry + 3.
  EXPECT_EQ(vmRegisters.sp, entry + 3);
  EXPECT_EQ(vmRegisters.sp[-1], 0x89ABCDEFu);
  EXPECT_EQ(vmRegisters.sp[0], 0x01234567u);
}

TEST_F(NativeInterfacesTest, NativeThatTakesTheStackKeepsWhatItLeaves) {
  std::uint32_t* entry = vmRegisters.sp;
  // Static (I)I that leaves its argument slot as the result and says so.
  push(41);
  nativeBody = [] {
    // Tells the epilogue that the native handles sp itself. Otherwise the argument slot, which
    // here holds the result 41 + 1, would be dropped as an argument.
    nativeTakesOperandStack();
    *vmRegisters.sp += 1;
  };
  invoke(native(true, 1));
  EXPECT_EQ(vmRegisters.sp, entry + 1);
  EXPECT_EQ(*vmRegisters.sp, 42u);
  vmRegisters.sp = entry;

  // popDoubleArgument pops the two words; the recorded result goes on top.
  push(0);
  // The high word of the double; its low word is the 0 pushed before it.
  push(0x40090000);  // 3.125
  double popped = 0;
  nativeBody = [&] {
    // Popping moves sp down by two words, so nothing of the arguments is left and the result lands
    // at entry + 1.
    popped = popDoubleArgument();
    pushIntResult(5);
  };
  invoke(native(true, 2));
  EXPECT_EQ(popped, 3.125);
  EXPECT_EQ(vmRegisters.sp, entry + 1);
  EXPECT_EQ(*vmRegisters.sp, 5u);
}

TEST_F(NativeInterfacesTest, HandleReturnLeavesTheResultOneWordBelowEntry) {
  std::uint32_t* entry = vmRegisters.sp;
  push(0xAAAA);
  push(20);
  bool stillActive = true;
  nativeBody = [&] {
    omHandleIF_returnInt(omHandleIF_getParamAsInt(1) + 1);
    // The call is over as far as the interface is concerned, although the C++ function still has
    // lines to run.
    stillActive = nativeCallActive();
  };
  invoke(native(false, 2));
  EXPECT_FALSE(stillActive) << "the return function runs the epilogue";
  EXPECT_EQ(vmRegisters.sp, entry + 1);
  EXPECT_EQ(*vmRegisters.sp, 21u);

  // Drops the first result, so that the second call is measured from the same entry point.
  vmRegisters.sp = entry;
  push(1);
  push(2);
  nativeBody = [] {
    omHandleIF_returnLong(0x89ABCDEF, 0x01234567);
    // Parameters read after the epilogue re-enter the native frame.
    EXPECT_TRUE((omHandleIF_getParamAsInt(1), nativeCallActive()));
  };
  invoke(native(true, 2));
  // Two argument words went and the two words of the long came, so sp ends where it was at the
  // call.
  EXPECT_EQ(vmRegisters.sp, entry + 2);
  EXPECT_EQ(vmRegisters.sp[-1], 0x89ABCDEFu);
}

TEST_F(NativeInterfacesTest, PendingExceptionIsRaisedAfterTheNativeReturns) {
  struct Case {
    const char* message;
    const char* expected;
  };
  // Once without a message and once with one, since a null message must give a throwable without
  // text and not an empty one.
  for (Case c : {Case{nullptr, "<none>"}, Case{"bad state", "bad state"}}) {
    std::uint32_t* entry = vmRegisters.sp;
    push(0xAAAA);
    push(0xBBBB);
    bool returnedNormally = false;
    std::int32_t recorded = -5;
    nativeBody = [&] {
      // Only records the exception and returns 0. The native runs on to its end, and the result it
      // pushes afterwards is dropped in favour of the exception.
      recorded = omHandleIF_throwNew("java/lang/IllegalStateException", c.message);
      pushIntResult(77);
      returnedNormally = true;
    };
    std::string message;
    EXPECT_EQ(invoke(native(false, 2), &message), "java/lang/IllegalStateException");
    EXPECT_EQ(recorded, 0);
    EXPECT_TRUE(returnedNormally);
    EXPECT_EQ(message, c.expected);
    // The old argument words are set to zero, so what lies there after the throw is not taken for
    // a reference.
    EXPECT_EQ(entry[1], 0u) << "the first argument words are cleared";
    EXPECT_EQ(entry[2], 0u);
    // Raising the exception also clears the record of it; otherwise it would be raised a second
    // time.
    EXPECT_EQ(thread_->pendingClass(), nullptr);
    // The throw ended the call without a result, so the next case has to put the stack pointer
    // back itself.
    vmRegisters.sp = entry;
  }
}

TEST_F(NativeInterfacesTest, PendingTextsOutliveTheNativesOwnBuffers) {
  nativeBody = [] {
    char message[32];
    std::snprintf(message, sizeof message, "code %d", 42);
    EXPECT_EQ(omHandleIF_throwNew("java/lang/IllegalStateException", message), 0);
    // The buffer is overwritten while the exception is still only recorded. The message can arrive
    // intact only if its text was copied during throwNew.
    std::memset(message, 'X', sizeof message - 1);
  };
  std::string message;
  EXPECT_EQ(invoke(native(true, 0), &message), "java/lang/IllegalStateException");
  EXPECT_EQ(message, "code 42");
}

TEST_F(NativeInterfacesTest, CleanupCallbacksReadTheirObjectAsThis) {
  JavaObject* dying = allocInstance(getClass("java/lang/Object"));
  // A cleanup callback gets its object through the address of a word and not through a stack
  // frame. With the slot set, getThis reads this word.
  std::uint32_t slot = toVmWord(dying);
  setNativeCleanupSlot(&slot);
  void* self = nullptr;
  omHandleIF_getThis(&self);
  // Cleared straight away, because the slot is a local variable and later calls must read from
  // their own native frames.
  setNativeCleanupSlot(nullptr);
  EXPECT_EQ(self, dying);
  EXPECT_FALSE(nativeCallActive()) << "no native frame is entered for a cleanup";
}

TEST_F(NativeInterfacesTest, ThrowNewRefusesWithoutNativeOrClass) {
  // Outside a native both functions refuse, but with different values: the handle interface
  // returns -1 and the argument interface 0.
  EXPECT_EQ(omHandleIF_throwNew("java/lang/IllegalStateException", nullptr), -1);
  EXPECT_EQ(omNativeIF_throwNew("java/lang/IllegalStateException", nullptr), 0);
  // Each variable starts at a value the refused call doesn't return, so an assignment that never
  // happened would show.
  std::int32_t handle = 0, argument = 1;
  nativeBody = [&] {
    handle = omHandleIF_throwNew("no/such/Failure", nullptr);
    argument = omNativeIF_throwNew("no/such/Failure", nullptr);
  };
  EXPECT_EQ(invoke(native(true, 0)), "");
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(argument, 0);
  // A refused throw leaves nothing pending. An exception left here would be raised by a later
  // native that had done nothing wrong.
  EXPECT_EQ(thread_->pendingClass(), nullptr);
}

TEST_F(NativeInterfacesTest, PinTableIsReleasedWhateverTheNativeDoes) {
  JavaArray* bytes = array(T_BYTE, 8);
  JavaArray* ints = array(T_INT, 4);
  // The scope takes the two roots off again when the test ends. Until then they keep the arrays
  // known to the collector over the three calls.
  TemporaryRootsScope roots;
  pushTemporaryRoot(&bytes);
  pushTemporaryRoot(&ints);
  // Counted after the test's own two roots, so the check below sees just what a call leaves
  // behind.
  std::uint32_t marked = temporaryRootsCount();
  enum Ending { RETURNS, THROWS, HANDS_OVER };
  std::uint32_t* entry = vmRegisters.sp;
  for (Ending ending : {RETURNS, THROWS, HANDS_OVER}) {
    push(toVmWord(bytes));
    push(toVmWord(ints));
    nativeBody = [&] {
      std::int32_t length = 0, copy = 0, failed = 0;
      // The byte array is pinned in place, which is what the pin count of 1 shows. The native
      // never releases it, so the release has to come from the epilogue.
      ASSERT_NE(omNativeIF_getByteArrayParam(1, &length), nullptr);
      ASSERT_NE(omNativeIF_getIntArrayElements(2, &copy, &failed), nullptr);
      EXPECT_EQ(headerOf(bytes)->pinCount(), 1u);
      // Three ways out: a plain return, an exception thrown from within the body, and one handed
      // to the interface with nativeThrow. The pin must be gone after each, or the array could
      // never move again.
      if (ending == THROWS) throwByClassName("java/lang/RuntimeException");
      if (ending == HANDS_OVER) nativeThrow("java/lang/RuntimeException");
    };
    std::string thrown = invoke(native(true, 2));
    EXPECT_EQ(thrown, ending == RETURNS ? "" : "java/lang/RuntimeException");
    EXPECT_EQ(headerOf(bytes)->pinCount(), 0u) << ending;
    EXPECT_EQ(omNativeIF_pinTable().used, 0u);
    EXPECT_EQ(temporaryRootsCount(), marked) << "the call's own roots are gone";
    // The two throwing cases leave the stack pointer to the caller, so it is set back before the
    // next pair of arguments is pushed.
    vmRegisters.sp = entry;
  }
}

TEST_F(NativeInterfacesTest, TwelvePinsAtOnceAndAThirteenthOnlyAfterARelease) {
  JavaArray* bytes = array(T_BYTE, 2);
  push(toVmWord(bytes));
  nativeBody = [] {
    std::int32_t length = 0;
    // Each call takes a table entry of its own, even for the same array, so twelve calls fill the
    // table.
    for (int i = 0; i < 12; ++i) ASSERT_NE(omNativeIF_getByteArrayParam(1, &length), nullptr);
    // The release frees one entry and returns 1, which makes room for exactly one more pin.
    EXPECT_EQ(omNativeIF_releaseByteArrayElements(1), 1);
    EXPECT_NE(omNativeIF_getByteArrayParam(1, &length), nullptr);
  };
  EXPECT_EQ(invoke(native(true, 1)), "");
  // The entries left are released one by one, so an array pinned many times also comes back to 0.
  EXPECT_EQ(headerOf(bytes)->pinCount(), 0u);

  push(toVmWord(bytes));
  nativeBody = [] {
    std::int32_t length = 0;
    // With no release in between, the thirteenth request finds no entry and ends the VM.
    for (int i = 0; i < 13; ++i) omNativeIF_getByteArrayParam(1, &length);
  };
  EXPECT_EQ(fatal(native(true, 1)), "ALERT: omNativeIF: number of byte[] ARG must be under 12.\n\n");
}

TEST_F(NativeInterfacesTest, ArgumentIndexesOutsideTheNativeAreFatal) {
  // The method has two words, but one is the receiver. Declared arguments are counted from 1, so 1
  // is the single valid index and 0 and 2 lie on either side of it.
  for (std::int32_t index : {0, 2}) {
    alerts.clear();
    // A fatal exit doesn't unwind the operand stack, so it is emptied by hand. An empty stack has
    // sp one word below the first, because push moves it before writing.
    vmRegisters.sp = chunkData(fromVmWord<std::uint32_t>(thread_->firstChunk)) - 1;
    push(0xAAAA);
    push(5);
    nativeBody = [&] { omNativeIF_getParamAsInt(index); };
    EXPECT_EQ(fatal(native(false, 2)), "ALERT: omNativeIF: Illegal index " + std::to_string(index) + "\n\n");
  }
}

TEST_F(NativeInterfacesTest, HandleAndStackIndexesOutsideTheMethodAreFatal) {
  // Each reader checks the index against the running method's record: the first
  // argument of a static native is handle parameter 1 (0 would be the caller's word) and
  // stack word 0; a long needs both of its words inside the arguments.
  struct Case {
    const char* what;
    bool isStatic;
    std::uint16_t words;  // receiver included
    // A plain function pointer is enough, as the readers capture nothing.
    void (*read)();
    const char* alert;  // empty: the read lies inside the arguments
  };
  // An instance (I) has two words, so handle indexes 0 and 1 are valid, but a long at 1 would need
  // word 2 and is refused. An instance (D) has three words, so the double at 1 just fits.
  const Case cases[] = {
      {"handle 1 of static (I)", true, 1, [] { omHandleIF_getParamAsInt(1); }, ""},
      {"handle 0 of static (I)", true, 1, [] { omHandleIF_getParamAsInt(0); },
       "omHandleIF: parameter 0 lies outside the 1 argument words of native java/lang/Object::fake"},
      {"handle object 0 of static (Ljava/lang/String;)", true, 1,
       [] {
         void* out = nullptr;
         omHandleIF_getParamAsObject(0, &out);
       },
       "omHandleIF: parameter 0 lies outside the 1 argument words of native java/lang/Object::fake"},
      {"handle 2 of static (I)", true, 1, [] { omHandleIF_getParamAsInt(2); },
       "omHandleIF: parameter 2 lies outside the 1 argument words of native java/lang/Object::fake"},
      {"handle this of static ()", true, 0,
       [] {
         void* out = nullptr;
         omHandleIF_getThis(&out);
       },
       "omHandleIF: parameter 0 lies outside the 0 argument words of native java/lang/Object::fake"},
      {"handle 0 and 1 of instance (I)", false, 2,
       [] {
         omHandleIF_getParamAsInt(0);
         omHandleIF_getParamAsInt(1);
       },
       ""},
      {"handle long 1 of instance (I)", false, 2, [] { omHandleIF_getParamAsLong(1); },
       "omHandleIF: parameter 1 lies outside the 2 argument words of native java/lang/Object::fake"},
      {"handle double 1 of instance (D)", false, 3, [] { omHandleIF_getParamAsDouble(1); }, ""},
      {"stack 0 of static (I)", true, 1, [] { nativeParameter(0); }, ""},
      {"stack 1 of static (I)", true, 1, [] { nativeIntParameter(1); },
       "nativeParameter: parameter 1 lies outside the 1 argument words of native java/lang/Object::fake"},
      {"stack long 0 of static (I)", true, 1, [] { nativeLongParameter(0); },
       "nativeLongParameter: parameter 0 lies outside the 1 argument words of native java/lang/Object::fake"},
      {"stack long 1 and word 2 of instance (J)", false, 3,
       [] {
         nativeLongParameter(1);
         nativeParameter(2);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    alerts.clear();
    vmRegisters.sp = chunkData(fromVmWord<std::uint32_t>(thread_->firstChunk)) - 1;
    // The words pushed are 100, 101 and so on. Their values don't matter; there must merely be as
    // many as the method record says.
    for (std::uint16_t i = 0; i < c.words; ++i) push(100u + i);
    nativeBody = c.read;
    // An empty alert means that the read is allowed, and then the call has to end normally with no
    // alert at all.
    if (*c.alert) {
      EXPECT_EQ(fatal(native(c.isStatic, c.words)), std::string("ALERT: ") + c.alert + "\n\n");
    } else {
      EXPECT_EQ(invoke(native(c.isStatic, c.words)), "");
      EXPECT_EQ(alerts, "");
    }
  }
}

TEST_F(NativeInterfacesTest, CopiesGoBackUnlessDiscarded) {
  JavaArray* ints = array(T_INT, 3);
  JavaArray* flags = array(T_BOOLEAN, 2);
  push(toVmWord(ints));
  push(toVmWord(flags));
  nativeBody = [] {
    std::int32_t copy = 0, failed = 0;
    std::int32_t* values = omNativeIF_getIntArrayElements(1, &copy, &failed);
    ASSERT_NE(values, nullptr);
    // An int array is handed out as a copy, and the flag says so. What the native writes doesn't
    // reach the array until the release.
    EXPECT_EQ(copy, 1);
    values[0] = 99;
    // This mode frees the copy without writing it back, so the 99 is lost and the element stays 0.
    EXPECT_EQ(omNativeIF_releaseIntArrayElements(1, values, kReleaseAbort), 0);
    std::int32_t* bits = omNativeIF_getBooleanArrayElements(2, &copy, &failed);
    // Booleans are handed out as 32-bit values. On the way back anything that is not zero becomes
    // 1, so the 5 doesn't end up in the array as it is.
    bits[1] = 5;
    omNativeIF_releaseBooleanArrayElements(2, bits, 0);
    std::int32_t unknown = 0;
    // A pointer that the interface never gave out matches no entry. The call changes nothing and
    // returns 0.
    EXPECT_EQ(omNativeIF_releaseIntArrayElements(1, &unknown, 0), 0);
  };
  invoke(native(true, 2));
  EXPECT_EQ(static_cast<std::int32_t>(ints->data[0]), 0) << "mode 2 discards the copy";
  EXPECT_EQ(flags->bytes()[1], 1) << "a boolean copy goes back as 0 or 1";
  EXPECT_EQ(omNativeIF_lookupNative("java/lang/Object", "hashCode"), nullptr);
}

TEST_F(NativeInterfacesTest, StringParameterAsUtf8) {
  // The second letter takes two bytes in UTF-8, so a conversion that simply copied one byte for
  // each character would show.
  JavaString* text = string("h\xc3\xa9llo");
  push(toVmWord(text));
  push(0);
  std::string seen = "?", none = "?";
  nativeBody = [&] {
    seen = omNativeIF_getStringParamAsUtf8(1);
    // A null reference gives a null pointer and not an empty text, so a native must test for it
    // before use.
    none = omNativeIF_getStringParamAsUtf8(2) ? "text" : "null";
  };
  invoke(native(true, 2));
  EXPECT_EQ(seen, "h\xc3\xa9llo");
  EXPECT_EQ(none, "null");
}

TEST_F(NativeInterfacesTest, HandlesAreRootsAcrossCollections) {
  push(0xAAAA);
  std::string seen;
  nativeBody = [&] {
    // The mark notes how many handles exist now. Going back to it at the end releases the ones
    // declared after it.
    std::uint32_t mark = omHandleIF_getHandleMark();
    void* text;
    void* chars;
    // Declaring registers the address of the variable, so the collector can see and update what is
    // stored in it later.
    omHandleIF_declareHandle(&text);
    omHandleIF_declareHandle(&chars);
    omHandleIF_newStringUtf("kept across collections", &text);
    // From here each allocation runs a collection. The loop replaces the string in chars twenty
    // times, while text has nothing but its handle to keep it alive.
    setCollectOnEveryAllocation(true);
    for (int i = 0; i < 20; ++i) omHandleIF_newStringUtf("garbage", &chars);
    std::uint16_t units[32] = {};
    std::int32_t n = omHandleIF_getStringLength(&text);
    omHandleIF_getStringRegion(&text, 0, n, units);
    for (std::int32_t i = 0; i < n; ++i) seen.push_back(static_cast<char>(units[i]));
    // Releases the handles and leaves the object as the result in one step, so there is no moment
    // when it is neither a root nor on the stack.
    omHandleIF_releaseHandlesAndReturnObject(&text, mark);
  };
  std::uint32_t before = collectionCount();
  // Taken after the receiver was pushed, so one result word in the receiver's place gives the same
  // sp.
  std::uint32_t* entry = vmRegisters.sp;
  invoke(native(false, 1));
  EXPECT_GT(collectionCount(), before);
  EXPECT_EQ(seen, "kept across collections");
  EXPECT_EQ(vmRegisters.sp, entry) << "the result took the receiver's place";
  auto* result = fromVmWord<JavaString>(*vmRegisters.sp);
  char buffer[64];
  EXPECT_STREQ(getStringContentsSafely(result, buffer, sizeof buffer), "kept across collections");
}

// Objects made after garbage slide down when the collector compacts: a handle's
// variable follows its object, and the native's arguments stay where it reads them.
TEST_F(NativeInterfacesTest, HandlesFollowTheirObjectsThroughACompaction) {
  JavaString* argument = string("argument");
  push(toVmWord(argument));
  push(1234);
  std::uint32_t compactions = movingCompactionCount();
  void* before = nullptr;
  void* after = nullptr;
  std::string seen;
  nativeBody = [&] {
    std::uint32_t mark = omHandleIF_getHandleMark();
    void* made;
    omHandleIF_declareHandle(&made);
    // 50 arrays that nothing refers to are placed first. When they go, they leave a gap below the
    // new String for it to move into.
    for (int i = 0; i < 50; ++i) allocArray(getClass("[B"), 200);  // garbage below the new String
    omHandleIF_newStringUtf("made inside", &made);
    // A plain copy of the address, unknown to the collector, so it keeps the old value for the
    // comparison below.
    before = made;
    // Limited to this one collection, so that the allocations after it behave as usual.
    setCompactOnEveryCollection(true);
    collectGarbage(0);
    setCompactOnEveryCollection(false);
    // The collector has changed made itself, since the address of that variable was declared as a
    // handle.
    after = made;
    // The arguments stay at the same stack position across the collection. The reference in the
    // first one may have been updated, but the number must not be touched.
    EXPECT_EQ(nativeIntParameter(1), 1234);
    void* text;
    omHandleIF_declareHandle(&text);
    omHandleIF_getParamAsObject(1, &text);
    char buffer[32];
    seen = getStringContentsSafely(static_cast<JavaString*>(text), buffer, sizeof buffer);
    seen += "/";
    seen += getStringContentsSafely(static_cast<JavaString*>(made), buffer, sizeof buffer);
    omHandleIF_releaseHandles(mark);
    pushIntResult(5);
  };
  // Two words were already pushed, so the stack level before the arguments is sp - 2.
  std::uint32_t* entry = vmRegisters.sp - 2;
  invoke(native(true, 2));
  EXPECT_GT(movingCompactionCount(), compactions);
  EXPECT_LT(after, before) << "the String slid down";
  EXPECT_EQ(seen, "argument/made inside");
  EXPECT_EQ(vmRegisters.sp, entry + 1);
  EXPECT_EQ(*vmRegisters.sp, 5u);
}

TEST_F(NativeInterfacesTest, FieldIdsAndWidths) {
  void* stringClass = getClass("java/lang/String");
  void* zoneClass = getClass("java/util/TimeZone");
  EXPECT_NE(omHandleIF_getFieldId(&stringClass, "count", "I"), nullptr);
  // The name matches but the type doesn't, and both are part of the key, so there is no such
  // field.
  EXPECT_EQ(omHandleIF_getFieldId(&stringClass, "count", "J"), nullptr);
  // defaultZone is static. The instance lookup must not find it, and in the same way the static
  // lookup further down must not find count.
  EXPECT_EQ(omHandleIF_getFieldId(&zoneClass, "defaultZone", "Ljava/util/TimeZone;"), nullptr);
  OmFieldId zone = omHandleIF_getStaticFieldId(&zoneClass, "defaultZone", "Ljava/util/TimeZone;");
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(omHandleIF_getStaticFieldId(&stringClass, "count", "I"), nullptr);
  void* none = nullptr;
  // A handle to null gives null instead of reading through it.
  EXPECT_EQ(omHandleIF_getFieldId(&none, "count", "I"), nullptr);

  void* s = string("abc");
  OmFieldId count = omHandleIF_getFieldId(&stringClass, "count", "I");
  // A direct view of the field's raw word, so the test sees what was stored and not what a getter
  // makes of it. The int field count serves as a slot to write any type to.
  std::uint32_t& word = static_cast<JavaObject*>(s)->fields[count->slot];
  struct Width {
    std::function<void()> store;
    std::uint32_t word;
  };
  // A field takes a whole word, so narrow values are widened: byte and short with their sign, so
  // 0xFF becomes 0xFFFFFFFF, and char with zeros, so it stays 65535. The last two rows pass a full
  // int and must be cut to the type first.
  const Width widths[] = {
      {[&] { omHandleIF_setBooleanField(&s, count, static_cast<std::uint8_t>(0x101)); }, 1},
      {[&] { omHandleIF_setByteField(&s, count, static_cast<std::int8_t>(0xFF)); }, 0xFFFFFFFF},
      {[&] { omHandleIF_setCharField(&s, count, static_cast<std::uint16_t>(-1)); }, 65535},
      {[&] { omHandleIF_setShortField(&s, count, static_cast<std::int16_t>(0x8000)); }, 0xFFFF8000},
      {[&] { setByteField(count->slot, s, 0x80); }, 0xFFFFFF80},
      {[&] { setShortField(count->slot, s, 0x8000); }, 0xFFFF8000},
  };
  for (const Width& w : widths) {
    w.store();
    EXPECT_EQ(word, w.word);
  }
  // A string goes into a field declared as a time zone. The test wants the same reference back,
  // and the setter stores what it is given.
  omHandleIF_setStaticObjectField(&zoneClass, zone, &s);
  void* back = nullptr;
  omHandleIF_getStaticObjectField(&zoneClass, zone, &back);
  EXPECT_EQ(back, s);
  EXPECT_EQ(omHandleIF_getVersion(), 65536);
}

TEST_F(NativeInterfacesTest, InstanceOfFollowsSuperclassesOnly) {
  void* thread = allocInstance(getClass("java/lang/Thread"));
  void* text = string("x");
  // These functions take the address of a variable that holds the object, so each class is first
  // put into a variable.
  void* object = getClass("java/lang/Object");
  void* runnable = getClass("java/lang/Runnable");
  void* threadClass = getClass("java/lang/Thread");
  void* stringClass = getClass("java/lang/String");
  EXPECT_EQ(omHandleIF_isInstanceOf(&text, &object), 1);
  EXPECT_EQ(omHandleIF_isInstanceOf(&thread, &threadClass), 1);
  // Thread implements Runnable, yet the answer is 0, because only the chain of superclasses is
  // followed.
  EXPECT_EQ(omHandleIF_isInstanceOf(&thread, &runnable), 0);
  EXPECT_EQ(omHandleIF_isInstanceOf(&text, &threadClass), 0);
  void* found = nullptr;
  // The class comes back twice, as the return value and through the handle, and both must agree.
  EXPECT_EQ(omHandleIF_findClass("java/lang/String", &found), stringClass);
  EXPECT_EQ(found, stringClass);
}

TEST_F(NativeInterfacesTest, StackStyleCreatorsHandTheirExceptionToTheCaller) {
  struct Seen {
    JavaArray* array = nullptr;
    bool returned = false;
  } seen;
  nativeBody = [&] {
    // Without source bytes the array is created filled with zeros.
    seen.array = nativeNewByteArray(nullptr, 4);
    ASSERT_NE(seen.array, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(seen.array->bytes()[i], 0);
    EXPECT_EQ(nativeFindClass("no/such/Thing"), nullptr);
    // A negative size gives null and records an exception, which is raised when the native has
    // ended. It is this one that invoke reports, not anything from the failed class lookup before
    // it.
    EXPECT_EQ(nativeNewByteArray(nullptr, -1), nullptr);
    seen.returned = true;
  };
  EXPECT_EQ(invoke(native(true, 0)), "java/lang/NegativeArraySizeException");
  EXPECT_TRUE(seen.returned) << "the native goes on to its end";
  EXPECT_EQ(thread_->pendingClass(), nullptr);

  nativeBody = [] { nativeThrowWithMessage("java/lang/IllegalArgumentException", "why"); };
  std::string message;
  EXPECT_EQ(invoke(native(true, 0), &message), "java/lang/IllegalArgumentException");
  EXPECT_EQ(message, "why");
}

TEST_F(NativeInterfacesTest, StackStyleAccessors) {
  JavaArray* flags = array(T_BOOLEAN, 1);
  flags->bytes()[0] = 0xFF;
  // The element is read as a signed byte, so 0xFF comes back as -1.
  EXPECT_EQ(getBooleanArrayElement(flags, 0), -1);
  JavaString* whole = string("hello world");
  // part is given the char array of whole and is then set to offset 6 and length 5, which is
  // "world". The two strings share their characters.
  JavaString* part = newStringOnChars(whole->value.get(), 0);
  part->offset = 6;
  part->count = 5;
  // getStringChars adds the offset of the string, while getStringValueData gives the start of the
  // shared array. Mixing them up reads the wrong text for a string like this one.
  EXPECT_EQ(getStringChars(part), whole->value->chars() + 6);
  EXPECT_EQ(getStringValueData(part), whole->value->chars());
  EXPECT_EQ(stringLock(part), part);
  // The pin is on the char array and not on the String, because it is the characters that must not
  // move.
  EXPECT_EQ(headerOf(part->value.get())->pinCount(), 1u);
  EXPECT_EQ(stringUnlock(part), 0);
  JavaArray* matrix = nativeNewIntMatrix(2, 3);
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(matrix->length, 2u);
  // Each row is an int array of its own, and the outer array holds references to them.
  EXPECT_EQ(fromVmWord<JavaArray>(matrix->data[1])->length, 3u);
  EXPECT_EQ(getFieldIndex("count", "I", getClass("java/lang/String")),
            lookupFieldByKey(getClass("java/lang/String"), nameAndTypeKeyOf("count", "I"))->slot);
}

TEST_F(NativeInterfacesTest, MisspeltFieldEndsTheRun) {
  // The handle interface returns null for an unknown field. This function gives back a slot number
  // with no value for failure, so a wrong name ends the VM.
  nativeBody = [] { getFieldIndex("cuont", "I", getClass("java/lang/String")); };
  EXPECT_EQ(fatal(native(true, 0)), "ALERT: Could not get field. name cuont type I\n\n");
}

TEST_F(NativeInterfacesTest, NestedNativeCallKeepsTheOuterPins) {
  JavaArray* bytes = array(T_BYTE, 2);
  push(toVmWord(bytes));
  MethodRecord* outer = native(true, 1);
  MethodRecord* inner = native(true, 0);
  // Sends the inner method to the second entry point; with the first it would run the outer body
  // again.
  inner->code = toVmWord(reinterpret_cast<void*>(&nativeInterfacesTestInner));
  innerBody = [] {
    // The outer native holds a pin at this moment, so a count of 0 shows that the inner call has a
    // table of its own.
    EXPECT_EQ(omNativeIF_pinTable().used, 0u) << "a table of its own";
  };
  nativeBody = [&] {
    std::int32_t length = 0;
    omNativeIF_getByteArrayParam(1, &length);
    invokeNativeMethod(inner);
    EXPECT_EQ(headerOf(bytes)->pinCount(), 1u) << "the inner call releases only its own";
    EXPECT_EQ(omNativeIF_pinTable().used, 1u);
    // The inner call must put back the parameter base too, or the outer native would now read its
    // arguments from the wrong place.
    EXPECT_EQ(nativeIntParameter(0), static_cast<std::int32_t>(toVmWord(bytes)));
  };
  invoke(outer);
  EXPECT_EQ(headerOf(bytes)->pinCount(), 0u);
}

TEST_F(NativeInterfacesTest, ArgumentInterfaceReturnsReplaceTheArguments) {
  struct Case {
    const char* name;
    std::function<void()> body;
    std::vector<std::uint32_t> top;  // the words left above the receiver's slot - 1
  };
  // A long is given as two words with the low one first, the same order as on the stack.
  const std::uint32_t wide[2] = {0x89ABCDEF, 0x01234567};
  // Each body calls one return function and pushes nothing itself. The expected words are what is
  // left of the three that went in: none for void, one for an int or a reference, two for a long
  // or double.
  const Case cases[] = {
      {"void", [] { omNativeIF_returnVoid(); }, {}},
      {"int", [] { omNativeIF_returnInt(-2); }, {0xFFFFFFFE}},
      {"long", [&] { omNativeIF_returnLong(wide); }, {0x89ABCDEF, 0x01234567}},
      {"double", [] { omNativeIF_returnDouble(1, 2); }, {1, 2}},
      {"null string", [] { omNativeIF_returnStringFromUtf8(nullptr); }, {0}},
  };
  for (const Case& c : cases) {
    std::uint32_t* entry = vmRegisters.sp;
    push(0xAAAA);
    push(1);
    push(2);
    nativeBody = c.body;
    EXPECT_EQ(invoke(native(false, 3)), "") << c.name;
    // An ASSERT, because with a wrong sp the loop below would compare words that are not results.
    ASSERT_EQ(vmRegisters.sp, entry + c.top.size()) << c.name;
    for (std::size_t i = 0; i < c.top.size(); ++i) EXPECT_EQ(entry[1 + i], c.top[i]) << c.name;
    vmRegisters.sp = entry;
  }
  push(0xAAAA);
  nativeBody = [] { omNativeIF_returnStringFromUtf8("made"); };
  invoke(native(false, 1));
  char buffer[16];
  EXPECT_STREQ(getStringContentsSafely(fromVmWord<JavaString>(*vmRegisters.sp), buffer, sizeof buffer), "made");
}

TEST_F(NativeInterfacesTest, ThirteenthBufferEndsTheRun) {
  push(toVmWord(string("t")));
  nativeBody = [] {
    // Each call takes a new text buffer, even for the same parameter. Twelve fit, and the
    // thirteenth ends the VM.
    for (int i = 0; i < 13; ++i) omNativeIF_getStringParamAsUtf8(1);
  };
  EXPECT_EQ(fatal(native(true, 1)), "ALERT: omNativeIF: number of String ARG must be under 12.\n\n");
}

TEST_F(NativeInterfacesTest, StackStyleByNameAndStatics) {
  JavaString* s = string("abcd");
  EXPECT_EQ(getIntFieldByName("count", "I", s), 4);
  // Writes straight into the String's length field, so the string now has two characters, though
  // its array still holds four.
  setIntFieldByName("count", "I", s, 2);
  EXPECT_EQ(s->count, 2);
  EXPECT_EQ(getObjectFieldByName("value", "[C", s), s->value.get());
  setStaticObjectField("defaultZone", "Ljava/util/TimeZone;", "java/util/TimeZone", s);
  EXPECT_EQ(getStaticObjectField("defaultZone", "Ljava/util/TimeZone;", "java/util/TimeZone"), s);
  // The field is static and keeps its value, so it is set back to null, which also shows that null
  // can be stored.
  setStaticObjectField("defaultZone", "Ljava/util/TimeZone;", "java/util/TimeZone", nullptr);
  EXPECT_EQ(getStaticObjectField("defaultZone", "Ljava/util/TimeZone;", "java/util/TimeZone"), nullptr);
  // count exists, but as an instance field. A static lookup doesn't accept it and ends the VM.
  nativeBody = [] { getStaticField("count", "I", getClass("java/lang/String")); };
  EXPECT_EQ(fatal(native(true, 0)), "ALERT: Could not get Static field. name count type I\n\n");
}

TEST_F(NativeInterfacesTest, StackStyleCreators) {
  const std::int32_t ints[3] = {5, -6, 7};
  // The elements are copied from the C++ array, so the source isn't needed after the call.
  JavaArray* copied = nativeNewIntArray(ints, 3);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(getIntArrayElement(copied, 1), -6);
  const std::uint8_t flags[2] = {1, 0};
  JavaArray* booleans = nativeNewBooleanArray(flags, 2);
  EXPECT_EQ(getBooleanArrayElement(booleans, 0), 1);
  JavaArray* names = nativeNewStringArray(2);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->clazz.get(), getClass("[Ljava/lang/String;"));
  EXPECT_EQ(getObjectArrayElement(names, 1), nullptr);
  JavaObject* object = nativeNewObject(getClass("java/lang/Object"));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->clazz.get(), getClass("java/lang/Object"));
  const std::uint16_t units[2] = {'o', 'k'};
  JavaString* text = nativeNewStringFromChars(units, 2);
  EXPECT_EQ(getStringLength(text), 2);
  EXPECT_EQ(getStringChars(text)[1], 'k');

  std::uint32_t thrown = 0;
  nativeBody = [&] { nativeThrowOutOfMemory(); };
  thrown = catchVmThrow([&] { invokeNativeMethod(native(true, 0)); });
  // The comparison is by address: the error thrown is the very object made in SetUp, so no
  // allocation is needed when memory is short.
  EXPECT_EQ(thrown, vmPreallocatedOutOfMemoryError);

  push(0xAAAA);
  JavaObject* receiver = nullptr;
  // The receiver is a number and no real object. The test can use it because getNativeReceiver
  // returns the word without looking at what it points to.
  nativeBody = [&] {
    receiver = getNativeReceiver();
    // Leaves through VmExit with the given code unchanged, so the lines after invokeNativeMethod
    // must not be reached.
    nativeExitVm(-100);
  };
  try {
    invokeNativeMethod(native(false, 1));
    ADD_FAILURE() << "nativeExitVm returned";
  } catch (const VmExit& exit) {
    EXPECT_EQ(exit.code, -100);
  }
  EXPECT_EQ(receiver, fromVmWord<JavaObject>(0xAAAA));
}

TEST_F(NativeInterfacesTest, HandleArraysOfEveryWidth) {
  void* longs = array(T_LONG, 2);
  void* bytes = array(T_BYTE, 4);
  void* names = nativeNewStringArray(1);
  omHandleIF_setLongArrayElement(&longs, 1, 0x0123456789ABCDEF);
  // Each long takes two words, so element 1 is in data[2] and data[3], and the low word comes
  // first.
  EXPECT_EQ(static_cast<JavaArray*>(longs)->data[2], 0x89ABCDEFu) << "8-byte elements from byte 12, low word first";
  EXPECT_EQ(omHandleIF_getLongArrayElement(&longs, 1), 0x0123456789ABCDEF);
  omHandleIF_setDoubleArrayElement(&longs, 0, 2.5);
  EXPECT_EQ(omHandleIF_getDoubleArrayElement(&longs, 0), 2.5);
  // Boolean and byte elements are both one byte wide, so a value stored as the one can be read as
  // the other.
  omHandleIF_setBooleanArrayElement(&bytes, 3, 1);
  EXPECT_EQ(omHandleIF_getByteArrayElement(&bytes, 3), 1);
  void* text = nullptr;
  const std::uint16_t units[3] = {'a', 'b', 'c'};
  omHandleIF_newString(units, 3, &text);
  omHandleIF_setObjectArrayElement(&names, 0, &text);
  void* back = nullptr;
  omHandleIF_getObjectArrayElement(&names, 0, &back);
  EXPECT_EQ(back, text);
  std::uint8_t raw[4] = {9, 9, 9, 9};
  // Start 2 and length 3 end at 5, past the 4 elements. The whole request is dropped, not cut to
  // what would fit, so the buffer keeps its 9s.
  omHandleIF_getRawArrayRegion(&bytes, 2, 3, raw);  // one byte beyond the array
  EXPECT_EQ(raw[0], 9) << "nothing copied";
  omHandleIF_getRawArrayRegion(&bytes, 2, 2, raw);
  // The region starts at element 2, so raw[1] is element 3, which was set to 1 above.
  EXPECT_EQ(raw[1], 1);
}

// Takes the place of the event system and notes each create and thread call as text. The ids 7 and
// 3 differ, so the test can tell which one ends up where.
class RecordingQueues : public VmEventQueueServices {
 public:
  void* createQueue(std::int32_t ints, std::int32_t maxEventInts, bool fixedSize) override {
    calls.push_back("create " + std::to_string(ints) + " " + std::to_string(maxEventInts) + " " +
                    std::to_string(fixedSize));
    return &queue;
  }
  std::int32_t registerQueue(void*) override { return 7; }
  std::int32_t registerEventThread(void*, std::uint32_t readerClass) override {
    calls.push_back("thread " + std::to_string(readerClass));
    return 3;
  }
  int queue = 0;
  std::vector<std::string> calls;
};

extern "C" void Java_com_ombrel_micro_thread_NativeThreadJoinnerEventThread_initEventQueue();

TEST_F(NativeInterfacesTest, JoinerNativeMakesItsQueueAndRefusesBadSizes) {
  RecordingQueues queues;
  setVmEventQueueServices(&queues);
  resetEventQueueNatives();
  MethodRecord* m = native(false, 2);
  // The record is made for the test's own function and then pointed at the real native, so that
  // the call takes the usual way in.
  m->code = toVmWord(reinterpret_cast<void*>(&Java_com_ombrel_micro_thread_NativeThreadJoinnerEventThread_initEventQueue));
  std::uint32_t* entry = vmRegisters.sp;
  push(0xAAAA);
  push(4);
  EXPECT_EQ(invoke(m), "");
  EXPECT_EQ(vmRegisters.sp, entry + 1);
  EXPECT_EQ(*vmRegisters.sp, 3u) << "the event handle replaces receiver and size";
  EXPECT_EQ(joinerQueueId(), 7);
  // The size 4 is used as the length of one event, and the queue gets 60 ints, fifteen times as
  // many.
  EXPECT_EQ(queues.calls, (std::vector<std::string>{"create 60 4 1", "thread 65536"}));
  // Zero and negative sizes make no queue. Fifteen times 0x7FFFFFFF doesn't fit into 32 bits, so
  // it has to be refused before the multiplication can wrap.
  for (std::int32_t size : {0, -1, 0x7FFFFFFF}) {
    vmRegisters.sp = entry;
    push(0xAAAA);
    push(static_cast<std::uint32_t>(size));
    EXPECT_EQ(invoke(m), "java/lang/IllegalArgumentException") << size;
  }
  EXPECT_EQ(queues.calls.size(), 2u) << "refused sizes never reach the event system";
  // queues is a local of this test, so the VM must let go of it before the test returns. The reset
  // then clears the queue id that the native stored.
  setVmEventQueueServices(nullptr);
  resetEventQueueNatives();
}

}  // namespace
}  // namespace quor
