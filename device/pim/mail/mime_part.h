// The body of a mail: its parts, each with its own header fields and its decoded bytes
// (text in ISO-2022-JP is held as Shift_JIS), read from and written to the file form.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/pim/mail/mime_header.h"
#include "output_streams.h"

namespace pim {

class CMimePart {
public:
  CMimePart() : m_body(std::make_unique<CMemoryOutputStream>(2048, 2048)) {}
  virtual ~CMimePart() = default;

  CMimeHeaderList& GetHeaders() { return m_headers; }
  const CMimeHeaderList& GetHeaders() const { return m_headers; }
  CMemoryOutputStream& GetBody() { return *m_body; }
  std::string GetBodyBytes() const;
  void SetBodyBytes(const std::string& bytes);
  std::int64_t GetBodySize() const { return m_body->GetSize(); }

  int GetTransferEncoding() const;
  // 271 (text of another subtype) when the part has no "Content-Type".
  int GetContentType(std::string* parameter) const;
  std::string GetFileName() const;
  bool IsAttachment() const { return !GetFileName().empty(); }
  // 0, 1, 2, 3 or 9; 0 for anything else.
  int GetCopyrightClass() const;
  // Why the body read is empty, in words that say where the part went wrong (its header
  // fields never ending, a body its transfer encoding or charset cannot decode, or no
  // body at all); empty while the body holds bytes.
  const std::string& GetEmptyBodyReason() const { return m_emptyBodyReason; }

  // Reads a part: its header fields, then its body decoded.
  void Read(const std::string& bytes);
  // Decodes bytes into the body as the single body of a mail with this encoding and charset.
  void ReadSingleBody(const std::string& bytes, int transferEncoding, const std::string& charset);
  void WriteBody(int transferEncoding, int contentType, const std::string& charset, COutputStream& out) const;
  // Its header fields, an empty line, its body.
  void Write(COutputStream& out) const;

private:
  void decodeBody(const std::string& bytes, int transferEncoding, bool text, const std::string& charset);

  CMimeHeaderList m_headers;
  std::unique_ptr<CMemoryOutputStream> m_body;
  std::string m_emptyBodyReason;
};

class CMimePartList {
public:
  CMimePartList() = default;
  CMimePartList(const CMimePartList&) = delete;
  CMimePartList& operator=(const CMimePartList&) = delete;
  virtual ~CMimePartList() = default;

  // Reads the body after the header section: a multipart body when the content type has
  // the multipart bit and a boundary, else (or when no delimiter is found) one part.
  void Parse(const std::string& bytes, int transferEncoding, int contentType, const std::string& parameter);
  void WriteMultipart(const std::string& boundary, COutputStream& out) const;
  void WriteSingle(int transferEncoding, int contentType, const std::string& charset, COutputStream& out) const;

  std::size_t GetCount() const { return m_parts.size(); }
  CMimePart* GetPart(std::size_t index) const {
    return index < m_parts.size() ? m_parts[index].get() : nullptr;
  }
  CMimePart* AddPart();
  bool IsMultipart() const { return m_multipart; }
  void SetMultipart(bool multipart) { m_multipart = multipart; }
  void Clear();

private:
  bool parseMultipart(const std::string& bytes, const std::string& boundary);

  std::vector<std::unique_ptr<CMimePart>> m_parts;
  bool m_multipart = false;
};

}  // namespace pim
