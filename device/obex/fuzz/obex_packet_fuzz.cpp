// libFuzzer entry: any bytes as a packet received from the OBEX peer.
#include <cstdlib>

#include "../tests/obex_packet_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!quor::testing::FeedObexPacket(data, size)) std::abort();
  return 0;
}
