/*
 * Answers message boxes, file dialogs and folder choosers on the GUI thread, from a responder when
 * one is set and from a real Qt dialog otherwise. Each entry point passes a lambda to
 * CallOnGuiThread; the lambda copies the responder under g_responderMutex and calls the copy with
 * the lock released. File and folder choices share one responder, so the folder call marks itself
 * in its flags. The caller waits for the answer, because the lambdas use its arguments by
 * reference and their result becomes the return value.
 */
#include "ui_responders.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include <mutex>

#include "gui_thread.h"

namespace {

std::mutex g_responderMutex;
MessageBoxResponder g_messageBoxResponder;
FileDialogResponder g_fileDialogResponder;

template <typename T>
T Copy(const T& responder) {
  // The lock covers the copying alone. A responder that sets another responder or opens a further
  // dialog would block on this non-recursive mutex if it were called under the lock.
  std::lock_guard<std::mutex> lock(g_responderMutex);
  return responder;
}

QMessageBox::Icon IconOf(unsigned type) {
  // The icon sits in the second-lowest hex digit and the buttons in the lowest: MB_YESNO |
  // MB_ICONQUESTION is 0x24, so 0x20 picks the question icon here and 0x4 the Yes and No buttons
  // in ShowMessageBox.
  switch (type & 0xF0) {
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int ShowMessageBox(const MessageBoxCall& call) {
  QMessageBox box(IconOf(call.type), QString::fromStdString(call.caption), QString::fromStdString(call.text),
                  QMessageBox::NoButton, QApplication::activeWindow());
  switch (call.type & 0xF) {
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return (call.type & 0xF) == MB_OK ? IDOK : IDCANCEL;
  }
}

// "Text (*.a)|*.a|All|*.*||" becomes Qt's "Text (*.a);;All (*.*)".
QString QtFilter(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  // Parts are read in pairs of name and patterns. The two closing bars leave empty parts, which
  // end the loop; an empty filter has one part, so no pair is read and the result is empty.
  // Patterns "*.a;*.b" become "*.a *.b", as Qt separates them by spaces.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString patterns = parts[i + 1].replace(';', ' ');
    filters << (parts[i].contains('(') ? parts[i].section('(', 0, 0).trimmed() : parts[i]) + " (" + patterns + ")";
  }
  return filters.join(";;");
}

bool ShowFileDialog(const FileDialogCall& call, std::string* chosen) {
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(call.title),
                     QString::fromStdString(call.initialPath), QtFilter(call.filter));
  dialog.setAcceptMode(call.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(call.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString::fromStdString(call.defaultExtension));
  // *chosen is written on acceptance only, so a cancelled dialog leaves the caller's string as it
  // was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  *chosen = dialog.selectedFiles().front().toStdString();
  return true;
}

}  // namespace

const char* ApplicationTitle() { return "QUOR Emulator"; }

void SetMessageBoxResponder(MessageBoxResponder responder) {
  std::lock_guard<std::mutex> lock(g_responderMutex);
  g_messageBoxResponder = std::move(responder);
}

void SetFileDialogResponder(FileDialogResponder responder) {
  std::lock_guard<std::mutex> lock(g_responderMutex);
  g_fileDialogResponder = std::move(responder);
}

int AfxMessageBox(const std::string& text, unsigned type, const std::string& caption) {
  MessageBoxCall call{text, caption.empty() ? ApplicationTitle() : caption, type};
  return static_cast<int>(CallOnGuiThread([&]() -> LRESULT {
    if (auto responder = Copy(g_messageBoxResponder)) return responder(call);
    return ShowMessageBox(call);
  }));
}

bool RunFileDialog(const FileDialogCall& call, std::string* chosen) {
  return CallOnGuiThread([&]() -> LRESULT {
    if (auto responder = Copy(g_fileDialogResponder)) return responder(call, chosen);
    return ShowFileDialog(call, chosen);
  }) != 0;
}

bool BrowseForFolder(const std::string& title, const std::string& initialFolder, std::string* chosen) {
  FileDialogCall call;
  call.open = true;
  call.title = title;
  call.initialPath = initialFolder;
  call.flags = 0x80000000u;  // marks a folder choice for responders
  return CallOnGuiThread([&]() -> LRESULT {
    if (auto responder = Copy(g_fileDialogResponder)) return responder(call, chosen);
    QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString::fromStdString(title),
                                                       QString::fromStdString(initialFolder));
    if (folder.isEmpty()) return 0;
    *chosen = folder.toStdString();
    return 1;
  }) != 0;
}
