// Fuzzes the transfer encodings: whole-buffer and small-buffer runs must agree,
// counting must match, and the encodings must round-trip.
#include <cstdint>
#include <cstdlib>

#include "fuzz_driver.h"
#include "interp/charset/transfer_encoding.h"

using namespace quor;

namespace {

using TransferFn = int (*)(const std::uint8_t*, int, std::uint8_t*, int, const std::uint8_t**, std::uint32_t*);
constexpr TransferFn kConverters[] = {base64Encode, base64Decode, quotedPrintableEncode, quotedPrintableDecode,
                                      qEncodingDecode};

cs_fuzz::Run runWith(TransferFn fn, const std::uint8_t* data, std::size_t size, int bufferSize) {
  return cs_fuzz::drive(data, size, bufferSize, fn);
}

int countOf(TransferFn fn, const cs_fuzz::Bytes& in) {
  std::uint8_t none = 0;
  return fn(in.empty() ? &none : in.data(), static_cast<int>(in.size()), nullptr, 0, nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  TransferFn fn = kConverters[data[0] % 5];
  int smallBuffer = 1 + data[1] % 8;
  data += 2;
  size -= 2;
  cs_fuzz::Bytes input(data, data + size);
  int big = static_cast<int>(size) * 4 + 16;
  cs_fuzz::Run whole = runWith(fn, data, size, big);
  cs_fuzz::Run split = runWith(fn, data, size, smallBuffer);
  if (whole.error || split.error || whole.out != split.out) std::abort();
  if (countOf(fn, input) != static_cast<int>(whole.out.size())) std::abort();
  if (fn == base64Encode) {
    cs_fuzz::Run back = runWith(base64Decode, whole.out.data(), whole.out.size(), big);
    if (back.out != input) std::abort();
  }
  if (fn == quotedPrintableEncode) {
    cs_fuzz::Run back = runWith(quotedPrintableDecode, whole.out.data(), whole.out.size(), big);
    if (back.out != input) {
      // Lone CR and LF are escaped on the way out, so every byte must come back.
      std::abort();
    }
  }
  return 0;
}
