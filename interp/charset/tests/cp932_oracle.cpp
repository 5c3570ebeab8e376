/*
 * Works out the expected Shift_JIS mapping from a few fixed rules and asks iconv only for the
 * rest. In both directions the single bytes, the pictogram pages and the six overridden codes are
 * settled first, because iconv would answer some of them differently. What iconv returns counts
 * only inside the ranges of inHandsetArea. Encoding also runs its result back through
 * oracleDecode, so the two functions have to be changed together.
 */
#include "cp932_oracle.h"

#include <iconv.h>

#include <cstdlib>
#include <cstdio>

namespace cs_test {

namespace {

// Owns the descriptor and closes it on destruction, so pass it by reference, as the two accessors
// below do.
struct Iconv {
  iconv_t cd;
  Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {
    // iconv_open reports failure as -1 cast to the handle type, not as null.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      std::fprintf(stderr, "iconv has no CP932\n");
      std::abort();
    }
  }
  ~Iconv() { iconv_close(cd); }
  // Output bytes, or 0 on failure.
  std::size_t run(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t outCap) const {
    char* inPtr = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = inLen, outLeft = outCap;
    // Puts the shared descriptor back into its initial state, so an earlier failed call can't
    // affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return 0;
    return outCap - outLeft;
  }
};

// UTF-16BE is named explicitly so that the output is high byte first with no byte order mark, as
// oracleDecode assumes when it joins out[0] and out[1].
const Iconv& toUtf16() {
  static const Iconv c("UTF-16BE", "CP932");
  return c;
}
const Iconv& fromUtf16() {
  static const Iconv c("CP932", "UTF-16BE");
  return c;
}

// Pictogram pages as listed for the handset: Unicode start, escape count, lead,
// and where the trail bytes start.
struct Page {
  unsigned unicode, count, lead, firstTrail;
};
// Two pages can share a lead byte: 90 trails from 0x41 end at 0x9B, short of the 0xA1 where the
// other page starts.
constexpr Page kPages[] = {
    {0xE001, 90, 0xF9, 0x41}, {0xE101, 90, 0xF7, 0x41}, {0xE201, 90, 0xF7, 0xA1},
    {0xE301, 77, 0xF9, 0xA1}, {0xE401, 76, 0xFB, 0x41}, {0xE501, 62, 0xFB, 0xA1},
};

// The i-th trail byte of a page, skipping 0x7F.
unsigned trailAt(const Page& p, unsigned i) {
  // From 0x41, i = 61 gives 0x7E and i = 62 gives 0x80. Pages starting at 0xA1 need no shift.
  unsigned t = p.firstTrail + i;
  return (p.firstTrail < 0x80 && t >= 0x7F) ? t + 1 : t;
}

// The six codes whose handset reading is the JIS X 0208 one.
constexpr struct {
  // Decoding yields only jis, while encoding accepts both units: 0x301C and 0xFF5E both give
  // 0x8160.
  std::uint16_t code, jis, cp932;
} kJis[] = {{0x8160, 0x301C, 0xFF5E}, {0x8161, 0x2016, 0x2225}, {0x817C, 0x2212, 0xFF0D},
            {0x8191, 0x00A2, 0xFFE0}, {0x8192, 0x00A3, 0xFFE1}, {0x81CA, 0x00AC, 0xFFE2}};

bool inHandsetArea(std::uint16_t code) {
  unsigned lead = code >> 8;
  bool jisRows = (lead >= 0x81 && lead <= 0x84) || (lead == 0x88 && code >= 0x889F) || (lead >= 0x89 && lead <= 0x9F) ||
                 (lead >= 0xE0 && lead <= 0xEA && code <= 0xEAA4);
  bool row13 = code >= 0x8740 && code <= 0x879C;
  return jisRows || row13;
}

}  // namespace

std::optional<std::uint16_t> oracleDecode(std::uint16_t code) {
  if (code < 0x100) {
    if (code < 0x80) return code;
    if (code >= 0xA1 && code <= 0xDF) return static_cast<std::uint16_t>(0xFF61 + code - 0xA1);
    return std::nullopt;
  }
  for (const Page& p : kPages)
    for (unsigned i = 0; i < p.count; ++i)
      if (code == (p.lead << 8 | trailAt(p, i))) return static_cast<std::uint16_t>(p.unicode + i);
  for (const auto& j : kJis)
    if (j.code == code) return j.jis;
  if (!inHandsetArea(code)) return std::nullopt;
  unsigned char in[2] = {static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
  unsigned char out[8];
  if (toUtf16().run(in, 2, out, sizeof out) != 2) return std::nullopt;
  return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
}

std::optional<std::uint16_t> oracleEncode(std::uint16_t unit) {
  if (unit < 0x80) return unit;
  if (unit >= 0xFF61 && unit <= 0xFF9F) return static_cast<std::uint16_t>(unit - 0xFF61 + 0xA1);
  // These two are one-way, since 0x5C and 0x7E decode to themselves; the round-trip check at the
  // end would reject them.
  if (unit == 0x00A5) return 0x5C;
  if (unit == 0x203E) return 0x7E;
  for (const auto& j : kJis)
    if (unit == j.jis || unit == j.cp932) return j.code;
  if (unit >= 0xE000 && unit <= 0xF8FF) {
    for (const Page& p : kPages)
      if (unit >= p.unicode && unit < p.unicode + p.count)
        return static_cast<std::uint16_t>(p.lead << 8 | trailAt(p, unit - p.unicode));
    // A private-use unit outside the pages, such as 0xE05B just after the first page's 90, stops
    // here and never reaches iconv.
    return std::nullopt;
  }
  unsigned char in[2] = {static_cast<unsigned char>(unit >> 8), static_cast<unsigned char>(unit)};
  unsigned char out[8];
  if (fromUtf16().run(in, 2, out, sizeof out) != 2) return std::nullopt;
  std::uint16_t code = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
  if (!inHandsetArea(code)) return std::nullopt;
  // iconv also knows one-way best fits (U+2014 -> 0x815C); the handset maps only
  // characters that come back.
  if (oracleDecode(code) != unit) return std::nullopt;
  return code;
}

}  // namespace cs_test
