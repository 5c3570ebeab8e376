/*
 * Unpacks seven-bit text by passing its arguments unchanged to WmaUnpackSeptets.
 */
#include "tools/smsbench/septets.h"

#include "net/wma/gsm_alphabet.h"

std::vector<uint8_t> BenchUnpackSeptets(const uint8_t* bytes, size_t length, size_t count) {
  return WmaUnpackSeptets(bytes, length, count);
}
