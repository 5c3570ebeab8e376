// Reads arbitrary datagrams as the SIP service does: whatever the start line, headers and
// Content-Length claim, every view stays inside the datagram, and answers and nicknames
// are made from what was read.
#include <cstdlib>
#include <string_view>

#include "net/wma/sip_wire.h"

namespace {

bool inside(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view datagram(reinterpret_cast<const char*>(data), size);
  SipWireMessage message;
  SipWireResult result = SipWireParse(datagram, &message);
  if (result != SipWireResult::ok && result != SipWireResult::badLength) return 0;
  if (message.headers.size() > kSipHeadersMax) std::abort();
  for (const auto& [name, value] : message.headers)
    if (!inside(name, datagram) || !inside(value, datagram)) std::abort();
  if (!inside(message.body, datagram) || !inside(message.method, datagram) || !inside(message.uri, datagram))
    std::abort();
  if (SipWireNickname(SipWireHeader(message, "From", 'f')).size() > size) std::abort();
  std::string_view method;
  SipWireCseq(SipWireHeader(message, "CSeq"), &method);
  if (message.request) SipWireResponse(message, 200, "OK", "tag");
  return 0;
}
