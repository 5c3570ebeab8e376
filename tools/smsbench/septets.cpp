#include "tools/smsbench/septets.h"

std::vector<uint8_t> BenchUnpackSeptets(const uint8_t* bytes, size_t length, size_t count) {
    std::vector<uint8_t> characters;
    for (size_t i = 0; i < count; ++i) {
        size_t bit = 7 * i;
        if (bit + 7 > 8 * length) break;
        size_t index = bit / 8;
        unsigned shift = bit % 8;
        unsigned value = bytes[index] >> shift;
        // A character that starts above bit 1 continues in the next byte.
        if (shift > 1) value |= static_cast<unsigned>(bytes[index + 1]) << (8 - shift);
        characters.push_back(static_cast<uint8_t>(value & 0x7F));
    }
    return characters;
}
