// The handset's live state: value ranges, the memory card and its suspend queue, the
// developer's changes as platform events, and the settings readers.
#include <filesystem>
#include <fstream>
#include <vector>

#include "device/handset/settings_readers.h"
#include "handset_test_support.h"
#include "settings/file_functions.h"

namespace quor::testing {
namespace {

using HandsetStateTest = HandsetTest;

constexpr std::int32_t kSuspended = 2;

TEST_F(HandsetStateTest, BatteryAndFieldIntensityAcceptZeroToHundredOnly) {
  struct Case {
    std::int32_t level, accepted;
  } cases[] = {{0, 1}, {100, 1}, {55, 1}, {101, 0}, {-1, 0}, {1 << 30, 0}};
  for (const Case& c : cases) {
    DevSetBatteryLevel(40);
    DevSetFieldIntensity(40);
    EXPECT_EQ(DevSetBatteryLevel(c.level), c.accepted) << c.level;
    EXPECT_EQ(DevGetBatteryLevel(), c.accepted ? c.level : 40) << c.level;
    EXPECT_EQ(DevSetFieldIntensity(c.level), c.accepted) << c.level;
    EXPECT_EQ(DevGetFieldIntensity(), c.accepted ? c.level : 40) << c.level;
  }
}

TEST_F(HandsetStateTest, ApplicationStartTakesTheStatusSettingsAndPermissions) {
  project_.m_status.m_handset.m_battery = 30;
  project_.m_status.m_handset.m_signal = 70;
  DevStateInitForApp(nullptr);
  EXPECT_EQ(DevGetBatteryLevel(), 30);
  EXPECT_EQ(DevGetFieldIntensity(), 70);
  EXPECT_TRUE(DevMayVibrate() && DevMayControlBacklight() && DevMayFlashBacklight() && DevMayRepeatKeys());
  project_.m_java.m_device.m_vibration = 0;
  DeviceControlDefaults defaults = DevDefaultsFromSettings();
  DevStateInitForApp(&defaults);
  EXPECT_FALSE(DevMayVibrate());
  EXPECT_TRUE(DevMayControlBacklight());
}

TEST_F(HandsetStateTest, WithoutExternalStorageThereIsNoCard) {
  project_.m_handset.m_storage.m_externalSupported = 0;
  EXPECT_EQ(DevMemoryCardGetState(), -1);
  EXPECT_EQ(DevMemoryCardSetState(0), 0);
  EXPECT_EQ(DevMemoryCardSetState(1), 0);
  EXPECT_TRUE(nxclPosted().empty());
}

TEST_F(HandsetStateTest, CardChangesThatChangeNothingPostNothing) {
  project_.m_handset.m_storage.m_cardWriteAttribute = 1;
  EXPECT_EQ(DevMemoryCardGetState(), 2) << "the configured state is the write attribute plus one";
  EXPECT_EQ(DevMemoryCardSetState(3), 2) << "inserting while a card is in";
  EXPECT_EQ(DevMemoryCardSetState(0), 0);
  EXPECT_EQ(DevMemoryCardSetState(0), 0) << "removing while none is in";
  EXPECT_EQ(DevMemoryCardSetState(7), 0) << "no such kind";
  EXPECT_EQ(nxclPosted(), (std::vector<PostedEvent>{{370, 1, 0}}));
}

TEST_F(HandsetStateTest, CardChangesWhileSuspendedArePostedAtResume) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> kinds;  // starting with a card in
    bool startWithout;
    std::vector<PostedEvent> atResume;
  } cases[] = {
      {"remove, insert", {0, 1}, false, {{370, 1, 0}, {370, 0, 0}}},
      {"insert, remove from none", {1, 0}, true, {}},
      {"remove, insert, remove", {0, 1, 0}, false, {{370, 1, 0}}},
      {"remove only", {0}, false, {{370, 1, 0}}},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.startWithout) DevMemoryCardSetState(0);
    DevFlushQueuedStateEvents();
    std::size_t before = nxclPosted().size();
    lastVmEvent() = kSuspended;
    for (std::int32_t kind : c.kinds) DevMemoryCardSetState(kind);
    EXPECT_EQ(nxclPosted().size(), before) << c.name << ": nothing while suspended";
    lastVmEvent() = 1;
    DevFlushQueuedStateEvents();
    std::vector<PostedEvent> posted = nxclPosted();
    EXPECT_EQ(std::vector<PostedEvent>(posted.begin() + static_cast<long>(before), posted.end()), c.atResume) << c.name;
  }
}

TEST_F(HandsetStateTest, MemoryCardRequestAnswersByTheCurrentState) {
  dialogAnswer() = [](std::uint32_t, std::intptr_t state) -> std::intptr_t { return state != 0 ? 0 : 1; };
  EXPECT_EQ(DevMemoryCardChangeByUser(), 0);
  EXPECT_EQ(sent()[0].value, 1);
  EXPECT_EQ(DevMemoryCardChangeByUser(), 1);
  EXPECT_EQ(nxclPosted(), (std::vector<PostedEvent>{{370, 1, 0}, {370, 0, 0}}));
}

TEST_F(HandsetStateTest, DataUpdateIsAskedOnlyWhileSuspendedAndPostedAtResume) {
  dialogAnswer() = [](std::uint32_t, std::intptr_t) -> std::intptr_t { return 6; };
  lastVmEvent() = 1;
  EXPECT_EQ(DevDataUpdateByUser(), 1) << "running: the last VM event and nothing asked";
  EXPECT_TRUE(sent().empty());
  lastVmEvent() = kSuspended;
  EXPECT_EQ(DevDataUpdateByUser(), 6);
  lastVmEvent() = 1;
  DevFlushQueuedStateEvents();
  DevFlushQueuedStateEvents();
  EXPECT_EQ(nxclPosted(), (std::vector<PostedEvent>{{360, 6, 0}})) << "posted once";
}

TEST_F(HandsetStateTest, FoldSpeakerAndNewArrivalFollowTheDeveloper) {
  DevToggleFold();
  DevToggleFold();
  EXPECT_EQ(DevGetFoldState(), 0);
  dialogAnswer() = [](std::uint32_t code, std::intptr_t state) -> std::intptr_t {
    if (code == DevUiCode("SPSW")) return state == 1 ? 2 : 1;
    return -1;
  };
  DevSpeakerSwitchByUser();
  EXPECT_EQ(DevGetSpeakerState(), 2);
  EXPECT_EQ(nxclPosted(), (std::vector<PostedEvent>{{330, 0, 0}, {330, 1, 0}, {380, 2, 0}}));
  DevSetNewArrivalMail(true);
  EXPECT_EQ(DevNewArrivalByUser(), 0) << "cancelled";
  EXPECT_EQ(DevGetNewArrivalState(), 2);
  DevUiSetMainWindow(nullptr);
  EXPECT_EQ(DevNewArrivalByUser(), -4);
}

TEST_F(HandsetStateTest, PositionIsTakenFromTheSettingsOnce) {
  EXPECT_EQ(DevLocationIsInitialised(), 0);
  EXPECT_EQ(DevLocationInitFromSettings(), 0);
  EXPECT_EQ(DevGetLatitude(), project_.m_status.m_location.m_latitude);
  DevSetLatitude(5);
  EXPECT_EQ(DevLocationInitFromSettings(), -1);
  EXPECT_EQ(DevGetLatitude(), 5);
}

TEST_F(HandsetStateTest, TransmissionRateMapsTheSetting) {
  const std::int32_t expected[] = {0, 1, 2, 3, 4, -1, -99};
  for (std::int32_t setting = 0; setting <= 6; ++setting) {
    project_.m_handset.m_speed.m_speed = setting;
    EXPECT_EQ(DevGetTransmissionRate(), expected[setting]) << setting;
  }
}

TEST_F(HandsetStateTest, OwnNumberCountIsTheUnitsWrittenNeverMoreThanTheBuffer) {
  std::uint16_t out[64];
  std::int32_t count = 0;
  project_.m_handset.m_myPhoneNumber.m_number = "09012345678";
  DevGetMyTelNumber(out, &count);
  EXPECT_EQ(count, 11);
  EXPECT_EQ(out[10], '8');
  project_.m_handset.m_imei.m_imei = std::string(127, '7');
  DevGetImei(out, &count);
  EXPECT_EQ(count, 64) << "a 127-byte setting into a 64-unit buffer";
}

// The key sensor runs the motion-sensor emulation in its key mode (5) while it is on.
TEST_F(HandsetStateTest, MotionSensorKeyModeNeedsTheSensor) {
  static std::vector<std::int32_t> calls;  // modes started, -1 a stop
  calls.clear();
  const DevMotionSensorEmulation emulation = {
      [](std::int32_t mode) {
        calls.push_back(mode);
        return 0;
      },
      [] { calls.push_back(-1); },
      [](std::int32_t) { return 0; },
  };
  DevSetMotionSensorEmulation(&emulation);
  EXPECT_EQ(DevMotionSensorSetKeyMode(1), -1);
  EXPECT_EQ(DevMotionSensorGetKeyMode(), -1);
  EXPECT_TRUE(calls.empty()) << "no sensor: the emulation is not started";
  project_.m_handset.m_optionPack.m_flags[OptionPack::kMotionControlSensor] = 1;
  EXPECT_EQ(DevMotionSensorSetKeyMode(1), 0);
  EXPECT_EQ(DevMotionSensorGetKeyMode(), 1);
  RkNxclMotionSensorStop();
  EXPECT_EQ(DevMotionSensorGetKeyMode(), -1);
  EXPECT_EQ(calls, (std::vector<std::int32_t>{5, -1}));
  DevSetMotionSensorEmulation(nullptr);
}

TEST_F(HandsetStateTest, CameraSizesAndVideoUses) {
  ExtSetting& ext = project_.m_handset.m_ext;
  ext.ClearCameraSets();
  ext.AddCameraSet(640, 480);
  ext.ClearVideoSets();
  VideoSet video;
  video.m_width = 176;
  video.m_height = 144;
  video.m_mailMode = 1;
  video.m_unrestrictedMode = 0;
  ext.AddVideoSet(video);
  std::int32_t size[2] = {};
  EXPECT_EQ(RkNxclCameraGetSizeCount(1), 1);
  EXPECT_EQ(RkNxclCameraGetSize(1, 0, size, 0), 0);
  EXPECT_EQ(size[0], 640);
  EXPECT_EQ(RkNxclCameraGetSize(1, 1, size, 0), -1) << "n not below the count";
  EXPECT_EQ(RkNxclCameraGetSize(2, 0, size, 2), 0) << "use 2: the first flag";
  EXPECT_EQ(RkNxclCameraGetSize(2, 0, size, 1), -1) << "use 1: the second flag";
  EXPECT_EQ(size[1], 144);
  EXPECT_EQ(RkNxclCameraGetSizeCount(3), 0);
  ext.m_barcodeReadMode = 1;
  EXPECT_EQ(RkNxclBarcodeIsContinuousReadSupported(3), 1);
}

TEST_F(HandsetStateTest, ScreenSizesFollowTheRotation) {
  project_.m_handset.m_mainDisplay.m_width = 240;
  project_.m_handset.m_landscapeDisplay.m_width = 320;
  EXPECT_EQ(SettingsGetScreenWidth(), 240);
  project_.m_handset.m_displayStatus.m_rotation = 1;
  EXPECT_EQ(SettingsGetScreenWidth(), 320);
  SetCurrentProject(nullptr);
  EXPECT_EQ(SettingsGetScreenWidth(), 0);
}

}  // namespace
}  // namespace quor::testing

namespace quor::testing {
namespace {

using SettingsReadersTest = HandsetTest;

TEST_F(SettingsReadersTest, TheEngineLibraryFollowsTheGenerationFlag) {
  char name[32];
  Settings3dEngineLibraryName(name, sizeof name);
  EXPECT_STREQ(name, "lumi3d_v4_rgb555.dll");
  project_.m_handset.m_ext.m_3dEngineGeneration = 0;
  Settings3dEngineLibraryName(name, sizeof name);
  EXPECT_STREQ(name, "lumi3d_v3_rgb555.dll");
  SetCurrentProject(nullptr);
  Settings3dEngineLibraryName(name, 6);
  EXPECT_STREQ(name, "lumi3") << "cut to the buffer";
}

TEST_F(SettingsReadersTest, ProfileValuesComeFromTheProgramFolder) {
  std::string folder = ::testing::TempDir() + "module_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "emu.ini") << "[TV]\nSetTimeState=0\nName=tuner\n";
  SetProgramFolder(folder);
  char text[16];
  EXPECT_EQ(IniReadStringInModuleDir("TV", "Name", "none", text, sizeof text, ".\\emu.ini"), 5);
  EXPECT_STREQ(text, "tuner");
  EXPECT_EQ(IniReadIntInModuleDir("TV", "SetTimeState", 1, ".\\emu.ini"), 0);
  EXPECT_EQ(IniReadIntInModuleDir("TV", "Missing", 1, ".\\emu.ini"), 1);
  SetProgramFolder("");
  std::filesystem::remove_all(folder);
}

TEST_F(SettingsReadersTest, PermissionModeLabels) {
  EXPECT_STREQ(PermissionModeLabelUtf8(1), "起動毎に確認");
  EXPECT_STREQ(SettingsResourceText(0), "\x91\x53\x82\xc4\x8b\x96\x89\xc2");  // 全て許可 in Shift_JIS
  EXPECT_EQ(SettingsResourceText(4), nullptr);
}

}  // namespace
}  // namespace quor::testing
