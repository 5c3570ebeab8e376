#include "device/pim/mail/mime_part.h"

#include <functional>

#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/string_output_stream.h"
#include "input_streams.h"

namespace pim {

namespace {

constexpr int kBase64LineLength = 80;
// Quoted-printable lines stay within the 76 characters that mail readers expect.
constexpr int kQuotedPrintableLineLength = 76;

bool isIso2022Jp(const std::string& charset) { return EqualsNoCase(charset, "iso-2022-jp"); }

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

std::string quotedPrintableDecoded(const std::string& bytes) {
  const std::string joined =
    throughStream(bytes, [](CInputStream& in, COutputStream& out) { RemoveSoftLineBreaks(in, out); });
  return throughStream(joined, [](CInputStream& in, COutputStream& out) { QuotedPrintableDecodeStream(in, out); });
}

std::string jisToSjis(const std::string& jis) {
  std::string sjis;
  return ConvertCStringEncoding(jis, quor::kMailIso2022Jp, sjis, quor::kMailShiftJis) ? sjis : std::string();
}

std::string sjisToJis(const std::string& sjis) {
  std::string jis;
  return ConvertCStringEncoding(sjis, quor::kMailShiftJis, jis, quor::kMailIso2022Jp) ? jis : std::string();
}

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
    std::size_t take = std::min<std::size_t>(text.size() - at, kQuotedPrintableLineLength - 1);
    if (at + take < text.size()) {
      for (std::size_t back = 1; back <= 2 && back <= take; ++back)
        if (text[at + take - back] == '=') take -= back;
    }
    out.WriteString(text.substr(at, take));
    at += take;
    if (at < text.size()) out.WriteText("=\r\n");
  }
}

// Text keeps its own line ends; only lines longer than a mail line get soft breaks.
void writeQuotedPrintableText(const std::string& text, COutputStream& out) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    writeQuotedPrintableLines(text.substr(at, end - at), out);
    std::size_t lineEnd = end;
    while (lineEnd < text.size() && (text[lineEnd] == '\r' || text[lineEnd] == '\n')) ++lineEnd;
    out.WriteString(text.substr(end, lineEnd - end));
    at = lineEnd;
  }
}

// The first line end (CR LF or LF) at `at`, skipped.
std::size_t skipLineEnd(const std::string& bytes, std::size_t at) {
  if (at < bytes.size() && bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') return at + 2;
  if (at < bytes.size() && bytes[at] == '\n') return at + 1;
  return at;
}

// The part's bytes without the line end that belongs to the delimiter after it.
std::string withoutDelimiterLineEnd(const std::string& bytes, std::size_t from, std::size_t to) {
  if (to > from && bytes[to - 1] == '\n') --to;
  if (to > from && bytes[to - 1] == '\r') --to;
  return bytes.substr(from, to - from);
}

}  // namespace

std::string CMimePart::GetBodyBytes() const {
  std::string bytes;
  m_body->ToString(bytes);
  return bytes;
}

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
  return (value == "0" || value == "1" || value == "2" || value == "3" || value == "9") ? value[0] - '0' : 0;
}

void CMimePart::decodeBody(const std::string& bytes, int transferEncoding, bool text, const std::string& charset) {
  std::string decoded;
  if (transferEncoding == kTransferBase64)
    decoded = transferDecoded(bytes, kCodingBase64);
  else if (transferEncoding == kTransferQuotedPrintable)
    decoded = text ? quotedPrintableDecoded(bytes) : transferDecoded(bytes, kCodingQuotedPrintable);
  else
    decoded = bytes;
  if (text && isIso2022Jp(charset)) decoded = jisToSjis(decoded);
  SetBodyBytes(decoded);
}

void CMimePart::Read(const std::string& bytes) {
  const std::size_t body = m_headers.Parse(bytes);
  std::string charset;
  const int type = GetContentType(&charset);
  decodeBody(bytes.substr(body), GetTransferEncoding(), (type & kMimeTextBit) != 0, charset);
}

void CMimePart::ReadSingleBody(const std::string& bytes, int transferEncoding, const std::string& charset) {
  decodeBody(bytes, transferEncoding, true, charset);
}

void CMimePart::WriteBody(int transferEncoding, int contentType, const std::string& charset,
                          COutputStream& out) const {
  if (transferEncoding > kTransferBase64) return;
  const bool text = (contentType & kMimeTextBit) != 0;
  std::string bytes = GetBodyBytes();
  // Text is held in Shift_JIS; what the charset names is what goes into the file.
  if (text && isIso2022Jp(charset)) bytes = sjisToJis(bytes);
  if (transferEncoding == kTransferBase64) {
    const std::string base64 =
      throughStream(bytes, [](CInputStream& in, COutputStream& o) { Base64EncodeStream(in, o); });
    writeInLines(base64, kBase64LineLength, out);
    out.WriteText("\r\n");
  } else if (transferEncoding == kTransferQuotedPrintable) {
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
  const std::boyer_moore_horspool_searcher search(delimiter.begin(), delimiter.end());
  auto find = [&](std::size_t from) {
    const auto hit = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), search);
    return hit == bytes.end() ? std::string::npos : static_cast<std::size_t>(hit - bytes.begin());
  };
  std::size_t at = find(0);
  if (at == std::string::npos) return false;
  while (at < bytes.size()) {
    const std::size_t start = skipLineEnd(bytes, at + delimiter.size());
    const std::size_t next = find(start);
    const std::size_t end = next == std::string::npos ? bytes.size() : next;
    AddPart()->Read(next == std::string::npos ? bytes.substr(start)
                                              : withoutDelimiterLineEnd(bytes, start, end));
    if (next == std::string::npos || bytes.compare(next, closing.size(), closing) == 0) break;
    at = next;
  }
  return true;
}

void CMimePartList::Parse(const std::string& bytes, int transferEncoding, int contentType,
                          const std::string& parameter) {
  Clear();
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
  if (m_parts.empty()) return;
  out.WriteText("--");
  out.WriteString(boundary);
  out.WriteText("--\r\n");
}

void CMimePartList::WriteSingle(int transferEncoding, int contentType, const std::string& charset,
                                COutputStream& out) const {
  if (m_parts.size() == 1) m_parts.front()->WriteBody(transferEncoding, contentType, charset, out);
}

}  // namespace pim
