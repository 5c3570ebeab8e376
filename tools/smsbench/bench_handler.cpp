/*
 * Supplies the server's three stateless modes, each a single static object, whose return value
 * tells BenchServer whether to acknowledge a data message and whether to echo it.
 */
#include "tools/smsbench/bench_handler.h"

#include "tools/smsbench/bench_output.h"

namespace {

class ReceiveHandler : public BenchHandler {
 public:
  int onEvent(int event, const BenchMessage* message, int) override {
    if ((event == kBenchGsmData || event == kBenchCdmaData) && message != nullptr) {
      std::string text = event == kBenchGsmData ? "\n[Received Data] GSM SMS\n" : "\n[Received Data] CDMA SMS\n";
      BenchPrintErr(text + BenchDumpMessage(*message));
    }
    // Returned for acknowledgement events too, where the server ignores it.
    return kBenchAck;
  }
};

class IgnoreHandler : public BenchHandler {
 public:
  int onEvent(int, const BenchMessage*, int) override { return kBenchNoAck; }
};

class LoopbackHandler : public BenchHandler {
 public:
  int onEvent(int event, const BenchMessage*, int) override {
    return event == kBenchGsmData || event == kBenchCdmaData ? kBenchAckAndEcho : kBenchNoAck;
  }
};

}  // namespace

BenchHandler& BenchReceiveHandler() {
  static ReceiveHandler handler;
  return handler;
}

BenchHandler& BenchIgnoreHandler() {
  // Created on first use and kept until exit, so the server can hold a plain pointer to it.
  static IgnoreHandler handler;
  return handler;
}

BenchHandler& BenchLoopbackHandler() {
  static LoopbackHandler handler;
  return handler;
}
