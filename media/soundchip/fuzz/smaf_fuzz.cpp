#include "media/soundchip/fuzz/reader_fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSmafReader(data, size);
  return 0;
}
