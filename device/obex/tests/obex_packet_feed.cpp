#include "obex_packet_feed.h"

#include <vector>

#include "device/obex/obex_packet.h"

namespace quor::testing {

bool FeedObexPacket(const std::uint8_t* bytes, std::size_t size) {
  // The session's buffer is one packet long: the transport never hands it more.
  std::vector<std::uint8_t> packet(bytes, bytes + (size < kObexPacketSize ? size : kObexPacketSize));
  ObexHeaders in;
  ObexHeadersInit(in);
  bool complete = ObexPacketComplete(packet.data(), packet.size());
  ObexParseResult parsed = ObexParsePacket(packet.data(), packet.size(), in);
  if (parsed == ObexParseResult::kOk && !complete) return false;
  std::size_t stored = 0;
  for (const ObexHeaderSlot& slot : in) stored += slot.length;
  if (parsed == ObexParseResult::kOk && stored > ObexPacketLengthField(packet.data())) return false;
  ObexInHeadersWithinLimits(in);
  // What was received goes out again, as a server's response would, in small packets.
  ObexHeaders out;
  ObexHeadersInit(out);
  for (int i = 0; i < kObexSlotCount; ++i) {
    out[i].data = in[i].owned.data();
    out[i].length = in[i].length;
    out[i].present = in[i].present;
  }
  std::vector<std::uint8_t> built(kObexPacketSize);
  const std::uint16_t room = 255;
  for (int round = 0; round < 512; ++round) {
    std::uint16_t length = 0;
    if (!ObexBuildPacket(kObexSuccess, out, room, 0, built.data(), &length)) break;
    if (length > room || !ObexPacketComplete(built.data(), length)) return false;
    if (built[0] & kObexFinal) break;
  }
  return true;
}

}  // namespace quor::testing
