/*
 * Calls the native bodies directly from C++, without the stack-style wrappers or Java code, and
 * checks results, pin counts and raised exceptions. The fixture starts a VM with one thread for
 * each test and builds arrays, strings and bare Hashtable objects in its heap. Expected exceptions
 * pass through thrownBy, which turns what a body threw into a class name to compare. Table fields
 * are set and read by slots the fixture looks up itself, not through the cached layout of the code
 * under test.
 */
#include <gtest/gtest.h>

#include <string>

#include "interp/periphery/lockable_byte_array.h"
#include "interp/periphery/string_key_hashtable.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/heap.h"
#include "vm/rom/name_table.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

std::string thrownClassName(std::uint32_t throwable) {
  // A zero word means nothing was thrown; returning early keeps a null throwable from being
  // dereferenced.
  if (!throwable) return "";
  char name[128];
  return getClassNameBuffer(fromVmWord<JavaObject>(throwable)->clazz.get(), name, sizeof name);
}

template <typename Body>
std::string thrownBy(Body body) {
  return thrownClassName(catchVmThrow(body));
}

class PeripheryNativesTest : public ::testing::Test {
 protected:
  void SetUp() override { test::startVmWithOneThread(); }

  JavaArray* byteArray() { return allocArray(getClass("[B"), 8); }
  std::uint32_t slot(const char* className, const char* field, const char* descriptor) {
    return lookupFieldByKey(getClass(className), nameAndTypeKeyOf(field, descriptor))->slot;
  }
  // Fills in the fields by hand: no Java constructor runs, so the bucket count and the threshold
  // can be chosen independently. The count is left as allocated, which the tests take to be 0.
  JavaObject* hashtable(std::int32_t buckets, std::int32_t threshold) {
    JavaObject* table = allocInstance(getClass("java/util/Hashtable"));
    std::uint32_t* words = table->fields;
    words[slot("java/util/Hashtable", "table", "[Ljava/util/HashtableEntry;")] =
        toVmWord(allocArray(getClass("[Ljava/util/HashtableEntry;"), buckets));
    words[slot("java/util/Hashtable", "threshold", "I")] = static_cast<std::uint32_t>(threshold);
    return table;
  }
  std::int32_t countOf(JavaObject* table) {
    return static_cast<std::int32_t>(table->fields[slot("java/util/Hashtable", "count", "I")]);
  }
  JavaString* string(const char* text) { return newStringFromUtf8(text, static_cast<std::uint32_t>(strlen(text))); }
};

TEST_F(PeripheryNativesTest, LockUnlockSequence) {
  JavaArray* array = byteArray();
  EXPECT_FALSE(lockableByteArrayIsLocked(array));
  EXPECT_TRUE(lockableByteArrayLock(array));
  EXPECT_TRUE(lockableByteArrayIsLocked(array));
  EXPECT_TRUE(lockableByteArrayUnlock(array));
  EXPECT_FALSE(lockableByteArrayIsLocked(array));
  // One lock was matched by one unlock, so the count is back at 0 and another unlock is refused.
  EXPECT_FALSE(lockableByteArrayUnlock(array));
}

TEST_F(PeripheryNativesTest, PinsOfNativeCodeCountAndTheCountIsBounded) {
  JavaArray* array = byteArray();
  ASSERT_EQ(pinHeapBlock(array), 0);
  EXPECT_TRUE(lockableByteArrayIsLocked(array));
  // The pin above and these 13 make 14, the most the count holds, so the lock after them must
  // fail.
  for (int i = 1; i < 14; ++i) ASSERT_EQ(pinHeapBlock(array), 0);
  EXPECT_FALSE(lockableByteArrayLock(array));
}

TEST_F(PeripheryNativesTest, NullArrays) {
  EXPECT_EQ(thrownBy([] { lockableByteArrayIsLocked(nullptr); }), "java/lang/NullPointerException");
  EXPECT_FALSE(lockableByteArrayLock(nullptr));
  EXPECT_FALSE(lockableByteArrayUnlock(nullptr));
}

TEST_F(PeripheryNativesTest, HashIsTheStringHash) {
  // The UTF-8 bytes c3 a9 make one character, 0xE9, so the hash is 233: characters are hashed, not
  // bytes. The last case passes 32 bits on the way and checks the wrap-around.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"", 0}, {"a", 97}, {"ab", 97 * 31 + 98}, {"\xc3\xa9", 0xE9}, {"hello world", 1794106052}};
  for (auto [text, expected] : cases) EXPECT_EQ(hashStringKey(string(text)), expected) << text;
}

TEST_F(PeripheryNativesTest, PutGetAndReplace) {
  JavaObject* table = hashtable(3, 10);
  JavaObject* one = reinterpret_cast<JavaObject*>(string("one"));
  JavaObject* two = reinterpret_cast<JavaObject*>(string("two"));
  EXPECT_EQ(stringKeyHashtablePut(table, string("k"), one), nullptr);
  EXPECT_EQ(countOf(table), 1);
  EXPECT_EQ(stringKeyHashtableGet(table, string("k")), one);  // another String, same characters
  EXPECT_EQ(stringKeyHashtablePut(table, string("k"), two), one);
  EXPECT_EQ(countOf(table), 1);
  EXPECT_EQ(stringKeyHashtableGet(table, string("k")), two);
  EXPECT_TRUE(stringKeyHashtableContainsKey(table, string("k")));
  EXPECT_FALSE(stringKeyHashtableContainsKey(table, string("missing")));
  // With 3 buckets, k (107), b (98) and e (101) share bucket 2, a (97) and d (100) share bucket 1,
  // and c (99) is alone in bucket 0, so lookups must follow the next links.
  for (const char* key : {"a", "b", "c", "d", "e"}) stringKeyHashtablePut(table, string(key), one);  // chains
  EXPECT_EQ(countOf(table), 6);
  for (const char* key : {"a", "b", "c", "d", "e"}) EXPECT_EQ(stringKeyHashtableGet(table, string(key)), one) << key;
}

TEST_F(PeripheryNativesTest, PutAtThresholdThrowsAndStoresNothing) {
  // With threshold 1 the first put sees count 0 and passes; the second sees 1 >= 1 and is refused.
  JavaObject* table = hashtable(5, 1);
  JavaObject* value = reinterpret_cast<JavaObject*>(string("v"));
  stringKeyHashtablePut(table, string("first"), value);
  EXPECT_EQ(thrownBy([&] { stringKeyHashtablePut(table, string("second"), value); }),
            "java/lang/ArrayIndexOutOfBoundsException");
  EXPECT_EQ(countOf(table), 1);
  EXPECT_EQ(stringKeyHashtableGet(table, string("second")), nullptr);
  EXPECT_EQ(stringKeyHashtablePut(table, string("first"), value), value);  // replacing still works
}

TEST_F(PeripheryNativesTest, NullKeysAndValues) {
  JavaObject* table = hashtable(5, 5);
  JavaObject* value = reinterpret_cast<JavaObject*>(string("v"));
  const std::string npe = "java/lang/NullPointerException";
  EXPECT_EQ(thrownBy([&] { stringKeyHashtableGet(table, nullptr); }), npe);
  // containsKey has no null check of its own: the exception comes from the get it calls.
  EXPECT_EQ(thrownBy([&] { stringKeyHashtableContainsKey(table, nullptr); }), npe);
  EXPECT_EQ(thrownBy([&] { stringKeyHashtablePut(table, nullptr, value); }), npe);
  EXPECT_EQ(thrownBy([&] { stringKeyHashtablePut(table, string("k"), nullptr); }), npe);
  EXPECT_EQ(countOf(table), 0);
}

TEST_F(PeripheryNativesTest, KeysOfOtherClassesNeverMatch) {
  JavaObject* object = allocInstance(getClass("java/lang/Object"));
  // The class pointer is compared before anything else is read, so a plain Object is rejected
  // without its fields being taken for a String's.
  EXPECT_FALSE(stringKeysEqual(object, string("k")));
  EXPECT_FALSE(stringKeysEqual(nullptr, string("k")));
  JavaString* key = string("k");
  EXPECT_TRUE(stringKeysEqual(reinterpret_cast<JavaObject*>(key), key));
}

}  // namespace
}  // namespace quor
