// The television connection in the real emulator (offscreen): a MIDlet adds a
// reservation, which is in the project file once the project is saved; reads it back and
// removes it, which the saved file shows too; fills the list until the handset refuses;
// and switches the television to a channel, after which it runs on and reads that
// channel back.
#include <QRegularExpression>
#include <QString>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "media/tests/media_descriptor.h"
#include "settings/project_data.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"

namespace {

constexpr int kDigit1 = 97;  // the handset's digit keys follow in order

// "ニュース 7" in Shift_JIS, as the project file keeps texts.
constexpr const char* kTitleSjis = "\x83\x6A\x83\x85\x81\x5B\x83\x58 7";

class TelevisionMidlet : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    for (const auto& table : std::filesystem::directory_iterator(QUOR_PERMISSION_TABLES))  // beside the program
      std::filesystem::copy(table.path(), Folder() + "/" + table.path().filename().string());
  }
  // A project whose handset has the television (its classes are hidden otherwise).
  std::string WriteTelevisionProject() {
    std::string path = WriteUntrustedInstallProject("tv");
    std::unique_ptr<CProjectData> project = LoadProjectFile(path);
    EXPECT_TRUE(project);
    if (!project) return path;
    project->m_handset.m_optionPack.m_flags[OptionPack::kTv] = 1;
    project->m_handset.m_ext.m_tvKinds = 7;
    EXPECT_TRUE(SaveProjectFile(*project));
    return path;
  }
  void Step(int digit, const char* printed) {
    Key(kDigit1 + digit - 1);
    ASSERT_TRUE(WaitForConsole(printed)) << Console().toStdString();
  }
  // The open project saved as the developer saves it, and its file read back.
  std::unique_ptr<CProjectData> SavedProject() {
    CProjectData* open = GetCurrentProject();
    EXPECT_NE(open, nullptr);
    if (!open) return nullptr;
    EXPECT_TRUE(open->IsModified()) << "the application's change marks the project";
    EXPECT_TRUE(SaveProjectFile(*open));
    return LoadProjectFile(projectPath_);
  }

  std::string projectPath_;
};

TEST_F(TelevisionMidlet, ReservationsReachTheProjectFileAndActivateSwitchesTheChannel) {
  projectPath_ = WriteTelevisionProject();
  ASSERT_TRUE(Start({projectPath_, "-direct",
                     media_tests::WriteMediaDescriptor(Folder(), "television.jad", "TelevisionMidlet", "MIDqlet-API: NXCL\n")}));
  ASSERT_TRUE(WaitForConsole("shown\n")) << Console().toStdString();
  // The MIDlet reserves in January of the year after its own clock's.
  QRegularExpressionMatch opened = QRegularExpression("tv capabilities 7 year (\\d{4})\n").match(Console());
  ASSERT_TRUE(opened.hasMatch()) << Console().toStdString();
  std::string year = opened.captured(1).toStdString();

  Step(1, "added 1 count 1\n");
  std::unique_ptr<CProjectData> saved = SavedProject();
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->m_status.m_tv.m_reserveCount, 1);
  const TVReserve& stored = saved->m_status.m_tv.m_reserves[0];
  EXPECT_EQ(stored.m_kind, 1);
  EXPECT_EQ(stored.m_channelKind, 2);
  EXPECT_EQ(stored.m_channel, 21);
  EXPECT_EQ(stored.m_start, year + "01012100");
  EXPECT_EQ(stored.m_end, year + "01012130");
  EXPECT_EQ(stored.m_title, kTitleSjis);
  EXPECT_EQ(stored.m_station, "NHK");

  Step(2, "removed 0 count 0\n");
  QString read = QString::fromStdString("read 1 1 2 21 " + year + "01012100 " + year + "01012130 title NHK\n");
  EXPECT_TRUE(Console().contains(read)) << Console().toStdString();
  EXPECT_TRUE(Console().contains("read 2 null\n")) << Console().toStdString();
  saved = SavedProject();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->m_status.m_tv.m_reserveCount, 0);

  Step(3, "full after 20 with -11 count 20 of 20\n");
  EXPECT_EQ(GetCurrentProject()->m_status.m_tv.m_reserveCount, 20);

  Step(4, "channel 12 refused 20\n");
  EXPECT_TRUE(Console().contains("activated 2 20\n")) << Console().toStdString();
  EXPECT_EQ(GetCurrentProject()->m_status.m_tv.m_channelKind, 2);
  EXPECT_FALSE(Console().contains("tv step failed")) << Console().toStdString();
}

}  // namespace
