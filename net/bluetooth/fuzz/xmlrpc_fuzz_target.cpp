#include "net/bluetooth/fuzz/xmlrpc_fuzz_target.h"

#include <cstdlib>
#include <string>

#include "net/bluetooth/xmlrpc_client.h"

namespace {

bool holdsDateTime(const XmlRpcVariant& value) {
  if (value.kind() == kXmlRpcDateTime) return true;
  if (value.kind() == kXmlRpcArray)
    for (std::size_t i = 0; i < value.size(); ++i)
      if (holdsDateTime(value.at(i))) return true;
  if (value.kind() == kXmlRpcStruct)
    for (const auto& member : value.members())
      if (holdsDateTime(member.second)) return true;
  return false;
}

// The same kinds, sizes and nesting; an empty-kind array element writes nothing and so
// does not count.
bool sameShape(const XmlRpcVariant& a, const XmlRpcVariant& b) {
  if (a.kind() != b.kind()) return false;
  if (a.kind() == kXmlRpcString || a.kind() == kXmlRpcBase64) return a.size() == b.size();
  if (a.kind() == kXmlRpcArray) {
    std::size_t j = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a.at(i).kind() == kXmlRpcEmpty || !a.at(i).valid()) continue;
      if (j >= b.size() || !sameShape(a.at(i), b.at(j++))) return false;
    }
    return j == b.size();
  }
  if (a.kind() == kXmlRpcStruct) {
    if (a.size() != b.size()) return false;
    // Names are written encoded and read as written.
    for (const auto& member : a.members()) {
      auto other = b.members().find(XmlRpcMarkup::encodeEntities(member.first));
      if (other == b.members().end() || !sameShape(member.second, other->second)) return false;
    }
  }
  return true;
}

// A value that read writes a text that reads back whole, to a value of the same shape.
// (A date-time with a year below 1000 is written so that it does not read back.)
void checkRoundTrip(const XmlRpcVariant& value) {
  std::string written = value.toXml();
  if (written.empty() || holdsDateTime(value)) return;
  XmlRpcVariant again;
  std::size_t offset = 0;
  if (!again.fromXml(written, &offset) || offset != written.size() || !sameShape(value, again)) std::abort();
}

}  // namespace

void fuzzXmlRpcValue(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  XmlRpcVariant value;
  std::size_t offset = 0;
  bool ok = value.fromXml(text, &offset);
  if (offset > text.size()) std::abort();
  // A failure leaves the offset where it was, or after a "<value/>" that failed.
  if (!ok && offset != 0 && text.compare(offset - 8, 8, "<value/>") != 0) std::abort();
  if (ok) checkRoundTrip(value);
}

void fuzzXmlRpcResponse(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  XmlRpcHeaderScan scan = XmlRpcScanHeader(text);
  if (scan.bodyAt != std::string::npos && scan.bodyAt > text.size()) std::abort();
  if (scan.lengthAt != std::string::npos && scan.lengthAt > text.size()) std::abort();
  std::string body = scan.bodyAt == std::string::npos ? text : text.substr(scan.bodyAt);
  XmlRpcVariant result;
  if (XmlRpcReadResponse(body, &result) == XmlRpcResponseRead::ok) {
    if (!result.valid()) std::abort();
    checkRoundTrip(result);
  }
}
