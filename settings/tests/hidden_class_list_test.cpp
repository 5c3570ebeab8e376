/*
 * Checks which class names are hidden from an application, and which HTTP user agent is reported,
 * as the emulator ini and the current project vary. Both inputs are program-wide state, so the
 * fixture sets them before each test and restores them afterwards. Tests change the project object
 * or rewrite the ini and then ask again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "emulator_mode_settings.h"
#include "hidden_class_list.h"
#include "project_data.h"
#include "test_support.h"

namespace {

// The list ends with a null pointer, which is not copied.
std::vector<std::string> Names(const char* const* list) {
  std::vector<std::string> names;
  for (; *list; ++list) names.push_back(*list);
  return names;
}

bool Has(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Runs with the given ini in the program folder and a default project open.
class HiddenClassTest : public ::testing::Test {
 protected:
  // Rewriting the file is not enough; the new text takes effect when ReadEmulatorIni runs.
  void UseIni(const char* text) {
    WriteFileBytes(program.dir / "quor_emulator.ini", text);
    ReadEmulatorIni();
  }
  void SetUp() override {
    ReadEmulatorIni();
    SetCurrentProject(&project);
  }
  // The project is a member of the fixture, so its pointer is withdrawn before it is destroyed.
  // The ini is removed before the reread, so later tests start from defaults.
  void TearDown() override {
    SetCurrentProject(nullptr);
    std::remove((program.dir / "quor_emulator.ini").c_str());
    ReadEmulatorIni();
  }
  ProgramFolderScope program;
  CProjectData project{"demo"};
};

TEST_F(HiddenClassTest, DefaultOptionsHideEveryGroupButEnhancedGraphics) {
  const std::vector<std::string> names = Names(GetHiddenClassList().Build());
  EXPECT_EQ(names.front(), "com.nuvix.io.BrowserConnection");
  EXPECT_EQ(names.back(), "com.nuvix.system.StyleChangedListener");
  EXPECT_FALSE(Has(names, "com.quor.lcdui.EnhancedGraphics"));
  EXPECT_TRUE(Has(names, "com.corvane.lcdui.SVGImage"));
  // One name is expected twice: duplicates stay in the list, and both count towards the total of
  // 82 below.
  EXPECT_EQ(std::count(names.begin(), names.end(), "com.nuvix.io.OpticalDeviceConnection"), 2);
  EXPECT_EQ(names.size(), 5u + 27 + 1 + 3 + 2 + 4 + 2 + 3 + 1 + 5 + 2 + 4 + 1 + 1 + 4 + 1 + 1 + 2 + 1 + 2 + 1 + 1 + 2 +
                              1 + 2 + 1 + 1 + 1);
}

TEST_F(HiddenClassTest, OptionsOnShowTheirClasses) {
  OptionPack& options = project.m_handset.m_optionPack;
  for (int32_t& flag : options.m_flags) flag = 1;
  EXPECT_EQ(Names(GetHiddenClassList().Build()),
            (std::vector<std::string>{"javax.microedition.location", "com.corvane.lcdui.SVGImage",
                                      "com.quor.sip.PushInfo", "com.quor.sip.Registration"}));
  // With every option on, three of the four remaining names still depend on the ini; only SVGImage
  // outlasts these settings.
  UseIni("[SDK]\nExecutionMode=OperatorDomain\nSipMode=QUOR_SIP\n");
  EXPECT_EQ(Names(GetHiddenClassList().Build()), std::vector<std::string>{"com.corvane.lcdui.SVGImage"});
}

TEST_F(HiddenClassTest, NoProjectGivesAnEmptyList) {
  SetCurrentProject(nullptr);
  // Build still returns a list here, holding just the terminator, so callers can walk it without a
  // null check.
  EXPECT_EQ(GetHiddenClassList().Build()[0], nullptr);
}

TEST_F(HiddenClassTest, UserAgentByModeAndProject) {
  EXPECT_EQ(GetHttpUserAgent(), "");
  UseIni("[SDK]\nExecutionMode=ContentsProvider\n");
  EXPECT_EQ(GetHttpUserAgent(), SystemProperty::kDefaultUserAgent);
  project.m_handset.m_systemProperty.m_userAgent = "Own/1.0";
  // A project's own text has no effect until m_useOwnUserAgent is set.
  EXPECT_EQ(GetHttpUserAgent(), SystemProperty::kDefaultUserAgent);
  project.m_handset.m_systemProperty.m_useOwnUserAgent = 1;
  EXPECT_EQ(GetHttpUserAgent(), "Own/1.0");
  SetCurrentProject(nullptr);
  EXPECT_EQ(GetHttpUserAgent(), SystemProperty::kDefaultUserAgent);
}

}  // namespace
