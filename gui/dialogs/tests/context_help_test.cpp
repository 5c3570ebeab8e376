// Context help as the user meets it: F1 on a settings page opens the focused control's
// popup, or the page's own when the focus is on no control of the help table; a right
// click opens the popup of the control under the pointer; dialogs carry the handlers the
// rules give them (the phone-event and security dialogs the right click only, the device
// position dialog both, the sample dialog none); the texts come from the help file beside
// the program, and without it nothing is shown.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "context_help.h"
#include "dialog_test_support.h"
#include "file_functions.h"
#include "native_device_dialogs.h"
#include "phone_event_dialog.h"
#include "project_wizard.h"

namespace {

// A help file of the test: a comment, a broken line, line breaks, and texts for a page
// and some controls.
constexpr const char* kHelpFile =
    "# comment\n"
    "not a line\n"
    "11113\tThe page.\\nSecond line.\n"
    "10101\tThe project name.\r\n"
    "14710\tThe mail kind.\n"
    "31011\tThe third-party domain.\n"
    "514\tA control of no table.\n";

class ContextHelpTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    SetProgramFolder(root_.path().toStdString());
    std::filesystem::create_directories(root_.path().toStdString() + "/help");
    WriteHelp(kHelpFile);
  }
  void TearDown() override {
    Close();
    SetProgramFolder("");
    DialogTest::TearDown();
  }
  void WriteHelp(const std::string& text) {
    std::filesystem::path path = root_.path().toStdString() + "/" + kContextHelpFile;
    std::ofstream(path, std::ios::binary) << text;
    // A new modification time, so that the file is read again.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(1));
  }
  // The text of the popup on screen, "-" when none is shown.
  static std::string Popup() {
    QWidget* popup = ShownContextHelpPopup();
    QLabel* label = popup ? popup->findChild<QLabel*>("ContextHelpText") : nullptr;
    return label ? label->text().toStdString() : "-";
  }
  static void Close() {
    if (QWidget* popup = ShownContextHelpPopup()) popup->close();
  }
  // F1 with the focus on a control of the form (0: on the form itself).
  static std::string HelpKey(CDialogForm& form, int id) {
    Close();
    QWidget* target = id ? form.GetDlgItem(id) : form.Self();
    QApplication::setActiveWindow(form.Self()->window());
    target->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : target, &press);
    return Popup();
  }
  static std::string RightClick(CDialogForm& form, int id) {
    Close();
    QWidget* target = form.GetDlgItem(id);
    QPoint local(2, 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
    QApplication::sendEvent(target, &event);
    return Popup();
  }
};

TEST_F(ContextHelpTest, AWizardSceneHasBothHandlersWithThePagesOwnPopupForTheSceneItself) {
  CProjectWizard wizard(nullptr);
  wizard.Init();
  wizard.SetWizardMode();
  wizard.show();
  CDialogForm& scene = *wizard.GetPage(0);
  EXPECT_EQ(scene.ContextHelpHandlers(), CDialogForm::kHelpBoth);
  EXPECT_EQ(HelpKey(scene, 10101), "The project name.");
  EXPECT_EQ(HelpKey(scene, 0), "The page.\nSecond line.");  // the scene itself has the focus
  EXPECT_EQ(HelpKey(scene, 10103), "-");                      // in the table, no text in this file
  // Another file: read again; without one nothing shows.
  WriteHelp("10101\tThe name, again.\n");
  EXPECT_EQ(HelpKey(scene, 10101), "The name, again.");
  std::filesystem::remove(root_.path().toStdString() + "/" + kContextHelpFile);
  EXPECT_EQ(HelpKey(scene, 10101), "-");
  EXPECT_EQ(HelpKey(scene, 0), "-");
}

// A FIFO or a link to a file outside planted at the help file: F1 neither waits on the
// one nor shows the other's texts.
TEST_F(ContextHelpTest, AHelpFilePlantedAsAFifoOrALinkShowsNothing) {
  CProjectWizard wizard(nullptr);
  wizard.Init();
  wizard.SetWizardMode();
  wizard.show();
  CDialogForm& scene = *wizard.GetPage(0);
  const std::string help = root_.path().toStdString() + "/" + kContextHelpFile;
  const std::string outside = root_.path().toStdString() + "/outside.txt";
  std::ofstream(outside) << "10101\tThe outside text.\n";
  for (const char* planted : {"fifo", "link"}) {
    SCOPED_TRACE(planted);
    std::filesystem::remove(help);
    if (std::string(planted) == "fifo") {
      ASSERT_EQ(mkfifo(help.c_str(), 0600), 0);
    }
    else std::filesystem::create_symlink(outside, help);
    EXPECT_EQ(HelpKey(scene, 10101), "-");
  }
}

TEST_F(ContextHelpTest, DialogsCarryTheHandlersTheirKindHas) {
  CPhoneEventDialog phone(nullptr);
  CSecurityDlg security(nullptr);
  CDevicePositionDlg position(nullptr);
  CSampleDlg sample(nullptr);
  struct Case {
    const char* what;
    CDialog* dialog;
    unsigned handlers;
  } cases[] = {
      {"phone event", &phone, CDialogForm::kHelpRightClick},
      {"security", &security, CDialogForm::kHelpRightClick},
      {"device position", &position, CDialogForm::kHelpBoth},
      {"sample", &sample, CDialogForm::kHelpNone},
  };
  for (const Case& c : cases) EXPECT_EQ(c.dialog->ContextHelpHandlers(), c.handlers) << c.what;

  phone.show();
  EXPECT_EQ(RightClick(phone, 14710), "The mail kind.");  // the combo under the pointer
  EXPECT_EQ(RightClick(phone, 14840), "-");               // a control the table does not name
  EXPECT_EQ(HelpKey(phone, 14710), "-");                  // no help-key handler here
  phone.hide();

  security.show();
  EXPECT_EQ(RightClick(security, 31011), "The third-party domain.");
  security.hide();
}

TEST_F(ContextHelpTest, TheShippedHelpFileHasATextForEveryControlOfTheTable) {
  SetProgramFolder(QUOR_SHIPPED_HELP_FOLDER);
  int ids = 0;
  const std::int32_t(*table)[2] = HelpIdTable();
  for (; table[ids][0] != 0 || table[ids][1] != 0; ++ids) {
    EXPECT_EQ(table[ids][0], table[ids][1]);  // a control's context is its own id
    EXPECT_FALSE(ContextHelpText(table[ids][1]).isEmpty()) << table[ids][1];
  }
  EXPECT_GT(ids, 1);
}

}  // namespace
