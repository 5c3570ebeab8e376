/*
 * Tests the porting layer over the PSAI calls: wakeup event, event lock, trace print, properties,
 * media lookups and requests passed on to a services object. For the last, a test installs its own
 * object with SetRkPlatformServices, calls the layer, compares what the object recorded, and sets
 * nullptr before the object goes out of scope. Tests that fill or count the PSAI pools use the
 * fixture built on PsaiTest.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "psai_test_support.h"
#include "vm/platform/RkPlatformServices.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/RkPropertyTable.h"
#include "vm/platform/media_text_services.h"

namespace {

class RkPortingTest : public PsaiTest {};

TEST_F(RkPortingTest, WakeupWaitResetsTheEventItWasWokenBy) {
  ASSERT_EQ(RkWakeupEventCreate(), 0);
  // A timeout of 0 only polls, and -1 says that the event isn't set. A wait that succeeds uses the
  // event up, so one set is good for one 0.
  EXPECT_EQ(RkWakeupEventWait(0), -1);
  EXPECT_EQ(RkWakeupEventSet(), 0);
  EXPECT_EQ(RkWakeupEventWait(0), 0);
  EXPECT_EQ(RkWakeupEventWait(0), -1);
  EXPECT_EQ(RkWakeupEventSet(), 0);
  EXPECT_EQ(RkWakeupEventReset(), 0);
  EXPECT_EQ(RkWakeupEventWait(0), -1);
  EXPECT_EQ(RkWakeupEventDelete(), 0);
  EXPECT_EQ(RkWakeupEventWait(0), -1);  // deleted: fails rather than blocking
}

TEST_F(RkPortingTest, WakeupWaitEndsWhenAnotherThreadSets) {
  ASSERT_EQ(RkWakeupEventCreate(), 0);
  // The delay lets the main thread block in its endless wait first. Should the set come earlier,
  // the event stays set and the wait still ends.
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    RkWakeupEventSet();
  });
  EXPECT_EQ(RkWakeupEventWait(-1), 0);
  poster.join();
}

TEST_F(RkPortingTest, CreationFailuresAreReported) {
  // Fills the event pool, so that the next create finds no slot; the mutex pool gets the same
  // treatment below.
  for (std::int32_t i = 0; i < PsaiEventPool().getCapacity(); ++i) PsaiEventCreate();
  EXPECT_EQ(RkWakeupEventCreate(), -1);
  for (std::int32_t i = 0; i < PsaiMutexPool().getCapacity(); ++i) PsaiMutexCreate();
  EXPECT_EQ(RkEventLockCreate(), -1);
  EXPECT_EQ(RkTraceInitialize(), -1);
  EXPECT_EQ(RkPlatformInitialize(), -1);
}

TEST_F(RkPortingTest, EventLockIsNotRecursive) {
  ASSERT_EQ(RkEventLockCreate(), 0);
  EXPECT_EQ(RkEventLock(), 0);
  // The thread that holds the lock gets -2 at once instead of blocking on itself. The refused call
  // adds no level, so a single unlock is enough.
  EXPECT_EQ(RkEventLock(), -2);
  EXPECT_EQ(RkEventUnlock(), 0);
  EXPECT_EQ(RkEventLockDelete(), 0);
}

struct PrintCase {
  // Used as the width of the print, so it is the length of the text without its terminator.
  int length;
  std::int32_t result;
};

TEST_F(RkPortingTest, TracePrintLimits) {
  ASSERT_EQ(RkTraceInitialize(), 0);
  // The terminator needs a place in the buffer as well: kPortTraceBufferSize - 1 characters fit,
  // and one more gives -3.
  const PrintCase cases[] = {{0, 0}, {kPortTraceBufferSize - 1, 0}, {kPortTraceBufferSize, -3},
                             {kPortTraceBufferSize * 2, -3}};
  // An empty string padded to a width makes a text of exactly that many spaces, without a long
  // literal.
  for (const PrintCase& c : cases) EXPECT_EQ(nxc_printf("%*s", c.length, ""), c.result) << c.length;
  EXPECT_EQ(nxc_printf(nullptr), -1);
  EXPECT_EQ(nxc_printf("after null %d", 1), 0);  // the mutex was released
  // Takes away the trace mutex, so the print after it gives -1, the same result as a null format.
  RkTraceFinalize();
  EXPECT_EQ(nxc_printf("gone"), -1);
}

// Keeps the text before it reports failure, so a test can check both what arrived and the -4 that
// nxc_printf makes of the failure.
class FailingSink : public RkPlatformStandInServices {
 public:
  std::int32_t TraceOutput(const char* text) override {
    last = text;
    return -1;
  }
  std::string last;
};

TEST_F(RkPortingTest, TraceSinkFailureAndMutexFailureReachTheSink) {
  FailingSink sink;
  SetRkPlatformServices(&sink);
  ASSERT_EQ(RkTraceInitialize(), 0);
  EXPECT_EQ(nxc_printf("x=%d", 4), -4);
  EXPECT_EQ(sink.last, "x=4");
  RkTraceFinalize();
  // Without the mutex the text itself isn't printed; the sink gets the error message in its place.
  EXPECT_EQ(nxc_printf("x"), -1);
  EXPECT_EQ(sink.last, "ERROR: nxc_printf failed cause by PsaiMutexGet() error.\n");
  SetRkPlatformServices(nullptr);
}

TEST_F(RkPortingTest, PlatformInitializeRegistersPropertiesAndCanRunTwice) {
  ASSERT_EQ(RkPlatformInitialize(), 0);
  // Kept because the second initialize overwrites VmWakeupEvent.
  std::int32_t firstEvent = VmWakeupEvent;
  EXPECT_STREQ(quor::RkPropertyTableLookup("video.snapshot.encodings"), "encoding=png encoding=jpeg");
  EXPECT_STREQ(quor::RkPropertyTableLookup("bluetooth.l2cap.receiveMTU.max"), "65535");
  ASSERT_EQ(RkPlatformInitialize(), 0);
  EXPECT_NE(VmWakeupEvent, firstEvent);
  // The pool counts cover both runs: the second makes new objects while those of the first still
  // hold their slots.
  EXPECT_EQ(PsaiEventPool().getUsed(), 2);
  EXPECT_EQ(PsaiMutexPool().getUsed(), 4);
  EXPECT_EQ(RkPlatformFinalize(), 0);
  EXPECT_EQ(quor::RkPropertyTableLookup("supports.mixing"), nullptr);
  RkTraceFinalize();
}

TEST(RkMedia, ProfilesTable) {
  // Pairs of a media type and the bit mask expected for it. For example, 27 is 11011 and 30 is
  // 11110 in binary, so types 145 and 356 differ in bits 0 and 2.
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {145, 27}, {356, 30}, {0, 0}, {1, 1}, {0x1000006E, 1}, {128, 31}, {131, 31},
      {152, 27}, {456, 27}, {556, 30}, {2, 0}, {-1, 0},
  };
  for (auto [type, mask] : cases) EXPECT_EQ(RkMediaGetSupportedProfiles(type), mask) << type;
}

TEST(RkMedia, TypesAndHandlers) {
  std::int32_t count = 0;
  const std::int32_t* types = RkMediaGetSupportedTypes(&count);
  ASSERT_EQ(count, 5);
  for (std::int32_t i = 0; i < count; ++i) {
    // Has to stop the test on null, since the next line reads through the pointer.
    ASSERT_NE(RkMediaGetHandler(types[i]), nullptr);
    EXPECT_EQ(RkMediaGetHandler(types[i])->type, types[i]);
  }
  // Type 145 has a profile mask in the table above but no handler, so a nonzero mask doesn't
  // promise one.
  EXPECT_EQ(RkMediaGetHandler(145), nullptr);
}

// The media natives' text forwarders reach the conversion the media library installs,
// arguments and results unchanged; without it no encoding and no text.
TEST_F(RkPortingTest, MediaTextForwarders) {
  // The -5 marks the array as untouched: without installed services the query gives 0 and writes
  // nothing.
  std::int32_t codes[2] = {-5, -5};
  std::uint16_t units[4] = {};
  const std::uint8_t text[] = {'A', 0xB1, 'z'};
  EXPECT_EQ(RkMediaQueryTextEncodings(codes, 2), 0);
  EXPECT_EQ(codes[0], -5);
  EXPECT_EQ(RkMediaConvertTextToUnicode(0, text, 3, units, 4), -1);
  // Static because the lambdas below capture nothing and can still reach it; cleared since a
  // static keeps its contents if the test is run again.
  static std::vector<std::int32_t> seen;
  seen.clear();
  const RkMediaTextServices services = {
      [](std::int32_t* array, std::int32_t size) {
        seen.push_back(size);
        array[0] = 7;
        return 1;
      },
      [](std::int32_t code, const std::uint8_t* bytes, std::int32_t length, std::uint16_t* buffer, std::int32_t size) {
        seen.insert(seen.end(), {code, bytes[0], length, size});
        buffer[0] = u'x';
        return 9;
      },
  };
  RkSetMediaTextServices(&services);
  EXPECT_EQ(RkMediaQueryTextEncodings(codes, 2), 1);
  EXPECT_EQ(codes[0], 7);
  EXPECT_EQ(RkMediaConvertTextToUnicode(3, text, 3, units, 4), 9);
  EXPECT_EQ(units[0], u'x');
  // Traces both calls in order: size 2 from the query, then code 3, first byte 'A', length 3 and
  // size 4 from the conversion.
  EXPECT_EQ(seen, (std::vector<std::int32_t>{2, 3, 'A', 3, 4}));
  RkSetMediaTextServices(nullptr);
}

TEST(RkGlue, StubsAndLookups) {
  EXPECT_EQ(RkNativeTableLookup("java/lang/Object", "hashCode"), nullptr);
  // Starts non-null, so the check below proves that the stub cleared it.
  const char* text = "x";
  EXPECT_EQ(RkStubNoIndexedText(3, &text), 0);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(RkLocationAddProximity(nullptr), -1);
  int window = 0;
  EXPECT_EQ(getNativeUiTargetWindow(), nullptr);
  setNativeUiTargetWindow(&window);
  EXPECT_EQ(getNativeUiTargetWindow(), &window);
}

class RecordingDevices : public RkPlatformStandInServices {
 public:
  std::int32_t BtSimShutdown() override {
    calls.push_back("bt");
    return 3;
  }
  void DevAddrBookCloseAtVmEnd() override { calls.push_back("addrbook"); }
  void DevRecvMailCloseAtVmEnd() override { calls.push_back("recv"); }
  void DevSendMailCloseAtVmEnd() override { calls.push_back("send"); }
  void ObexTerminate() override { calls.push_back("obex"); }
  std::vector<std::string> calls;
};

TEST(RkGlue, DeviceCloseAllInOrderAndForgetsTheRemoteControl) {
  RecordingDevices devices;
  SetRkPlatformServices(&devices);
  RkSetIrRemoteControlHandle(4);
  RkDeviceCloseAll();
  // "bt" is missing because closing the devices doesn't shut Bluetooth down; that takes
  // RkBluetoothShutdown, which passes on the 3 of the override.
  EXPECT_EQ(devices.calls, (std::vector<std::string>{"addrbook", "recv", "send", "obex"}));
  EXPECT_EQ(RkIrRemoteControlHandle(), -1);
  EXPECT_EQ(RkBluetoothShutdown(), 3);
  EXPECT_EQ(RkHiddenClassListGet(), nullptr);
  SetRkPlatformServices(nullptr);
}

// The OBEX server requests reach the device emulation's session with their session,
// response code and handle, and its completion comes back; without a session: -1.
TEST(RkGlue, ObexServerRequestsReachTheSession) {
  // Static so that the completion below, which captures nothing, can reach it.
  static std::vector<std::string> completions;
  struct Session : RkPlatformStandInServices {
    std::int32_t ObexAccept(std::int32_t session, std::int32_t handle, ObexCompletion done) override {
      // Completes before it returns, so the test can compare without waiting, and does so even for
      // a session that it then refuses with -1.
      done(session, handle, 0, 0x80);
      return session == 7 ? 0 : -1;
    }
    std::int32_t ObexSendResponse(std::int32_t session, std::int32_t code, std::int32_t handle,
                                  ObexCompletion done) override {
      done(session, handle, 0, code);
      return 0;
    }
  } session;
  auto completion = [](std::int32_t s, std::int32_t h, std::int32_t r, std::int32_t v) {
    completions.push_back(std::to_string(s) + " " + std::to_string(h) + " " + std::to_string(r) + " " +
                          std::to_string(v));
  };
  EXPECT_EQ(RkNxclObexAccept(7, 11, completion), -1) << "no session yet";
  EXPECT_EQ(RkNxclObexSendResponse(7, 0xA0, 12, completion), -1);
  EXPECT_TRUE(completions.empty());
  SetRkPlatformServices(&session);
  EXPECT_EQ(RkNxclObexAccept(7, 11, completion), 0);
  EXPECT_EQ(RkNxclObexAccept(8, 13, completion), -1);
  EXPECT_EQ(RkNxclObexSendResponse(7, 0xA0, 12, completion), 0);
  // The values print in decimal: 0x80 is 128 and 0xA0 is 160. The entry for session 8 is there
  // because the session completes before it refuses.
  EXPECT_EQ(completions, (std::vector<std::string>{"7 11 0 128", "8 13 0 128", "7 12 0 160"}));
  SetRkPlatformServices(nullptr);
}

}  // namespace
