// The added-property table (defaults, prefix answers, growth, first pair wins), the
// option table and the key map.
#include <gtest/gtest.h>

#include <string>

#include "vmhost/properties_keymap.h"

namespace quor {
namespace {

// The table is shared state, so the order of steps counts: the seven defaults come first, the
// later count builds on them, and after the finalize a lookup finds nothing.
TEST(PropertyTable, DefaultsPrefixesAndGrowth) {
  ASSERT_EQ(RkPropertyTableInitialize(), 0);
  EXPECT_EQ(RkPropertyTableCount(), 7);
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"cvcl.system.javasettingvolume", "3"},
      {"cvcl.system.wakeupmode", "1"},
      {"quor.system.push_history", "true"},
      {"quor.network.configurationX", "0"},  // a table name that is a prefix of the key answers it
      {"cvcl.system", nullptr},
      {"unknown", nullptr},
  };
  for (const Case& c : cases) {
    const char* v = RkPropertyTableLookup(c.key);
    // A null answer becomes "(none)" because building a std::string from a null pointer is
    // undefined.
    EXPECT_EQ(v ? std::string(v) : std::string("(none)"), c.value ? std::string(c.value) : std::string("(none)"))
        << c.key;
  }
  ASSERT_EQ(RkPropertyPut("abc", "three letters"), 0);
  EXPECT_STREQ(RkPropertyTableLookup("abcdef"), "three letters");
  ASSERT_EQ(RkPropertyPut("abc", "later"), 0);
  EXPECT_STREQ(RkPropertyTableLookup("abc"), "three letters") << "the first pair wins";
  // Static storage keeps each key's characters alive and in place past the finalize, whether or
  // not the table copies them.
  static std::string names[40];
  for (int i = 0; i < 40; ++i) {
    names[i] = "grow." + std::to_string(i);
    ASSERT_EQ(RkPropertyPut(names[i].c_str(), "v"), 0);
  }
  // Seven defaults, two pairs for "abc" and forty grown ones make 49: a repeated key adds a pair
  // instead of replacing the first.
  EXPECT_EQ(RkPropertyTableCount(), 49);
  EXPECT_STREQ(RkPropertyTableLookup("cvcl.system.silentmode"), "0") << "earlier pairs survive the growth";
  EXPECT_STREQ(RkPropertyTableLookup("grow.39"), "v");
  RkPropertyTableFinalize();
  EXPECT_EQ(RkPropertyTableLookup("abc"), nullptr);
}

TEST(OptionTable, TheTwoSamples) {
  EXPECT_STREQ(RkOptionLookup("key_sample_2"), "property_sample_2");
  EXPECT_EQ(std::string(RkOptionLookup("key_sample_2")).size(), 17u);
  EXPECT_STREQ(RkOptionLookup("key_sample_1"), "property_sample_1");
  EXPECT_EQ(RkOptionLookup("key_sample_3"), nullptr);
}

TEST(KeyMap, SlotsNamesAndExtraKeys) {
  omKeyMap_reset();
  struct Case {
    std::int32_t code, slot;
    const char* name;
  } cases[] = {{48, 0, "NUM0"},   {57, 9, "NUM9"},    {42, 10, "STAR"},           {35, 11, "POUND"},
               {-2, 16, "LEFT"},  {-1, 17, "UP"},     {-20, 20, "SELECT"},        {-8, 26, "CLEAR"},
               {-30, 256, "APPLICATION_1"},           {-31, 257, "APPLICATION_2"}, {0, -1, nullptr},
               {99, -1, nullptr}};
  for (const Case& c : cases) {
    EXPECT_EQ(omKeyMap_findKey(c.code), c.slot) << c.code;
    std::int32_t length = -1;
    const char* name = omKeyMap_nameOf(c.code, &length);
    EXPECT_EQ(name ? std::string(name, static_cast<std::size_t>(length)) : std::string(), c.name ? c.name : "") << c.code;
    // Slot -1 stands for an unknown code, so there is no slot to map back.
    if (c.slot >= 0) {
      EXPECT_EQ(omKeyMap_codeOf(c.slot), c.code);
    }
  }
  EXPECT_EQ(omKeyMap_codeOf(300), 300) << "other values unchanged";
  // Only slot 0 is filled and no extra keys are passed, yet code -31 must still give slot 257
  // afterwards.
  KeyMapEntry table[kKeyMapSlots] = {};
  table[0] = {-99, "ZERO", 4};
  omKeyMap_install(table, nullptr, 0);
  EXPECT_EQ(omKeyMap_findKey(-99), 0);
  EXPECT_EQ(omKeyMap_findKey(-31), 257) << "extra keys stay";
  // The map is shared too, so the installed table must not reach later tests.
  omKeyMap_reset();
}

}  // namespace
}  // namespace quor
