#include "program_folder_lock.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <string>

#include "file_functions.h"
#include "ui_responders.h"
#include "vm/platform/host_folder_lock.h"

bool HoldProgramFolder() {
  std::string refusal;
  if (PsaiHoldFolderLock(GetProgramFilePath(""), &refusal)) return true;
  const std::string text = "The emulator cannot start: " + refusal;
  std::fprintf(stderr, "quor_emulator: %s\n", text.c_str());
  // Offscreen no one sees a message box, so none could ever close it: the line above is
  // the whole refusal there, and the program ends at once.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return false;
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
  return false;
}
