/*
 * Classifies and case-maps characters by comparing them with fixed ASCII ranges; the wider tests
 * and the case mappings build on the digit, lower and upper ones.
 */
#include "interp/charset/ascii_class.h"

namespace quor {

int asciiIsDigit(int c) { return c >= '0' && c <= '9' ? c : 0; }
int asciiIsLower(int c) { return c >= 'a' && c <= 'z' ? c : 0; }
int asciiIsUpper(int c) { return c >= 'A' && c <= 'Z' ? c : 0; }
int asciiIsAlpha(int c) { return asciiIsLower(c) || asciiIsUpper(c) ? c : 0; }
int asciiIsAlnum(int c) { return asciiIsAlpha(c) || asciiIsDigit(c) ? c : 0; }
// Gives 1 instead of c because NUL is in the class and would otherwise read as a miss.
int asciiIsControl(int c) { return (c >= 0 && c <= 0x1F) || c == 0x7F ? 1 : 0; }
int asciiIsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r') ? c : 0; }
int asciiIsHexDigit(int c) { return asciiIsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') ? c : 0; }
int asciiToUpper(int c) { return asciiIsLower(c) ? c - 'a' + 'A' : c; }
int asciiToLower(int c) { return asciiIsUpper(c) ? c - 'A' + 'a' : c; }

}  // namespace quor
