/*
 * Feeds each fuzzer input to the JPEG decoding body.
 */
#include "graphics/image/fuzz/image_fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzJpegDecode(data, size);
  return 0;
}
