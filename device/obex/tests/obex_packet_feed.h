// Feeds one received packet through everything the session does with a peer's bytes:
// the completeness test, the parser, the limits, and a packet built back from what was
// parsed. Shared by the fuzzer and the replay of its kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quor::testing {

// False when an invariant broke (a parse that accepted bytes past the packet, or a built
// packet longer than its room).
bool FeedObexPacket(const std::uint8_t* bytes, std::size_t size);

}  // namespace quor::testing
