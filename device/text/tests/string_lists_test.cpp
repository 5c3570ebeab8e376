// String arrays to NUL-separated UTF-16 lists and back, on a started VM's heap: which
// elements a list takes, its size, and how a list fills a new array (tabs, empty items,
// the double 0, the capacity and the units running out).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/text/string_lists.h"
#include "vm/memory/temporary_roots.h"
#include "vm/native/native_interface.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

using Units = std::vector<std::uint16_t>;

class StringLists : public ::testing::Test {
 protected:
  void SetUp() override { test::startVmWithOneThread(); }

  // A String array of the texts, "<null>" for a null element.
  JavaArray* arrayOf(const std::vector<const char*>& texts) {
    TemporaryRootsScope scope;
    JavaArray* array = nativeNewStringArray(static_cast<std::int32_t>(texts.size()));
    pushTemporaryRoot(&array);  // a new String may move it
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (std::strcmp(texts[i], "<null>") == 0) continue;
      setObjectArrayElement(array, static_cast<std::int32_t>(i),
                            newStringFromUtf8(texts[i], static_cast<std::uint32_t>(std::strlen(texts[i]))));
    }
    return array;
  }
  static std::string textOf(void* element) {
    if (!element) return "<null>";
    auto* s = static_cast<JavaString*>(element);
    const std::uint16_t* chars = getStringChars(s);
    return std::string(chars, chars + getStringLength(s));
  }
  static Units unitsOf(const char* text) { return Units(text, text + std::strlen(text)); }
};

TEST_F(StringLists, ArraysBecomeLists) {
  struct Case {
    std::vector<const char*> texts;
    std::int32_t maxItems, length;
    std::string list;  // '|' for each 0 unit
  } cases[] = {
      {{"ab", "c"}, 5, 2, "ab|c||"},
      {{"ab", "<null>", "", "c"}, 5, 4, "ab|c||"},  // null and empty elements skipped
      {{"ab", "c", "d"}, 2, 3, "ab|c||"},           // at most maxItems
      {{"ab", "c", "d"}, 5, 1, "ab||"},             // only the first length elements
      {{"ab", "c"}, 5, 9, "ab|c||"},                // length past the array's end
      {{"<null>", ""}, 5, 2, "|"},                  // nothing taken: the end alone
      {{"ab"}, 0, 1, ""},                           // maxItems below 1: nothing
  };
  for (const Case& c : cases) {
    TemporaryRootsScope scope;
    JavaArray* array = arrayOf(c.texts);
    pushTemporaryRoot(&array);
    const std::int32_t size = StringArrayUtf16Size(array, c.maxItems, c.length);
    EXPECT_EQ(size, static_cast<std::int32_t>(c.list.size())) << c.list;
    Units buffer(static_cast<std::size_t>(size) + 4, 0xAAAA);
    std::int32_t count = -1;
    StringArrayToUtf16List(array, c.maxItems, c.length, buffer.data(), &count);
    EXPECT_EQ(count, size) << c.list;
    std::string written;
    for (std::int32_t i = 0; i < count; ++i) written += buffer[i] == 0 ? '|' : static_cast<char>(buffer[i]);
    EXPECT_EQ(written, c.list);
    EXPECT_EQ(buffer[static_cast<std::size_t>(count)], 0xAAAA) << "nothing written past the list";
  }
  EXPECT_EQ(StringArrayUtf16Size(nullptr, 5, 5), 0);
  std::int32_t count = -1;
  StringArrayToUtf16List(nullptr, 5, 5, nullptr, &count);
  EXPECT_EQ(count, 0);
}

TEST_F(StringLists, ListsBecomeArrays) {
  struct Case {
    Units list;
    std::int32_t capacity;
    std::vector<std::string> elements;
    std::int32_t count;
  } cases[] = {
      {{9, 'a', 0, 0, 'b', 0}, 3, {"a", "<null>", "<null>"}, 1},          // a tab dropped; the double 0 ends it
      {{'a', 0, 9, 0, 'b', 0, 0}, 3, {"a", "<null>", "b"}, 3},            // a lone tab: an empty item
      {{'a', 0, 'b', 0, 'c', 0, 0}, 2, {"a", "b"}, 2},                    // the capacity ends it
      {{'a', 'b', 0, 'c', 'd'}, 3, {"ab", "cd", "<null>"}, 2},            // the units run out
      {{0, 'a', 0}, 2, {"<null>", "<null>"}, 0},                          // an empty list
  };
  for (const Case& c : cases) {
    std::int32_t count = -1;
    JavaArray* array =
        Utf16ListToStringArray(c.list.data(), static_cast<std::int32_t>(c.list.size()), c.capacity, &count);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(count, c.count);
    ASSERT_EQ(getObjectArrayLength(array), c.capacity);
    for (std::int32_t i = 0; i < c.capacity; ++i)
      EXPECT_EQ(textOf(getObjectArrayElement(array, i)), c.elements[static_cast<std::size_t>(i)]) << i;
  }
  std::int32_t count = -1;
  JavaArray* array = Utf16ListToStringArray(nullptr, 0, 2, &count);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(StringLists, ARoundTripKeepsTheTexts) {
  TemporaryRootsScope scope;
  JavaArray* array = arrayOf({"03-1234", "<null>", "090-9999"});
  pushTemporaryRoot(&array);
  Units list(static_cast<std::size_t>(StringArrayUtf16Size(array, 3, 3)));
  std::int32_t units = 0, count = 0;
  StringArrayToUtf16List(array, 3, 3, list.data(), &units);
  JavaArray* back = Utf16ListToStringArray(list.data(), units, 3, &count);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(textOf(getObjectArrayElement(back, 0)), "03-1234");
  EXPECT_EQ(textOf(getObjectArrayElement(back, 1)), "090-9999");
  EXPECT_EQ(getObjectArrayElement(back, 2), nullptr);
}

}  // namespace
}  // namespace quor
