// The real btsim on a free loopback port for the tests that need a simulator: started
// with the options given, its port read from its first line, killed by its process id
// when the object goes.
#pragma once

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/smsbench/tests/bench_process.h"

// The text after the first `prefix` in `text` up to the line's end; empty when absent.
inline std::string LineAfter(const std::string& text, const std::string& prefix) {
  std::size_t at = text.find(prefix);
  if (at == std::string::npos) return std::string();
  at += prefix.size();
  return text.substr(at, text.find('\n', at) - at);
}

class BtsimProcess {
 public:
  // `config` is the text of a configuration file (none when empty). The suite runs many
  // tests at once, and the simulators of the others may hold every block of data ports
  // for a while: a simulator that finds none free is started again, after a pause that
  // grows, until one is given back or a minute has passed.
  explicit BtsimProcess(const std::string& config = std::string(), bool verbose = true) {
    const std::vector<std::string> args = arguments(config, verbose);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (auto pause = std::chrono::milliseconds(50);; pause = std::min(2 * pause, std::chrono::milliseconds(1000))) {
      process_ = std::make_unique<BenchProcess>(BTSIM_PATH, args, dir_.path());
      if (!startedWithoutFreeBlock()) return;
      if (std::chrono::steady_clock::now() + pause > deadline) return;
      std::this_thread::sleep_for(pause);
    }
  }
  int port() const { return port_; }
  // SIM_HOST for this simulator.
  std::string simHost() const { return "127.0.0.1:" + std::to_string(port_); }
  BenchProcess& process() { return *process_; }

 private:
  // Waits for the simulator's first line and reads its port from it; true when it ended
  // instead for want of a free block of data ports.
  bool startedWithoutFreeBlock() {
    const std::string marker = "btsim: listening on 127.0.0.1:";
    const auto until = std::chrono::steady_clock::now() + kWaitLimit;
    while (std::chrono::steady_clock::now() < until) {
      if (process_->waitOut(marker, std::chrono::milliseconds(50))) {
        if (process_->waitOut("\n")) {
          std::string out = process_->out();
          port_ = std::atoi(out.c_str() + out.find(marker) + marker.size());
        }
        return false;
      }
      if (process_->err().find("no free block of data ports") != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> arguments(const std::string& config, bool verbose) {
    std::vector<std::string> args = {"--port", "0"};
    if (verbose) args.push_back("--verbose");
    if (!config.empty()) {
      dir_.write("btsim.conf", config);
      args.insert(args.end(), {"--config", dir_.path() + "/btsim.conf"});
    }
    return args;
  }

  TempDir dir_;
  std::unique_ptr<BenchProcess> process_;
  int port_ = 0;
};
