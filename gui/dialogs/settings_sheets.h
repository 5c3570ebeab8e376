// The four settings property sheets of the open project. Each works on a copy made when
// it is constructed; the main frame's commands (48300-48303, set with
// CEmulatorApp::SetCommandHandler) apply the edited record after OK (Apply*SettingSheet).
#pragma once

#include <memory>

#include "dialog_framework.h"
#include "page_helpers.h"
#include "project_data.h"

// The working copy of the open project (a default project when none is open).
class CProjectCopy {
 public:
  CProjectCopy();
  CProjectData& Copy() { return *copy_; }

 private:
  std::unique_ptr<CProjectData> copy_;
};

// Makes the sheets' messages and asks for fonts; tests answer it instead of a window.
struct FontChoice {
  QString faceName;
  int pointSizeTenths = 100;
};
using FontDialogResponder = std::function<bool(FontChoice&)>;
void SetFontDialogResponder(FontDialogResponder responder);
bool RunFontDialog(FontChoice& choice);
