/*
 * Takes the fields of a profile value one by one, by index, until one equals the MIDP 2.0 name or
 * the fields run out.
 */
#include "ui/text/fep_profile.h"

#include <string_view>

#include "archive/jad_text.h"

bool FepProfileNamesMidp20(const char* value, std::int32_t length) {
  for (std::int32_t field = 0; value && length > 0; ++field) {
    std::int32_t fieldLength = 0, status = 0;
    const char* text = quor::getAttributeField(value, length, field, &fieldLength, &status);
    // The loop condition does not change between rounds, so a value without a match leaves here.
    if (status < 0 || !text) return false;
    if (std::string_view(text, static_cast<std::size_t>(fieldLength)) == "MIDP-2.0") return true;
  }
  return false;
}
