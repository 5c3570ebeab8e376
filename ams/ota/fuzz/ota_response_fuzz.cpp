/*
 * Hands each libFuzzer input to the shared target and reports 0.
 */
#include "ams/ota/fuzz/ota_response_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzOtaResponse(data, size);
  return 0;
}
