// The device-control, sub-display and call-information porting functions.
#include "device/handset/device_control.h"
#include "device/handset/device_feedback.h"
#include "device/handset/handset_state.h"
#include "device/handset/native_ui_requests.h"
#include "vmhost/keypad/keypad_state.h"
#include "handset_test_support.h"

#include <chrono>
#include "vm/platform/RkPlatformServices.h"
#include "vm/platform/RkPorting.h"

namespace quor::testing {
namespace {

// Checks the device-control functions by setting handset state or project settings, calling the
// porting function and comparing its answer, the posted events or the trace text. The recorder
// takes the place of the platform services and collects the trace in one string for the tests to
// search. Much of the state set here, such as key states, key repeat and the Ctrl query, lies
// outside the fixture object, so tests set what they depend on and some put it back at the end.
class TraceRecorder : public RkPlatformStandInServices {
 public:
  // Pieces are joined without a separator, so line breaks in the expected strings come from the
  // traced functions themselves.
  std::int32_t TraceOutput(const char* text) override {
    trace += text;
    return 0;
  }
  std::string trace;
};

class DeviceControlTest : public HandsetTest {
 protected:
  void SetUp() override {
    HandsetTest::SetUp();
    RkTraceInitialize();
    SetRkPlatformServices(&recorder_);
  }
  void TearDown() override {
    // The recorder is a member of the fixture, so it is taken out of service before it is
    // destroyed.
    SetRkPlatformServices(nullptr);
    RkTraceFinalize();
    HandsetTest::TearDown();
  }
  TraceRecorder recorder_;
};

TEST_F(DeviceControlTest, DeviceStatesByKind) {
  DevStateInitForApp(nullptr);
  DevSetBatteryLevel(42);
  DevSetFieldIntensity(17);
  DevSetFoldState(1);
  // The battery is set to different values in two places to show which one each library reads: the
  // nxcl function answers 42 from the device state, the cvcl function 80 from the project. For
  // kinds without a state, such as 0 and 11, the answers differ too, -2 and -1.
  project_.m_status.m_handset.m_battery = 80;
  struct Case {
    std::int32_t kind, nxcl, cvcl;
  } cases[] = {{1, 42, 80}, {2, 17, 100}, {4, 0, -1}, {5, 1, -1}, {6, -2, -1}, {7, 1, 1}, {9, 1, -1}, {11, -2, -1}, {0, -2, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(RkNxclDeviceGetState(c.kind), c.nxcl) << c.kind;
    EXPECT_EQ(RkDeviceGetState(c.kind), c.cvcl) << c.kind;
  }
}

// Indexes from Java are checked before any table is touched.
TEST_F(DeviceControlTest, KeyRepeatIndexesWithoutAKeyAnswerZero) {
  DevStateInitForApp(nullptr);
  // Index 24 lies between valid indexes, while the two large values of either sign would reach far
  // outside a table if they were used before the check.
  for (std::int32_t index : {24, 255, 258, -1, 1 << 30, -(1 << 30)}) {
    EXPECT_EQ(RkNxclDeviceSetKeyRepeat(index, true), 0) << index;
    EXPECT_EQ(RkNxclDeviceGetKeyRepeat(index), 0) << index;
  }
  // A valid index succeeds under the same defaults, so the zeros above come from the indexes and
  // not from a missing permission.
  EXPECT_EQ(RkNxclDeviceSetKeyRepeat(17, true), 1) << "up";
  DeviceControlDefaults noRepeat{};
  noRepeat.words[3] = 1;
  DevStateInitForApp(&noRepeat);
  EXPECT_EQ(RkNxclDeviceSetKeyRepeat(17, true), 0) << "without the key-repeat permission";
}

TEST_F(DeviceControlTest, PositionIsTakenFromTheSettingsOnFirstUse) {
  project_.m_status.m_location.m_latitude = 40000000;
  EXPECT_EQ(RkNxclDeviceGetLatitude(), 40000000);
  // The setting changes after the first read, so a second answer of 40000000 shows that the
  // position was kept and not read again.
  project_.m_status.m_location.m_latitude = 1;
  EXPECT_EQ(RkNxclDeviceGetLatitude(), 40000000) << "taken once";
}

TEST_F(DeviceControlTest, WithoutASubDisplayTheInformationIsZeroAndViewportsAreRefused) {
  // Starts with ones so that the zeros checked below must have been written by the call.
  SubDisplayInfo info{1, 1, 1, 1, 1, 1};
  EXPECT_EQ(RkNxclSubDisplayGetDeviceInfo(0, &info), 0);
  EXPECT_EQ(info.width + info.height + info.isColor + info.numColors + info.fullWidth + info.fullHeight, 0);
  EXPECT_EQ(RkNxclSubDisplayGetDeviceInfo(1, &info), -1);
  // A missing sub-display answers -100 here, while a display number other than 0 gives -1 above.
  EXPECT_EQ(RkNxclSubDisplaySetViewport(0, 0, 0, 0, 0, 0, 0), -100);
  EXPECT_EQ(RkNxclSubDisplayReleaseViewport(0), 0);
  // The text is matched letter for letter, spelling included, so this string and the traced
  // message have to change together.
  EXPECT_NE(recorder_.trace.find("sub-display is not supported translate dain-disaplay data to sub-display.\n"),
            std::string::npos);
}

TEST_F(DeviceControlTest, ASubDisplayTakesAViewportOfItsOwnSize) {
  // Only the support switch is set; the width of 120 is what the fixture's project already holds.
  project_.m_handset.m_subDisplay.m_supported = 1;
  SubDisplayInfo info{};
  ASSERT_EQ(RkNxclSubDisplayGetDeviceInfo(0, &info), 0);
  EXPECT_EQ(info.width, 120);
  EXPECT_EQ(info.numColors, 256);
  EXPECT_EQ(RkNxclSubDisplaySetViewport(0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(RkNxclSubDisplaySetViewport(0, 0, 0, 10, 10, 0, 0), -1);
  EXPECT_EQ(RkNxclSubDisplaySetViewport(0, -1, 0, 0, 0, 0, 0), -1);
  // The three calls separate the error codes: image type 3 gives -2, display number 1 gives -1,
  // and type 1 on display 0 is accepted.
  EXPECT_EQ(RkNxclSubDisplaySetWallPaperImage(0, 3, 9), -2);
  EXPECT_EQ(RkNxclSubDisplaySetWallPaperImage(1, 1, 9), -1);
  EXPECT_EQ(RkNxclSubDisplaySetWallPaperImage(0, 1, 9), 0);
  EXPECT_NE(recorder_.trace.find("start translate main-dispay data to sub-display: \n  from (0, 0)-(0, 0) to (0, 0)\n"),
            std::string::npos);
  EXPECT_NE(recorder_.trace.find("[Err]RkNxclSubDisplaySetWallPaperImage(): invalid imageType: 3"), std::string::npos);
  EXPECT_NE(recorder_.trace.find("set wall paper image: offscreen imnage 9\n"), std::string::npos);
}

TEST_F(DeviceControlTest, CallInformationComesFromTheStatusSettings) {
  project_.m_status.m_call = CallInfo();
  project_.m_status.m_call.m_lastTime = 61;
  project_.m_status.m_call.m_totalCharge = 990;
  EXPECT_EQ(DevCallInfoLastTime(), 61);
  EXPECT_EQ(DevCallInfoAmountCharge(), 990);
  // Without a project the answer is 0, not the 61 read before, so the value is not cached.
  SetCurrentProject(nullptr);
  EXPECT_EQ(DevCallInfoLastTime(), 0);
}


// The developer's position (LCID) arrives after the delay the dialog gives, with event 350:
// 0 for a position on the globe, -1 beyond it (stored all the same); a cancelled dialog
// delivers nothing.
TEST_F(DeviceControlTest, PositionUpdatesArriveAfterTheirDelayWithTheirStatus) {
  DevLocationInitFromSettings();
  struct Case {
    std::int32_t latitude, longitude, delay, status;
  } cases[] = {{12345678, -23456789, 300, 0}, {40000000, 0, 0, -1}, {0, -64800001, 0, -1}};
  // The limits are 32400000 for latitude and 64800000 for longitude, either sign. The first case
  // lies inside both, the second is past the pole, and the third is one unit past the date line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latitude);
    // Plays the developer's part: the value is the address of the request, which gets the position
    // and, in its last field, the delay in milliseconds. Returning 0 accepts the dialog; the -1
    // used further down cancels it.
    dialogAnswer() = [c](std::uint32_t, std::intptr_t value) -> std::intptr_t {
      auto* request = reinterpret_cast<DevicePositionRequest*>(value);
      request->latitude = c.latitude;
      request->longitude = c.longitude;
      request->last = c.delay;
      return 0;
    };
    std::size_t before = nxclPosted().size();
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RkNxclDeviceRequestLocationUpdate(), 0);
    // The event is posted later than the request returns, so the posted list may be read only
    // after this wait.
    DevLocationUpdateWait();
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Only a lower bound is checked, since a busy machine may take longer than the delay.
    EXPECT_GE(waited.count(), c.delay);
    std::vector<PostedEvent> events = nxclPosted();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().type, 350);
    EXPECT_EQ(events.back().value, c.status);
    EXPECT_EQ(DevGetLatitude(), c.latitude);
    EXPECT_EQ(DevGetLongitude(), c.longitude);
  }
  dialogAnswer() = [](std::uint32_t, std::intptr_t) -> std::intptr_t { return -1; };
  std::size_t before = nxclPosted().size();
  EXPECT_EQ(RkNxclDeviceRequestLocationUpdate(), -1);
  DevLocationUpdateWait();
  EXPECT_EQ(nxclPosted().size(), before);
  // With no window to show the dialog in, the request fails with -4, which differs from the -1 of
  // a cancelled one.
  DevUiSetMainWindow(nullptr);
  EXPECT_EQ(RkNxclDeviceRequestLocationUpdate(), -4);
}

// The module's callbacks: the key-repeat switches the application chose come back after a
// suspension during which they were changed; at the end display blinking goes off.
TEST_F(DeviceControlTest, TheModuleKeepsKeyRepeatOverASuspensionAndEndsBlinking) {
  DevStateInitForApp(nullptr);
  KeyRepeatTableReset(true);
  RkNxclDeviceSetKeyRepeat(2, true);
  RkNxclDeviceSetKeyRepeat(17, false);
  const DeviceControlModule& module = DevDeviceControlModule();
  module.onSuspended();
  // Both switches are turned the other way, one off and one on, so the checks pass only if
  // resuming restores each of them.
  RkNxclDeviceSetKeyRepeat(2, false);
  RkNxclDeviceSetKeyRepeat(17, true);
  module.onResumed();
  EXPECT_EQ(RkNxclDeviceGetKeyRepeat(2), 1);
  EXPECT_EQ(RkNxclDeviceGetKeyRepeat(17), 0);

  setDisplayBlinking(true);
  RkNxclDisplaySetBlinking(true);
  module.onStopped();
  EXPECT_FALSE(getDisplayBlinking());
}

// The arrows use the second layout only while the key sensor is in mode 1 and Ctrl is
// held at the moment of the query.
TEST_F(DeviceControlTest, TheSecondArrowLayoutNeedsKeyModeOneAndCtrl) {
  // Static so that the lambda can read it without a capture, and each case changes the answer
  // without installing a new query.
  static bool ctrl = false;
  DevSetCtrlKeyQuery([] { return ctrl; });
  project_.m_handset.m_optionPack.m_flags[OptionPack::kMotionControlSensor] = 1;
  KeyStateTableReset();
  KeyStateTableSetKey(38, 1);  // up
  KeyStateTableSetKey(39, 1);  // right
  struct Case {
    std::int32_t mode;
    bool ctrl;
    // Up and right held together read as a single diagonal bit: bit 28 in the second layout, bit
    // 20 in the ordinary one. Mode -1 in the table means that the sensor is stopped.
    std::uint32_t mask;
  } cases[] = {{1, true, 0x10000000}, {1, false, 0x100000}, {0, true, 0x100000}, {-1, true, 0x100000}};
  for (const Case& c : cases) {
    if (c.mode < 0) RkNxclMotionSensorStop();
    else {
      ASSERT_EQ(DevMotionSensorSetKeyMode(c.mode), 0);
    }
    ctrl = c.ctrl;
    EXPECT_EQ(static_cast<std::uint32_t>(RkNxclDeviceGetState(3)), c.mask) << c.mode << " " << c.ctrl;
  }
  KeyStateTableSetKey(39, 0);
  ASSERT_EQ(DevMotionSensorSetKeyMode(1), 0);
  ctrl = true;
  EXPECT_EQ(static_cast<std::uint32_t>(RkNxclDeviceGetState(3)), 0x1000000u) << "up alone";
  // Removing the query also keeps later tests from seeing this one's Ctrl state. Up then falls
  // back from bit 24 to bit 12, although key mode 1 is still set.
  DevSetCtrlKeyQuery(nullptr);
  EXPECT_EQ(static_cast<std::uint32_t>(RkNxclDeviceGetState(3)), 0x1000u) << "without a query Ctrl is up";
  RkNxclMotionSensorStop();
  KeyStateTableReset();
}

// The mask of the key-repeat switches: bit n for the n-th of the indexes 0-11, 16-22.
TEST_F(DeviceControlTest, ThePlatformEventMaskIsTheKeyRepeatSwitches) {
  DevStateInitForApp(nullptr);
  KeyRepeatTableReset(true);
  for (std::int32_t index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20, 21, 22})
    RkNxclDeviceSetKeyRepeat(index, false);
  EXPECT_EQ(getPlatformEventMask(), 0);
  RkNxclDeviceSetKeyRepeat(2, true);
  RkNxclDeviceSetKeyRepeat(17, true);
  // Indexes 0-11 take bits 0-11 and 16-22 follow directly, so from 16 on the bit is the index less
  // 4: index 17 is bit 13.
  EXPECT_EQ(getPlatformEventMask(), (1 << 2) | (1 << 13));
  // Setting the mask replaces all the switches, so indexes 2 and 17 go off although only bit 18 is
  // named.
  setPlatformEventMask(1 << 18);  // index 22
  EXPECT_EQ(RkNxclDeviceGetKeyRepeat(22), 1);
  EXPECT_EQ(RkNxclDeviceGetKeyRepeat(2), 0);
  EXPECT_EQ(RkNxclDeviceGetKeyRepeat(17), 0);
}

TEST_F(DeviceControlTest, WakeupParametersOwnNumberAndStyle) {
  project_.m_handset.m_myPhoneNumber.m_number = "0312345678";
  std::uint16_t units[64] = {};
  std::int32_t count = 0;
  EXPECT_EQ(RkNxclDeviceGetMyTelNumber(units, &count), 0);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(units[0], u'0');
  EXPECT_EQ(units[9], u'8');
  // Without the Java settings' switch there are no wake-up parameters.
  const std::u16string key = u"mode";
  std::uint16_t answer[512];
  // Starts at 7 so that the 0 below shows the length is written even when the call fails.
  std::int32_t length = 7;
  EXPECT_EQ(RkNxclDeviceGetWakeupParam(reinterpret_cast<const std::uint16_t*>(key.data()), 4, answer, &length), -1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(RkNxclDeviceGetStyle(), 0);
  project_.m_handset.m_displayStatus.m_rotation = 1;
  EXPECT_EQ(RkNxclDeviceGetStyle(), 1);
}

}  // namespace
}  // namespace quor::testing
