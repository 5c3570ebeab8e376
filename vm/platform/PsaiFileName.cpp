/*
 * Converts names between CP932 and UTF-8 through iconv; pure ASCII text is copied unchanged
 * without opening a converter, and a failed conversion leaves the output string empty.
 */
#include "vm/platform/PsaiFileName.h"

#include <errno.h>
#include <iconv.h>

namespace {

bool isAscii(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

// Until the system's own Shift_JIS converter is at hand, iconv's CP932 serves.
bool convert(const char* to, const char* from, const char* text, std::size_t length, std::string& out) {
  out.clear();
  if (isAscii(text, length)) {
    out.assign(text, length);
    return true;
  }
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Three bytes per input byte cover the worst growth: a one-byte half-width katakana becomes
  // three bytes of UTF-8, so 10 input bytes get a buffer of 34.
  std::string result(length * 3 + 4, '\0');
  char* in = const_cast<char*>(text);
  std::size_t inLeft = length;
  char* output = result.data();
  std::size_t outLeft = result.size();
  std::size_t done = iconv(cd, &in, &inLeft, &output, &outLeft);
  iconv_close(cd);
  // Leftover input counts as failure too, so a name is converted whole or not at all.
  if (done == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  result.resize(result.size() - outLeft);
  out = std::move(result);
  return true;
}

}  // namespace

bool psaiSjisToHostName(const char* name, std::size_t length, std::string& out) {
  return convert("UTF-8", "CP932", name, length, out);
}

bool psaiHostToSjisName(const std::string& name, std::string& out) {
  return convert("CP932", "UTF-8", name.data(), name.size(), out);
}
