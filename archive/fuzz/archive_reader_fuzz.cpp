/*
 * Hands each libFuzzer input unchanged to the archive reader checks.
 */
#include "archive/fuzz/archive_fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quor::fuzzArchiveReader(data, size);
  return 0;
}
