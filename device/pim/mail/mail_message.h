// One whole mail: its header and its body, read from and written to the mail file form;
// and the mail id that a mail file's name gives.
#pragma once

#include <cstdint>
#include <string>

#include "device/pim/mail/mail_header.h"
#include "device/pim/mail/mime_part.h"

class CInputStream;
class COutputStream;

namespace pim {

class CMailMessage {
public:
  CMailMessage() = default;
  CMailMessage(const CMailMessage&) = delete;
  CMailMessage& operator=(const CMailMessage&) = delete;
  virtual ~CMailMessage() = default;

  CMailHeader& GetHeader() { return m_header; }
  const CMailHeader& GetHeader() const { return m_header; }
  CMimePartList& GetBody() { return m_body; }
  const CMimePartList& GetBody() const { return m_body; }

  // The mail's own "Content-Transfer-Encoding" code, 0 when absent.
  int GetTransferEncoding() const;
  // The mail's own "Content-Type" code with its parameter, 271 when absent.
  int GetContentType(std::string* parameter) const;

  // Replaces what the message held by the mail in bytes.
  void Read(const std::string& bytes);
  void Read(CInputStream& in);
  void Write(COutputStream& out) const;
  std::string ToBytes() const;

private:
  CMailHeader m_header;
  CMimePartList m_body;
};

// Mail file names: 14 digits of local time and a four-character extension.
constexpr std::size_t kMailFileNameLength = 18;
// The seconds since 1990 on a calendar of 31-day months, or -1 for a name that gives none.
std::int32_t MailIdFromFileName(const std::string& name);

}  // namespace pim
