// The installed-application databases: the 1,480-byte records of "_MIDletDB" byte for
// byte, its operations and limits, the escaped installed-file names, and "_NxclAppDB".
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ams/appbase/installed_names.h"
#include "ams/appbase/midlet_db.h"
#include "ams/appbase/nxcl_app_db.h"
#include "archive/nappjad.h"
#include "vm/platform/PsaiGuiServices.h"

namespace {

namespace fs = std::filesystem;

// Starts from a zeroed record, so the JAD name stays empty and groupStates[1] stays 0. The lengths
// and the two set states differ enough to show a field written at a wrong offset.
NAppMidletRecord makeRecord(const std::string& name, const std::string& vendor, std::uint32_t domain = 0) {
  NAppMidletRecord r{};
  NAppMidletRecordSetText(r.name, &r.nameLength, kMidletTextSize, name.data(), name.size());
  NAppMidletRecordSetText(r.vendor, &r.vendorLength, kMidletTextSize, vendor.data(), vendor.size());
  NAppMidletRecordSetText(r.version, &r.versionLength, kMidletVersionSize, "1.0.2", 5);
  NAppMidletRecordSetText(r.url, &r.urlLength, kMidletTextSize, "file://a.jad", 12);
  NAppMidletRecordSetText(r.jarName, &r.jarNameLength, kMidletTextSize, "a.jar", 5);
  r.domain = domain;
  r.groupCount = 3;
  r.groupStates[0] = 0x201;
  r.groupStates[2] = 0x1104;
  return r;
}

// Reads four bytes with the lowest first: 01 02 00 00 gives 0x201. The cast to unsigned char keeps
// a byte of 0x80 or more from being sign-extended.
std::uint32_t u32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// Gives each test its own temporary folder and points the headless GUI's project folder at it, so
// the databases start out missing and tests cannot see each other's files.
class AmsDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/ams_db_test.XXXXXX";
    folder_ = std::string(mkdtemp(pattern)) + "/";
    gui_.setProjectAppFolder(folder_);
    PsaiSetGuiServices(&gui_);
  }
  void TearDown() override {
    // Finalizing comes before the GUI services and the folder go away, and runs as well for tests
    // that did not initialize the registry.
    NxclAmsFinalize();
    PsaiSetGuiServices(nullptr);
    fs::remove_all(folder_);
  }
  std::string file(const std::string& name) {
    std::ifstream in(folder_ + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Joins the names in file order. A count of -1 skips the loop, so an unreadable database gives
  // the same empty text as one without records.
  std::string names() {
    std::string all;
    for (std::int32_t i = 0; i < NAppMidletDbCount(); ++i) {
      NAppMidletRecord r;
      EXPECT_EQ(NAppMidletDbRead(i, &r), 0);
      all += NAppMidletRecordText(r.name, r.nameLength) + ";";
    }
    return all;
  }

  // Ends with a slash, so file names are simply appended.
  std::string folder_;
  PsaiHeadlessGui gui_;
};

TEST_F(AmsDbTest, RecordsLieInTheFileByteForByte) {
  NAppMidletRecord r = makeRecord("Game", "ACME", 2);
  ASSERT_EQ(NAppMidletDbAppend(&r), 0);
  std::string bytes = file(kMidletDbName);
  ASSERT_EQ(bytes.size(), 1480u);
  // Each long text takes 256 bytes with its 4-byte length right behind: JAD name at 0, JAR name at
  // 260, URL at 520, name at 780, vendor at 1040. The version has 8 bytes at 1300, then come its
  // length, the domain and the group count. The group states start at 1320, and 40 of them at 4
  // bytes each end at 1480.
  EXPECT_EQ(u32At(bytes, 256), 0u);  // no JAD copy
  EXPECT_EQ(bytes.substr(260, 5), "a.jar");
  EXPECT_EQ(u32At(bytes, 516), 5u);
  EXPECT_EQ(bytes.substr(520, 12), "file://a.jad");
  EXPECT_EQ(u32At(bytes, 776), 12u);
  EXPECT_EQ(bytes.substr(780, 4), "Game");
  EXPECT_EQ(u32At(bytes, 1036), 4u);
  EXPECT_EQ(bytes.substr(1040, 4), "ACME");
  EXPECT_EQ(u32At(bytes, 1296), 4u);
  EXPECT_EQ(bytes.substr(1300, 5), "1.0.2");
  EXPECT_EQ(u32At(bytes, 1308), 5u);
  EXPECT_EQ(u32At(bytes, 1312), 2u);
  EXPECT_EQ(u32At(bytes, 1316), 3u);
  EXPECT_EQ(u32At(bytes, 1320), 0x201u);
  // The third state: 1320 + 2 * 4.
  EXPECT_EQ(u32At(bytes, 1328), 0x1104u);
  EXPECT_EQ(bytes[1300 + 5], '\0');  // fields are zero-filled past their text

  NAppMidletRecord back;
  ASSERT_EQ(NAppMidletDbRead(0, &back), 0);
  // The encoded forms are compared, not the structs, whose padding bytes could differ.
  unsigned char a[kMidletRecordSize], b[kMidletRecordSize];
  NAppMidletRecordEncode(r, a);
  NAppMidletRecordEncode(back, b);
  EXPECT_EQ(std::memcmp(a, b, kMidletRecordSize), 0);
}

TEST_F(AmsDbTest, FindReplaceAndDeleteByNameAndVendor) {
  // The count tells a missing file (-1) from an empty one (0), while a search fails alike in both.
  EXPECT_EQ(NAppMidletDbCount(), -1);  // missing
  EXPECT_EQ(NAppMidletDbFind("A", 1, "V", 1, nullptr), -1);
  std::ofstream(folder_ + kMidletDbName).close();
  EXPECT_EQ(NAppMidletDbCount(), 0);  // empty
  EXPECT_EQ(NAppMidletDbFind("A", 1, "V", 1, nullptr), -1);

  for (const char* name : {"A", "B", "C"}) {
    NAppMidletRecord r = makeRecord(name, "V");
    ASSERT_EQ(NAppMidletDbAppend(&r), 0);
  }
  EXPECT_EQ(names(), "A;B;C;");
  NAppMidletRecord found;
  ASSERT_EQ(NAppMidletDbFind("B", 1, "V", 1, &found), 0);
  EXPECT_EQ(NAppMidletDbFind("B", 1, "W", 1, nullptr), -1);  // same name, other vendor
  EXPECT_EQ(NAppMidletDbFind("BB", 2, "V", 1, nullptr), -1);

  found.domain = 1;
  ASSERT_EQ(NAppMidletDbReplace(&found), 0);
  ASSERT_EQ(NAppMidletDbFind("B", 1, "V", 1, &found), 0);
  EXPECT_EQ(found.domain, 1u);
  // Replacing needs a record with the same name and vendor; an unknown one is refused and not
  // appended, as the list after the first deletion shows.
  NAppMidletRecord stranger = makeRecord("Z", "V");
  EXPECT_EQ(NAppMidletDbReplace(&stranger), -1);

  // The first of three: two move forward; the last: the file only gets shorter.
  NAppMidletRecord first = makeRecord("A", "V");
  ASSERT_EQ(NAppMidletDbDelete(&first), 0);
  EXPECT_EQ(first.nameLength, 0u);  // the caller's record is cleared
  EXPECT_EQ(names(), "B;C;");
  NAppMidletRecord last = makeRecord("C", "V");
  ASSERT_EQ(NAppMidletDbDelete(&last), 0);
  EXPECT_EQ(names(), "B;");
  // Two deletions took three records, 4440 bytes, down to one.
  EXPECT_EQ(file(kMidletDbName).size(), 1480u);
  NAppMidletRecord gone = makeRecord("C", "V");
  EXPECT_EQ(NAppMidletDbDelete(&gone), -1);
  // The caller's record is cleared even when nothing was found to delete.
  EXPECT_EQ(gone.nameLength, 0u);
}

TEST_F(AmsDbTest, ADamagedDatabaseFailsEveryOperationAndIsKept) {
  NAppMidletRecord r = makeRecord("A", "V");
  ASSERT_EQ(NAppMidletDbAppend(&r), 0);
  // Three extra bytes make 1483, which is no multiple of 1480, although the first record itself is
  // still whole.
  std::string damaged = file(kMidletDbName) + "xyz";
  std::ofstream(folder_ + kMidletDbName, std::ios::binary) << damaged;
  EXPECT_EQ(NAppMidletDbCount(), -1);
  NAppMidletRecord out;
  EXPECT_EQ(NAppMidletDbRead(0, &out), -1);
  EXPECT_EQ(NAppMidletDbFind("A", 1, "V", 1, &out), -1);
  EXPECT_EQ(NAppMidletDbAppend(&r), -1);
  // Checked right after the refused append, so that the text belongs to that call.
  EXPECT_EQ(NAppMidletDbFailure(), "is damaged: its " + std::to_string(damaged.size()) +
                                       " bytes are not whole records of 1480 bytes (the file is kept as it is)");
  EXPECT_EQ(NAppMidletDbReplace(&r), -1);
  EXPECT_EQ(NAppMidletDbDelete(&r), -1);
  EXPECT_EQ(file(kMidletDbName), damaged);  // nothing repairs or loses it
  EXPECT_EQ(NAppMidletDbRead(0, nullptr), -1);
  // No side file may be left next to the database by the refused operations.
  EXPECT_FALSE(fs::exists(folder_ + "_MIDletDB~"));
}

// Every length of a damaged record is clipped on reading, so the record can be used and
// deleted (its raw lengths would run past the record): a text's length to the text its field
// holds (up to the padding, so that the suite's files are still found by its name), the
// group count to the table's size.
TEST_F(AmsDbTest, ADamagedRecordReadsClippedAndCanBeDeleted) {
  // A marker, not a real length: it tells the check below to compare with the record as it was
  // before the damage.
  constexpr std::uint32_t kTheText = 0xFFFFFFFF;  // the undamaged record's length of that text
  // lengthAt is the byte offset in the record and length the member read from it, so one loop can
  // damage and check each length field.
  struct Case {
    std::size_t lengthAt;
    std::uint32_t expected;
    std::uint32_t NAppMidletRecord::*length;
  };
  const Case cases[] = {{256, kTheText, &NAppMidletRecord::jadNameLength}, {516, kTheText, &NAppMidletRecord::jarNameLength},
                        {776, kTheText, &NAppMidletRecord::urlLength},     {1036, kTheText, &NAppMidletRecord::nameLength},
                        {1296, kTheText, &NAppMidletRecord::vendorLength}, {1308, kTheText, &NAppMidletRecord::versionLength},
                        {1316, 40, &NAppMidletRecord::groupCount}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lengthAt);
    // The sound record lies first, so deleting the damaged one also has to leave its neighbour
    // alone.
    NAppMidletRecord good = makeRecord("Good", "V");
    NAppMidletRecord r = makeRecord("A", "V");
    ASSERT_EQ(NAppMidletDbAppend(&good), 0);
    ASSERT_EQ(NAppMidletDbAppend(&r), 0);
    std::string bytes = file(kMidletDbName);
    // 1480 skips the first record. The text starts with zero bytes, so its size 4 is given
    // explicitly; as a C string it would be empty.
    bytes.replace(1480 + c.lengthAt, 4, std::string("\0\0\0\x10", 4));  // 0x10000000
    std::ofstream(folder_ + kMidletDbName, std::ios::binary) << bytes;

    NAppMidletRecord damaged;
    ASSERT_EQ(NAppMidletDbRead(1, &damaged), 0);
    // The JAR name length comes back as 5 for "a.jar" and the empty JAD name's as 0, while the
    // group count becomes 40 and not the 3 it was.
    EXPECT_EQ(damaged.*c.length, c.expected == kTheText ? r.*c.length : c.expected);
    unsigned char raw[kMidletRecordSize];
    std::memcpy(raw, bytes.data() + 1480, kMidletRecordSize);
    // Decoding reports false when it had to clip something, though the record is still filled in;
    // the database read above returns 0 all the same.
    EXPECT_FALSE(NAppMidletRecordDecode(raw, &damaged));
    std::memcpy(raw, bytes.data(), kMidletRecordSize);
    EXPECT_TRUE(NAppMidletRecordDecode(raw, &good));

    std::int32_t length = 0;  // the clipped lengths stay inside the record (a name may be refused)
    // A refused name gives a null pointer, which std::free accepts.
    std::free(NAppMakeCheckFileName(damaged.name, static_cast<std::int32_t>(damaged.nameLength), damaged.vendor,
                                    static_cast<std::int32_t>(damaged.vendorLength), &length));
    ASSERT_EQ(NAppMidletDbDelete(&damaged), 0);
    EXPECT_EQ(names(), "Good;");
    // The next case appends to a missing file again, so that its damaged record is once more at
    // index 1.
    fs::remove(folder_ + kMidletDbName);
  }
}

TEST_F(AmsDbTest, TextFieldsRefuseWhatDoesNotFit) {
  NAppMidletRecord r{};
  // 256 characters fill the field to its last byte with no room for a terminator, so the stored
  // length alone marks the end of the text. One more is refused, as are 9 characters for the
  // 8-byte version.
  std::string longest(256, 'n');
  EXPECT_TRUE(NAppMidletRecordSetText(r.name, &r.nameLength, kMidletTextSize, longest.data(), longest.size()));
  EXPECT_FALSE(NAppMidletRecordSetText(r.name, &r.nameLength, kMidletTextSize, longest.data(), 257));
  EXPECT_FALSE(NAppMidletRecordSetText(r.version, &r.versionLength, kMidletVersionSize, "1.2.3.4.5", 9));
  // A length past its field (a damaged record) never reads past the field.
  r.nameLength = 5000;
  EXPECT_EQ(NAppMidletRecordText(r.name, r.nameLength).size(), 256u);
}

// The form is name, space, vendor, underscore, suffix. In these cases letters, digits, spaces,
// dots and underscores stay, and another byte becomes four hex digits: "!" is 0021. Slashes turn
// into 002f, so "../x" cannot climb out of the folder. Escaping goes byte by byte, so the two
// UTF-8 bytes C3 A9 give 00c300a9.
TEST(InstalledNamesTest, EscapedNamesStayInTheFolder) {
  struct Case {
    std::string name, vendor;
    const char* suffix;
    std::string expected;
  } cases[] = {
      {"My App!", "Me", "jar", "My App0021 Me_jar"},
      {"Game", "ACME", "jad", "Game ACME_jad"},
      {"../x", "/etc", "chk", "..002fx 002fetc_chk"},
      {"a\\b:c", "v", "jar", "a005cb003ac v_jar"},
      {"G\xC3\xA9", "v.1_2", "jar", "G00c300a9 v.1_2_jar"},
  };
  for (const Case& c : cases) EXPECT_EQ(NAppEscapedInstalledName(c.name, c.vendor, c.suffix), c.expected) << c.name;
  // Longer than a host file name can be: refused.
  EXPECT_EQ(NAppEscapedInstalledName(std::string(100, '!'), "v", "chk"), "");
  std::int32_t length = 0;
  // The caller owns the returned text and releases it with std::free. The length leaves out the
  // terminator: 10 for "My App0021", 1 for the space, 2 for "Me" and 4 for "_chk" make 17.
  char* check = NAppMakeCheckFileName("My App!", 7, "Me", 2, &length);
  ASSERT_NE(check, nullptr);
  EXPECT_STREQ(check, "My App0021 Me_chk");
  EXPECT_EQ(length, 17);
  std::free(check);
  EXPECT_EQ(NAppMakeCheckFileName(std::string(100, '!').c_str(), 100, "v", 1, &length), nullptr);
  // A refusal shows twice, in the null result and in the length of -1.
  EXPECT_EQ(length, -1);
}

class NxclAppDbTest : public AmsDbTest {
 protected:
  // Parses the text as a descriptor and registers it. The context works in block, so block has to
  // outlive it, and the attributes are closed before their context is destroyed. -100 stands for a
  // text that could not be parsed, apart from the -1 and -3 that the tests expect from the
  // registration.
  std::int32_t registerDescriptor(const std::string& text) {
    std::vector<unsigned char> block(384000);
    std::int32_t status = 0;
    quor::ArchiveContext* context = quor::NAppJadCreateContext(static_cast<std::int32_t>(block.size()), block.data(), &status);
    quor::AttributeSet* set =
        quor::NAppJadOpenDescriptor(context, static_cast<std::int32_t>(text.size()), text.data(), nullptr, &status);
    std::int32_t result = set ? NxclRegisterApplication(context, set, 3, 0) : -100;
    if (set) quor::NAppJadCloseAttributes(context, set);
    quor::NAppJadDestroyContext(context);
    return result;
  }
  // A descriptor that is accepted as it stands. Each line ends with a newline, so extra begins on
  // a line of its own; the vendor is fixed, which is why the lookups pass "Ven" and 3.
  static std::string descriptor(const std::string& name, const std::string& extra = "") {
    return "MIDlet-Name: " + name + "\nMIDlet-Vendor: Ven\nMIDlet-Version: 1.0\nMIDlet-Jar-URL: a.jar\n"
           "MIDlet-Jar-Size: 10\nMIDlet-1: A,,A\nMicroEdition-Configuration: CLDC-1.1\n"
           "MicroEdition-Profile: MIDP-2.0\n" + extra;
  }
};

TEST_F(NxclAppDbTest, RecordsAreWrittenAsTheFileLaysThemOut) {
  ASSERT_EQ(NxclAmsInitialize(0, nullptr), 0);
  ASSERT_EQ(registerDescriptor(descriptor("Ab", "MIDqlet-API: x quor\nMIDqlet-Resident: Sometimes\nMIDqlet-Rotate: Yes\n"
                                                "microOmbrel-TckServer: host\n")),
            0);
  std::string bytes = file(kNxclAppDbName);
  // Two zero bytes, then the vendor and the name, each as a count of characters followed by two
  // bytes per character, low byte first. The size 14 is explicit because of the zero bytes, and
  // the literal is split because "\x02A" would be read as the single character 0x2A.
  std::string expected("\0\0\x03V\0e\0n\0\x02" "A\0b\0", 14);
  // Seven 32-bit values follow, lowest byte first, which adds 28 bytes.
  for (std::uint32_t v : {1u, 2u, 0u, 0u, 0u, 1u, 1u})
    for (int i = 0; i < 4; ++i) expected += static_cast<char>(v >> (8 * i));
  EXPECT_EQ(bytes, expected);
  NxclAppRecord found;
  ASSERT_TRUE(NxclFindApplication("Ab", 2, "Ven", 3, &found));
  EXPECT_EQ(found.kind, 1);
  EXPECT_EQ(found.resident, 2);

  // The same application twice keeps one record, replaced by the second.
  ASSERT_EQ(registerDescriptor(descriptor("Ab")), 0);
  ASSERT_TRUE(NxclFindApplication("Ab", 2, "Ven", 3, &found));
  // The second descriptor lacks the extra attributes, so the values they gave must be gone: the
  // old record is replaced and not merged.
  EXPECT_EQ(found.kind, 0);
  EXPECT_EQ(found.plain, 1);
  // Still one record, 42 bytes; a second one would have doubled the file.
  EXPECT_EQ(file(kNxclAppDbName).size(), 14u + 28u);

  // Missing required attributes: refused.
  EXPECT_EQ(registerDescriptor("MIDlet-Name: X\nMIDlet-Vendor: V\n"), -1);

  // A power cycle loads it again.
  ASSERT_EQ(NxclAmsFinalize(), 0);
  // Lookups need the registry to be initialized: after finalizing nothing is found, though the
  // file keeps the record for the next start.
  EXPECT_FALSE(NxclFindApplication("Ab", 2, "Ven", 3, nullptr));
  ASSERT_EQ(NxclAmsInitialize(0, nullptr), 0);
  EXPECT_TRUE(NxclFindApplication("Ab", 2, "Ven", 3, nullptr));
  ASSERT_EQ(NxclUnregisterApplication("Ab", 2, "Ven", 3), 0);
  EXPECT_FALSE(NxclFindApplication("Ab", 2, "Ven", 3, nullptr));
  EXPECT_EQ(NxclUnregisterApplication("Ab", 2, "Ven", 3), 0);  // not registered: still 0
  // file() gives an empty text for a missing file too, so this holds whether the file is emptied
  // or removed.
  EXPECT_EQ(file(kNxclAppDbName), "");
}

// App0 to App31 fill the 32 places. Comparing the whole file shows that the refused registration
// wrote nothing, not even part of a record.
TEST_F(NxclAppDbTest, TheThirtyThirdRegistrationIsRefusedAndTheFileStays) {
  ASSERT_EQ(NxclAmsInitialize(0, nullptr), 0);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(registerDescriptor(descriptor("App" + std::to_string(i))), 0) << i;
  std::string before = file(kNxclAppDbName);
  EXPECT_EQ(registerDescriptor(descriptor("App32")), -3);
  EXPECT_EQ(file(kNxclAppDbName), before);
}

TEST_F(NxclAppDbTest, ADamagedMarkerEndsTheLoadingKeepingTheRecordsBefore) {
  ASSERT_EQ(NxclAmsInitialize(0, nullptr), 0);
  ASSERT_EQ(registerDescriptor(descriptor("One")), 0);
  ASSERT_EQ(NxclAmsFinalize(), 0);
  std::string bytes = file(kNxclAppDbName);
  // The bytes were read before this stream empties the file. The 9 added ones begin with 1 and 0
  // where a record begins with two zeros, so loading stops there, yet initializing still returns
  // 0.
  std::ofstream(folder_ + kNxclAppDbName, std::ios::binary) << bytes << std::string("\x01\x00garbage", 9);
  // argv takes pointers to writable text, hence the arrays. The option comes first, with no
  // program name before it, and its value is the next argument.
  char option[] = "-telephony_block_mediatype", value[] = "5";
  char* argv[] = {option, value};
  ASSERT_EQ(NxclAmsInitialize(2, argv), 0);
  EXPECT_EQ(NxclBlockedMediaType(), 5);
  EXPECT_TRUE(NxclFindApplication("One", 3, "Ven", 3, nullptr));
}

}  // namespace
