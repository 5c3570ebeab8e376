// Shared helpers of the PSAI tests.
#pragma once

#include "vm/platform/Psai.h"
#include "vm/platform/PsaiPool.h"

#include <gtest/gtest.h>

#include <chrono>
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
