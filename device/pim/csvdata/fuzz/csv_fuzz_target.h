// The CSV readers' fuzz target, shared by the fuzzer and the replay of kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pim {

// Reads the bytes as each of the CSV data files and the landmark file.
void RunCsvReaderFuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace pim
