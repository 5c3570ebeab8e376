// The mail reader's fuzz target, shared by the fuzzer and the replay of kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pim {

// Reads the bytes as a mail, asks every accessor, writes it and reads the result back.
void RunMailReaderFuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace pim
