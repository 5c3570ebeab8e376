// The scripted test ("AUTO"): send test1.txt to test3.txt as GSM SMS and as CBS,
// each after the acknowledgement of the one before, then check the emulator's
// next three messages against test4.txt to test6.txt.
#pragma once

#include "tools/smsbench/bench_handler.h"

#include <mutex>

class BenchServer;

class AutoTest : public BenchHandler {
 public:
  explicit AutoTest(BenchServer& server) : server_(server) {}

  // Restarts the sequence at state 1 and sends the first message (console thread).
  void start();
  int onEvent(int event, const BenchMessage* message, int sequence) override;

 private:
  void sendNext(int number, const char* file, uint8_t protocol);
  void compare(int state, const char* file, const BenchMessage& received);
  int fail(int state);

  BenchServer& server_;
  std::mutex stateLock_;
  int state_ = 1;
};
