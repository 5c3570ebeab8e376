// The null-displayable list that other parts fill: created on demand with the library's
// NullDisplayable, names listed once, bounded in count and length, removable; objects
// matched by their class and superclasses.
#include <gtest/gtest.h>

#include <string>

#include "graphics/lcdui/null_displayables.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/tests/vm_test_support.h"

namespace {

TEST(NullDisplayables, ListRules) {
  EXPECT_FALSE(hasNullDisplayableNames());
  EXPECT_EQ(addNullDisplayableName("com/ombrel/graphics/sprite/SpriteCanvas"), -1) << "no list yet";
  ASSERT_EQ(initNullDisplayableNames(), 0);
  EXPECT_TRUE(hasNullDisplayableNames());
  EXPECT_EQ(initNullDisplayableNames(), 0) << "a second init keeps the list";
  EXPECT_EQ(addNullDisplayableName(nullptr), -1);
  EXPECT_EQ(addNullDisplayableName(std::string(128, 'a').c_str()), -1) << "too long";
  EXPECT_EQ(addNullDisplayableName(std::string(127, 'a').c_str()), 0);
  EXPECT_EQ(addNullDisplayableName("javax/microedition/midlet/NullDisplayable"), 0) << "already listed";
  // 16 places: NullDisplayable, the long name, then 14 more.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(addNullDisplayableName(("p/C" + std::to_string(i)).c_str()), 0) << i;
  EXPECT_EQ(addNullDisplayableName("p/Full"), -1) << "full";
  EXPECT_EQ(addNullDisplayableName("p/C3"), 0) << "a listed name still answers 0";
  removeNullDisplayableName("p/C3");
  removeNullDisplayableName("p/Unlisted");
  removeNullDisplayableName(nullptr);
  EXPECT_EQ(addNullDisplayableName("p/Full"), 0) << "the removed name's place is free";
  EXPECT_EQ(addNullDisplayableName("p/C3"), -1) << "and taken again";
  EXPECT_EQ(isNullDisplayable(nullptr), 0);
}

// With the VM's classes: an object matches a listed class or any subclass of one; a listed
// name that no loader can read matches nothing and raises nothing.
TEST(NullDisplayables, MatchesListedClassesAndTheirSubclasses) {
  quor::test::startVmWithOneThread();
  EXPECT_FALSE(hasNullDisplayableNames()) << "a new run starts without a list";
  ASSERT_EQ(initNullDisplayableNames(), 0);
  quor::JavaObject* stack = quor::allocInstance(quor::getClass("java/util/Stack"));
  quor::JavaObject* object = quor::allocInstance(quor::getClass("java/lang/Object"));
  std::uint32_t thrown = quor::catchVmThrow([&] { EXPECT_EQ(isNullDisplayable(stack), 0); });
  EXPECT_EQ(thrown, 0u) << "the library's NullDisplayable is not there: no match, no throw";
  ASSERT_EQ(addNullDisplayableName("java/util/Vector"), 0);
  EXPECT_EQ(isNullDisplayable(stack), 1) << "a subclass of a listed class";
  EXPECT_EQ(isNullDisplayable(object), 0);
  ASSERT_EQ(addNullDisplayableName("java/lang/Object"), 0);
  EXPECT_EQ(isNullDisplayable(object), 0) << "java/lang/Object itself is never walked";
  removeNullDisplayableName("java/util/Vector");
  EXPECT_EQ(isNullDisplayable(stack), 0);
}

}  // namespace
