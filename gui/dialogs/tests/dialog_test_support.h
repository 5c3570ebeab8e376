// Drives the dialogs offscreen: a QApplication, a scratch projects root, message boxes
// and file dialogs answered and recorded, and the project that the sheets edit.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "dialog_framework.h"
#include "emulator_mode_settings.h"
#include "project_data.h"
#include "ui_responders.h"

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Sets an edit's text as the user would leave it.
  static void Type(CDialogForm& form, int id, const std::string& text);
  static void Click(CDialogForm& form, int id);
  static void Choose(CDialogForm& form, int id, int index);
  // The serialized project record: what its file holds.
  static std::string Bytes(CProjectData& project);
  void SetMode(int mode, bool sipEnabled = false, bool felica = false);
  std::vector<std::string> Texts() const;

  QTemporaryDir root_;
  std::unique_ptr<CProjectData> project_;
  std::vector<MessageBoxCall> boxes_;
  int answer_ = IDOK;
  std::vector<FileDialogCall> fileCalls_;
  std::string chosenFile_;
};
