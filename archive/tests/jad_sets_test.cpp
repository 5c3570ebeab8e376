/*
 * Exercises the attribute-set and archive calls end to end: opening descriptors and manifests,
 * looking values up, merging, reading entries and going through the forwarders. Sets and archives
 * belong to a context built over a block that the test owns, so handles are closed first, then the
 * context, and the block goes last. JadContext does this for sets opened through it; those opened
 * by direct calls are closed by the test or its fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/nappjad.h"
#include "archive/tests/jad_test_support.h"
#include "archive/tests/zip_builder.h"

namespace quor {
namespace {

using testing::buildZip;
using testing::CallbackSource;
using testing::JadContext;
using testing::lines;
using testing::ZipLayout;

// Folds failure into the returned string, so one comparison covers both outcomes: a null result
// with status -17 becomes "<-17>".
std::string value(ArchiveContext* context, AttributeSet* set, const std::string& name) {
  std::int32_t length = 0;
  std::int32_t status = 1;
  const char* text = omJad_getAttribute(context, set, name.data(), static_cast<std::int32_t>(name.size()), &length, &status);
  if (text == nullptr) return "<" + std::to_string(status) + ">";
  return std::string(text, length);
}

// Follows the next links from the head, so the result keeps the set's own order, which the merge
// test depends on.
std::vector<std::string> names(AttributeSet* set) {
  std::vector<std::string> result;
  for (AttributeNode* node = set->nodes; node != nullptr; node = node->next) {
    result.emplace_back(node->name, node->nameLength);
  }
  return result;
}

TEST(JadSetsTest, DescriptorThroughTheReadCallback) {
  JadContext jad;
  std::string text = "MIDlet-Name: Game\nMIDlet-Vendor: Me\n";
  CallbackSource::reset(std::vector<std::uint8_t>(text.begin(), text.end()));
  // reset() puts maxChunk back to its large default, so the limit has to come after it. The text
  // is 36 bytes, so the reader needs at least eight calls: seven of 5 bytes and one of 1.
  CallbackSource::maxChunk = 5;
  std::int32_t status = 1;
  AttributeSet* set = omJad_openDescriptor(jad.context, static_cast<std::int32_t>(text.size()), nullptr,
                                           CallbackSource::read, &status);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(value(jad.context, set, "MIDlet-Vendor"), "Me");
  EXPECT_EQ(omJad_closeAttributes(jad.context, set), kJadOk);

  // A descriptor shorter than its stated length is a read failure.
  EXPECT_EQ(omJad_openDescriptor(jad.context, static_cast<std::int32_t>(text.size()) + 1, nullptr, CallbackSource::read,
                                 &status),
            nullptr);
  // read() takes an absolute offset, so this open can start over without a reset. The 37th byte is
  // asked for at offset 36, where the callback answers -1.
  EXPECT_EQ(status, kJadReadFailure);
  EXPECT_EQ(omJad_openDescriptor(jad.context, 0, text.data(), nullptr, &status), nullptr);
  EXPECT_EQ(status, kJadBadArgument);
  // Four bytes: A, the control byte 0x01, the colon and b. The hex escape ends at the colon.
  EXPECT_EQ(omJad_openDescriptor(jad.context, 4, "A\x01:b", nullptr, &status), nullptr);
  EXPECT_EQ(status, kJadSyntaxError);
}

TEST(JadSetsTest, LookupsByIdAndName) {
  JadContext jad;
  AttributeSet* set = jad.open(lines({"MIDlet-Name: Game", "MIDlet-Version: 1.2.3", "Custom: x"}), true);
  std::int32_t length = 0;
  std::int32_t status = 1;
  const char* name = omJad_getAttributeById(jad.context, set, kAttrName, &length, &status);
  EXPECT_EQ(std::string(name, length), "Game");
  // A known id that the set lacks and an id out of range give different codes, so a caller can
  // tell a missing attribute from a bad id.
  EXPECT_EQ(omJad_getAttributeById(jad.context, set, kAttrVendor, &length, &status), nullptr);
  EXPECT_EQ(status, kJadAttributeAbsent);
  EXPECT_EQ(omJad_getAttributeById(jad.context, set, 17, &length, &status), nullptr);
  EXPECT_EQ(status, kJadOutOfRange);
  EXPECT_EQ(value(jad.context, set, "Custom"), "x");
  EXPECT_EQ(value(jad.context, set, "custom"), "<-17>");
  std::int32_t major = 0, minor = 0, micro = 0;
  EXPECT_EQ(omJad_getVersion(jad.context, set, &major, &minor, &micro), kJadOk);
  // Packs the parts so that one check covers all three: 1 * 10000 + 2 * 100 + 3 = 10203.
  EXPECT_EQ(major * 10000 + minor * 100 + micro, 10203);
}

TEST(JadSetsTest, ClosedOrForeignHandlesAreRefused) {
  JadContext jad;
  AttributeSet* set = jad.open("A: 1\n", true);
  // The JadContext destructor closes the sets it still tracks, so this one has to leave the list
  // or it would be closed twice.
  jad.forget(set);
  EXPECT_EQ(omJad_closeAttributes(jad.context, set), kJadOk);
  EXPECT_EQ(omJad_closeAttributes(jad.context, nullptr), kJadBadArgument);
  EXPECT_EQ(omJad_closeArchive(jad.context, nullptr), kJadBadArgument);
  EXPECT_EQ(omJad_destroyContext(nullptr), kJadBadArgument);
  std::int32_t status = 0;
  EXPECT_EQ(omJad_openArchive(jad.context, -1, "x", nullptr, &status), nullptr);
  EXPECT_EQ(status, kJadNegativeLength);
}

// The descriptor's order B, D, A shows that the merged order comes from the manifest: A, B, C,
// then D, which the descriptor alone has. Where both hold a name the descriptor's value wins, so A
// is jad-a while C keeps jar-c.
TEST(JadSetsTest, MergeTakesManifestOrderAndDescriptorValues) {
  JadContext jad;
  AttributeSet* descriptor = jad.open(lines({"B: jad-b", "D: jad-d", "A: jad-a"}), true);
  AttributeSet* manifest = jad.open(lines({"A: jar-a", "B: jar-b", "C: jar-c"}), false);
  std::int32_t status = 1;
  AttributeSet* merged = omJad_mergeAttributes(jad.context, descriptor, manifest, &status);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(status, kJadOk);
  EXPECT_EQ(names(merged), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(value(jad.context, merged, "A"), "jad-a");
  EXPECT_EQ(value(jad.context, merged, "C"), "jar-c");
  EXPECT_EQ(value(jad.context, merged, "D"), "jad-d");
  // The merged set came from a direct call, so jad does not track it. Its two inputs are still
  // closed by jad's destructor.
  EXPECT_EQ(omJad_closeAttributes(jad.context, merged), kJadOk);
  EXPECT_EQ(omJad_mergeAttributes(jad.context, nullptr, manifest, &status), nullptr);
  EXPECT_EQ(status, kJadBadArgument);
}

class JadArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZipLayout layout;
    // The manifest is deflated and the icon stored, so both methods get read. The last line starts
    // with a space and so continues the one before: the line break and that space drop out, and
    // "th" plus "e manifest" gives "the manifest".
    layout.entries.push_back({.name = "META-INF/MANIFEST.MF",
                            .data = "Manifest-Version: 1.0\r\nMIDlet-Name: Game\r\nMIDlet-Icon: /img/icon.png\r\n"
                                    "MIDlet-Description: a long description that wraps at seventy-two bytes in th\r\n"
                                    " e manifest\r\n",
                            .deflate = true});
    layout.entries.push_back({.name = "img/icon.png", .data = "\x89PNG fake icon"});
    bytes_ = buildZip(layout);
    std::int32_t status = 1;
    archive_ = omJad_openArchive(jad_.context, static_cast<std::int32_t>(bytes_.size()), bytes_.data(), nullptr, &status);
    ASSERT_NE(archive_, nullptr);
    manifest_ = omJad_openManifest(jad_.context, archive_, &status);
    ASSERT_NE(manifest_, nullptr);
  }
  // Runs even when an assertion in SetUp fails; a handle not yet opened is then null, which the
  // close calls answer with kJadBadArgument. Both handles must be closed before jad_ destroys
  // their context.
  void TearDown() override {
    omJad_closeAttributes(jad_.context, manifest_);
    omJad_closeArchive(jad_.context, archive_);
  }

  JadContext jad_;
  std::vector<std::uint8_t> bytes_;
  ArchiveHandle* archive_ = nullptr;
  AttributeSet* manifest_ = nullptr;
};

TEST_F(JadArchiveTest, ManifestIsReadFromTheArchiveAndContinuationsJoin) {
  EXPECT_EQ(value(jad_.context, manifest_, "MIDlet-Name"), "Game");
  EXPECT_EQ(value(jad_.context, manifest_, "MIDlet-Description"),
            "a long description that wraps at seventy-two bytes in the manifest");
}

// The manifest says /img/icon.png but the entry is img/icon.png, and NamedEntries shows that a
// plain lookup with the slash fails. The icon calls therefore have to drop it before they search.
TEST_F(JadArchiveTest, IconNameLosesItsLeadingSlash) {
  EXPECT_EQ(omJad_getIconSize(jad_.context, manifest_, archive_), 14);
  std::vector<char> icon(14);
  EXPECT_EQ(omJad_readIcon(jad_.context, manifest_, archive_, icon.data(), 14), 14);
  EXPECT_EQ(std::string(icon.begin(), icon.end()), "\x89PNG fake icon");
  // A buffer one byte short is an error, not a truncated read.
  EXPECT_EQ(omJad_readIcon(jad_.context, manifest_, archive_, icon.data(), 13), kJadBadArgument);
  AttributeSet* noIcon = jad_.open("MIDlet-Name: x\n", true);
  EXPECT_EQ(omJad_getIconSize(jad_.context, noIcon, archive_), kJadAttributeAbsent);
}

TEST_F(JadArchiveTest, NamedEntries) {
  std::vector<char> buffer(64);
  EXPECT_EQ(omJad_getEntrySize(jad_.context, archive_, "img/icon.png", 12), 14);
  EXPECT_EQ(omJad_getEntrySize(jad_.context, archive_, "/img/icon.png", 13), kJadReadFailure);
  EXPECT_EQ(omJad_readEntry(jad_.context, archive_, "img/icon.png", 12, buffer.data(), 64), 14);
  EXPECT_EQ(omJad_readEntry(jad_.context, archive_, "IMG/icon.png", 12, buffer.data(), 64), kJadReadFailure);
  EXPECT_EQ(omJad_readEntry(jad_.context, archive_, "img/icon.png", 12, buffer.data(), 2), kJadBadArgument);
}

TEST(JadSetsTest, ArchiveWithoutManifestGivesMinusTwo) {
  JadContext jad;
  ZipLayout layout;
  layout.entries.push_back({.name = "a", .data = "b"});
  std::vector<std::uint8_t> bytes = buildZip(layout);
  std::int32_t status = 1;
  ArchiveHandle* archive = omJad_openArchive(jad.context, static_cast<std::int32_t>(bytes.size()), bytes.data(), nullptr, &status);
  ASSERT_NE(archive, nullptr);
  // The archive itself is valid, so only the manifest lookup fails, and the handle still closes
  // with kJadOk.
  EXPECT_EQ(omJad_openManifest(jad.context, archive, &status), nullptr);
  EXPECT_EQ(status, kJadReadFailure);
  EXPECT_EQ(omJad_closeArchive(jad.context, archive), kJadOk);
  std::vector<std::uint8_t> junk(100, 'j');
  EXPECT_EQ(omJad_openArchive(jad.context, 100, junk.data(), nullptr, &status), nullptr);
  EXPECT_EQ(status, kArchiveNotAnArchive);
}

TEST(JadSetsTest, InstallerWorkBlockHoldsALargeDescriptorAndItsManifest) {
  // The installer's 30,720-byte block must hold a descriptor of 120 attributes, the
  // manifest's copy of them and their merge on a 64-bit host.
  std::vector<std::string> items = {"MIDlet-Name: Game", "MIDlet-Vendor: Me", "MIDlet-Version: 1.0"};
  // Three fixed attributes plus 117 generated ones make 120.
  for (int i = 1; i <= 117; ++i) items.push_back("App-Key-" + std::to_string(i) + ": value " + std::to_string(i));
  std::string text = lines(items);
  JadContext jad(30720);
  ASSERT_NE(jad.context, nullptr);
  std::int32_t status = 1;
  AttributeSet* descriptor = jad.open(text, true, &status);
  ASSERT_NE(descriptor, nullptr) << status;
  AttributeSet* manifest = jad.open(text, false, &status);
  ASSERT_NE(manifest, nullptr) << status;
  AttributeSet* merged = omJad_mergeAttributes(jad.context, descriptor, manifest, &status);
  ASSERT_NE(merged, nullptr) << status;
  // All three sets are open at this point. Both inputs have the same names, so the merge holds 120
  // nodes, not 240.
  EXPECT_EQ(names(merged).size(), 120u);
  omJad_closeAttributes(jad.context, merged);
}

TEST(JadSetsTest, ForwardersReachTheSameOperations) {
  std::vector<std::uint8_t> block(30720);
  std::int32_t status = 1;
  ArchiveContext* context = NAppJadCreateContext(30720, block.data(), &status);
  ASSERT_NE(context, nullptr);
  // 18 is the whole text: 8 for the name, 2 for the colon and space, 6 for the value and 2 for the
  // line ends.
  AttributeSet* set = NAppJadOpenDescriptor(context, 18, "MIDlet-1: a,,b.C\n\n", nullptr, &status);
  ASSERT_NE(set, nullptr);
  std::int32_t length = 0;
  const char* entry = NAppJadGetAttribute(context, set, "MIDlet-1", 8, &length, &status);
  EXPECT_EQ(NAppJadCountFields(entry, length), 3);
  // length goes in by value as the entry's size, 6, and comes back through the pointer as the
  // field's, 3. Fields count from 0, so 2 picks the last of "a", "" and "b.C".
  const char* className = NAppJadGetField(entry, length, 2, &length, &status);
  EXPECT_EQ(std::string(className, length), "b.C");
  EXPECT_EQ(NAppJadCheckDescriptor(context, set), kJadNameMissing);
  EXPECT_EQ(NAppJadCloseAttributes(context, set), kJadOk);
  EXPECT_EQ(NAppJadDestroyContext(context), kJadOk);
}

}  // namespace
}  // namespace quor
