// The record sort against std::sort on tables of inputs: sizes 0 to 40, duplicates,
// sorted and reversed runs, records wider than their key.
#include "graphics/porting/gfx_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

int compareInts(const void* a, const void* b) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

TEST(RecordSort, OrdersLikeStdSort) {
  // The fixed seed gives the same tables in every run, so a failing size and kind can be
  // reproduced.
  std::mt19937 random(7);
  for (int n = 0; n <= 40; ++n)
    for (int kind = 0; kind < 4; ++kind) {
      std::vector<int> v(n);
      for (int i = 0; i < n; ++i) {
        // Kind 0 spreads values over -500 to 499, kind 1 uses only 0 to 2 and so forces
        // duplicates, kind 2 is already ascending and the last runs down from n to 1.
        switch (kind) {
          case 0: v[i] = static_cast<int>(random() % 1000) - 500; break;
          case 1: v[i] = static_cast<int>(random() % 3); break;
          case 2: v[i] = i; break;
          default: v[i] = n - i; break;
        }
      }
      std::vector<int> expected = v;
      std::sort(expected.begin(), expected.end());
      GfxSortElements(v.data(), n, sizeof(int), compareInts);
      EXPECT_EQ(v, expected) << n << " kind " << kind;
    }
}

TEST(RecordSort, MovesWholeRecords) {
  // Char members only, so a record is 7 bytes with no padding. Payloads that end up in key order
  // show that the bytes after the key moved along with it.
  struct Record {
    char key;
    char payload[6];
  };
  std::vector<Record> records = {{'d', "four"}, {'a', "one"}, {'c', "three"}, {'b', "two"}};
  GfxSortElements(records.data(), 4, sizeof(Record), [](const void* a, const void* b) {
    return static_cast<const Record*>(a)->key - static_cast<const Record*>(b)->key;
  });
  const char* order[] = {"one", "two", "three", "four"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(records[i].payload, order[i]);
  // One record and a null base must both return before anything is compared or moved.
  int single = 5;
  GfxSortElements(&single, 1, sizeof single, compareInts);
  GfxSortElements(nullptr, 3, sizeof single, compareInts);
  EXPECT_EQ(single, 5);
}

}  // namespace
