// Every device system property answers its value from the open project, looked up by
// its exact name as the VM's property lookup does.
#include <cstring>

#include "handset_test_support.h"

namespace quor::testing {
namespace {

using DevicePropertiesTest = HandsetTest;

// The value the lookup answers for a key: the handset table, then the getter.
std::string valueOf(const char* key) {
  HandsetProperty property;
  if (!handsetPropertyOf(key, &property)) return "<not a handset property>";
  const char* value = DevPropertyServices().get(property);
  return value ? value : "<none>";
}

TEST_F(DevicePropertiesTest, EveryPropertyAnswersFromTheProject) {
  CHandsetSetting& handset = project_.m_handset;
  project_.m_status.m_handset.m_mannerMode = 1;
  project_.m_java.m_network.m_connected = 0;
  project_.m_java.m_device.m_volume = 4;
  project_.m_java.m_device.m_vibration = 0;
  project_.m_java.m_device.m_launchKind = 12;
  project_.m_status.m_quorSystemProperty.m_pushHistory = "true";
  project_.m_status.m_quorSystemProperty.m_resumeMode = "1";
  project_.m_status.m_quorSystemProperty.m_networkConfiguration = "2";
  handset.m_subDisplay.m_supported = 1;
  handset.m_subDisplay.m_dualDraw = 0;
  handset.m_storage.m_externalSupported = 1;
  handset.m_optionPack.m_flags[OptionPack::kBarcode] = 1;
  handset.m_ext.m_janCode = 0;
  handset.m_ext.m_qrCode = 1;
  handset.m_optionPack.m_flags[OptionPack::kIrda] = 1;
  project_.m_java.m_irda.m_irSimpleModes = 2;
  handset.m_optionPack.m_flags[OptionPack::kRemoteControl] = 0;
  handset.m_optionPack.m_flags[OptionPack::kVoiceRecognition] = 1;
  handset.m_optionPack.m_flags[OptionPack::kMotionControlSensor] = 1;
  handset.m_optionPack.m_flags[OptionPack::kTv] = 0;
  handset.m_ext.m_tvReservationSupport = 4;
  handset.m_optionPack.m_flags[OptionPack::kKaraoke] = 1;
  handset.m_ext.m_publishBluetooth = 0;
  handset.m_ext.m_javaBluetooth = 1;
  handset.m_systemProperty.m_platform = "KV111";
  handset.m_systemProperty.m_locale = "en-US";
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"nxcl.system.mannermode", "true"},
      {"cvcl.system.silentmode", "1"},
      {"nxcl.system.offlinemode", "true"},
      {"nxcl.system.javasetting.volume", "4"},
      {"cvcl.system.javasetting.volume", "4"},
      {"nxcl.system.javasetting.vibration", "2"},
      {"cvcl.system.javasetting.vibration", "0"},
      {"nxcl.system.wakeupmode", "12"},
      {"cvcl.system.wakeupmode", "12"},
      {"quor.system.push_history", "true"},
      {"quor.system.resumemode", "1"},
      {"quor.network.configuration", "2"},
      {"quor.supports.transmissionrate", "true"},
      {"nxcl.supports.subdisplay", "true"},
      {"nxcl.supports.subdisplay.dualdraw", "false"},
      {"nxcl.supports.external_storage", "true"},
      {"nxcl.supports.barcode", "2"},
      {"nxcl.supports.irda", "true"},
      {"quor.supports.irsimple", "2"},
      {"quor.supports.maxobexsize", "524288"},
      {"nxcl.supports.remote_control", "false"},
      {"nxcl.supports.voice_recognition", "true"},
      {"nxcl.system.display.colordepth", "555"},
      {"nxcl.supports.msensor", "true"},
      {"nxcl.supports.tv", "false"},
      {"nxcl.supports.tv_reserve", "4"},
      {"nxcl.supports.karaoke", "true"},
      {"nxcl.system.btvisibilitysetting", "false"},
      {"nxcl.system.btjavasetting", "true"},
      {"nxcl.system.btswitchsetting", "true"},
      {"microedition.platform", "KV111"},
      {"microedition.locale", "en-US"},
  };
  for (const Case& c : cases) EXPECT_EQ(valueOf(c.key), c.value) << c.key;
}

TEST_F(DevicePropertiesTest, DefaultsOfANewProject) {
  EXPECT_EQ(valueOf("nxcl.system.mannermode"), "false");
  EXPECT_EQ(valueOf("cvcl.system.silentmode"), "0");
  EXPECT_EQ(valueOf("nxcl.system.offlinemode"), "false");
  EXPECT_EQ(valueOf("nxcl.system.javasetting.vibration"), "1");
  EXPECT_EQ(valueOf("cvcl.system.javasetting.vibration"), "1");
  EXPECT_EQ(valueOf("quor.supports.irsimple"), "3");
}

TEST_F(DevicePropertiesTest, BarcodeFollowsTheSwitchAndBothFlags) {
  struct Case {
    int option, jan, qr;
    const char* value;
  } cases[] = {{0, 1, 1, "0"}, {1, 0, 0, "0"}, {1, 1, 0, "1"}, {1, 0, 1, "2"}, {1, 1, 1, "3"}};
  for (const Case& c : cases) {
    project_.m_handset.m_optionPack.m_flags[OptionPack::kBarcode] = c.option;
    project_.m_handset.m_ext.m_janCode = c.jan;
    project_.m_handset.m_ext.m_qrCode = c.qr;
    EXPECT_STREQ(DevPropGetSupportsBarcode(), c.value) << c.option << c.jan << c.qr;
  }
}

TEST_F(DevicePropertiesTest, WithoutAProjectTheBluetoothSwitchesHaveNoValue) {
  SetCurrentProject(nullptr);
  EXPECT_EQ(valueOf("nxcl.system.btvisibilitysetting"), "<none>");
  EXPECT_EQ(valueOf("nxcl.system.btjavasetting"), "<none>");
  EXPECT_EQ(valueOf("nxcl.supports.karaoke"), "false");
  EXPECT_EQ(valueOf("nxcl.system.btswitchsetting"), "true");
}

TEST_F(DevicePropertiesTest, OnlyTheExactNameMatches) {
  EXPECT_EQ(valueOf("NXCL.system.mannermode"), "<not a handset property>");
  EXPECT_EQ(valueOf("nxcl.system.mannermode "), "<not a handset property>");
  EXPECT_EQ(valueOf("nxcl.supports"), "<not a handset property>");
}

TEST_F(DevicePropertiesTest, AValueStaysUntilTheSameGetterRunsAgain) {
  project_.m_java.m_device.m_volume = 3;
  const char* volume = DevPropGet(HandsetProperty::JavaVolume);
  const char* platform = DevPropGet(HandsetProperty::Platform);
  project_.m_java.m_device.m_volume = 5;
  EXPECT_STREQ(DevPropGet(HandsetProperty::Platform), platform);
  EXPECT_STREQ(volume, "3");
}

}  // namespace
}  // namespace quor::testing
