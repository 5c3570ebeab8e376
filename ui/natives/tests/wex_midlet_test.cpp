// The toolkit's natives as an application reaches them: a MIDlet in the emulator window
// (offscreen) hands them graphics handles that are live, stale, forged or empty; the
// ones that are no live graphics give a clear exception and the MIDlet runs on. It also
// asks for the platform's security manager and encodes an image on the handset's JPEG
// encoder (the bytes decoded back to the image's colours by the emulator's JPEG decoder)
// and masks an image with files of the project's handset storage.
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
  std::string WriteDescriptor() {
    std::string path = Folder() + "/checks.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: ToolkitChecks\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << "MIDlet-Jar-URL: " << QUOR_CHECKS_JAR << "\nMIDlet-1: Checks, , ToolkitChecksMidlet\n";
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
  std::string project = WriteProject("demo");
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
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor()}));
  ASSERT_TRUE(GuiWait([&] { return Console().contains("checks done\n"); }, 60000)) << Console().toStdString();
  for (const char* line : {"screen drawn\n", "stale: not a live graphics handle\n",
                           "forged: not a live graphics handle\n", "high: not a live graphics handle\n",
                           "renewed drawn\n", "none drawn\n", "zero drawn\n",
                           "font forged: not a live font handle\n", "font high: not a live font handle\n",
                           // the named implementation is not in this library: no instance
                           "security manager com.ombrel.security.midp20.SecurityManagerImpl instance false\n",
                           // the JPEG encoder on its worker, at the handset's pace
                           "option 50 refused\n", "jpeg ffd8 within 6 KB true\n",
                           "decoded 16x8 red true blue true\n", "disposed: encoder disposed\n",
                           "png: encoder not available\n",
                           // masks from the data folders: a PNG file, then what is refused
                           "mask /ms/mask.png: 3x2\n", "mask /ms/text.png: java.lang.IllegalArgumentException\n",
                           "mask /ms/missing.png: java.lang.RuntimeException\n",
                           "mask /ms/../outside.png: java.lang.RuntimeException\n",
                           "mask /xx/mask.png: java.lang.RuntimeException\n"})
    EXPECT_TRUE(Console().contains(line)) << line << Console().toStdString();
  EXPECT_FALSE(Console().contains("GUIToolKit")) << Console().toStdString();
  PowerOff();
}

}  // namespace
