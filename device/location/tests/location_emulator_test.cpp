// The location API in the real emulator window (offscreen): a MIDlet opens the provider,
// takes a one-shot position and listener updates from the project's location file (a
// proximity registration firing on the way, a reset interrupting a waiting request),
// prints distances and azimuths, works the landmark store and reads the motion sensor; a
// second run takes a position typed into the position dialog.
#include <QAbstractButton>
#include <QLineEdit>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/platform_main.h"
#include "ams_gui_services.h"
#include "app_test_support.h"
#include "device/location/geodesy.h"
#include "device/location/location_provider.h"
#include "dialog_framework.h"
#include "gui/dialogs/settings_commands.h"
#include "settings/project_data.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "vmhost/host_notices.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

using quor::location::CoordinatesBlock;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LocationWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    // The program's services and dialogs: the position dialog answers the device layer.
    InstallAmsGuiServices();
    InstallEmulatorDialogs();
    // The location classes exist for applications of the operator's domain only.
    std::ofstream(Folder() + "/quor_emulator.ini") << "[SDK]\nExecutionMode=OperatorDomain\n";
  }
  void TearDown() override {
    CDialog::SetShownHook({});
    WindowTest::TearDown();
    NAppSetAmsHostServices(nullptr);
    quor::SetNAppHostServices(nullptr);
    CWinVMInterface::SetSuiteNameProvider({});
  }
  // A project with the location API and the motion sensor, positions from the file or not.
  std::string WriteLocationProject(bool fromFile) {
    std::string path = WriteUntrustedInstallProject("location");
    std::unique_ptr<CProjectData> project = LoadProjectFile(path);
    EXPECT_TRUE(project);
    project->m_handset.m_optionPack.m_flags[OptionPack::kLocationApi] = 1;
    project->m_handset.m_optionPack.m_flags[OptionPack::kMotionControlSensor] = 1;
    project->m_handset.m_ext.m_locationFromFile = fromFile ? 1 : 0;
    EXPECT_TRUE(SaveProjectFile(*project));
    locationFile_ = project->GetPath(kPathLocation);
    motionFile_ = project->GetPath(kPathMotionSensor);
    landmarkFile_ = project->GetPath(kPathLandmark);
    std::filesystem::create_directories(std::filesystem::path(locationFile_).parent_path());
    return path;
  }
  std::string WriteDescriptor(const char* mode) {
    std::string path = Folder() + "/location.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: LocationTests\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_LOCATION_JAR) << "MIDlet-1: Location, , LocationMidlet\n"
        << "MIDqlet-API: NXCL\nMIDqlet-MSensor: Y\nLocation-Mode: " << mode << "\n";
    return path;
  }
  void ExpectConsole(const char* text) { ASSERT_TRUE(WaitForConsole(text)) << Console().toStdString(); }
  void ExpectLine(const std::string& line) {
    EXPECT_TRUE(Console().contains(QString::fromStdString(line + "\n"))) << line << "\n" << Console().toStdString();
  }
  // The value printed after "geo N " and the formula's value for the same pair, as a float.
  void ExpectGeo(int n, double fromLat, double fromLon, double toLat, double toLon) {
    QString prefix = QString("geo %1 ").arg(n);
    QString line;
    for (const QString& l : Console().split('\n'))
      if (l.startsWith(prefix)) line = l.mid(prefix.size());
    QStringList values = line.split(' ');
    ASSERT_EQ(values.size(), 2) << n << " " << line.toStdString();
    CoordinatesBlock from{1, fromLat, fromLon, 0, 0, 0}, to{1, toLat, toLon, 100, 0, 0};
    float distance = static_cast<float>(quor::location::RkLocationGetDistance(from, to));
    float azimuth = static_cast<float>(quor::location::RkLocationGetAzimuth(from, to));
    EXPECT_NEAR(values[0].toDouble(), distance, std::fabs(distance) * 1e-6 + 1e-3) << n;
    EXPECT_NEAR(values[1].toDouble(), azimuth, 1e-4) << n;
  }
  std::string locationFile_, motionFile_, landmarkFile_;
};

TEST_F(LocationWindow, PositionsFromTheFileListenersLandmarksAndTheMotionSensor) {
  std::string project = WriteLocationProject(true);
  // The fourth row's latitude 91 ends the file: its rows are never delivered.
  std::ofstream(locationFile_, std::ios::binary)
      << "35.0,139.0,10,5,6\r\n35.1,139.1,,,\r\n35.2,139.2,20,,\r\n91,0\r\n36.0,140.0\r\n";
  std::ofstream(motionFile_, std::ios::binary)
      << "1,2,3,70000,5,6,7,8,9,10\r\n-5,-6,100,4,3,2,1,0,-1,1024\r\n7,7,7,7,7,7,7,7,7,-1\r\n";
  // A link planted at the landmark store's scratch name leads to a file outside the
  // project: saving the store must neither write through it nor follow it.
  const std::string outside = Folder() + "/outside.txt";
  std::ofstream(outside, std::ios::binary) << "not the store's";
  std::filesystem::create_symlink(outside, landmarkFile_ + ".swp");
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor("file")}));
  ExpectConsole("done\n");

  ExpectLine("state 1");
  ExpectLine("one-shot valid=true lat=35.0 lon=139.0 alt=10.0 hacc=5.0 vacc=6.0");
  ExpectLine("stamp waited=true before-answer=true method=589833");
  ExpectLine("last 35.0");
  ExpectLine("reset interrupted");
  // The listener throws an Error at its first update, and is reported and called again.
  ExpectLine("Uncaught exception in location listener: java.lang.Error: the listener fails on purpose");
  // The listener's rows in file order, starting over after the last good one.
  QString console = Console();
  qsizetype u1 = console.indexOf("update valid=true lat=35.1 lon=139.1 alt=NaN hacc=NaN vacc=NaN\n");
  qsizetype u2 = console.indexOf("update valid=true lat=35.2 lon=139.2 alt=20.0 hacc=NaN vacc=NaN\n");
  qsizetype u3 = console.indexOf("update valid=true lat=35.0 lon=139.0 alt=10.0 hacc=5.0 vacc=6.0\n");
  EXPECT_TRUE(u1 >= 0 && u1 < u2 && u2 < u3) << console.toStdString();
  EXPECT_FALSE(console.contains("lat=36.0")) << console.toStdString();
  EXPECT_FALSE(console.contains("lat=91")) << console.toStdString();
  // The proximity registration fires once, when the row inside its radius arrives.
  ExpectLine("proximity 35.2 at 35.2");
  EXPECT_EQ(console.count("proximity "), 1);
  EXPECT_GT(console.indexOf("proximity 35.2"), u2);

  ExpectGeo(0, 35, 139, 36, 139);
  ExpectGeo(1, 35, 139, 34, 138);
  ExpectGeo(2, 90, 0, 80, 90);
  ExpectGeo(3, -90, 0, -80, -45);
  ExpectGeo(4, 0, 179.5, 0, -179.5);
  ExpectGeo(5, 0, 0, 0, -180);
  ExpectLine("geo 6 0.0 0.0");
  // Minutes and seconds with two digits, nothing rounded up to 180 degrees, and every text
  // the conversion writes reads back.
  ExpectLine("convert 61:03:00 -80:15:00 0:00:00.004 179:59:59.999 179:59.99999 61:03 -180:00:00 0:00");
  ExpectLine("round trip 10028 bad=null");

  ExpectLine("store same=true named=null stores=null");
  ExpectLine("refused IllegalArgumentException IllegalArgumentException IllegalArgumentException");
  ExpectLine("landmarks Station;Park;");
  ExpectLine("by name Park;");
  ExpectLine("by category null");
  ExpectLine("categories false");
  ExpectLine("category refused");
  ExpectLine("deleted twice refused");
  ExpectLine("after Park;");
  std::string expectedFile = "\"Park\",\"green\",,,,,";
  for (int i = 0; i < 17; ++i) expectedFile += ",\"\"";
  EXPECT_EQ(readFile(landmarkFile_), expectedFile + "\r\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(landmarkFile_ + ".swp")));
  EXPECT_EQ(readFile(outside), "not the store's");

  ExpectLine("msensor available=true");
  ExpectLine("msensor state=1 count=3");
  ExpectLine("msensor latest 7,7,7,7,7,7,7,7,7,-1");
  ExpectLine("msensor stack 1,2,3,4464,5,6,7,8,9,10 -5,-6,100,4,3,2,1,0,-1,1024");
  ExpectLine("msensor too many null");
  ExpectLine("msensor stopped state=0");

  // The MIDlet ended with its listener running: the end of its run stopped the provider,
  // so nothing is asked for or delivered any more.
  ASSERT_TRUE(GuiWait([] { return quor::location::CurrentLocationProviderHandle() == 0; }, 20000))
      << Console().toStdString();
  EXPECT_EQ(quor::location::LocationRecordCount(), 0);
  qsizetype updates = Console().count("update ");
  GuiWait([] { return false; }, 2500);
  EXPECT_EQ(Console().count("update "), updates);
  EXPECT_FALSE(Console().contains("failed")) << Console().toStdString();
}

TEST_F(LocationWindow, APositionTypedIntoTheDialogArrives) {
  std::string project = WriteLocationProject(false);
  int shown = 0;
  CDialog::SetShownHook([&](CDialog& dialog) {
    ++shown;
    auto type = [&](int id, const char* text) {
      auto* edit = dialog.Item<QLineEdit>(id);
      ASSERT_NE(edit, nullptr) << id;
      edit->setText(text);
    };
    type(11361, "43.0625");
    type(11363, "141.3535");
    if (auto* altitude = dialog.Item<QAbstractButton>(11364); altitude && !altitude->isChecked()) altitude->click();
    type(11365, "17.5");
    dialog.PressOk();
  });
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor("dialog")}));
  ExpectConsole("done\n");
  EXPECT_EQ(shown, 1);
  ExpectLine("dialog valid=true lat=43.0625 lon=141.3535 alt=17.5 hacc=NaN vacc=NaN");
}

}  // namespace
