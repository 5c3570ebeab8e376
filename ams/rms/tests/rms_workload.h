// A fixed sequence of record-store commits over one suite, run by the kill test both
// in a writer process that is killed part-way and in the test itself for the states
// after each commit.
#pragma once

#include <cstdint>

namespace rms_test {

constexpr std::int32_t kWorkloadCommits = 12;
// Runs every commit; afterCommit(k) is called when commit k (1..12) has ended, and
// afterCommit(0) once the empty files exist.
void runWorkload(void (*afterCommit)(std::int32_t k));

}  // namespace rms_test
