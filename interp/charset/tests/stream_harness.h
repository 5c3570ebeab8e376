// Drives a streaming converter the way the mail code does: call, take the output,
// call again from *next with the state word until *next is null.
#pragma once

#include <cstdint>
#include <vector>

namespace cs_test {

using Bytes = std::vector<std::uint8_t>;

using TransferFn = int (*)(const std::uint8_t*, int, std::uint8_t*, int, const std::uint8_t**, std::uint32_t*);
using ConverterFn = int (*)(const std::uint8_t*, int, std::uint8_t*, int, const std::uint8_t**, std::uint32_t*,
                            std::uint32_t*);

struct StreamRun {
  Bytes out;
  int error = 0;          // the first negative result, 0 when none
  std::uint32_t report = 0;  // report bits of all calls together
  std::uint32_t state = 0;   // the last state word stored
  int calls = 0;
  bool operator==(const StreamRun& o) const { return out == o.out && error == o.error && report == o.report; }
};

// One call per output buffer of `bufferSize` bytes until the input is used up.
template <typename Call>
StreamRun driveStream(const Bytes& in, int bufferSize, Call call) {
  StreamRun run;
  std::uint8_t none = 0;
  const std::uint8_t* pos = in.empty() ? &none : in.data();
  const std::uint8_t* end = pos + in.size();
  std::uint32_t state = 0;
  Bytes buffer(static_cast<std::size_t>(bufferSize));
  for (int guard = 0; guard < static_cast<int>(in.size()) * 8 + 64; ++guard) {
    const std::uint8_t* next = nullptr;
    ++run.calls;
    int n = call(pos, static_cast<int>(end - pos), buffer.data(), bufferSize, &next, &state, &run.report);
    run.state = state;
    if (n < 0) {
      run.error = n;
      return run;
    }
    run.out.insert(run.out.end(), buffer.begin(), buffer.begin() + n);
    if (!next) return run;
    pos = next;
  }
  run.error = 1;  // no progress
  return run;
}

inline StreamRun driveTransfer(TransferFn fn, const Bytes& in, int bufferSize) {
  return driveStream(in, bufferSize,
                     [fn](const std::uint8_t* s, int n, std::uint8_t* d, int dn, const std::uint8_t** next,
                          std::uint32_t* state, std::uint32_t*) { return fn(s, n, d, dn, next, state); });
}

inline StreamRun driveConverter(ConverterFn fn, const Bytes& in, int bufferSize, std::uint32_t options) {
  return driveStream(in, bufferSize,
                     [fn, options](const std::uint8_t* s, int n, std::uint8_t* d, int dn, const std::uint8_t** next,
                                   std::uint32_t* state, std::uint32_t* report) {
                       std::uint32_t word = options;
                       int r = fn(s, n, d, dn, next, state, &word);
                       *report |= word;
                       return r;
                     });
}

inline Bytes repeat(std::uint8_t b, int n) { return Bytes(static_cast<std::size_t>(n), b); }
inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace cs_test
