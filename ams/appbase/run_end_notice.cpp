/*
 * Turns the reason the VM kept for the end of a run into one OK dialog and one console line.
 * takeNotice looks at a refused internal class before a start failure and clears only the reason
 * it returns, so when both are set the second stays stored for a later call. NAppShowRunEndNotice
 * takes an empty text to mean there is nothing to report.
 */
#include "ams/appbase/run_end_notice.h"

#include <string>

#include "ams/appbase/manager_screens.h"
#include "vm/classfile/class_restriction.h"
#include "vmhost/host_notices.h"
#include "vm/platform/PsaiGuiServices.h"

namespace {

// Trailing dots are cut after the replacement, so "com/foo/" becomes "com.foo".
std::string dotted(const char* name) {
  std::string text(name);
  for (char& c : text)
    if (c == '/') c = '.';
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

struct Notice {
  const char* title;
  std::string text;
};

// The notice of the run, each reason forgotten once taken; an empty text when none.
Notice takeNotice() {
  // The text is composed before the reason is forgotten, because refusal may refer to the VM's own
  // record.
  const quor::InternalPackageRefusal& refusal = quor::lastInternalPackageRefusal();
  if (refusal.usedClass[0]) {
    std::string user = refusal.usingClass[0] ? dotted(refusal.usingClass) : "The application";
    std::string why = refusal.systemPackage
                          ? " belongs to the handset's library: an application may not add classes to it."
                          : " is internal to the handset: applications may not use it.";
    Notice notice{"Cannot run", user + " uses " + dotted(refusal.usedClass) + ". " + dotted(refusal.package) + why};
    quor::forgetInternalPackageRefusal();
    return notice;
  }
  if (const char* failure = quor::NAppStartFailure(); failure[0]) {
    Notice notice{"Application failed", std::string(failure) + ": the application was ended."};
    quor::NAppForgetStartFailure();
    return notice;
  }
  return {nullptr, {}};
}

}  // namespace

void NAppShowRunEndNotice() {
  Notice notice = takeNotice();
  if (notice.text.empty()) return;
  std::string line = "--- " + notice.text + "\n";
  PsaiGetGuiServices().consoleAppend(line.c_str(), line.size());
  NAppDialogShowWrapped(notice.title, notice.text, kDialogOk);
}
