// The null-displayable list that other parts fill: created on demand with the library's
// NullDisplayable, names listed once, bounded in count and length, removable.
#include <gtest/gtest.h>

#include <string>

#include "graphics/lcdui/null_displayables.h"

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

}  // namespace
