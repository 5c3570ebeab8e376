/*
 * Writes a tagged value as XML-RPC markup and reads one back. Writing starts in toXml, which
 * recurses through arrays and structs and joins the pieces into one string. Reading starts in
 * fromXml, which sets up one XmlRpcReader for the whole text; read then picks a branch by the tag
 * it meets, and readArray and readStruct call it again for nested values. A byte offset passed by
 * pointer marks how far the text is used up. Tags are compared as exact strings, not parsed as
 * general XML, so a tag with attributes counts as unknown. The double format is shared by all
 * values.
 */
#include "net/bluetooth/xmlrpc_value.h"

#include <locale.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::string doubleFormat = "%f";

const char kTypeError[] = "type error";
const char kNotArray[] = "type error: expected an array";
const char kNotStruct[] = "type error: expected a struct";

// printf in the C locale whatever the program's locale (Qt sets the user's).
std::string formatNumber(const char* format, double value) {
  // Created once and kept for the life of the process. uselocale switches the calling thread
  // alone, and the thread's previous locale must be put back before returning.
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  locale_t previous = uselocale(c);
  char buffer[256];
  int n = std::snprintf(buffer, sizeof buffer, format, value);
  uselocale(previous);
  if (n < 0) return std::string();
  // snprintf returns the length the full text would need, not what it stored: 1e300 in "%f" needs
  // 308 characters. The cap at 255 keeps the string constructor inside the buffer.
  return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// A decimal number at the offset (strtol rules, base 10): false when no digit is read.
// An int or boolean outside the signed 32-bit range is refused (4294967297 is no boolean
// 1); the protocol's long keeps the low 32 bits of what it reads, so that an unsigned
// 32-bit number comes through.
bool readDecimal(const std::string& text, std::size_t* offset, std::int32_t* value, bool keepLow32 = false) {
  const char* start = text.c_str() + *offset;
  char* end = nullptr;
  errno = 0;
  long long read = std::strtoll(start, &end, 10);
  if (end == start) return false;
  // strtoll reports a number too large for long long through errno, which is why errno is zeroed
  // first. With keepLow32, 4294967295 passes and is stored as -1, the same 32 bits.
  if (!keepLow32 && (errno == ERANGE || read < INT32_MIN || read > INT32_MAX)) return false;
  *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(read)));
  *offset += static_cast<std::size_t>(end - start);
  return true;
}

// from_chars takes no notice of the locale, so the point is the decimal separator whatever the
// user's settings. It accepts neither leading white space nor a plus sign, hence the two skips
// before it. The offset moves on success alone.
bool readDouble(const std::string& text, std::size_t* offset, double* value) {
  std::size_t at = *offset;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), *value);
  if (error != std::errc() || end == text.data() + at) return false;
  *offset = static_cast<std::size_t>(end - text.data());
  return true;
}

// The text from the offset up to the next "<", which must exist; the offset moves to it.
bool textUpToTag(const std::string& text, std::size_t* offset, std::string* out) {
  std::size_t end = text.find('<', *offset);
  if (end == std::string::npos) return false;
  *out = text.substr(*offset, end - *offset);
  *offset = end;
  return true;
}

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kBase64Alphabet. The -1 for any other character is what lets base64Decode pass
// over line breaks.
int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// ---- XmlRpcMarkup ---------------------------------------------------------------

namespace XmlRpcMarkup {

// For "  <i4>7" this returns "<i4>" and moves the offset to 6. A non-empty result means that the
// offset has moved, which the loop in readArray needs in order to end.
std::string nextTag(const std::string& text, std::size_t* offset) {
  std::size_t at = *offset;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at >= text.size() || text[at] != '<') return std::string();
  std::size_t close = text.find('>', at);
  std::size_t end = close == std::string::npos ? text.size() : close + 1;
  *offset = end;
  return text.substr(at, end - at);
}

// On a mismatch the offset stays put, even before the white space, so the caller can try something
// else from the same place. At the end of the text the comparison is with an empty string and
// fails.
bool nextTagIs(const char* tag, const std::string& text, std::size_t* offset) {
  std::size_t at = *offset;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  std::size_t length = std::strlen(tag);
  if (text.compare(at, length, tag) != 0) return false;
  *offset = at + length;
  return true;
}

// Unlike nextTagIs, this passes over whatever lies between the offset and the tag.
bool findTag(const char* tag, const std::string& text, std::size_t* offset) {
  if (*offset >= text.size()) return false;
  std::size_t found = text.find(tag, *offset);
  if (found == std::string::npos) return false;
  *offset = found + std::strlen(tag);
  return true;
}

// The tag must be given with its "<", since the end tag is built from what follows it: "<name>"
// gives "</name>". The content ends at the first such end tag, so an element nested in one of the
// same name is cut short.
std::string tagContent(const char* tag, const std::string& text, std::size_t* offset) {
  if (*offset >= text.size()) return std::string();
  std::size_t start = text.find(tag, *offset);
  if (start == std::string::npos) return std::string();
  start += std::strlen(tag);
  std::string endTag = std::string("</") + (tag + 1);
  std::size_t end = text.find(endTag, start);
  if (end == std::string::npos) return std::string();
  *offset = end + endTag.size();
  return text.substr(start, end - start);
}

namespace {
// The two tables run in parallel: the position of a character here is the index of its name below.
// The count of 5 in decodeEntities must match them.
const char kRawEntities[] = "<>&'\"";
const char* const kEntityNames[] = {"lt;", "gt;", "amp;", "apos;", "quot;"};
}  // namespace

std::string encodeEntities(const std::string& raw) {
  std::string out;
  out.reserve(raw.size());
  for (char c : raw) {
    // strchr would find the terminator for a zero byte and give index 5, past the end of
    // kEntityNames, so a zero byte is copied as it is.
    const char* entity = c ? std::strchr(kRawEntities, c) : nullptr;
    if (entity) {
      out += '&';
      out += kEntityNames[entity - kRawEntities];
    } else {
      out += c;
    }
  }
  return out;
}

// A single pass, so decoded text is not decoded again: "&amp;lt;" gives "&lt;", not "<". An
// ampersand that starts none of the five names is copied unchanged.
std::string decodeEntities(const std::string& encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    bool replaced = false;
    if (encoded[i] == '&' && i + 1 < encoded.size()) {
      for (int e = 0; e < 5 && !replaced; ++e) {
        std::size_t length = std::strlen(kEntityNames[e]);
        if (encoded.compare(i + 1, length, kEntityNames[e]) == 0) {
          out += kRawEntities[e];
          // This leaves i on the entity's semicolon; the loop's own increment steps past it.
          i += length;
          replaced = true;
        }
      }
    }
    if (!replaced) out += encoded[i];
  }
  return out;
}

std::string base64Encode(const std::uint8_t* bytes, std::size_t length) {
  std::string out;
  // Four characters for each three bytes, a line break for each 54 bytes (18 groups), and four
  // more for a last partial group.
  out.reserve(length / 3 * 4 + length / 54 + 4);
  // Counts whole groups for the line breaks. An input of exactly 54 bytes ends with a break, which
  // base64Decode skips.
  std::size_t groups = 0;
  for (std::size_t i = 0; i < length; i += 3) {
    // Up to three bytes are packed from the top of a 24-bit word and cut into four 6-bit digits.
    // The single byte 0x4D gives the word 0x4D0000, digits 19 and 16, then two pads: "TQ==".
    std::uint32_t word = static_cast<std::uint32_t>(bytes[i]) << 16;
    std::size_t have = std::min<std::size_t>(3, length - i);
    if (have > 1) word |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (have > 2) word |= bytes[i + 2];
    out += kBase64Alphabet[(word >> 18) & 63];
    out += kBase64Alphabet[(word >> 12) & 63];
    out += have > 1 ? kBase64Alphabet[(word >> 6) & 63] : '=';
    out += have > 2 ? kBase64Alphabet[word & 63] : '=';
    // A line break after every 72 characters, that is every 18 whole groups.
    if (have == 3 && ++groups % 18 == 0) out += '\n';
  }
  return out;
}

// Lenient by design of its loop: characters outside the alphabet are skipped and the first "="
// ends the input. There is no failure result, so a caller cannot tell damaged text from good.
XmlRpcVariant::Bytes base64Decode(const std::string& text) {
  XmlRpcVariant::Bytes out;
  std::uint32_t word = 0;
  int digits = 0;
  for (char c : text) {
    if (c == '=') break;
    int d = base64Digit(c);
    if (d < 0) continue;
    word = word << 6 | static_cast<std::uint32_t>(d);
    if (++digits == 4) {
      out.push_back(static_cast<std::uint8_t>(word >> 16));
      out.push_back(static_cast<std::uint8_t>(word >> 8));
      out.push_back(static_cast<std::uint8_t>(word));
      word = 0;
      digits = 0;
    }
  }
  // A final group closed by "=" gives its whole bytes; one without "=" gives none.
  std::size_t end = text.find('=');
  // One digit holds 6 bits, less than a byte, so at least two are needed.
  if (end != std::string::npos && digits >= 2) {
    // Two digits hold 12 bits, of which the low 4 are padding: "TQ==" leaves 19 * 64 + 16 = 1232,
    // and 1232 >> 4 is 77, or 0x4D. Three digits hold 18 bits: two bytes and 2 bits of padding.
    out.push_back(static_cast<std::uint8_t>(word >> (digits == 2 ? 4 : 10)));
    if (digits == 3) out.push_back(static_cast<std::uint8_t>(word >> 2));
  }
  return out;
}

}  // namespace XmlRpcMarkup

// One reading of a text. The searches for the tags that may lie far ahead remember where
// they looked: a later search from inside a range already searched takes the answer
// found then, so reading stays linear in the text's length however the markup is broken.
struct XmlRpcReader {
  // Indexes into searches; kNeedles is their count and must stay last.
  enum Needle { kValueEnd, kNameStart, kNameEnd, kNeedles };
  struct Search {
    // A from of npos means not searched yet; a found of npos after a search means that the tag
    // does not occur from there to the end.
    std::size_t from = std::string::npos, found = std::string::npos;
  };
  // A reference, so the text must outlive the reader and stay unchanged while the remembered
  // positions are in use.
  const std::string& text;
  Search searches[kNeedles];

  // After a search from 10 that found 50, a call from 30 returns 50 without scanning, while one
  // from 51 scans again. The memory is kept by needle, not by tag, so each needle must always come
  // with the same tag.
  std::size_t find(Needle needle, const char* tag, std::size_t from) {
    Search& s = searches[needle];
    if (s.from != std::string::npos && from >= s.from && (s.found == std::string::npos || from <= s.found))
      return s.found;
    s.from = from;
    s.found = text.find(tag, from);
    return s.found;
  }
  // XmlRpcMarkup::findTag of "</value>".
  void skipValueEnd(std::size_t* offset) {
    if (*offset >= text.size()) return;
    std::size_t at = find(kValueEnd, "</value>", *offset);
    // 8 is the length of "</value>"; the 6 and 7 in name are those of "<name>" and "</name>".
    if (at != std::string::npos) *offset = at + 8;
  }
  // XmlRpcMarkup::tagContent of "<name>".
  std::string name(std::size_t* offset) {
    if (*offset >= text.size()) return std::string();
    std::size_t start = find(kNameStart, "<name>", *offset);
    if (start == std::string::npos) return std::string();
    start += 6;
    std::size_t end = find(kNameEnd, "</name>", start);
    if (end == std::string::npos) return std::string();
    *offset = end + 7;
    return text.substr(start, end - start);
  }
};

bool XmlRpcVariant::fromXml(const std::string& text, std::size_t* offset) {
  // One reader serves the whole recursion, so the remembered searches carry over between nested
  // values.
  XmlRpcReader reader{text, {}};
  return read(reader, offset, 0);
}

// ---- XmlRpcVariant --------------------------------------------------------------

XmlRpcVariant::XmlRpcVariant(const void* bytes, std::size_t length) : kind_(kXmlRpcBase64) {
  const auto* from = static_cast<const std::uint8_t*>(bytes);
  // A null pointer gives an empty base64 value, whatever the length.
  if (from) bytes_.assign(from, from + length);
}

// Int and long are both held in integer_ with the same C++ type, so a constructor could not tell
// them apart; the kind alone does.
XmlRpcVariant XmlRpcVariant::makeLong(std::int32_t value) {
  XmlRpcVariant v;
  v.kind_ = kXmlRpcLong;
  v.integer_ = value;
  return v;
}

XmlRpcVariant XmlRpcVariant::makeDouble(double value) {
  XmlRpcVariant v;
  v.kind_ = kXmlRpcDouble;
  v.double_ = value;
  return v;
}

XmlRpcVariant XmlRpcVariant::makeDateTime(const XmlRpcDateTime& value) {
  XmlRpcVariant v;
  v.kind_ = kXmlRpcDateTime;
  v.dateTime_ = value;
  return v;
}

XmlRpcVariant XmlRpcVariant::makeArray() {
  XmlRpcVariant v;
  v.kind_ = kXmlRpcArray;
  return v;
}

XmlRpcVariant XmlRpcVariant::makeStruct() {
  XmlRpcVariant v;
  v.kind_ = kXmlRpcStruct;
  return v;
}

XmlRpcVariant XmlRpcVariant::makeEmpty() {
  XmlRpcVariant v;
  v.kind_ = kXmlRpcEmpty;
  return v;
}

// The non-const accessors rest on this: asking a fresh value for an int makes it an int of 0, and
// asking the same value for a string afterwards throws. read uses it to set the kind while
// storing.
void XmlRpcVariant::expect(XmlRpcKind kind) {
  if (kind_ == kXmlRpcInvalid) {
    *this = XmlRpcVariant();
    kind_ = kind;
  } else if (kind_ != kind) {
    throw XmlRpcException(kTypeError);
  }
}

bool& XmlRpcVariant::asBool() {
  expect(kXmlRpcBoolean);
  return boolean_;
}
std::int32_t& XmlRpcVariant::asInt() {
  expect(kXmlRpcInt);
  return integer_;
}
// Throws for an int value although both kinds use integer_; there is no conversion between kinds.
std::int32_t& XmlRpcVariant::asLong() {
  expect(kXmlRpcLong);
  return integer_;
}
double& XmlRpcVariant::asDouble() {
  expect(kXmlRpcDouble);
  return double_;
}
std::string& XmlRpcVariant::asString() {
  expect(kXmlRpcString);
  return text_;
}
XmlRpcVariant::Bytes& XmlRpcVariant::asBinary() {
  expect(kXmlRpcBase64);
  return bytes_;
}
XmlRpcDateTime& XmlRpcVariant::asDateTime() {
  expect(kXmlRpcDateTime);
  return dateTime_;
}

// Elements added by growth are invalid until assigned, and toXml writes nothing for them. Growth
// may move the elements, so a reference from an earlier call must not be kept across it.
XmlRpcVariant& XmlRpcVariant::operator[](std::size_t index) {
  if (kind_ == kXmlRpcInvalid || kind_ == kXmlRpcEmpty) {
    *this = makeArray();
    array_.resize(index + 1);
  } else if (kind_ != kXmlRpcArray) {
    throw XmlRpcException(kNotArray);
  } else if (array_.size() < index + 1) {
    array_.resize(index + 1);
  }
  return array_[index];
}

const XmlRpcVariant& XmlRpcVariant::at(std::size_t index) const {
  if (kind_ != kXmlRpcArray) throw XmlRpcException(kNotArray);
  if (index >= array_.size()) throw XmlRpcException("range error: array index too large");
  return array_[index];
}

// An empty value throws here, whereas the index operator turns it into an array. References to
// members stay good when others are added, as std::map does not move them.
XmlRpcVariant& XmlRpcVariant::operator[](const std::string& name) {
  if (kind_ == kXmlRpcInvalid) *this = makeStruct();
  else if (kind_ != kXmlRpcStruct) throw XmlRpcException(kNotStruct);
  return struct_[name];
}

// Gives false for a value that is no struct, where members would throw.
bool XmlRpcVariant::hasMember(const std::string& name) const {
  return kind_ == kXmlRpcStruct && struct_.count(name) != 0;
}

const XmlRpcVariant::Struct& XmlRpcVariant::members() const {
  if (kind_ != kXmlRpcStruct) throw XmlRpcException(kNotStruct);
  return struct_;
}

std::size_t XmlRpcVariant::size() const {
  switch (kind_) {
    case kXmlRpcString: return text_.size();
    case kXmlRpcBase64: return bytes_.size();
    case kXmlRpcArray: return array_.size();
    case kXmlRpcStruct: return struct_.size();
    default: throw XmlRpcException(kTypeError);
  }
}

// Applies to doubles of all values written afterwards. The format goes straight to snprintf with
// one double, so it must ask for exactly that.
void XmlRpcVariant::setDoubleFormat(const char* format) { doubleFormat = format ? format : "%f"; }

std::string XmlRpcVariant::toXml() const {
  auto wrap = [](const char* element, const std::string& content) {
    return std::string("<value><") + element + ">" + content + "</" + element + "></value>";
  };
  switch (kind_) {
    case kXmlRpcBoolean: return wrap("boolean", boolean_ ? "1" : "0");
    case kXmlRpcInt: return wrap("i4", std::to_string(integer_));
    case kXmlRpcLong: return wrap("long", std::to_string(integer_));
    case kXmlRpcDouble: return wrap("double", formatNumber(doubleFormat.c_str(), double_));
    // Written without a "<string>" element; read takes bare text inside "<value>" as a string.
    case kXmlRpcString: return "<value>" + XmlRpcMarkup::encodeEntities(text_) + "</value>";
    case kXmlRpcDateTime: {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%4d%02d%02dT%02d:%02d:%02d", dateTime_.year, dateTime_.month,
                    dateTime_.day, dateTime_.hour, dateTime_.minute, dateTime_.second);
      return wrap("dateTime.iso8601", buffer);
    }
    case kXmlRpcBase64: return wrap("base64", XmlRpcMarkup::base64Encode(bytes_.data(), bytes_.size()));
    case kXmlRpcArray: {
      std::string out = "<value><array><data>";
      for (const XmlRpcVariant& element : array_) out += element.toXml();
      return out + "</data></array></value>";
    }
    case kXmlRpcStruct: {
      std::string out = "<value><struct>";
      for (const auto& [name, member] : struct_)
        out += "<member><name>" + XmlRpcMarkup::encodeEntities(name) + "</name>" + member.toXml() + "</member>";
      return out + "</struct></value>";
    }
    // Invalid and empty values leave no trace in the markup, so inside an array they shift the
    // elements after them.
    default: return std::string();
  }
}

bool XmlRpcVariant::read(XmlRpcReader& reader, std::size_t* offset, int depth) {
  using namespace XmlRpcMarkup;
  const std::string& text = reader.text;
  // The place before "<value>", restored when the content does not read.
  std::size_t saved = *offset;
  clear();
  std::string tag = nextTag(text, offset);
  if (tag != "<value>") {
    if (tag == "<value/>") return false;
    // Nothing more to read is no value either: a caller looping over elements would
    // otherwise never end.
    if (tag.empty()) return false;
    // Some other tag stands where a value should: it is consumed and the result is an empty value,
    // counted as read.
    kind_ = kXmlRpcEmpty;
    return true;
  }
  // The outermost value has depth 0, so depths 0 to 63 read and a value at 64 fails, which in turn
  // fails the values around it.
  if (depth >= kXmlRpcMaxDepth) {
    *offset = saved;
    return false;
  }
  std::size_t afterValue = *offset;
  tag = nextTag(text, offset);
  bool ok = true;
  // The text is cut at "<" before entities are decoded, so an encoded "&lt;" does not end it.
  auto readText = [&](bool decode) {
    std::string raw;
    if (!textUpToTag(text, offset, &raw)) return false;
    asString() = decode ? decodeEntities(raw) : raw;
    return true;
  };
  if (tag == "<boolean/>") {
    asBool() = false;
  } else if (tag == "<boolean>") {
    std::int32_t number = 0;
    ok = readDecimal(text, offset, &number) && (number == 0 || number == 1);
    if (ok) asBool() = number == 1;
  } else if (tag == "<i4/>" || tag == "<int/>") {
    asInt() = 0;
  } else if (tag == "<i4>" || tag == "<int>") {
    // asInt sets the kind before the number is read; if reading fails, the clear further down
    // undoes it.
    ok = readDecimal(text, offset, &asInt());
  } else if (tag == "<long/>") {
    asLong() = 0;
  } else if (tag == "<long>") {
    ok = readDecimal(text, offset, &asLong(), true);
  } else if (tag == "<double/>") {
    asDouble() = 0.0;
  } else if (tag == "<double>") {
    ok = readDouble(text, offset, &asDouble());
  } else if (tag == "<string/>") {
    asString().clear();
  } else if (tag == "<string>" || tag.empty()) {
    ok = readText(true);
  } else if (tag == "<dateTime.iso8601/>") {
    asDateTime() = XmlRpcDateTime();
  } else if (tag == "<dateTime.iso8601>") {
    std::string raw;
    XmlRpcDateTime& t = asDateTime();
    // All six numbers must be present: "20240305T04:05:06" gives year 2024, month 3, day 5, then
    // 4, 5 and 6. Their ranges are not checked, and text after the seconds is ignored.
    ok = textUpToTag(text, offset, &raw) &&
         std::sscanf(raw.c_str(), "%4d%2d%2dT%2d:%2d:%2d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                     &t.second) == 6;
    t.daylight = -1;
  } else if (tag == "<base64/>") {
    asBinary().clear();
  } else if (tag == "<base64>") {
    std::string raw;
    ok = textUpToTag(text, offset, &raw);
    if (ok) asBinary() = base64Decode(raw);
  } else if (tag == "<array/>") {
    *this = makeArray();
  } else if (tag == "<array>") {
    ok = readArray(reader, offset, depth);
  } else if (tag == "<struct/>") {
    *this = makeStruct();
  } else if (tag == "<struct>") {
    ok = readStruct(reader, offset, depth);
  } else if (tag == "</value>") {
    *offset = afterValue;
    // The search for a tag skipped white space and took "</value>" itself. Going back to just
    // after "<value>" keeps that space, so a value of two blanks reads as a string of two blanks,
    // and one with nothing inside as an empty string.
    ok = readText(true);
  } else {
    ok = false;
  }
  if (!ok) {
    // A failed array keeps the elements read before the failure, though the result is false and
    // the offset goes back. Other kinds are reset to invalid.
    if (kind_ != kXmlRpcArray) clear();
    *offset = saved;
    return false;
  }
  // Jumps over the element's own end tag without checking it. In "<value><i4>7</i4></value>" the
  // offset is 12 after the digit and 25 after this call.
  reader.skipValueEnd(offset);
  return true;
}

bool XmlRpcVariant::readArray(XmlRpcReader& reader, std::size_t* offset, int depth) {
  using namespace XmlRpcMarkup;
  const std::string& text = reader.text;
  std::string tag = nextTag(text, offset);
  if (tag == "<data/>") return false;
  *this = makeArray();
  // Without "<data>" the array reads as empty, and skipValueEnd in read passes over what follows.
  if (tag != "<data>") return true;
  for (;;) {
    // Looks ahead on a copy, so that the start tag of an element is still there for read.
    std::size_t peek = *offset;
    if (nextTag(text, &peek) == "</data>") {
      *offset = peek;
      return true;
    }
    XmlRpcVariant element;
    // At the end of the text read returns false, which ends the loop when "</data>" is missing.
    if (!element.read(reader, offset, depth + 1)) return false;
    array_.push_back(std::move(element));
  }
}

bool XmlRpcVariant::readStruct(XmlRpcReader& reader, std::size_t* offset, int depth) {
  using namespace XmlRpcMarkup;
  const std::string& text = reader.text;
  *this = makeStruct();
  for (;;) {
    // Whatever is not "<member>" ends the struct, normally "</struct>", which is left for
    // skipValueEnd to pass.
    if (!nextTagIs("<member>", text, offset)) return true;
    // An absent name gives an empty one and leaves the offset alone. The name must be read before
    // the value, since the value is read from where the name ends.
    std::string name = reader.name(offset);
    XmlRpcVariant member;
    if (!member.read(reader, offset, depth + 1)) {
      // One bad member discards the whole struct, unlike an array, which keeps its earlier
      // elements.
      clear();
      return false;
    }
    struct_.emplace(std::move(name), std::move(member));  // the first of a name stays
    // The result is ignored, so a missing "</member>" is accepted.
    nextTagIs("</member>", text, offset);
  }
}
