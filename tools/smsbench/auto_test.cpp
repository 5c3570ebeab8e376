/*
 * Runs a fixed exchange with the emulator as a state machine that acts as the server's mode.
 * start() sets state 1, installs the handler and sends the first message; from then on events on
 * the receive thread move it forward. Each event must be the one its state expects: states 1 to 5
 * send the next file, state 6 takes the last acknowledgement, and states 7 to 9 compare incoming
 * messages. The end of the sequence or an unexpected event sets the mode to null, which brings
 * back the server's receive handler.
 */
#include "tools/smsbench/auto_test.h"

#include "net/wma/wma_packet.h"
#include "tools/smsbench/bench_output.h"
#include "tools/smsbench/bench_server.h"
#include "tools/smsbench/test_file.h"

#include <chrono>
#include <thread>

namespace {

// Gives the emulator time to deliver the previous message before the next arrives.
constexpr auto kSendPause = std::chrono::milliseconds(300);

// expectedEvent is what the state waits for, and file is what is sent once it has come. In state 3
// the GSM acknowledgement for test3.txt arrives, and test1.txt goes out as CBS message 4.
struct Step {
  int expectedEvent;
  const char* file;  // sent in states 1 to 5, compared in states 7 to 9
  uint8_t protocol;
};

// Indexed by state; state 6 only waits.
const Step kSteps[] = {
    {},
    {kBenchGsmAck, "test2.txt", kWmaProtocolGsmSms},
    {kBenchGsmAck, "test3.txt", kWmaProtocolGsmSms},
    {kBenchGsmAck, "test1.txt", kWmaProtocolCbs},
    {kBenchCbsAck, "test2.txt", kWmaProtocolCbs},
    {kBenchCbsAck, "test3.txt", kWmaProtocolCbs},
    {kBenchCbsAck, nullptr, 0},
    {kBenchGsmData, "test4.txt", 0},
    {kBenchGsmData, "test5.txt", 0},
    {kBenchGsmData, "test6.txt", 0},
};
constexpr int kLastState = 9;

const std::string kFailOpen(50, '>');
const std::string kFailClose(50, '<');

}  // namespace

void AutoTest::start() {
  {
    std::lock_guard<std::mutex> guard(stateLock_);
    state_ = 1;
  }
  // Installed before the send, or a quick acknowledgement could reach the previous handler.
  server_.setMode(this);
  BenchPrintErr(BenchFormat("[AUTO] Sending %d\n", 1));
  server_.sendFile("test1.txt", kWmaProtocolGsmSms);
}

int AutoTest::onEvent(int event, const BenchMessage* message, int) {
  // Held through the pause and the send in sendNext, so a start() from the console waits until the
  // step is done.
  std::lock_guard<std::mutex> guard(stateLock_);
  int state = state_;
  // The range test comes first because it guards the index into kSteps; state_ is 10 after a full
  // run.
  if (state < 1 || state > kLastState || event != kSteps[state].expectedEvent) return fail(state);
  const Step& step = kSteps[state];
  state_ = state + 1;
  if (state <= 5) {
    sendNext(state + 1, step.file, step.protocol);
    return kBenchNoAck;
  }
  if (state == 6) {
    BenchPrintErr(BenchFormat("[AUTO] Waiting for %d\n", 7));
    return kBenchNoAck;
  }
  // A mismatch is only reported; the message is still acknowledged and the sequence goes on.
  if (message != nullptr) compare(state, step.file, *message);
  if (state < kLastState) {
    BenchPrintErr(BenchFormat("[AUTO] Waiting for %d\n", state + 1));
  } else {
    BenchPrintErr("[AUTO] sequence finished.\n");
    server_.setMode(nullptr);
  }
  return kBenchAck;
}

void AutoTest::sendNext(int number, const char* file, uint8_t protocol) {
  std::this_thread::sleep_for(kSendPause);
  BenchPrintErr(BenchFormat("[AUTO] Sending %d\n", number));
  server_.sendFile(file, protocol);
}

void AutoTest::compare(int state, const char* file, const BenchMessage& received) {
  BenchMessage expected;
  if (BenchLoadTestFile(file, expected) == BenchLoadResult::cannotOpen) {
    BenchPrintErr(BenchFormat("Cannot open %s\n", file));
  }
  if (BenchMessageMatches(expected, received)) {
    BenchPrintErr(BenchFormat("[AUTO] success at %d\n", state));
    return;
  }
  std::string failed = BenchFormat("[AUTO] failed at %d\n", state);
  // At state 8 the row of '>' stands above the failure line, at 7 and 9 below it.
  std::string report = state == 8 ? kFailOpen + "\n" + failed : failed + kFailOpen + "\n";
  report += "[Received Packet]\n" + BenchDumpMessage(received);
  report += "[Required Packet]\n" + BenchDumpMessage(expected);
  report += kFailClose + "\n";
  BenchPrintErr(report);
}

int AutoTest::fail(int state) {
  BenchPrintErr(BenchFormat("[AUTO] Sequence BAD at %d\n", state));
  server_.setMode(nullptr);
  return kBenchNoAck;
}
