/*
 * libFuzzer entry point that passes each input to the jar class-loading target.
 */
#include "vm/fuzz/cls_fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quor::fuzz::fuzzJarClassLoad(data, size);
  return 0;
}
