// The six handset pictogram pages: escape characters <-> Shift_JIS <-> private use.
#include "interp/charset/sjis_mapping.h"

namespace quor {

namespace {

struct PictogramPage {
  char letter;
  unsigned lead;
  unsigned lastEscapeChar;
  bool highTrail;  // trail = escape char + 0x80; else + 0x20 skipping 0x7F
};

constexpr PictogramPage kPages[kPictogramPageCount] = {
    {'G', 0xF9, 0x7A, false}, {'E', 0xF7, 0x7A, false}, {'F', 0xF7, 0x7A, true},
    {'O', 0xF9, 0x6D, true},  {'P', 0xFB, 0x6C, false}, {'Q', 0xFB, 0x5E, true},
};

unsigned trailOf(const PictogramPage& page, unsigned c) {
  if (page.highTrail) return c + 0x80;
  return c <= 0x5E ? c + 0x20 : c + 0x21;
}

// Escape character of trail on this page, or 0 when the trail is not one of its.
unsigned escapeCharOf(const PictogramPage& page, unsigned trail) {
  unsigned c;
  if (page.highTrail) {
    c = trail - 0x80;
  } else {
    if (trail == 0x7F) return 0;
    c = trail < 0x80 ? trail - 0x20 : trail - 0x21;
  }
  return (c >= 0x21 && c <= page.lastEscapeChar) ? c : 0;
}

}  // namespace

char pictogramEscapeLetter(int page) {
  return page >= 0 && page < kPictogramPageCount ? kPages[page].letter : 0;
}

int pictogramPageOfLetter(unsigned letter) {
  for (int p = 0; p < kPictogramPageCount; ++p)
    if (kPages[p].letter == static_cast<char>(letter) && letter < 0x80) return p;
  return -1;
}

bool sjisPictogramToEscapeChar(unsigned lead, unsigned trail, std::uint8_t* escapeChar, int* page) {
  if (trail < 0x40 || trail > 0xFF) return false;
  for (int p = 0; p < kPictogramPageCount; ++p) {
    if (kPages[p].lead != lead) continue;
    // Pages sharing a lead byte split it at 0xA0: low trails on one, high on the other.
    if (kPages[p].highTrail != (trail > 0xA0)) continue;
    unsigned c = escapeCharOf(kPages[p], trail);
    if (c == 0) return false;
    if (escapeChar) *escapeChar = static_cast<std::uint8_t>(c);
    if (page) *page = p;
    return true;
  }
  return false;
}

std::uint16_t escapeCharToSjisPictogram(unsigned escapeChar, int page) {
  if (page < 0 || page >= kPictogramPageCount) return 0;
  const PictogramPage& pp = kPages[page];
  if (escapeChar < 0x21 || escapeChar > pp.lastEscapeChar) return 0;
  return static_cast<std::uint16_t>(pp.lead << 8 | trailOf(pp, escapeChar));
}

bool isSjisPictogram(std::uint16_t code) { return sjisPictogramToEscapeChar(code >> 8, code & 0xFF, nullptr, nullptr); }

bool isUnicodePictogram(std::uint16_t unit) {
  int page = (unit >> 8) - 0xE0;
  unsigned c = (unit & 0xFF) + 0x20;
  return page >= 0 && page < kPictogramPageCount && c >= 0x21 && c <= kPages[page].lastEscapeChar;
}

}  // namespace quor
