// The handset's application manager in the real emulator window (offscreen), with the
// emulator's own host services installed as the program installs them: the menu takes
// the open project's screen size, Install asks through the window's file dialog, copies
// the descriptor and its archive into the project's application folder and leaves that
// folder current; a second emulator in the same process, after one that was ended
// with the handset on, draws the manager's menu again; and OTA Install fetches a suite
// from Python's stock http.server on loopback, installs it and launches it.
#include <QApplication>

#include <filesystem>
#include <fstream>

#include "ams/appbase/platform_main.h"
#include "ams_gui_services.h"
#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/midlet_db.h"
#include "archive/tests/zip_builder.h"
#include "net/http/tests/loopback_servers.h"
#include "dialog_framework.h"
#include "native_device_dialogs.h"
#include "app_test_support.h"
#include "console_view.h"
#include "gui/dialogs/settings_commands.h"
#include "project_data.h"
#include "native_ui_request.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t rgb555(std::uint32_t rgb) {
  return static_cast<std::uint16_t>(((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31));
}
constexpr std::uint16_t kMenu = rgb555(0xCCCC66), kRow = rgb555(0xD0C0B0), kSelected = rgb555(0xE0D0B0),
                        kDialog = rgb555(0x806080), kWhite = 0x7FFF;

class ManagerWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    InstallAmsGuiServices();
    InstallEmulatorDialogs();
    CopyDefaultApplication();
    for (const auto& table : fs::directory_iterator(QUOR_PERMISSION_TABLES))  // beside the program
      fs::copy(table.path(), Folder() + "/" + table.path().filename().string());
  }
  void TearDown() override {
    // The power key leaves the menu for standby, where the next one powers off in order.
    if (app_ && GetVMInterface() && GetVMInterface()->IsPowerOn() && Pixel(0, 0) == kMenu) {
      Key(19);
      GuiWait([] { return Pixel(239, kScreenHeight - 1) == kWhite; }, 20000);
    }
    WindowTest::TearDown();
    NAppSetAmsHostServices(nullptr);
    fs::current_path(startFolder_);
  }
  static std::uint16_t Pixel(int x, int y) {
    const LcdFrameDescriptor* frame = GetVMInterface()->GetScreenFrame(0);
    auto* pixels = reinterpret_cast<const std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels));
    return pixels[y * frame->rowLength + x];
  }
  static void Key(int code) {
    GetVMInterface()->KeyEvent(code, 1);
    GetVMInterface()->KeyEvent(code, 0);
  }
  // The hello application ran (-direct) and the menu is up.
  bool HelloRanAndMenuShown() {
    return ExitDefaultApplication() &&
           GuiWait([&] { return Pixel(0, 0) == kMenu; }, 20000);
  }
  // The menu's six rows by the list rules over a drawing area of the given height
  // (the layout width 240): row colours inside, the menu colour in the gaps above them,
  // the menu background down to the area's last line and nothing of it below.
  static bool MenuDrawnFor(int height) {
    int rowHeight = static_cast<int>((height / 6) * 0.8), gap = (height - 6 * rowHeight) / 7;
    int x = (240 - static_cast<int>(240 * 0.8)) / 2 + 1;
    for (int i = 0; i < 6; ++i) {
      int y = gap + i * (rowHeight + gap);
      if (Pixel(x, y + 1) != (i == 0 ? kSelected : kRow) || Pixel(x, y - 1) != kMenu) return false;
    }
    return Pixel(1, height - 1) == kMenu && Pixel(1, height) != kMenu;
  }
  bool WaitForYesNo() {
    return GuiWait([&] { return Pixel(0, 0) == kDialog; }, 20000);
  }
  static std::uint64_t FrameHash() {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < 240; ++x) h = (h ^ Pixel(x, y)) * 1099511628211ull;
    return h;
  }
  // A key, then the wait for the next screen the manager draws (a list over the menu
  // colour: the file list, the page's links).
  static bool KeyToNextList(int code) {
    std::uint64_t before = FrameHash();
    Key(code);
    return GuiWait([&] { return FrameHash() != before && Pixel(0, 0) == kMenu; }, 20000);
  }

  fs::path startFolder_ = fs::current_path();
};

TEST_F(ManagerWindow, TheMenuTakesTheProjectsScreenAndInstallAsksThroughTheWindowsFileDialog) {
  ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo"), "-direct"}));
  ASSERT_TRUE(HelloRanAndMenuShown());
  // The project's handset: 240 wide, a screen of 350 lines (not the stand-in's 320).
  EXPECT_TRUE(GuiWait([] { return MenuDrawnFor(kScreenHeight); }, 5000));

  // Install: the window's file dialog with the manager's title, filter and flags.
  fs::create_directories(Folder() + "/elsewhere");
  fs::copy(Folder() + "/apps/hello/hello.jar", Folder() + "/elsewhere/hello.jar");
  fs::copy(Folder() + "/apps/hello/hello.jad", Folder() + "/elsewhere/hello.jad");
  std::vector<FileDialogCall> calls;
  SetFileDialogResponder([&](const FileDialogCall& call, std::string* chosen) {
    calls.push_back(call);
    *chosen = Folder() + "/elsewhere/hello.jad";
    return true;
  });
  char midletFolder[260];
  GetMidletFolderPath(midletFolder, sizeof midletFolder);
  fs::remove(std::string(midletFolder) + "hello.jad");
  Key(13);  // Install
  ASSERT_TRUE(WaitForYesNo());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].title, "インストールするK!アプリを選択");
  EXPECT_EQ(calls[0].filter, "JAD Files (*.jad)|*.jad||");
  EXPECT_EQ(calls[0].defaultExtension, "jad");
  EXPECT_EQ(calls[0].flags, 0x381005u);
  EXPECT_EQ(GetRememberedJadFolder(), Folder() + "/elsewhere/");
  // Both files were copied into the project's application folder, now the current folder.
  EXPECT_TRUE(fs::exists(std::string(midletFolder) + "hello.jad"));
  EXPECT_TRUE(fs::exists(std::string(midletFolder) + "hello.jar"));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), midletFolder));
  // Yes to the question, OK to the result: the same suite is stored again, in its place.
  const std::string storedJar = std::string(midletFolder) + "Hello QUOR_jar";
  ASSERT_TRUE(fs::remove(storedJar));
  Key(13);
  ASSERT_TRUE(GuiWait([&] { return Pixel(0, 0) == kDialog && Pixel(100, 275) == kSelected; }, 20000));
  Key(13);
  EXPECT_TRUE(GuiWait([] { return Pixel(0, 0) == kMenu && MenuDrawnFor(kScreenHeight); }, 20000));
  EXPECT_EQ(fs::file_size(std::string(midletFolder) + "_MIDletDB"), 1480u);
  EXPECT_TRUE(fs::exists(storedJar));
}

TEST_F(ManagerWindow, ASecondEmulatorAfterOneEndedWithTheHandsetOnDrawsTheMenu) {
  ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo"), "-direct"}));
  ASSERT_TRUE(HelloRanAndMenuShown());
  // The first emulator ends while the handset is on, in standby: its platform thread is
  // ended by force.
  Key(19);
  ASSERT_TRUE(GuiWait([] { return Pixel(239, kScreenHeight - 1) == kWhite; }, 20000));
  powerOffAtTearDown_ = false;
  WindowTest::TearDown();
  powerOffAtTearDown_ = true;
  WindowTest::SetUp();
  SetVirtualPlatformMain(&NAppPlatformMain);
  ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo"), "-direct"}));
  ASSERT_TRUE(HelloRanAndMenuShown());
  EXPECT_TRUE(GuiWait([] { return MenuDrawnFor(kScreenHeight); }, 5000));
  // The menu answers keys: down moves the selection to the second row.
  GetVMInterface()->KeyEvent(40, 1);
  EXPECT_TRUE(GuiWait([] {
    int rowHeight = static_cast<int>((kScreenHeight / 6) * 0.8), gap = (kScreenHeight - 6 * rowHeight) / 7;
    return Pixel(25, gap + rowHeight + gap + 1) == kSelected && Pixel(25, gap + 1) == kRow;
  }, 5000));
  GetVMInterface()->KeyEvent(40, 0);
}

// The option sheet's three fixed install domains install -direct's application without
// the question and store that domain; asking (0) puts the question up, answered here.
TEST_F(ManagerWindow, AFixedInstallDomainSkipsTheQuestionOnDirectRuns) {
  const struct {
    int choice;
    bool asks;
  } cases[] = {{1, false}, {2, false}, {3, false}, {0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    int questions = 0;
    CDialog::SetShownHook([&](CDialog& dialog) {
      if (!dynamic_cast<CSecurityDlg*>(&dialog)) return;
      ++questions;
      dialog.PressOk();  // its first choice, untrusted
    });
    // A project of its own each time, so that each run installs into an empty folder.
    const std::string name = "domain" + std::to_string(c.choice);
    ASSERT_TRUE(Start({WriteInstallDomainProject(name, c.choice), "-direct"}));
    ASSERT_TRUE(HelloRanAndMenuShown());
    EXPECT_EQ(questions, c.asks ? 1 : 0) << Console().toStdString();
    char midletFolder[260];
    GetMidletFolderPath(midletFolder, sizeof midletFolder);
    std::ifstream db(std::string(midletFolder) + kMidletDbName, std::ios::binary);
    unsigned char bytes[kMidletRecordSize] = {};
    ASSERT_TRUE(db.read(reinterpret_cast<char*>(bytes), sizeof bytes));
    NAppMidletRecord record{};
    NAppMidletRecordDecode(bytes, &record);
    EXPECT_EQ(record.domain, static_cast<std::uint32_t>(c.asks ? 0 : c.choice - 1));
    CDialog::SetShownHook({});
    // The next emulator, as the second-emulator test starts one.
    if (Pixel(0, 0) == kMenu) {
      Key(19);
      GuiWait([] { return Pixel(239, kScreenHeight - 1) == kWhite; }, 20000);
    }
    WindowTest::TearDown();
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
}

// OTA Install against Python's own http.server: the OTA folder's page links to the
// descriptor it serves, the archive is fetched beside it, installed as the descriptor
// names it, and Launch runs it.
TEST_F(ManagerWindow, OtaInstallFetchesASuiteFromAStockServerAndLaunchRunsIt) {
  const std::string site = Folder() + "/site";
  fs::create_directories(site);
  // A suite of its own around the bundled application's class.
  const std::vector<std::string> attributes = {
      "MIDlet-1: Hello, , HelloMIDlet", "MIDlet-Name: OtaHello", "MIDlet-Vendor: QUOR", "MIDlet-Version: 1.0",
      "MicroEdition-Configuration: CLDC-1.1", "MicroEdition-Profile: MIDP-2.0"};
  quor::testing::ZipLayout layout;
  layout.entries.push_back({"META-INF/MANIFEST.MF", quor::testing::manifestText(attributes)});
  for (const char* name : {"HelloMIDlet.class", "HelloCanvas.class"}) {
    std::ifstream classFile(std::string(QUOR_HELLO_CLASSES) + "/" + name, std::ios::binary);
    layout.entries.push_back({name, std::string(std::istreambuf_iterator<char>(classFile), {})});
    ASSERT_FALSE(layout.entries.back().data.empty()) << name;
  }
  std::vector<std::uint8_t> jar = quor::testing::buildZip(layout);
  std::ofstream(site + "/hello.jar", std::ios::binary).write(reinterpret_cast<const char*>(jar.data()),
                                                            static_cast<std::streamsize>(jar.size()));
  {
    std::ofstream jad(site + "/hello.jad");
    for (const std::string& line : attributes) jad << line << "\n";
    jad << "MIDlet-Jar-URL: hello.jar\nMIDlet-Jar-Size: " << jar.size() << "\n";
  }
  auto server = http_test::LoopbackServer::stockHttpServer(site);
  fs::create_directories(Folder() + "/ota");
  std::ofstream(Folder() + "/ota/index.html") << "<html><body><a href=\"http://127.0.0.1:" << server->port()
                                              << "/hello.jad\">Hello over the air</a></body></html>\n";

  ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo"), "-direct"}));
  ASSERT_TRUE(HelloRanAndMenuShown());
  Key(40);  // OTA Install
  ASSERT_TRUE(KeyToNextList(13)) << "the OTA folder's files";
  ASSERT_TRUE(KeyToNextList(13)) << "the page's links";
  Key(13);  // the link: the descriptor, then the question
  ASSERT_TRUE(WaitForYesNo()) << Console().toStdString();
  Screenshot("ota_install_question.png");
  char midletFolder[260];
  GetMidletFolderPath(midletFolder, sizeof midletFolder);
  const std::string db = std::string(midletFolder) + kMidletDbName;
  Key(13);  // yes
  ASSERT_TRUE(GuiWait([&] { return fs::exists(db) && fs::file_size(db) == 2u * kMidletRecordSize; }, 30000))
      << Console().toStdString();
  // The result's OK button sits below its text, which runs longer here with the page's address.
  auto okShown = [] {
    for (int y = kScreenHeight / 2; y < kScreenHeight; ++y)
      if (Pixel(100, y) == kSelected) return true;
    return false;
  };
  ASSERT_TRUE(GuiWait([&] { return Pixel(0, 0) == kDialog && okShown(); }, 20000));
  Key(13);  // the result's OK
  ASSERT_TRUE(GuiWait([] { return Pixel(0, 0) == kMenu && MenuDrawnFor(kScreenHeight); }, 20000));
  std::ifstream stored(db, std::ios::binary);
  std::vector<unsigned char> bytes(2 * kMidletRecordSize);
  ASSERT_TRUE(stored.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())));
  NAppMidletRecord record{};
  NAppMidletRecordDecode(bytes.data() + kMidletRecordSize, &record);
  EXPECT_EQ(NAppMidletRecordText(record.name, record.nameLength), "OtaHello");
  EXPECT_EQ(NAppMidletRecordText(record.url, record.urlLength),
            "http://127.0.0.1:" + std::to_string(server->port()) + "/hello.jad");

  // Launch (the fifth row), the second application: the suite from the server runs.
  app_->GetConsoleView()->Clear();
  for (int i = 0; i < 4; ++i) Key(40);
  ASSERT_TRUE(KeyToNextList(13)) << "the installed applications";
  Key(40);
  Key(13);
  EXPECT_TRUE(ExitDefaultApplication()) << Console().toStdString();
  EXPECT_TRUE(GuiWait([] { return Pixel(0, 0) == kMenu; }, 20000));
}

}  // namespace
