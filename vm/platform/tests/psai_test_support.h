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

// Polls until the condition holds or about two seconds passed.
template <typename Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}
