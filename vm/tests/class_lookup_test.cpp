// Array classes and keys, class names, subtype tests, instance and array creation,
// and the identity-hash sequence.
#include <gtest/gtest.h>

#include <cstring>

#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// Checks class records reached by name, and the arrays, objects and strings made from them,
// against a library of real Java classes. Records are compared by pointer, since asking twice for
// a name must give the same one. Errors a Java program could catch are taken with catchVmThrow,
// and misuse of the VM's own helpers with runInExitFrame, which reports the fatal exit code. The
// VM is started again for every test, and the identity hashes depend on that.
class ClassLookupTest : public ::testing::Test {
 protected:
  void SetUp() override { test::startVmWithOneThread(); }
};

TEST_F(ClassLookupTest, TwoDimensionalIntArray) {
  ClassRecord* c = getClass("[[I");
  EXPECT_EQ(getClass("[[I"), c);
  // The dimensions are counted from bit 13 upward and the element's letter lies below: 2 * 8192 +
  // 73, where 73 is 'I'.
  EXPECT_EQ(c->key, 2 * 8192 + 73);
  ClassRecord* element = fromVmWord<ClassRecord>(asArrayClass(c)->element);
  EXPECT_EQ(element, fromVmWord<ClassRecord>(wellKnownClasses()->primitiveArrays[T_INT]));
  EXPECT_EQ(getArrayClassOf(element), c);
}

TEST_F(ClassLookupTest, DeepArraysAndNewArrayFlags) {
  ClassRecord* eight = getClass("[[[[[[[[Ljava/lang/String;");
  // Three bits count no further than 7, so eight dimensions show as all three set. The name below
  // still has its eight brackets.
  EXPECT_EQ(eight->key & 0xE000, 0xE000);
  char name[64];
  EXPECT_STREQ(getClassNameBuffer(eight, name, sizeof name), "[[[[[[[[Ljava/lang/String;");
  ClassRecord* threeD = getClass("[[[J");
  // The mask drops the top three bits. Among the rest are public, final and abstract, together
  // 0x0411.
  EXPECT_EQ(threeD->accessFlags & 0x1FFF, 0x1411);
  EXPECT_EQ(copyClassName(getClass("[Ljava/lang/String;")), std::string("[Ljava/lang/String;"));
}

TEST_F(ClassLookupTest, MalformedArrayNamesAreNoClass) {
  // In order: no element, no class name or semicolon, an empty class name, a missing semicolon, an
  // unknown letter, text after the element, a bracket inside a class name, and nothing at all.
  for (const char* bad : {"[", "[L", "[L;", "[Ljava/lang/String", "[Q", "[II", "[[L[I;", ""}) {
    EXPECT_EQ(classRecordForName(bad, static_cast<std::uint32_t>(std::strlen(bad))), nullptr) << bad;
  }
  setVmAlertSink(test::captureAlert);
  test::capturedAlerts().clear();
  // One byte has room for the terminator only.
  char tiny[1];
  EXPECT_EQ(runInExitFrame([&] { getClassNameBuffer(getClass("[I"), tiny, 1); }), kFatalExitCode);
  EXPECT_EQ(runInExitFrame([] { findArrayClass(510, 'I'); }), kFatalExitCode);
  // The alerts are not cleared between the two calls, so both texts stand here in call order.
  EXPECT_EQ(test::capturedAlerts(),
            "ALERT: getClassNameBuffer: buffer length is too short\nALERT: Sprintf buffer overflow\n");
  // This fixture has no TearDown, so the sink is taken back by hand.
  setVmAlertSink(nullptr);
}

TEST_F(ClassLookupTest, Assignability) {
  struct Case {
    const char* from;
    const char* to;
    bool assignable;
  };
  const Case cases[] = {
      {"[Ljava/lang/String;", "[Ljava/lang/Object;", true},
      {"[Ljava/lang/String;", "java/lang/Object", true},
      {"[Ljava/lang/String;", "[I", false},
      {"[I", "[I", true},
      {"[I", "[J", false},
      {"java/lang/Thread", "java/lang/Runnable", true},
      {"java/lang/String", "java/lang/Runnable", false},
      {"[Ljava/lang/Thread;", "java/lang/Runnable", false},
      {"java/lang/NullPointerException", "java/lang/Throwable", true},
      {"java/lang/Throwable", "java/lang/Exception", false},
      {"[[I", "[Ljava/lang/Object;", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isAssignableClass(getClass(c.from), getClass(c.to)), c.assignable) << c.from << " -> " << c.to;
  }
  // The class to start from comes first and the possible superclass second; the swapped call must
  // fail.
  EXPECT_TRUE(isSuperclassOrSelf(getClass("java/lang/NullPointerException"), getClass("java/lang/RuntimeException")));
  EXPECT_FALSE(isSuperclassOrSelf(getClass("java/lang/RuntimeException"), getClass("java/lang/NullPointerException")));
}

TEST_F(ClassLookupTest, ArrayCreationLimits) {
  ClassRecord* ints = getClass("[I");
  JavaArray* a = allocArray(ints, 3);
  EXPECT_EQ(a->length, 3u);
  // Three words of elements and three more for the rest of the block.
  EXPECT_EQ(headerOf(a)->size(), 6u);
  std::uint32_t thrown = catchVmThrow([&] { allocArray(ints, -1); });
  EXPECT_EQ(test::classNameOf(thrown), "java/lang/NegativeArraySizeException");
  std::uint32_t freeBefore = getFreeMemory();
  // One element more than 2 to the 24th. The error is compared by identity with the preallocated
  // object, and free memory must not change, so the refusal itself costs no heap.
  thrown = catchVmThrow([&] { allocArray(ints, 16777217); });
  EXPECT_EQ(thrown, vmPreallocatedOutOfMemoryError);
  EXPECT_EQ(getFreeMemory(), freeBefore);
}

TEST_F(ClassLookupTest, MultiArrayStopsAtAZeroDimension) {
  // The zero in the middle ends the descent: two children of length 0 are made, and the 3 is not
  // used for any array.
  const std::int32_t sizes[] = {2, 0, 3};
  JavaArray* top = allocMultiArray(getClass("[[[I"), sizes, 3);
  ASSERT_EQ(top->length, 2u);
  for (int i = 0; i < 2; ++i) {
    auto* child = fromVmWord<JavaArray>(top->data[i]);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->length, 0u);
    // An empty child still has its full type, one dimension less than the top array.
    EXPECT_EQ(child->clazz.get(), getClass("[[I"));
  }
  const std::int32_t negative[] = {2, -1};
  EXPECT_EQ(test::classNameOf(catchVmThrow([&] { allocMultiArray(getClass("[[I"), negative, 2); })),
            "java/lang/NegativeArraySizeException");
}

TEST_F(ClassLookupTest, IdentityHashSequenceFromTheSeed) {
  JavaObject* objects[3];
  for (auto& o : objects) o = allocInstance(getClass("java/lang/Object"));
  // The values depend on the order of these calls, not on the order of allocation. The fourth call
  // repeats the first object's value, so a hash once given is kept and does not move the sequence
  // on.
  EXPECT_EQ(computeIdentityHash(objects[0]), 223940028);
  EXPECT_EQ(computeIdentityHash(objects[1]), 441252522);
  EXPECT_EQ(computeIdentityHash(objects[2]), 481523300);
  EXPECT_EQ(computeIdentityHash(objects[0]), 223940028);
}

TEST_F(ClassLookupTest, Strings) {
  JavaString* s = newStringFromUtf8("h\xC3\xA9llo", 6);
  // Six bytes make five chars, because C3 A9 is the single char E9.
  EXPECT_EQ(s->count, 5);
  EXPECT_EQ(s->value->chars()[1], 0xE9);
  // Five chars and a terminator do not fit in four bytes, and that ends the run instead of cutting
  // the text.
  char small[4];
  EXPECT_EQ(runInExitFrame([&] { getStringContentsSafely(s, small, sizeof small); }), kFatalExitCode);
  char text[8];
  // Here the char E9 comes out as one byte, unlike the two-byte form javaStringText would give.
  EXPECT_STREQ(getStringContentsSafely(s, text, sizeof text), "h\xE9llo");
}

// Names and messages keep every char: NUL as C0 80, a surrogate pair as two three-byte forms.
TEST_F(ClassLookupTest, StringTextIsModifiedUtf8) {
  // One char for each encoded length: 'a' takes one byte, 0 and FC take two, 65E5 takes three (E6
  // 97 A5), and each surrogate half takes three of its own.
  const std::uint16_t chars[] = {'a', 0, 0xFC, 0x65E5, 0xD83D, 0xDE00};
  EXPECT_EQ(javaStringText(newStringFromChars(chars, 6)), "a\xC0\x80\xC3\xBC\xE6\x97\xA5\xED\xA0\xBD\xED\xB8\x80");
  EXPECT_EQ(javaStringText(newStringFromUtf8("\xE6\x97\xA5\xE6\x9C\xAC", 6)), "\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_EQ(javaStringText(nullptr), "");
}

}  // namespace
}  // namespace quor
