/*
 * Feeds libFuzzer inputs to the XML-RPC response check; malformed responses return normally,
 * broken rules abort.
 */
#include "net/bluetooth/fuzz/xmlrpc_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzXmlRpcResponse(data, size);
  return 0;
}
