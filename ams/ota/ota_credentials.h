// The credentials of userpass.txt beside the program, for servers that answer 401 or 407:
// the file's text without its trailing line end, sent in Base64.
#pragma once

#include <string>

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks); empty for no bytes.
std::string NAppBase64Encode(const std::string& bytes);
// The file's content without a trailing line end, Base64-encoded; false when the file is
// missing or unreadable.
bool NAppOtaLoadCredentials(std::string* encoded);
