/*
 * Lets the user change the permission mode of one group of an installed application, as a small
 * state machine. NAppSecuritySettingsShow runs one step at a time; the steps share a State, and
 * each leaves the step to run after it in next. chooseApplication must come first, since it loads
 * the policy domain and selects the application that the later permission calls work on. A new
 * mode goes from chooseMode to showResult, by way of resolveConflict when it clashes with another
 * group.
 */
#include "ams/appbase/security_screen.h"

#include <string>
#include <vector>

#include "ams/appbase/ams_trace.h"
#include "ams/appbase/manager_screens.h"
#include "ams/appbase/midlet_db.h"
#include "ams/security/permission_store.h"

namespace {

using quor::kPermBlanket;
using quor::kPermGranted;
using quor::kPermRefused;

// The loop runs only for the first four values, so kEnd stops it.
enum Screen { kChooseApplication = 0, kChooseGroup = 1, kChooseMode = 2, kResolveConflict = 3, kEnd = 9 };

// confirmed keeps the question to once per chosen application; group is the policy's group number,
// not a position in the list shown, and -1 until one is chosen.
struct State {
  std::int32_t next = kChooseApplication;
  bool confirmed = false;
  std::int32_t group = -1;
  NAppMidletRecord record{};
};

// The mode names shown, in the bit order 0x1, 0x2, 0x4, 0x8 (UTF-8).
const char* modeName(std::uint32_t mode) {
  // The mask drops the other flags of a group state, so a whole state can be passed; two mode bits
  // together match no case and give an empty name.
  switch (mode & quor::kPermModeMask) {
    case quor::kPermBlanket: return "全て許可";
    case quor::kPermSession: return "起動毎に確認";
    case quor::kPermOneshot: return "毎回確認";
    case quor::kPermDenied: return "許可しない";
    default: return "";  // no single mode: nothing to name
  }
}

// Makes one byte of each unit, its low one, so 0x0041 gives "A".
std::string narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += static_cast<char>(c & 0xFF);
  return out;
}

void chooseApplication(State* s) {
  std::int32_t count = NAppMidletDbCount();
  if (count < 1) {
    s->next = kEnd;
    return;
  }
  std::vector<std::string> names;
  // An unreadable record ends the screen instead of being skipped: the list position chosen below
  // is used directly as the database index, so the two must stay in step.
  for (std::int32_t i = 0; i < count; ++i) {
    NAppMidletRecord r;
    if (NAppMidletDbRead(i, &r) < 0) {
      TracePrintf("\n[Error] Midlet information cannot be taken.\n");
      s->next = kEnd;
      return;
    }
    names.push_back(NAppMidletRecordText(r.name, r.nameLength));
  }
  std::int32_t chosen = NAppListSelect(names);
  if (chosen < 0) {
    s->next = kEnd;
    return;
  }
  // The list kept only the names, so the whole record is read again for the chosen index.
  NAppMidletRecord r;
  if (NAppMidletDbRead(chosen, &r) < 0) {
    TracePrintf("\n[Error] Midlet information cannot be taken. (%d)\n", chosen);
    return;  // the list again
  }
  *s = State{};
  // The fresh State has dropped the previous application's confirmation and group, so the question
  // is asked again for this one.
  s->record = r;
  s->next = kChooseGroup;
  // The domain's policy is loaded before the application is selected; a failure replaces the group
  // step set above with kEnd.
  if (quor::RkPermissionLoadDomain(static_cast<std::int32_t>(r.domain)) < 0) {
    TracePrintf("\n[Error] Initialization of a policy was not completed.\n");
    s->next = kEnd;
    return;
  }
  quor::RkPermissionSelectApplication(r.name, static_cast<std::int32_t>(r.nameLength), r.vendor,
                                      static_cast<std::int32_t>(r.vendorLength));
}

void chooseGroup(State* s) {
  const NAppMidletRecord& r = s->record;
  // Coming back from the mode step finds confirmed set and goes straight to the group list.
  if (!s->confirmed) {
    std::vector<std::string> lines = {NAppMidletRecordText(r.name, r.nameLength),
                                      NAppMidletRecordText(r.version, r.versionLength),
                                      NAppMidletRecordText(r.vendor, r.vendorLength),
                                      quor::RkPermissionDomainLabel(static_cast<std::int32_t>(r.domain)),
                                      NAppMidletRecordText(r.url, r.urlLength)};
    if (NAppDialogShowLines("Change Permission?", lines, kDialogYesNo) != kDialogYes) {
      quor::RkPermissionForgetApplication();
      s->next = kChooseApplication;
      return;
    }
    s->confirmed = true;
  }
  std::int32_t count = quor::RkPermissionGetGroupCount();
  if (count < 0) {
    TracePrintf("\n[Error] The number of Groups cannot be taken.\n");
    s->next = kEnd;
    return;
  }
  std::vector<std::string> labels;
  // Groups without a label are left out, so a list position must be mapped back: with groups 0, 1
  // and 2 and no label on 1, position 1 stands for group 2.
  std::vector<std::int32_t> groups;
  for (std::int32_t g = 0; g < count; ++g) {
    std::string label = narrow(quor::RkPermissionGetGroupLabel(g));
    if (label.empty()) continue;
    labels.push_back(label);
    groups.push_back(g);
  }
  std::int32_t chosen = labels.empty() ? -1 : NAppListSelect(labels);
  if (chosen < 0) {
    s->next = kChooseApplication;
    return;
  }
  s->group = groups[static_cast<std::size_t>(chosen)];
  s->next = kChooseMode;
}

// The result text of one group: its label, "\n-> ", its mode's name, "\n".
std::string resultLine(std::int32_t group, std::uint32_t mode) {
  return narrow(quor::RkPermissionGetGroupLabel(group)) + "\n-> " + modeName(mode) + "\n";
}

// Answer 0 is saved without asking. Otherwise the user must agree, with answer 1 under the
// policy's alert title and message; a No goes back to the mode list before the modification is
// ended. A negative second means that just one group changed.
void showResult(State* s, std::int32_t answer, std::int32_t group, std::uint32_t mode, std::int32_t second,
                std::uint32_t secondMode) {
  std::string text = resultLine(group, mode);
  if (second >= 0) text += resultLine(second, secondMode);
  bool save = answer == 0;
  if (!save) {
    std::string title = "Result", shown = text;
    if (answer == 1) {
      title = narrow(quor::RkMidp20PermissionGetAlertTitle());
      shown += "(" + narrow(quor::RkMidp20PermissionGetAlertMessage()) + ")";
    }
    save = NAppDialogShowWrapped(title, shown, kDialogYesNo) == kDialogYes;
    if (!save) {
      s->next = kChooseMode;
      return;
    }
  }
  NAppDialogShowWrapped("Result", text, kDialogOk);
  quor::RkMidp20PermissionEndModifyStates();
  s->next = kChooseGroup;
}

void chooseMode(State* s) {
  if (s->group < 0) {
    TracePrintf("\n[Error] The invalid value was received. %d\n", s->group);
    s->next = kEnd;
    return;
  }
  quor::RkMidp20PermissionBeginModifyStates();
  std::int32_t state = quor::RkPermissionGetGroupState(s->group);
  // A negative state is an error, and -1 would have this flag's bit set too, so the sign is tested
  // first.
  if (state >= 0 && (state & quor::kPermAllowed)) {
    NAppDialogShowWrapped("ALLOWED", "The permission is granted.", kDialogOk);
    s->next = kChooseGroup;
    return;
  }
  std::int32_t modes = quor::RkPermissionGetGroupModes(s->group);
  std::vector<std::string> entries;
  std::vector<std::uint32_t> bits;
  // entries and bits grow together, so one index serves both: modes 0x5 lists 0x1 and 0x4, and
  // position 1 gives 0x4. A negative modes value lists nothing and is handled like a cancel.
  for (std::uint32_t bit : {0x1u, 0x2u, 0x4u, 0x8u}) {
    if (modes < 0 || !(static_cast<std::uint32_t>(modes) & bit)) continue;
    bool current = state >= 0 && (static_cast<std::uint32_t>(state) & quor::kPermModeMask) == bit;
    entries.push_back(std::string(current ? "* " : "  ") + modeName(bit));
    bits.push_back(bit);
  }
  std::int32_t chosen = entries.empty() ? -1 : NAppListSelect(entries);
  if (chosen < 0) {
    s->next = kChooseGroup;
    return;
  }
  std::uint32_t mode = bits[static_cast<std::size_t>(chosen)];
  // Of the old state only kPermPrivate is carried over; the mode is replaced, and only the blanket
  // mode is marked granted at once.
  std::uint32_t next = quor::kPermUser | (static_cast<std::uint32_t>(state) & quor::kPermPrivate) | mode |
                       (mode == kPermBlanket ? kPermGranted : 0u);
  std::int32_t answer = quor::RkPermissionSetGroupState(s->group, next);
  // Nothing is shown as a result yet: the user first has to pick one of two groups that exclude
  // each other.
  if (answer == 2) {
    s->next = kResolveConflict;
    return;
  }
  showResult(s, answer, s->group, mode, -1, 0);
}

void resolveConflict(State* s) {
  std::u16string a, b;
  quor::RkMidp20PermissionGetExclusiveChoices(&a, &b);
  NAppDialogShowWrapped(narrow(quor::RkMidp20PermissionGetAlertTitle()),
                        narrow(quor::RkMidp20PermissionGetAlertMessage()), kDialogOk);
  std::int32_t chosen = NAppListSelect({narrow(a), narrow(b)});
  if (chosen < 0) {
    s->next = kChooseMode;
    return;
  }
  // The first entry is passed as 1 and the second as 0, the reverse of the list position.
  std::int32_t answer = quor::RkMidp20PermissionSetExclusiveChoice(chosen == 0 ? 1 : 0);
  // The choices come as labels only, so the group numbers are looked up; the states are read after
  // the choice is set, to show what it left.
  std::int32_t first = quor::RkPermissionFindGroupByLabel(a);
  std::uint32_t firstState = static_cast<std::uint32_t>(quor::RkPermissionGetGroupState(first));
  if (chosen == 0) {
    showResult(s, answer, first, firstState, -1, 0);
  } else {
    std::int32_t second = quor::RkPermissionFindGroupByLabel(b);
    showResult(s, answer, second, static_cast<std::uint32_t>(quor::RkPermissionGetGroupState(second)), first,
               firstState);
    std::int32_t state = quor::RkPermissionGetGroupState(first);
    if (state >= 0)
      quor::RkPermissionSetGroupState(first, static_cast<std::uint32_t>(state) & ~(kPermGranted | kPermRefused));
  }
  s->next = kChooseGroup;
}

}  // namespace

std::int32_t NAppSecuritySettingsShow() {
  State s;
  while (s.next == kChooseApplication || s.next == kChooseGroup || s.next == kChooseMode ||
         s.next == kResolveConflict) {
    switch (s.next) {
      case kChooseApplication: chooseApplication(&s); break;
      case kChooseGroup: chooseGroup(&s); break;
      case kChooseMode: chooseMode(&s); break;
      default: resolveConflict(&s); break;
    }
  }
  // A cancel and an error both come through here, so the policy is released either way and the
  // result 0 does not tell them apart.
  quor::RkPermissionRelease();
  return 0;
}
