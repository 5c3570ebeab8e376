// The class path over registered archives, the system-package rule and the strict
// class-file stream.
#include "vm/classfile/class_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "vm/classfile/class_file_stream.h"
#include "vm/classfile/class_restriction.h"
#include "vm/classfile/mem_stream.h"
#include "vm/tests/vm_test_support.h"
#include "vm/tests/zip_builder.h"

namespace quor {
namespace {

using test::Bytes;
using test::ZipEntry;

// Checks how class files and resources are found and read. Archives built in memory are registered
// as virtual files, initClassPath turns a path string into entries, and openClassPathFile or
// openResourceStream searches them; other tests call the package rule or the strict stream readers
// directly. The class path and the registered files are global state, so files must be registered
// before initClassPath runs. Errors that end the run show up as exit code 127 from runInExitFrame,
// together with the captured alert text.
class ClassPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetVmDataSections();
    test::startFreshHeap(1 << 20);
    omMemStream_resetAll();
    test::capturedAlerts().clear();
    setVmAlertSink(test::captureAlert);
  }
  void TearDown() override { setVmAlertSink(nullptr); }

  void registerArchive(const char* path, const std::vector<ZipEntry>& entries) {
    // files_ keeps the archive bytes for the whole test, as registration is handed a pointer into
    // them.
    files_.push_back(test::buildZip(entries));
    ASSERT_GT(omMemStream_register(path, files_.back().data(), nullptr,
                                   static_cast<std::uint32_t>(files_.back().size())), 0);
  }

  static std::string contents(ClassFileStream* stream) {
    if (!stream) return "<null>";
    EXPECT_EQ(stream->kind, kClassStreamMemory);
    return std::string(reinterpret_cast<char*>(stream->data), stream->size);
  }

  std::vector<Bytes> files_;
};

TEST_F(ClassPathTest, UnusableSegmentsAreDropped) {
  registerArchive("/app.jar", {{"A.class", test::bytesOf("A"), 0}});
  static const char notAZip[] = "plain text, no archive";
  ASSERT_GT(omMemStream_register("/text", notAZip, nullptr, sizeof notAZip), 0);
  struct Case {
    const char* path;
    std::uint32_t count;
  };
  // Semicolons separate the segments. In "/text;/app.jar;" the text file is registered but is no
  // archive, and nothing follows the last semicolon, which leaves 1 entry. Duplicates are kept, so
  // naming one archive twice gives 2.
  const Case cases[] = {{"/app.jar;/unregistered.jar", 1}, {".", 0}, {"", 0}, {"/text;/app.jar;", 1},
                        {"/app.jar;/app.jar", 2}};
  for (const Case& c : cases) {
    initClassPath(c.path);
    EXPECT_EQ(classPathState().count, c.count) << c.path;
  }
}

TEST_F(ClassPathTest, EntriesAreSearchedInOrderAndRecordWhereTheyWereFound) {
  registerArchive("/tck.jar", {{"T.class", test::bytesOf("from tck"), 8}});
  registerArchive("/app.jar", {{"A.class", test::bytesOf("from app"), 8}, {"T.class", test::bytesOf("app T"), 0}});
  initClassPath("/tck.jar;/app.jar");
  // T.class is in both archives and the earlier entry wins. The found flags describe the latest
  // hit: this one sets foundInTck, and the A.class hit below must clear it again.
  EXPECT_EQ(contents(openClassPathFile("T.class", true)), "from tck");
  EXPECT_TRUE(classPathState().foundInTck);
  EXPECT_FALSE(classPathState().foundInApp);
  EXPECT_EQ(contents(openClassPathFile("A.class", true)), "from app");
  EXPECT_TRUE(classPathState().foundInApp);
  EXPECT_FALSE(classPathState().foundInTck);
  EXPECT_EQ(openClassPathFile("Missing.class", true), nullptr);
  EXPECT_TRUE(classPathState().lastArchiveWasApp);
  EXPECT_EQ(contents(openResourceStream("T.class")), "from tck");
}

TEST_F(ClassPathTest, SystemPackageRule) {
  // The list ends at nullptr. A dot in an entry matches a dot or a slash in the name but not
  // another character, hence the com/vendorXapi case.
  static const char* const hostList[] = {"com.vendor.api", "", nullptr};
  ASSERT_EQ(registerHostPackageList(hostList), 0);
  struct Case {
    const char* name;
    const char* archive;
    bool system;
  };
  // The archive matters as much as the name: java/lang/Foo.class is free in /sys.jar, /ext0.jar
  // and /extf.jar, but /ext10.jar is not exempt. Prefixes stop at a package boundary, so javafoo
  // is no system package. com/nuvix/ui covers picture.png directly inside it but not its
  // subpackage own.
  const Case cases[] = {
      {"java/lang/Foo.class", "/app.jar", true},   {"javax/microedition/X.class", "/app.jar", true},
      {"com/ombrel/A.class", "/tck.jar", true},    {"jp/co/dovra/cldc/B.class", "/app.jar", true},
      {"com/vendor/api/C.class", "/app.jar", true}, {"com/vendor.api/C.class", "/app.jar", true},
      {"com/vendorXapi/C.class", "/app.jar", false}, {"javafoo/D.class", "/app.jar", false},
      {"java/lang/Foo.class", "/ext0.jar", false}, {"java/lang/Foo.class", "/extf.jar", false},
      {"java/lang/Foo.class", "/sys.jar", false},  {"java/lang/Foo.class", "/ext10.jar", true},
      {"Hello.class", "/app.jar", false},
      // The packages the library's classes lie in, and only those.
      {"com/tallowby/vesperin/impl/Planted.class", "/app.jar", true},
      {"com/nuvix/ui/picture.png", "/app.jar", true},
      {"com/nuvix/ui/own/Game.class", "/app.jar", false},
      {"com/tallowby/vesperin/impl/Planted.class", "/ext0.jar", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSystemPackageName(c.name, c.archive), c.system) << c.name << " " << c.archive;
  // Starts at 1 because the registration at the top of the test already holds a slot. The same
  // list takes a new slot each time, so the call after the loop finds the table full.
  for (int i = 1; i < kMaxHostPackageLists; ++i) EXPECT_EQ(registerHostPackageList(hostList), 0);
  EXPECT_EQ(registerHostPackageList(hostList), -1);
  clearHostPackageLists();
}

TEST_F(ClassPathTest, SystemPackageInTheApplicationArchiveEndsTheRun) {
  registerArchive("/app.jar", {{"java/lang/Foo.class", test::bytesOf("x"), 0},
                               {"javax/res.txt", test::bytesOf("y"), 0}});
  registerArchive("/ext0.jar", {{"java/lang/Foo.class", test::bytesOf("ext"), 0}});
  struct Case {
    const char* classPath;
    const char* name;
    bool isClass;
    int exitCode;
  };
  // The run ends when a system name is actually found in an archive that is not exempt.
  // javax/missing.txt has such a name but no entry, so it is an ordinary miss with code 0;
  // javax/res.txt shows that resources obey the rule too.
  const Case cases[] = {
      {"/app.jar", "java/lang/Foo.class", true, 127},
      {"/app.jar", "javax/res.txt", false, 127},
      {"/app.jar", "javax/missing.txt", false, 0},
      {"/ext0.jar", "java/lang/Foo.class", true, 0},
  };
  for (const Case& c : cases) {
    initClassPath(c.classPath);
    test::capturedAlerts().clear();
    int code = runInExitFrame([&] { openClassPathFile(c.name, c.isClass); });
    EXPECT_EQ(code, c.exitCode) << c.name;
    EXPECT_EQ(test::capturedAlerts().find("ALERT: Cannot load system package from Jar") != std::string::npos,
              c.exitCode == 127) << c.name;
  }
}

// A class stream over the given bytes, in the heap as the class path makes it.
ClassFileStream* memoryStream(const Bytes& bytes) {
  auto* s = reinterpret_cast<ClassFileStream*>(allocRawBytes(kClassStreamHeaderBytes + static_cast<std::uint32_t>(bytes.size())));
  s->kind = kClassStreamMemory;
  s->size = static_cast<std::uint32_t>(bytes.size());
  s->position = 0;
  std::memcpy(s->data, bytes.data(), bytes.size());
  return s;
}

int exitCodeOf(const std::function<void()>& body) {
  test::capturedAlerts().clear();
  return runInExitFrame(body);
}

TEST_F(ClassPathTest, StrictReadsOfAMemoryStream) {
  Bytes bytes = {0xCA, 0xFE, 0xBA, 0xBE, 0x00, 0x03, 0x01};
  ClassFileStream* s = memoryStream(bytes);
  EXPECT_EQ(classStreamReadU4(s), 0xCAFEBABEu);
  EXPECT_EQ(classStreamReadU2(s), 3u);
  EXPECT_EQ(classStreamRemaining(s), 1u);
  std::uint8_t buffer[4];
  // Offset -1 reads on from the current position. With 6 of 7 bytes consumed, a lenient read of 4
  // returns the 1 byte left, and the next returns -1 for the end. An explicit offset of 2 starts
  // at the third byte, 0xBA.
  EXPECT_EQ(classStreamReadAt(s, buffer, -1, 4, false), 1);
  EXPECT_EQ(classStreamReadAt(s, buffer, -1, 4, false), -1);
  EXPECT_EQ(classStreamReadByte(s), -1);
  EXPECT_EQ(classStreamReadAt(s, buffer, 2, 2, true), 2);
  EXPECT_EQ(buffer[0], 0xBA);

  // Each body reaches one byte past the 7-byte end: 7+1, 6+2, 0+8 and 5+3 all make 8. Each sets
  // its own position or offset, so it does not depend on where the previous failure left the
  // stream.
  const std::function<void()> failing[] = {
      [&] { s->position = 7, classStreamReadU1(s); },
      [&] { s->position = 6, classStreamReadU2(s); },
      [&] { s->position = 0, classStreamSkip(s, 8); },
      [&] { classStreamReadAt(s, buffer, 5, 3, true); },
  };
  for (const auto& body : failing) {
    EXPECT_EQ(exitCodeOf(body), 127);
    EXPECT_NE(test::capturedAlerts().find("ALERT: java/lang/ClassFormatError: Class file size does not match."),
              std::string::npos);
  }
  s->position = 0;
  classStreamSkip(s, 7);
  EXPECT_EQ(classStreamRemaining(s), 0u);
}

TEST_F(ClassPathTest, AttributeNameIndexMustAddressAPresentEntry) {
  // Index 2 is a hole in the pool. The answer for 0 and 5 is yes, so their refusal must come from
  // the range check against the pool count of 5.
  auto present = [](std::uint32_t index, void*) { return index != 2; };
  struct Case {
    Bytes bytes;
    int exitCode;
    const char* alert;
  };
  // The bytes are an attribute count, then a name index, a four-byte length and the data. The
  // first case has one attribute with length 2 and data "ab", which uses up the stream; the last
  // announces 3 bytes but holds 1.
  const Case cases[] = {
      {{0, 1, 0, 1, 0, 0, 0, 2, 'a', 'b'}, 0, ""},
      {{0, 1, 0, 2, 0, 0, 0, 0}, 127, "Bad Utf8 index"},
      {{0, 1, 0, 5, 0, 0, 0, 0}, 127, "Bad Utf8 index"},
      {{0, 1, 0, 0, 0, 0, 0, 0}, 127, "Bad Utf8 index"},
      {{0, 1, 0, 1, 0, 0, 0, 3, 'a'}, 127, "Class file size does not match"},
  };
  for (const Case& c : cases) {
    ClassFileStream* s = memoryStream(c.bytes);
    EXPECT_EQ(exitCodeOf([&] { skipAttributes(s, 5, present, nullptr); }), c.exitCode);
    EXPECT_NE(test::capturedAlerts().find(c.alert), std::string::npos);
  }
}

TEST_F(ClassPathTest, FileStreamsReadThroughTheVirtualFile) {
  static const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
  ASSERT_GT(omMemStream_register("/f", bytes, nullptr, 5), 0);
  // Only the header is allocated, since the contents stay in the virtual file. The position field
  // carries the open file's handle here, not an offset.
  auto* s = reinterpret_cast<ClassFileStream*>(allocRawBytes(kClassStreamHeaderBytes));
  s->kind = kClassStreamFile;
  s->size = 5;
  s->position = toVmWord(omMemStream_open("/f", "rb"));
  EXPECT_EQ(classStreamReadU2(s), 0x0102u);
  classStreamSkip(s, 2);
  EXPECT_EQ(classStreamRemaining(s), 1u);
  EXPECT_EQ(classStreamReadU1(s), 5);
  EXPECT_EQ(exitCodeOf([&] { classStreamSkip(s, 1); }), 127);
  classStreamClose(s);
  EXPECT_EQ(s->position, 0u);
}

// A host folder over a map of files; it records every name it was asked for.
struct FakeFolder {
  static std::map<std::string, std::string> files;
  static std::vector<std::string> asked;
  static bool isFolder(const char* path) { return std::string(path) == "/classes"; }
  static int readFile(const char*, const char* name, std::uint32_t maxBytes, std::string* bytes) {
    // Recorded before the lookup, so an empty list proves that the reader was never called, not
    // merely that it found nothing.
    asked.push_back(name);
    auto found = files.find(name);
    if (found == files.end() || found->second == "unreadable") return 0;
    if (found->second.size() > maxBytes) return -1;
    *bytes = found->second;
    return 1;
  }
};
std::map<std::string, std::string> FakeFolder::files;
std::vector<std::string> FakeFolder::asked;
const HostFolderReader kFakeFolder = {FakeFolder::isFolder, FakeFolder::readFile};

TEST_F(ClassPathTest, HostFoldersAreReadFileByFileAndNamesStayInside) {
  registerArchive("/app.jar", {{"A.class", test::bytesOf("from app"), 0}});
  FakeFolder::files = {{"A.class", "from folder"}, {"p/B.class", "B"}, {"bad.txt", "unreadable"},
                       {"big.bin", std::string(2 << 20, 'x')}};
  FakeFolder::asked.clear();
  initClassPath("/classes;/app.jar");
  EXPECT_EQ(classPathState().count, 1u) << "no reader: the folder is no entry";
  setHostFolderReader(&kFakeFolder);
  // The path must be set again after the reader is installed, as entries are chosen in
  // initClassPath. /elsewhere is neither a folder nor a registered archive and is dropped.
  initClassPath("/classes;/app.jar;/elsewhere");
  EXPECT_EQ(classPathState().count, 2u);
  EXPECT_EQ(contents(openClassPathFile("A.class", true)), "from folder");
  EXPECT_FALSE(classPathState().foundInApp);
  EXPECT_EQ(contents(openResourceStream("p/B.class")), "B");
  // A read failure and a file larger than the heap are misses; the next entry is searched.
  EXPECT_EQ(openResourceStream("bad.txt"), nullptr);
  test::capturedAlerts().clear();
  EXPECT_EQ(openResourceStream("big.bin"), nullptr);
  EXPECT_NE(test::capturedAlerts().find("class path file refused"), std::string::npos);
  FakeFolder::asked.clear();
  // Each name starts with a slash or has an empty, "." or ".." component, and must be refused
  // before the reader sees it. Even p/../A.class is refused, though it would lead back inside the
  // folder.
  for (const char* name : {"", "/A.class", "../A.class", "p/../A.class", "./A.class", "p//B.class", "p/"}) {
    EXPECT_FALSE(isFolderRelativeName(name)) << name;
    EXPECT_EQ(openResourceStream(name), nullptr) << name;
  }
  EXPECT_TRUE(FakeFolder::asked.empty());
  for (const char* name : {"A.class", "p/B.class", "a.b/..c", "...", ".hidden"}) EXPECT_TRUE(isFolderRelativeName(name)) << name;
  setHostFolderReader(nullptr);
}

}  // namespace
}  // namespace quor
