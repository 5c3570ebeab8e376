// The permission store: the loaded domain's tables, the selected application and its
// current and saved state words, the state-change rules (restrictions, relations,
// exclusive choices), saving into "_MIDletDB", and the question texts. One thread at a
// time uses it: the manager thread, or the VM thread while an application runs.
//
// The manager loads the application's domain for each run and for the Setting command;
// the permission natives answer MIDlet.checkPermission from it. An application's
// states are read from its record on first use and normalised when saved.
#pragma once

#include <cstdint>
#include <string>

#include "ams/security/permission_tables.h"

namespace quor {

// 0, or -1 when a table cannot be read ("Unable to read permission setting file").
std::int32_t RkPermissionLoadDomain(std::int32_t domain);
void RkPermissionRelease();
std::int32_t RkPermissionSelectApplication(const char* name, std::int32_t nameLength, const char* vendor,
                                           std::int32_t vendorLength);
void RkPermissionForgetApplication();
std::int32_t RkPermissionGetGroupCount();
std::int32_t RkPermissionGetDefaultStates(std::uint32_t* out, std::int32_t capacity);
std::int32_t RkPermissionFindGroupOfName(const char* name, std::int32_t length);
std::u16string RkPermissionGetGroupLabel(std::int32_t group);
std::int32_t RkPermissionFindGroupByLabel(const std::u16string& label);
std::int32_t RkPermissionGetGroupState(std::int32_t group);
// 0 done; 1 done and an alert pending; 2 not done, an exclusive choice pending; -1 for a bad
// group or a state that the domain does not give the group (nothing changes then).
std::int32_t RkPermissionSetGroupState(std::int32_t group, std::uint32_t state);
std::int32_t RkPermissionGetGroupModes(std::int32_t group);
const char* RkPermissionDomainLabel(std::int32_t domain);
// The model loaded last (tests).
const PermissionModel& RkPermissionModel();

std::int32_t RkMidp20PermissionGetNumPermissions();
std::u16string RkMidp20PermissionGetPermissionName(std::int32_t n);
std::int32_t RkMidp20PermissionGetState(std::int32_t n);
std::int32_t RkMidp20PermissionGetInteractionModes(std::int32_t n);
std::int32_t RkMidp20PermissionBeginModifyStates();
std::int32_t RkMidp20PermissionSetState(std::int32_t n, std::uint32_t state);
std::u16string RkMidp20PermissionGetAlertTitle();
std::u16string RkMidp20PermissionGetAlertMessage();
std::int32_t RkMidp20PermissionGetExclusiveChoices(std::u16string* a, std::u16string* b);
std::int32_t RkMidp20PermissionSetExclusiveChoice(std::int32_t choice);
std::int32_t RkMidp20PermissionEndModifyStates();
std::u16string RkMidp20PermissionGetTitle(std::int32_t n);
// The arguments are parts separated by U+0000 (at most 10); "%d" takes part d.
std::u16string RkMidp20PermissionGetMessage(std::int32_t n, const std::u16string& arguments);
// The question text of a group with the arguments inserted (the rule above).
std::u16string PermissionInsertArguments(const std::u16string& text, const std::u16string& arguments);

// Where the tables lie (the program's folder unless a test says otherwise).
void RkPermissionSetTableFolder(const std::string& folder);

}  // namespace quor
