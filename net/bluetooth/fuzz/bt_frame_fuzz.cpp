/*
 * Feeds libFuzzer inputs to the L2CAP frame check; broken rules abort, never return.
 */
#include "net/bluetooth/fuzz/bt_frame_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzBtFrames(data, size);
  return 0;
}
