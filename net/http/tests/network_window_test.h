// The emulator window (offscreen) for the networking MIDlets: the platform main and the
// manager's services as the program installs them, the permission tables beside the
// program, projects that fix the install domain, and a run that answers each network
// question the way a user allows it.
#pragma once

#include <QString>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/platform_main.h"
#include "ams_gui_services.h"
#include "app_test_support.h"
#include "gui/dialogs/settings_commands.h"
#include "settings/project_data.h"
#include "ui/natives/security_natives.h"
#include "vm/platform/VirtualPlatformThread.h"

constexpr int kUntrustedDomain = 1, kTrustedThirdPartyDomain = 2;

// The name of a test run in one of the two domains.
inline std::string DomainName(const ::testing::TestParamInfo<int>& info) {
  return info.param == kUntrustedDomain ? "Untrusted" : "TrustedThirdParty";
}

// The certificate store beside this program, where the emulator reads it, for one test;
// removed with the object. Only a private copy of the program (run_from_copy.sh) may
// have one placed beside it.
struct StoreBesideTheProgram {
  const std::string path =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/CertStoreSSL.p7b";
  ~StoreBesideTheProgram() { std::filesystem::remove(path); }
};

class NetworkWindowTest : public WindowTest {
 protected:
  static constexpr int kSelect = 13, kLeftSoft = 113;
  static constexpr int kUnderline = 22;  // the row of the permission dialog's title underline
  static constexpr std::uint16_t kBlack = 0;

  void SetUp() override {
    WindowTest::SetUp();
    // As the program does: an install takes the domain the project's options fix.
    InstallAmsGuiServices();
    InstallEmulatorDialogs();
    SetVirtualPlatformMain(&NAppPlatformMain);
    for (const auto& table : std::filesystem::directory_iterator(QUOR_PERMISSION_TABLES))
      std::filesystem::copy(table.path(), Folder() + "/" + table.path().filename().string());
  }
  void TearDown() override {
    WindowTest::TearDown();
    NAppSetAmsHostServices(nullptr);
  }
  // A project whose installs take the domain without asking.
  std::string Project(const std::string& name, int domain) {
    std::string path = WriteProject(name);
    std::unique_ptr<CProjectData> project = LoadProjectFile(path);
    EXPECT_TRUE(project);
    project->m_option.m_installDomainChoice = domain;
    EXPECT_TRUE(SaveProjectFile(*project));
    return path;
  }
  // Answers each network question the run asks with "Allow for this session" until the
  // console shows the text; `step` runs at every look at the console.
  template <typename Step>
  bool RunUntil(const QString& text, Step step, int limitMs = 90000) {
    int answered = UserConfirmQuestionsShown();
    return GuiWait([&] {
      if (UserConfirmQuestionsShown() > answered) {
        answered = UserConfirmQuestionsShown();
        // The dialog takes keys once it is on the LCD: its title's underline is drawn.
        GuiWait([&] { return Pixel(0, kUnderline) == kBlack && Pixel(200, kUnderline) == kBlack; }, 20000);
        Key(kSelect);
        Key(kLeftSoft);
      }
      step();
      return Console().contains(text);
    }, limitMs);
  }
  bool RunUntil(const QString& text) {
    return RunUntil(text, [] {});
  }
  // The console's "name=value" lines, for MIDlets that print their answers so.
  std::map<std::string, std::string> ConsoleAnswers() {
    std::map<std::string, std::string> answers;
    for (const QString& line : Console().split('\n')) {
      qsizetype at = line.indexOf('=');
      if (at > 0) answers[line.left(at).toStdString()] = line.mid(at + 1).toStdString();
    }
    return answers;
  }
};
