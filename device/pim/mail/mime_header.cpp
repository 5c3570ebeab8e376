/*
 * Turns the header section of a mail or body part into a list of named fields and writes it back.
 * The list's Parse cuts the bytes into unfolded lines; each becomes one field, whose own Parse
 * separates name from value and decodes the encoded words, and Write encodes the values again.
 * Fields stay in file order and duplicates are kept, with lookups taking the first match and
 * ignoring case. An address value stays one string until SplitAddresses cuts it up.
 */
#include "device/pim/mail/mime_header.h"

#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/string_output_stream.h"
#include "input_streams.h"
#include "output_streams.h"

namespace pim {

namespace {

// Indexed by MailHeaderId, so the order must follow that enum: a name inserted in the middle would
// shift the ids after it.
const char* const kHeaderNames[] = {"From",
                                    "To",
                                    "Subject",
                                    "Content-Type",
                                    "Content-Transfer-Encoding",
                                    "Date",
                                    "Cc",
                                    "Bcc",
                                    "Reply-To",
                                    "Message-ID",
                                    "MIME-Version",
                                    "Content-Disposition",
                                    "X-Priority",
                                    "X-Ombrel-Content-Type",
                                    "X-Ombrel-Disposition-Notification",
                                    "X-Ombrel-Remainder",
                                    "X-Ombrel-SendStatus",
                                    "X-Ombrel-Copyright"};
constexpr int kHeaderCount = sizeof kHeaderNames / sizeof kHeaderNames[0];

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trim(const std::string& s, bool (*strip)(char)) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && strip(s[a])) ++a;
  while (b > a && strip(s[b - 1])) --b;
  return s.substr(a, b - a);
}


// The decoded text of an ISO-2022-JP encoded word, or the word itself when it is of
// another charset or encoding, or its text does not decode.
std::string decodeEncodedWord(const std::string& word, const std::string& charset, const std::string& encoding,
                              const std::string& text) {
  // Text in other charsets is kept in its encoded form, so nothing of it is lost.
  if (!EqualsNoCase(charset, "iso-2022-jp")) return word;
  std::string jis;
  if (EqualsNoCase(encoding, "B")) {
    CMemoryInputStream in = CMemoryInputStream::FromString(text);
    CStringOutputStream out;
    if (!ConvertTransferCodingStream(in, kCodingBase64, out, kCodingPlain)) return word;
    out.ToString(jis);
  } else if (EqualsNoCase(encoding, "Q")) {
    CMemoryInputStream in = CMemoryInputStream::FromString(text);
    CStringOutputStream out;
    if (!ConvertTransferCodingStream(in, kCodingQ, out, kCodingPlain)) return {};
    out.ToString(jis);
  } else {
    return word;
  }
  std::string sjis;
  return ConvertCStringEncoding(jis, quor::kMailIso2022Jp, sjis, quor::kMailShiftJis) ? sjis : std::string();
}

bool isWhiteOnly(const std::string& s, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i)
    if (!isWhite(s[i])) return false;
  return true;
}

// Replaces every encoded word "=?charset?encoding?text?=" of the value by its text; white
// space between two encoded words (a folded line, for one) is dropped.
std::string decodeEncodedWords(const std::string& value) {
  std::string out;
  std::size_t at = 0;
  // True while the last thing handled was an encoded word, which is when white space before the
  // next word may be dropped.
  bool afterWord = false;
  while (at < value.size()) {
    const std::size_t start = value.find("=?", at);
    if (start == std::string::npos) break;
    // The word's question marks are counted from its own "=?", so that a question
    // mark in the text before it does not hide the word.
    std::size_t marks[3];
    // Starts on the question mark of "=?", so the search begins after it. In
    // "=?iso-2022-jp?B?GyRC?=" the marks are found at 13, 15 and 20, which gives a charset of 11
    // characters, an encoding of 1 and a text of 4.
    std::size_t q = start + 1;
    bool complete = true;
    for (int k = 0; k < 3 && complete; ++k) {
      q = value.find('?', q + 1);
      if (q == std::string::npos) complete = false;
      else marks[k] = q;
    }
    // With fewer than three marks left, no later word can be complete either, so the rest is
    // copied as it stands after the loop.
    if (!complete) break;
    // The third mark must be followed by "=". If not, only the "=?" is copied as plain text and
    // the search resumes right behind it, so that a real word starting further on is still found.
    if (marks[2] + 1 >= value.size() || value[marks[2] + 1] != '=') {
      out.append(value, at, start + 2 - at);
      at = start + 2;
      afterWord = false;
      continue;
    }
    // Text between two words is kept as soon as it holds anything but white space; before the
    // first word even plain white space is kept.
    if (!afterWord || !isWhiteOnly(value, at, start)) out.append(value, at, start - at);
    afterWord = true;
    const std::string word = value.substr(start, marks[2] + 2 - start);
    out += decodeEncodedWord(word, value.substr(start + 2, marks[0] - start - 2),
                             value.substr(marks[0] + 1, marks[1] - marks[0] - 1),
                             value.substr(marks[1] + 1, marks[2] - marks[1] - 1));
    at = marks[2] + 2;
  }
  out.append(value, at, std::string::npos);
  return out;
}

}  // namespace

const char* MailHeaderName(int id) { return (id >= 0 && id < kHeaderCount) ? kHeaderNames[id] : ""; }

// Works in two passes: the first finds the separators that count, the second divides each piece
// into address and name. The value "A, B" <a@x>; c@y, with its quotes, gives the addresses <a@x>
// and c@y, the first named "A, B" and the second with an empty name.
CMailAddressList SplitMailAddresses(const std::string& value) {
  std::vector<std::string> pieces;
  bool inDouble = false, inSingle = false;
  // Parentheses nest and are counted, and a stray closing one is ignored so the count never goes
  // negative. The angle bracket is only a flag, so one ">" ends it however many "<" came before.
  int angle = 0, paren = 0;
  std::size_t pieceStart = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"' && !inSingle) inDouble = !inDouble;
    else if (c == '\'' && !inDouble) inSingle = !inSingle;
    else if (!inDouble && !inSingle && c == '<') angle = 1;
    else if (!inDouble && !inSingle && c == '>') angle = 0;
    else if (!inDouble && !inSingle && !angle && c == '(') ++paren;
    else if (!inDouble && !inSingle && !angle && c == ')' && paren > 0) --paren;
    else if ((c == ',' || c == ';') && !inDouble && !inSingle && !angle && !paren) {
      pieces.push_back(value.substr(pieceStart, i - pieceStart));
      pieceStart = i + 1;
    }
  }
  // The last piece has no separator after it.
  pieces.push_back(value.substr(pieceStart));
  CMailAddressList list;
  for (const std::string& piece : pieces) {
    // Doubled or trailing separators leave blank pieces, which add no entry.
    if (trim(piece, isWhite).empty()) continue;
    const std::size_t open = piece.find('<');
    std::string address, name;
    if (open == std::string::npos) {
      address = piece;
    } else {
      std::size_t close = piece.find('>', open);
      // Without a closing bracket the address runs to the end of the piece, and the name is just
      // the text before the bracket.
      close = close == std::string::npos ? piece.size() : close + 1;
      address = piece.substr(open, close - open);
      name = piece.substr(0, open) + piece.substr(close);
    }
    list.addresses.push_back(trim(address, isWhite));
    list.names.push_back(trim(name, isWhite));
  }
  return list;
}

CMimeHeaderField::CMimeHeaderField(int id, const std::string& value) : m_name(MailHeaderName(id)), m_value(value) {}

// The first colon ends the name and later ones belong to the value. The line itself is kept
// unchanged as the raw line.
void CMimeHeaderField::Parse(const std::string& line) {
  m_raw = line;
  m_name.clear();
  std::string collected;
  bool named = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A 0xFF byte ends the parsing; what follows it is found only in the raw line.
    if (static_cast<unsigned char>(c) == 0xFF) break;
    if (!named && c == ':') {
      m_name = trim(collected, isWhite);
      collected.clear();
      named = true;
      continue;
    }
    // A line break is dropped together with one space or tab after it; further white space stays
    // in the value.
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') ++i;
      if (i + 1 < line.size() && (line[i + 1] == ' ' || line[i + 1] == '\t')) ++i;
      continue;
    }
    collected += c;
  }
  // Leading white space is removed before decoding, so a space that comes out of an encoded word
  // survives. Trailing white space is kept.
  std::size_t lead = 0;
  while (lead < collected.size() && isWhite(collected[lead])) ++lead;
  m_value = decodeEncodedWords(collected.substr(lead));
}

void CMimeHeaderField::Write(COutputStream& out) const {
  out.WriteString(m_name);
  out.WriteText(": ");
  // The number is the length already written on this line: for "Subject" it is 7 + 2 = 9.
  EncodeHeaderText(m_value, static_cast<int>(m_name.size()) + 2, out);
  out.WriteText("\r\n");
}

int CMimeHeaderField::GetContentTypeCode(std::string* parameter) const {
  return pim::GetContentTypeCode(m_value, parameter);
}

int CMimeHeaderField::GetTransferEncodingCode() const { return pim::GetTransferEncodingCode(m_value); }

std::string CMimeHeaderField::GetFilenameParameter() const { return pim::GetFilenameParameter(m_value); }

int CMimeHeaderField::SplitAddresses(CStringListStream& addresses, CStringListStream* names, int options) const {
  if ((options & (kFirstOnly | kTabForEmptyName)) == 0) return 0;
  const CMailAddressList list = SplitMailAddresses(m_value);
  int added = 0;
  for (std::size_t i = 0; i < list.addresses.size(); ++i) {
    addresses.WriteCountedString(list.addresses[i]);
    if (names) {
      // With the tab option each address gets a name entry, so the two streams stay in step.
      // Without it, an address that has no name adds nothing to the names.
      if (!list.names[i].empty()) names->WriteCountedString(list.names[i]);
      else if (options & kTabForEmptyName) names->WriteCountedString("\t");
    }
    ++added;
    if (options & kFirstOnly) break;
  }
  return added;
}

std::unique_ptr<CMimeHeaderField> CMimeHeaderList::CreateField(int id, const std::string& value) {
  return std::make_unique<CMimeHeaderField>(id, value);
}

std::unique_ptr<CMimeHeaderField> CMimeHeaderList::CreateEmptyField() { return std::make_unique<CMimeHeaderField>(); }

// Appends to the fields already held; a caller that reuses the list must clear it first.
std::size_t CMimeHeaderList::Parse(const std::string& bytes) {
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* at = begin;
  while (at && at < end) {
    std::string line;
    const char* next = ReadUnfoldedHeaderLine(at, end, line);
    // An empty line ends the header, and the body starts right after it. If the bytes run out
    // first, the offset is their full size, which makes the body empty.
    if (line.empty()) return next ? static_cast<std::size_t>(next - begin) : bytes.size();
    std::unique_ptr<CMimeHeaderField> field = CreateEmptyField();
    field->Parse(line);
    Add(std::move(field));
    at = next;
  }
  return bytes.size();
}

// Takes in everything that remains, since the header's length is not known beforehand, then seeks
// back from the end of the read to the body.
void CMimeHeaderList::Parse(CInputStream& in) {
  const std::int64_t start = in.Tell();
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(in.Remaining(), 0)), '\0');
  const int got = bytes.empty() ? 0 : in.Read(bytes.data(), static_cast<int>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max(got, 0)));
  in.Seek(CInputStream::begin, start + static_cast<std::int64_t>(Parse(bytes)));
}

void CMimeHeaderList::Write(COutputStream& out) const {
  for (const auto& field : m_fields) field->Write(out);
}

// The prefix comparison amounts to equality only because the lengths are compared first; otherwise
// "To" would match any name that starts with it.
const CMimeHeaderField* CMimeHeaderList::Find(const std::string& name) const {
  for (const auto& field : m_fields)
    if (field->GetName().size() == name.size() &&
        CompareNoCasePrefix(field->GetName().data(), name.data(), name.size()) == 0)
      return field.get();
  return nullptr;
}

const CMimeHeaderField* CMimeHeaderList::Find(int id) const {
  if (id < 0 || id >= kHeaderCount) return nullptr;
  return Find(std::string(kHeaderNames[id]));
}

CMimeHeaderField* CMimeHeaderList::Find(int id) {
  // The cast to const selects the other overload; without it this function would call itself
  // forever. Removing const again is sound because this list is not const here.
  return const_cast<CMimeHeaderField*>(static_cast<const CMimeHeaderList*>(this)->Find(id));
}

// An absent field and an empty one look the same here; use Find to tell them apart.
std::string CMimeHeaderList::GetValue(int id) const {
  const CMimeHeaderField* field = Find(id);
  return field ? field->GetValue() : std::string();
}

// Removes all fields of that name, whereas Find sees only the first, so no duplicate comes to
// light afterwards.
bool CMimeHeaderList::Remove(int id) {
  if (id < 0 || id >= kHeaderCount) return false;
  const std::size_t before = m_fields.size();
  std::erase_if(m_fields, [id](const auto& f) { return EqualsNoCase(f->GetName(), kHeaderNames[id]); });
  return m_fields.size() != before;
}

void CMimeHeaderList::Add(std::unique_ptr<CMimeHeaderField> field) {
  if (field) m_fields.push_back(std::move(field));
}

// The list owns the field. The returned pointer survives later additions, because the vector holds
// pointers and not the fields, but it ends with Remove or Clear.
CMimeHeaderField* CMimeHeaderList::Add(int id, const std::string& value) {
  m_fields.push_back(CreateField(id, value));
  return m_fields.back().get();
}

int TransferEncodingOf(const CMimeHeaderList& headers) {
  const CMimeHeaderField* field = headers.Find(kHeaderContentTransferEncoding);
  return field ? field->GetTransferEncodingCode() : kTransferUnknown;
}

// When the field is absent the parameter is not touched, so pass in an empty string.
int ContentTypeOf(const CMimeHeaderList& headers, std::string* parameter) {
  const CMimeHeaderField* field = headers.Find(kHeaderContentType);
  return field ? field->GetContentTypeCode(parameter) : kMimeTextOther;
}

}  // namespace pim
