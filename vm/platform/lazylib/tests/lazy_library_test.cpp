// Stubs over a small library of the test's own (lazy_fixture.c) and over one that is not
// installed: the library is mapped at the first call only; arguments of every kind reach
// the function through that first call; a missing library or function gives the listed
// failure value and one line on standard error.
#include "vm/platform/lazylib/lazy_library.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "vm/platform/lazylib/tests/lazy_fixture.h"

extern "C" {
extern LazyLibrary quorLazy_fixture;
extern LazyLibrary quorLazy_absent;
}

namespace {

bool Mapped(const std::string& file) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(file) != std::string::npos) return true;
  return false;
}

TEST(LazyLibrary, MapsTheLibraryAtItsFirstCallOnly) {
  EXPECT_FALSE(Mapped("liblazy_fixture.so"));
  EXPECT_FALSE(LazyLibraryIsOpen(quorLazy_fixture));
  EXPECT_EQ(lazy_fixture_count(), 1);
  EXPECT_TRUE(Mapped("liblazy_fixture.so"));
  EXPECT_TRUE(LazyLibraryIsOpen(quorLazy_fixture));
  // Later calls go to the same function, straight through the slot.
  EXPECT_EQ(lazy_fixture_count(), 2);
  EXPECT_EQ(lazy_fixture_count(), 3);
}

TEST(LazyLibrary, FirstCallsPassEveryArgument) {
  // Six integers in registers and two on the stack.
  EXPECT_EQ(lazy_fixture_integers(1, 2, 3, 4, 5, 6, 7, 8), 87654321);
  // Eight doubles in the vector registers and an integer.
  EXPECT_DOUBLE_EQ(lazy_fixture_doubles(1, 1, 1, 1, 1, 1, 1, 0.5, 2), 2 * (28 + 4));
}

#ifdef QUOR_LAZY_VARIADIC_STUBS
TEST(LazyLibrary, AVariadicFirstCallKeepsTheVectorCount) {
  // The vector count in %al survives the binding.
  EXPECT_DOUBLE_EQ(lazy_fixture_variadic(3, 1.5, 2.0, 4.0), 1.5 + 4.0 + 12.0);
}
#endif

TEST(LazyLibrary, ThreadsThatBindAtOnceAllGetTheFunction) {
  std::vector<std::thread> threads;
  std::vector<int> results(8);
  for (int i = 0; i < 8; ++i) threads.emplace_back([&results, i] { results[i] = lazy_fixture_threaded(i); });
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(results[i], 3 * i);
}

TEST(LazyLibrary, AMissingFunctionReturnsItsFailureValueAndIsReportedOnce) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(lazy_fixture_absent(1), -5);
  EXPECT_EQ(lazy_fixture_absent(2), -5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The library liblazy_fixture.so has no function lazy_fixture_absent: "
            "the fixture's functions cannot be called\n");
  EXPECT_EQ(lazy_fixture_integers(0, 0, 0, 0, 0, 0, 0, 1), 10000000) << "the library itself still serves";
}

TEST(LazyLibrary, AMissingLibraryGivesEachCallItsFailureValueAndIsReportedOnce) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(lazy_absent_open("x"), 7);
  EXPECT_EQ(lazy_absent_pointer(1), nullptr);
  EXPECT_EQ(lazy_absent_open("y"), 7);
  std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error.rfind("The library libquor_not_installed.so.0 cannot be loaded (", 0), 0u) << error;
  EXPECT_NE(error.find("): nothing absent can be done\n"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line: " << error;
  EXPECT_FALSE(LazyLibraryIsOpen(quorLazy_absent));
}

}  // namespace
