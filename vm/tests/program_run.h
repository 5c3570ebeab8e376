// A program started through the shell by the end-to-end tests (vmrun, the romizer's
// tools, the desktop JVM): what it wrote to its standard output and its exit status (-1
// when it did not exit normally). The command is given to sh as it stands, so callers
// choose with a redirection whether standard error is merged or dropped.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace quor::test {

struct ProgramRun {
  std::string output;
  int code;
};

inline ProgramRun runShellCommand(const std::string& command) {
  ProgramRun run{"", -1};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace quor::test
