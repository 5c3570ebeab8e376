// Parses arbitrary description files and dumps what they set.
#include "tools/smsbench/bench_message.h"
#include "tools/smsbench/test_file.h"

#include <cstdlib>
#include <string_view>

// The parse result is not checked: a load that stops early leaves a partly filled message, which
// must still dump and encode, with its payload empty or exactly payloadDataLength bytes long.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BenchMessage message;
  BenchParseTestText(std::string_view(reinterpret_cast<const char*>(data), size), message);
  if (message.payload.size() != message.payloadDataLength && !message.payload.empty()) std::abort();
  std::string dump = BenchDumpMessage(message);
  WmaPacket packet = BenchMessageToPacket(message, 0, 0);
  if (WmaPacketEncodedSize(packet) == 0) std::abort();
  return 0;
}
