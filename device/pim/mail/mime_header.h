// Header fields of a mail or of a body part: parsing unfolded lines with their encoded
// words, the list in file order, and the splitting of address values.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CInputStream;
class COutputStream;
class CStringListStream;

namespace pim {

// The headers the model knows, by number.
enum MailHeaderId : int {
  kHeaderFrom = 0,
  kHeaderTo = 1,
  kHeaderSubject = 2,
  kHeaderContentType = 3,
  kHeaderContentTransferEncoding = 4,
  kHeaderDate = 5,
  kHeaderCc = 6,
  kHeaderBcc = 7,
  kHeaderReplyTo = 8,
  kHeaderMessageId = 9,
  kHeaderMimeVersion = 10,
  kHeaderContentDisposition = 11,
  kHeaderPriority = 12,
  kHeaderOmbrelContentType = 13,
  kHeaderDispositionNotification = 14,
  kHeaderRemainder = 15,
  kHeaderSendStatus = 16,
  kHeaderCopyright = 17,
};

// The name of a header id; empty for an id outside the table.
const char* MailHeaderName(int id);

struct CMailAddressList {
  std::vector<std::string> addresses;
  std::vector<std::string> names;  // same length; empty when an address has no display name
};

// Splits at commas and semicolons outside quotes, angle brackets and parentheses; the
// part in angle brackets (brackets kept) is the address, the rest the display name.
CMailAddressList SplitMailAddresses(const std::string& value);

class CMimeHeaderField {
public:
  CMimeHeaderField() = default;
  CMimeHeaderField(int id, const std::string& value);
  virtual ~CMimeHeaderField() = default;

  // Parses one unfolded line; a line without a colon keeps its text as the value.
  void Parse(const std::string& line);
  const std::string& GetRawLine() const { return m_raw; }
  const std::string& GetName() const { return m_name; }
  const std::string& GetValue() const { return m_value; }
  void SetValue(const std::string& value) { m_value = value; }

  // Name, ": ", the value with its double-byte text in encoded words, CR LF.
  void Write(COutputStream& out) const;

  int GetContentTypeCode(std::string* parameter) const;
  int GetTransferEncodingCode() const;
  std::string GetFilenameParameter() const;

  enum SplitOptions { kFirstOnly = 1, kTabForEmptyName = 2 };
  // Appends the addresses (and the display names) of the value; the number added, or 0
  // when neither option is set.
  int SplitAddresses(CStringListStream& addresses, CStringListStream* names, int options) const;

private:
  std::string m_raw;
  std::string m_name;
  std::string m_value;
};

class CMailHeaderField : public CMimeHeaderField {
public:
  using CMimeHeaderField::CMimeHeaderField;
};

class CMimeHeaderList {
public:
  CMimeHeaderList() = default;
  CMimeHeaderList(const CMimeHeaderList&) = delete;
  CMimeHeaderList& operator=(const CMimeHeaderList&) = delete;
  virtual ~CMimeHeaderList() = default;
  virtual std::unique_ptr<CMimeHeaderField> CreateField(int id, const std::string& value);
  virtual std::unique_ptr<CMimeHeaderField> CreateEmptyField();

  // Reads the header section; the stream is left at the first byte of the body.
  void Parse(CInputStream& in);
  // The same over bytes; returns the offset of the body.
  std::size_t Parse(const std::string& bytes);
  void Write(COutputStream& out) const;

  const CMimeHeaderField* Find(const std::string& name) const;
  const CMimeHeaderField* Find(int id) const;
  CMimeHeaderField* Find(int id);
  // The value of the first field with the id's name; empty when absent.
  std::string GetValue(int id) const;
  bool Remove(int id);
  void Add(std::unique_ptr<CMimeHeaderField> field);
  CMimeHeaderField* Add(int id, const std::string& value);

  std::size_t GetCount() const { return m_fields.size(); }
  void Clear() { m_fields.clear(); }
  const CMimeHeaderField& GetField(std::size_t i) const { return *m_fields[i]; }

private:
  std::vector<std::unique_ptr<CMimeHeaderField>> m_fields;
};

// The codes of a list's own "Content-Transfer-Encoding" (0 when absent) and "Content-Type"
// with its charset or boundary parameter (271, text of another subtype, when absent).
int TransferEncodingOf(const CMimeHeaderList& headers);
int ContentTypeOf(const CMimeHeaderList& headers, std::string* parameter);

}  // namespace pim
