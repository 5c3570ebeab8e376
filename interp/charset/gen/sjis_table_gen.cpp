// Writes the constant Shift_JIS <-> UTF-16 tables as C++ source.
//
// The double-byte part is read from the host's iconv CP932 and then narrowed to
// what the handset knows: JIS X 0208 rows 1-84 (with six codes kept at their JIS
// reading), the NEC special row 13 and the six handset pictogram pages; the IBM
// extensions, the other NEC rows and the user-defined area are left out.
//
// Usage: sjis_table_gen OUTPUT.cpp   (exit status 1 on any inconsistency)
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Code = std::uint16_t;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "sjis_table_gen: %s\n", why.c_str());
  std::exit(1);
}

bool isLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrail(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
unsigned rowIndex(unsigned lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }

// Lead bytes whose codes are JIS X 0208 rows 1-84.
bool isJisRow(Code code) {
  unsigned lead = code >> 8;
  bool leadOk = (lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA);
  return leadOk && code <= 0xEAA4 && !(lead == 0x88 && code < 0x889F);
}
bool isNecRow13(Code code) { return code >= 0x8740 && code <= 0x879C; }

struct PictogramPage {
  Code firstUnicode;
  unsigned count;
  unsigned lead;
  bool highTrail;  // trail bytes from 0xA1, else from 0x40 skipping 0x7F
};
constexpr PictogramPage kPictogramPages[6] = {
    {0xE001, 0x5A, 0xF9, false}, {0xE101, 0x5A, 0xF7, false}, {0xE201, 0x5A, 0xF7, true},
    {0xE301, 0x4D, 0xF9, true},  {0xE401, 0x4C, 0xFB, false}, {0xE501, 0x3E, 0xFB, true},
};

Code pictogramSjis(const PictogramPage& page, unsigned index) {
  unsigned c = 0x21 + index;  // escape character
  unsigned trail = page.highTrail ? c + 0x80 : (c <= 0x5E ? c + 0x20 : c + 0x21);
  return static_cast<Code>(page.lead << 8 | trail);
}

// CP932 as the host's iconv reads it; 0 when iconv has no character.
Code cp932Decode(iconv_t cd, Code code) {
  char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  unsigned char out[8];
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t inLeft = 2, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
      sizeof out - outLeft != 2)
    return 0;
  return static_cast<Code>(out[0] | out[1] << 8);
}

// CP932 encoding of one unit; 0 when iconv refuses it.
Code cp932Encode(iconv_t cd, Code unit) {
  unsigned char in[2] = {static_cast<unsigned char>(unit & 0xFF), static_cast<unsigned char>(unit >> 8)};
  unsigned char out[8];
  char* inPtr = reinterpret_cast<char*>(in);
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t inLeft = 2, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return 0;
  std::size_t n = sizeof out - outLeft;
  if (n == 1) return out[0];
  if (n == 2) return static_cast<Code>(out[0] << 8 | out[1]);
  return 0;
}

// The six codes that keep their JIS X 0208 reading, with the CP932 reading the
// encoder also accepts.
struct JisReading {
  Code code, jisUnicode, cp932Unicode;
};
constexpr JisReading kJisReadings[6] = {
    {0x8160, 0x301C, 0xFF5E}, {0x8161, 0x2016, 0x2225}, {0x817C, 0x2212, 0xFF0D},
    {0x8191, 0x00A2, 0xFFE0}, {0x8192, 0x00A3, 0xFFE1}, {0x81CA, 0x00AC, 0xFFE2},
};

struct Tables {
  std::vector<std::array<Code, 189>> rows = std::vector<std::array<Code, 189>>(60);
  std::vector<Code> encode = std::vector<Code>(0x10000);
};

void buildDecode(Tables& t, iconv_t toUnicode) {
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isLead(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!isTrail(trail)) continue;
      Code code = static_cast<Code>(lead << 8 | trail);
      Code unicode = 0;
      if (isJisRow(code) || isNecRow13(code)) unicode = cp932Decode(toUnicode, code);
      for (const JisReading& r : kJisReadings)
        if (r.code == code) {
          if (unicode != r.cp932Unicode) fail("unexpected CP932 reading at " + std::to_string(code));
          unicode = r.jisUnicode;
        }
      t.rows[rowIndex(lead)][trail - 0x40] = unicode;
    }
  }
  for (const PictogramPage& page : kPictogramPages)
    for (unsigned i = 0; i < page.count; ++i) {
      Code code = pictogramSjis(page, i);
      t.rows[rowIndex(code >> 8)][(code & 0xFF) - 0x40] = static_cast<Code>(page.firstUnicode + i);
    }
}

// The inverse of the decoding table; a character that is both in row 13 and in
// row 2 encodes to row 2, which comes first in code order.
void buildEncode(Tables& t, iconv_t fromUnicode) {
  for (unsigned u = 0xFF61; u <= 0xFF9F; ++u) t.encode[u] = static_cast<Code>(u - 0xFF61 + 0xA1);
  t.encode[0x00A5] = 0x5C;
  t.encode[0x203E] = 0x7E;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isLead(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!isTrail(trail)) continue;
      Code code = static_cast<Code>(lead << 8 | trail);
      Code unicode = t.rows[rowIndex(lead)][trail - 0x40];
      if (unicode == 0) continue;
      if (t.encode[unicode] == 0)
        t.encode[unicode] = code;
      else if (!isNecRow13(code))
        fail("two codes decode to one character " + std::to_string(unicode));
    }
  }
  for (const JisReading& r : kJisReadings) t.encode[r.cp932Unicode] = r.code;
  // Outside the private-use pictograms every double-byte choice must agree with CP932.
  for (unsigned u = 0x80; u < 0x10000; ++u) {
    Code code = t.encode[u];
    if (code < 0x100 || (u >= 0xE000 && u <= 0xF8FF)) continue;
    if (cp932Encode(fromUnicode, static_cast<Code>(u)) != code) fail("CP932 disagrees at U+" + std::to_string(u));
  }
}

void checkCounts(const Tables& t) {
  unsigned encodable = 0x80, decodable = 0;
  for (unsigned u = 0x80; u < 0x10000; ++u) encodable += t.encode[u] != 0;
  for (const auto& row : t.rows)
    for (Code v : row) decodable += v != 0;
  if (encodable != 7637 || decodable != 7447)
    fail("counts " + std::to_string(encodable) + " / " + std::to_string(decodable));
}

// Comma between values, a new line every `perLine` values.
const char* separator(unsigned i, unsigned perLine) {
  if (i == 0) return "\n    ";
  return i % perLine ? "," : ",\n    ";
}

void writeTables(const Tables& t, const char* path) {
  std::FILE* f = std::fopen(path, "w");
  if (!f) fail(std::string("cannot write ") + path);
  std::fprintf(f, "// Generated by sjis_table_gen from the host's iconv CP932. Do not edit.\n");
  std::fprintf(f, "#include \"interp/charset/sjis_tables.h\"\n\nnamespace quor::sjis_tables {\n\n");
  std::fprintf(f, "const std::uint16_t kDecodeRows[kRowCount][kRowWidth] = {\n");
  for (const auto& row : t.rows) {
    std::fprintf(f, "  {");
    for (unsigned i = 0; i < row.size(); ++i) std::fprintf(f, "%s0x%04X", separator(i, 12), row[i]);
    std::fprintf(f, "},\n");
  }
  std::fprintf(f, "};\n\n");
  std::vector<unsigned> pages;
  std::array<unsigned, 256> pageIndex{};
  for (unsigned page = 0; page < 256; ++page) {
    bool used = false;
    for (unsigned lo = 0; lo < 256; ++lo) used |= page * 256 + lo >= 0x80 && t.encode[page * 256 + lo] != 0;
    if (used) {
      pages.push_back(page);
      pageIndex[page] = static_cast<unsigned>(pages.size());
    }
  }
  std::fprintf(f, "const std::uint8_t kEncodePageIndex[256] = {");
  for (unsigned page = 0; page < 256; ++page) std::fprintf(f, "%s%u", separator(page, 16), pageIndex[page]);
  std::fprintf(f, "\n};\n\n");
  std::fprintf(f, "const std::uint16_t kEncodePages[][256] = {\n  {},  // unmapped page\n");
  for (unsigned page : pages) {
    std::fprintf(f, "  {  // U+%02Xxx", page);
    for (unsigned lo = 0; lo < 256; ++lo) {
      unsigned u = page * 256 + lo;
      std::fprintf(f, "%s0x%04X", separator(lo, 12), u < 0x80 ? 0u : t.encode[u]);
    }
    std::fprintf(f, "},\n");
  }
  std::fprintf(f, "};\n\n}  // namespace quor::sjis_tables\n");
  if (std::fclose(f) != 0) fail(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) fail("usage: sjis_table_gen OUTPUT.cpp");
  iconv_t toUnicode = iconv_open("UTF-16LE", "CP932");
  iconv_t fromUnicode = iconv_open("CP932", "UTF-16LE");
  if (toUnicode == reinterpret_cast<iconv_t>(-1) || fromUnicode == reinterpret_cast<iconv_t>(-1))
    fail("the host's iconv does not know CP932");
  Tables tables;
  buildDecode(tables, toUnicode);
  buildEncode(tables, fromUnicode);
  checkCounts(tables);
  iconv_close(toUnicode);
  iconv_close(fromUnicode);
  writeTables(tables, argv[1]);
  return 0;
}
