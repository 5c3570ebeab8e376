// Loading a JAR's classes into class records: superclasses first, linking from the
// top down, and failures that leave nothing half-loaded.
#include "vm/classfile/class_loader.h"

#include <gtest/gtest.h>

#include "vm/classfile/class_parser.h"
#include "vm/classfile/class_path.h"
#include "vm/classfile/class_restriction.h"
#include "vm/classfile/mem_stream.h"
#include "vm/tests/class_file_builder.h"
#include "vm/tests/vm_test_support.h"
#include "vm/tests/zip_builder.h"

namespace quor {
namespace {

using test::ClassFileBuilder;

// Builds small class files in memory, zips them as "/app.jar" and asks the loader for one of them
// by name. A test calls useArchive first, then load, then reads the records, the thrown object or
// the captured alerts. Failures come in two kinds that the tests keep apart: a Java throwable,
// after which the records are raw and can be loaded again, and an end of the run with exit code
// 127 and an alert text. Every test begins with a VM start, no registered streams and no alerts.
class ClassLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startVmWithOneThread();
    omMemStream_resetAll();
    test::capturedAlerts().clear();
    setVmAlertSink(test::captureAlert);
  }
  void TearDown() override { setVmAlertSink(nullptr); }

  // The two lists run in parallel: classes[i] is stored as names[i] plus ".class", so names must
  // be at least as long as classes. A failed ASSERT leaves only this helper, with the class path
  // not set, and the calling test goes on.
  void useArchive(std::vector<ClassFileBuilder> classes, std::vector<std::string> names) {
    std::vector<test::ZipEntry> entries;
    for (std::size_t i = 0; i < classes.size(); ++i) entries.push_back({names[i] + ".class", classes[i].build(), 8});
    jar_ = test::buildZip(entries);
    ASSERT_GT(omMemStream_register("/app.jar", jar_.data(), nullptr, static_cast<std::uint32_t>(jar_.size())), 0);
    initClassPath("/app.jar");
  }

  // Gives a record even for a name that has no class file, which lets tests read the status of
  // app/Gone.
  static ClassRecord* record(const char* name) {
    return classRecordForName(name, static_cast<std::uint32_t>(std::strlen(name)));
  }

  // 0 when loaded; else the thrown throwable (exit 127 ends as a failure).
  static std::uint32_t load(ClassRecord* clazz, int* exitCode = nullptr) {
    std::uint32_t thrown = 0;
    // When the run ends inside the loader the assignment is skipped and thrown stays 0. A test
    // that expects such an end must therefore pass exitCode and look at the code, not at the
    // result.
    int code = runInExitFrame([&] { thrown = catchVmThrow([&] { loadClassWithSuperclasses(clazz); }); });
    if (exitCode) *exitCode = code;
    else {
      EXPECT_EQ(code, 0) << test::capturedAlerts();
    }
    return thrown;
  }

  static std::string messageOf(std::uint32_t thrown) {
    char text[512];
    JavaString* m = throwableMessage(fromVmWord<JavaObject>(thrown));
    return m ? getStringContentsSafely(m, text, sizeof text) : "<none>";
  }

  test::Bytes jar_;
};

// One protected int, so an instance takes one word and a subclass's own fields start at slot 1.
ClassFileBuilder base() {
  ClassFileBuilder b("app/Base");
  b.fields = {{0x0004, "id", "I"}};
  b.methods.push_back({0x0001, "<init>", "()V"});
  return b;
}

ClassFileBuilder hello(const char* super = "app/Base") {
  ClassFileBuilder b("app/Hello", super);
  // The constant must enter the pool first, since the field SEVEN refers to it by the index
  // returned here.
  std::uint16_t seven = b.integer(7);
  // The static SEVEN stands between the instance fields a and b to show that it takes no instance
  // slot.
  b.fields = {{0x0002, "when", "J"}, {0x0002, "a", "I"}, {0x001A, "SEVEN", "I", seven}, {0x0002, "b", "I"}};
  b.methods.push_back({0x0001, "<init>", "()V"});
  b.methods.push_back({0x0001, "startApp", "()V"});
  return b;
}

TEST_F(ClassLoaderTest, AClassAndItsSuperclassAreLoadedAndLinked) {
  // Only app/Hello is asked for below; app/Base gets loaded because it is the superclass.
  useArchive({hello(), base()}, {"app/Hello", "app/Base"});
  ClassRecord* helloClass = record("app/Hello");
  ASSERT_EQ(load(helloClass), 0u);
  ClassRecord* baseClass = record("app/Base");
  EXPECT_EQ(helloClass->status, CLASS_LINKED);
  EXPECT_EQ(baseClass->status, CLASS_LINKED);
  EXPECT_EQ(helloClass->superclass.get(), baseClass);
  EXPECT_EQ(helloClass->accessFlags & CLASS_FROM_APP_ARCHIVE, CLASS_FROM_APP_ARCHIVE);
  EXPECT_EQ(baseClass->instanceSize, 1);
  // One inherited word for id, two for the long when, and one each for a and b: 1 + 2 + 1 + 1 = 5.
  EXPECT_EQ(helloClass->instanceSize, 5);
  auto* fields = fromVmWord<FieldTable>(helloClass->fieldTable);
  EXPECT_EQ(fields->fields[0].slot, 1u);  // the long after Base.id
  // The long fills slots 1 and 2, so a follows at 3 and b at 4.
  EXPECT_EQ(fields->fields[1].slot, 3u);
  EXPECT_EQ(fields->fields[3].slot, 4u);
  // For a static field, slot holds the address of its storage, not an index into the instance.
  EXPECT_EQ(*fromVmWord<std::uint32_t>(fields->fields[2].slot), 7u);
  auto* methods = fromVmWord<MethodTable>(helloClass->methodTable);
  EXPECT_NE(lookupMethodByKey(helloClass, methods->methods[1].nameTypeKey, helloClass), nullptr);
}

TEST_F(ClassLoaderTest, MissingSuperclassLeavesNothingHalfLoaded) {
  useArchive({hello("app/Gone")}, {"app/Hello"});
  ClassRecord* helloClass = record("app/Hello");
  // The second attempt must fail just as the first did. A record left partly loaded by the first
  // would take another path.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::uint32_t thrown = load(helloClass);
    ASSERT_NE(thrown, 0u) << attempt;
    // Finding the name at position 0 is a prefix test: the message begins with the class asked
    // for, not with the missing superclass.
    EXPECT_EQ(messageOf(thrown).rfind("app/Hello", 0), 0u) << messageOf(thrown);
    EXPECT_EQ(helloClass->status, CLASS_RAW);
    EXPECT_EQ(record("app/Gone")->status, CLASS_RAW);
  }
}

TEST_F(ClassLoaderTest, AFailureAboveReturnsTheWholeChainToRaw) {
  // The chain is Hello, Base, Top, and Top has no file, so the failure comes two levels above the
  // class asked for.
  ClassFileBuilder middle("app/Base", "app/Top");
  useArchive({hello(), middle}, {"app/Hello", "app/Base"});
  ClassRecord* helloClass = record("app/Hello");
  ASSERT_NE(load(helloClass), 0u);
  for (const char* name : {"app/Hello", "app/Base", "app/Top"}) EXPECT_EQ(record(name)->status, CLASS_RAW) << name;
  ASSERT_NE(load(helloClass), 0u) << "a second load meets raw classes again";
}

TEST_F(ClassLoaderTest, LinkageErrorsEndTheRun) {
  ClassFileBuilder finalBase = base();
  // Public, final and super: 0x0001 + 0x0010 + 0x0020.
  finalBase.flags = 0x0031;
  // Each names the other as its superclass, so a walk up the chain would not reach an end.
  ClassFileBuilder loopA("app/A", "app/B"), loopB("app/B", "app/A");
  ClassFileBuilder badInterface("app/I", "app/Base");
  // Public, interface and abstract. An interface must have java/lang/Object as its superclass, and
  // this one names app/Base.
  badInterface.flags = 0x0601;
  // Array records lie where the walk up the chain would read a class record's fields.
  ClassFileBuilder intArrayBase("app/Hello", "[I"), selfArrayBase("app/Hello", "[Lapp/Hello;"),
      objectArrayBase("app/Hello", "[Ljava/lang/Object;");
  struct Case {
    std::vector<ClassFileBuilder> classes;
    std::vector<std::string> names;
    const char* load;
    const char* alert;
  };
  std::vector<Case> cases = {
      {{hello(), finalBase}, {"app/Hello", "app/Base"}, "app/Hello",
       "ALERT: java/lang/VerifyError: Class extends a final class.\n"},
      {{loopA, loopB}, {"app/A", "app/B"}, "app/A", "ALERT: java/lang/ClassCircularityError.\n"},
      {{badInterface, base()}, {"app/I", "app/Base"}, "app/I", "ALERT: java/lang/ClassFormatError: Bad superclass.\n"},
      {{intArrayBase}, {"app/Hello"}, "app/Hello", "ALERT: java/lang/ClassFormatError: Bad superclass.\n"},
      {{selfArrayBase}, {"app/Hello"}, "app/Hello", "ALERT: java/lang/ClassFormatError: Bad superclass.\n"},
      {{objectArrayBase}, {"app/Hello"}, "app/Hello", "ALERT: java/lang/ClassFormatError: Bad superclass.\n"},
  };
  for (Case& c : cases) {
    // Called by hand because the cases reuse the names app/Hello and "/app.jar", and each must
    // start without the previous case's stream and after a new VM start.
    SetUp();
    useArchive(c.classes, c.names);
    test::capturedAlerts().clear();
    int code = 0;
    // Passing the code also turns off load's own check that the run did not end.
    load(record(c.load), &code);
    EXPECT_EQ(code, 127) << c.alert;
    EXPECT_EQ(test::capturedAlerts(), c.alert);
  }
}

TEST_F(ClassLoaderTest, AMissingFileRaisesByTheClassLoadSwitch) {
  useArchive({base()}, {"app/Base"});
  struct Case {
    bool forName;
    const char* thrownClass;
  };
  // The last case returns to the first setting, which proves that the switch works in both
  // directions and that nothing of the exception case remains.
  for (const Case& c : {Case{false, "java/lang/NoClassDefFoundError"}, Case{true, "java/lang/ClassNotFoundException"},
                        Case{false, "java/lang/NoClassDefFoundError"}}) {
    setClassLoadSwitch(c.forName);
    ClassRecord* missing = record("app/Missing");
    std::uint32_t thrown = load(missing);
    ASSERT_NE(thrown, 0u);
    char name[64];
    EXPECT_STREQ(getClassNameBuffer(fromVmWord<JavaObject>(thrown)->clazz.get(), name, sizeof name), c.thrownClass);
    EXPECT_EQ(messageOf(thrown), "app/Missing");
    // The same name is asked for in each round, so the record must be raw again for the next one.
    EXPECT_EQ(missing->status, CLASS_RAW);
  }
}

TEST_F(ClassLoaderTest, SystemPackageClassFromTheApplicationArchiveEndsTheRun) {
  ClassFileBuilder intruder("java/lang/Intruder");
  useArchive({intruder}, {"java/lang/Intruder"});
  int code = 0;
  load(record("java/lang/Intruder"), &code);
  EXPECT_EQ(code, 127);
  // The two alerts must come in this order: the first names the class and its package, the second
  // gives the refusal.
  EXPECT_EQ(test::capturedAlerts(),
            "ALERT: the application's class java/lang/Intruder lies in the system package java/lang/\n"
            "ALERT: Cannot load system package from Jar\n");
  // The details of the refusal can still be read after the run has ended.
  EXPECT_STREQ(lastInternalPackageRefusal().usedClass, "java/lang/Intruder") << "kept for the handset's notice";
  EXPECT_TRUE(lastInternalPackageRefusal().systemPackage);
}

}  // namespace
}  // namespace quor
