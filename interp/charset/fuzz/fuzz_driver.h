// Shared by the fuzzers: run a streaming converter through a given output buffer
// size until it is done, into exactly sized heap buffers so that ASan sees any
// write past the end.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace cs_fuzz {

using Bytes = std::vector<std::uint8_t>;

struct Run {
  Bytes out;
  int error = 0;
};

// call(src, len, dst, dstLen, &next, &state) -> result
template <typename Call>
Run drive(const std::uint8_t* data, std::size_t size, int bufferSize, Call call) {
  Run run;
  std::vector<std::uint8_t> input(data, data + size);
  input.shrink_to_fit();
  const std::uint8_t* pos = input.data();
  std::uint8_t none = 0;
  if (!pos) pos = &none;
  const std::uint8_t* end = pos + size;
  std::uint32_t state = 0;
  for (std::size_t guard = 0; guard < size * 8 + 64; ++guard) {
    std::uint8_t* out = new std::uint8_t[static_cast<std::size_t>(bufferSize)];
    const std::uint8_t* next = nullptr;
    int n = call(pos, static_cast<int>(end - pos), out, bufferSize, &next, &state);
    if (n > bufferSize) std::abort();
    if (n >= 0) run.out.insert(run.out.end(), out, out + n);
    delete[] out;
    if (n < 0) {
      run.error = n;
      return run;
    }
    if (!next) return run;
    if (next < pos || next > end) std::abort();  // next must stay inside the input
    pos = next;
  }
  std::abort();  // no progress
}

}  // namespace cs_fuzz
