// CSV fields of the personal-data files written from strings.
#pragma once

#include <string>

#include "output_streams.h"

namespace pim {

inline void WriteCsvQuoted(COutputStream& out, const std::string& text) {
  out.WriteCsvQuotedField(text.data(), static_cast<int>(text.size()));
}

// Numbers are written bare; a text that would break the line's fields is quoted instead
// (it reads back the same).
inline void WriteCsvBare(COutputStream& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") != std::string::npos) WriteCsvQuoted(out, text);
  else out.WriteCsvField(text.data(), static_cast<int>(text.size()));
}

}  // namespace pim
