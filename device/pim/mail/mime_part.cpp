/*
 * Turns the bytes of a mail body into parts with decoded content, and turns such parts back into
 * mail bytes. Reading goes from CMimePartList::Parse to one CMimePart per delimited stretch, or to
 * a single part. Either way decodeBody undoes the transfer encoding first and the ISO-2022-JP
 * charset second, and WriteBody takes the same two steps in reverse. The headers held by a part
 * decide how Read and Write treat its bytes, while a single body gets its encoding and charset
 * from the caller. When a body ends up empty, reading also leaves a sentence that says why.
 */
#include "device/pim/mail/mime_part.h"

#include <cstdio>
#include <functional>

#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/string_output_stream.h"
#include "input_streams.h"

namespace pim {

namespace {

// Counts base64 characters without the line end: 100 bytes encode to 136 characters, written as
// lines of 80 and 56.
constexpr int kBase64LineLength = 80;
// Quoted-printable lines stay within the 76 characters that mail readers expect.
constexpr int kQuotedPrintableLineLength = 76;

// Mail charset names are compared without regard to case, so "ISO-2022-JP" in a header matches
// too.
bool isIso2022Jp(const std::string& charset) { return EqualsNoCase(charset, "iso-2022-jp"); }

// Runs a stream-to-stream codec over a string: fn reads the input from memory and writes to a
// growing stream, whose content becomes the result. A codec that writes nothing yields an empty
// string, which decodeBody takes as a failed decoding.
template <typename Fn>
std::string throughStream(const std::string& input, Fn fn) {
  CMemoryInputStream in = CMemoryInputStream::FromString(input);
  CStringOutputStream out;
  fn(in, out);
  std::string s;
  out.ToString(s);
  return s;
}

std::string transferDecoded(const std::string& bytes, int coding) {
  return throughStream(bytes, [coding](CInputStream& in, COutputStream& out) {
    ConvertTransferCodingStream(in, coding, out, kCodingPlain);
  });
}

// Soft line breaks go first, in a pass of their own, so the decoder gets text whose remaining "="
// signs belong to escapes. Used for text; binary bodies go through transferDecoded instead.
std::string quotedPrintableDecoded(const std::string& bytes) {
  const std::string joined =
    throughStream(bytes, [](CInputStream& in, COutputStream& out) { RemoveSoftLineBreaks(in, out); });
  return throughStream(joined, [](CInputStream& in, COutputStream& out) { QuotedPrintableDecodeStream(in, out); });
}

// Gives an empty string when the conversion fails. decodeBody depends on that to tell a charset
// failure from a transfer encoding failure.
std::string jisToSjis(const std::string& jis) {
  std::string sjis;
  return ConvertCStringEncoding(jis, quor::kMailIso2022Jp, sjis, quor::kMailShiftJis) ? sjis : std::string();
}

std::string sjisToJis(const std::string& sjis) {
  std::string jis;
  return ConvertCStringEncoding(sjis, quor::kMailShiftJis, jis, quor::kMailIso2022Jp) ? jis : std::string();
}

// Each line ends with CR LF, the last and shorter one included; empty text writes nothing at all.
void writeInLines(const std::string& text, int lineLength, COutputStream& out) {
  for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(lineLength)) {
    out.WriteString(text.substr(at, static_cast<std::size_t>(lineLength)));
    out.WriteText("\r\n");
  }
}

// Soft line breaks ("=" CR LF) between lines, never inside an "=XX" escape.
void writeQuotedPrintableLines(const std::string& text, COutputStream& out) {
  std::size_t at = 0;
  while (at < text.size()) {
    // One column is kept back for the "=" of the soft break, so a slice takes at most 75
    // characters and the line with its "=" at most 76.
    std::size_t take = std::min<std::size_t>(text.size() - at, kQuotedPrintableLineLength - 1);
    // A cut can fall inside an escape only when more text follows. If the slice ends in "=", one
    // character moves to the next line; if it ends in "=4" of "=41", two do, so a slice of 75
    // shrinks to 73.
    if (at + take < text.size()) {
      for (std::size_t back = 1; back <= 2 && back <= take; ++back)
        if (text[at + take - back] == '=') take -= back;
    }
    out.WriteString(text.substr(at, take));
    at += take;
    // The last slice gets no soft break, since nothing follows that it would have to be joined to.
    if (at < text.size()) out.WriteText("=\r\n");
  }
}

// Text keeps its own line ends; only lines longer than a mail line get soft breaks.
void writeQuotedPrintableText(const std::string& text, COutputStream& out) {
  std::size_t at = 0;
  while (at < text.size()) {
    // Lines are broken one at a time, so the column count starts anew after each line end that is
    // part of the text.
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    writeQuotedPrintableLines(text.substr(at, end - at), out);
    // A whole run of line ends is copied unchanged, so blank lines survive. The run also
    // guarantees progress: where a line is empty, end equals at, and this step is what moves at
    // forward.
    std::size_t lineEnd = end;
    while (lineEnd < text.size() && (text[lineEnd] == '\r' || text[lineEnd] == '\n')) ++lineEnd;
    out.WriteString(text.substr(end, lineEnd - end));
    at = lineEnd;
  }
}

// The first line end (CR LF or LF) at `at`, skipped.
std::size_t skipLineEnd(const std::string& bytes, std::size_t at) {
  // Exactly one line end is skipped. In "--b", CR LF, CR LF, "one" the second CR LF must remain,
  // because it is the empty line that ends the header fields of a part that has none. A CR without
  // LF stays where it is.
  if (at < bytes.size() && bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') return at + 2;
  if (at < bytes.size() && bytes[at] == '\n') return at + 1;
  return at;
}

// The part's bytes without the line end that belongs to the delimiter after it.
std::string withoutDelimiterLineEnd(const std::string& bytes, std::size_t from, std::size_t to) {
  // At most one LF and then one CR come off, so further blank lines at the end stay in the body.
  // Comparing with from on both steps keeps an empty stretch from reaching back into the delimiter
  // before it.
  if (to > from && bytes[to - 1] == '\n') --to;
  if (to > from && bytes[to - 1] == '\r') --to;
  return bytes.substr(from, to - from);
}

bool isBlank(const std::string& bytes) { return bytes.find_first_not_of(" \t\r\n") == std::string::npos; }

// A line of the file quoted for a message: bytes outside printable ASCII as \xNN, long
// lines cut.
std::string quoted(const std::string& line) {
  // The limit counts bytes of the input, not characters of the result, so a line of 48 unprintable
  // bytes grows to 192 characters between the quotes.
  constexpr std::size_t kShown = 48;
  std::string text = "\"";
  for (std::size_t i = 0; i < line.size() && i < kShown; ++i) {
    // The unsigned type keeps a byte such as 0xAF at two hex digits; as a negative char it would
    // be widened and print as eight. The quote and the backslash are escaped as well, so the
    // message stays unambiguous.
    const auto c = static_cast<unsigned char>(line[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  if (line.size() > kShown) text += "...";
  return text + "\"";
}

// Line and column (from 1) of a byte of the body.
std::string placeOf(const std::string& bytes, std::size_t at) {
  std::size_t line = 1, start = 0;
  for (std::size_t i = 0; i < at && i < bytes.size(); ++i)
    if (bytes[i] == '\n') {
      ++line;
      start = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(at - start + 1) + " of the body";
}

bool isBase64Character(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Why a base64 body that holds bytes decodes to none.
std::string base64Failure(const std::string& bytes) {
  // Needs a body that is not blank, or first would be npos and the index below out of range.
  // decodeBody tests isBlank before it calls this.
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  if (bytes[first] == '=') return "it begins with the padding \"=\" at " + placeOf(bytes, first);
  std::size_t characters = 0;
  for (unsigned char c : bytes) characters += isBase64Character(c) ? 1 : 0;
  if (characters == 0)
    return "it holds no base64 character: the first byte, " + quoted(bytes.substr(first, 1)) + " at " +
           placeOf(bytes, first) + ", is none";
  // One base64 character carries 6 bits, fewer than the 8 of a byte, so a lone "Q" decodes to
  // nothing.
  return characters == 1 ? std::string("its only base64 character makes no whole byte")
                         : "its " + std::to_string(characters) + " base64 characters make no whole byte";
}

// Why a quoted-printable body that holds bytes decodes to none: the first escape that is
// no "=XX" nor a soft line break.
std::string quotedPrintableFailure(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '=') continue;
    // A CR or an LF alone after the "=" is enough to count as a soft break here.
    const bool softBreak = i + 1 < bytes.size() && (bytes[i + 1] == '\r' || bytes[i + 1] == '\n');
    const bool escape = i + 2 < bytes.size() && isHexDigit(bytes[i + 1]) && isHexDigit(bytes[i + 2]);
    if (!softBreak && !escape)
      return "the escape " + quoted(bytes.substr(i, 3)) + " at " + placeOf(bytes, i) +
             " is no \"=XX\" of two hex digits";
    // Steps over what belongs to the escape, with the loop adding one more: "=41" moves on by
    // three characters. After a soft break of "=", CR, LF the LF is then looked at as an ordinary
    // character.
    i += softBreak ? 1 : 2;
  }
  // Reached when each "=" in the body starts a well-formed escape or a soft break, so there is no
  // place to point at.
  return "it decodes to no byte";
}

}  // namespace

std::string CMimePart::GetBodyBytes() const {
  std::string bytes;
  m_body->ToString(bytes);
  return bytes;
}

// Replaces the stream instead of rewinding it, so a reference taken earlier from GetBody() is no
// longer valid after this call. The bytes are expected in held form: transfer encoding undone,
// ISO-2022-JP text as Shift_JIS.
void CMimePart::SetBodyBytes(const std::string& bytes) {
  // Sized for the bytes at once: the stream grows in fixed steps, copying at each.
  m_body = std::make_unique<CMemoryOutputStream>(static_cast<int>(std::min<std::size_t>(bytes.size() + 2048, 0x7FFFF000)),
                                                 2048);
  m_body->WriteString(bytes);
}

int CMimePart::GetTransferEncoding() const { return TransferEncodingOf(m_headers); }

int CMimePart::GetContentType(std::string* parameter) const { return ContentTypeOf(m_headers, parameter); }

std::string CMimePart::GetFileName() const {
  const CMimeHeaderField* field = m_headers.Find(kHeaderContentDisposition);
  return field ? field->GetFilenameParameter() : std::string();
}

int CMimePart::GetCopyrightClass() const {
  const std::string value = m_headers.GetValue(kHeaderCopyright);
  // The whole value has to be one of these digits: "3" gives 3, while "10", "03" or a missing
  // header gives 0.
  return (value == "0" || value == "1" || value == "2" || value == "3" || value == "9") ? value[0] - '0' : 0;
}

// Common end of both reading paths. It replaces the body and the reason together, so a reason from
// an earlier read does not outlive it.
void CMimePart::decodeBody(const std::string& bytes, int transferEncoding, bool text, const std::string& charset) {
  std::string decoded;
  if (transferEncoding == kTransferBase64)
    decoded = transferDecoded(bytes, kCodingBase64);
  else if (transferEncoding == kTransferQuotedPrintable)
    decoded = text ? quotedPrintableDecoded(bytes) : transferDecoded(bytes, kCodingQuotedPrintable);
  else
    decoded = bytes;
  // Noted before the charset conversion, which can empty the text as well; this is what separates
  // the two failure messages below.
  const bool transferred = !decoded.empty();
  // The charset applies to the bytes inside the transfer encoding, so this must come after
  // decoding. Text in other charsets keeps its bytes as they are.
  if (text && isIso2022Jp(charset)) decoded = jisToSjis(decoded);
  SetBodyBytes(decoded);
  m_emptyBodyReason.clear();
  if (!decoded.empty()) return;
  // Two names are enough: with any other encoding decoded equals bytes, so an empty result means
  // empty input, and the blank test below answers before the name is used.
  const std::string encoding = transferEncoding == kTransferBase64 ? "base64" : "quoted-printable";
  // Tested on the raw bytes, so a base64 body made up of line ends alone counts as empty and not
  // as undecodable.
  if (isBlank(bytes)) m_emptyBodyReason = "its body is empty";
  else if (!transferred)
    m_emptyBodyReason = "its " + encoding + " body (Content-Transfer-Encoding: " + encoding + ") does not decode: " +
                        (transferEncoding == kTransferBase64 ? base64Failure(bytes) : quotedPrintableFailure(bytes));
  else
    m_emptyBodyReason = "its text does not convert from the charset " + quoted(charset) +
                        " of its Content-Type header: it is no ISO-2022-JP text";
}

// The headers must be parsed first, because the encoding, the text bit and the charset for
// decodeBody all come from them.
void CMimePart::Read(const std::string& bytes) {
  const std::size_t body = m_headers.Parse(bytes);
  std::string charset;
  const int type = GetContentType(&charset);
  decodeBody(bytes.substr(body), GetTransferEncoding(), (type & kMimeTextBit) != 0, charset);
  // Header fields that no empty line ends leave the part without a body.
  const bool ended = body < bytes.size() || bytes == "\r\n" || bytes == "\n" ||
                     (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\n\n") == 0) ||
                     (bytes.size() >= 3 && bytes.compare(bytes.size() - 3, 3, "\n\r\n") == 0);
  // decodeBody has already set a reason by now. It is replaced only when the header fields ran up
  // to the end of the input without an empty line, since then the missing body is a matter of the
  // headers.
  if (ended || GetBodySize() != 0 || m_headers.GetCount() == 0) return;
  // Looks for a line without a field name, which marks where the header section went wrong. The
  // last field is left out, because it may simply be cut short, and the message after the loop
  // covers that.
  for (std::size_t i = 0; i + 1 < m_headers.GetCount(); ++i) {
    const CMimeHeaderField& field = m_headers.GetField(i);
    if (!field.GetName().empty()) continue;
    m_emptyBodyReason = "no empty line ends its header fields, so it has no body: the line " +
                        quoted(field.GetRawLine()) +
                        (i > 0 ? " after its " + m_headers.GetField(i - 1).GetName() + " header" : std::string()) +
                        " is no header field (it has no colon)";
    return;
  }
  const CMimeHeaderField& last = m_headers.GetField(m_headers.GetCount() - 1);
  m_emptyBodyReason = "no empty line follows its header fields, the last of which is the line " +
                      quoted(last.GetRawLine()) + ", so it has no body";
}

void CMimePart::ReadSingleBody(const std::string& bytes, int transferEncoding, const std::string& charset) {
  // Treated as text whatever the mail's content type, so quoted-printable loses its soft breaks
  // first and ISO-2022-JP becomes Shift_JIS.
  decodeBody(bytes, transferEncoding, true, charset);
}

// Encoding, type and charset are parameters because a single body takes them from outside the
// part; Write passes those of the part's own headers.
void CMimePart::WriteBody(int transferEncoding, int contentType, const std::string& charset,
                          COutputStream& out) const {
  // Encodings numbered above base64 write nothing, not even a line end.
  if (transferEncoding > kTransferBase64) return;
  const bool text = (contentType & kMimeTextBit) != 0;
  std::string bytes = GetBodyBytes();
  // Text is held in Shift_JIS; what the charset names is what goes into the file.
  if (text && isIso2022Jp(charset)) bytes = sjisToJis(bytes);
  if (transferEncoding == kTransferBase64) {
    const std::string base64 =
      throughStream(bytes, [](CInputStream& in, COutputStream& o) { Base64EncodeStream(in, o); });
    writeInLines(base64, kBase64LineLength, out);
    // Adds an empty line after the encoded lines, each of which has ended in CR LF already; an
    // empty body still writes this one line end.
    out.WriteText("\r\n");
  } else if (transferEncoding == kTransferQuotedPrintable) {
    // The text flag steers both the encoder and the line breaking. Text is broken between its own
    // line ends, while other content is treated as one long line.
    const std::string encoded = throughStream(
      bytes, [text](CInputStream& in, COutputStream& o) { QuotedPrintableEncodeStream(in, o, text); });
    if (text) writeQuotedPrintableText(encoded, out);
    else writeQuotedPrintableLines(encoded, out);
  } else {
    out.WriteString(bytes);
  }
}

void CMimePart::Write(COutputStream& out) const {
  m_headers.Write(out);
  out.WriteText("\r\n");
  std::string charset;
  const int type = GetContentType(&charset);
  WriteBody(GetTransferEncoding(), type, charset, out);
}

// The list owns the part. The returned pointer stays good while more parts are added, since the
// vector moves the owning pointers and not the parts; Clear() and Parse() end it.
CMimePart* CMimePartList::AddPart() {
  m_parts.push_back(std::make_unique<CMimePart>());
  return m_parts.back().get();
}

void CMimePartList::Clear() {
  m_parts.clear();
  m_multipart = false;
}

bool CMimePartList::parseMultipart(const std::string& bytes, const std::string& boundary) {
  const std::string delimiter = "--" + boundary;
  const std::string closing = delimiter + "--";
  // The searcher keeps iterators into delimiter, which therefore has to live, unchanged, as long
  // as the searches do.
  const std::boyer_moore_horspool_searcher search(delimiter.begin(), delimiter.end());
  auto find = [&](std::size_t from) {
    const auto hit = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), search);
    return hit == bytes.end() ? std::string::npos : static_cast<std::size_t>(hit - bytes.begin());
  };
  // Whatever stands before the first delimiter is passed over and kept nowhere.
  std::size_t at = find(0);
  if (at == std::string::npos) return false;
  while (at < bytes.size()) {
    const std::size_t start = skipLineEnd(bytes, at + delimiter.size());
    const std::size_t next = find(start);
    const std::size_t end = next == std::string::npos ? bytes.size() : next;
    // Without a further delimiter the part runs to the end of the input and keeps its final line
    // end, because no delimiter claims it.
    AddPart()->Read(next == std::string::npos ? bytes.substr(start)
                                              : withoutDelimiterLineEnd(bytes, start, end));
    // A closing delimiter ends the list, and anything after it is ignored. Otherwise next is the
    // opening delimiter of the following part.
    if (next == std::string::npos || bytes.compare(next, closing.size(), closing) == 0) break;
    at = next;
  }
  return true;
}

void CMimePartList::Parse(const std::string& bytes, int transferEncoding, int contentType,
                          const std::string& parameter) {
  Clear();
  // The parameter means the boundary for a multipart type and the charset for a single body. An
  // empty boundary would make the delimiter a bare "--", so such a body is read as a single part.
  if ((contentType & kMimeMultipartBit) && !parameter.empty()) {
    m_multipart = true;
    if (parseMultipart(bytes, parameter)) return;
    Clear();
  }
  m_multipart = false;
  AddPart()->ReadSingleBody(bytes, transferEncoding, parameter);
}

void CMimePartList::WriteMultipart(const std::string& boundary, COutputStream& out) const {
  for (const auto& part : m_parts) {
    out.WriteText("--");
    out.WriteString(boundary);
    out.WriteText("\r\n");
    part->Write(out);
    // The line end before a delimiter belongs to the delimiter.
    out.WriteText("\r\n");
  }
  // Without parts there is no opening delimiter, so no closing one is written either.
  if (m_parts.empty()) return;
  out.WriteText("--");
  out.WriteString(boundary);
  out.WriteText("--\r\n");
}

void CMimePartList::WriteSingle(int transferEncoding, int contentType, const std::string& charset,
                                COutputStream& out) const {
  // Writes nothing unless there is exactly one part. The part's own headers are left out; the
  // caller's arguments describe the body.
  if (m_parts.size() == 1) m_parts.front()->WriteBody(transferEncoding, contentType, charset, out);
}

}  // namespace pim
