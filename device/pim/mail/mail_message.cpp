/*
 * Joins a header and a body into one mail. Reading parses the header first, because its transfer
 * encoding, content type and parameter tell the body parser how to treat the remaining bytes;
 * writing asks the header for them again, so changes made to it in between take effect. A separate
 * function computes a mail's id from its file name.
 */
#include "device/pim/mail/mail_message.h"

#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/string_output_stream.h"
#include "input_streams.h"
#include "output_streams.h"

namespace pim {

int CMailMessage::GetTransferEncoding() const { return TransferEncodingOf(m_header); }

int CMailMessage::GetContentType(std::string* parameter) const { return ContentTypeOf(m_header, parameter); }

void CMailMessage::Read(const std::string& bytes) {
  // The header's Parse appends to its list, so fields of an earlier mail would stay in front and
  // win every lookup.
  m_header.Clear();
  const std::size_t body = m_header.Parse(bytes);
  std::string parameter;
  const int type = GetContentType(&parameter);
  m_body.Parse(bytes.substr(body), GetTransferEncoding(), type, parameter);
}

void CMailMessage::Read(CInputStream& in) {
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(in.Remaining(), 0)), '\0');
  const int got = bytes.empty() ? 0 : in.Read(bytes.data(), static_cast<int>(bytes.size()));
  // Cut to what was really read, or a short read would leave NUL bytes at the end of the mail.
  bytes.resize(static_cast<std::size_t>(std::max(got, 0)));
  Read(bytes);
}

void CMailMessage::Write(COutputStream& out) const {
  m_header.Write(out);
  // The header writes only its fields; this empty line separates them from the body.
  out.WriteText("\r\n");
  std::string parameter;
  const int type = GetContentType(&parameter);
  if (type & kMimeMultipartBit)
    m_body.WriteMultipart(parameter, out);
  else
    m_body.WriteSingle(GetTransferEncoding(), type, parameter, out);
}

std::string CMailMessage::ToBytes() const {
  CStringOutputStream out;
  Write(out);
  std::string bytes;
  out.ToString(bytes);
  return bytes;
}

std::int32_t MailIdFromFileName(const std::string& name) {
  if (name.size() != kMailFileNameLength) return -1;
  // Checked before the conversion, so std::stoi gets digits only and cannot throw. The extension
  // is not looked at.
  for (std::size_t i = 0; i < 14; ++i)
    if (name[i] < '0' || name[i] > '9') return -1;
  auto field = [&name](std::size_t at, std::size_t length) { return std::stoi(name.substr(at, length)); };
  const int year = field(0, 4), month = field(4, 2), day = field(6, 2);
  const int hour = field(8, 2), minute = field(10, 2), second = field(12, 2);
  // The day is checked against 31 in every month, which matches the calendar of equal months used
  // below.
  if (year < 1990 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    return -1;
  // 32-bit arithmetic, wrapping as the stored ids always have.
  std::uint32_t id = static_cast<std::uint32_t>(year - 1990);
  // For 2024-01-02 03:04:05 the steps give 34, 408, 12649, 303579, 18214744 and finally
  // 1092884645.
  id = id * 12 + static_cast<std::uint32_t>(month - 1);
  id = id * 31 + static_cast<std::uint32_t>(day - 1);
  id = id * 24 + static_cast<std::uint32_t>(hour);
  id = id * 60 + static_cast<std::uint32_t>(minute);
  id = id * 60 + static_cast<std::uint32_t>(second);
  return static_cast<std::int32_t>(id);
}

}  // namespace pim
