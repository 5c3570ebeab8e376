// Shared helpers of the PSAI tests.
#pragma once

#include "vm/platform/Psai.h"
#include "vm/platform/PsaiPool.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

// Every test starts from empty pools, as a power-on period does.
class PsaiTest : public ::testing::Test {
 protected:
  void SetUp() override { PsaiEmptyAllPools(); }
  void TearDown() override { PsaiEmptyAllPools(); }
};

// Polls until the condition holds or ten seconds passed: long enough for a loaded
// machine to schedule the threads involved, and a condition that holds at once costs
// no wait.
template <typename Condition>
bool eventually(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

// True while the thread with this kernel id sleeps in the kernel (state S or D in its
// /proc stat line): a waiter that has told its id and then blocks is then inside its wait,
// however late the machine scheduled it.
inline bool sleepsInKernel(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  auto end_of_name = line.rfind(')');
  if (end_of_name == std::string::npos || end_of_name + 2 >= line.size()) return false;
  char state = line[end_of_name + 2];
  return state == 'S' || state == 'D';
}
