// The device-control, sub-display and call-information porting functions.
#include "device/handset/device_control.h"
#include "handset_test_support.h"
#include "vm/platform/RkPlatformServices.h"
#include "vm/platform/RkPorting.h"

namespace quor::testing {
namespace {

class TraceRecorder : public RkPlatformStandInServices {
 public:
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
  for (std::int32_t index : {24, 255, 258, -1, 1 << 30, -(1 << 30)}) {
    EXPECT_EQ(RkNxclDeviceSetKeyRepeat(index, true), 0) << index;
    EXPECT_EQ(RkNxclDeviceGetKeyRepeat(index), 0) << index;
  }
  EXPECT_EQ(RkNxclDeviceSetKeyRepeat(17, true), 1) << "up";
  DeviceControlDefaults noRepeat{};
  noRepeat.words[3] = 1;
  DevStateInitForApp(&noRepeat);
  EXPECT_EQ(RkNxclDeviceSetKeyRepeat(17, true), 0) << "without the key-repeat permission";
}

TEST_F(DeviceControlTest, PositionIsTakenFromTheSettingsOnFirstUse) {
  project_.m_status.m_location.m_latitude = 40000000;
  EXPECT_EQ(RkNxclDeviceGetLatitude(), 40000000);
  project_.m_status.m_location.m_latitude = 1;
  EXPECT_EQ(RkNxclDeviceGetLatitude(), 40000000) << "taken once";
}

TEST_F(DeviceControlTest, WithoutASubDisplayTheInformationIsZeroAndViewportsAreRefused) {
  SubDisplayInfo info{1, 1, 1, 1, 1, 1};
  EXPECT_EQ(RkNxclSubDisplayGetDeviceInfo(0, &info), 0);
  EXPECT_EQ(info.width + info.height + info.isColor + info.numColors + info.fullWidth + info.fullHeight, 0);
  EXPECT_EQ(RkNxclSubDisplayGetDeviceInfo(1, &info), -1);
  EXPECT_EQ(RkNxclSubDisplaySetViewport(0, 0, 0, 0, 0, 0, 0), -100);
  EXPECT_EQ(RkNxclSubDisplayReleaseViewport(0), 0);
  EXPECT_NE(recorder_.trace.find("sub-display is not supported translate dain-disaplay data to sub-display.\n"),
            std::string::npos);
}

TEST_F(DeviceControlTest, ASubDisplayTakesAViewportOfItsOwnSize) {
  project_.m_handset.m_subDisplay.m_supported = 1;
  SubDisplayInfo info{};
  ASSERT_EQ(RkNxclSubDisplayGetDeviceInfo(0, &info), 0);
  EXPECT_EQ(info.width, 120);
  EXPECT_EQ(info.numColors, 256);
  EXPECT_EQ(RkNxclSubDisplaySetViewport(0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(RkNxclSubDisplaySetViewport(0, 0, 0, 10, 10, 0, 0), -1);
  EXPECT_EQ(RkNxclSubDisplaySetViewport(0, -1, 0, 0, 0, 0, 0), -1);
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
  SetCurrentProject(nullptr);
  EXPECT_EQ(DevCallInfoLastTime(), 0);
}

}  // namespace
}  // namespace quor::testing
