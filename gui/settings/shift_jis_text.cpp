#include "shift_jis_text.h"

#include <iconv.h>

#include <cerrno>

namespace {

// One iconv conversion; on an unconvertible character either fails or, when a
// replacement is given, writes it and skips `skip` input bytes.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   const char* replacement, size_t skip) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    char buffer[1024];
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr - buffer);
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        if (replacement == nullptr) {
            ok = false;
            break;
        }
        // EILSEQ, or EINVAL for a cut-off sequence at the end.
        size_t n = inLeft < skip ? inLeft : skip;
        inPtr += n;
        inLeft -= n;
        out += replacement;
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace

std::string Utf16LeToShiftJis(std::string_view utf16le) {
    return Convert("CP932", "UTF-16LE", utf16le, "?", 2).value_or(std::string());
}

std::optional<std::string> ShiftJisToUtf8(std::string_view sjis) {
    return Convert("UTF-8", "CP932", sjis, nullptr, 0);
}

std::optional<std::string> Utf8ToShiftJis(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8, nullptr, 0);
}
