// The data folders in the real emulator window (offscreen): a MIDlet works both stores
// through the storage connection and FileUtility, and the test checks what it prints, the
// host folders' files, the LCD, the save-permission dialog's answer, memory-card changes
// while it runs, hostile paths, and that no file stays open once it has ended.
#include <QComboBox>
#include <QString>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "device/datafolder/data_folder_files.h"
#include "device/handset/handset_state.h"
#include "gui/dialogs/dialog_framework.h"
#include "gui/dialogs/native_device_dialogs.h"
#include "net/http/tests/network_window_test.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPound = 95;
constexpr int kSaveChoiceList = 30530, kBadFileType = 3;  // the dialog's fourth answer, -23
constexpr std::uint16_t kBlue = 0x001F, kWhite = 0x7FFF;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The descriptors of this process that lead into the folder.
int OpenFilesBelow(const fs::path& folder) {
  int count = 0;
  std::string prefix = fs::weakly_canonical(folder).string() + "/";
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    char target[PATH_MAX];
    ssize_t length = ::readlink(entry.path().c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    target[length] = 0;
    if (std::string(target).rfind(prefix, 0) == 0) ++count;
  }
  return count;
}

class StorageInTheEmulator : public NetworkWindowTest {
 protected:
  void SetUp() override {
    NetworkWindowTest::SetUp();
    storage_ = fs::path(Folder()) / "handset storage";
    card_ = fs::path(Folder()) / "memory card";
    outside_ = fs::path(Folder()) / "outside";
    for (const fs::path& folder : {storage_ / "Pictures", card_ / "Pictures", storage_ / "Games and More" / "Game.jav",
                                   outside_})
      fs::create_directories(folder);
    std::ofstream(outside_ / "secret.txt") << "secret";
    std::ofstream(storage_ / "Pictures" / "locked.jpg") << "JPG";
    fs::permissions(storage_ / "Pictures" / "locked.jpg", fs::perms::owner_read | fs::perms::group_read);
    std::ofstream(storage_ / "Pictures" / "dcf.csv") << "3\r\naudio/mid\r\nTitle,Song A\r\nArtist\r\n";
    std::ofstream(storage_ / "Pictures" / "song.dcf") << "DCF";
    std::ofstream(storage_ / "Games and More" / "Game.jav" / "game.jad")
        << "MIDlet-Name: Game\r\nMIDlet-Vendor: Quor Games\r\nMIDlet-Version: 1.2\r\n"
        << "MIDlet-Description: see page 2:5\r\nMIDlet-Jar-URL: game.jar\r\n";
    fs::create_symlink(outside_, storage_ / "Pictures" / "out");
    fs::create_symlink("../../outside", storage_ / "Pictures" / "up");
  }
  void TearDown() override {
    CDialog::SetShownHook({});
    NetworkWindowTest::TearDown();
  }
  // A trusted project whose stores are the folders above, with the memory card inserted
  // write-protected as the handset settings configure it.
  std::string StorageProject() {
    std::string path = Project("storage", kTrustedThirdPartyDomain);
    std::unique_ptr<CProjectData> project = LoadProjectFile(path);
    EXPECT_TRUE(project);
    project->m_handset.m_optionPack.m_flags[OptionPack::kUnit1] = 1;
    StorageInfo& storage = project->m_handset.m_storage;
    storage.m_handsetFolder = storage_.string();
    storage.m_cardFolder = card_.string();
    storage.m_externalSupported = 1;
    storage.m_cardWriteAttribute = 1;
    storage.m_handsetFreeSize = 5000000;
    storage.m_cardFreeSize = 7000000;
    EXPECT_TRUE(SaveProjectFile(*project));
    return path;
  }
  std::string Descriptor() {
    std::string path = Folder() + "/storage.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: StorageTests\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_STORAGE_JAR) << "MIDlet-1: Storage, , StorageMidlet\n"
        << "MIDqlet-API: NXCL\n"
        << "MIDlet-Permissions: javax.microedition.io.Connector.file.read, "
           "javax.microedition.io.Connector.file.write\n";
    return path;
  }
  void ExpectLine(const std::string& line) {
    EXPECT_NE(Console().toStdString().find(line + "\n"), std::string::npos) << line << "\n---\n"
                                                                             << Console().toStdString();
  }

  fs::path storage_, card_, outside_;
};

TEST_F(StorageInTheEmulator, WorksBothStoresAndNoPathLeavesThem) {
  // The save-permission dialog: the path and size the MIDlet asked about, answered with
  // "wrong file type".
  std::string askedPath, askedSize;
  CDialog::SetShownHook([&](CDialog& dialog) {
    if (!dynamic_cast<CFileSavePermissionDlg*>(&dialog)) return;
    askedSize = dialog.ItemText(30510).toStdString();
    askedPath = dialog.ItemText(30520).toStdString();
    auto* list = dialog.Item<QComboBox>(kSaveChoiceList);
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(kBadFileType);
    dialog.PressOk();
  });
  ASSERT_TRUE(Start({StorageProject(), "-direct", Descriptor()}));
  ASSERT_TRUE(RunUntil("ready\n")) << Console().toStdString();

  for (const char* root : {"/ms/", "/mc/"}) {
    std::string r = root;
    ExpectLine(r + " created true true");
    ExpectLine(r + " written 1048576");
    ExpectLine(r + " seek 524291 true end 1048576 -1 beyond refused read 1048576 true");
    ExpectLine(r + " closed again Stream closed Stream closed Stream closed Stream closed range null");
    ExpectLine(r + " renamed moved.bin 17 1048576 false old false");
    ExpectLine(r + " deleted false");
  }
  EXPECT_FALSE(fs::exists(storage_ / "Pictures" / "Work"));
  EXPECT_FALSE(fs::exists(card_ / "Pictures" / "Work"));
  for (const fs::path& store : {storage_, card_})
    EXPECT_EQ(ReadFile(store / "Pictures" / "kept.txt"), "kept on " + std::string(store == storage_ ? "/ms/" : "/mc/"));
  // In name order, folders marked; the read-only file is protected; the links are listed
  // as what they are, and opening them is refused.
  ExpectLine("pictures dcf.csv=24," + std::to_string(fs::file_size(storage_ / "Pictures" / "dcf.csv")) +
             ",false kept.txt=8,12,false locked.jpg=5,3,true out/=refused song.dcf=24,3,false up/=refused");
  ExpectLine("dcf version 3 type audio/mid Title Song A Artist [null] Missing null");
  ExpectLine("dcf none IOException");
  ExpectLine("app Game.jav/ type 25 copyrighted true name Game vendor Quor Games version 1.2 description 5");
  ExpectLine("storage supported true state 2 free 5000000 7000000");
  ExpectLine("precheck root 5 exists 1 bad IllegalArgumentException");
  ExpectLine("precheck asked 4");
  EXPECT_EQ(askedSize, "30530");
  EXPECT_EQ(askedPath, "/ms/Pictures/new.jpg");
  ExpectLine("length folder 0 missing -1");
  ExpectLine("launch empty -101 missing -101 unknown type -102");
  ExpectLine("hostile refused 21 of 21");
  EXPECT_FALSE(Console().contains("hostile opened") || Console().contains("hostile created") ||
               Console().contains("hostile renamed"))
      << Console().toStdString();
  EXPECT_EQ(ReadFile(outside_ / "secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(outside_ / "planted.txt"));
  EXPECT_FALSE(fs::exists(outside_ / "moved.jpg"));
  EXPECT_TRUE(fs::exists(storage_ / "Pictures" / "locked.jpg"));
  EXPECT_FALSE(Console().contains("failed")) << Console().toStdString();

  // The canvas: a blue band over white.
  EXPECT_TRUE(WaitPixel(10, 10, kBlue));
  EXPECT_EQ(Pixel(10, 100), kWhite);
  Screenshot("storage_emulator.png");

  // The memory card taken out and put back while the MIDlet runs.
  quor::DevMemoryCardSetState(0);
  ASSERT_TRUE(WaitForConsole("card event 1 ")) << Console().toStdString();
  ExpectLine("card event 1 supported true state -1 free 5000000 IOException precheck -1");
  quor::DevMemoryCardSetState(1);
  ASSERT_TRUE(WaitForConsole("card event 0 ")) << Console().toStdString();
  ExpectLine("card event 0 supported true state 2 free 5000000 7000000 precheck 5");

  // The MIDlet ends with a file open: the end of its run closes it.
  Key(kPound);
  ASSERT_TRUE(WaitForConsole("exit\n")) << Console().toStdString();
  ExpectLine("left open 51");
  EXPECT_TRUE(GuiWait([&] { return DataFolderOpenDescriptorCount() == 0 && OpenFilesBelow(storage_) == 0; }, 30000))
      << DataFolderOpenDescriptorCount() << " " << OpenFilesBelow(storage_);
  EXPECT_EQ(DataFolderRunningJobCount(), 0);
}

}  // namespace
