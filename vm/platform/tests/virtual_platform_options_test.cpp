/*
 * Tests how an option file is read into entries and turned into an argument list. The fixture
 * makes a new folder, names it as the program folder and installs a host that records message
 * boxes. A test writes vmsetting.txt there, has the manager read it with SetOptionFile, and checks
 * arguments, entries or messages. An enabled block gives its name and, unless empty, its
 * parameter.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/VirtualPlatformHost.h"
#include "vm/platform/VirtualPlatfromPropertyManager.h"

namespace {

class RecordingHost : public VirtualPlatformHeadlessHost {
 public:
  void ShowMessageBox(const char* title, const char* text) override { messages.push_back({title, text}); }
  std::vector<std::pair<std::string, std::string>> messages;
};

class OptionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/vmsetting_test.XXXXXX";
    // The slash belongs to the folder, since file names are simply appended to it.
    folder_ = std::string(mkdtemp(pattern)) + "/";
    gui_.setProgramFolder(folder_);
    PsaiSetGuiServices(&gui_);
    SetVirtualPlatformHost(&host_);
  }
  void TearDown() override {
    // Both pointers lead to members of the fixture, so they are cleared before those are
    // destroyed.
    SetVirtualPlatformHost(nullptr);
    PsaiSetGuiServices(nullptr);
    std::system(("rm -rf " + folder_).c_str());
  }
  // Binary mode keeps CR and LF as given. The temporary stream closes at the end of the statement,
  // so the file is complete before a manager reads it.
  void writeFile(const std::string& text) { std::ofstream(folder_ + "vmsetting.txt", std::ios::binary) << text; }
  std::vector<std::string> arguments(const VirtualPlatfromPropertyManager& manager) {
    std::int32_t count = -1;
    char** vector = nullptr;
    manager.GetArguments(&count, &vector);
    // Copies the strings, since FreeArguments releases the originals next.
    std::vector<std::string> result(vector, vector + count);
    VirtualPlatfromPropertyManager::FreeArguments(count, vector);
    return result;
  }

  std::string folder_;
  PsaiHeadlessGui gui_;
  RecordingHost host_;
};

struct OptionCase {
  const char* name;
  const char* text;
  std::vector<std::string> arguments;
};

// A value ends at a space or at the line end, so "param: x y" gives x and "enable:   1 trailing"
// gives 1. Of the values tried, 1 enables, while 2, yes and an empty one disable. In the row with
// " param: q" the leading space hides the keyword, so p becomes the parameter.
const OptionCase kOptionCases[] = {
    {"two blocks, second disabled",
     "option: -direct\nparam: /apps/game.jad\nenable: 1\noption: -shutdown\nparam:\nenable: 0\n",
     {"-direct", "/apps/game.jad"}},
    {"empty parameter gives the name alone", "option: -debug\nparam:\nenable: 1", {"-debug"}},
    {"all disabled gives nothing", "option: -a\nparam: x\nenable: 0\n", {}},
    {"second param ignored", "option: -a\nparam: first\nparam: second\nenable: 1\n", {"-a", "first"}},
    {"enable 2 disables", "option: -a\nparam: p\nenable: 2\n", {}},
    {"enable yes disables", "option: -a\nparam: p\nenable: yes\n", {}},
    {"enable without value disables", "option: -a\nparam: p\nenable:\n", {}},
    {"enable 1 with trailing text enables", "option: -a\nparam: p\nenable:   1 trailing\n", {"-a", "p"}},
    {"CR and CR LF end lines", "option: -a\rparam: p\r\nenable: 1", {"-a", "p"}},
    {"value ends at a space, tabs are characters", "option: -a\tb c\nparam: x y\nenable: 1\n", {"-a\tb", "x"}},
    {"lines before a block and unknown lines ignored", "param: z\nenable: 1\nnote\noption: -a\nxx\nparam: p\nenable: 1\n",
     {"-a", "p"}},
    {"keyword must start the line", "option: -a\n param: q\nparam: p\nenable: 1\n", {"-a", "p"}},
    {"enable before param swaps the values", "option: -a\nenable: 1\nparam: 1\n", {"-a", "1"}},
    {"nameless option at the end ignored", "option: -a\nparam: p\nenable: 1\noption:\n", {"-a", "p"}},
};

// Adds the table to the existing fixture, so each row runs with its own folder and host.
class OptionFileCases : public OptionFileTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionFileCases, GivesArguments) {
  writeFile(GetParam().text);
  VirtualPlatfromPropertyManager manager;
  manager.SetOptionFile("vmsetting.txt");
  EXPECT_EQ(arguments(manager), GetParam().arguments);
  EXPECT_TRUE(host_.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, OptionFileCases, ::testing::ValuesIn(kOptionCases),
                         [](const auto& info) {
                           std::string name;
                           // GoogleTest wants letters, digits and underscores in these names, so
                           // "enable 2 disables" becomes enable_2_disables. Names in the table
                           // must still differ after this.
                           for (const char* c = info.param.name; *c; ++c) name += std::isalnum(*c) ? *c : '_';
                           return name;
                         });

const char* const kInvalidFiles[] = {
    "option: -a\nparam: p\n",                       // no enable line
    "option: -a\nenable: 1\n",                      // no param line
    "option:\noption: -b\nparam: p\nenable: 1\n",  // nameless option followed by another
};

TEST_F(OptionFileTest, IncompleteBlockIsRefusedWithMessageAndKeepsEarlierEntries) {
  // Read first to give the manager an entry that the refused files must leave alone.
  writeFile("option: -old\nparam: p\nenable: 1\n");
  VirtualPlatfromPropertyManager manager;
  manager.SetOptionFile("vmsetting.txt");
  for (const char* text : kInvalidFiles) {
    SCOPED_TRACE(text);
    // Cleared in each round, so the size of 1 below counts the message of this file only.
    host_.messages.clear();
    writeFile(text);
    manager.SetOptionFile("vmsetting.txt");
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].first, "VirtualPlatfromPropertyManager");
    EXPECT_EQ(host_.messages[0].second, folder_ + "vmsetting.txt is invalid.");
    EXPECT_EQ(arguments(manager), (std::vector<std::string>{"-old", "p"}));
  }
}

TEST_F(OptionFileTest, MissingFileGivesNoEntriesAndNoMessage) {
  VirtualPlatfromPropertyManager manager;
  manager.SetOptionFile("vmsetting.txt");
  EXPECT_EQ(manager.GetOptionCount(), 0);
  EXPECT_EQ(std::string(manager.GetOptionFilePath()), folder_ + "vmsetting.txt");
  EXPECT_TRUE(host_.messages.empty());
  // A null name changes nothing: the path of the call before stays.
  manager.SetOptionFile(nullptr);
  EXPECT_EQ(std::string(manager.GetOptionFilePath()), folder_ + "vmsetting.txt");
}

TEST_F(OptionFileTest, EntriesKeepFileOrderAndFlags) {
  // The disabled entry is still counted and can be read with its name and parameter; it is the
  // argument list that leaves it out.
  writeFile("option: -a\nparam: x\nenable: 0\noption: -b\nparam:\nenable: 1\n");
  VirtualPlatfromPropertyManager manager;
  manager.SetOptionFile("vmsetting.txt");
  ASSERT_EQ(manager.GetOptionCount(), 2);
  EXPECT_STREQ(manager.GetOption(0)->GetName(), "-a");
  EXPECT_STREQ(manager.GetOption(0)->GetParameter(), "x");
  EXPECT_FALSE(manager.GetOption(0)->IsEnabled());
  EXPECT_STREQ(manager.GetOption(1)->GetParameter(), "");
  EXPECT_TRUE(manager.GetOption(1)->IsEnabled());
}

TEST_F(OptionFileTest, PathOfTheFullSizeIsNotRead) {
  VirtualPlatfromPropertyManager manager;
  // With its terminator this name takes one character more than kPlatformOptionPathSize, even
  // before a folder is added; the path then stays empty and there are no entries.
  std::string name(kPlatformOptionPathSize, 'n');
  manager.SetOptionFile(name.c_str());
  EXPECT_STREQ(manager.GetOptionFilePath(), "");
  EXPECT_EQ(manager.GetOptionCount(), 0);
}

}  // namespace
