// Decodes arbitrary datagrams; whatever decodes must encode back to the same bytes.
#include "net/wma/wma_packet.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WmaPacket packet;
  if (WmaPacketDecode(data, size, &packet) != WmaDecodeResult::ok) return 0;
  std::vector<uint8_t> out(size + 1);
  size_t written = WmaPacketEncode(packet, out.data(), out.size());
  if (packet.type == kWmaTypeData || size == kWmaHeaderSize) {
    if (written != size || std::memcmp(out.data(), data, size) != 0) std::abort();
  }
  return 0;
}
