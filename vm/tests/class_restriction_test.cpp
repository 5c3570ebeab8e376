// Internal packages and restricted classes.
#include "vm/classfile/class_restriction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/classfile/class_loader.h"
#include "vm/classfile/class_path.h"
#include "vm/classfile/mem_stream.h"
#include "vm/execution/class_init.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/resolution.h"
#include "vm/platform/RkPlatformServices.h"
#include "vm/tests/class_file_builder.h"
#include "vm/tests/vm_test_support.h"
#include "vm/tests/zip_builder.h"

namespace quor {
namespace {

// Checks two separate rules about which classes may be used. Naming a class of an internal package
// ends the run with code 127, while a restricted class raises a Java exception that the program
// can catch, and only while setClassRestriction is on. The lists are global and grow with each
// registration, so SetUp resets both kinds before a test adds its own. The tests call the checks
// directly first, then reach them through resolution, initialisation and the loading of a class
// from an archive.
class ClassRestrictionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startVmWithOneThread();
    resetInternalPackageLists();
    resetClassRestriction();
    test::capturedAlerts().clear();
    setVmAlertSink(test::captureAlert);
  }
  void TearDown() override { setVmAlertSink(nullptr); }
};

TEST_F(ClassRestrictionTest, PackageListMatching) {
  static const char* const list[] = {"", "javax.bluetooth", "com/x/Exact", nullptr};
  struct Case {
    const char* name;
    int matches;
  };
  // Entries are plain prefixes with dots and slashes treated alike, and there is no package
  // boundary: javax.bluetooth also matches javax/bluetoothx/Foo. A name shorter than the entry,
  // such as com/x/Exac, does not match.
  const Case cases[] = {{"javax/bluetooth/LocalDevice", 1}, {"javax/bluetoothx/Foo", 1}, {"javax.bluetooth.L", 1},
                        {"javax/blue", 0},                  {"com/x/Exact", 1},          {"com/x/ExactlyMore", 1},
                        {"com/x/Exac", 0},                  {"Other", 0}};
  for (const Case& c : cases) EXPECT_EQ(classNameInPackageList(list, c.name), c.matches) << c.name;
  EXPECT_EQ(classNameInPackageList(nullptr, "a"), 0);
  EXPECT_EQ(classNameInPackageList(list, nullptr), 0);
}

TEST_F(ClassRestrictionTest, RestrictionAppliesOnlyWhileOn) {
  static const char* const list[] = {"java/util/Vector", nullptr};
  omClassAccessRestriction(list);
  ClassRecord* vector = classRecordForName("java/util/Vector", 16);
  ClassRecord* string = classRecordForName("java/lang/String", 16);
  EXPECT_EQ(catchVmThrow([&] { checkRestrictedClass(vector); }), 0u);
  // Registering a list has no effect until this switch is on; the same call that returned 0 above,
  // meaning nothing was thrown, must now throw.
  setClassRestriction(1);
  EXPECT_NE(catchVmThrow([&] { checkRestrictedClass(vector); }), 0u);
  EXPECT_EQ(catchVmThrow([&] { checkRestrictedClass(string); }), 0u);
}

TEST_F(ClassRestrictionTest, TableLimits) {
  static const char* const list[] = {"a/", nullptr};
  int code = runInExitFrame([&] {
    for (int i = 0; i < kRestrictedTableSlots; ++i) omClassAccessRestriction(list);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(runInExitFrame([&] { omClassAccessRestriction(list); }), -1);
  // Empties the table, so that the null argument is judged alone. The two failures differ: a full
  // table exits with -1, a null list with 127 and an alert.
  resetClassRestriction();
  EXPECT_EQ(runInExitFrame([&] { omClassAccessRestriction(nullptr); }), 127);
  EXPECT_NE(test::capturedAlerts().find("ALERT: omClassAccessRestriction: classNameTable is null."), std::string::npos);
}

TEST_F(ClassRestrictionTest, InternalPackageUse) {
  static const char* const extra[] = {"com.vendor.secret", nullptr};
  addInternalPackageList(extra);
  struct Case {
    const char* name;
    int exitCode;
  };
  // The first name is refused without being in the added list, so the added list extends the
  // built-in one rather than replacing it.
  const Case cases[] = {{"jp/co/dovra/cldc/Util", 127}, {"com/vendor/secret/K", 127}, {"com/vendor/open/K", 0},
                        {"java/lang/Object", 0}};
  for (const Case& c : cases) {
    test::capturedAlerts().clear();
    EXPECT_EQ(runInExitFrame([&] { checkInternalPackageUse(c.name); }), c.exitCode) << c.name;
    EXPECT_EQ(test::capturedAlerts().find("Cannot use class in Ombrel internal package") != std::string::npos,
              c.exitCode == 127);
  }
}

// While restriction is on, a withheld class looks absent where an application meets it
// first: resolving a class entry that names it, and initialising it. The error has no
// message; the console names the class once, with the handset or the application's kind
// as the reason. Nothing is resolved or initialised on the way.
TEST_F(ClassRestrictionTest, ResolutionAndInitialisationRefuseARestrictedClass) {
  static const char* const list[] = {"java.util.Vector", "app/Withheld", nullptr};
  static const char* const hidden[] = {"java.util.Hashtable", nullptr};
  // The porting layer's hidden-class list, as the GUI builds it from the project.
  static const char* const* hiddenList = hidden;
  RkSetHiddenClassListSource([] { return hiddenList; });
  // The reset must run while the source is installed: Hashtable is still refused later, when the
  // source is gone, so the list is taken up here. It must also come before
  // omClassAccessRestriction, as it empties the table of registered lists.
  resetClassRestriction();
  RkSetHiddenClassListSource(nullptr);
  omClassAccessRestriction(list);
  auto* pool = reinterpret_cast<ConstantPool*>(allocPermanent(ConstantPool::wordsFor(3)));
  pool->count = 3;
  auto hasMessage = [](std::uint32_t thrown) { return throwableMessage(fromVmWord<JavaObject>(thrown)) != nullptr; };
  // The restricted pass comes first, so the second pass also proves that a refusal left nothing
  // behind: the same classes then resolve and initialise normally.
  for (int on : {1, 0}) {
    SCOPED_TRACE(on);
    test::capturedAlerts().clear();
    setClassRestriction(on);
    ClassRecord* vector = getClass("java/util/Vector");
    ClassRecord* hashtable = getClass("java/util/Hashtable");
    for (std::uint32_t index : {1u, 2u}) pool->tags()[index] = CONSTANT_Class;
    pool->entry(1) = toVmWord(vector);
    pool->entry(2) = toVmWord(hashtable);
    ClassRecord* resolved = nullptr;
    std::uint32_t thrown = catchVmThrow([&] { resolved = resolveClassEntry(pool, 1, nullptr); });
    // A second attempt must throw again, yet the expected console text below holds just one line
    // for Vector.
    std::uint32_t again = catchVmThrow([&] { resolveClassEntry(pool, 1, nullptr); });
    std::uint32_t hiddenThrown = catchVmThrow([&] { resolveClassEntry(pool, 2, nullptr); });
    ClassRecord* withheld = classRecordForName("app/Withheld", 12);
    withheld->superclass.set(getClass("java/lang/Object"));
    // The record is made by name, not loaded from a class file, so its superclass and status are
    // set by hand. Starting at CLASS_VERIFIED leaves initialisation as the step under test.
    withheld->status = CLASS_VERIFIED;
    std::uint32_t initThrown = catchVmThrow([&] { ensureClassInitialized(withheld); });
    if (on) {
      for (std::uint32_t t : {thrown, again, hiddenThrown, initThrown}) {
        ASSERT_NE(t, 0u);
        EXPECT_EQ(test::classNameOf(t), "java/lang/NoClassDefFoundError");
        EXPECT_FALSE(hasMessage(t));
      }
      EXPECT_FALSE(pool->tag(1) & CONSTANT_RESOLVED);
      EXPECT_FALSE(pool->tag(2) & CONSTANT_RESOLVED);
      EXPECT_EQ(withheld->status, CLASS_VERIFIED);
      // The lines follow the order of first refusal. The reason depends on the list that matched:
      // the registered one for Vector and Withheld, the hidden one for Hashtable.
      EXPECT_EQ(test::capturedAlerts(),
                "ALERT: Cannot use class java/util/Vector: applications of this kind may not use it\n"
                "ALERT: Cannot use class java/util/Hashtable: the project's handset does not have it\n"
                "ALERT: Cannot use class app/Withheld: applications of this kind may not use it\n");
    } else {
      for (std::uint32_t t : {thrown, again, hiddenThrown, initThrown}) EXPECT_EQ(t, 0u);
      EXPECT_EQ(resolved, vector);
      EXPECT_EQ(withheld->status, CLASS_READY);
      EXPECT_EQ(test::capturedAlerts(), "");
    }
  }
}

// An application that tries many withheld classes, each many times, gets an exception
// every time but only the first few classes named on the console, each once.
TEST_F(ClassRestrictionTest, TheConsoleNamesAFewRefusedClassesOnce) {
  static const char* const list[] = {"app/W", nullptr};
  omClassAccessRestriction(list);
  setClassRestriction(1);
  std::vector<ClassRecord*> classes;
  for (int i = 0; i < 20; ++i) {
    std::string name = "app/W" + std::to_string(i);
    classes.push_back(classRecordForName(name.c_str(), static_cast<std::uint32_t>(name.size())));
  }
  int refused = 0;
  for (int round = 0; round < 50; ++round)
    for (ClassRecord* clazz : classes) refused += catchVmThrow([&] { checkRestrictedClass(clazz); }) != 0;
  EXPECT_EQ(refused, 50 * 20);
  std::string expected;
  // The prefix app/W matches all 20 classes, and 50 rounds give 1000 exceptions, but only app/W0
  // to app/W7 are named. The limit caps console lines, not refusals.
  for (int i = 0; i < 8; ++i)
    expected += "ALERT: Cannot use class app/W" + std::to_string(i) + ": applications of this kind may not use it\n";
  EXPECT_EQ(test::capturedAlerts(), expected);
  // A new run names them again.
  resetClassRestriction();
  // The reset dropped the list along with the record of named classes, so the list is registered
  // again. app/W19 was past the limit of 8 before and is now the first to be named.
  omClassAccessRestriction(list);
  setClassRestriction(1);
  test::capturedAlerts().clear();
  EXPECT_NE(catchVmThrow([&] { checkRestrictedClass(classes[19]); }), 0u);
  EXPECT_EQ(test::capturedAlerts(), "ALERT: Cannot use class app/W19: applications of this kind may not use it\n");
}

// A class from "/app.jar" whose method reference names an internal class ends the run;
// the same class from another archive loads.
TEST_F(ClassRestrictionTest, ApplicationReferenceToAnInternalPackage) {
  test::ClassFileBuilder b("app/Sneaky");
  b.methods.push_back({0x0001, "<init>", "()V"});
  // A Methodref jp/co/dovra/cldc/Util.run()V in the pool.
  std::uint16_t target = b.classRef("jp/co/dovra/cldc/Util");
  std::uint16_t name = b.utf8("run"), type = b.utf8("()V");
  (void)target, (void)name, (void)type;
  test::Bytes bytes = b.build();
  // Append the NameAndType and Methodref entries by rebuilding the pool count.
  auto poolEnd = [&] {
    // The pool begins at byte 10, after the magic number (4), two version fields (2 each) and the
    // count (2). The count is one more than the last index, so the walk runs from 1 to count - 1.
    std::size_t pos = 10;
    std::uint16_t count = static_cast<std::uint16_t>((bytes[8] << 8) | bytes[9]);
    for (std::uint16_t i = 1; i < count; ++i) {
      std::uint8_t tag = bytes[pos];
      // A Utf8 entry (tag 1) takes 3 bytes plus its length, so "run" takes 6. Class and String
      // entries (7 and 8) take 3, and the others met here take 5.
      pos += tag == 1 ? 3 + ((bytes[pos + 1] << 8) | bytes[pos + 2]) : tag == 7 || tag == 8 ? 3 : 5;
    }
    return std::pair<std::size_t, std::uint16_t>(pos, count);
  };
  auto [end, count] = poolEnd();
  // The NameAndType entry (tag 12) gets the old count as its index, and the Methodref (tag 10)
  // gets the one after it. With a count of 9 they become 9 and 10, the Methodref's last two bytes
  // hold 9, and the new count is 11.
  test::Bytes extra = {12, static_cast<std::uint8_t>(name >> 8), static_cast<std::uint8_t>(name),
                       static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type),
                       10, static_cast<std::uint8_t>(target >> 8), static_cast<std::uint8_t>(target),
                       static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
  bytes.insert(bytes.begin() + static_cast<long>(end), extra.begin(), extra.end());
  bytes[8] = static_cast<std::uint8_t>((count + 2) >> 8), bytes[9] = static_cast<std::uint8_t>(count + 2);
  test::Bytes jar = test::buildZip({{"app/Sneaky.class", bytes, 8}});
  struct Case {
    const char* archive;
    int exitCode;
  };
  for (const Case& c : {Case{"/app.jar", 127}, Case{"/ext1.jar", 0}}) {
    // Restarts the VM for each archive, so the second pass does not meet the app/Sneaky record of
    // the first. The class bytes are identical; only the archive's name differs.
    SetUp();
    omMemStream_resetAll();
    ASSERT_GT(omMemStream_register(c.archive, jar.data(), nullptr, static_cast<std::uint32_t>(jar.size())), 0);
    initClassPath(c.archive);
    ClassRecord* clazz = classRecordForName("app/Sneaky", 10);
    // The inner catch separates the two outcomes: a Java exception would fail the expectation,
    // while the end of the run leaves through the outer frame as its exit code.
    int code = runInExitFrame([&] { EXPECT_EQ(catchVmThrow([&] { loadClassWithSuperclasses(clazz); }), 0u); });
    EXPECT_EQ(code, c.exitCode) << c.archive << test::capturedAlerts();
  }
}

}  // namespace
}  // namespace quor
