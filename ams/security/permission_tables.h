// The MIDP 2.0 permission tables beside the program: the shared string resources and,
// per protection domain, a groups file (sections *GROUPS, *RELATIONS, *RESTRICTIONS)
// and a functions file (permission name: group). All are read by one tokenizer into
// the in-memory model the permission store works on.
//
// A record holds at most 3 groups of at most 5 values. The files come from
// ams/security/tables, copied beside the program by the build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quor {

// State word bits of one function group of one application.
enum : std::uint32_t {
  kPermBlanket = 0x1,
  kPermSession = 0x2,
  kPermOneshot = 0x4,
  kPermDenied = 0x8,
  kPermModeMask = 0xF,
  kPermGranted = 0x10,
  kPermRefused = 0x20,
  kPermAllowed = 0x100,
  kPermUser = 0x200,
  kPermPrivate = 0x1000,
};
constexpr std::int32_t kPermNotAState = -3;

// One line: at most 3 groups of at most 5 values of at most 255 bytes.
struct PermissionRecord {
  struct Group {
    std::vector<std::string> values;
    bool colon = false;
    bool quote = false;
  };
  std::vector<Group> groups;
  bool isData() const { return !groups.empty() && groups[0].colon && !groups[0].quote; }
  const std::string& first() const { return groups[0].values[0]; }
};
// The records of a file's text; false when a limit is passed.
bool TokenizePermissionText(const std::string& text, std::vector<PermissionRecord>* records);

struct PermissionString {
  std::string key;
  std::u16string text;  // every byte widened to one unit
};
struct PermissionGroup {
  std::string name;
  std::uint32_t modes = 0;
  std::uint32_t defaultState = 0;  // private bit | default state
  std::int32_t title = -1, question = -1, label = -1;  // string ids (1-based), -1 none
};
struct PermissionRelation {
  std::int32_t groupA, stateA, groupB, stateB;
};
struct PermissionRestriction {
  std::int32_t groupA, stateA, groupB, stateB;
  std::int32_t kind;  // 1 alert, 2 exclusive
  std::int32_t fallback;
  std::int32_t title, message, choiceA, choiceB;
};
struct PermissionEntry {
  std::u16string name;
  std::int32_t group;  // -1 when no group has that name
};

struct PermissionModel {
  std::vector<PermissionString> strings;
  std::vector<PermissionGroup> groups;
  std::vector<PermissionRelation> relations;
  std::vector<PermissionRestriction> restrictions;
  std::vector<PermissionEntry> entries;
  std::u16string text(std::int32_t id) const;  // empty for an unknown id
};

// "allowed" 0x100, a mode name 0x200 | its bit ("-" no bit), anything else -3.
std::int32_t PermissionStateOf(const std::string& word);

bool LoadPermissionStrings(const std::string& text, PermissionModel* model);
bool LoadPermissionGroups(const std::string& text, PermissionModel* model);
bool LoadPermissionFunctions(const std::string& text, PermissionModel* model);

struct PermissionDomain {
  const char* label;
  const char* groupsFile;
  const char* functionsFile;
};
constexpr std::int32_t kPermissionDomains = 3;
const PermissionDomain& PermissionDomainInfo(std::int32_t domain);
constexpr const char* kPermissionStringsFile = "DefaultPermissionStringResources.tbl";

}  // namespace quor
