/*
 * Passes each libFuzzer input to MngFuzzOne and returns its result.
 */
#include <cstddef>
#include <cstdint>

#include "media/platform/fuzz/mng_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return MngFuzzOne(data, size); }
