// The archive reader over virtual files: end-record search, directory cache, entry
// checks, and archives that lie about themselves.
#include "vm/classfile/jar_reader.h"

#include <gtest/gtest.h>

#include <random>

#include "vm/classfile/mem_stream.h"
#include "vm/tests/vm_test_support.h"
#include "vm/tests/zip_builder.h"

namespace quor {
namespace {

using test::Bytes;
using test::ZipEntry;
using test::ZipLayout;

// Fixture that serves archives from memory: open() registers the bytes as a virtual file and opens
// them with the reader, read() extracts one entry as a string. Alerts are captured, so a test can
// check why something was refused.
class JarReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetVmDataSections();
    // A 1 MiB heap; the test of declared sizes counts on 64 MiB not fitting.
    test::startFreshHeap(1 << 20);
    omMemStream_resetAll();
    test::capturedAlerts().clear();
    setVmAlertSink(test::captureAlert);
  }
  void TearDown() override { setVmAlertSink(nullptr); }

  // Registers file under path (kept alive by the fixture) and opens it.
  bool open(const char* path, Bytes file, JarArchive& archive) {
    // The stream is given a bare pointer, so the bytes must outlive it. When files_ grows its
    // elements are moved, and a moved vector keeps its buffer, so earlier pointers stay good.
    files_.push_back(std::move(file));
    // Registering a name that is already taken is refused, and most tests here reuse "/app.jar",
    // some of them in a loop.
    omMemStream_unregister(path);
    static const std::uint8_t kNoBytes[1] = {};
    // data() of an empty vector may be null, and null memory without a callback is refused. The
    // static byte supplies an address while the registered length stays 0.
    const void* memory = files_.back().empty() ? kNoBytes : files_.back().data();
    EXPECT_GT(omMemStream_register(path, memory, nullptr,
                                   static_cast<std::uint32_t>(files_.back().size())), 0);
    return jarOpenArchive(path, 0, &archive) == 1;
  }

  // Returns the entry's contents, or "<null>" when the reader gives no block, which keeps a failed
  // read apart from an empty entry. room bytes at the front of the block are left for the caller
  // and are not counted in length.
  static std::string read(JarArchive& archive, const char* name, bool consume = false, std::uint32_t room = 0) {
    // Preset to a value other than 0, so the check below proves that the reader itself cleared it.
    std::uint32_t length = 99;
    std::uint8_t* block = jarReadEntry(&archive, name, &length, room, consume);
    if (!block) {
      EXPECT_EQ(length, 0u);
      return "<null>";
    }
    return std::string(reinterpret_cast<char*>(block) + room, length);
  }

  std::vector<Bytes> files_;
};

// One deflated entry (method 8) and one stored (method 0), so both ways of extracting are used.
const std::vector<ZipEntry> kTwoEntries = {
    {"Hello.class", test::bytesOf("class bytes of Hello, Hello, Hello"), 8},
    {"res/text.txt", test::bytesOf("stored text"), 0},
};

TEST_F(JarReaderTest, EndRecordSearch) {
  struct Case {
    const char* what;
    ZipLayout layout;
    bool found;
  };
  const Case cases[] = {
      {"no comment", {}, true},
      {"10-byte comment", {0, "0123456789", 0}, true},
      {"comment 'PK\\5\\6' lookalike", {0, "PK\x05\x06PK\x05", 0}, true},
      {"comment length one short", {0, "0123456789", -1}, false},
      {"comment length one long", {0, "0123456789", 1}, false},
      {"100 leading bytes", {100, "", 0}, true},
      {"100 leading bytes and a comment", {100, "note", 0}, true},
  };
  for (const Case& c : cases) {
    JarArchive archive;
    bool found = open("/app.jar", test::buildZip(kTwoEntries, c.layout), archive);
    EXPECT_EQ(found, c.found) << c.what;
    if (found) {
      // The leading bytes shift the whole archive, so the start must be worked out before offsets
      // can be used; the read below then proves that it is right.
      EXPECT_EQ(archive.archiveStart, c.layout.leadingBytes) << c.what;
      EXPECT_EQ(read(archive, "res/text.txt"), "stored text") << c.what;
      jarCloseArchive(&archive);
    }
  }
}

TEST_F(JarReaderTest, ArchiveShorterThanTheSearchWindowIsFound) {
  JarArchive archive;
  Bytes tiny = test::buildZip({{"a", test::bytesOf("x"), 0}});
  // Guards the premise: a file as long as the window would not exercise the short case.
  ASSERT_LT(tiny.size(), 512u);
  ASSERT_TRUE(open("/app.jar", tiny, archive));
  EXPECT_EQ(read(archive, "a"), "x");
}

TEST_F(JarReaderTest, NotAnArchive) {
  const Bytes files[] = {{}, Bytes(10, 'P'), Bytes(3000, 0), test::bytesOf("PK\x05\x06 but far too short")};
  for (const Bytes& file : files) {
    JarArchive archive;
    EXPECT_FALSE(open("/app.jar", file, archive)) << file.size();
  }
  JarArchive archive;
  EXPECT_EQ(jarOpenArchive("/unregistered.jar", 0, &archive), 0);
}

TEST_F(JarReaderTest, ClassReadsConsumeTheCacheEntry) {
  JarArchive archive;
  ASSERT_TRUE(open("/app.jar", test::buildZip(kTwoEntries), archive));
  ASSERT_NE(archive.directoryCache, 0u);
  // The text must start after the 12 bytes of room, and length must still be that of the text
  // alone.
  EXPECT_EQ(read(archive, "Hello.class", true, 12), "class bytes of Hello, Hello, Hello");
  // The first consuming read used up the cache entry, and a consuming read does not fall back to
  // scanning the directory.
  EXPECT_EQ(read(archive, "Hello.class", true), "<null>");
  EXPECT_EQ(read(archive, "Hello.class", false), "class bytes of Hello, Hello, Hello") << "resources scan on a miss";
  EXPECT_EQ(read(archive, "res/text.txt"), "stored text");
  EXPECT_EQ(read(archive, "res/text.txt"), "stored text") << "resource reads leave the cache alone";
  EXPECT_EQ(read(archive, "missing.class", true), "<null>");
}

TEST_F(JarReaderTest, AThirdArchiveWorksWithoutACache) {
  const char* paths[] = {"/app.jar", "/tck.jar", "/ext0.jar"};
  JarArchive archives[3];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(open(paths[i], test::buildZip(kTwoEntries), archives[i]));
  EXPECT_NE(archives[1].directoryCache, 0u);
  EXPECT_EQ(archives[2].directoryCache, 0u);
  EXPECT_EQ(jarDirectoryCachesMade(), 2);
  // Without a cache even a consuming read has to find the entry in the directory itself.
  EXPECT_EQ(read(archives[2], "Hello.class", true), "class bytes of Hello, Hello, Hello");
  EXPECT_EQ(read(archives[2], "res/text.txt"), "stored text");
}

TEST_F(JarReaderTest, EntryChecks) {
  // The payload is 23 bytes long; the sizes 22 and 24 below are each one off.
  auto entry = [](std::uint16_t method) { return ZipEntry{"E.class", test::bytesOf("payload payload payload"), method}; };
  struct Case {
    const char* what;
    ZipEntry entry;
  };
  // Each case starts from a sound entry and changes one header field, so a refusal points to the
  // check for that field.
  std::vector<Case> cases;
  cases.push_back({"stored sizes differ", entry(0)});
  cases.back().entry.compressedSize = 22;
  cases.push_back({"deflated with a wrong CRC", entry(8)});
  cases.back().entry.crc = 0x12345678;
  cases.push_back({"stored with a wrong CRC", entry(0)});
  cases.back().entry.crc = 1;
  cases.push_back({"encrypted", entry(0)});
  // Bit 0 of the flags marks an encrypted entry.
  cases.back().entry.flags = 1;
  cases.push_back({"unknown method", entry(0)});
  cases.back().entry.method = 12;
  cases.push_back({"deflated, one byte more declared", entry(8)});
  cases.back().entry.uncompressedSize = 24;
  cases.push_back({"compressed size beyond the file", entry(8)});
  cases.back().entry.compressedSize = 0x7FFFFFF0;
  for (const Case& c : cases) {
    JarArchive archive;
    // The archive must still open: these faults are found when the entry is read.
    ASSERT_TRUE(open("/app.jar", test::buildZip({c.entry}), archive)) << c.what;
    EXPECT_EQ(read(archive, "E.class"), "<null>") << c.what;
  }
}

TEST_F(JarReaderTest, DeclaredSizesAreRefusedBeforeAllocating) {
  struct Case {
    const char* what;
    // 64 bits wide, so that 0xFFFFFFFC stays positive.
    std::int64_t uncompressed;
    std::uint32_t room;
  };
  // 0xFFFFFFFC + 12 is 8 in 32 bits, so a sum taken without care would ask for a tiny block and
  // then unpack far more into it.
  const Case cases[] = {
      {"wraps the 32-bit sum with the header room", 0xFFFFFFFC, 12},
      {"larger than the heap", 64 << 20, 0},
  };
  for (const Case& c : cases) {
    ZipEntry e{"Big.class", test::bytesOf("small"), 8};
    e.uncompressedSize = c.uncompressed;
    JarArchive archive;
    ASSERT_TRUE(open("/app.jar", test::buildZip({e}), archive));
    // Drops anything reported while opening, so the alert found below comes from the read.
    test::capturedAlerts().clear();
    EXPECT_EQ(read(archive, "Big.class", false, c.room), "<null>") << c.what;
    // The message matters as much as the null: it shows that the declared size was the reason, not
    // a later failure in decoding.
    EXPECT_NE(test::capturedAlerts().find("declared size"), std::string::npos) << c.what;
  }
}

TEST_F(JarReaderTest, ForEachEntrySkipsDirectories) {
  std::vector<ZipEntry> entries = kTwoEntries;
  // The trailing slash marks a directory. Placed first, it also shows that skipping does not end
  // the walk.
  entries.insert(entries.begin(), ZipEntry{"res/", {}, 0});
  JarArchive archive;
  ASSERT_TRUE(open("/app.jar", test::buildZip(entries), archive));
  struct Seen {
    std::vector<std::string> asked, names, bodies;
  } seen;
  // Asked about every file entry; only classes are extracted.
  auto filter = [](const char* name, std::uint32_t length, std::uint32_t* room, void* user) {
    static_cast<Seen*>(user)->asked.emplace_back(name, length);
    *room = 4;
    // The length test keeps name + length - 6 inside the name. The string is built up to the
    // terminator, so name must end in a null right after length characters.
    return length > 6 && std::string(name + length - 6) == ".class";
  };
  auto action = [](const char* name, std::uint32_t length, std::uint8_t* block, std::uint32_t size, void* user) {
    auto* s = static_cast<Seen*>(user);
    s->names.emplace_back(name, length);
    // The contents begin after the 4 bytes of room that filter asked for, and size does not
    // include them.
    s->bodies.emplace_back(block ? std::string(reinterpret_cast<char*>(block) + 4, size) : "<null>");
  };
  EXPECT_EQ(jarForEachEntry(&archive, filter, action, &seen), 1);
  EXPECT_EQ(seen.asked, (std::vector<std::string>{"Hello.class", "res/text.txt"}));
  EXPECT_EQ(seen.names, (std::vector<std::string>{"Hello.class"}));
  EXPECT_EQ(seen.bodies, (std::vector<std::string>{"class bytes of Hello, Hello, Hello"}));
}

TEST_F(JarReaderTest, OverlongDirectoryNameEndsTheRun) {
  JarArchive archive;
  std::string name(470, 'n');
  // The reader ends the run here instead of returning, so the call needs a frame that catches the
  // exit and yields its code.
  int code = runInExitFrame([&] { open("/app.jar", test::buildZip({{name, test::bytesOf("x"), 0}}), archive); });
  EXPECT_EQ(code, 127);
  EXPECT_NE(test::capturedAlerts().find("ALERT: too long directory entry."), std::string::npos);
}

// An end record that claims more entries than its directory can hold is refused cleanly
// before anything is sized by the count.
TEST_F(JarReaderTest, EntryCountBeyondTheDirectoryIsRefused) {
  Bytes file = test::buildZip({kTwoEntries[0]});
  // Without a comment the end record is the last 22 bytes of the file.
  std::size_t end = file.size() - 22;
  // Both 16-bit counts become 0xFFFF, low bytes here and high bytes below.
  file[end + 8] = file[end + 10] = 0xFF;  // entries on this disk and in all
  file[end + 9] = file[end + 11] = 0xFF;
  // In 64 KiB a table of even two bytes for each of the 65535 claimed entries would not fit, so
  // sizing by the count would show as a failure.
  test::startFreshHeap(64 << 10);
  JarArchive archive;
  int code = runInExitFrame([&] { EXPECT_FALSE(open("/app.jar", file, archive)); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(test::capturedAlerts(), "");
}

// Every cut and many byte flips of a sound archive: the reader answers or refuses with
// its one fatal message, never crashes and never fails inside.
TEST_F(JarReaderTest, HostileArchivesNeverCrash) {
  Bytes good = test::buildZip(kTwoEntries, {7, "c", 0});
  std::mt19937 gen(11);
  // The first third of the rounds cuts the file to each length from 0 up; the rest overwrite up to
  // three bytes of a full copy. The generator runs on between rounds, so repeating one flip round
  // means replaying those before it.
  for (std::size_t round = 0; round < good.size() * 3; ++round) {
    Bytes file = good;
    if (round < good.size()) {
      file.resize(round);
    } else {
      for (int flips = 0; flips < 3; ++flips) file[gen() % file.size()] = static_cast<std::uint8_t>(gen());
    }
    // A new heap for each round keeps blocks from earlier rounds from using it up.
    test::startFreshHeap(1 << 20);
    test::capturedAlerts().clear();
    int code = runInExitFrame([&] {
      JarArchive archive;
      // A refusal counts as a good answer: the frame then reports code 0.
      if (!open("/app.jar", file, archive)) return;
      read(archive, "Hello.class", true);
      read(archive, "res/text.txt");
      jarCloseArchive(&archive);
    });
    EXPECT_TRUE(code == 0 || (code == 127 && test::capturedAlerts() == "ALERT: too long directory entry.\n"))
        << round << ": " << code << " " << test::capturedAlerts();
  }
}

}  // namespace
}  // namespace quor
