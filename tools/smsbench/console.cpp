/*
 * Turns console lines into calls on the server and the scripted test. BenchRunConsole prints a
 * prompt, reads a piece of input, splits it with BenchSplitWords and gives the words to
 * runCommand, until that returns false or the input ends. Unknown or incomplete commands do
 * nothing and lead to the next prompt.
 */
#include "tools/smsbench/console.h"

#include "net/wma/wma_packet.h"
#include "tools/smsbench/auto_test.h"
#include "tools/smsbench/bench_handler.h"
#include "tools/smsbench/bench_output.h"
#include "tools/smsbench/bench_server.h"

#include <strings.h>

namespace {

// A line is read in pieces of at most this many characters; a longer line
// arrives as several commands.
constexpr int kLineChunk = 78;
constexpr size_t kMaxWords = 5;
constexpr const char* kSeparators = " \t\r\n";

bool same(const std::string& word, const char* name) { return strcasecmp(word.c_str(), name) == 0; }

// A kind that is neither CBS nor CDMA, a misspelt one included, is sent as GSM SMS.
uint8_t protocolOf(const std::string& kind) {
  if (same(kind, "CBS")) return kWmaProtocolCbs;
  if (same(kind, "CDMA")) return kWmaProtocolCdmaSms;
  return kWmaProtocolGsmSms;
}

// Any other word leaves the mode as it was.
void selectReceiveMode(BenchServer& server, const std::string& word) {
  if (same(word, "ON")) server.setMode(&BenchReceiveHandler());
  else if (same(word, "OFF")) server.setMode(&BenchIgnoreHandler());
  else if (same(word, "LOOPBACK")) server.setMode(&BenchLoopbackHandler());
}

// False when the loop should end.
bool runCommand(const std::vector<std::string>& words, BenchServer& server, AutoTest& autoTest) {
  // A blank line gives no words, so words[0] below would not exist.
  if (words.empty()) return true;
  const std::string& command = words[0];
  if (same(command, "END")) return false;
  if (same(command, "TX") && words.size() >= 3) {
    server.sendFile(words[2], protocolOf(words[1]));
  } else if (same(command, "RX") && words.size() >= 2) {
    selectReceiveMode(server, words[1]);
  } else if (same(command, "AUTO")) {
    autoTest.start();
  }
  return true;
}

}  // namespace

std::vector<std::string> BenchSplitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t pos = line.find_first_not_of(kSeparators);
  while (pos != std::string::npos) {
    // The fifth word keeps its blanks and loses only the line end: "TX GSM a b c d" gives "TX",
    // "GSM", "a", "b" and "c d".
    if (words.size() == kMaxWords - 1) {
      size_t end = line.find_last_not_of("\r\n");
      words.push_back(line.substr(pos, end + 1 - pos));
      break;
    }
    size_t end = line.find_first_of(kSeparators, pos);
    words.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    pos = end == std::string::npos ? end : line.find_first_not_of(kSeparators, end);
  }
  return words;
}

void BenchRunConsole(std::FILE* input, BenchServer& server, AutoTest& autoTest) {
  char buffer[kLineChunk + 1];
  for (;;) {
    BenchPrintOut("\n>");
    if (std::fgets(buffer, sizeof buffer, input) == nullptr) return;
    if (!runCommand(BenchSplitWords(buffer), server, autoTest)) return;
  }
}
