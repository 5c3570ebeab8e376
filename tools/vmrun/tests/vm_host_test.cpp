// What a run asks of its host, in order: the pre-check verdict before any application
// class, the module start, the exit hook of Runtime.exit, and the modules' end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interp/engine/interpreter.h"
#include "tools/vmrun/tests/class_dir_archive.h"
#include "vm/execution/exceptions.h"
#include "vm/classfile/mem_stream.h"
#include "vm/native/vm_hooks.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/startup/vm_startup.h"

namespace quor {
namespace {

// Throws into the program that called exit instead of ending the run, so the program can catch the
// exception and carry on.
void refuseExit(std::int32_t) { throwByClassName("java/lang/SecurityException"); }

// Logs the callbacks in the order they arrive, so that a test can compare the whole sequence. The
// test-kit question is answered but not logged, and the verdict is fixed when the host is built.
class RecordingHost : public VmHost {
 public:
  explicit RecordingHost(std::int32_t verdict, bool testKit = false) : verdict_(verdict), testKit_(testKit) {}
  bool isTestKitRun() override { return testKit_; }
  std::int32_t precheckValidateApplication(std::int32_t) override {
    calls.push_back("precheck");
    return verdict_;
  }
  void initializeModules() override {
    // The switch is read at the moment the modules start, which shows what the verdict has already
    // made of it.
    calls.push_back("modules, pre-check switch " + std::to_string(getPrecheckSwitch()));
    setExitHook(refuseExit);
  }
  void runStarted() override { calls.push_back("started"); }
  void setModulesStarted(bool started) override { calls.push_back(started ? "modules on" : "modules off"); }
  void updateTimeBase() override { calls.push_back("time base"); }

  std::vector<std::string> calls;

 private:
  std::int32_t verdict_;
  bool testKit_;
};

struct Outcome {
  int code;
  std::string output;
};

// Runs one program inside the test process and returns its exit code with everything it printed.
// The class archive is packed once and shared by the runs; a replacement has to stay alive until
// the call returns, because its own bytes are registered, and the registration is undone at the
// end.
Outcome runWith(VmHost& host, const char* program, const std::vector<char>* replacement = nullptr) {
  static std::vector<char> classes = packDirectoryAsZip(QUOR_TEST_CLASSES);
  const std::vector<char>& archive = replacement ? *replacement : classes;
  std::int32_t sections = 0;
  RkSectionGetInfoR2(&sections);
  omVm_resetDataSections();
  omMemStream_register("/app.jar", const_cast<char*>(archive.data()), nullptr, static_cast<std::uint32_t>(archive.size()));
  std::vector<std::string> arguments = {"kvm", "-classpath", "/app.jar", program};
  std::vector<char*> argv;
  // The pointers refer into the strings of arguments, so that vector must not change from here
  // until the command line has been parsed.
  for (std::string& a : arguments) argv.push_back(a.data());
  setInterpreterLoop(interpret);
  setVmHost(&host);
  testing::internal::CaptureStdout();
  int code = parseVmCommandLine(static_cast<int>(argv.size()), argv.data());
  std::fflush(stdout);
  std::string output = testing::internal::GetCapturedStdout();
  setVmHost(nullptr);
  omMemStream_unregister("/app.jar", 0);
  return {code, output};
}

// Verdict 0 turns the pre-check switch to 1 before the modules start. As the refused exit does not
// end the program, the run finishes normally with code 0, and switching the modules off is the
// last call.
TEST(VmHostCalls, ValidatedApplicationStartsItsModulesAndTheHostRefusesExit) {
  RecordingHost host(0);
  Outcome run = runWith(host, "ExitRefused");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output, "exit refused\ngoes on\n");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"precheck", "modules, pre-check switch 1", "started", "modules on",
                                                  "time base", "modules off"}));
}

// One row of the verdict table. A negative precheckSwitch means that the run ends before the
// application, so no module start is looked up.
struct VerdictCase {
  std::int32_t verdict;
  bool testKit;
  int code;
  const char* output;
  std::int32_t precheckSwitch;
};

class Verdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, DecideTheSwitchOrEndTheRunBeforeTheApplication) {
  const VerdictCase& c = GetParam();
  RecordingHost host(c.verdict, c.testKit);
  Outcome run = runWith(host, "Sleep200");
  EXPECT_EQ(run.code, c.code);
  EXPECT_EQ(run.output, c.output);
  if (c.precheckSwitch >= 0) {
    ASSERT_GE(host.calls.size(), 2u);
    // A test kit run is not pre-checked, so its module start is the first call; otherwise
    // "precheck" holds index 0 and the module start index 1.
    EXPECT_EQ(host.calls[c.testKit ? 0 : 1], "modules, pre-check switch " + std::to_string(c.precheckSwitch));
  }
}

// Verdicts -2 and -3 let the program run with the switch at 0, while -1 and 4 end the run with
// code 127 and an alert each. The test kit row uses verdict 0, which would give switch 1 in an
// ordinary run, so its 0 shows that the verdict was not used.
INSTANTIATE_TEST_SUITE_P(Table, Verdicts,
                         ::testing::Values(VerdictCase{-2, false, 0, "awake\n", 0},
                                           VerdictCase{-3, false, 0, "awake\n", 0},
                                           VerdictCase{0, true, 0, "awake\n", 0},  // a test kit is always verified
                                           VerdictCase{-1, false, 127, "ALERT: Invalid application!!\n", -1},
                                           VerdictCase{4, false, 127, "ALERT: Precheck result is illegal.\n", -1}));

class VerifyingHost : public VmHost {
 public:
  explicit VerifyingHost(int abortAfter) : abortAfter_(abortAfter) {}
  bool isVerificationRun() override { return true; }
  // With abortAfter 2 the first two questions get false (checks_ is 0, then 1) and later ones
  // true. A negative value never aborts.
  bool isAbortRequested() override { return abortAfter_ >= 0 && checks_++ >= abortAfter_; }
  void setExitStatus(std::int32_t status) override { statuses.push_back(status); }
  void initializeModules() override { modulesStarted = true; }

  std::vector<std::int32_t> statuses;
  bool modulesStarted = false;

 private:
  int abortAfter_;
  int checks_ = 0;
};

// Success is a single status of 0 given to the host, with neither main nor the modules started.
TEST(VerificationRun, VerifiesEveryApplicationClassWithoutRunningMain) {
  VerifyingHost host(-1);
  Outcome run = runWith(host, "Sleep200");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output, "") << "main does not run";
  EXPECT_EQ(host.statuses, std::vector<std::int32_t>{0});
  EXPECT_FALSE(host.modulesStarted);
}

// The exit code is 0 here as well, so only the missing status tells an aborted verification from a
// successful one.
TEST(VerificationRun, AnAbortEndsItWithoutAVerdict) {
  VerifyingHost host(2);
  Outcome run = runWith(host, "Sleep200");
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(host.statuses.empty());
}

TEST(VerificationRun, AClassThatDoesNotLoadFailsTheApplication) {
  std::string folder = testing::TempDir() + "/broken_classes";
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // folder is packed.
  std::ofstream(folder + "/Broken.class") << "not a class file";
  std::vector<char> archive = packDirectoryAsZip(folder);
  VerifyingHost host(-1);
  Outcome run = runWith(host, "Broken", &archive);
  EXPECT_EQ(run.code, 127);
  // The format error ends the run where it is made, before any verdict of success.
  EXPECT_EQ(run.output, "ALERT: java/lang/ClassFormatError: Bad magic value.\n");
  EXPECT_TRUE(host.statuses.empty());
}

}  // namespace
}  // namespace quor
