// Programs through the real vmrun with the pre-check rewriter on and off: the output
// and exit code must be the same, except for the bytecode offsets of backtraces, which
// compaction moves.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "interp/precheck/precheck_method.h"
#include "vm/tests/program_run.h"

namespace {

using quor::test::ProgramRun;

// Standard output only: the programs' diagnostics on standard error are not compared.
ProgramRun runCommand(const std::string& command) { return quor::test::runShellCommand(command + " 2>/dev/null"); }

ProgramRun vmrun(bool rewrite, const std::string& classes, const std::string& arguments) {
  return runCommand(std::string("QUOR_PRECHECK_REWRITE=") + (rewrite ? "1 " : "0 ") + QUOR_VMRUN + " -classpath " +
                    classes + " " + arguments);
}

ProgramRun desktopJava(const std::string& classes, const std::string& arguments) {
  return runCommand(std::string(QUOR_JAVA) + " -XX:-UsePerfData -Duser.timezone=Asia/Tokyo -cp " + classes + " " + arguments);
}

std::string withoutOffsets(const std::string& text) {
  static const std::regex offset(R"(\(\+[0-9]+\))");
  return std::regex_replace(text, offset, "(+_)");
}

std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

struct Program {
  std::string classes;
  std::string main;
};

std::vector<Program> programs() {
  std::vector<Program> all;
  for (const std::string& m : split(QUOR_ENGINE_PROGRAMS)) all.push_back({QUOR_ENGINE_CLASSES, m});
  for (const std::string& m : split(QUOR_JAVALIB_PROGRAMS)) all.push_back({QUOR_JAVALIB_CLASSES, m});
  for (const std::string& m : split(QUOR_PRECHECK_PROGRAMS)) all.push_back({QUOR_PRECHECK_CLASSES, m});
  return all;
}

// Rewritten code needs an interpreter that executes superinstructions; the rewriter is
// on by default exactly when it does.
#define REQUIRE_SUPERINSTRUCTIONS()                                                       \
  do {                                                                                   \
    if (!quor::kPrecheckRewriteByDefault) GTEST_SKIP() << "superinstructions not executed yet"; \
  } while (0)

void PrintTo(const Program& p, std::ostream* out) { *out << p.main; }

class WithAndWithoutRewriter : public ::testing::TestWithParam<Program> {};

TEST_P(WithAndWithoutRewriter, RunsTheSame) {
  REQUIRE_SUPERINSTRUCTIONS();
  const Program& p = GetParam();
  ProgramRun plain = vmrun(false, p.classes, p.main + " first second");
  ProgramRun rewritten = vmrun(true, p.classes, p.main + " first second");
  ASSERT_FALSE(plain.output.empty()) << p.main << " printed nothing";
  EXPECT_EQ(rewritten.code, plain.code);
  EXPECT_EQ(withoutOffsets(rewritten.output), withoutOffsets(plain.output));
}

INSTANTIATE_TEST_SUITE_P(Programs, WithAndWithoutRewriter, ::testing::ValuesIn(programs()),
                         [](const ::testing::TestParamInfo<Program>& info) { return info.param.main; });

// The fusion-shaped program computes what the desktop JVM computes.
TEST(RewrittenCode, MatchesTheDesktopJvm) {
  REQUIRE_SUPERINSTRUCTIONS();
  ProgramRun jvm = desktopJava(QUOR_PRECHECK_CLASSES, "Fusions");
  ASSERT_EQ(jvm.code, 0) << jvm.output;
  ProgramRun vm = vmrun(true, QUOR_PRECHECK_CLASSES, "Fusions");
  EXPECT_EQ(vm.code, 0);
  EXPECT_EQ(vm.output, jvm.output);
}

// The same under a collection before every allocation: the collector scans frames of
// rewritten, compacted methods through their moved stack maps.
TEST(RewrittenCode, SurvivesACollectionBeforeEveryAllocation) {
  REQUIRE_SUPERINSTRUCTIONS();
  ProgramRun jvm = desktopJava(QUOR_PRECHECK_CLASSES, "Fusions");
  ProgramRun vm = runCommand(std::string("QUOR_PRECHECK_REWRITE=1 ") + QUOR_STRESS_VMRUN + " -classpath " +
                             QUOR_PRECHECK_CLASSES + " Fusions");
  EXPECT_EQ(vm.code, 0);
  EXPECT_EQ(vm.output, jvm.output);
}

// Compaction moves the failing instruction, its handler and the reported offset:
// three filler bytes lie in front of the athrow (see Offsets.java).
TEST(RewrittenCode, BacktraceOffsetsFollowTheCompactedCode) {
  REQUIRE_SUPERINSTRUCTIONS();
  ProgramRun plain = vmrun(false, QUOR_PRECHECK_CLASSES, "Offsets");
  ProgramRun rewritten = vmrun(true, QUOR_PRECHECK_CLASSES, "Offsets");
  std::smatch before, after;
  static const std::regex fail(R"(at Offsets\.fail\(\+([0-9]+)\))");
  ASSERT_TRUE(std::regex_search(plain.output, before, fail)) << plain.output;
  ASSERT_TRUE(std::regex_search(rewritten.output, after, fail)) << rewritten.output;
  EXPECT_EQ(std::stoi(before[1]) - std::stoi(after[1]), 3);
  EXPECT_EQ(withoutOffsets(rewritten.output), withoutOffsets(plain.output));
}

// A method that stores null into local 0 and then reads a field through it: the read
// raises NullPointerException instead of reading through a null receiver.
TEST(RewrittenCode, FieldReadThroughOverwrittenThisKeepsItsNullCheck) {
  namespace fs = std::filesystem;
  std::ifstream in(std::string(QUOR_PRECHECK_CLASSES) + "/ThisOverwrite.class", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // aconst_null; astore_1; aload_1; getfield  ->  aconst_null; astore_0; aload_0; getfield
  const std::string site("\x01\x4c\x2b\xb4", 4);
  std::size_t at = bytes.find(site);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes.find(site, at + 1), std::string::npos);
  bytes.replace(at, site.size(), std::string("\x01\x4b\x2a\xb4", 4));
  fs::path dir = fs::path(QUOR_PATCHED_CLASSES);
  fs::create_directories(dir);
  std::ofstream(dir / "ThisOverwrite.class", std::ios::binary) << bytes;

  ProgramRun jvm = desktopJava(dir.string(), "ThisOverwrite");
  EXPECT_EQ(jvm.output, "reading\nnull receiver\n");
  for (bool rewrite : {false, quor::kPrecheckRewriteByDefault}) {
    ProgramRun vm = vmrun(rewrite, dir.string(), "ThisOverwrite");
    EXPECT_EQ(vm.code, 0) << "rewrite " << rewrite;
    EXPECT_EQ(vm.output, "reading\nnull receiver\n") << "rewrite " << rewrite;
  }
}

}  // namespace
