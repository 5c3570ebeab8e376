/*
 * Checks the rules for a descriptor or manifest alone, then for the pair together, and the list of
 * supported versions. Tables of small texts drive the first two: lines() joins attribute lines
 * into a text, JadContext opens it as a descriptor (true) or manifest (false), and the resulting
 * status is compared. The constants build on one another, so a change to a base list reaches many
 * rows.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "archive/tests/jad_test_support.h"

namespace quor {
namespace {

using testing::JadContext;
using testing::lines;

// Passes both single-file checks as it stands. Each row changes at most one line, so its status
// can be traced to that line.
const std::vector<std::string> kGoodDescriptor = {
    "MIDlet-Name: Game",          "MIDlet-Vendor: Me",           "MIDlet-Version: 1.0.2",
    "MIDlet-Jar-URL: game.jar",   "MIDlet-Jar-Size: 1234",       "MIDlet-1: Game, /icon.png, com.example.Game",
    "MicroEdition-Profile: MIDP-2.0", "MicroEdition-Configuration: CLDC-1.1",
};

// The good descriptor with one line replaced (by its name) or removed (replacement "").
std::string descriptorWith(const std::string& name, const std::string& replacement) {
  std::vector<std::string> result;
  bool replaced = false;
  for (const std::string& line : kGoodDescriptor) {
    // The colon belongs to the match: without it, replacing MIDlet-1 would also hit a line for
    // MIDlet-10.
    if (line.rfind(name + ":", 0) == 0) {
      replaced = true;
      if (!replacement.empty()) result.push_back(replacement);
    } else {
      result.push_back(line);
    }
  }
  // A name the base lacks, such as MIDlet-2 or MIDlet-Install-Notify, is added at the end. The
  // "good" row relies on the remaining case: an unknown name with an empty replacement changes
  // nothing.
  if (!replaced && !replacement.empty()) result.push_back(replacement);
  return lines(result);
}

// One changed line and the status expected from each check. The two differ where a rule binds the
// descriptor alone: jar URL, jar size, and the supported configuration and profile values.
struct CheckCase {
  const char* label;
  std::string name;
  std::string replacement;
  std::int32_t descriptorStatus;
  std::int32_t manifestStatus;
};

// Pairs of rows mark the limits: a notify URL may have 256 bytes but not 257, and a MIDlet entry
// may leave its icon empty but needs both commas, a name and a class. The profile value is a list
// split at blanks, in which one unsupported item spoils the whole.
const CheckCase kCheckCases[] = {
    {"good", "none", "", kJadOk, kJadOk},
    {"empty name", "MIDlet-Name", "MIDlet-Name:   ", kJadSyntaxError, kJadSyntaxError},
    {"empty vendor", "MIDlet-Vendor", "MIDlet-Vendor:", kJadSyntaxError, kJadSyntaxError},
    {"version 1", "MIDlet-Version", "MIDlet-Version: 1", kJadSyntaxError, kJadSyntaxError},
    {"version 100.0", "MIDlet-Version", "MIDlet-Version: 100.0", kJadSyntaxError, kJadSyntaxError},
    {"empty jar URL", "MIDlet-Jar-URL", "MIDlet-Jar-URL:", kJadSyntaxError, kJadOk},
    {"empty jar size", "MIDlet-Jar-Size", "MIDlet-Jar-Size: ", kJadSyntaxError, kJadOk},
    {"no name", "MIDlet-Name", "", kJadNameMissing, kJadNameMissing},
    {"no vendor", "MIDlet-Vendor", "", kJadVendorMissing, kJadVendorMissing},
    {"no version", "MIDlet-Version", "", kJadVersionMissing, kJadVersionMissing},
    {"no jar URL", "MIDlet-Jar-URL", "", kJadJarUrlMissing, kJadOk},
    {"no jar size", "MIDlet-Jar-Size", "", kJadJarSizeMissing, kJadOk},
    {"notify URL of 256 bytes", "MIDlet-Install-Notify", "MIDlet-Install-Notify: " + std::string(256, 'u'), kJadOk, kJadOk},
    {"notify URL of 257 bytes", "MIDlet-Delete-Notify", "MIDlet-Delete-Notify: " + std::string(257, 'u'),
     kJadNotifyUrlTooLong, kJadNotifyUrlTooLong},
    {"MIDlet entry with empty icon", "MIDlet-1", "MIDlet-1: Game,,com.example.Game", kJadOk, kJadOk},
    {"MIDlet entry with one comma", "MIDlet-1", "MIDlet-1: Game,/icon.png", kJadSyntaxError, kJadSyntaxError},
    {"MIDlet entry starting with a comma", "MIDlet-1", "MIDlet-1: ,icon,Main", kJadSyntaxError, kJadSyntaxError},
    {"MIDlet entry without class", "MIDlet-1", "MIDlet-1: Game,icon,", kJadSyntaxError, kJadSyntaxError},
    {"second MIDlet entry checked too", "MIDlet-2", "MIDlet-2: Other", kJadSyntaxError, kJadSyntaxError},
    {"configuration CLDC-1.0", "MicroEdition-Configuration", "MicroEdition-Configuration: CLDC-1.0", kJadOk, kJadOk},
    {"empty configuration", "MicroEdition-Configuration", "MicroEdition-Configuration:", kJadOk, kJadOk},
    {"configuration CLDC-2.0", "MicroEdition-Configuration", "MicroEdition-Configuration: CLDC-2.0",
     kJadConfigurationUnsupported, kJadOk},
    {"configuration in lower case", "MicroEdition-Configuration", "MicroEdition-Configuration: cldc-1.1",
     kJadConfigurationUnsupported, kJadOk},
    {"two profiles", "MicroEdition-Profile", "MicroEdition-Profile: MIDP-2.0 \t MIDP-1.0", kJadOk, kJadOk},
    {"profile MIDP-2.1", "MicroEdition-Profile", "MicroEdition-Profile: MIDP-2.1", kJadProfileUnsupported, kJadOk},
    {"one bad profile among good", "MicroEdition-Profile", "MicroEdition-Profile: MIDP-2.0 JSR-82", kJadProfileUnsupported,
     kJadOk},
    {"no profile is accepted here", "MicroEdition-Profile", "", kJadOk, kJadOk},
};

TEST(JadChecksTest, RequiredAttributesAndValueForms) {
  for (const CheckCase& c : kCheckCases) {
    SCOPED_TRACE(c.label);
    JadContext jad;
    std::string text = descriptorWith(c.name, c.replacement);
    // The same text is opened both ways, so a difference in status comes from the check and not
    // from the input.
    AttributeSet* descriptor = jad.open(text, true);
    AttributeSet* manifest = jad.open(text, false);
    ASSERT_NE(descriptor, nullptr);
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(omJad_checkDescriptor(jad.context, descriptor), c.descriptorStatus);
    EXPECT_EQ(omJad_checkManifest(jad.context, manifest), c.manifestStatus);
  }
}

// Both texts hold the same two faults, an empty name and a 300-byte notify URL, in opposite order.
// The check stops at the first faulty node, so the order of lines decides which status the caller
// gets.
TEST(JadChecksTest, FirstBadNodeInListOrderDecides) {
  JadContext jad;
  AttributeSet* set = jad.open(lines({"MIDlet-Delete-Notify: " + std::string(300, 'u'), "MIDlet-Name:"}), true);
  EXPECT_EQ(omJad_checkDescriptor(jad.context, set), kJadNotifyUrlTooLong);
  AttributeSet* other = jad.open(lines({"MIDlet-Name:", "MIDlet-Delete-Notify: " + std::string(300, 'u')}), true);
  EXPECT_EQ(omJad_checkDescriptor(jad.context, other), kJadSyntaxError);
}

TEST(JadChecksTest, RefusesSomethingThatIsNoSet) {
  JadContext jad;
  // A record that was not made by opening a text, and a null pointer, must both be refused as
  // arguments. They must not be reported as a set with missing attributes.
  AttributeSet fake{0x1234, nullptr, nullptr};
  EXPECT_EQ(omJad_checkDescriptor(jad.context, &fake), kJadBadArgument);
  EXPECT_EQ(omJad_checkManifest(jad.context, nullptr), kJadBadArgument);
}

// One descriptor and manifest pair. With trusted set to 1 a descriptor is required and every
// attribute present in both must agree; with 0 just name, vendor and version are compared.
struct VerifyCase {
  const char* label;
  std::vector<std::string> descriptor;  // empty: no descriptor
  std::vector<std::string> manifest;
  std::int32_t trusted;
  std::int32_t status;
};

const std::vector<std::string> kIdentity = {"MIDlet-Name: Game", "MIDlet-Vendor: Me", "MIDlet-Version: 1.0"};

// Takes base by value, so the shared lists below are extended as copies and stay unchanged.
std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

const std::vector<std::string> kPlatform = {"MicroEdition-Profile: MIDP-2.0", "MicroEdition-Configuration: CLDC-1.1"};
// Built from kIdentity and kPlatform when the program starts. Objects in one source file are
// initialised in order of definition, so this must stay below both, and kVerifyCases below this.
const std::vector<std::string> kFullManifest = with(with(kIdentity, kPlatform), {"MIDlet-1: G,,a.Main"});

// MIDlet-1, configuration and profile may come from either side, and the descriptor's value wins:
// CLDC-9.9 there fails although the manifest says CLDC-1.1. An empty descriptor value also wins,
// and is then a syntax error instead of falling back to the manifest. An attribute found on one
// side only, like MIDlet-Jar-Size, is no difference, but a version missing from the descriptor is.
const VerifyCase kVerifyCases[] = {
    {"untrusted, all agree", kIdentity, kFullManifest, 0, kJadOk},
    {"untrusted without descriptor", {}, kFullManifest, 0, kJadOk},
    {"trusted without descriptor", {}, kFullManifest, 1, kJadBadArgument},
    {"name differs", {"MIDlet-Name: Other", "MIDlet-Vendor: Me", "MIDlet-Version: 1.0"}, kFullManifest, 0, kJadNameDiffers},
    {"vendor differs", {"MIDlet-Name: Game", "MIDlet-Vendor: You", "MIDlet-Version: 1.0"}, kFullManifest, 0,
     kJadVendorDiffers},
    {"version differs", {"MIDlet-Name: Game", "MIDlet-Vendor: Me", "MIDlet-Version: 1.1"}, kFullManifest, 0,
     kJadVersionDiffers},
    {"version missing from descriptor", {"MIDlet-Name: Game", "MIDlet-Vendor: Me"}, kFullManifest, 0, kJadVersionDiffers},
    {"untrusted ignores other differences", with(kIdentity, {"MIDlet-Description: jad"}),
     with(kFullManifest, {"MIDlet-Description: jar"}), 0, kJadOk},
    {"trusted refuses other differences", with(kIdentity, {"MIDlet-Description: jad"}),
     with(kFullManifest, {"MIDlet-Description: jar"}), 1, kJadSharedAttributeDiffers},
    {"trusted, shared values agree", with(kIdentity, {"MIDlet-Jar-Size: 10"}), kFullManifest, 1, kJadOk},
    {"no MIDlet-1 anywhere", kIdentity, with(kIdentity, kPlatform), 0, kJadNoMidlet1},
    {"MIDlet-1 only in descriptor", with(kIdentity, {"MIDlet-1: G,,a.Main"}), with(kIdentity, kPlatform), 0, kJadOk},
    {"configuration missing", kIdentity, with(kIdentity, {"MIDlet-1: G,,a.Main", "MicroEdition-Profile: MIDP-2.0"}), 0,
     kJadConfigurationMissing},
    {"profile missing", kIdentity, with(kIdentity, {"MIDlet-1: G,,a.Main", "MicroEdition-Configuration: CLDC-1.1"}), 0,
     kJadProfileMissing},
    {"descriptor configuration wins", with(kIdentity, {"MicroEdition-Configuration: CLDC-9.9"}), kFullManifest, 0,
     kJadConfigurationUnsupported},
    {"empty configuration", with(kIdentity, {"MicroEdition-Configuration:"}), kFullManifest, 0, kJadSyntaxError},
    {"empty profile", with(kIdentity, {"MicroEdition-Profile:"}), kFullManifest, 0, kJadSyntaxError},
    {"profile MIDP-2.1", with(kIdentity, {"MicroEdition-Profile: MIDP-2.1"}), kFullManifest, 0, kJadProfileUnsupported},
};

TEST(JadChecksTest, DescriptorAgainstManifest) {
  for (const VerifyCase& c : kVerifyCases) {
    SCOPED_TRACE(c.label);
    JadContext jad;
    // An empty list stands for an absent descriptor and becomes a null pointer, not an empty set.
    AttributeSet* descriptor = c.descriptor.empty() ? nullptr : jad.open(lines(c.descriptor), true);
    AttributeSet* manifest = jad.open(lines(c.manifest), false);
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(omJad_verifyAgainstManifest(jad.context, descriptor, manifest, c.trusted), c.status);
  }
  JadContext jad;
  // The manifest is required even when trusted is 0, whereas a missing descriptor is then allowed.
  EXPECT_EQ(omJad_verifyAgainstManifest(jad.context, nullptr, nullptr, 0), kJadBadArgument);
}

// Index 0 is the configuration and index 1 the profiles, separated by a blank: 8 + 1 + 8 = 17
// characters. The text is read by its length, with no reliance on a terminator. Index 2 is past
// the end and gives null, length -1 and kJadOutOfRange.
TEST(JadChecksTest, SupportedVersions) {
  std::int32_t length = 0;
  std::int32_t status = 1;
  EXPECT_EQ(std::string(omJad_getSupportedVersion(0, &length, &status), 8), "CLDC-1.1");
  EXPECT_EQ(length, 8);
  EXPECT_EQ(std::string(omJad_getSupportedVersion(1, &length, &status), 17), "MIDP-2.0 MIDP-1.0");
  EXPECT_EQ(length, 17);
  EXPECT_EQ(omJad_getSupportedVersion(2, &length, &status), nullptr);
  EXPECT_EQ(length, -1);
  EXPECT_EQ(status, kJadOutOfRange);
}

}  // namespace
}  // namespace quor
