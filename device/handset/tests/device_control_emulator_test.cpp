// The device-control class in the real emulator window (offscreen): a MIDlet prints the
// device states of every kind, in range and out of it, switches the vibrator, sets and
// reads key repeat by platform key index and by Canvas key code, and reads the key mask
// while the test holds keys down on the handset, and reads the position the handset keeps.
#include <QString>
#include <QStringList>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "ams/appbase/platform_main.h"
#include "device/handset/handset_state.h"
#include "app_test_support.h"
#include "settings/project_data.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

constexpr int kUp = 38, kLeft = 37, kDigit1 = 97, kDigit3 = 99, kDigit5 = 101, kPound = 95;

class DeviceControlWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
  // A descriptor that starts the MIDlet class; `api` is the MIDqlet-API line, if any.
  std::string WriteDescriptor(const char* midlet = "DeviceControlMidlet", const char* api = "") {
    std::string path = Folder() + "/device_control.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: DeviceControlTests\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_DEVICE_CONTROL_JAR) << "MIDlet-1: DeviceControl, , " << midlet << "\n"
        << api;
    return path;
  }
  // A project whose status sheet holds battery 42 and field intensity 77, with the wake-up
  // parameters switched on and read from a file that gives "abc" the value "hello".
  std::string WriteStatusProject() {
    std::string parameters = Folder() + "/wakeupparam.csv";
    std::ofstream(parameters) << "abc,hello\r\n";
    std::string path = WriteProject("demo", {OptionPack::kUnit1, OptionPack::kUnit1Unit2, OptionPack::kCvclCore});
    std::unique_ptr<CProjectData> project = LoadProjectFile(path);
    EXPECT_TRUE(project);
    if (!project) return path;
    project->m_status.m_handset.m_battery = 42;
    project->m_status.m_handset.m_signal = 77;
    project->m_java.m_device.m_useWakeUpParameters = 1;
    project->m_java.m_device.m_wakeUpParameterFile = parameters;
    EXPECT_TRUE(SaveProjectFile(*project));
    return path;
  }
  // The "name=value" words of the console line that starts with the prefix.
  std::map<QString, QString> Values(const QString& prefix) {
    std::map<QString, QString> values;
    for (const QString& line : Console().split('\n'))
      if (line.startsWith(prefix + " "))
        for (const QString& word : line.mid(prefix.size() + 1).split(' ')) {
          qsizetype at = word.lastIndexOf('=');
          if (at > 0) values[word.left(at)] = word.mid(at + 1);
        }
    return values;
  }
  void Hold(int key) { GetVMInterface()->KeyEvent(key, kPlatformKeyPressed); }
  void Release(int key) { GetVMInterface()->KeyEvent(key, 0); }
  // The position the handset keeps, and the line the MIDlet prints for it on '1'.
  void ExpectPosition(int latitude, int longitude, const char* printed) {
    quor::DevSetLatitude(latitude);
    quor::DevSetLongitude(longitude);
    int before = Console().count(printed);
    Key(kDigit1);
    EXPECT_TRUE(GuiWait([&] { return Console().count(printed) == before + 1; }, 20000))
        << printed << Console().toStdString();
  }
  void ExpectConsole(const char* text) { ASSERT_TRUE(WaitForConsole(text)) << Console().toStdString(); }
};

TEST_F(DeviceControlWindow, AnswersStatesKeyRepeatAndTheKeysHeld) {
  ASSERT_TRUE(Start({WriteProject("demo", {OptionPack::kUnit1, OptionPack::kUnit1Unit2}), "-direct",
                     WriteDescriptor("DeviceControlMidlet", "MIDqlet-API: NXCL\n")}));
  ExpectConsole("shown\n");

  // Kinds outside 1..10 and the two kinds without a state answer 0; the backlight is on,
  // no key is down, the speaker is in its first state and the fold is shut.
  std::map<QString, QString> states = Values("states");
  const std::map<QString, QString> expected = {{"-1", "0"}, {"0", "0"},  {"3", "0"},  {"5", "1"},
                                               {"6", "0"},  {"7", "0"},  {"8", "0"},  {"9", "1"},
                                               {"10", "0"}, {"11", "0"}, {"2147483647", "0"}};
  for (const auto& [kind, value] : expected) EXPECT_EQ(states[kind], value) << "kind " << kind.toStdString();
  bool ok = false;
  int battery = states["1"].toInt(&ok);
  EXPECT_TRUE(ok && battery >= 0 && battery <= 100) << states["1"].toStdString();
  EXPECT_TRUE(Console().contains("active 3 false active 6 false\n")) << Console().toStdString();
  // Vibration until stopped reads as 1, and 0 once stopped.
  EXPECT_TRUE(Console().contains("vibration on true 1 off true 0\n")) << Console().toStdString();

  // Per key: repeating before, set on, repeating, set off, repeating. Digits and the side
  // key start without repeat, the arrows with it (up by index 17, left by its key code -2);
  // indexes without a key and codes the key map does not know answer false throughout.
  std::map<QString, QString> repeat = Values("repeat");
  const std::map<QString, QString> repeatExpected = {
      {"2", "01110"},   {"17", "11110"},  {"256", "01110"}, {"-2", "11110"},         {"24", "00000"},
      {"12", "00000"},  {"27", "00000"},  {"255", "00000"}, {"258", "00000"},        {"300", "00000"},
      {"-999", "00000"}, {"-2147483648", "00000"}};
  for (const auto& [key, value] : repeatExpected) EXPECT_EQ(repeat[key], value) << "key " << key.toStdString();

  // The key mask holds the keys down now; up and left together are the up-left diagonal alone.
  Hold(kUp);
  ExpectConsole("pressed -1 mask 0x1000\n");
  Hold(kLeft);
  ExpectConsole("pressed -2 mask 0x200000\n");
  Release(kLeft);
  ExpectConsole("released -2 mask 0x1000\n");
  Release(kUp);
  ExpectConsole("released -1 mask 0x0\n");
  Hold(kDigit5);
  ExpectConsole("pressed 53 mask 0x20\n");
  Release(kDigit5);
  ExpectConsole("released 53 mask 0x0\n");
  // The position from the settings is replaced by the test's; at the poles and the date
  // line it is still a position, beyond them the device's state is broken.
  quor::DevLocationInitFromSettings();
  ExpectPosition(32400000, -64800000, "position 32400000 -64800000\n");
  ExpectPosition(40000000, 0, "position IllegalStateException 0\n");
  ExpectPosition(-32400001, 64800001, "position IllegalStateException IllegalStateException\n");
  ExpectPosition(0, -64800001, "position 0 IllegalStateException\n");

  // The handset's information as the project gives it: own number, IMEI, the
  // transmission speed setting 5 (no rate class), the turned screen, the call records and
  // a sub-display; no call, mail or alarm is waiting, and no wake-up parameters are set.
  CProjectData* project = GetCurrentProject();
  ASSERT_NE(project, nullptr);
  project->m_handset.m_myPhoneNumber.m_number = "09012345678";
  project->m_handset.m_imei.m_imei = "352099001761481";
  project->m_handset.m_speed.m_speed = 5;
  project->m_handset.m_displayStatus.m_rotation = 1;
  project->m_status.m_call.m_lastTime = 61;
  project->m_status.m_call.m_lastCharge = 20;
  project->m_status.m_call.m_totalTime = 3600;
  project->m_status.m_call.m_totalCharge = 1500;
  project->m_handset.m_subDisplay.m_supported = 1;
  project->m_handset.m_subDisplay.m_width = 96;
  project->m_handset.m_subDisplay.m_height = 32;
  quor::DevSetNewArrivalMail(true);
  Key(kDigit3);
  ExpectConsole("info card=0 arrival=2 tel=09012345678 imei=352099001761481 rate=-1 style=1 interrupted=false "
                "caller=null/null mail=true alarm=null wakeup=null calls=61,20,3600,1500 sub=96x32,true,256 "
                "subother=null viewport=0,-1\n");
  quor::DevSetNewArrivalMail(false);
  project->m_handset.m_displayStatus.m_rotation = 0;

  Hold(kPound);
  ExpectConsole("pressed 35 mask 0x800\n");
  ExpectConsole("exit\n");
  Release(kPound);
  PowerOff();
}

// The status sheet's values and the wake-up parameter file reach applications of both
// class libraries.
TEST_F(DeviceControlWindow, FirstLibraryReadsTheStatusSheetAndTheWakeupParameters) {
  ASSERT_TRUE(Start({WriteStatusProject(), "-direct", WriteDescriptor("NxclStateMidlet", "MIDqlet-API: NXCL\n")}));
  ExpectConsole("nxcl battery=42 field=77 wakeup=hello missing=null\n");
}

// The option "console to log file": what the console shows is written to the project's
// log file as well.
TEST_F(DeviceControlWindow, TheConsoleGoesToTheLogFileWhenTheOptionIsOn) {
  std::string path = WriteStatusProject();
  const std::string log = Folder() + "/console log.txt";
  {
    std::unique_ptr<CProjectData> project = LoadProjectFile(path);
    ASSERT_TRUE(project);
    project->m_option.m_consoleToLogFile = 1;
    project->m_option.m_logFile = log;
    ASSERT_TRUE(SaveProjectFile(*project));
  }
  ASSERT_TRUE(Start({path, "-direct", WriteDescriptor("NxclStateMidlet", "MIDqlet-API: NXCL\n")}));
  ExpectConsole("nxcl battery=42 field=77 wakeup=hello missing=null\n");
  std::ifstream in(log, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find("nxcl battery=42 field=77 wakeup=hello missing=null\n"), std::string::npos) << written;
}

TEST_F(DeviceControlWindow, SecondLibraryReadsTheStatusSheetAndTheWakeupParameters) {
  ASSERT_TRUE(Start({WriteStatusProject(), "-direct", WriteDescriptor("CvclStateMidlet")}));
  ExpectConsole("cvcl battery=42 field=77 fold=0 other=-1 wakeup=hello missing=null\n");
}

}  // namespace
