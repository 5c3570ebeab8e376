// A run of vmrun under a debugger that lets the program run: quor_bench's "debugged"
// column, what a program costs with a debugger attached and no breakpoint set.
#pragma once

#include <string>
#include <vector>

namespace quor::bench {

// Starts vmrun -debugger on a free loopback port with the arguments after it, attaches
// as a debugger (the agent's greeting), and copies the console output the agent sends to
// stdout until the VM ends. Returns vmrun's exit status (1 when it could not be reached).
int runUnderDebugger(const std::string& vmrun, const std::vector<std::string>& arguments);

}  // namespace quor::bench
