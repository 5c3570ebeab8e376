// The porting layer's property and option answers (encoding by application kind, the
// handset getters before the added-property table, prefix pairs, case), the VM core
// asking through them, the pre-check result file, the platform information record,
// and what the handset library module makes of the descriptor: class restriction by
// "MIDqlet-API" and "MIDqlet-Bluetooth", screen rotation by "MIDqlet-Rotate".
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "vmhost/dm_notify.h"
#include "vmhost/handset_properties.h"
#include "vmhost/host_notices.h"
#include "vmhost/properties_keymap.h"
#include "vmhost/vm_launch.h"
#include "vmhost/vm_life_cycle.h"
#include "vmhost/vm_modules.h"
#include "vm/classfile/class_restriction.h"
#include "vm/native/event_queues.h"
#include "vm/native/system_properties.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/tests/vm_test_support.h"
#include "vm/support/vm_options.h"

namespace quor {
namespace {

// Checks how properties and options are answered, what the platform record holds, how saved
// pre-check results load, and how descriptor attributes change class restriction and screen
// rotation. The code under test is set up through global hooks, so the fixtures install their own
// sources before a test and take them away afterwards. Property tests read answers through ask,
// with a map standing in for the handset's getters; module tests hand a descriptor to startWith
// and then query the resulting state.
std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The answer of RkPropertyGetString as 8-bit text; "<none>" when it has none.
std::string ask(const std::string& key) {
  std::u16string k = wide(key);
  std::int32_t length = -1;
  const std::uint16_t* value =
      RkPropertyGetString(reinterpret_cast<const std::uint16_t*>(k.data()), static_cast<std::int32_t>(k.size()), &length);
  if (!value) return length == 0 ? "<none>" : "<bad length>";
  return std::string(value, value + length);
}

class SettingsGetters : public HandsetPropertyServices {
 public:
  // A property missing from the map gives null, which lets a test see what the lookup falls back
  // to.
  const char* get(HandsetProperty property) override {
    auto it = answers.find(property);
    return it == answers.end() ? nullptr : it->second;
  }
  std::map<HandsetProperty, const char*> answers;
};

class HandsetPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RkPropertyTableInitialize(), 0);
    SetHandsetPropertyServices(&getters);
  }
  void TearDown() override {
    // The hook points at the getters member, so it has to be cleared before the fixture is
    // destroyed.
    SetHandsetPropertyServices(nullptr);
    // Tests change the kind, and it would otherwise carry over into the next one.
    NAppSetApplicationKind(0);
    RkPropertyTableFinalize();
    setPlatformPropertySource(nullptr);
    setPlatformOptionSource(nullptr);
  }
  SettingsGetters getters;
};

TEST_F(HandsetPropertiesTest, AnswersComeFromKindGettersThenThePairs) {
  getters.answers = {{HandsetProperty::WakeupMode, "2"},
                     {HandsetProperty::Platform, "QUOR_Emulator"},
                     {HandsetProperty::MannerModeNxcl, "true"},
                     {HandsetProperty::MannerModeCvcl, "1"}};
  // 78 + 62 = 140 characters, longer than the 127 the "long.value" case expects back.
  static const char kLong[] = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"
                              "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz0123456789";
  RkPropertyPut("abc", "short name");
  // Same key a second time: the "abcdef" case expects the first pair to win. That case also shows
  // that a stored key matches as a prefix of the key asked for, while the shorter "ab" finds
  // nothing.
  RkPropertyPut("abc", "second pair");
  RkPropertyPut("long.value", kLong);
  struct Case {
    std::int32_t kind;
    const char* key;
    std::string answer;
  } cases[] = {
      {1, "microedition.encoding", "SJIS"},
      {2, "microedition.encoding.more", "UTF_8"},
      {0, "microedition.encoding", "<none>"},
      {0, "cvcl.system.wakeupmode", "2"},
      {0, "nxcl.system.wakeupmode", "2"},
      {0, "cvcl.system.javasettingvolume", "3"},
      {0, "cvcl.system.javasetting.volume", "<none>"},
      {0, "nxcl.system.mannermode", "true"},
      {0, "cvcl.system.silentmode", "1"},
      {0, "NXCL.system.mannermode", "<none>"},
      {0, "microedition.platform", "QUOR_Emulator"},
      {0, "microedition.locale", "<none>"},
      {0, "abcdef", "short name"},
      {0, "ab", "<none>"},
      {0, "long.value", std::string(kLong, 127)},
      {0, "quor.system.push_history", "true"},
  };
  for (const Case& c : cases) {
    // Set for each case, because the encoding answer depends on it: kind 1 gives SJIS, kind 2
    // UTF_8 and kind 0 none.
    NAppSetApplicationKind(c.kind);
    EXPECT_EQ(ask(c.key), c.answer) << c.key;
  }
  // With the getter's "2" gone, the same key must now give the table's own "1".
  getters.answers.erase(HandsetProperty::WakeupMode);
  EXPECT_EQ(ask("cvcl.system.wakeupmode"), "1") << "the table default when the getter has none";
}

TEST_F(HandsetPropertiesTest, TheVmCoreAsksThroughThem) {
  // Only the locale has a getter answer here, so the platform query has to fall through to the
  // built-in "j2me".
  getters.answers = {{HandsetProperty::Locale, "en-US"}};
  omProperties_install();
  EXPECT_STREQ(lookupSystemProperty("microedition.locale"), "en-US");
  EXPECT_STREQ(lookupSystemProperty("microedition.platform"), "j2me") << "the built-in table after none";
  EXPECT_STREQ(lookupSystemProperty("quor.network.configuration"), "0");
  EXPECT_STREQ(optionGetString("key_sample_1"), "property_sample_1");
  std::u16string key = wide("key_sample_2");
  std::int32_t length = 0;
  // 12 is the full length of "key_sample_2", and 17 that of "property_sample_2".
  ASSERT_NE(RkOptionGetString(reinterpret_cast<const std::uint16_t*>(key.data()), 12, &length), nullptr);
  EXPECT_EQ(length, 17);
  // The same buffer with length 11 reads as "key_sample_", which matches no option. This shows
  // that the length passed in bounds the key, not the text behind it.
  EXPECT_EQ(RkOptionGetString(reinterpret_cast<const std::uint16_t*>(key.data()), 11, &length), nullptr);
  EXPECT_EQ(length, 0);
}

TEST(PlatformInfo, EveryTextIsUnknown) {
  // Clears the ready flag so that the call has to fill the record anew; the last check expects the
  // flag to be set again.
  omVmState().platformInfoReady = 0;
  const omPlatformInfo* info = omPlatformInfo_get();
  EXPECT_STREQ(info->vendorName, "UNKNOWN");
  EXPECT_STREQ(info->vendorVersion, "UNKNOWN");
  EXPECT_EQ(info->profileType, 0);
  for (const char* text : info->profileVersions) EXPECT_STREQ(text, "UNKNOWN");
  EXPECT_EQ(omVmState().platformInfoReady, 1);
}

class PrecheckFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
    char pattern[] = "/tmp/precheck_test.XXXXXX";
    root = std::string(mkdtemp(pattern)) + "/";
    gui.setProgramFolder(root);
    gui.setProjectAppFolder(root + "sapp/");
    PsaiSetGuiServices(&gui);
  }
  void TearDown() override {
    // Clears the pointer to the gui member before the fixture goes away.
    PsaiSetGuiServices(nullptr);
    std::system(("rm -rf " + root).c_str());
  }
  std::string root;
  PsaiHeadlessGui gui;
};

TEST_F(PrecheckFileTest, SavedResultsLoadAndShortFilesDoNot) {
  const std::string name = "Suite Vendor_chk";
  auto length = static_cast<std::int32_t>(name.size());
  EXPECT_TRUE(PrecheckUtilSave(name.c_str(), length, -1));
  // The load returns 1 even though the saved result is -1: it tells whether a result was read, and
  // RkPrecheckValidateApplication gives the result itself.
  EXPECT_EQ(PrecheckUtilLoad(name.c_str(), length), 1);
  EXPECT_EQ(RkPrecheckValidateApplication(1), -1);
  EXPECT_TRUE(PrecheckUtilSave(name.c_str(), length, 0));
  EXPECT_EQ(PrecheckUtilLoad(name.c_str(), length), 1);
  EXPECT_EQ(RkPrecheckValidateApplication(1), 0);
  // Written directly, past PrecheckUtilSave, to get a file that is too short. The validation
  // before it gave 0, so the -2 that follows shows that a failed load also drops the earlier
  // result.
  std::ofstream(root + "sapp/short_chk") << "abc";
  EXPECT_EQ(PrecheckUtilLoad("short_chk", 9), 0);
  EXPECT_EQ(RkPrecheckValidateApplication(1), -2) << "a 3-byte file loads nothing";
  EXPECT_EQ(PrecheckUtilLoad("missing_chk", 11), 0);
  EXPECT_EQ(RkPrecheckValidateApplication(1), -2);
  EXPECT_FALSE(PrecheckUtilSave("../outside_chk", 14, 0)) << "names stay in the application folder";
}

// The handset library module over a descriptor of the test's own.
class HandsetModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Data sections and heap are renewed before the event queues and modules are set up, so
    // nothing from an earlier case remains.
    test::resetVmDataSections();
    test::startFreshHeap(512 * 1024);
    omEvent_initialize();
    resetOpsChain();
    resetClassRestriction();
    resetInternalPackageLists();
    omModules_reset();
  }
  void TearDown() override {
    // Withdraws the pointer into the descriptor member before that text is changed or destroyed.
    omAppProperty_setSources(0, nullptr, nullptr, 0, nullptr, nullptr);
    resetClassRestriction();
    omEvent_finalize();
  }
  void startWith(const std::string& attributes) {
    // Kept in a member because the next call receives a raw pointer to the text, which must
    // outlive this function.
    descriptor = "MIDlet-Name: T\nMIDlet-Vendor: V\nMIDlet-Version: 1.0\n" + attributes;
    omAppProperty_setSources(0, nullptr, nullptr, static_cast<std::int32_t>(descriptor.size()), descriptor.data(),
                             nullptr);
    EXPECT_EQ(runInExitFrame([] { omModules_initialize(); }), 0);
  }
  std::string descriptor;
};

TEST_F(HandsetModuleTest, RestrictionFollowsTheApplicationKind) {
  // True means restricted. Without a matching "MIDqlet-API" the nuvix classes are closed and the
  // corvane ones open; nxcl, myQUORapi and RTCL turn this round, and nxcl does so even as the
  // second name in a list. Bluetooth opens for "Y" with a trailing blank, but not for "YES".
  struct Case {
    const char* attributes;
    bool nuvix, corvane, bluetooth;
  } cases[] = {
      {"", true, false, true},
      {"MIDqlet-API: MIDP\n", true, false, true},
      {"MIDqlet-API: other, nxcl\n", false, true, true},
      {"MIDqlet-API: myQUORapi\nMIDqlet-Bluetooth: Y \n", false, true, false},
      {"MIDqlet-API: RTCL\nMIDqlet-Bluetooth: YES\n", false, true, true},
  };
  for (const Case& c : cases) {
    // Each case gets its own start and end on top of those the framework runs around the whole
    // test, so SetUp and TearDown must both bear being run twice in a row.
    SetUp();
    startWith(c.attributes);
    EXPECT_EQ(isRestrictedPackageClass("com/nuvix/system/Phone"), c.nuvix) << c.attributes;
    EXPECT_EQ(isRestrictedPackageClass("com/corvane/util/Thing"), c.corvane) << c.attributes;
    EXPECT_EQ(isRestrictedPackageClass("com/quor/bluetooth/Local"), c.bluetooth) << c.attributes;
    EXPECT_EQ(isRestrictedPackageClass("java/lang/String"), 0);
    TearDown();
  }
}

TEST_F(HandsetModuleTest, RotationNeedsMIDqletRotateY) {
  struct Case {
    const char* attributes;
    std::int32_t request;
  } cases[] = {
      {"MIDqlet-Rotate: Y\n", -99},  // allowed; no UI queue exists to take the event
      {"MIDqlet-Rotate: N\n", -2},
      {"MIDqlet-Rotate: YY\n", -2},
      {"", -2},
  };
  for (const Case& c : cases) {
    SetUp();
    startWith(c.attributes);
    // Set by hand so that the answer depends on the rotation attribute and not on a suspended VM.
    omVmState().suspended = 0;
    EXPECT_EQ(DmRequestScreenSize(320, 240), c.request) << c.attributes;
    // The flag must agree with the request: 1 where rotation got as far as the missing queue
    // (-99), 0 where it was refused (-2).
    EXPECT_EQ(omApp_isRotateEnabled(), c.request == -99 ? 1 : 0) << c.attributes;
    TearDown();
  }
}

}  // namespace
}  // namespace quor
