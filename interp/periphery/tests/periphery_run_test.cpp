// Java programs over LockableByteArray and StringKeyHashtable through the real vmrun.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ProgramRun {
  std::string output;
  int code;
};

ProgramRun vmrun(const std::string& program) {
  ProgramRun run{"", -1};
  std::string command = std::string(QUOR_VMRUN) + " -classpath " + QUOR_TEST_CLASSES + " " + program + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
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
