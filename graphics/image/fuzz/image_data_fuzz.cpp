/*
 * Runs each fuzzer input through image creation from raw data.
 */
#include "graphics/image/fuzz/image_fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzImageData(data, size);
  return 0;
}
