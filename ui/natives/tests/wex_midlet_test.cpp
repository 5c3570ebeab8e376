// The toolkit's natives as an application reaches them: a MIDlet in the emulator window
// (offscreen) hands them graphics handles that are live, stale, forged or empty; the
// ones that are no live graphics give a clear exception and the MIDlet runs on. It also
// asks for the platform's security manager and encodes an image on the handset's JPEG
// encoder (the bytes decoded back to the image's colours by the emulator's JPEG decoder).
#include <fstream>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "console_view.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"

namespace {

class ToolkitMidlet : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
  std::string WriteDescriptor() {
    std::string path = Folder() + "/checks.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: ToolkitChecks\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << "MIDlet-Jar-URL: " << QUOR_CHECKS_JAR << "\nMIDlet-1: Checks, , ToolkitChecksMidlet\n";
    return path;
  }
  QString Console() { return app_->GetConsoleView()->toPlainText(); }
  std::uint16_t Pixel(int x, int y) {
    const LcdFrameDescriptor* frame = GetVMInterface()->GetScreenFrame(0);
    auto* pixels = reinterpret_cast<const std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels));
    return pixels[y * frame->rowLength + x];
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
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor()}));
  ASSERT_TRUE(GuiWait([&] { return Console().contains("checks done\n"); }, 60000)) << Console().toStdString();
  for (const char* line : {"screen drawn\n", "stale: not a live graphics handle\n",
                           "forged: not a live graphics handle\n", "high: not a live graphics handle\n",
                           "renewed drawn\n", "none drawn\n", "zero drawn\n",
                           // the named implementation is not in this library: no instance
                           "security manager com.ombrel.security.midp20.SecurityManagerImpl instance false\n",
                           // the JPEG encoder on its worker, at the handset's pace
                           "option 50 refused\n", "jpeg ffd8 within 6 KB true\n",
                           "decoded 16x8 red true blue true\n", "disposed: encoder disposed\n",
                           "png: encoder not available\n"})
    EXPECT_TRUE(Console().contains(line)) << line << Console().toStdString();
  EXPECT_FALSE(Console().contains("GUIToolKit")) << Console().toStdString();
  PowerOff();
}

}  // namespace
