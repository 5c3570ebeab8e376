// Voice recognition and the karaoke pitch scan in the real emulator (offscreen): an
// application's recognition opens the window's dialog, and what the developer chooses
// there reaches the application; a pitch scan replays the project's karaoke file into the
// application's scan data.
#include <QComboBox>
#include <QLineEdit>

#include <fstream>
#include <memory>
#include <string>

#include "ams_gui_services.h"
#include "gui/dialogs/settings_commands.h"
#include "gui/dialogs/voice_recognition.h"
#include "media/tests/media_midlet_fixture.h"
#include "settings/project_data.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace media_tests {
namespace {

constexpr int kCandidateCount = 28520, kFirstWord = 28530, kFirstScore = 28560;

class VoiceRecognitionWindow : public MediaMidlets {
 protected:
  void SetUp() override {
    MediaMidlets::SetUp();
    InstallAmsGuiServices();  // as the program does: the recognition is the window's
    InstallEmulatorDialogs();
  }
  void TearDown() override {
    CDialog::SetShownHook(nullptr);
    MediaMidlets::TearDown();
  }
  // A project whose handset recognises the two languages; the suite installs untrusted
  // without asking.
  std::string WriteVoiceProject() {
    std::string path = WriteUntrustedInstallProject("voice");
    std::unique_ptr<CProjectData> project = LoadProjectFile(path);
    EXPECT_TRUE(project);
    if (!project) return path;
    project->m_handset.m_optionPack.m_flags[OptionPack::kVoiceRecognition] = 1;
    project->m_handset.m_optionPack.m_flags[OptionPack::kKaraoke] = 1;
    project->m_handset.m_ext.m_recognitionLanguages = "Japanese|English";
    project->m_status.m_device.m_pitchInterval = 20;
    project->SetPath(kPathKaraoke, KaraokeFile());
    EXPECT_TRUE(SaveProjectFile(*project));
    return path;
  }
  std::string KaraokeFile() const { return Folder() + "/karaoke.csv"; }
  // A descriptor that asks for the karaoke microphone.
  std::string WriteKaraokeDescriptor() {
    std::string path = Folder() + "/karaoke.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: MediaMidlets\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_MEDIA_JAR) << "MIDlet-1: Karaoke, , KaraokeMidlet\nMIDqlet-Karaoke: X\n"
        << "MIDqlet-API: NXCL\n";
    return path;
  }
};

TEST_F(VoiceRecognitionWindow, TheDialogsAnswerReachesTheApplication) {
  static int shown;
  shown = 0;
  CDialog::SetShownHook([](CDialog& d) {
    if (!dynamic_cast<CVoiceRecogDlg*>(&d)) return;
    if (++shown > 1) return;  // the second recognition is stopped by the application
    // Two candidates: "maybe" scored 1200, then "no" scored -300.
    d.Item<QComboBox>(kCandidateCount)->setCurrentIndex(1);
    d.Item<QComboBox>(kFirstWord)->setCurrentIndex(2);
    d.Item<QLineEdit>(kFirstScore)->setText("1200");
    d.Item<QLineEdit>(kFirstScore + 1)->setText("-300");
    d.PressOk();
  });
  ASSERT_TRUE(Start({WriteVoiceProject(), "-direct", WriteDescriptor("VoiceMidlet", "MIDqlet-API: NXCL\n")}));
  ASSERT_TRUE(WaitForConsole("voice done\n")) << Console().toStdString();
  Finish();
  std::string console = Console().toStdString();
  ExpectInOrder(console, {"languages Japanese English\n", "set Eng false English true\n", "start 0\n", "again 512\n",
                          "round 0 event 256\n", "round 0 event 2\n", "candidate 1 7 1200\n", "candidate 2 6 -300\n",
                          "restart 0\n", "round 1 event 256\n", "round 1 event 1024\n", "voice done\n"});
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(console.find("round 0 event", console.find("round 0 event 2\n") + 1), std::string::npos)
      << "one outcome a recognition";
}

TEST_F(VoiceRecognitionWindow, APitchScanFillsTheShorterArrayFromTheKaraokeFileAndEnds) {
  {
    std::ofstream karaoke(KaraokeFile());
    for (int i = 0; i < 8; ++i) karaoke << (60 + i) << "," << (i * 7) << "\r\n";  // levels 0 to 31
  }
  ASSERT_TRUE(Start({WriteVoiceProject(), "-direct", WriteKaraokeDescriptor()}));
  ASSERT_TRUE(WaitForConsole("karaoke done\n")) << Console().toStdString();
  Finish();
  // Five voice samples bound the scan; what lies beyond the data reads 0.
  ExpectInOrder(Console().toStdString(), {"karaoke true\n", "scan started true\n", "mic event 504\n", "index 5\n",
                                          "samples 60/0 61/7 62/14 63/21 64/28 0/0\n"});
}

}  // namespace
}  // namespace media_tests
