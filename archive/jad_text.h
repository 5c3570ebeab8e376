// Text helpers of the attribute layer: numbers, versions, fields, trimming, search.
// Texts are counted byte strings, not terminated.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive_status.h"

namespace quor {

// Optional '+' or '-' (not alone), then decimal digits. Failures give 2,147,483,647
// with -3 (null or empty), -4 (bad character, lone sign), -20 (overflow; a negative
// overflow gives -2,147,483,648).
std::int32_t omJad_parseInt(const char* text, std::int32_t length, std::int32_t* status);

// Index of the first match lying within [start, end), -21 when none, -3 for bad arguments.
std::int32_t omJad_indexOf(const char* text, std::int32_t start, std::int32_t end, const char* pattern,
                           std::int32_t patternLength);

// The text without leading and trailing spaces and tabs.
const char* omJad_trim(const char* text, std::int32_t length, std::int32_t* newLength, std::int32_t* status);

// Field n (from 0) of a comma-separated value, trimmed; -21 when there are fewer fields.
const char* getAttributeField(const char* text, std::int32_t length, std::int32_t field, std::int32_t* fieldLength,
                              std::int32_t* status);
// Commas plus one (an empty value has one field), or -3.
std::int32_t countAttributeFields(const char* text, std::int32_t length);

// "major.minor[.micro]"; -21 without a dot, a failing part gives its parseInt status.
std::int32_t omJad_parseVersion(const char* text, std::int32_t length, std::int32_t* major, std::int32_t* minor,
                                std::int32_t* micro);
// A version whose three numbers all lie in 0 to 99.
bool omJad_isValidVersion(const char* text, std::int32_t length);

// A text of the application's files as a message may show it: in double quotes, at most
// 60 bytes of it (then "..."), bytes other than printable ASCII and UTF-8 as \xNN.
std::string omJad_quoted(const char* text, std::int32_t length);

}  // namespace quor
