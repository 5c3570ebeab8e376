// Message boxes and file and folder dialogs. Each runs on the GUI thread (calls from
// other threads are sent there) and can be answered by a responder instead of a
// window, which is how tests and scripted runs drive them.
#pragma once

#include <functional>
#include <string>

#include "win_messages.h"

struct MessageBoxCall {
  std::string text;     // UTF-8
  std::string caption;  // UTF-8
  unsigned type = MB_OK;
};
using MessageBoxResponder = std::function<int(const MessageBoxCall&)>;

struct FileDialogCall {
  bool open = true;
  std::string title;
  std::string filter;  // "Name (*.x)|*.x||" as the handset side writes it
  std::string defaultExtension;
  std::string initialPath;  // folder or file
  unsigned flags = 0;
};
// Returns true and sets *chosen for OK, false for cancel.
using FileDialogResponder = std::function<bool(const FileDialogCall&, std::string* chosen)>;

// An empty function puts the real dialogs back.
void SetMessageBoxResponder(MessageBoxResponder responder);
void SetFileDialogResponder(FileDialogResponder responder);

// IDOK, IDCANCEL, IDYES or IDNO.
int AfxMessageBox(const std::string& text, unsigned type = MB_OK, const std::string& caption = std::string());
bool RunFileDialog(const FileDialogCall& call, std::string* chosen);
// A folder chooser starting at initialFolder; true with *chosen set on OK.
bool BrowseForFolder(const std::string& title, const std::string& initialFolder, std::string* chosen);

// The title of every message box of the program.
const char* ApplicationTitle();
