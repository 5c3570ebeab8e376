/*
 * Gives each test a temporary folder as projects and resource root, a new project made current,
 * and recorders in place of message boxes, file dialogs and the settings message sink. A test
 * drives controls by id, then compares the recorded calls or the serialized bytes. Those hooks are
 * global and capture the fixture, so the teardown has to remove them before the fixture goes.
 */
#include "dialog_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <cstdlib>

#include "archive.h"
#include "gui_thread.h"
#include "project_paths.h"
#include "settings_messages.h"

void DialogTest::SetUpTestSuite() {
  static int argc = 1;
  static char name[] = "dialog_test";
  static char* argv[] = {name, nullptr};
  // One application serves the whole process, so a later suite finds the instance and makes no
  // second. QApplication keeps references to argc and argv, hence the statics.
  if (!QApplication::instance()) new QApplication(argc, argv);
  InitGuiThread();
}

void DialogTest::SetUp() {
  ASSERT_TRUE(root_.isValid());
  std::string root = root_.path().toStdString();
  setenv("QUOR_PROJECT_ROOT", (root + "/projects").c_str(), 1);
  setenv("QUOR_RES_ROOT", (root + "/resource").c_str(), 1);
  ReadRootEnvironment();
  SetEmulatorModeSettings(CEmulatorModeSettings());
  project_ = std::make_unique<CProjectData>("demo");
  SetCurrentProject(project_.get());
  SetMessageBoxResponder([this](const MessageBoxCall& call) {
    boxes_.push_back(call);
    // Read when the box opens, so a test can change the answer between steps.
    return answer_;
  });
  SetFileDialogResponder([this](const FileDialogCall& call, std::string* chosen) {
    fileCalls_.push_back(call);
    // An empty choice plays a cancelled dialog: the call is still recorded and *chosen stays
    // untouched.
    if (chosenFile_.empty()) return false;
    *chosen = chosenFile_;
    return true;
  });
  SetSettingsMessageSink([this](int, const std::string& text) { boxes_.push_back({text, "", 0}); });
}

void DialogTest::TearDown() {
  SetCurrentProject(nullptr);
  SetMessageBoxResponder({});
  SetFileDialogResponder({});
  SetSettingsMessageSink({});
  unsetenv("QUOR_PROJECT_ROOT");
  unsetenv("QUOR_RES_ROOT");
  ReadRootEnvironment();
}

void DialogTest::Type(CDialogForm& form, int id, const std::string& text) {
  auto* edit = form.Item<QLineEdit>(id);
  ASSERT_NE(edit, nullptr) << "no edit " << id;
  edit->setText(QString::fromStdString(text));
}

void DialogTest::Click(CDialogForm& form, int id) {
  auto* button = form.Item<QAbstractButton>(id);
  ASSERT_NE(button, nullptr) << "no button " << id;
  button->click();
}

void DialogTest::Choose(CDialogForm& form, int id, int index) {
  auto* combo = form.Item<QComboBox>(id);
  ASSERT_NE(combo, nullptr) << "no list " << id;
  combo->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so handlers
  // on that signal need it sent by hand.
  emit combo->activated(index);
}

std::string DialogTest::Bytes(CProjectData& project) {
  CArchive archive;
  project.Serialize(archive);
  return archive.Bytes();
}

void DialogTest::SetMode(int mode, bool sipEnabled, bool felica) {
  CEmulatorModeSettings settings;
  settings.m_executionMode = mode;
  // The field has the opposite sense of the parameter: sipEnabled false stores 1.
  settings.m_sipDisabled = sipEnabled ? 0 : 1;
  settings.m_felicaEnabled = felica ? 1 : 0;
  SetEmulatorModeSettings(settings);
}

std::vector<std::string> DialogTest::Texts() const {
  std::vector<std::string> texts;
  for (const MessageBoxCall& call : boxes_) texts.push_back(call.text);
  return texts;
}
