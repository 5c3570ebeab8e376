#include "ams/appbase/run_end_notice.h"

#include <string>

#include "ams/appbase/manager_screens.h"
#include "vm/classfile/class_restriction.h"
#include "vm/platform/PsaiGuiServices.h"

namespace {

std::string dotted(const char* name) {
  std::string text(name);
  for (char& c : text)
    if (c == '/') c = '.';
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string noticeText() {
  const quor::InternalPackageRefusal& refusal = quor::lastInternalPackageRefusal();
  if (!refusal.usedClass[0]) return {};
  std::string user = refusal.usingClass[0] ? dotted(refusal.usingClass) : "The application";
  return user + " uses " + dotted(refusal.usedClass) + ". " + dotted(refusal.package) +
         " is internal to the handset: applications may not use it.";
}

}  // namespace

void NAppShowRunEndNotice() {
  std::string text = noticeText();
  if (text.empty()) return;
  quor::forgetInternalPackageRefusal();
  std::string line = "--- " + text + "\n";
  PsaiGetGuiServices().consoleAppend(line.c_str(), line.size());
  NAppDialogShowWrapped("Cannot run", text, kDialogOk);
}
