// Keyword codes of MIME header values and the reading of unfolded header lines.
#include "device/pim/codec/mail_codec.h"

#include <cctype>
#include <cstring>

namespace pim {

namespace {

// Changes ASCII letters only, whatever the locale; bytes of double-byte text above 0x7F compare as
// they are.
int upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpaceOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct Keyword {
  const char* text;
  int code;
};

// The first keyword of the table that the text continues with at `at`, or null.
const Keyword* matchKeyword(const std::string& text, std::size_t at, const Keyword* table, std::size_t count) {
  // Table order decides, because the first entry that is a prefix of the text wins.
  for (std::size_t i = 0; i < count; ++i)
    if (StartsWithNoCase(text, at, table[i].text)) return &table[i];
  return nullptr;
}

// After `at`: blanks and line ends, then name (e.g. "charset=") at once, an optional
// opening quote, and the value up to the end, CR, LF or a quote.
bool readParameter(const std::string& value, std::size_t at, const char* name, std::string* out) {
  while (at < value.size() && isSpaceOrLineEnd(value[at])) ++at;
  // The name must come next: another parameter in between is not skipped, and the output string
  // then stays untouched.
  if (!StartsWithNoCase(value, at, name)) return false;
  at += std::strlen(name);
  if (at < value.size() && value[at] == '"') ++at;
  std::size_t end = at;
  while (end < value.size() && value[end] != '\r' && value[end] != '\n' && value[end] != '"') ++end;
  // An unquoted value runs to the line end, so it takes in whatever parameters follow it.
  if (out) *out = value.substr(at, end - at);
  return true;
}

}  // namespace

// Does not stop at a zero byte, so callers must first make sure that both sides hold n bytes. The
// result has the sign of the first difference.
int CompareNoCasePrefix(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const int d = upper(static_cast<unsigned char>(a[i])) - upper(static_cast<unsigned char>(b[i]));
    if (d != 0) return d;
  }
  return 0;
}

bool StartsWithNoCase(const std::string& text, std::size_t at, const char* keyword) {
  const std::size_t n = std::strlen(keyword);
  // The position is tested before the subtraction, which would otherwise wrap around to a huge
  // unsigned length.
  return at <= text.size() && text.size() - at >= n && CompareNoCasePrefix(text.data() + at, keyword, n) == 0;
}

bool EqualsNoCase(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) && CompareNoCasePrefix(a.data(), b, a.size()) == 0;
}

// Picks the main type by prefix, then the subtype from a table. The parameter is written only for
// a charset after "text/plain;" or a multipart boundary; otherwise the caller's string keeps its
// content.
int GetContentTypeCode(const std::string& value, std::string* parameter) {
  // The semicolon is part of the keyword, so a bare "text/plain" matches nothing here and gets
  // kMimeTextOther.
  static const Keyword kText[] = {{"plain;", kMimeTextPlain}, {"enritched", kMimeTextEnriched}};
  static const Keyword kMessage[] = {
    {"rfc822", kMimeMessageRfc822}, {"partial", kMimeMessagePartial}, {"external-body", kMimeMessageExternalBody}};
  static const Keyword kMultipart[] = {{"mixed;", kMimeMultipartMixed},
                                       {"alternative;", kMimeMultipartAlternative},
                                       {"parallel;", kMimeMultipartParallel},
                                       {"digest;", kMimeMultipartDigest}};
  if (StartsWithNoCase(value, 0, "text/")) {
    const Keyword* k = matchKeyword(value, 5, kText, 2);
    if (!k) return kMimeTextOther;
    if (k->code == kMimeTextPlain) readParameter(value, 5 + std::strlen(k->text), "charset=", parameter);
    return k->code;
  }
  if (StartsWithNoCase(value, 0, "message/")) {
    const Keyword* k = matchKeyword(value, 8, kMessage, 3);
    return k ? k->code : kMimeMessageOther;
  }
  if (StartsWithNoCase(value, 0, "application/")) return kMimeApplication;
  if (StartsWithNoCase(value, 0, "image/")) return kMimeImage;
  if (StartsWithNoCase(value, 0, "audio/")) return kMimeAudio;
  if (StartsWithNoCase(value, 0, "video/")) return kMimeVideo;
  if (StartsWithNoCase(value, 0, "multipart/")) {
    const Keyword* k = matchKeyword(value, 10, kMultipart, 4);
    // For an unknown subtype the search starts at the subtype itself, so "related; boundary=r1"
    // gives no boundary.
    readParameter(value, 10 + (k ? std::strlen(k->text) : 0), "boundary=", parameter);
    return k ? k->code : kMimeMultipartOther;
  }
  // An empty or unrecognised value counts as plain text.
  return kMimeTextPlain;
}

int GetTransferEncodingCode(const std::string& value) {
  static const Keyword kEncodings[] = {{"7bit", kTransfer7bit},
                                       {"8bit", kTransfer8bit},
                                       {"binary", kTransferBinary},
                                       {"quoted-printable", kTransferQuotedPrintable},
                                       {"base64", kTransferBase64}};
  // Matches at the very start, so a leading blank gives kTransferUnknown while text after the
  // keyword does no harm.
  const Keyword* k = matchKeyword(value, 0, kEncodings, 5);
  return k ? k->code : kTransferUnknown;
}

std::string GetFilenameParameter(const std::string& value) {
  std::size_t at = 0;
  while (at < value.size() && !StartsWithNoCase(value, at, "filename")) ++at;
  if (at >= value.size()) return {};
  // Skips the eight letters of "filename" and takes the next equals sign; without one there is no
  // name.
  const std::size_t equals = value.find('=', at + 8);
  if (equals == std::string::npos) return {};
  std::size_t start;
  std::size_t end;
  // A quote anywhere after the equals sign selects the quoted form, and text before that quote is
  // dropped.
  const std::size_t quote = value.find('"', equals + 1);
  if (quote != std::string::npos) {
    start = quote + 1;
    end = value.find('"', start);
    // Without a closing quote the name runs to the end of the value.
    if (end == std::string::npos) end = value.size();
  } else {
    start = equals + 1;
    while (start < value.size() && isSpaceOrLineEnd(value[start])) ++start;
    // An unquoted name takes the whole rest, so "a.txt; size=3" comes back complete.
    end = value.size();
  }
  std::string name;
  // Drops the line ends and tabs that folding put inside a name, while spaces stay.
  for (std::size_t i = start; i < end; ++i)
    if (value[i] != '\t' && value[i] != '\r' && value[i] != '\n') name += value[i];
  return name;
}

// Appends to the string without clearing it, so the caller must pass an empty one for each line;
// the empty-line test below depends on that. Returns the start of the next line, or null once the
// data is used up.
const char* ReadUnfoldedHeaderLine(const char* at, const char* end, std::string& out) {
  while (at < end) {
    const char* lineEnd = at;
    while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n') ++lineEnd;
    out.append(at, lineEnd);
    // Data that ends without a line end still delivers its text, though the result is null.
    if (lineEnd >= end) return nullptr;
    // CR LF counts as one line end of two bytes, a lone CR or LF as one byte.
    const char* next = lineEnd + ((*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ? 2 : 1);
    // An empty line is never a continuation: it ends the header section.
    if (out.empty() || next >= end || !isBlank(*next)) return next >= end ? nullptr : next;
    // Unfolding removes only the line end; the blanks stay part of the value.
    at = next;
  }
  return nullptr;
}

}  // namespace pim
