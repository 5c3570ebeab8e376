/*
 * Turns the text of the permission tables into a PermissionModel. TokenizePermissionText cuts each
 * line into a record of groups and values, and the three loaders give the records their meaning.
 * They must run in the order strings, groups, functions, because each resolves names against what
 * the one before has put into the model. An unresolved string key or group name becomes -1 and
 * does not fail the load. A loader that returns false may leave its lists partly filled, so the
 * caller should discard the model.
 */
#include "ams/security/permission_tables.h"

#include <cctype>
#include <cstring>

namespace quor {

namespace {

// Passing a limit fails the whole file; nothing is cut to fit.
constexpr std::size_t kMaxGroups = 3, kMaxValues = 5, kMaxValueBytes = 255;

// Used for section headers and group names; string keys and state words must match exactly. The
// casts matter because tolower is undefined for negative values other than EOF.
bool equalsIgnoringCase(const std::string& a, const char* b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Ids start at 1, so PermissionModel::text treats 0 as no string, like -1. The first of two equal
// keys wins.
std::int32_t stringId(const PermissionModel& model, const std::string& key) {
  for (std::size_t i = 0; i < model.strings.size(); ++i)
    if (model.strings[i].key == key) return static_cast<std::int32_t>(i) + 1;
  return -1;
}

std::int32_t groupIndex(const PermissionModel& model, const std::string& name) {
  for (std::size_t i = 0; i < model.groups.size(); ++i)
    if (equalsIgnoringCase(model.groups[i].name, name.c_str())) return static_cast<std::int32_t>(i);
  return -1;
}

// The tokenizer's state for one record.
struct RecordBuilder {
  PermissionRecord record;
  PermissionRecord::Group group;
  std::string value;
  // Set once a comma or an opening quote has begun a group.
  bool inGroup = false;
  // Stays set once raised, so an error in any character makes finish report failure.
  bool failed = false;

  // Empty values count too: "a,,b" gives three values, the middle one empty.
  void pushValue() {
    if (group.values.size() == kMaxValues) failed = true;
    else group.values.push_back(value);
    value.clear();
    inGroup = true;
  }
  // Pushing the value first gives each stored group at least one value, which
  // PermissionRecord::first relies on.
  void endGroup(bool colon) {
    pushValue();
    group.colon = group.colon || colon;
    if (record.groups.size() == kMaxGroups) failed = true;
    else record.groups.push_back(group);
    group = PermissionRecord::Group{};
    inGroup = false;
  }
  void add(char c) {
    if (value.size() == kMaxValueBytes) failed = true;
    else value += c;
  }
  // The line ends: the last value closes its group.
  bool finish(std::vector<PermissionRecord>* records) {
    // A trailing comma leaves an empty last value, so "a," holds two. An empty pair of quotes
    // alone makes no group.
    if (!value.empty() || (inGroup && !group.values.empty())) endGroup(false);
    // Blank and comment lines add no record, so they do not disturb loaders that count records.
    if (!record.groups.empty()) records->push_back(record);
    record = PermissionRecord{};
    group = PermissionRecord::Group{};
    value.clear();
    inGroup = false;
    return !failed;
  }
};

// A header has no colon after its first group, which tells it from data.
bool parseSectionName(const PermissionRecord& r, int* section) {
  if (r.isData()) return false;
  static const char* const kSections[] = {"*GROUPS", "*RELATIONS", "*RESTRICTIONS"};
  for (int i = 0; i < 3; ++i)
    if (equalsIgnoringCase(r.first(), kSections[i])) {
      *section = i;
      return true;
    }
  return false;
}

// "group, state" of a relation or restriction side.
bool side(const PermissionModel& model, const PermissionRecord::Group& g, std::int32_t* group, std::int32_t* state) {
  // Fails only when a value is absent. An unknown group or state word is passed on as -1 or
  // kPermNotAState for the caller to judge.
  if (g.values.size() < 2) return false;
  *group = groupIndex(model, g.values[0]);
  *state = PermissionStateOf(g.values[1]);
  return true;
}

}  // namespace

std::u16string PermissionModel::text(std::int32_t id) const {
  return id >= 1 && static_cast<std::size_t>(id) <= strings.size() ? strings[static_cast<std::size_t>(id) - 1].text
                                                                    : std::u16string();
}

// For example, net: "A b" gives a group "net" with the colon flag and a quoted group "A b"; the
// blank after the colon is dropped, the one in quotes kept.
bool TokenizePermissionText(const std::string& text, std::vector<PermissionRecord>* records) {
  RecordBuilder b;
  bool quoted = false, comment = false;
  for (char c : text) {
    // CR LF finishes twice, but the second time nothing is held and no record is added. A quote
    // left open ends with its line.
    if (c == '\n' || c == '\r') {
      comment = quoted = false;
      if (!b.finish(records)) return false;
      continue;
    }
    if (comment) continue;
    // Tested before the quote state, so # starts a comment inside quotes too.
    if (c == '#') {
      comment = true;
    } else if (c == '"') {
      if (!quoted) {
        quoted = true;
        b.group.quote = true;
        b.inGroup = true;
      } else {
        quoted = false;
        if (!b.value.empty()) b.endGroup(false);
      }
    } else if ((c == ' ' || c == '\t') && !quoted) {
      // dropped
    } else if (c == ',') {
      // Comma and colon separate inside quotes as well as outside.
      b.pushValue();
    } else if (c == ':') {
      if (!b.value.empty()) b.endGroup(true);
    } else {
      b.add(c);
    }
    if (b.failed) return false;
  }
  // The last line needs no line break to count.
  return b.finish(records);
}

std::int32_t PermissionStateOf(const std::string& word) {
  if (word == "allowed") return kPermAllowed;
  if (word == "blanket") return kPermUser | kPermBlanket;
  if (word == "session") return kPermUser | kPermSession;
  if (word == "oneshot") return kPermUser | kPermOneshot;
  if (word == "no") return kPermUser | kPermDenied;
  if (word == "-") return kPermUser;
  return kPermNotAState;
}

bool LoadPermissionStrings(const std::string& text, PermissionModel* model) {
  std::vector<PermissionRecord> records;
  if (!TokenizePermissionText(text, &records)) return false;
  model->strings.clear();
  for (const PermissionRecord& r : records) {
    if (!r.isData()) return false;
    PermissionString s{r.first(), {}};
    // A key with an empty or absent text has no second group and keeps an empty string.
    if (r.groups.size() > 1 && !r.groups[1].values.empty())
      for (unsigned char c : r.groups[1].values[0]) s.text.push_back(static_cast<char16_t>(c));
    model->strings.push_back(std::move(s));
  }
  return true;
}

bool LoadPermissionGroups(const std::string& text, PermissionModel* model) {
  std::vector<PermissionRecord> records;
  if (!TokenizePermissionText(text, &records)) return false;
  model->groups.clear();
  model->relations.clear();
  model->restrictions.clear();
  int section = -1;
  bool seen[3] = {false, false, false};
  // Two passes: the groups first (relations may name groups of a later section).
  for (int pass = 0; pass < 2; ++pass) {
    section = -1;
    for (std::size_t i = 0; i < records.size();) {
      const PermissionRecord& r = records[i];
      int named = -1;
      if (parseSectionName(r, &named)) {
        // Only the first pass can find a repeated section, since the second meets the same headers
        // again.
        if (pass == 0 && seen[named]) return false;
        seen[named] = true;
        section = named;
        ++i;
        continue;
      }
      if (section < 0) return false;  // the file begins with a header
      if (section == 0) {
        // A group takes seven records: name, visibility, default state, modes, title key, question
        // key and label key.
        if (i + 7 > records.size() || !r.isData()) return false;
        if (pass == 0) {
          PermissionGroup g;
          g.name = r.first();
          const std::string& visibility = records[i + 1].first();
          if (visibility != "private" && visibility != "public") return false;
          std::int32_t state = PermissionStateOf(records[i + 2].first());
          if (state == kPermNotAState) return false;
          g.defaultState = static_cast<std::uint32_t>(state) | (visibility == "private" ? kPermPrivate : 0u);
          for (const auto& group : records[i + 3].groups)
            for (const std::string& mode : group.values) {
              std::int32_t m = PermissionStateOf(mode);
              // Unknown words and "allowed" are skipped, so "session, oneshot" gives 0x2 | 0x4 =
              // 0x6.
              if (m != kPermNotAState && m != static_cast<std::int32_t>(kPermAllowed)) g.modes |= m & kPermModeMask;
            }
          g.title = stringId(*model, records[i + 4].first());
          g.question = stringId(*model, records[i + 5].first());
          g.label = stringId(*model, records[i + 6].first());
          model->groups.push_back(g);
        }
        i += 7;
      } else if (section == 1) {
        if (!r.isData() || r.groups.size() < 2) return false;
        PermissionRelation rel{};
        if (!side(*model, r.groups[0], &rel.groupA, &rel.stateA) || !side(*model, r.groups[1], &rel.groupB, &rel.stateB))
          return false;
        // Stored only in the second pass, when groups that appear later in the file can be found
        // as well.
        if (pass == 1) model->relations.push_back(rel);
        ++i;
      } else {
        if (!r.isData() || r.groups.size() < 2 || i + 4 > records.size()) return false;
        PermissionRestriction res{};
        // Both state words must be known, but an unknown group is accepted as -1 and the store
        // then passes over the restriction.
        if (!side(*model, r.groups[0], &res.groupA, &res.stateA) || !side(*model, r.groups[1], &res.groupB, &res.stateB) ||
            res.stateA == kPermNotAState || res.stateB == kPermNotAState)
          return false;
        const PermissionRecord& kind = records[i + 1];
        std::size_t used = 4;
        // An alert keeps choiceA and choiceB at 0, which text() turns into empty strings.
        if (kind.first() == "ALERT") {
          res.kind = 1;
        } else if (kind.first() == "EXCLUSIVE" && kind.groups[0].values.size() > 1) {
          res.kind = 2;
          res.fallback = PermissionStateOf(kind.groups[0].values[1]);
          if (res.fallback == kPermNotAState || i + 5 > records.size()) return false;
          const auto& choices = records[i + 4].groups[0].values;
          res.choiceA = stringId(*model, choices[0]);
          res.choiceB = choices.size() > 1 ? stringId(*model, choices[1]) : -1;
          // An exclusive restriction has a fifth record with the keys of its choices.
          used = 5;
        } else {
          return false;
        }
        res.title = stringId(*model, records[i + 2].first());
        res.message = stringId(*model, records[i + 3].first());
        if (pass == 1) model->restrictions.push_back(res);
        i += used;
      }
    }
  }
  return true;
}

bool LoadPermissionFunctions(const std::string& text, PermissionModel* model) {
  std::vector<PermissionRecord> records;
  if (!TokenizePermissionText(text, &records)) return false;
  model->entries.clear();
  for (const PermissionRecord& r : records) {
    if (!r.isData() || r.groups.size() < 2 || r.groups[1].values.empty()) return false;
    PermissionEntry e;
    for (unsigned char c : r.first()) e.name.push_back(static_cast<char16_t>(c));
    // An entry with an unknown group is kept, so permission numbers still follow the order of the
    // file.
    e.group = groupIndex(*model, r.groups[1].values[0]);
    model->entries.push_back(std::move(e));
  }
  return true;
}

const PermissionDomain& PermissionDomainInfo(std::int32_t domain) {
  static const PermissionDomain kDomains[kPermissionDomains] = {
      {"(Untrusted)", "DefaultPermissionUntrustedGroups.tbl", "DefaultPermissionUntrustedFunctions.tbl"},
      {"(Trusted/Third-Party)", "DefaultPermissionTrustedThirdPartyGroups.tbl",
       "DefaultPermissionTrustedThirdPartyFunctions.tbl"},
      {"(Trusted/Operator-Domain)", "DefaultPermissionTrustedOperatorDomainGroups.tbl",
       "DefaultPermissionTrustedOperatorDomainFunctions.tbl"},
  };
  // A number out of range gets the first domain, so the reference is valid before the caller has
  // checked the range.
  return kDomains[domain >= 0 && domain < kPermissionDomains ? domain : 0];
}

}  // namespace quor
