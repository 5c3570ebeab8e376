// MIDP 2.0 permissions: the table grammar, the loaders, the shipped tables of the three
// domains, the state-change rules (relations, alerts, exclusive choices), saving into
// "_MIDletDB" and the question texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ams/appbase/midlet_db.h"
#include "ams/security/permission_store.h"
#include "vm/platform/PsaiGuiServices.h"

namespace {

namespace fs = std::filesystem;
using namespace quor;

std::u16string u(const std::string& text) { return std::u16string(text.begin(), text.end()); }

TEST(PermissionGrammarTest, TheTokenizerFollowsTheTableRules) {
  struct Case {
    std::string text;
    std::vector<std::vector<std::string>> groups;  // of the first record
    bool data;
  } cases[] = {
      {"key: \"two words\"\n", {{"key"}, {"two words"}}, true},
      {"key: two words\n", {{"key"}, {"twowords"}}, true},
      {"a, b : c,d\n", {{"a", "b"}, {"c", "d"}}, true},
      {"a,,b\n", {{"a", "", "b"}}, false},
      {":x\n", {{"x"}}, false},          // a ':' after an empty value is ignored
      {"a: b # comment: c\n", {{"a"}, {"b"}}, true},
      {"\"quoted\": x\n", {{"quoted"}, {"x"}}, false},  // a quote makes it no data record
      {"\n# only a comment\n\r\nname:\n", {{"name"}}, true},
      {"*GROUPS", {{"*GROUPS"}}, false},  // the last line needs no line end
  };
  for (const Case& c : cases) {
    std::vector<PermissionRecord> records;
    ASSERT_TRUE(TokenizePermissionText(c.text, &records)) << c.text;
    ASSERT_FALSE(records.empty()) << c.text;
    ASSERT_EQ(records[0].groups.size(), c.groups.size()) << c.text;
    for (std::size_t g = 0; g < c.groups.size(); ++g) EXPECT_EQ(records[0].groups[g].values, c.groups[g]) << c.text;
    EXPECT_EQ(records[0].isData(), c.data) << c.text;
  }
  std::vector<PermissionRecord> records;
  EXPECT_FALSE(TokenizePermissionText("a:b:c:d\n", &records));       // four groups
  EXPECT_FALSE(TokenizePermissionText("a,b,c,d,e,f\n", &records));   // six values
  EXPECT_FALSE(TokenizePermissionText(std::string(256, 'x') + "\n", &records));
  EXPECT_EQ(PermissionStateOf("allowed"), 0x100);
  EXPECT_EQ(PermissionStateOf("session"), 0x202);
  EXPECT_EQ(PermissionStateOf("no"), 0x208);
  EXPECT_EQ(PermissionStateOf("maybe"), kPermNotAState);
}

TEST(PermissionGrammarTest, GroupFilesRefuseWordsThatAreNoStateExceptInRelations) {
  PermissionModel model;
  ASSERT_TRUE(LoadPermissionStrings("t: T\nq: \"Q %0\"\nl: L\n", &model));
  std::string group = "g:\npublic\nsession\nsession, no, other\nt\nq\nl\n";
  ASSERT_TRUE(LoadPermissionGroups("*groups\n" + group, &model));  // headers ignore case
  ASSERT_EQ(model.groups.size(), 1u);
  EXPECT_EQ(model.groups[0].modes, 0xAu);
  EXPECT_EQ(model.groups[0].defaultState, 0x202u);
  EXPECT_EQ(model.text(model.groups[0].question), u("Q %0"));
  EXPECT_FALSE(LoadPermissionGroups("*GROUPS\ng:\nsecret\nsession\nno\nt\nq\nl\n", &model));
  EXPECT_FALSE(LoadPermissionGroups("*GROUPS\ng:\npublic\nsometimes\nno\nt\nq\nl\n", &model));
  ASSERT_TRUE(LoadPermissionGroups("*GROUPS\n" + group + "*RELATIONS\ng, maybe : g, no\n", &model));
  ASSERT_EQ(model.relations.size(), 1u);
  EXPECT_EQ(model.relations[0].stateA, kPermNotAState);  // kept, but never applies
  EXPECT_FALSE(LoadPermissionGroups("*GROUPS\n" + group + "*RESTRICTIONS\ng, no : g, no\nMAYBE\nt\nq\n", &model));
  EXPECT_FALSE(LoadPermissionStrings("not data\n", &model));
}

class PermissionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/permission_test.XXXXXX";
    folder_ = std::string(mkdtemp(pattern)) + "/";
    gui_.setProjectAppFolder(folder_);
    PsaiSetGuiServices(&gui_);
    RkPermissionSetTableFolder(QUOR_PERMISSION_TABLES);
  }
  void TearDown() override {
    RkPermissionRelease();
    RkPermissionSetTableFolder("");
    PsaiSetGuiServices(nullptr);
    fs::remove_all(folder_);
  }
  // Installs an application of the domain with the domain's default states.
  void install(std::int32_t domain) {
    ASSERT_EQ(RkPermissionLoadDomain(domain), 0);
    NAppMidletRecord r{};
    NAppMidletRecordSetText(r.name, &r.nameLength, 256, "Game", 4);
    NAppMidletRecordSetText(r.vendor, &r.vendorLength, 256, "ACME", 4);
    r.domain = static_cast<std::uint32_t>(domain);
    r.groupCount = static_cast<std::uint32_t>(RkPermissionGetDefaultStates(r.groupStates, 40));
    ASSERT_EQ(NAppMidletDbAppend(&r), 0);
    ASSERT_EQ(RkPermissionSelectApplication("Game", 4, "ACME", 4), 0);
    ASSERT_EQ(RkMidp20PermissionBeginModifyStates(), 0);
  }
  std::int32_t group(const char* permission) {
    return RkPermissionFindGroupOfName(permission, static_cast<std::int32_t>(std::strlen(permission)));
  }
  std::uint32_t saved(std::int32_t g) {
    NAppMidletRecord r;
    EXPECT_EQ(NAppMidletDbFind("Game", 4, "ACME", 4, &r), 0);
    return r.groupStates[g];
  }
  std::string folder_;
  PsaiHeadlessGui gui_;
};

TEST_F(PermissionStoreTest, TheShippedTablesLoadForEveryDomain) {
  for (std::int32_t domain = 0; domain < kPermissionDomains; ++domain) {
    ASSERT_EQ(RkPermissionLoadDomain(domain), 0) << domain;
    EXPECT_EQ(RkPermissionGetGroupCount(), 8);
    EXPECT_GT(RkMidp20PermissionGetNumPermissions(), 20);
    for (const PermissionEntry& e : RkPermissionModel().entries) EXPECT_GE(e.group, 0);  // every name has its group
    for (std::int32_t g = 0; g < 8; ++g) EXPECT_FALSE(RkPermissionGetGroupLabel(g).empty());
  }
  EXPECT_EQ(RkPermissionLoadDomain(7), -1);
  EXPECT_EQ(RkPermissionGetGroupCount(), -1);
  EXPECT_EQ(RkMidp20PermissionGetNumPermissions(), -1);
}

TEST_F(PermissionStoreTest, AnExclusivePairAsksForAChoiceAndTheChoiceSettlesBoth) {
  install(1);  // trusted third party: both groups may be blanket
  std::int32_t push = group("javax.microedition.io.PushRegistry");
  std::int32_t net = group("javax.microedition.io.Connector.http");
  ASSERT_EQ(RkPermissionSetGroupState(net, 0x211), 1);  // net blanket: the alert about auto invocation
  EXPECT_EQ(RkMidp20PermissionGetAlertTitle(), u("Notice"));
  std::uint32_t pushBefore = static_cast<std::uint32_t>(RkPermissionGetGroupState(push));
  EXPECT_EQ(RkPermissionSetGroupState(push, 0x211), 2);  // both blanket: not done
  EXPECT_EQ(static_cast<std::uint32_t>(RkPermissionGetGroupState(push)), pushBefore);
  std::u16string a, b;
  ASSERT_EQ(RkMidp20PermissionGetExclusiveChoices(&a, &b), 0);
  EXPECT_EQ(a, u("Auto Invocation"));
  EXPECT_EQ(b, u("Network"));
  EXPECT_EQ(RkMidp20PermissionSetExclusiveChoice(5), -1);
  RkMidp20PermissionSetExclusiveChoice(1);
  EXPECT_EQ(RkPermissionGetGroupState(push), 0x201 | 0x10);  // A's state with the granted bit
  EXPECT_EQ(RkPermissionGetGroupState(net), 0x202);          // B the fallback
}

TEST_F(PermissionStoreTest, ARelationChangesTheOtherGroupAndSavingNormalises) {
  install(1);
  std::int32_t push = group("javax.microedition.io.PushRegistry");
  std::int32_t net = group("javax.microedition.io.Connector.http");
  ASSERT_EQ(RkPermissionSetGroupState(net, 0x202 | 0x10), 0);  // a session grant
  ASSERT_EQ(RkPermissionSetGroupState(push, 0x208), 0);        // refusing push for good ...
  EXPECT_EQ(RkPermissionGetGroupState(net), 0x208);            // ... refuses the network for good
  ASSERT_EQ(RkPermissionSetGroupState(net, 0x202 | 0x10), 0);
  std::int32_t read = group("javax.microedition.pim.ContactList.read");
  ASSERT_EQ(RkPermissionSetGroupState(read, 0x201 | 0x20), 0);  // a refused blanket permission
  ASSERT_EQ(RkMidp20PermissionEndModifyStates(), 0);
  EXPECT_EQ(saved(net), 0x202u);                // the session grant does not outlive the launch
  EXPECT_EQ(saved(read), 0x200u | 0x08u);       // saved as denied
  EXPECT_EQ(saved(push), 0x208u);
  // Reloaded, the states come from the record; a change starts from what was saved.
  ASSERT_EQ(RkPermissionLoadDomain(1), 0);
  RkPermissionSelectApplication("Game", 4, "ACME", 4);
  EXPECT_EQ(RkPermissionGetGroupState(net), 0x202);
  RkPermissionSetGroupState(net, 0x204);
  RkMidp20PermissionBeginModifyStates();
  EXPECT_EQ(RkPermissionGetGroupState(net), 0x202);
  // A record whose group count differs cannot be read or saved.
  NAppMidletRecord r;
  NAppMidletDbFind("Game", 4, "ACME", 4, &r);
  r.groupCount = 3;
  NAppMidletDbReplace(&r);
  ASSERT_EQ(RkPermissionLoadDomain(1), 0);
  RkPermissionSelectApplication("Game", 4, "ACME", 4);
  EXPECT_EQ(RkPermissionGetGroupState(net), -1);
  EXPECT_EQ(RkMidp20PermissionEndModifyStates(), -1);
}

// Only what the domain gives a group is stored, whoever asks: a refused state changes
// nothing and a later save keeps the states as they were.
TEST_F(PermissionStoreTest, AStateTheDomainDoesNotGiveIsRefusedAndNothingChanges) {
  struct Case {
    std::int32_t domain;
    const char* permission;
    std::uint32_t state;
    std::int32_t result;
  } cases[] = {
      {0, "javax.microedition.io.Connector.http", 0x111, -1},         // allowed for good, unasked
      {0, "javax.microedition.io.Connector.http", 0x100, -1},         // allowed: not by this domain
      {0, "javax.microedition.io.Connector.http", 0x211, -1},         // blanket: not a mode of the group
      {0, "javax.microedition.io.Connector.http", 0x203, -1},         // two modes at once
      {0, "javax.microedition.io.Connector.http", 0x012, -1},         // neither allowed nor the user's
      {0, "javax.microedition.io.Connector.http", 0x1212, -1},        // private bit on a public group
      {0, "javax.microedition.io.Connector.http", 0x80000212u, -1},   // a bit no state has
      {1, "javax.microedition.io.Connector.http", 0x100, -1},         // trusted third party asks first
      {0, "javax.microedition.io.Connector.http", 0x212, 0},          // the user's yes for the session
      {0, "javax.microedition.io.Connector.http", 0x208, 0},          // the user's no for good
      {0, "javax.microedition.io.Connector.http", 0x200, 0},          // no mode at all
      {0, "javax.microedition.io.PushRegistry", 0x211, 0},            // blanket is a mode of this group
      {2, "javax.microedition.io.Connector.http", 0x100, 0},          // the operator's domain allows it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.domain << " " << c.permission << " 0x" << std::hex << c.state);
    install(c.domain);
    std::int32_t g = group(c.permission);
    std::uint32_t before = saved(g);
    ASSERT_EQ(RkPermissionSetGroupState(g, c.state), c.result);
    EXPECT_EQ(static_cast<std::uint32_t>(RkPermissionGetGroupState(g)), c.result < 0 ? before : c.state);
    ASSERT_EQ(RkMidp20PermissionEndModifyStates(), 0);
    if (c.result < 0) {
      EXPECT_EQ(saved(g), before);
    }
    NAppMidletRecord r;
    ASSERT_EQ(NAppMidletDbFind("Game", 4, "ACME", 4, &r), 0);
    NAppMidletDbDelete(&r);
  }
}

TEST_F(PermissionStoreTest, QuestionTextsTakeTheirArguments) {
  std::u16string args = u("ACME") + u'\0' + u("Game");
  EXPECT_EQ(PermissionInsertArguments(u("%1 of %0?"), args), u("Game of ACME?"));
  EXPECT_EQ(PermissionInsertArguments(u("a%5b"), args), u("ab"));
  EXPECT_EQ(PermissionInsertArguments(u("100%% sure%x, %"), args), u("100 sure, "));
  install(0);
  std::int32_t n = 0;  // the first name: javax.microedition.io.Connector.http, the network group
  EXPECT_EQ(RkMidp20PermissionGetPermissionName(n), u("javax.microedition.io.Connector.http"));
  EXPECT_EQ(RkMidp20PermissionGetMessage(n, args), u("Game of ACME wants to use the network. Allow it?"));
  EXPECT_EQ(RkMidp20PermissionGetTitle(n), u("Network access"));
  EXPECT_EQ(RkMidp20PermissionGetInteractionModes(n), 0xE);
  EXPECT_EQ(RkMidp20PermissionGetState(n), 0x204);  // untrusted: oneshot by default
}

}  // namespace
