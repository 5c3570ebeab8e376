// The toolkit's natives as an application reaches them: a MIDlet in the emulator window
// (offscreen) hands them graphics handles that are live, stale, forged or empty; the
// ones that are no live graphics give a clear exception and the MIDlet runs on. It also
// asks for the platform's security manager and encodes an image on the handset's JPEG
// encoder (the bytes decoded back to the image's colours by the emulator's JPEG decoder).
// A MIDlet of the handset's own library masks an image with files of the project's
// handset storage: the encoder and the masks lie in libraries that no one kind of
// application may both use.
#include <filesystem>
#include <fstream>

#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "console_view.h"
#include "settings/project_data.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

// The stand-in host services but for the data folders, which follow the open project as
// in the emulator.
class ProjectFolders : public NAppAmsHostServices {
 public:
  bool projectDataFolders(std::string* storage, std::string* card) override {
    CProjectData* project = GetCurrentProject();
    if (!project) return false;
    *storage = project->GetPath(kPathHandsetStorage);
    *card = project->GetPath(kPathMemoryCard);
    return true;
  }
};

class ToolkitMidlet : public WindowTest {
 protected:
  ProjectFolders folders_;
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    NAppSetAmsHostServices(&folders_);
  }
  void TearDown() override {
    NAppSetAmsHostServices(nullptr);
    WindowTest::TearDown();
  }
  // `attributes`: further descriptor lines, such as the MIDqlet-API of a MIDlet of the
  // handset's own library.
  std::string WriteDescriptor(const char* midlet = "ToolkitChecksMidlet", const char* attributes = "") {
    std::string path = Folder() + "/checks.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: ToolkitChecks\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_CHECKS_JAR) << "MIDlet-1: Checks, , " << midlet << "\n"
        << attributes;
    return path;
  }
  // The application has ended: the power key goes from the manager's menu to standby,
  // then off.
  void PowerOff() {
    PressF6();
    ASSERT_TRUE(GuiWait([&] { return Pixel(0, 0) == 0x7FFF; }, 10000));
    PressF6();
    ASSERT_TRUE(WaitPower(false));
  }
};

TEST_F(ToolkitMidlet, NativesTakeWhatAnApplicationHandsThem) {
  ASSERT_TRUE(Start({WriteProject("demo", {OptionPack::kCvclCore}), "-direct", WriteDescriptor()}));
  ASSERT_TRUE(GuiWait([&] { return Console().contains("checks done\n"); }, 60000)) << Console().toStdString();
  for (const char* line : {"screen drawn\n", "stale: not a live graphics handle\n",
                           "forged: not a live graphics handle\n", "high: not a live graphics handle\n",
                           "renewed drawn\n", "none drawn\n", "zero drawn\n",
                           "font forged: not a live font handle\n", "font high: not a live font handle\n",
                           // the library's class of the name the platform gives
                           "security manager com.ombrel.security.midp20.SecurityManagerImpl instance true\n",
                           // the JPEG encoder on its worker, at the handset's pace
                           "option 50 refused\n", "jpeg ffd8 within 6 KB true\n",
                           "decoded 16x8 red true blue true\n", "disposed: encoder disposed\n",
                           "png: encoder not available\n"})
    EXPECT_TRUE(Console().contains(line)) << line << Console().toStdString();
  EXPECT_FALSE(Console().contains("GUIToolKit")) << Console().toStdString();
  EXPECT_FALSE(Console().contains("Cannot use class")) << Console().toStdString();
  PowerOff();
}

TEST_F(ToolkitMidlet, MasksComeFromTheProjectsDataFolders) {
  std::string project = WriteProject("demo", {OptionPack::kUnit1Unit2});
  // The project's handset storage ("/ms/"): a PNG mask, a text under a PNG name, and a
  // PNG beside the folder that no handset path may reach.
  std::unique_ptr<CProjectData> loaded = LoadProjectFile(project);
  ASSERT_TRUE(loaded);
  std::filesystem::path storage = loaded->GetPath(kPathHandsetStorage);
  std::filesystem::create_directories(storage);
  const char png[] = "\x89PNG\r\n\x1a\n";
  std::ofstream(storage / "mask.png", std::ios::binary).write(png, 8);
  std::ofstream(storage / "text.png") << "not an image";
  std::ofstream(storage.parent_path() / "outside.png", std::ios::binary).write(png, 8);
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor("ToolkitMaskMidlet", "MIDqlet-API: NXCL\n")}));
  ASSERT_TRUE(GuiWait([&] { return Console().contains("masks done\n"); }, 60000)) << Console().toStdString();
  // A PNG file, then what is refused.
  for (const char* line : {"mask /ms/mask.png: 3x2\n", "mask /ms/text.png: java.lang.IllegalArgumentException\n",
                           "mask /ms/missing.png: java.lang.RuntimeException\n",
                           "mask /ms/../outside.png: java.lang.RuntimeException\n",
                           "mask /xx/mask.png: java.lang.RuntimeException\n"})
    EXPECT_TRUE(Console().contains(line)) << line << Console().toStdString();
  EXPECT_FALSE(Console().contains("Cannot use class")) << Console().toStdString();
  PowerOff();
}

// The toolkit's events reach a MIDlet on its UI event thread: each select key sent to the
// window drives a toolkit container one step, and its events come back in order, ten
// words each, on the thread that had the key. The canvas shows a square for each event
// (16 by 16 from (10, 100), 20 apart): green for occupy input, blue for release input,
// red for the repaint request of the shown container.
TEST_F(ToolkitMidlet, ToolkitEventsComeBackOnTheMidletsEventThread) {
  constexpr int kSelect = 13, kLeftSoft = 113;
  constexpr std::uint16_t kWhite = 0x7FFF, kGreen = 0x03E0, kBlue = 0x001F, kRed = 0x7C00;
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("ToolkitEventsMidlet")}));
  ASSERT_TRUE(WaitForConsole("events ready\n")) << Console().toStdString();
  ASSERT_TRUE(GuiWait([&] { return Pixel(10, 100) == kWhite && Pixel(0, 0) == kWhite; }, 20000));
  struct Step {
    const char* heard;
    int square;
    std::uint16_t colour;
  };
  const Step steps[] = {
      {"select 0 state 3\nevent 10006 type 20 words 10 key thread true\n", 0, kGreen},
      {"select 0 state 2\nevent 10007 type 20 words 10 key thread true\n", 1, kBlue},
      {"shown\nevent 10000 type 20 words 10 key thread true\n", 2, kRed},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.square);
    EXPECT_EQ(Pixel(10 + 20 * step.square, 100), kWhite) << "no square before the event";
    Key(kSelect);
    ASSERT_TRUE(WaitForConsole(step.heard)) << Console().toStdString();
    const int x = 10 + 20 * step.square;
    ASSERT_TRUE(WaitPixel(x, 100, step.colour));
    for (auto [px, py] : {std::pair{x + 15, 100}, {x, 115}, {x + 15, 115}})
      EXPECT_EQ(Pixel(px, py), step.colour) << px << "," << py;
    for (auto [px, py] : {std::pair{x - 1, 100}, {x + 16, 100}, {x, 99}, {x, 116}})
      EXPECT_EQ(Pixel(px, py), kWhite) << px << "," << py;
  }
  Screenshot("toolkit_events.png");
  EXPECT_EQ(Console().count("event "), 3) << Console().toStdString();
  Key(kLeftSoft);
  ASSERT_TRUE(WaitForConsole("disposed -1\n")) << Console().toStdString();
  EXPECT_FALSE(Console().contains("GUIToolKit")) << Console().toStdString();
  PowerOff();
}

}  // namespace
