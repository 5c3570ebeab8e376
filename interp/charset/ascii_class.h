// ASCII classification without locale, for the mail code. Each test returns the
// character (1 for asciiIsControl) when it belongs to the class, else 0.
#pragma once

namespace quor {

int asciiIsAlnum(int c);
int asciiIsAlpha(int c);
int asciiIsControl(int c);
int asciiIsDigit(int c);
int asciiIsLower(int c);
int asciiIsSpace(int c);
int asciiIsUpper(int c);
int asciiIsHexDigit(int c);
int asciiToUpper(int c);
int asciiToLower(int c);

}  // namespace quor
