/*
 * Converts between UCS-2 text and the septets of the default alphabet, and packs septets into
 * bytes and back. On the way out, text goes through WmaTextToSeptets and then WmaPackSeptets; on
 * the way in, bytes go through WmaUnpackSeptets and then WmaSeptetsToText. Encoding is strict, as
 * one character without a form fails the whole text, while decoding skips what it cannot map. The
 * functions share only the constant tables.
 */
#include "net/wma/gsm_alphabet.h"

namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint16_t kNone = 0xFFFF;

// The default alphabet, septet to UCS-2 (0x1B is the escape).
constexpr std::uint16_t kDefault[128] = {
    0x0040, 0x00A3, 0x0024, 0x00A5, 0x00E8, 0x00E9, 0x00F9, 0x00EC, 0x00F2, 0x00C7, 0x000A, 0x00D8, 0x00F8,
    0x000D, 0x00C5, 0x00E5, 0x0394, 0x005F, 0x03A6, 0x0393, 0x039B, 0x03A9, 0x03A0, 0x03A8, 0x03A3, 0x0398,
    0x039E, kNone,  0x00C6, 0x00E6, 0x00DF, 0x00C9, 0x0020, 0x0021, 0x0022, 0x0023, 0x00A4, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x00A1,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x00C4, 0x00D6, 0x00D1, 0x00DC, 0x00A7, 0x00BF, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x00E4, 0x00F6, 0x00F1, 0x00FC, 0x00E0,
};

struct Extension {
  std::uint8_t septet;
  std::uint16_t character;
};

constexpr Extension kExtension[] = {{0x14, '^'}, {0x28, '{'}, {0x29, '}'}, {0x2F, '\\'},  {0x3C, '['},
                                    {0x3D, '~'}, {0x3E, ']'}, {0x40, '|'}, {0x65, 0x20AC}};

// 1 or 2 septets for the character (second is the extension septet), 0 for none.
int encode(std::uint16_t character, std::uint8_t* septet) {
  // The index of the match is the septet itself: 'A' is found at 65, '@' at 0. Since 0 is a valid
  // septet, callers must judge success by the returned width.
  for (std::uint8_t s = 0; s < 128; ++s) {
    if (kDefault[s] == character) {
      *septet = s;
      return 1;
    }
  }
  for (const Extension& e : kExtension) {
    if (e.character == character) {
      *septet = e.septet;
      return 2;
    }
  }
  return 0;
}

}  // namespace

// On false, septets still holds what was encoded before the failing character. An empty text gives
// true and no septets, whereas WmaSeptetCount gives -1 for it.
bool WmaTextToSeptets(const std::uint16_t* text, std::size_t count, std::vector<std::uint8_t>* septets) {
  septets->clear();
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t septet = 0;
    int width = encode(text[i], &septet);
    if (width == 0) return false;
    // The euro sign, 0x20AC, becomes 0x1B 0x65.
    if (width == 2) septets->push_back(kEscape);
    septets->push_back(septet);
  }
  return true;
}

std::int32_t WmaSeptetCount(const std::uint16_t* text, std::size_t count) {
  if (count == 0) return -1;
  std::int32_t septets = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t septet = 0;
    int width = encode(text[i], &septet);
    if (width == 0) return -1;
    septets += width;
  }
  return septets;
}

std::vector<std::uint8_t> WmaPackSeptets(const std::vector<std::uint8_t>& septets) {
  std::vector<std::uint8_t> bytes((septets.size() * 7 + 7) / 8, 0);
  for (std::size_t i = 0; i < septets.size(); ++i) {
    std::size_t bit = 7 * i;
    unsigned value = septets[i] & 0x7Fu;
    bytes[bit / 8] |= static_cast<std::uint8_t>(value << (bit % 8));
    // Septet 1 starts at bit 7, so its lowest bit ends byte 0 and the other six open byte 1. At
    // offsets 0 and 1 the septet fits in one byte, and without the test the eighth septet (bit 49)
    // would write past the seven bytes.
    if (bit % 8 > 1) bytes[bit / 8 + 1] |= static_cast<std::uint8_t>(value >> (8 - bit % 8));
  }
  return bytes;
}

std::vector<std::uint8_t> WmaUnpackSeptets(const std::uint8_t* bytes, std::size_t length, std::size_t count) {
  std::vector<std::uint8_t> septets;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t bit = 7 * i;
    // This bound also keeps bytes[index + 1] below inside the input. The count has to come from
    // the caller, because seven septets fill seven bytes and leave room for an eighth, which would
    // read as '@'.
    if (bit + 7 > 8 * length) break;
    std::size_t index = bit / 8;
    unsigned shift = bit % 8;
    unsigned value = bytes[index] >> shift;
    // A septet that starts above bit 1 continues in the next byte.
    if (shift > 1) value |= static_cast<unsigned>(bytes[index + 1]) << (8 - shift);
    septets.push_back(static_cast<std::uint8_t>(value & 0x7F));
  }
  return septets;
}

std::vector<std::uint16_t> WmaSeptetsToText(const std::vector<std::uint8_t>& septets) {
  std::vector<std::uint16_t> text;
  for (std::size_t i = 0; i < septets.size(); ++i) {
    std::uint8_t septet = septets[i] & 0x7F;
    if (septet == kEscape) {
      // An escape at the very end has no partner and is dropped.
      if (++i >= septets.size()) break;
      for (const Extension& e : kExtension) {
        if (e.septet == (septets[i] & 0x7F)) text.push_back(e.character);
      }
      continue;
    }
    if (kDefault[septet] != kNone) text.push_back(kDefault[septet]);
  }
  return text;
}
