#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/native/vm_device_services.h"
#include "vm/native/vm_hooks.h"
#include "vm/native/vm_sound_device.h"

namespace quor {
namespace {

std::vector<std::string> calls;

class RecordingDevices : public VmDeviceServices {
 public:
  void irRemoteAbortTransmission() override { calls.push_back("ir"); }
  void voiceRecognitionAbort() override { calls.push_back("voice"); }
  void subDisplaySetWallPaperImage(std::int32_t i, std::int32_t t, std::int32_t v) override {
    calls.push_back("wallpaper " + std::to_string(i) + " " + std::to_string(t) + " " + std::to_string(v));
  }
  void motionSensorStop() override { calls.push_back("motion stop"); }
  void keySensorStop() override { calls.push_back("key sensor stop"); }
  std::int32_t motionSensorStartDetection(std::int32_t p) override {
    calls.push_back("motion start " + std::to_string(p));
    return startResult;
  }
  std::int32_t keySensorStart(std::int32_t mode) override {
    calls.push_back("key sensor start " + std::to_string(mode));
    return startResult;
  }
  std::int32_t micStopPitchScan() override {
    calls.push_back("mic stop");
    return 0;
  }
  std::int32_t vibrationRemaining() override { return remaining; }
  void vibrationStop() override { calls.push_back("vibration stop"); }
  std::int32_t eventQueuePost(std::int32_t q, const std::int32_t*, std::int32_t n) override {
    calls.push_back("post " + std::to_string(q) + " " + std::to_string(n));
    return postResult;
  }
  std::int32_t eventQueuePostUnlessSuspending(std::int32_t q, const std::int32_t*, std::int32_t n) override {
    calls.push_back("post unless suspending " + std::to_string(q) + " " + std::to_string(n));
    return postResult;
  }
  std::int32_t registerVmCallbackOps(const omVmCallbackOps* ops) override {
    registered = ops;
    calls.push_back("register");
    return registerResult;
  }
  void spriteCanvasResumeStep() override { calls.push_back("sprite resume"); }
  void spriteCanvasStopStep() override { calls.push_back("sprite stop"); }
  std::int32_t startResult = 0, remaining = 0, postResult = 1, registerResult = 1;
  const omVmCallbackOps* registered = nullptr;
};

class VmHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetVmHooks();
    calls.clear();
    setVmDeviceServices(&devices_);
  }
  void TearDown() override {
    setVmDeviceServices(nullptr);
    resetVmHooks();
  }
  RecordingDevices devices_;
};

void recordBefore(BlockingCallHandler* h) { calls.push_back("before " + std::to_string(h->after != nullptr)); }
void recordAfter(BlockingCallHandler*) { calls.push_back("after"); }

TEST_F(VmHooksTest, SixthHandlerIsRefusedAndHandlersRunInOrder) {
  BlockingCallHandler handlers[6] = {{recordBefore, recordAfter}, {nullptr, recordAfter}, {recordBefore, nullptr},
                                     {nullptr, nullptr}, {recordBefore, recordAfter}, {recordBefore, recordAfter}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(omBlockingCall_registerHandler(&handlers[i]), 0);
  EXPECT_EQ(omBlockingCall_registerHandler(&handlers[5]), -1);
  omBlockingCall_runBeforeHandlers();
  omBlockingCall_runAfterHandlers();
  EXPECT_EQ(calls, (std::vector<std::string>{"before 1", "before 0", "before 1", "after", "after", "after"}));
  omBlockingCall_clearHandlers();
  calls.clear();
  omBlockingCall_runBeforeHandlers();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(omBlockingCall_registerHandler(&handlers[5]), 0);
}

TEST_F(VmHooksTest, SuspendAndResumeDeviceSteps) {
  subDisplayWallpaperRemember(2, 3, 4);
  setMotionSensorMode(MOTION_SENSOR_DETECTION, 9);
  setMicPitchScanRunning(true);
  omBlockingCall_suspendDevices();
  EXPECT_EQ(calls, (std::vector<std::string>{"ir", "voice", "wallpaper 2 3 4", "motion stop", "mic stop"}));
  calls.clear();
  subDisplayWallpaperForget();
  omBlockingCall_suspendDevices();
  EXPECT_EQ(calls, (std::vector<std::string>{"ir", "voice", "motion stop"}));  // scan stopped once
  calls.clear();
  devices_.startResult = -5;
  omBlockingCall_resumeDevices();
  EXPECT_EQ(calls, (std::vector<std::string>{"motion start 9", "motion stop"}));
  EXPECT_EQ(getMotionSensorMode(), MOTION_SENSOR_NONE);
  calls.clear();
  setMotionSensorMode(3, 0);
  devices_.startResult = 1;
  omBlockingCall_resumeDevices();
  EXPECT_EQ(calls, (std::vector<std::string>{"key sensor start 1"}));
  EXPECT_EQ(getMotionSensorMode(), 3);
}

TEST_F(VmHooksTest, StopDevicesStopsARunningVibration) {
  const std::pair<std::int32_t, bool> cases[] = {{0, false}, {-1, true}, {250, true}, {-2, false}};
  for (auto [remaining, stops] : cases) {
    calls.clear();
    devices_.remaining = remaining;
    omBlockingCall_stopDevices();
    EXPECT_EQ(calls.size(), stops ? 1u : 0u) << remaining;
  }
}

TEST_F(VmHooksTest, SipEventsNeedAQueue) {
  const std::int32_t event[3] = {1, 2, 3};
  EXPECT_EQ(postSipEvent(event, 3, 1), kSipPostFailed);
  EXPECT_TRUE(calls.empty());
  setSipEventQueue(4);
  EXPECT_EQ(postSipEvent(event, 3, 1), 0);
  EXPECT_EQ(postSipEvent(event, 3, 0), 0);
  devices_.postResult = 0;
  EXPECT_EQ(postSipEvent(event, 3, 1), kSipPostFailed);
  EXPECT_EQ(calls, (std::vector<std::string>{"post 4 3", "post unless suspending 4 3", "post 4 3"}));
  resetVmHooks();
  EXPECT_EQ(postSipEvent(event, 3, 1), kSipPostFailed);
}

TEST_F(VmHooksTest, NullDisplayableRegistersOncePerVmStart) {
  EXPECT_EQ(nullDisplayable_registerVmHandlers(), 1);
  EXPECT_EQ(nullDisplayable_registerVmHandlers(), 1);
  EXPECT_EQ(calls, std::vector<std::string>{"register"});
  ASSERT_NE(devices_.registered, nullptr);
  EXPECT_EQ(devices_.registered->onStarted, nullptr);
  devices_.registered->onSuspended();
  devices_.registered->onResumed();
  devices_.registered->onStopped();
  EXPECT_EQ(calls, (std::vector<std::string>{"register", "sprite resume", "sprite stop"}));
  resetVmHooks();
  calls.clear();
  devices_.registerResult = 0;
  EXPECT_EQ(nullDisplayable_registerVmHandlers(), 0);  // table full
  EXPECT_EQ(nullDisplayable_registerVmHandlers(), 1);  // not tried again in this start
  EXPECT_EQ(calls, std::vector<std::string>{"register"});
}

std::int32_t hookCode = 0;
void recordExit(std::int32_t code) { hookCode = code; }

TEST_F(VmHooksTest, ExitHookAndPrecheckSwitch) {
  EXPECT_EQ(runExitHook(3), 0);
  setExitHook(&recordExit);
  EXPECT_EQ(runExitHook(3), 1);
  EXPECT_EQ(hookCode, 3);
  EXPECT_EQ(getPrecheckSwitch(), 0);
  setPrecheckSwitch(1);
  EXPECT_EQ(getPrecheckSwitch(), 1);
  resetVmHooks();
  EXPECT_EQ(getPrecheckSwitch(), 0);
  EXPECT_EQ(runExitHook(3), 0);
}

// Without the media layer nothing plays: the stand-in completes each hand-over as soon
// as it is posted, with the words of the kind's own slot, and only once.
TEST(VmSoundDeviceStandIn, CompletesEachHandOverAtOnce) {
  static std::vector<std::vector<std::int32_t>> runs;
  runs.clear();
  VmSoundDevice& device = vmSoundDevice();
  auto record = [](std::int32_t code, std::int32_t value, std::int32_t parameter) {
    runs.push_back({code, value, parameter});
  };
  device.setCompletion(1, record, 300, 4, 1);
  device.setCompletion(0, record, 321, 5, 1);
  device.setCompletion(2, record, 999, 0, 0);  // no such slot: kept nowhere
  device.postResourceEvent(-1, 1);
  device.postResourceEvent(-1, 1);
  EXPECT_EQ(runs, (std::vector<std::vector<std::int32_t>>{{300, 4, 1}}));
  device.postResourceEvent(-1, 0);
  EXPECT_EQ(runs.back(), (std::vector<std::int32_t>{321, 5, 1}));
  EXPECT_EQ(runs.size(), 2u);
}

}  // namespace
}  // namespace quor
