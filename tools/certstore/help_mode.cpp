#include "tools/certstore/messages.h"
#include "tools/certstore/modes.h"

#include <strings.h>

#include <cstdio>
#include <string_view>

// kHelpEnglish and kHelpJapanese, generated from text/ at build time; the Japanese
// text is in Shift_JIS, the encoding of the handset side and of Japanese consoles.
#include "certstore_help_texts.inc"

namespace quor::certstore {

namespace {

std::string_view textOf(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

std::string_view chooseHelpText(const Invocation& invocation) {
  const std::string* language = invocation.modeValue ? &*invocation.modeValue : invocation.storeFile();
  if (language && strcasecmp(language->c_str(), "en") == 0) {
    return textOf(kHelpEnglish, sizeof kHelpEnglish);
  }
  return textOf(kHelpJapanese, sizeof kHelpJapanese);
}

// Puts the program name in every "%s" place. Done by hand rather than by printf
// because the Shift_JIS text is raw bytes, not a format; '%' is never the second
// byte of a Shift_JIS character, so every "%s" found is a real place.
std::string withProgramName(std::string_view text, const std::string& programName) {
  std::string result;
  std::size_t start = 0;
  for (std::size_t place; (place = text.find("%s", start)) != std::string_view::npos; start = place + 2) {
    result.append(text.substr(start, place - start)).append(programName);
  }
  result.append(text.substr(start));
  return result;
}

}  // namespace

int runHelpMode(const Invocation& invocation) {
  std::string text = withProgramName(chooseHelpText(invocation), invocation.programName);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputs(kAttributionNotice, stderr);
  return kExitSuccess;
}

}  // namespace quor::certstore
