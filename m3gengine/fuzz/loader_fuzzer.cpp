// Fuzzes the loader with chunk sequences after a valid header.
#include <cstdlib>

#include "loader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!m3gfuzz::FeedChunks(data, size)) std::abort();
  return 0;
}
