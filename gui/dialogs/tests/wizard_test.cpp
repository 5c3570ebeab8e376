// The new-project wizard, the save-as dialog, the About dialog and the project-name rule.
#include <QDir>
#include <QLabel>

#include <set>
#include <vector>

#include "dialog_test_support.h"
#include "project_paths.h"
#include "project_wizard.h"

namespace {

// Adds nothing to DialogTest but a suite name of its own.
class WizardTest : public DialogTest {};

// Device names are refused in any letter case, but only as the whole name: "nul" fails and
// "nul.txt" passes. COM0 and com10 are ordinary names, as the reserved ports have one digit from 1
// to 9. Path characters and bytes outside ASCII are refused as well.
TEST_F(WizardTest, ProjectNameRule) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"con", false},      {"Clock$", false},  {"lpt1", false},  {"COM9", false},     {"nul", false},
      {"COM0", true},      {"com10", true},    {"nul.txt", true}, {"my project", true}, {"con.txt", true},
      {"a\\b", false},     {"a:b", false},     {"a|b", false},    {"\x82\xa0", false}, {"\xb1", false},
      {"demo-1_(x)", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidProjectName(c.name), c.valid) << c.name;
}

TEST_F(WizardTest, WizardMakesAProjectTheEmulatorOpens) {
  SetMode(2);
  // An empty folder is enough for the name "taken" to be refused as existing; no project file is
  // put in it.
  QDir().mkpath(root_.path() + "/projects/taken");
  CProjectWizard wizard(nullptr);
  wizard.Init();
  wizard.SetWizardMode();
  wizard.show();
  EXPECT_EQ(wizard.windowTitle().toStdString(), "プロジェクトの新規作成 1/3");
  CDialogForm& scene1 = *wizard.GetPage(0);
  struct Case {
    std::string name;
    const char* message;
  } refused[] = {
      {"   ", "入力必須項目が入力されていません。"},
      {"con", "プロジェクト名に禁則文字が使用されています。"},
      {"ｶﾅ", "プロジェクト名に禁則文字が使用されています。"},
      {"taken", "プロジェクトファイルはすでに存在しています。"},
      {std::string(255, 'x'), "プロジェクト名が長すぎます。"},
  };
  // Each refusal must show exactly one message and leave the wizard on its first page, so the same
  // page can be reused for the next name.
  for (const Case& c : refused) {
    Type(scene1, 10101, c.name);
    boxes_.clear();
    EXPECT_FALSE(wizard.PressNext()) << c.name;
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(wizard.GetActiveIndex(), 0);
  }
  // Surrounding blanks are trimmed, so the project is called "fresh" in the end; the name of three
  // blanks above counted as empty for the same reason.
  Type(scene1, 10101, "  fresh  ");
  ASSERT_TRUE(wizard.PressNext());
  EXPECT_EQ(wizard.windowTitle().toStdString(), "プロジェクトの新規作成 2/3");
  CDialogForm& scene2 = *wizard.GetPage(1);
  // 100 lies below the lower limit of 120 and keeps the wizard on page two; 480 is inside the
  // range and turns up in the saved file.
  Type(scene2, 13102, "100");
  boxes_.clear();
  EXPECT_FALSE(wizard.PressNext());
  EXPECT_EQ(Texts(), std::vector<std::string>{"120 から 1024 までの整数を入力してください。"});
  Type(scene2, 13102, "480");
  Choose(scene2, 13807, 0);
  ASSERT_TRUE(wizard.PressNext());
  EXPECT_EQ(wizard.windowTitle().toStdString(), "プロジェクトの新規作成 3/3");
  CDialogForm& scene3 = *wizard.GetPage(2);
  EXPECT_TRUE(scene3.IsItemShown(13429));
  Click(scene3, 13415);
  ASSERT_TRUE(wizard.PressFinish());
  EXPECT_EQ(wizard.result(), ID_WIZFINISH);

  CProjectData& created = wizard.GetNewProject();
  EXPECT_EQ(created.GetProjectName(), "fresh");
  // The project is written and read back, so the checks below cover the file's contents and not
  // just the wizard's memory.
  ASSERT_TRUE(SaveProjectFile(created));
  std::unique_ptr<CProjectData> opened = LoadProjectFile(ResolveProjectPath(created.GetProjectFilePath()));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->m_handset.m_mainDisplay.m_width, 480);
  EXPECT_EQ(opened->m_handset.m_ext.m_3dEngineGeneration, 0);
  // The click on 13415 toggled the option, so the expected value is the opposite of the default,
  // whichever that is.
  EXPECT_EQ(opened->m_handset.m_optionPack.m_flags[OptionPack::kIrda], 1 - CProjectData().m_handset.m_optionPack.m_flags[OptionPack::kIrda]);
}

TEST_F(WizardTest, SaveAsChecksTheFileAndWarnsAboutTheResourceFolder) {
  // The dialog starts with this project's name, so saving the file first makes an unchanged OK
  // collide with it.
  ASSERT_TRUE(SaveProjectFile(*project_));
  CSaveProjectDialog dialog(*project_, nullptr);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle().toStdString(), "名前を付けて保存");
  boxes_.clear();
  dialog.PressOk();
  EXPECT_EQ(Texts(), std::vector<std::string>{"プロジェクトファイルはすでに存在しています。"});
  chosenFile_ = root_.path().toStdString() + "/other";
  QDir().mkpath(QString::fromStdString(chosenFile_));
  boxes_.clear();
  Click(dialog, 10107);
  ASSERT_EQ(boxes_.size(), 1u);
  // Compares the first 30 bytes, which are ten whole characters at three bytes each in UTF-8.
  EXPECT_EQ(boxes_[0].text.substr(0, 30), std::string("メールフォルダ、内部ストレージ、外部ストレージフォルダ配下の情報はコピーされません。").substr(0, 30));
  Type(dialog, 10101, "   ");  // blanks are kept and allowed here
  boxes_.clear();
  dialog.PressOk();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(dialog.result(), IDOK);
  // The blank name is in the working copy alone; the project passed in keeps "demo" even after OK.
  EXPECT_EQ(dialog.GetWorkingCopy().GetProjectName(), "   ");
  EXPECT_EQ(project_->GetProjectName(), "demo") << "the caller assigns the copy";
}

// Mode 1 gives T; mode 2 gives F with felica and O without. S is added when sip is on, except in
// mode 0, which stays at U.
TEST_F(WizardTest, AboutVersionSuffixTable) {
  struct Case {
    int mode;
    bool sip, felica;
    const char* suffix;
  } cases[] = {{0, false, false, "(U)"}, {0, true, false, "(U)"}, {1, false, false, "(T)"}, {1, true, false, "(TS)"},
               {2, false, true, "(F)"},  {2, true, true, "(FS)"},  {2, false, false, "(O)"}, {2, true, false, "(OS)"}};
  for (const Case& c : cases) {
    SetMode(c.mode, c.sip, c.felica);
    CAboutDialog about(nullptr);
    about.show();
    EXPECT_EQ(about.windowTitle().toStdString(), "About QUOR Emulator");
    EXPECT_EQ(about.ItemText(10001).toStdString(), std::string("QUOR Emulator Version 2.3.1 ") + c.suffix);
  }
}

// The About dialog shows its three pictures: each drawn (more than one colour), each other.
TEST_F(WizardTest, AboutShowsItsThreePictures) {
  CAboutDialog about(nullptr);
  about.show();
  std::vector<QImage> shown;
  for (int i = 0; i < CAboutDialog::kAboutPictureCount; ++i) {
    auto* label = about.Item<QLabel>(CAboutDialog::kAboutPictureFirstId + i);
    ASSERT_NE(label, nullptr) << i;
    QImage picture = label->pixmap().toImage();
    ASSERT_FALSE(picture.isNull()) << i;
    EXPECT_EQ(picture.height(), 64) << i;
    EXPECT_TRUE(label->isVisible()) << i;
    std::set<QRgb> colours;
    // Sampling every fourth pixel in both directions is enough to tell a drawn picture from a
    // plain one; for a height of 64 that is 16 rows.
    for (int y = 0; y < picture.height(); y += 4)
      for (int x = 0; x < picture.width(); x += 4) colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 1u) << i;
    // Comparing with the earlier pictures covers every pair once: the one at index 2 is checked
    // against 0 and 1.
    for (const QImage& other : shown) EXPECT_NE(picture, other) << i;
    shown.push_back(picture);
  }
}

}  // namespace
