// The handset's text check by input constraint kind, which the lcdui text components and
// the front-end-processor classes ask before they take a text: numbers, phone numbers,
// decimals, half-width text, and no pictographs, half-width katakana or line breaks in
// mail addresses and URLs unless the platform runs with the "jtwi.supported" option.
#pragma once

#include <cstdint>

// Kinds: 0 any, 1 mail address, 2 numeric, 3 phone number, 4 URL, 5 decimal, 100 internet,
// 101 half-width.
enum : std::int32_t {
  kTextAny = 0, kTextEmailAddr = 1, kTextNumeric = 2, kTextPhoneNumber = 3, kTextUrl = 4, kTextDecimal = 5,
  kTextInternet = 100, kTextHankaku = 101,
};

// Reads the option once; later calls keep the first answer.
void CheckJtwiOption();
// For tests and a new power-on: forget the answer, or set it.
void ResetJtwiOption();
void SetJtwiOptionForTest(bool present);

// 1 when the text is acceptable for the kind (null text: acceptable), else 0. Every other
// kind accepts every text.
std::int32_t TextVerifyByConstraint(std::int32_t kind, const char16_t* text, std::int32_t length);

// The NXCL Utility's check: kind 1 the mail-address rule (the "jtwi.supported" option
// does not relax it), kind 3 the phone-number rule, 0 for every other kind; a null text
// is acceptable.
std::int32_t TextVerifyForUtility(std::int32_t kind, const char16_t* text, std::int32_t length);
