// Turns arbitrary datagrams into received messages as the SMS and CBS handlers do:
// whatever the length fields claim, decoding stays inside the bytes and the buffers.
#include <cstdlib>

#include "net/wma/wma_internal.h"
#include "net/wma/wma_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WmaPacket packet;
  if (WmaPacketDecode(data, size, &packet) != WmaDecodeResult::ok || packet.type != kWmaTypeData) return 0;
  for (bool sms : {true, false}) {
    RkWmaMessage message;
    if (!WmaMessageFromPacket(packet, sms, sms ? "sms" : "cbs", &message)) continue;
    if (message.text.size() > 456 || message.binary.size() > packet.payload.length) std::abort();
    if (message.address.size() > 6 + 249) std::abort();
  }
  return 0;
}
