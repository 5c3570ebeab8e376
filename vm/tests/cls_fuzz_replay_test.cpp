// Replays the kept fuzz inputs of the archive reader, the inflaters, the class-file
// parser and class loading from an archive; each must be answered without a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "vm/fuzz/cls_fuzz_targets.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

struct Target {
  const char* folder;
  void (*run)(const std::uint8_t*, std::size_t);
};

class ClsFuzzReplay : public ::testing::TestWithParam<Target> {};

// __FILE__ may be relative to the build folder (compiler caches rewrite it), and tests
// run in a folder below it: try the working folder and its parents.
fs::path fixtureFolder(const char* name) {
  fs::path relative = fs::path(__FILE__).parent_path() / "fixtures" / "cls" / name;
  if (relative.is_absolute()) return relative;
  for (fs::path at = fs::current_path(); !at.empty(); at = at.parent_path()) {
    if (fs::is_directory(at / relative)) return at / relative;
    if (at == at.parent_path()) break;
  }
  return relative;
}

TEST_P(ClsFuzzReplay, KeptInputsAreAnswered) {
  fs::path folder = fixtureFolder(GetParam().folder);
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  for (const auto& file : fs::directory_iterator(folder)) {
    std::ifstream in(file.path(), std::ios::binary);
    std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    SCOPED_TRACE(file.path().filename().string());
    GetParam().run(bytes.data(), bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, ClsFuzzReplay,
                         ::testing::Values(Target{"jar", fuzz::fuzzJarReader}, Target{"inflate", fuzz::fuzzInflate},
                                           Target{"parser", fuzz::fuzzClassParser},
                                           Target{"load", fuzz::fuzzJarClassLoad}),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
}  // namespace quor
