// Notifications from platform threads: the connection queues and what each network
// poster makes of its arguments, the open-connection list closed on suspend and stop,
// the handset-platform posters (NXCL interruptions through the media layer, the
// microphone's pending call, CVCL events and joiner), Bluetooth records and the
// native-thread completions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "vmhost/connection_events.h"
#include "vmhost/platform_notify.h"
#include "vmhost/vm_modules.h"
#include "vm/memory/collector.h"
#include "vm/native/event_queue_natives.h"
#include "vm/native/event_queues.h"
#include "vm/native/system_properties.h"
#include "vm/native/vm_device_services.h"
#include "vm/native/vm_sound_device.h"
#include "vm/platform/RkPorting.h"
#include "vm/tests/vm_test_support.h"
#include "vm/support/vm_options.h"
#include "vm/support/vm_printf.h"

namespace quor {
namespace {

using Events = std::vector<std::vector<std::int32_t>>;

std::string console;
int captureChar(int c) {
  console += static_cast<char>(c);
  return c;
}

class NotifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetVmDataSections();
    test::startFreshHeap(512 * 1024);
    omEvent_initialize();
    omConnectionEvents_reset();
    omPlatformNotify_reset();
    resetEventQueueNatives();
    resetOpsChain();
    omVm_setEventsActive(1);
    console.clear();
    vmPrintfSetConsoleOutput(&captureChar);
  }
  void TearDown() override {
    vmPrintfSetConsoleOutput(nullptr);
    setVmDeviceServices(nullptr);
    for (std::int32_t kind = 0; kind < 6; ++kind) {
      omConnection_setCloser(kind, nullptr);
      omConnection_setLimitQuery(kind, nullptr);
    }
    omVm_setEventsActive(0);
    omEvent_finalize();
  }
  static Events drain(std::int32_t handle) {
    Events events;
    const std::int32_t* e = nullptr;
    while (std::int32_t n = omEventThread_readEvent(handle, &e)) events.emplace_back(e, e + n);
    return events;
  }
};

TEST_F(NotifyTest, ConnectionPostersBuildTheirEventsAndAreReadInPostingOrder) {
  EXPECT_EQ(DmSocketNotifyEvent(7, 1, 0), 0) << "before the queues exist";
  EXPECT_NE(console.find("----- connection event: no init queue.\n"), std::string::npos);
  EXPECT_NE(console.find("SOCKET: event notification failure"), std::string::npos);
  omConnection_initialize();
  std::int32_t handle = omConnectionEvents_createQueues();
  console.clear();
  struct Case {
    const char* what;
    std::int32_t result;
    std::vector<std::int32_t> event;  // empty: nothing posted
  } cases[] = {
      {"http", DmHttpNotifyEvent(11, 3, 200), {6, 11, 3, 200}},
      {"socket 1 -> 0", DmSocketNotifyEvent(12, 1, 9), {1, 12, 0, 9}},
      {"socket 5 -> 4", DmSocketNotifyEvent(12, 5, -1), {1, 12, 4, -1}},
      {"socket 6 ignored", DmSocketNotifyEvent(12, 6, 0), {}},
      {"server 1001", DmServerSocketNotifyEvent(13, 1001, 4), {2, 13, 0, 4, 0}},
      {"server 1002", DmServerSocketNotifyEvent(13, 1002, 5), {2, 13, 1, 5, 0}},
      {"server 1003 ignored", DmServerSocketNotifyEvent(13, 1003, 5), {}},
      {"accept", DmServerSocketNotifyAccept(13, 0, 99), {2, 13, 2, 0, 99}},
      {"secure", DmSecureSocketNotifyEvent(14, 2, 8), {3, 14, 2, 8}},
      {"udp connect", DmNotifyUdpEvent(15, 0, 1), {4, 15, 0, 1}},
      {"udp close -> 3", DmNotifyUdpEvent(15, 2, 0), {4, 15, 3, 0}},
      {"udp bad type", DmNotifyUdpEvent(15, 3, 0), {}},
      {"udp receive", DmNotifyUdpReceive(15, -30000, 9, 5000), {4, 15, 2, -30000, 9, 5000}},
      {"comm", DmCommNotifyEvent(16, 1, 2), {5, 16, 1, 2}},
  };
  Events expected;
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, c.event.empty() ? 0 : 1) << c.what;
    if (!c.event.empty()) expected.push_back(c.event);
  }
  EXPECT_EQ(drain(handle), expected) << "one group: posting order across the six queues";
  EXPECT_EQ(console, "[DmNotifyUdpEvent] Invalid event type:3\n") << "only the bad UDP type logs";
  EXPECT_EQ(omConnectionEvents_post(7, 1, nullptr, 0), 0);
  EXPECT_NE(console.find("----- connection event: unkown queue.\n"), std::string::npos);
}

TEST_F(NotifyTest, HttpHandleZeroGoesToTheTestKitWaitRecordOnly) {
  omConnection_initialize();
  std::int32_t handle = omConnectionEvents_createQueues();
  omTestKit_httpWait().arrived = 0;
  EXPECT_EQ(DmHttpNotifyEvent(0, 4, 1234), 1);
  EXPECT_EQ(omTestKit_httpWait().arrived.load(), 1);
  EXPECT_EQ(omTestKit_httpWait().event.load(), 4);
  EXPECT_EQ(omTestKit_httpWait().value.load(), 1234);
  EXPECT_TRUE(drain(handle).empty());
  EXPECT_EQ(omEvent_queuedEventCount(), 0u);
}

TEST_F(NotifyTest, QueueRoomFollowsTheLimits) {
  omConnection_setLimitQuery(kConnectionSocket, [] { return 2; });
  setPlatformPropertySource([](const std::uint16_t* key, std::int32_t length, std::int32_t* valueLength)
                                -> const std::uint16_t* {
    static const std::uint16_t kPorts[] = {'C', 'O', 'M', '1', ',', ',', 'I', 'R', '1', ','};
    static const std::uint16_t kName[] = {'m', 'i', 'c', 'r', 'o', 'e', 'd', 'i', 't', 'i', 'o', 'n', '.',
                                          'c', 'o', 'm', 'm', 'p', 'o', 'r', 't', 's'};
    if (length != 22 || !std::equal(key, key + 22, kName)) return nullptr;
    *valueLength = 10;
    return kPorts;
  });
  omConnection_initialize();
  setPlatformPropertySource(nullptr);
  EXPECT_EQ(omConnection_getSocketLimit(), 2);
  EXPECT_EQ(omConnection_getServerSocketLimit(), 7);
  EXPECT_EQ(omConnection_getUdpLimit(), 6);
  EXPECT_EQ(omConnection_getSecureSocketLimit(), 6);
  EXPECT_EQ(omConnection_getSerialLimit(), 2) << "COM1,,IR1, names two ports";
  omConnectionEvents_createQueues();
  struct Case {
    const char* what;
    std::int32_t (*post)();
    std::int32_t room;
  } cases[] = {
      {"http: 9", [] { return DmHttpNotifyEvent(1, 0, 0); }, 9},
      {"socket: 4 per socket", [] { return DmSocketNotifyEvent(1, 1, 0); }, 8},
      {"server: 2 per server socket", [] { return DmServerSocketNotifyEvent(1, 1001, 0); }, 14},
      {"udp: 5 per endpoint", [] { return DmNotifyUdpReceive(1, 1, 1, 1); }, 30},
      {"serial: 4 per port", [] { return DmCommNotifyEvent(1, 1, 0); }, 8},
      {"secure: 4 per socket", [] { return DmSecureSocketNotifyEvent(1, 1, 0); }, 24},
  };
  for (const Case& c : cases) {
    std::int32_t taken = 0;
    while (c.post() == 1) ++taken;
    EXPECT_EQ(taken, c.room) << c.what;
  }
}

TEST_F(NotifyTest, AZeroLimitIsFatal) {
  omConnection_setLimitQuery(kConnectionServerSocket, [] { return 0; });
  test::capturedAlerts().clear();
  setVmAlertSink(&test::captureAlert);
  EXPECT_EQ(runInExitFrame([] { omConnection_initialize(); }), kFatalExitCode);
  setVmAlertSink(nullptr);
  EXPECT_NE(test::capturedAlerts().find("CONNECTION: initialize error."), std::string::npos);
}

std::vector<std::string> closed;

TEST_F(NotifyTest, SuspendClosesOpenConnectionsAndDropsClosedOnes) {
  closed.clear();
  omConnection_setCloser(kConnectionSocket, [](std::int32_t h) {
    closed.push_back("socket " + std::to_string(h));
    return 0;
  });
  omConnection_setCloser(kConnectionHttp, [](std::int32_t h) {
    closed.push_back("http " + std::to_string(h));
    return 0;
  });
  omConnection_initialize();
  ConnectionRecord* socket = omConnection_newEntry(kConnectionSocket);
  ConnectionRecord* http = omConnection_newEntry(kConnectionHttp);
  ASSERT_TRUE(socket && http);
  EXPECT_EQ(socket->state, kConnectionNew);
  EXPECT_EQ(socket->portingHandle, -1);
  EXPECT_LT(reinterpret_cast<std::uintptr_t>(socket), 0x80000000u) << "Java holds it as an int";
  socket->state = kConnectionOpen;
  socket->portingHandle = 41;
  http->state = kConnectionClosed;
  http->portingHandle = 42;
  EXPECT_EQ(omConnection_track(socket), 0);
  EXPECT_EQ(omConnection_track(http), 0);
  EXPECT_EQ(omConnection_trackedCount(), 2);
  EXPECT_EQ(runInExitFrame([] {
              omOpsChain_runSuspend();
              omOpsChain_runResume();
            }),
            0)
      << "the resume finds the list empty";
  EXPECT_EQ(closed, (std::vector<std::string>{"socket 41"}));
  EXPECT_EQ(socket->state, kConnectionClosed);
  EXPECT_EQ(omConnection_trackedCount(), 0);
  // Untracking and freeing stay the natives' work.
  ConnectionRecord* udp = omConnection_newEntry(kConnectionUdp);
  EXPECT_EQ(omConnection_track(udp), 0);
  omConnection_untrack(udp);
  EXPECT_EQ(omConnection_trackedCount(), 0);
  omConnection_freeEntry(udp);
  omConnection_freeEntry(socket);
  omConnection_freeEntry(http);
}

TEST_F(NotifyTest, IllegalRecordStatesAreFatal) {
  struct Case {
    const char* what;
    std::int32_t state, kind, handle;
    void (*run)();
  } cases[] = {
      {"state 0 on suspend", kConnectionNew, kConnectionSocket, 5, &omOpsChain_runSuspend},
      {"open without a handle", kConnectionOpen, kConnectionSocket, -1, &omOpsChain_runSuspend},
      {"unknown kind on stop", kConnectionOpen, 9, 5, &omOpsChain_runStop},
      {"a record left on resume", kConnectionOpen, kConnectionSocket, 5, &omOpsChain_runResume},
  };
  setVmAlertSink(&test::captureAlert);
  for (const Case& c : cases) {
    resetOpsChain();
    omConnectionEvents_reset();
    omConnection_initialize();
    ConnectionRecord* record = omConnection_newEntry(c.kind);
    *record = ConnectionRecord{c.state, c.kind, c.handle};
    omConnection_track(record);
    test::capturedAlerts().clear();
    EXPECT_EQ(runInExitFrame(c.run), kFatalExitCode) << c.what;
    EXPECT_NE(test::capturedAlerts().find("CONNECTION: illegal status"), std::string::npos) << c.what;
  }
  setVmAlertSink(nullptr);
}

TEST_F(NotifyTest, TheUdpQueryQueue) {
  EXPECT_EQ(DmNotifyUdpQueryEvent(1), 0);
  EXPECT_EQ(console, "UDP query event queue is not initialized.\n");
  std::int32_t handle = omUdpQuery_createQueue(2, 1);
  EXPECT_EQ(DmNotifyUdpQueryEvent(1), 1);
  EXPECT_EQ(DmNotifyUdpQueryEvent(0), 1);
  EXPECT_EQ(DmNotifyUdpQueryEvent(1), 0) << "room for two";
  EXPECT_EQ(drain(handle), (Events{{1}, {0}}));
}

// A media layer that keeps its completions until the test says it is done, and the
// devices an interruption stops.
class RecordingMedia : public VmDeviceServices, public VmSoundDevice {
 public:
  RecordingMedia() {
    setVmDeviceServices(this);
    setVmSoundDevice(this);
  }
  ~RecordingMedia() override {
    setVmDeviceServices(nullptr);
    setVmSoundDevice(nullptr);
  }
  void setCompletion(std::int32_t slot, Completion completion, std::int32_t code, std::int32_t value,
                     std::int32_t parameter) override {
    stored[slot] = {completion, code, value, parameter};
  }
  void postResourceEvent(std::int32_t type, std::int32_t release) override { resourceEvents.push_back({type, release}); }
  void vibrationStop() override { ++vibrationStops; }
  void backlightStopFlashing() override { ++backlightStops; }
  std::int32_t cvclIrRemoConStop() override {
    ++irStops;
    return 0;
  }
  void finish(std::int32_t slot) {
    Stored s = stored[slot];
    stored[slot] = {};
    ASSERT_NE(s.completion, nullptr);
    s.completion(s.code, s.value, s.parameter);
  }
  struct Stored {
    Completion completion = nullptr;
    std::int32_t code = 0, value = 0, parameter = 0;
  } stored[2];
  std::vector<std::vector<std::int32_t>> resourceEvents;
  int vibrationStops = 0, backlightStops = 0, irStops = 0;
};

TEST_F(NotifyTest, NxclInterruptionsWaitForTheMediaLayer) {
  RecordingMedia media;
  EXPECT_EQ(DmNxclNotifyPlatformEvent(300, 1, -1), 1) << "no queue";
  std::int32_t handle = omNxclPlatformEventThread_createQueue(3);
  EXPECT_EQ(DmNxclNotifyPlatformEvent(300, 1, 5), 1) << "a parameter outside -3..-1 posts at once as 0";
  EXPECT_EQ(DmNxclNotifyPlatformEvent(301, 2, -2), 1) << "deferred";
  EXPECT_TRUE(media.platformInterruptFlag());
  EXPECT_EQ(media.resourceEvents, (std::vector<std::vector<std::int32_t>>{{-2, 1}}));
  EXPECT_EQ(DmNxclNotifyPlatformEvent(390, 3, -1), 1) << "already interrupted: posted at once";
  EXPECT_EQ(drain(handle), (Events{{300, 1, 0}, {390, 3, 1}}));
  media.finish(1);
  EXPECT_EQ(drain(handle), (Events{{301, 2, 1}})) << "the media layer's completion posts it";
  EXPECT_EQ(DmNxclNotifyPlatformEvent(321, 4, -3), 1) << "the end waits for the media layer too";
  EXPECT_FALSE(media.platformInterruptFlag());
  EXPECT_EQ(media.resourceEvents.back(), (std::vector<std::int32_t>{-3, 0}));
  media.finish(0);
  EXPECT_EQ(DmNxclNotifyPlatformEvent(321, 5, -3), 1) << "not interrupted: posted at once";
  EXPECT_EQ(DmNxclNotifyPlatformEvent(700, 6, 7), 1) << "other codes unchanged";
  EXPECT_EQ(drain(handle), (Events{{321, 4, 1}, {321, 5, 1}, {700, 6, 7}}));
}

TEST_F(NotifyTest, MicrophoneEventsCompleteThePendingCall) {
  EXPECT_EQ(DmNxclNotifyMicControlEvent(500, 1), 1) << "no queue";
  std::int32_t mic = omNxclMicControlEventThread_createQueue(2);
  std::int32_t joiner = joinerInitEventQueue(4);
  EXPECT_EQ(DmNxclNotifyMicControlEvent(500, 1), 0) << "no pending call: nothing";
  EXPECT_EQ(DmNxclNotifyMicControlEvent(499, 1), 0);
  EXPECT_EQ(DmNxclNotifyMicControlEvent(508, 1), 0) << "507-509 ignored";
  DmMicControlSetPendingHandle(33);
  EXPECT_EQ(DmNxclNotifyMicControlEvent(505, 77), 1);
  EXPECT_EQ(DmMicControlPendingHandle(), -1);
  EXPECT_EQ(DmNxclNotifyMicControlEvent(503, 2), 1);
  EXPECT_EQ(drain(joiner), (Events{{33, 0, 77, 0}}));
  EXPECT_EQ(drain(mic), (Events{{505, 77}, {503, 2}}));
}

TEST_F(NotifyTest, CvclPlatformEventsFollowTheirSwitches) {
  RecordingMedia media;
  EXPECT_EQ(DmCvclNotifyPlatformEvent(303, 0, 0), 1) << "no queue";
  std::int32_t handle = omCvclPlatformEventThread_createQueue(2);
  struct Case {
    const char* what;
    std::int32_t code, value, parameter, result;
  } before[] = {
      {"bad parameter", 300, 0, 1, -2},
      {"bad parameter below", 301, 0, -4, -2},
      {"resident off", 303, 0, 0, 1},
      {"body open off", 330, 1, 0, 1},
      {"330 bad value", 330, 2, 0, -2},
      {"unknown code", 999, 0, 0, -2},
  };
  for (const Case& c : before) EXPECT_EQ(DmCvclNotifyPlatformEvent(c.code, c.value, c.parameter), c.result) << c.what;
  DmCvclSetResidentEventsActive(1);
  DmCvclSetBodyOpenEventsActive(1);
  EXPECT_EQ(DmCvclNotifyPlatformEvent(330, 1, 0), 0);
  EXPECT_EQ(DmCvclNotifyPlatformEvent(300, 8, 0), 0) << "no media blocked: posted";
  EXPECT_EQ(DmCvclNotifyPlatformEvent(301, 9, -1), 0) << "deferred";
  EXPECT_EQ(media.vibrationStops, 1);
  EXPECT_EQ(media.backlightStops, 1);
  EXPECT_EQ(DmCvclNotifyPlatformEvent(302, 10, -2), 0) << "an interruption runs: posted";
  EXPECT_EQ(drain(handle), (Events{{330, 1}, {300, 8}, {302, 10}}));
  media.finish(1);
  EXPECT_EQ(DmCvclNotifyPlatformEvent(321, 11, 0), 0);
  EXPECT_EQ(media.resourceEvents.back(), (std::vector<std::int32_t>{-1, 0})) << "the stored blocking type";
  media.finish(0);
  EXPECT_EQ(drain(handle), (Events{{301, 9}, {321, 11}}));
  std::size_t before321 = media.resourceEvents.size();
  EXPECT_EQ(DmCvclNotifyPlatformEvent(321, 12, 0), 0) << "no interruption: nothing for the media layer";
  EXPECT_EQ(media.resourceEvents.size(), before321);
  EXPECT_TRUE(drain(handle).empty());
}

TEST_F(NotifyTest, CvclJoinerAndTheInfraredCallEndedBySuspend) {
  RecordingMedia media;
  EXPECT_EQ(DmCvclPostJoinerEvent101(1, 2, 3), -1);
  EXPECT_EQ(console, "[CVCL] Not ready to enqueue event.\n");
  std::int32_t handle = omCvclJoinerThread_createQueue(4);
  EXPECT_EQ(DmCvclPostJoinerEvent101(1, 2, 3), 0);
  EXPECT_EQ(DmCvclCancelIrRemoCon(), -1) << "none pending: the stored value";
  DmCvclSetPendingIrRemoCon(6);
  omCvcl_registerVmCallbacks();
  omVmCallback_runSuspended();
  EXPECT_EQ(media.irStops, 1);
  EXPECT_EQ(DmCvclCancelIrRemoCon(), -1) << "the suspend forgot it";
  EXPECT_EQ(drain(handle), (Events{{101, 1, 2, 3}, {102, 6, -1, 0}}));
  int taken = 0;
  while (DmCvclPostJoinerEvent102(taken, 0) == 0) ++taken;
  EXPECT_EQ(taken, 5) << "4 events of 4 ints and 4 spare ints";
  EXPECT_NE(console.find("[CVCL] NativeJoinner: enqueue event failed.\n"), std::string::npos);
}

TEST_F(NotifyTest, HandsetQueuesWithoutAThreadAndTheirPosts) {
  EXPECT_EQ(DmNxclNotifyMailAgentEvent(420, 1), 1);
  EXPECT_EQ(DmNxclNotifyTelevisionEvent(600), 1);
  EXPECT_EQ(DmNotifyInputMethodEvent(), 0);
  std::int32_t mail = omNxclMailAgentEventThread_createQueue(2);
  std::int32_t tv = omNxclTelevisionEventThread_createQueue(3);
  std::int32_t ime = omInputMethod_createQueue(2);
  EXPECT_EQ(DmNxclNotifyMailAgentEvent(420, 1), 1);
  EXPECT_EQ(DmNxclNotifyMailAgentEvent(422, 1), 0);
  EXPECT_EQ(DmNxclNotifyMailAgentEvent(421, 2), 1);
  EXPECT_EQ(DmNxclNotifyTelevisionEvent(600), 1);
  EXPECT_EQ(DmNotifyInputMethodEvent(), 1);
  omVm_setSuspendCallbacksRunning(1);
  EXPECT_EQ(DmNotifyInputMethodEvent(), 0) << "dropped while the suspend callbacks run";
  omVm_setSuspendCallbacksRunning(0);
  EXPECT_EQ(drain(mail), (Events{{420, 1}, {421, 2}}));
  EXPECT_EQ(drain(tv), (Events{{600, 0, 0}}));
  EXPECT_EQ(drain(ime), (Events{{1}}));
}

TEST_F(NotifyTest, BluetoothRecordsCarryTheirLength) {
  std::int32_t record[3] = {5, 3 << 16, 9};
  EXPECT_EQ(DmmJabwtNotifyEvent(0, record), -1) << "no queue";
  EXPECT_EQ(DmmJabwtNotifyEvent(0, nullptr), -1);
  EXPECT_NE(console.find("OMBREL:ERR:DmmJabwtNotifyEvent: failed to enqueue\n"), std::string::npos);
  EXPECT_NE(console.find("OMBREL:ERR:DmmJabwtNotifyEvent: param == NULL!\n"), std::string::npos);
  omEventQueue* queue = omEventQueue_create(50, 24, false);
  std::int32_t handle = omEventThread_registerQueue(queue, kEventClassSecond);
  EXPECT_EQ(DmmJabwtRegisterEventQueue(queue), 0);
  EXPECT_EQ(DmmJabwtNotifyEvent(0, record), 0);
  EXPECT_EQ(drain(handle), (Events{{5, 3 << 16, 9}}));
}

TEST_F(NotifyTest, NativeThreadCompletions) {
  EXPECT_EQ(DmNotifyPimJoinEvent(1, 0, 0), -1) << "no joiner queue";
  EXPECT_EQ(DmNotifyEncoderJoinEvent(1, 0, 0), -99);
  std::int32_t joiner = joinerInitEventQueue(4);
  struct Case {
    const char* what;
    std::int32_t result;
    std::vector<std::int32_t> event;
  } cases[] = {
      {"encoder", DmNotifyEncoderJoinEvent(2, 1, 5), {2, 0, 1, 5}},
      {"encoder handle 0", DmNotifyEncoderJoinEvent(0, 1, 5), {}},
      {"pim", DmNotifyPimJoinEvent(3, 0, 7), {3, 0, 0, 7}},
      {"data folder", DmNotifyDataFolderJoinEvent(4, -1, 0), {4, 0, -1, 0}},
      {"television", DmNotifyTelevisionJoinEvent(5, 2), {5, 0, 2, 0}},
      {"image", DmNotifyImageJoinEvent(6, 0, 1), {6, 0, 0, 1}},
      {"image handle 0", DmNotifyImageJoinEvent(0, 0, 1), {}},
  };
  Events expected;
  for (const Case& c : cases) {
    std::int32_t failed = std::string(c.what).rfind("encoder", 0) == 0 ? -99 : -1;
    EXPECT_EQ(c.result, c.event.empty() ? failed : 0) << c.what;
    if (!c.event.empty()) expected.push_back(c.event);
  }
  EXPECT_EQ(drain(joiner), expected);
  RkSetIrRemoteControlHandle(8);
  EXPECT_EQ(DmNxclNotifyIrRemoConAsyncFunctionEvent(9, 0), -1) << "another call is pending";
  EXPECT_EQ(DmNxclNotifyIrRemoConAsyncFunctionEvent(8, 3), 0);
  EXPECT_EQ(RkIrRemoteControlHandle(), -1);
  EXPECT_EQ(drain(joiner), (Events{{8, 0, 3, 0}}));
}

TEST_F(NotifyTest, PostsFromManyThreadsAllArrive) {
  omConnection_setLimitQuery(kConnectionSocket, [] { return 25; });  // room for 100
  omConnection_initialize();
  std::int32_t handle = omConnectionEvents_createQueues();
  std::vector<std::thread> threads;
  for (std::int32_t t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (std::int32_t i = 0; i < 25; ++i) DmSocketNotifyEvent(t, 1, i);
    });
  for (std::thread& t : threads) t.join();
  Events events = drain(handle);
  ASSERT_EQ(events.size(), 100u);
  std::int32_t next[4] = {};
  for (const auto& e : events) EXPECT_EQ(e[3], next[e[1]]++) << "each thread's events stay in order";
}

}  // namespace
}  // namespace quor
