// The mode of smsbench: the handler the receive thread calls for every message
// and acknowledgement that arrives.
#pragma once

#include "tools/smsbench/bench_message.h"

enum BenchEvent {
  kBenchGsmData = 0,
  kBenchGsmAck = 1,
  kBenchCbsAck = 2,
  kBenchCdmaData = 3,
  kBenchCdmaAck = 4,
};

// What a handler answers for a data message.
inline constexpr int kBenchNoAck = -1;
inline constexpr int kBenchAck = 0;
inline constexpr int kBenchAckAndEcho = 1;

class BenchHandler {
 public:
  virtual ~BenchHandler() = default;
  // message is set for data events; sequence is the received sequence number.
  virtual int onEvent(int event, const BenchMessage* message, int sequence) = 0;
};

// "RX ON": print what arrives and acknowledge it.
BenchHandler& BenchReceiveHandler();
// "RX OFF": neither print nor acknowledge.
BenchHandler& BenchIgnoreHandler();
// "RX LOOPBACK": acknowledge and send the datagram back.
BenchHandler& BenchLoopbackHandler();
