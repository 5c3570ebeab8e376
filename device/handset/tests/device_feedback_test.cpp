// Backlight, blinking, vibration and beeps: what the window is told, and how the effects
// stop and continue over a suspension.
#include <atomic>
#include <chrono>
#include <thread>

#include "handset_test_support.h"

namespace quor::testing {
namespace {

std::atomic<int> backlightChanges{0};
std::atomic<bool> windowBacklight{true}, windowVibrator{false};
const DevFeedbackSink kSink = {[](bool on) {
                                 ++backlightChanges;
                                 windowBacklight = on;
                               },
                               [](bool on) { windowVibrator = on; }};

class FeedbackTest : public HandsetTest {
 protected:
  void SetUp() override {
    HandsetTest::SetUp();
    DevStateInitForApp(nullptr);
    DevFeedbackSetSink(&kSink);
    backlightChanges = 0;
    windowBacklight = true;
    windowVibrator = false;
  }
  void TearDown() override {
    DevFeedbackReset();
    DevFeedbackSetSink(nullptr);
    HandsetTest::TearDown();
  }
  static void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

TEST_F(FeedbackTest, BacklightOffAndOnReachTheWindow) {
  DevBacklightOff();
  EXPECT_FALSE(windowBacklight);
  EXPECT_EQ(DevBacklightIsOn(), 0);
  DevBacklightOff();
  EXPECT_EQ(backlightChanges, 1) << "no change, nothing told";
  RkNxclDeviceSetBacklight(true);
  EXPECT_TRUE(windowBacklight);
}

TEST_F(FeedbackTest, AFlashTogglesAboutEveryTwoHundredMsAndEndsAtTheDefault) {
  DevBacklightSetDefault(false);
  ASSERT_EQ(RkDisplayStartBacklightFlash(1000), 1);
  sleepMs(1300);
  // On at the start, then a toggle each ten 20-ms passes, then the default.
  int toggles = backlightChanges - 2;
  EXPECT_GE(toggles, 3);
  EXPECT_LE(toggles, 5);
  EXPECT_FALSE(windowBacklight) << "ends with the default state";
  EXPECT_EQ(DevBlinkStop(), 0) << "nothing runs any more";
}

TEST_F(FeedbackTest, AStoppedFlashEndsAtOnceWithTheDefault) {
  ASSERT_EQ(RkDisplayStartBacklightFlash(1000), 1);
  sleepMs(300);
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(RkDisplayStopBacklightFlash(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
  EXPECT_TRUE(windowBacklight);
}

TEST_F(FeedbackTest, FlashNeedsPermissionAndATime) {
  EXPECT_EQ(RkDisplayStartBacklightFlash(-1), 0);
  EXPECT_EQ(RkDisplayStartBacklightFlash(0), 0);
  DeviceControlDefaults none{};
  DevStateInitForApp(&none);
  EXPECT_EQ(RkDisplayStartBacklightFlash(500), 0);
  EXPECT_EQ(RkDisplayStopBacklightFlash(), 0);
  EXPECT_EQ(backlightChanges, 0);
}

TEST_F(FeedbackTest, VibrationWithoutEndRunsUntilStopped) {
  EXPECT_EQ(RkDisplayStartVibration(0), 0);
  EXPECT_FALSE(windowVibrator);
  EXPECT_EQ(RkDisplayStartVibration(-2), 0);
  EXPECT_EQ(RkDisplayStartVibration(-1), 1);
  EXPECT_TRUE(windowVibrator);
  EXPECT_EQ(DevVibrationGetTime(), -1);
  sleepMs(100);
  EXPECT_TRUE(windowVibrator);
  EXPECT_EQ(RkDisplayStopVibration(), 1);
  EXPECT_FALSE(windowVibrator);
  EXPECT_EQ(DevVibrationGetTime(), 0);
}

TEST_F(FeedbackTest, ATimedVibrationEndsByItself) {
  ASSERT_EQ(RkDisplayStartVibration(200), 1);
  EXPECT_TRUE(windowVibrator);
  EXPECT_EQ(DevVibrationGetTime(), 200);
  sleepMs(400);
  EXPECT_FALSE(windowVibrator);
  EXPECT_EQ(RkDisplayStopVibration(), 0) << "no thread left";
}

TEST_F(FeedbackTest, ASuspensionKeepsTheRemainingVibration) {
  ASSERT_EQ(RkDisplayStartVibration(1000), 1);
  sleepMs(400);
  DevStateOnVmStateChange(2);
  EXPECT_FALSE(windowVibrator);
  std::int32_t remaining = DevVibrationGetRemaining();
  EXPECT_GT(remaining, 450);
  EXPECT_LT(remaining, 700);
  sleepMs(300);
  auto resumed = std::chrono::steady_clock::now();
  DevStateOnVmStateChange(3);
  EXPECT_TRUE(windowVibrator);
  while (windowVibrator && std::chrono::steady_clock::now() - resumed < std::chrono::seconds(3)) sleepMs(10);
  auto more = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - resumed).count();
  EXPECT_GT(more, 450);
  EXPECT_LT(more, 900);
}

// A flash suspended 300 ms in stops with the backlight on and blinks for the rest of its
// time after the resume, ending at the default.
TEST_F(FeedbackTest, ASuspensionPausesAFlashAndTheResumeBlinksTheRest) {
  DevBacklightSetDefault(false);
  ASSERT_EQ(RkDisplayStartBacklightFlash(1000), 1);
  sleepMs(300);
  DevStateOnVmStateChange(2);
  EXPECT_TRUE(windowBacklight) << "a suspended application's handset is lit";
  int atSuspend = backlightChanges;
  sleepMs(500);
  EXPECT_EQ(backlightChanges, atSuspend) << "no blinking while suspended";
  DevStateOnVmStateChange(3);
  sleepMs(450);
  EXPECT_GE(backlightChanges - atSuspend, 2) << "blinking again";
  sleepMs(900);
  int ended = backlightChanges;
  EXPECT_FALSE(windowBacklight) << "ends with the default state";
  sleepMs(300);
  EXPECT_EQ(backlightChanges, ended) << "the rest of the time is over";
}

TEST_F(FeedbackTest, SuspensionLightsTheBacklightAndResumeRestoresIt) {
  DevBacklightOff();
  DevStateOnVmStateChange(2);
  EXPECT_TRUE(windowBacklight);
  DevStateOnVmStateChange(3);
  EXPECT_FALSE(windowBacklight);
  DevStateOnVmStateChange(4);
  EXPECT_TRUE(windowBacklight);
}

TEST_F(FeedbackTest, AnInterruptionStopsTheVibration) {
  RkDisplayStartVibration(-1);
  DevSetBlinkActive(true);
  setPlatformInterruptFlag(1);
  EXPECT_EQ(getPlatformInterruptFlag(), 1);
  EXPECT_FALSE(windowVibrator);
  EXPECT_FALSE(DevBlinkActive());
  clearPlatformInterruptFlag();
  EXPECT_EQ(getPlatformInterruptFlag(), 0);
}

TEST_F(FeedbackTest, BeepsOfTheFiveAlertTypesOnly) {
  DevSetBeepPlayer([](std::int32_t) { return true; });
  for (std::int32_t type = 0; type <= 4; ++type) EXPECT_EQ(RkAlertPlaySound(type), 1) << type;
  EXPECT_EQ(RkAlertPlaySound(5), 0);
  EXPECT_EQ(RkAlertPlaySound(-1), 0);
  DevSetBeepPlayer(nullptr);
  EXPECT_EQ(RkAlertPlaySound(0), 0) << "no sound output";
}

}  // namespace
}  // namespace quor::testing
