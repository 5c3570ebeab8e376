// FepCheck through the real vmrun: the front-end-processor base's natives take line
// breaks out of a text (never past the array), check texts by constraint kind, and find
// no MIDP 2.0 profile in a run without an application descriptor.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

TEST(FepJavaTest, LineBreaksConstraintChecksAndTheProfile) {
  std::string command = std::string(QUOR_VMRUN) + " -classpath " + QUOR_FEP_CLASSES + " FepCheck 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  int status = pclose(pipe);
  EXPECT_EQ(output,
            "removed 11 onetwothree\n"
            "short 4 onet\n"
            "verify 2 -12 true\n"
            "verify 2 1-2 false\n"
            "verify 99 1-2 true\n"
            "verify 3 03(1234) true\n"
            "verify 5 -. false\n"
            "verify 2 null true\n"
            "verify 1 a\nb false\n"
            "verify 100 a\nb true\n"
            "midp20 false\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
