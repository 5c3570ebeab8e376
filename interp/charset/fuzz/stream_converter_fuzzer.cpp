// Fuzzes the Shift_JIS stream converters: whole-buffer and small-buffer runs must
// agree, counting must match the output, and no state word may crash a call.
#include <cstdint>
#include <cstdlib>

#include "fuzz_driver.h"
#include "interp/charset/stream_converter.h"

using namespace quor;

namespace {

constexpr StreamConverter kConverters[] = {
    handsetTextToSjis, iso2022jpToSjis, eucjpToSjis,     utf8ToSjis, ucs2ToSjis,
    sjisToHandsetText, sjisToIso2022jp, sjisToEucjp,     sjisToUtf8,
};

cs_fuzz::Run runWith(StreamConverter fn, const std::uint8_t* data, std::size_t size, int bufferSize,
                     std::uint32_t options) {
  return cs_fuzz::drive(data, size, bufferSize,
                        [&](const std::uint8_t* s, int n, std::uint8_t* d, int dn, const std::uint8_t** next,
                            std::uint32_t* state) {
                          std::uint32_t word = options;
                          return fn(s, n, d, dn, next, state, &word);
                        });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  StreamConverter fn = kConverters[data[0] % 9];
  std::uint32_t options = data[1] & 0x3F;
  if (data[2] & 1) options |= kUcs2BigEndian;
  if (data[2] & 2) options |= kUcs2LittleEndian;
  int smallBuffer = 1 + data[3] % 8;
  data += 4;
  size -= 4;

  cs_fuzz::Run whole = runWith(fn, data, size, static_cast<int>(size) * 8 + 16, options);
  cs_fuzz::Run split = runWith(fn, data, size, smallBuffer, options);
  if (whole.error != split.error) std::abort();
  if (!whole.error && whole.out != split.out) std::abort();

  // Counting skips invalid input; pictograms always count when they are asked for.
  std::uint32_t countOptions = options | 0x09;
  cs_fuzz::Run skipping = runWith(fn, data, size, static_cast<int>(size) * 8 + 16, countOptions);
  std::uint8_t none = 0;
  std::vector<std::uint8_t> input(data, data + size);
  std::uint32_t word = countOptions;
  int count = fn(size ? input.data() : &none, static_cast<int>(size), nullptr, 0, nullptr, nullptr, &word);
  if (!skipping.error && count != static_cast<int>(skipping.out.size())) std::abort();

  // Arbitrary state words are refused or accepted, never a crash.
  if (size >= 4) {
    std::uint32_t state = static_cast<std::uint32_t>(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3];
    std::uint8_t* out = new std::uint8_t[3];
    const std::uint8_t* next = nullptr;
    std::uint32_t opts = options;
    int n = fn(input.data(), static_cast<int>(size), out, 3, &next, &state, &opts);
    if (n > 3) std::abort();
    delete[] out;
  }
  return 0;
}
