// What the emulator's benchmarks report beside their figures: the median of a series of
// runs and the machine's load average (from /proc/loadavg), since a loaded machine makes
// every figure longer.
#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

// The middle value of the runs; -1 when there were none.
inline double BenchMedian(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// "one five fifteen": the load averages over 1, 5 and 15 minutes.
inline std::string BenchLoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}
