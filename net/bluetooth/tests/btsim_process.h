// The real btsim on a free loopback port for the tests that need a simulator: started
// with the options given, its port read from its first line, killed by its process id
// when the object goes.
#pragma once

#include <fstream>
#include <string>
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
  // `config` is the text of a configuration file (none when empty).
  explicit BtsimProcess(const std::string& config = std::string(), bool verbose = true)
      : process_(BTSIM_PATH, arguments(config, verbose), dir_.path()) {
    const std::string marker = "btsim: listening on 127.0.0.1:";
    if (process_.waitOut(marker) && process_.waitOut("\n")) {
      std::string out = process_.out();
      port_ = std::atoi(out.c_str() + out.find(marker) + marker.size());
    }
  }
  int port() const { return port_; }
  // SIM_HOST for this simulator.
  std::string simHost() const { return "127.0.0.1:" + std::to_string(port_); }
  BenchProcess& process() { return process_; }

 private:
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
  BenchProcess process_;
  int port_ = 0;
};
