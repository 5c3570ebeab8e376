// Java programs over LockableByteArray and StringKeyHashtable through the real vmrun.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vm/tests/program_run.h"

namespace {

using quor::test::ProgramRun;

// vmrun, and the launcher that collects before every allocation where it is built.
std::vector<std::string> launchers() {
#ifdef QUOR_STRESS_VMRUN
  return {QUOR_VMRUN, QUOR_STRESS_VMRUN};
#else
  return {QUOR_VMRUN};
#endif
}

ProgramRun runWith(const std::string& launcher, const std::string& program) {
  return quor::test::runShellCommand(launcher + " -classpath " + QUOR_TEST_CLASSES + " " + program + " 2>&1");
}

// The program's run under every launcher; the runs must agree.
ProgramRun vmrun(const std::string& program) {
  std::vector<std::string> all = launchers();
  ProgramRun first = runWith(all[0], program);
  for (std::size_t i = 1; i < all.size(); ++i) {
    ProgramRun other = runWith(all[i], program);
    EXPECT_EQ(other.code, first.code) << all[i];
    EXPECT_EQ(other.output, first.output) << all[i];
  }
  return first;
}

TEST(PeripheryPrograms, StringKeyHashtable) {
  ProgramRun run = vmrun("StringKeys");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output,
            "new: null\n"
            "replace: 1 size 1\n"
            "same chars: 2\n"
            "offset key: 2\n"
            "missing: null false true\n"
            "as Hashtable: 2\n"
            "null key get: NullPointerException\n"
            "null key containsKey: NullPointerException\n"
            "null key put: NullPointerException\n"
            "null value put: NullPointerException\n"
            "Integer key put: ClassCastException\n"
            "after refusals: size 1 k false\n"
            "grown: size 40 found 40\n"
            "enumerated 40\n"
            "removed 49 then null size 39\n");
}

TEST(PeripheryPrograms, LockableByteArray) {
  ProgramRun run = vmrun("Lockable");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output,
            "fresh false false\n"
            "lock true locked true true\n"
            "unlock true locked false\n"
            "second unlock false\n"
            "other holder keeps it true\n"
            "all released false\n"
            "null: NullPointerException\n"
            "null holder: NullPointerException\n"
            "kept 42 true\n");
}

// The joiner's event thread gets a queue and an event handle of the VM's event system.
TEST(PeripheryPrograms, JoinerEventThread) {
  ProgramRun run = vmrun("Joiner");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output, "handles true true\n");
}

}  // namespace
