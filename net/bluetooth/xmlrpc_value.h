// The values that the Bluetooth emulation exchanges with the simulator over XML-RPC:
// a tagged value of eleven kinds with typed access, and its XML-RPC markup in both
// directions. Reading is bounded (nesting depth) so that an answer from the network
// cannot exhaust the stack; the client bounds the answer's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum XmlRpcKind : std::int32_t {
  kXmlRpcInvalid = 0,
  kXmlRpcBoolean = 1,
  kXmlRpcInt = 2,
  kXmlRpcLong = 3,
  kXmlRpcDouble = 4,
  kXmlRpcString = 5,
  kXmlRpcDateTime = 6,
  kXmlRpcBase64 = 7,
  kXmlRpcArray = 8,
  kXmlRpcStruct = 9,
  kXmlRpcEmpty = 10,
};

// Arrays and structs nested deeper than this do not read.
inline constexpr int kXmlRpcMaxDepth = 64;

// Thrown by typed access of the wrong kind and by the simulator link.
class XmlRpcException {
 public:
  explicit XmlRpcException(std::string message, std::int32_t code = -1)
      : message_(std::move(message)), code_(code) {}
  const std::string& getMessage() const { return message_; }
  std::int32_t getCode() const { return code_; }

 private:
  std::string message_;
  std::int32_t code_;
};

// The numbers as written in the text; weekday and day of year are never computed.
struct XmlRpcDateTime {
  std::int32_t second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0;
  std::int32_t weekday = 0, dayOfYear = 0, daylight = 0;
};

struct XmlRpcReader;

class XmlRpcVariant {
 public:
  using Bytes = std::vector<std::uint8_t>;
  using Array = std::vector<XmlRpcVariant>;
  using Struct = std::map<std::string, XmlRpcVariant>;

  XmlRpcVariant() = default;
  XmlRpcVariant(bool value) : kind_(kXmlRpcBoolean), boolean_(value) {}
  XmlRpcVariant(std::int32_t value) : kind_(kXmlRpcInt), integer_(value) {}
  XmlRpcVariant(const char* text) : kind_(kXmlRpcString), text_(text) {}
  XmlRpcVariant(std::string text) : kind_(kXmlRpcString), text_(std::move(text)) {}
  XmlRpcVariant(const void* bytes, std::size_t length);  // base64
  static XmlRpcVariant makeLong(std::int32_t value);
  static XmlRpcVariant makeDouble(double value);
  static XmlRpcVariant makeDateTime(const XmlRpcDateTime& value);
  static XmlRpcVariant makeArray();
  static XmlRpcVariant makeStruct();
  static XmlRpcVariant makeEmpty();

  XmlRpcKind kind() const { return kind_; }
  bool valid() const { return kind_ != kXmlRpcInvalid; }
  void clear() { *this = XmlRpcVariant(); }

  // An invalid value first becomes the kind asked for, with its default; any other
  // kind throws "type error".
  bool& asBool();
  std::int32_t& asInt();
  std::int32_t& asLong();
  double& asDouble();
  std::string& asString();
  Bytes& asBinary();
  XmlRpcDateTime& asDateTime();

  // Writing: an invalid or empty value becomes an array, which grows to index + 1.
  XmlRpcVariant& operator[](std::size_t index);
  XmlRpcVariant& operator[](int index) { return (*this)[static_cast<std::size_t>(index)]; }
  // Reading: throws unless an array holds the index.
  const XmlRpcVariant& at(std::size_t index) const;
  // A struct member (inserted invalid when missing); an invalid value becomes a struct.
  XmlRpcVariant& operator[](const std::string& name);
  XmlRpcVariant& operator[](const char* name) { return (*this)[std::string(name)]; }
  bool hasMember(const std::string& name) const;
  const Struct& members() const;
  // Bytes of a string or base64, elements of an array, members of a struct.
  std::size_t size() const;

  std::string toXml() const;
  // One value from text at *offset; on success the offset moves past it.
  bool fromXml(const std::string& text, std::size_t* offset);

  // The printf format of doubles on the wire; "%f" at start.
  static void setDoubleFormat(const char* format);

 private:
  bool read(XmlRpcReader& reader, std::size_t* offset, int depth);
  bool readArray(XmlRpcReader& reader, std::size_t* offset, int depth);
  bool readStruct(XmlRpcReader& reader, std::size_t* offset, int depth);
  void expect(XmlRpcKind kind);

  XmlRpcKind kind_ = kXmlRpcInvalid;
  bool boolean_ = false;
  std::int32_t integer_ = 0;
  double double_ = 0.0;
  std::string text_;
  XmlRpcDateTime dateTime_;
  Bytes bytes_;
  Array array_;
  Struct struct_;
};

// Scanning of XML-RPC markup at a byte offset that each function moves on success.
namespace XmlRpcMarkup {

// After white space, the tag from "<" to ">" (or the text's end); empty, and the offset
// unmoved, when no "<" comes next.
std::string nextTag(const std::string& text, std::size_t* offset);
bool nextTagIs(const char* tag, const std::string& text, std::size_t* offset);
bool findTag(const char* tag, const std::string& text, std::size_t* offset);
// The bytes between the start tag and its end tag; empty (unmoved) when either is missing.
std::string tagContent(const char* tag, const std::string& text, std::size_t* offset);
std::string encodeEntities(const std::string& raw);
std::string decodeEntities(const std::string& encoded);
std::string base64Encode(const std::uint8_t* bytes, std::size_t length);
XmlRpcVariant::Bytes base64Decode(const std::string& text);

}  // namespace XmlRpcMarkup
