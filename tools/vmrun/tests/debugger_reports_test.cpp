// A VM run with -debugger reports to the debugger agent: its start with the port and
// suspend options, the VM start, each class linked from the archive, each thread's
// start and end, and the VM's death; without -debugger it reports nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/engine/interpreter.h"
#include "tools/vmrun/tests/class_dir_archive.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/debugger_agent.h"
#include "vm/classfile/mem_stream.h"
#include "vm/rom/name_table.h"
#include "vm/execution/threads.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/startup/vm_startup.h"

namespace quor {
namespace {

class RecordingAgent : public VmDebuggerAgent {
 public:
  void start(std::int32_t port, bool suspend) override {
    reports.push_back("start " + std::to_string(port) + (suspend ? " suspended" : ""));
  }
  void sendVmStart() override { reports.push_back("vm start"); }
  void reportLoadedClasses() override { reports.push_back("loaded classes"); }
  void classPrepared(ClassRecord* clazz, VmThread* current) override {
    char name[128];
    reports.push_back(std::string("prepared ") + getClassNameBuffer(clazz, name, sizeof name) +
                      (current ? " on a thread" : ""));
  }
  void threadStarted(VmThread*) override { ++started; }
  void threadEnded(VmThread*) override { ++ended; }
  void sendVmDeath() override { reports.push_back("vm death"); }
  void shutdown() override { reports.push_back("shutdown"); }

  std::vector<std::string> reports;
  int started = 0, ended = 0;
};

int runProgram(std::vector<std::string> arguments) {
  static std::vector<char> archive = packDirectoryAsZip(QUOR_TEST_CLASSES);
  omVm_resetDataSections();
  omMemStream_register("/app.jar", archive.data(), nullptr, static_cast<std::uint32_t>(archive.size()));
  arguments.insert(arguments.begin(), {"kvm", "-classpath", "/app.jar"});
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  setInterpreterLoop(interpret);
  int code = parseVmCommandLine(static_cast<int>(argv.size()), argv.data());
  omMemStream_unregister("/app.jar", 0);
  return code;
}

TEST(DebuggerReports, ARunReportsItsClassesThreadsAndEnd) {
  std::int32_t sections = 0;
  RkSectionGetInfoR2(&sections);
  RecordingAgent agent;
  setVmDebuggerAgent(&agent);
  int code = runProgram({"-debugger", "-port", "4000", "-suspend", "ActiveCount"});
  setVmDebuggerAgent(nullptr);
  EXPECT_EQ(code, 0);
  // The main thread and the program's two.
  EXPECT_EQ(agent.started, 3);
  EXPECT_EQ(agent.ended, 3);
  // The main class links before any thread exists; verifying it links the classes it
  // refers to, on the main thread, before the agent starts.
  std::vector<std::string> expected = {"prepared ActiveCount",
                                       "prepared ActiveCount$1 on a thread",
                                       "prepared ActiveCount$2 on a thread",
                                       "start 4000 suspended",
                                       "vm start",
                                       "loaded classes",
                                       "vm death",
                                       "shutdown"};
  EXPECT_EQ(agent.reports, expected);

  RecordingAgent quiet;
  setVmDebuggerAgent(&quiet);
  EXPECT_EQ(runProgram({"ActiveCount"}), 0);
  setVmDebuggerAgent(nullptr);
  EXPECT_TRUE(quiet.reports.empty());
  EXPECT_EQ(quiet.started + quiet.ended, 0);
}

}  // namespace
}  // namespace quor
