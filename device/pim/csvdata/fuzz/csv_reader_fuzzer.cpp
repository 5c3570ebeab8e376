// libFuzzer entry of the CSV data readers.
#include "device/pim/csvdata/fuzz/csv_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pim::RunCsvReaderFuzzInput(data, size);
  return 0;
}
