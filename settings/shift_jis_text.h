// Conversions between the Shift_JIS bytes that every settings text holds and the
// encodings met at the edges (UTF-16 texts in archives, UTF-8 for launch requests).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// UTF-16LE code units (2 bytes each) to Shift_JIS (code page 932); characters without
// a Shift_JIS form become '?', as the system's wide-to-multibyte conversion does.
std::string Utf16LeToShiftJis(std::string_view utf16le);

// Shift_JIS to UTF-8; nullopt when the bytes are not valid Shift_JIS.
std::optional<std::string> ShiftJisToUtf8(std::string_view sjis);

// UTF-8 to Shift_JIS; nullopt when a character has no Shift_JIS form.
std::optional<std::string> Utf8ToShiftJis(std::string_view utf8);
