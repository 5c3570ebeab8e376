// A MIDlet compiled by ecj for CLDC 1.1, packed into "/app.jar" and loaded into class
// records: found, superclass from the library linked, members and statics laid out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "vm/classfile/class_loader.h"
#include "vm/classfile/class_path.h"
#include "vm/classfile/mem_stream.h"
#include "vm/tests/vm_test_support.h"
#include "vm/tests/zip_builder.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// Runs the ecj compiler on a small MIDlet source, zips the two classes it writes and loads them
// through the class loader of a started VM. The fixture does the outside work in order: compile,
// zip, start the VM, register the archive, set the class path. The test then loads HelloMidlet and
// reads its record, and after that does the same for Counter. Several parts of the source exist
// for one check each: GREETING for a ConstantValue, stamp for a static initialiser, the loop for a
// stack map.
const char* const kMidletSource = R"(
public class HelloMidlet extends javax.microedition.midlet.MIDlet {
  static final String GREETING = "Hello from startApp";
  static int started;
  static long stamp = 42L;
  private Counter counter = new Counter();
  protected void startApp() {
    System.out.println(GREETING);
    for (int i = 0; i < 3; i++) counter.add(i);
    started++;
    notifyDestroyed();
  }
  protected void pauseApp() {}
  protected void destroyApp(boolean unconditional) {}
}
class Counter {
  private int total;
  void add(int n) { total += n; }
}
)";

// The library's classes, next to the test programs in the build tree.
fs::path libraryJar() {
  // The first parent_path drops the program's own name and the next two climb two directories, so
  // /b/vm/tests/prog leads to /b/javalib/classes.jar.
  return fs::canonical("/proc/self/exe").parent_path().parent_path().parent_path() / "javalib" / "classes.jar";
}

// A file that cannot be opened gives an empty result, not an error.
test::Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return test::Bytes(std::istreambuf_iterator<char>(in), {});
}

class EcjMidletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip comes before dir_ is set. TearDown still runs after a skip, finds dir_ empty and
    // removes nothing.
    if (!fs::exists(libraryJar()) || std::system("ecj -version > /dev/null 2>&1") != 0) {
      GTEST_SKIP() << "ecj or the library classes are not available";
    }
    // The process id keeps test programs that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("cls_ecj_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // The stream is a temporary, destroyed at the end of this statement, so the source is flushed
    // and closed before ecj reads it.
    std::ofstream(dir_ / "HelloMidlet.java") << kMidletSource;
    // The boot class path makes ecj resolve MIDlet and the java/lang classes in the VM's own
    // library, not in those of the host's Java.
    std::string command = "ecj -nowarn -source 1.3 -target cldc1.1 -bootclasspath " + libraryJar().string() +
                          " -d " + dir_.string() + " " + (dir_ / "HelloMidlet.java").string() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<test::ZipEntry> entries = {{"META-INF/", {}, 0}};
    // ecj writes one class file per class, so Counter has its own file although it shares a source
    // with HelloMidlet.
    for (const char* name : {"HelloMidlet", "Counter"}) {
      entries.push_back({std::string(name) + ".class", readFile(dir_ / (std::string(name) + ".class")), 8});
    }
    jar_ = test::buildZip(entries);
    test::startVmWithOneThread();
    omMemStream_resetAll();
    // The archive must be registered before initClassPath names it. Its bytes stay in the member
    // jar_, so the pointer handed over holds for the whole test.
    ASSERT_GT(omMemStream_register("/app.jar", jar_.data(), nullptr, static_cast<std::uint32_t>(jar_.size())), 0);
    initClassPath("/app.jar");
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  fs::path dir_;
  test::Bytes jar_;
};

// Compares the name's key alone and not the signature, so of several overloads the first in the
// table is returned. A class without a method table gives nullptr.
MethodRecord* methodNamed(ClassRecord* clazz, const char* name) {
  auto* table = fromVmWord<MethodTable>(clazz->methodTable);
  std::uint16_t key = nameKeyOf(name, 0, static_cast<std::uint32_t>(std::strlen(name)));
  for (std::uint32_t i = 0; table && i < table->count; ++i) {
    if (table->methods[i].nameKey() == key) return &table->methods[i];
  }
  return nullptr;
}

TEST_F(EcjMidletTest, MidletClassesLoadFromTheApplicationArchive) {
  ClassRecord* midlet = classRecordForName("HelloMidlet", 11);
  // The inner guard turns a Java throwable into a value, 0 for none; the outer one turns an end of
  // the run into an exit code.
  int code = runInExitFrame([&] {
    EXPECT_EQ(catchVmThrow([&] { loadClassWithSuperclasses(midlet); }), 0u);
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(midlet->status, CLASS_LINKED);
  ClassRecord* super = midlet->superclass.get();
  ASSERT_NE(super, nullptr);
  char name[64];
  EXPECT_STREQ(getClassNameBuffer(super, name, sizeof name), "javax/microedition/midlet/MIDlet");
  EXPECT_GE(super->status, CLASS_LINKED);
  EXPECT_EQ(midlet->accessFlags & CLASS_FROM_APP_ARCHIVE, CLASS_FROM_APP_ARCHIVE);
  for (const char* method : {"<init>", "<clinit>", "startApp", "pauseApp", "destroyApp"}) {
    EXPECT_NE(methodNamed(midlet, method), nullptr) << method;
  }
  // The exact comparison also proves that no other flag is set. The method exists because stamp
  // has an initialiser and is not final.
  EXPECT_EQ(methodNamed(midlet, "<clinit>")->accessFlags, ACC_STATIC | METHOD_RESULT_VOID);
  EXPECT_NE(methodNamed(midlet, "startApp")->stackMaps, 0u) << "the loop leaves a StackMap";
  // The one instance field is the reference counter, which adds one word to the superclass's size.
  EXPECT_EQ(midlet->instanceSize, super->instanceSize + 1);
  // Statics: GREETING and the long; started is an int; references first.
  auto* statics = fromVmWord<std::uint32_t>(midlet->staticStorage);
  ASSERT_NE(statics, nullptr);
  // The first word counts the references that follow. Only GREETING is one; started and stamp are
  // plain numbers.
  EXPECT_EQ(statics[0], 1u);
  EXPECT_NE(statics[1], 0u) << "GREETING from its ConstantValue";
  // Counter is found through the constant pool and loads on its own.
  ClassRecord* counter = findClassRecordByName("Counter", 7);
  ASSERT_NE(counter, nullptr);
  // Loading HelloMidlet made a record for Counter but did not load it.
  EXPECT_EQ(counter->status, CLASS_RAW);
  runInExitFrame([&] { EXPECT_EQ(catchVmThrow([&] { loadClassWithSuperclasses(counter); }), 0u); });
  EXPECT_EQ(counter->status, CLASS_LINKED);
  EXPECT_EQ(counter->instanceSize, 1);
}

}  // namespace
}  // namespace quor
