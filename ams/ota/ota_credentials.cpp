/*
 * Turns the text of the credentials file into the single-line Base64 form that a request header
 * needs. Loading reads the file, strips its final line ends and passes the rest to the encoder.
 */
#include "ams/ota/ota_credentials.h"

#include <cstdint>
#include <vector>

#include "ams/appbase/app_installer.h"
#include "interp/charset/transfer_encoding.h"
#include "vm/platform/Psai.h"

namespace {
constexpr const char kUserPassFile[] = "userpass.txt";
}  // namespace

std::string NAppBase64Encode(const std::string& bytes) {
  // The upper limit keeps both the input size and the larger output size within int.
  if (bytes.empty() || bytes.size() > 0x10000000) return std::string();
  // The mail encoder breaks lines every 76 characters; the header form has none.
  std::vector<std::uint8_t> out((bytes.size() + 2) / 3 * 4 + (bytes.size() / 57 + 1) * 2 + 4);
  // For 58 bytes the buffer has 80 places for characters, 4 for line breaks and 4 spare, 88 in
  // all.
  const std::uint8_t* next = nullptr;
  std::uint32_t state = 0;
  int written = quor::base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                                   out.data(), static_cast<int>(out.size()), &next, &state);
  std::string encoded;
  // Drops the encoder's line breaks; a negative count runs no turn and gives an empty string.
  for (int i = 0; i < written; ++i)
    if (out[static_cast<std::size_t>(i)] != '\r' && out[static_cast<std::size_t>(i)] != '\n')
      encoded.push_back(static_cast<char>(out[static_cast<std::size_t>(i)]));
  return encoded;
}

// An empty file still returns true, with an empty string; encoded is untouched on false.
bool NAppOtaLoadCredentials(std::string* encoded) {
  std::string text;
  if (!NAppReadProgramFile(kUserPassFile, &text)) return false;
  // An editor's final line end is no part of the password.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  *encoded = NAppBase64Encode(text);
  return true;
}
