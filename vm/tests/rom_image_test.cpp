// The ROM image built from the Java library: the checker, the dump, class lookup by
// name, native binding in the romizer, and the state a restart brings back.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "vm/rom/name_table.h"
#include "vm/rom/rom_check.h"
#include "vm/rom/rom_image.h"
#include "vm/tests/program_run.h"
#include "vm/tests/vm_test_support.h"

namespace fs = std::filesystem;

namespace quor {
namespace {

using quor::test::ProgramRun;

// Standard error merged: the tools' complaints are part of what is checked.
ProgramRun runProgram(const std::string& command) { return quor::test::runShellCommand(command + " 2>&1"); }

// Derives class names from the files under the library directory: the path relative to the root
// loses its extension and keeps forward slashes, so java/lang/String.class gives java/lang/String.
// Tests compare the image with this list, and a class missing from the image is noticed that way.
std::vector<std::string> libraryClassNames() {
  std::vector<std::string> names;
  fs::path root = QUOR_JAVALIB_CLASSES;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".class") continue;
    std::string name = fs::relative(entry.path(), root).replace_extension().generic_string();
    names.push_back(name);
  }
  return names;
}

class RomImageTest : public ::testing::Test {
 protected:
  // Resetting the data sections undoes what an earlier test wrote into the image's writable
  // records, such as a changed class key or status.
  void SetUp() override {
    test::resetVmDataSections();
    test::startFreshHeap(256 * 1024);
  }
  // Looks the name up with an explicit length and returns null when the class table has no such
  // name.
  ClassRecord* byName(const std::string& name) {
    return findClassRecordByName(name.data(), static_cast<std::uint32_t>(name.size()));
  }
};

TEST_F(RomImageTest, CheckerPassesOnTheImage) {
  ASSERT_NE(romImage(), nullptr);
  std::vector<std::string> problems = romCheckImage(*romImage());
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  ProgramRun check = runProgram(QUOR_ROMCHECK);
  EXPECT_EQ(check.code, 0) << check.output;
  EXPECT_NE(check.output.find("romcheck: ROM image OK"), std::string::npos);
}

TEST_F(RomImageTest, EveryLibraryClassIsFoundByName) {
  std::vector<std::string> names = libraryClassNames();
  // Guards against a wrong or empty directory, with which the loop below would pass without
  // checking anything.
  ASSERT_GT(names.size(), 50u);
  for (const std::string& name : names) {
    ClassRecord* c = byName(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_TRUE(isRomClass(c)) << name;
    // The key must lead back to the same record, so lookup by name and lookup by key agree.
    EXPECT_EQ(classByKey(c->key), c) << name;
  }
  for (const char* array : {"[Z", "[C", "[F", "[D", "[B", "[S", "[I", "[J", "[[B", "[[I", "[Ljava/lang/String;"}) {
    ClassRecord* a = byName(array);
    ASSERT_NE(a, nullptr) << array;
    EXPECT_TRUE(isRomClass(a));
  }
  EXPECT_EQ(byName("no/such/Class"), nullptr);
  EXPECT_EQ(byName("[[I")->key, 16457);
}

TEST_F(RomImageTest, CheckerFailsOnACorruptedBucketKey) {
  ClassRecord* string = byName("java/lang/String");
  // One step is enough to make the key disagree with the rest of the image. The record lies in
  // writable data, so the reset further down restores it.
  string->key = static_cast<std::uint16_t>(string->key + 1);
  std::vector<std::string> problems = romCheckImage(*romImage());
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems.front().find("class java/lang/String: bad class key"), std::string::npos) << problems.front();
  test::resetVmDataSections();
  EXPECT_TRUE(romCheckImage(*romImage()).empty());
}

TEST_F(RomImageTest, CheckerFailsOnAnUnresolvedPoolEntry) {
  ConstantPool* pool = byName("java/util/Vector")->constantPool.get();
  std::uint32_t index = 0;
  // Starts at 1 because 0 stands for not found here. The loop ends at the first method reference,
  // and the mask 0x7F drops the top bit so that a resolved tag still compares equal to the plain
  // type.
  for (std::uint32_t i = 1; i < pool->count && !index; ++i) {
    if ((pool->tag(i) & 0x7F) == CONSTANT_Methodref) index = i;
  }
  ASSERT_NE(index, 0u);
  // The pool is read-only: open its page for the corruption, then put it back.
  long page = sysconf(_SC_PAGESIZE);
  auto* tag = pool->tags() + index;
  // mprotect needs an address on a page boundary, so the low bits are cleared: with 4096-byte
  // pages, 0x5123 becomes 0x5000. One page is enough, since a single tag byte is written.
  void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(tag) & ~static_cast<std::uintptr_t>(page - 1));
  ASSERT_EQ(mprotect(start, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE), 0);
  *tag &= ~CONSTANT_RESOLVED;
  std::vector<std::string> problems = romCheckImage(*romImage());
  *tag |= CONSTANT_RESOLVED;
  mprotect(start, static_cast<std::size_t>(page), PROT_READ);
  // The results are judged after the tag and the page protection are back, so a failed assertion
  // does not leave a damaged pool for later tests. Exactly one problem is expected: one cleared
  // bit must not set off further reports.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "class java/util/Vector: pool entry " + std::to_string(index) + " unresolved");
}

TEST_F(RomImageTest, DumpListsTheLibrary) {
  ProgramRun dump = runProgram(QUOR_ROMDUMP);
  ASSERT_EQ(dump.code, 0) << dump.output;
  for (const std::string& name : libraryClassNames()) {
    // The space after the name ends the match, so java/lang/StringBuffer cannot stand in for
    // java/lang/String.
    EXPECT_NE(dump.output.find("class " + name + " "), std::string::npos) << name;
  }
  EXPECT_NE(dump.output.find("  field value [C flags 0x08002 slot 0\n"), std::string::npos);
  EXPECT_NE(dump.output.find("  method main([Ljava/lang/String;)V flags 0x0d009"), std::string::npos);
  EXPECT_NE(dump.output.find("array [Ljava/lang/String; key 0x"), std::string::npos);
}

TEST_F(RomImageTest, ImageRecordsFollowTheLibrary) {
  WellKnownClasses* known = wellKnownClasses();
  EXPECT_EQ(fromVmWord<ClassRecord>(known->string), byName("java/lang/String"));
  ClassRecord* object = byName("java/lang/Object");
  // A zero word means there is no superclass.
  EXPECT_EQ(object->superclass.word, 0u);
  // Object needs no static initialiser, so it is ready from the start and carries the flag that
  // says so.
  EXPECT_EQ(object->status, CLASS_READY);
  EXPECT_TRUE(object->accessFlags & CLASS_NO_INIT);
  // System has a static initialiser: it starts VERIFIED.
  ClassRecord* system = byName("java/lang/System");
  EXPECT_EQ(system->status, CLASS_VERIFIED);
  EXPECT_FALSE(system->accessFlags & CLASS_NO_INIT);
  // Fields natives read by position.
  struct Layout {
    const char* clazz;
    const char* field;
    const char* type;
    std::uint32_t slot;
  };
  const Layout layouts[] = {
      {"java/lang/String", "value", "[C", 0},       {"java/lang/String", "offset", "I", 1},
      {"java/lang/String", "count", "I", 2},        {"java/lang/StringBuffer", "shared", "Z", 2},
      {"java/lang/Thread", "threadQ", "Ljava/lang/Object;", 1}, {"java/lang/Thread", "name", "[C", 3},
      {"java/lang/Throwable", "detailMessage", "Ljava/lang/String;", 0},
      {"java/lang/Throwable", "backtrace", "Ljava/lang/Object;", 1}, {"java/lang/ref/Reference", "gcReserved", "I", 1},
      {"java/util/Hashtable", "threshold", "I", 2}, {"java/util/HashtableEntry", "next", "Ljava/util/HashtableEntry;", 3},
  };
  for (const Layout& l : layouts) {
    // The key joins name and type, so a field that kept its name but changed its type is not found
    // and fails here. A field that merely moved fails on the slot below.
    FieldRecord* f = lookupFieldByKey(byName(l.clazz), nameAndTypeKeyOf(l.field, l.type));
    ASSERT_NE(f, nullptr) << l.clazz << "." << l.field;
    EXPECT_EQ(f->slot, l.slot) << l.clazz << "." << l.field;
  }
  // Member lookup walks the superclass chain; a private method is invisible to another class.
  MethodRecord* write = lookupMethodByKey(byName("java/io/PrintStream"), nameAndTypeKeyOf("write", "([B)V"), nullptr);
  ASSERT_NE(write, nullptr);
  // The method is asked for on PrintStream but its record belongs to OutputStream, which shows
  // that the walk went up to the superclass.
  EXPECT_EQ(write->clazz.get(), byName("java/io/OutputStream"));
  std::uint32_t lastIndex = nameAndTypeKeyOf("lastIndexOfChar", "(II)I");
  EXPECT_NE(lookupMethodByKey(byName("java/lang/String"), lastIndex, nullptr), nullptr);
  // The third argument is the class that asks. With null the private method is found, while asking
  // as Vector hides it.
  EXPECT_EQ(lookupMethodByKey(byName("java/lang/String"), lastIndex, byName("java/util/Vector")), nullptr);
  MethodRecord* custom = runCustomCodeMethod();
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(*fromVmWord<std::uint8_t>(custom->code), 0xdf);
}

TEST_F(RomImageTest, RestartBringsBackTheProgramFileState) {
  ClassRecord* system = byName("java/lang/System");
  FieldRecord* out = lookupFieldByKey(system, nameAndTypeKeyOf("out", "Ljava/io/PrintStream;"));
  ASSERT_NE(out, nullptr);
  // The statics are set up before anything is read, because the count in the static block is part
  // of what is compared later.
  resetRomStatics();
  // For a static field the slot word holds the address of the value, unlike the small slot numbers
  // of instance fields.
  auto* slot = fromVmWord<std::uint32_t>(out->slot);
  EXPECT_EQ(*slot, 0u);
  std::uint32_t staticCount = fromVmWord<std::uint32_t>(romImage()->staticBlock)[0];
  EXPECT_GE(staticCount, 1u);
  // A run: statics and status change, names, classes and strings are added.
  *slot = 0x1234;
  system->status = CLASS_READY;
  ClassRecord* added = classRecordForName("app/Main", 8);
  ASSERT_NE(added, nullptr);
  NameEntry* name = lookupOrAddNameC("app only name");
  // The last argument chooses between adding a missing string and merely looking it up. The same
  // call with false is used below to show that the string is gone.
  JavaString* text = internString("app only text", 13, true);
  ASSERT_NE(text, nullptr);
  // The name entry lies in the heap block. The next start replaces the heap, so a table that kept
  // this entry would point into old memory.
  ASSERT_TRUE(isInHeapBlock(name));
  // VM end: the tables lose the run's entries and the statics stop being roots.
  purgeRuntimeTableEntries();
  EXPECT_EQ(byName("app/Main"), nullptr);
  EXPECT_EQ(internString("app only text", 13, false), nullptr);
  EXPECT_EQ(fromVmWord<std::uint32_t>(romImage()->staticBlock)[0], 0u);
  // The purge must remove the run's entries alone: library classes stay in the table.
  EXPECT_NE(byName("java/lang/String"), nullptr);
  // Next start: the data sections as the program file holds them, then the ROM statics.
  test::resetVmDataSections();
  test::startFreshHeap(256 * 1024);
  resetRomStatics();
  // The pointers system and slot lead into the image, so they remain usable across the restart.
  // The heap-held records of the run are not touched again.
  EXPECT_EQ(system->status, CLASS_VERIFIED);
  EXPECT_EQ(*slot, 0u);
  EXPECT_EQ(fromVmWord<std::uint32_t>(romImage()->staticBlock)[0], staticCount);
  EXPECT_TRUE(romCheckImage(*romImage()).empty());
}

// Runs the real romizer on a private copy of the library classes with the fixture classes laid
// over it. Each test varies the native table or the class files and then checks the exit status,
// the messages and the generated image.s.
class RomizerBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's directory.
    // Whatever an earlier process with the same id left there is removed first.
    dir_ = fs::temp_directory_path() / ("romizer_test_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "classes");
    fs::copy(QUOR_JAVALIB_CLASSES, dir_ / "classes", fs::copy_options::recursive);
    fs::copy(QUOR_ROMIZER_FIXTURES, dir_ / "classes", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The extra text goes at the end of the command line, so it needs its own leading space. A
  // further --natives there is used together with the library's table.
  ProgramRun romize(const std::string& extra) {
    // The library's own natives are bound by its table; the fixture's are the test's business.
    return runProgram(std::string(QUOR_ROMIZER) + " --classes " + (dir_ / "classes").string() + " --output " +
                      (dir_ / "image.s").string() + " --natives " QUOR_LIBRARY_NATIVES + extra);
  }
  fs::path dir_;
};

TEST_F(RomizerBinding, NativeWithoutAFunctionStopsTheBuild) {
  ProgramRun run = romize("");
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("romizer: error: unbound natives:\n  native method fixture/NativeHolder.twice(I)I has no function"),
            std::string::npos)
      << run.output;
  // No image may appear after an error, or a later build step could pick up an incomplete one.
  EXPECT_FALSE(fs::exists(dir_ / "image.s"));
}

TEST_F(RomizerBinding, BoundNativeGetsItsSymbolAndBucketRoomIsReported) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the romizer reads it. The first line checks that comment lines are accepted.
  std::ofstream(dir_ / "natives.txt") << "# test table\nfixture/NativeHolder twice (I)I fixtureTwice\n";
  ProgramRun run = romize(" --natives " + (dir_ / "natives.txt").string());
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find(" natives bound"), std::string::npos);
  EXPECT_NE(run.output.find("class table bucket 31: "), std::string::npos);
  EXPECT_NE(run.output.find("room for "), std::string::npos);
  std::ifstream image(dir_ / "image.s");
  std::string text((std::istreambuf_iterator<char>(image)), {});
  // The symbol is written as a word of the assembly text, so the linker fills in the function's
  // address.
  EXPECT_NE(text.find("  .long fixtureTwice\n"), std::string::npos);
}

TEST_F(RomizerBinding, MalformedNativeTableIsRefused) {
  std::ofstream(dir_ / "natives.txt") << "fixture/NativeHolder twice\n";
  ProgramRun run = romize(" --natives " + (dir_ / "natives.txt").string());
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("natives.txt:1: expected: class name descriptor symbol"), std::string::npos) << run.output;
}

TEST_F(RomizerBinding, BrokenClassFileIsNamed) {
  // Writing a C string stops at its zero byte, so the file holds just the four magic bytes and
  // ends before the version.
  std::ofstream(dir_ / "classes" / "Broken.class") << "\xCA\xFE\xBA\xBE\x00";
  ProgramRun run = romize("");
  EXPECT_EQ(run.code, 1);
  // The fixture's native is unbound in this run too and would also give status 1, so the message
  // is what shows that the class file was the cause.
  EXPECT_NE(run.output.find("Broken.class: truncated class file"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace quor
